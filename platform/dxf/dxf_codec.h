// Shared by the DXF reader and writer: kinds of group codes, text code pages
// and the \U+XXXX escapes of drawing files.
#pragma once

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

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

/// Appends the UTF-8 form of a code point.
inline void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

/// Decodes one UTF-8 sequence at s[i]; returns its length (0 when invalid).
inline std::size_t decodeUtf8(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    std::size_t len = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07u;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3Fu);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

inline bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

/// An iconv conversion descriptor, closed on destruction.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    /// Converts as much as it can. On an input sequence it cannot convert it
    /// stops and returns false with `consumed` telling how far it got.
    bool convert(std::string_view in, std::string& out, std::size_t& consumed) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        // Converted a piece at a time through one buffer kept for every
        // call: a buffer the size of all the input would be made (and
        // cleared) again for every character iconv stops at, which makes a
        // long text quadratic.
        std::string& buf = buffer_;
        if (buf.empty()) buf.resize(std::size_t{1} << 14);
        bool good = true;
        while (srcLeft > 0) {
            char* dst = buf.data();
            std::size_t dstLeft = buf.size();
            const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf.data(), buf.size() - dstLeft);
            if (r == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) continue;
                good = false;
                break;
            }
        }
        consumed = in.size() - srcLeft;
        return good;
    }

private:
    iconv_t cd_;
    std::string buffer_;
};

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
