// A list kept in chunks of a fixed number of elements: growing never moves
// what it holds (no doubling of one large array, no moment with two copies of
// the whole list), and an element stays where it is until the elements
// before it are removed.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace host {

template <class T, unsigned ChunkBits = 10>
class ChunkedList {
public:
    static constexpr std::size_t kChunk = std::size_t{1} << ChunkBits;

    template <bool Const>
    class Iter {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using List = std::conditional_t<Const, const ChunkedList, ChunkedList>;
        using reference = std::conditional_t<Const, const T&, T&>;
        using pointer = std::conditional_t<Const, const T*, T*>;

        Iter() = default;
        Iter(List* list, std::size_t i) : list_(list), i_(i) {}
        operator Iter<true>() const { return Iter<true>(list_, i_); }

        reference operator*() const { return (*list_)[i_]; }
        pointer operator->() const { return &(*list_)[i_]; }
        reference operator[](difference_type n) const {
            return (*list_)[static_cast<std::size_t>(static_cast<difference_type>(i_) + n)];
        }
        Iter& operator++() {
            ++i_;
            return *this;
        }
        Iter operator++(int) {
            Iter t = *this;
            ++i_;
            return t;
        }
        Iter& operator--() {
            --i_;
            return *this;
        }
        Iter operator--(int) {
            Iter t = *this;
            --i_;
            return t;
        }
        Iter& operator+=(difference_type n) {
            i_ = static_cast<std::size_t>(static_cast<difference_type>(i_) + n);
            return *this;
        }
        Iter& operator-=(difference_type n) { return *this += -n; }
        friend Iter operator+(Iter it, difference_type n) { return it += n; }
        friend Iter operator+(difference_type n, Iter it) { return it += n; }
        friend Iter operator-(Iter it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iter& a, const Iter& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const Iter& a, const Iter& b) { return a.i_ <=> b.i_; }

    private:
        List* list_ = nullptr;
        std::size_t i_ = 0;
    };

    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    ChunkedList() = default;
    ChunkedList(const ChunkedList& other) {
        for (const T& x : other) push_back(x);
    }
    ChunkedList(ChunkedList&& other) noexcept
        : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {}
    ChunkedList& operator=(const ChunkedList& other) {
        if (this != &other) {
            ChunkedList copy(other);
            swap(copy);
        }
        return *this;
    }
    ChunkedList& operator=(ChunkedList&& other) noexcept {
        if (this != &other) {
            clear();
            chunks_ = std::move(other.chunks_);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~ChunkedList() { clear(); }

    void swap(ChunkedList& other) noexcept {
        chunks_.swap(other.chunks_);
        std::swap(size_, other.size_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) { return chunks_[i >> ChunkBits].get()[i & (kChunk - 1)]; }
    const T& operator[](std::size_t i) const {
        return chunks_[i >> ChunkBits].get()[i & (kChunk - 1)];
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == chunks_.size() * kChunk) chunks_.push_back(newChunk());
        T* at = chunks_[size_ >> ChunkBits].get() + (size_ & (kChunk - 1));
        std::construct_at(at, std::forward<Args>(args)...);
        ++size_;
        return *at;
    }
    void push_back(const T& x) { emplace_back(x); }
    void push_back(T&& x) { emplace_back(std::move(x)); }

    void pop_back() {
        --size_;
        std::destroy_at(&(*this)[size_]);
        freeSpareChunks();
    }

    /// Shorter: the elements at the end go; longer: default ones are added.
    void resize(std::size_t n) {
        while (size_ > n) {
            --size_;
            std::destroy_at(&(*this)[size_]);
        }
        freeSpareChunks();
        while (size_ < n) emplace_back();
    }

    /// Nothing to set aside: chunks come as they are needed.
    void reserve(std::size_t) {}

    void clear() {
        resize(0);
        chunks_.clear();
    }

private:
    struct FreeChunk {
        void operator()(T* p) const { std::allocator<T>().deallocate(p, kChunk); }
    };
    using Chunk = std::unique_ptr<T, FreeChunk>;

    static Chunk newChunk() { return Chunk(std::allocator<T>().allocate(kChunk)); }

    /// Keeps one empty chunk after the last element at most, so that a list
    /// shrinking and growing at a chunk's edge does not free and take memory
    /// each time.
    void freeSpareChunks() {
        const std::size_t needed = (size_ + kChunk - 1) / kChunk;
        if (chunks_.size() > needed + 1) chunks_.resize(needed + 1);
    }

    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
};

}  // namespace host
