// Shared by the DXF reader and writer: kinds of group codes, text code pages
// and the \U+XXXX escapes of drawing files (the code page's conversions and
// the longest value are the drawing's, acdrawing/file_text.h).
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "acdrawing/file_text.h"

namespace host::dxf {

/// What the value line of a group code holds.
enum class ValueKind { kString, kReal, kInt16, kInt32, kInt64, kBool, kHandle, kComment, kInvalid };

inline ValueKind valueKind(long code) {
    if (code < 0) return ValueKind::kInvalid;
    if (code <= 9) return ValueKind::kString;
    if (code <= 59) return ValueKind::kReal;
    if (code <= 79) return ValueKind::kInt16;
    if (code <= 89) return ValueKind::kInvalid;
    if (code <= 99) return ValueKind::kInt32;
    if (code == 100 || code == 101 || code == 102) return ValueKind::kString;
    if (code == 105) return ValueKind::kHandle;
    if (code >= 110 && code <= 149) return ValueKind::kReal;
    if (code >= 160 && code <= 169) return ValueKind::kInt64;
    if (code >= 170 && code <= 179) return ValueKind::kInt16;
    if (code >= 210 && code <= 239) return ValueKind::kReal;
    if (code >= 270 && code <= 289) return ValueKind::kInt16;
    if (code >= 290 && code <= 299) return ValueKind::kBool;
    if (code >= 300 && code <= 319) return ValueKind::kString;
    if (code >= 320 && code <= 369) return ValueKind::kHandle;
    if (code >= 370 && code <= 389) return ValueKind::kInt16;
    if (code >= 390 && code <= 399) return ValueKind::kHandle;
    if (code >= 400 && code <= 409) return ValueKind::kInt16;
    if (code >= 410 && code <= 419) return ValueKind::kString;
    if (code >= 420 && code <= 429) return ValueKind::kInt32;
    if (code >= 430 && code <= 439) return ValueKind::kString;
    if (code >= 440 && code <= 449) return ValueKind::kInt32;
    if (code >= 450 && code <= 459) return ValueKind::kInt32;
    if (code >= 460 && code <= 469) return ValueKind::kReal;
    if (code >= 470 && code <= 479) return ValueKind::kString;
    if (code == 480 || code == 481) return ValueKind::kHandle;
    if (code == 999) return ValueKind::kComment;
    if (code >= 1000 && code <= 1009) return ValueKind::kString;
    if (code >= 1010 && code <= 1059) return ValueKind::kReal;
    if (code >= 1060 && code <= 1070) return ValueKind::kInt16;
    if (code == 1071) return ValueKind::kInt32;
    return ValueKind::kInvalid;
}

/// The iconv name of a $DWGCODEPAGE value; empty for UTF-8.
inline std::string iconvNameOfCodepage(std::string cp) {
    for (char& c : cp)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (cp == "ANSI_936" || cp == "GBK" || cp == "GB2312") return "GBK";
    if (cp == "UTF8" || cp == "UTF-8") return "";
    if (cp == "ANSI_932") return "CP932";
    if (cp == "ANSI_949") return "CP949";
    if (cp == "ANSI_950") return "CP950";
    if (cp == "ANSI_874") return "CP874";
    if (cp.rfind("ANSI_", 0) == 0 && cp.size() == 9 && cp.compare(5, 2, "12") == 0)
        return "CP" + cp.substr(5);
    return "CP1252";
}

/// Replaces \U+XXXX escapes (as other programs write characters outside the
/// code page) by the characters.
inline std::string decodeUnicodeEscapes(const std::string& s) {
    if (s.find("\\U+") == std::string::npos && s.find("\\u+") == std::string::npos) return s;
    std::string out;
    out.reserve(s.size());
    // The 16-bit unit of an escape at s[i], or -1.
    const auto escapeAt = [&s](std::size_t i) -> long {
        if (i + 7 > s.size() || s[i] != '\\' || (s[i + 1] != 'U' && s[i + 1] != 'u') ||
            s[i + 2] != '+')
            return -1;
        long v = 0;
        for (std::size_t k = 3; k < 7; ++k) {
            const char c = s[i + k];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                return -1;
        }
        return v;
    };
    for (std::size_t i = 0; i < s.size();) {
        const long unit = escapeAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const long low = escapeAt(i + 7);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000u + ((static_cast<std::uint32_t>(unit) - 0xD800u) << 10) +
                                    (static_cast<std::uint32_t>(low) - 0xDC00u));
                i += 14;
                continue;
            }
        } else if (unit >= 0 && !(unit >= 0xDC00 && unit <= 0xDFFF)) {
            appendUtf8(out, static_cast<std::uint32_t>(unit));
            i += 7;
            continue;
        }
        out += s[i++];
    }
    return out;
}

}  // namespace host::dxf
