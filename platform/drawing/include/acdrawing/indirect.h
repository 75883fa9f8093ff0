// A value kept on the heap behind one pointer, copied deeply: large and rare
// kinds of entity data sit behind it so that the common small kinds are not
// sized for them.
#pragma once

#include <memory>
#include <utility>

namespace host {

template <class T>
class Indirect {
public:
    Indirect() : p_(std::make_unique<T>()) {}
    Indirect(const T& v) : p_(std::make_unique<T>(v)) {}        // NOLINT: converts like the value
    Indirect(T&& v) : p_(std::make_unique<T>(std::move(v))) {}  // NOLINT
    Indirect(const Indirect& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    Indirect(Indirect&&) noexcept = default;
    Indirect& operator=(const Indirect& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    Indirect& operator=(Indirect&&) noexcept = default;
    ~Indirect() = default;

    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }

private:
    std::unique_ptr<T> p_;
};

/// The value itself, whether it is held in place or behind an Indirect.
template <class T>
T& unboxed(T& v) {
    return v;
}
template <class T>
T& unboxed(Indirect<T>& v) {
    return *v;
}
template <class T>
const T& unboxed(const Indirect<T>& v) {
    return *v;
}

}  // namespace host
