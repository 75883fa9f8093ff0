// Small text helpers of the host core.
#pragma once

#include <string>

#include "host/drawing.h"

namespace host {

inline std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

inline bool isEsc(const std::string& s) { return toUpperAscii(trim(s)) == "ESC"; }

}  // namespace host
