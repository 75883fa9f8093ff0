// Small text helpers of the host core.
#pragma once

#include <string>
#include <string_view>

#include "acdrawing/drawing.h"

namespace host {

/// s without the spaces and tabs around it.
inline std::string_view trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}
inline std::string trim(const std::string& s) { return std::string(trimmed(s)); }

inline bool isEsc(const std::string& s) { return equalsNoCase(trimmed(s), "ESC"); }

}  // namespace host
