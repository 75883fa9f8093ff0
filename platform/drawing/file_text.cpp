#include "acdrawing/file_text.h"

#include <cerrno>
#include <cstdio>

namespace host {

void appendUtf8(std::string& out, std::uint32_t cp) {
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

std::size_t decodeUtf8(std::string_view s, std::size_t i, std::uint32_t& cp) {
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

bool Iconv::convert(std::string_view in, std::string& out, std::size_t& consumed) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    // Converted a piece at a time through one buffer kept for every call: a
    // buffer the size of all the input would be made (and cleared) again
    // for every character iconv stops at, which makes a long text
    // quadratic.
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

namespace {

bool hexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// Whether s[i] begins what a reader takes for an escape: \U+XXXX.
bool escapeAt(std::string_view s, std::size_t i) {
    if (i + 7 > s.size() || s[i] != '\\' || (s[i + 1] != 'U' && s[i + 1] != 'u') || s[i + 2] != '+')
        return false;
    for (std::size_t k = 3; k < 7; ++k)
        if (!hexDigit(s[i + k])) return false;
    return true;
}

void escape(std::string& out, std::uint32_t unit) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", static_cast<unsigned>(unit));
    out += "\\U+";
    out += b;
}

/// Control characters as spaces, and a backslash that would begin an
/// escape as an escape of itself.
std::string cleaned(std::string_view utf8) {
    std::string clean;
    clean.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (static_cast<unsigned char>(c) < 0x20)
            clean += ' ';
        else if (c == '\\' && escapeAt(utf8, i))
            escape(clean, '\\');
        else
            clean += c;
    }
    return clean;
}

}  // namespace

bool FileTextEncoder::plain(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u < 0x20 || u >= 0x80) return false;
        if (u == '\\' && escapeAt(text, i)) return false;
    }
    return true;
}

std::string FileTextEncoder::encode(std::string_view utf8) {
    if (plain(utf8)) return std::string(utf8);
    const std::string clean = cleaned(utf8);
    std::string out;
    std::string_view rest = clean;
    while (!rest.empty()) {
        // The converter is given a run up to the next character outside
        // the BMP (GBK has none) and a few kilobytes at most: it reads
        // ahead through all it is given before it stops at a character it
        // cannot convert, and a long text of such characters would be read
        // again for each of them.
        constexpr std::size_t kRun = 4096;
        std::size_t run = 0;
        while (run < rest.size() && run < kRun && static_cast<unsigned char>(rest[run]) < 0xF0)
            ++run;
        while (run > 0 && run < rest.size() &&
               (static_cast<unsigned char>(rest[run]) & 0xC0) == 0x80)
            --run;
        if (run > 0) {
            std::size_t consumed = 0;
            if (gbk_.ok() && gbk_.convert(rest.substr(0, run), out, consumed)) {
                rest.remove_prefix(run);
                continue;
            }
            if (!gbk_.ok()) consumed = 0;
            rest.remove_prefix(consumed);
            if (rest.empty()) break;
        }
        std::uint32_t cp = 0;
        const std::size_t len = decodeUtf8(rest, 0, cp);
        if (len == 0) {
            out += '?';
            rest.remove_prefix(1);
            continue;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
            escape(out, cp);
        } else {
            escape(out, 0xD800 + ((cp - 0x10000) >> 10));
            escape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        rest.remove_prefix(len);
    }
    return out;
}

namespace {

/// Whether the text fits whatever its characters: none takes more than
/// 3.5 times its UTF-8 bytes in the file (an escape of seven bytes for two,
/// two of them for four).
bool surelyFits(std::string_view utf8) { return utf8.size() <= kMaxFileValue / 7 * 2; }

}  // namespace

std::size_t fileValueSize(std::string_view utf8) {
    if (FileTextEncoder::plain(utf8)) return utf8.size();
    thread_local FileTextEncoder encoder;
    return encoder.encode(utf8).size();
}

bool fitsInFile(std::string_view utf8) {
    if (surelyFits(utf8)) return true;
    if (utf8.size() > kMaxFileValue && isAscii(utf8)) return false;
    return fileValueSize(utf8) <= kMaxFileValue;
}

std::size_t mtextPieceLength(std::string_view rest) {
    if (rest.size() <= kMtextPiece) return rest.size();
    std::size_t n = kMtextPiece;
    while (n > 0 && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) --n;
    return n > 0 ? n : kMtextPiece;  // no character boundary: not UTF-8
}

std::string fileValueTooLong(std::string_view utf8) {
    return "it takes " + std::to_string(fileValueSize(utf8)) +
           " bytes in a drawing file, which holds at most " + std::to_string(kMaxFileValue) +
           " in one value";
}

}  // namespace host
