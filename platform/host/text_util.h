// Small text helpers of the host core.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "acdrawing/drawing.h"
#include "acdrawing/file_text.h"

namespace host {

/// s without the spaces and tabs around it.
inline std::string_view trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}
inline std::string trim(const std::string& s) { return std::string(trimmed(s)); }

/// What a command says of a text no drawing file can hold ("The text is
/// too long: it takes ... in one value."), or nothing when it fits. what
/// names the text: "The text", "The layer name".
inline std::optional<std::string> tooLongForFile(std::string_view what, std::string_view text) {
    if (fitsInFile(text)) return std::nullopt;
    return std::string(what) + " is too long: " + fileValueTooLong(text) + ".";
}

inline bool isEsc(const std::string& s) { return equalsNoCase(trimmed(s), "ESC"); }

}  // namespace host
