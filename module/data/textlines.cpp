#include "textlines.h"

namespace kelda::detail {

int TextLineReader::GetChar() {
    const int c = std::getc(file_);
    if (c != '\r') return c;
    // Text mode turns CR LF into LF; a lone CR is kept.
    const int next = std::getc(file_);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, file_);
    return c;
}

bool TextLineReader::Next(std::string& line) {
    line.clear();
    while (line.size() < kBufferSize - 1) {
        const int c = GetChar();
        if (c == EOF) break;
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    if (line.empty()) return false;
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    return true;
}

bool Tokenizer::Next(std::string_view& token) {
    const std::size_t begin = text_.find_first_not_of(separators_, pos_);
    if (begin == std::string_view::npos) {
        pos_ = text_.size();
        return false;
    }
    std::size_t end = text_.find_first_of(separators_, begin);
    if (end == std::string_view::npos) end = text_.size();
    token = text_.substr(begin, end - begin);
    pos_ = end;
    return true;
}

}  // namespace kelda::detail
