// Names that many entities share (a layer, a linetype), held once: an
// entity keeps a pointer to the one copy of its spelling instead of a string
// of its own.
#pragma once

#include <compare>
#include <ostream>
#include <string>
#include <string_view>

namespace host {

class Name {
public:
    /// The empty name.
    Name();
    Name(std::string_view spelling);  // NOLINT: a name is written as a string
    Name(const std::string& spelling) : Name(std::string_view(spelling)) {}  // NOLINT
    Name(const char* spelling) : Name(std::string_view(spelling)) {}         // NOLINT

    const std::string& str() const { return *s_; }
    operator const std::string&() const { return *s_; }  // NOLINT
    const char* c_str() const { return s_->c_str(); }
    bool empty() const { return s_->empty(); }
    std::size_t size() const { return s_->size(); }

    /// The same spelling is the same copy.
    friend bool operator==(const Name& a, const Name& b) { return a.s_ == b.s_; }
    friend bool operator==(const Name& a, std::string_view b) { return *a.s_ == b; }
    friend bool operator==(const Name& a, const std::string& b) { return *a.s_ == b; }
    friend bool operator==(const Name& a, const char* b) { return *a.s_ == b; }
    friend std::strong_ordering operator<=>(const Name& a, const Name& b) {
        return a.s_ == b.s_ ? std::strong_ordering::equal : *a.s_ <=> *b.s_;
    }
    friend std::string operator+(const Name& a, const std::string& b) { return *a.s_ + b; }
    friend std::string operator+(const std::string& a, const Name& b) { return a + *b.s_; }
    friend std::string operator+(const char* a, const Name& b) { return a + *b.s_; }
    friend std::string operator+(const Name& a, const char* b) { return *a.s_ + b; }
    friend std::ostream& operator<<(std::ostream& os, const Name& n) { return os << *n.s_; }

private:
    const std::string* s_;
};

}  // namespace host
