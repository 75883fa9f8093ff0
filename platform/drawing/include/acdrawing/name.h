// Names that many entities share (a layer, a linetype), held once: an
// entity keeps the 4-byte number of the one copy of its spelling instead of a
// string of its own.
#pragma once

#include <compare>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace host {

namespace detail {
/// The spellings of names by number, in blocks of 65,536 made as they fill.
/// A block's entries are written once, under the pool's lock, before their
/// numbers are handed out, and never change after.
inline constexpr unsigned kNameBlockBits = 16;
extern const std::string* const* nameBlocks[std::size_t{1} << (32 - kNameBlockBits)];
inline const std::string& spelling(std::uint32_t i) {
    return *nameBlocks[i >> kNameBlockBits][i & ((std::uint32_t{1} << kNameBlockBits) - 1)];
}
}  // namespace detail

class Name {
public:
    /// The empty name.
    Name();
    Name(std::string_view spelling);  // NOLINT: a name is written as a string
    Name(const std::string& spelling) : Name(std::string_view(spelling)) {}  // NOLINT
    Name(const char* spelling) : Name(std::string_view(spelling)) {}         // NOLINT

    const std::string& str() const { return detail::spelling(i_); }
    operator const std::string&() const { return str(); }  // NOLINT
    const char* c_str() const { return str().c_str(); }
    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }

    /// The same spelling is the same number.
    friend bool operator==(const Name& a, const Name& b) { return a.i_ == b.i_; }
    friend bool operator==(const Name& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const Name& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const Name& a, const char* b) { return a.str() == b; }
    friend std::strong_ordering operator<=>(const Name& a, const Name& b) {
        return a.i_ == b.i_ ? std::strong_ordering::equal : a.str() <=> b.str();
    }
    friend std::string operator+(const Name& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const std::string& a, const Name& b) { return a + b.str(); }
    friend std::string operator+(const char* a, const Name& b) { return a + b.str(); }
    friend std::string operator+(const Name& a, const char* b) { return a.str() + b; }
    friend std::ostream& operator<<(std::ostream& os, const Name& n) { return os << n.str(); }

private:
    std::uint32_t i_;
};

}  // namespace host
