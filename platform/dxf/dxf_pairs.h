// The first layer of reading a DXF file: its lines split into group-code /
// value pairs, each pair checked for structure (a group code the format
// defines, a number where the code needs one, finite and in range, no absurd
// line) and its number parsed once. Values are views into the file's bytes.
//
// The checks are about structure only: whether a value names a handle or a
// record is for the readers of each kind to decide (code 5 in a DIMSTYLE holds
// an arrow block's name, 340 may hold a name or nothing), so handle codes are
// not checked here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "acdrawing/file_text.h"

namespace host::dxf {

/// Longest line a DXF file may hold; longer ones are damage. The writer
/// writes no longer value (acdrawing/file_text.h).
constexpr std::size_t kMaxLine = kMaxFileValue;

struct Pair {
    int code = 0;
    std::string_view value;    // without the line end
    std::size_t line = 0;      // line of the group code
    double real = 0.0;         // the value of a real code
    std::int64_t integer = 0;  // the value of an integer code
};

/// Leading and trailing blanks (and a carriage return) off.
std::string_view trimmed(std::string_view s);

/// A value quoted for a message: control and non-ASCII bytes escaped, cut at
/// 40 characters.
std::string quoted(std::string_view s);

/// Hexadecimal handle; false when the value is not one.
bool parseHandle(std::string_view s, std::uint64_t& h);

/// Splits a file held in memory into checked pairs.
class PairReader {
public:
    /// Asked for at least n bytes from the start, gives all the bytes read so
    /// far (at the same address, grown); the same size when the file ends.
    using More = std::function<std::string_view(std::size_t n)>;

    /// Pairs of data; when more is given, data is what is read so far and
    /// more brings the rest as the lines reach its end.
    explicit PairReader(std::string_view data, More more = {});

    enum class Status { kPair, kEnd, kBad };
    /// The next pair, read the general way (any line a file may hold, and
    /// what is wrong with it); nextPlain() reads the common pair faster and
    /// alike, so a reader tries it first. kBad: `problem` says what is wrong
    /// and problemLine() names the line; call resync() before reading on.
    Status next(Pair& p, std::string& problem);

    /// After a bad pair: moves to the next line that holds group code 0
    /// followed by an object name, where reading can go on.
    void resync();

    /// Lines read so far.
    std::size_t line() const { return line_; }
    std::size_t problemLine() const { return problemLine_; }
    /// After kBad: true when the pair itself was whole (a group code and a
    /// value line) and only its value failed the checks, so reading can go
    /// on with the next pair without resync().
    bool pairWhole() const { return pairWhole_; }

    /// The end of the bytes read so far.
    const char* end() const { return data_.data() + data_.size(); }

    /// The common pair in one pass over its bytes, as next() reads it;
    /// false (nothing read) for anything only next() can read.
    bool nextPlain(Pair& p);

private:
    bool nextLine(std::string_view& line);
    /// More bytes from more_; false when there are none.
    bool grow();
    bool checkValue(Pair& p, std::string& problem) const;

    std::string_view data_;
    More more_;
    std::size_t skipped_ = 0;  // bytes before data_ (a byte order mark)
    std::size_t pos_ = 0;
    std::size_t line_ = 0;
    std::size_t problemLine_ = 0;
    bool pairWhole_ = false;
};

}  // namespace host::dxf
