// Line and token reading shared by the dimension-file and tee-file readers.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kelda::detail {

/// Reads a data file the way the host's C runtime reads a file opened in text
/// mode with fgets and a 500-byte buffer: a "\r" directly before "\n" is
/// dropped, a line yields at most 499 characters, and a longer line comes back
/// in pieces, each piece counting as a line of its own. The newline, when the
/// piece reaches it, stays at the end of the piece.
class TextLineReader {
public:
    /// Size of the line buffer the readers work with, terminator included.
    static constexpr std::size_t kBufferSize = 500;

    explicit TextLineReader(std::FILE* file) : file_(file) {}

    /// Reads the next piece into line, cut at its first NUL byte (what a C
    /// string in the buffer would hold). Returns false at end of file when
    /// nothing was read.
    bool Next(std::string& line);

private:
    int GetChar();

    std::FILE* file_;
};

/// Splits text into tokens separated by runs of any of the separator
/// characters, like repeated strtok calls on one line.
class Tokenizer {
public:
    Tokenizer(std::string_view text, std::string_view separators)
        : text_(text), separators_(separators) {}

    /// Next token; false when none is left.
    bool Next(std::string_view& token);

private:
    std::string_view text_;
    std::string_view separators_;
    std::size_t pos_ = 0;
};

}  // namespace kelda::detail
