// Texts as drawing files hold them: the longest value a file's line may
// hold, which its reader and its writer share, and the file's code page.
//
// Drawings are written in code page 936 (GBK). A character GBK has no code
// for goes into the file as a \U+XXXX escape (seven bytes; a character
// outside the BMP takes two), and a line break or another control character,
// which would break the file's line structure, as a space. A backslash that
// would begin such an escape is itself written as one (\U+005C), so that a
// text holding "\U+0000" as typed comes back as typed.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

/// Most bytes one value takes in a drawing file, as written (one line of
/// the file). Files are read with this bound: a longer line is damage.
/// Files are written within it: a text that would take more is refused
/// where it is made (fitsInFile), MTEXT contents go in pieces.
inline constexpr std::size_t kMaxFileValue = 65536;

/// An MTEXT's contents go into a file in pieces of at most this many bytes
/// (group 3 each, the last in group 1), which a reader joins: contents of
/// any length fit.
inline constexpr std::size_t kMtextPiece = 250;

/// The bytes of the next piece of MTEXT contents: up to kMtextPiece, never
/// splitting a character (all of rest when it is short enough).
std::size_t mtextPieceLength(std::string_view rest);

/// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, std::uint32_t cp);

/// Decodes one UTF-8 sequence at s[i]; returns its length (0 when invalid).
std::size_t decodeUtf8(std::string_view s, std::size_t i, std::uint32_t& cp);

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
    bool convert(std::string_view in, std::string& out, std::size_t& consumed);

private:
    iconv_t cd_;
    std::string buffer_;
};

/// UTF-8 texts into the file's code page, as the file holds them.
class FileTextEncoder {
public:
    FileTextEncoder() : gbk_("GBK", "UTF-8") {}
    /// Whether the text is written as it is (printable ASCII, nothing
    /// that reads as an escape).
    static bool plain(std::string_view utf8);
    std::string encode(std::string_view utf8);

private:
    Iconv gbk_;
};

/// Bytes the text takes in a drawing file.
std::size_t fileValueSize(std::string_view utf8);

/// Whether the text fits in one value of a drawing file (a short text is
/// known to without being encoded).
bool fitsInFile(std::string_view utf8);

/// Why a text does not fit, for a message: "it takes 80000 bytes in a
/// drawing file, which holds at most 65536 in one value".
std::string fileValueTooLong(std::string_view utf8);

}  // namespace host
