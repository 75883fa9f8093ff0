// Reading DXF text files into a Drawing.
//
// The file is read in two layers. Our own pass splits it into group-code /
// value pairs and checks every pair before anything else sees it: the code is
// an integer the format defines, the value of a numeric code parses whole and
// is finite and in range, no line is absurdly long, the file ends with EOF,
// sections open and close. libdxflib's parser trusts its input (it indexes
// arrays by counts taken from the file, reads lines into fixed buffers and
// loops forever on a line longer than its buffer), so it is then fed one
// checked object at a time, and only objects of the kinds we read: the
// header, layers, linetypes, blocks and the entities we support (old-style
// POLYLINE/VERTEX/SEQEND become light-weight polylines). Others reach it as a
// bare object type it ignores, and paper space is left out. Its
// callbacks give the geometry; values it does not report (handles wider than
// an int, polyline widths, the text of TEXT as written) are taken from the
// pairs of the object it is completing. Dictionaries and xrecords are read
// from the pairs directly: the library keeps only 350 entries and drops
// xrecord data before the 280 flag.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "acad/dbobj.h"
#include "dxf_codec.h"
#include "dxf_geom.h"
#include "dxf_header_vars.h"
#include "dxf_vport.h"
#include "host/dxf.h"

namespace host {
namespace {

// Factor for angles that arrive in degrees: 90 * kDegToRad gives pi/2. Arc, insert and hatch edge
// angles go through it.
constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr std::size_t kMaxLine = 64 * 1024;  // longer lines are not DXF
// feedObject() cuts values to this length. The gap up to 1024 leaves room for the line end and the
// terminating zero.
constexpr std::size_t kMaxFedValue = 1000;   // libdxflib's line buffer is 1024
// Upper limit for the count in group 90. checkPolyline() tests it before the object is fed to the
// library.
constexpr std::size_t kMaxPolylineVertices = 10'000'000;

// ---------------------------------------------------------------------------
// Lines

/// Gives the lines of a file one at a time, without their line ends. A line
/// stays valid until the next call.
class LineSource {
public:
    virtual ~LineSource() = default;
    // After kEnd and kTooLong the caller must not rely on `line`: a source may return either
    // without setting it. PairReader turns kTooLong into an error, so reading never resumes after
    // it.
    enum Status { kLine, kEnd, kTooLong };
    virtual Status next(std::string_view& line) = 0;
};

// Hands out views straight into the caller's bytes, which must therefore outlive the source and
// each line taken from it.
class MemorySource final : public LineSource {
public:
    explicit MemorySource(std::string_view data) : data_(data) {}
    Status next(std::string_view& line) override {
        if (pos_ >= data_.size()) return kEnd;
        const std::size_t nl = data_.find('\n', pos_);
        // A last line without a line end still counts. With "0\nEOF" the second call finds no
        // '\n', takes end = 5 and sets pos_ to 6, so the third call gives kEnd. With a closing
        // '\n' pos_ lands on the size itself, and no extra empty line appears.
        const std::size_t end = nl == std::string_view::npos ? data_.size() : nl;
        line = data_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return line.size() > kMaxLine ? kTooLong : kLine;
    }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

// Reads the file in chunks and keeps just the part not handed out yet, so a large drawing is never
// in memory as text as a whole. The FILE* is borrowed: the caller closes it after the source is
// done.
class FileSource final : public LineSource {
public:
    explicit FileSource(std::FILE* f) : f_(f) {}
    Status next(std::string_view& line) override {
        for (;;) {
            const std::size_t nl = buf_.find('\n', start_);
            if (nl != std::string::npos) {
                line = std::string_view(buf_).substr(start_, nl - start_);
                start_ = nl + 1;
                return line.size() > kMaxLine ? kTooLong : kLine;
            }
            // No line end within the limit, so give up before reading more. This bounds the buffer
            // to kMaxLine plus one chunk, even for a huge file without a single '\n'.
            if (buf_.size() - start_ > kMaxLine) return kTooLong;
            if (eof_) {
                // At the end of the file the rest of the buffer is a last line without a line end.
                // An empty rest means the last line was already handed out.
                if (start_ >= buf_.size()) return kEnd;
                line = std::string_view(buf_).substr(start_);
                start_ = buf_.size();
                return kLine;
            }
            // Drops the lines already handed out and moves the unfinished one to the front. Views
            // given out earlier dangle from here on, which is why a line lives only until the next
            // call.
            buf_.erase(0, start_);
            start_ = 0;
            const std::size_t old = buf_.size();
            buf_.resize(old + kChunk);
            const std::size_t got = std::fread(buf_.data() + old, 1, kChunk, f_);
            buf_.resize(old + got);
            // fread gives fewer bytes than asked for only at the end or on an error, so ferror()
            // has to tell them apart. Otherwise a disk error would look like a short but complete
            // file. readFrom() puts the file name in front of the message.
            if (got < kChunk) {
                if (std::ferror(f_)) throw std::runtime_error(std::strerror(errno));
                eof_ = true;
            }
        }
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;
    std::FILE* f_;
    std::string buf_;
    std::size_t start_ = 0;
    bool eof_ = false;
};

// ---------------------------------------------------------------------------
// Pairs

struct RawPair {
    int code = 0;
    std::string value;
    // The value stands one line further down. Errors found later, such as a wrong vertex count,
    // report this line.
    std::size_t line = 0;  // line of the group code
};

// One object of the file: its first pair is the 0 with the type as value, followed by the pairs up
// to the next 0. The type is kept as written, so callers trim it before comparing.
struct RawObject {
    std::vector<RawPair> pairs;
    std::size_t line() const { return pairs.empty() ? 0 : pairs.front().line; }
    const std::string& type() const {
        // type() returns a reference, so an object without pairs needs an empty string that
        // outlives the call.
        static const std::string none;
        return pairs.empty() ? none : pairs.front().value;
    }
    // Gives the first pair with the code, in file order, or null. The pointer dies when the
    // object's pairs change. Codes that repeat, such as 10 in a polyline, need a loop over the
    // pairs instead.
    const RawPair* find(int code) const {
        for (const auto& p : pairs)
            if (p.code == code) return &p;
        return nullptr;
    }
};

// A '\r' is taken off at the back only, where files with CR LF line ends leave it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Makes a piece of the file fit for an error message: at most 40 bytes, with control and non-ASCII
// bytes written as hex. The single byte 0xE9 comes out as '\xE9', whatever the code page is.
std::string quoted(std::string_view s) {
    std::string out = "'";
    for (char c : s.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", u);
            out += b;
        } else {
            out += c;
        }
    }
    if (s.size() > 40) out += "...";
    return out + "'";
}

// from_chars does not accept a leading '+', so it is removed first: " +42\r" gives 42. The whole
// text must be used up, so "12abc" fails although its digits were read; v may already be changed
// when the result is false.
bool parseInt64(std::string_view s, std::int64_t& v) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// from_chars ignores the locale, so the decimal sign is a point everywhere. It also accepts "inf"
// and "nan", so true does not mean finite; check() tests that separately.
bool parseReal(std::string_view s, double& v) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Handles are hexadecimal without a prefix: "1F" is 31. Sixteen digits fill 64 bits exactly, so
// the length test also rules out overflow.
bool parseHandle(std::string_view s, std::uint64_t& h) {
    s = trim(s);
    if (s.empty() || s.size() > 16) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), h, 16);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

/// Splits the lines into checked pairs.
class PairReader {
public:
    PairReader(LineSource& src, std::string name) : src_(src), name_(std::move(name)) {}

    [[noreturn]] void fail(std::size_t line, const std::string& what) const {
        throw DxfError(name_ + ":" + std::to_string(line) + ": " + what);
    }

    /// False at the end of the file.
    bool next(RawPair& p) {
        // The end of the file is accepted here, where a group code would start. Between a code and
        // its value it is an error.
        std::string_view codeLine;
        LineSource::Status st = src_.next(codeLine);
        if (st == LineSource::kEnd) return false;
        ++line_;
        // A UTF-8 byte order mark would stick to the first group code and make it unreadable as a
        // number.
        if (line_ == 1 && codeLine.substr(0, 3) == "\xEF\xBB\xBF") codeLine.remove_prefix(3);
        if (st == LineSource::kTooLong)
            fail(line_, "line too long: more than " + std::to_string(kMaxLine) + " bytes");
        // Tested before the code is parsed, so that a binary file gets this message and not a
        // puzzling "group code expected".
        if (line_ == 1 && codeLine.substr(0, 18) == "AutoCAD Binary DXF")
            fail(line_, "binary DXF files are not supported");
        const std::string_view codeText = trim(codeLine);
        std::int64_t code = 0;
        if (!parseInt64(codeText, code))
            fail(line_, "group code expected, found " + quoted(codeText));
        // Codes the format does not define stop here, before the value is cast to int and used
        // anywhere.
        if (dxf::valueKind(code) == dxf::ValueKind::kInvalid)
            fail(line_, "unknown group code " + std::to_string(code));
        p.code = static_cast<int>(code);
        p.line = line_;

        std::string_view value;
        // This call ends the life of codeLine and codeText, which may point into the source's
        // buffer. The code has been parsed into a number by now.
        st = src_.next(value);
        if (st == LineSource::kEnd)
            fail(line_,
                 "group code " + std::to_string(code) + " has no value: the file is cut short");
        ++line_;
        if (st == LineSource::kTooLong)
            fail(line_, "line too long: more than " + std::to_string(kMaxLine) + " bytes");
        // Just the '\r' goes. Blanks at either end may belong to a text, so they stay, and the
        // number parsers trim for themselves.
        if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
        if (value.find('\0') != std::string_view::npos) fail(line_, "binary data in a value");
        check(p.code, value);
        p.value.assign(value);
        return true;
    }

    std::size_t line() const { return line_; }
    const std::string& name() const { return name_; }

private:
    // Throws unless the value fits the kind of its group code. Later code leans on this: intOf(),
    // realOf() and several parseHandle() calls ignore whether parsing worked.
    void check(int code, std::string_view value) const {
        using K = dxf::ValueKind;
        // Codes 5 and 105 are checked as hexadecimal handles whatever valueKind() says about them,
        // because parseHandle() is what reads them later.
        const K kind = (code == 5 || code == 105) ? K::kHandle : dxf::valueKind(code);
        const auto bad = [&](const char* what) {
            fail(line_, "value of group code " + std::to_string(code) + " is not " + what + ": " +
                            quoted(value));
        };
        switch (kind) {
            case K::kReal: {
                double v = 0;
                // The second from_chars only serves the message: "1e999" is a well-formed number
                // too large for a double and is reported as not finite, while "abc" is reported as
                // not a number.
                if (!parseReal(value, v)) {
                    std::string_view t = trim(value);
                    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
                    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
                    if (r.ec == std::errc::result_out_of_range && r.ptr == t.data() + t.size())
                        bad("a finite number");  // beyond the range of a double
                    bad("a number");
                }
                // Catches "inf" and "nan", which parse without an error.
                if (!std::isfinite(v)) bad("a finite number");
                break;
            }
            case K::kInt16:
            case K::kBool: {
                std::int64_t v = 0;
                if (!parseInt64(value, v)) bad("an integer");
                // Accepts both the signed and the unsigned reading of 16 bits: -32768 to 65535. So
                // 65535 passes and 65536 does not.
                if (v < -32768 || v > 65535) bad("a 16-bit integer");
                break;
            }
            case K::kInt32: {
                std::int64_t v = 0;
                if (!parseInt64(value, v)) bad("an integer");
                // As above, for 32 bits: -2147483648 to 4294967295. A value that passed may
                // therefore still be too large for an int.
                if (v < std::numeric_limits<std::int32_t>::min() ||
                    v > std::numeric_limits<std::uint32_t>::max())
                    bad("a 32-bit integer");
                break;
            }
            case K::kInt64: {
                std::int64_t v = 0;
                if (!parseInt64(value, v)) bad("an integer");
                break;
            }
            case K::kHandle: {
                std::uint64_t h = 0;
                if (!parseHandle(value, h)) bad("a handle");
                break;
            }
            // Texts pass as they are; their bytes are judged when a Decoder converts them.
            default:
                break;
        }
    }

    LineSource& src_;
    std::string name_;
    std::size_t line_ = 0;
};

// ---------------------------------------------------------------------------
// Texts

/// From the file's code page to UTF-8, with \U+XXXX escapes resolved.
class Decoder {
public:
    // An empty name leaves no converter, and operator() then takes the text as UTF-8. Reader calls
    // this once for the default code page and again when the header has been read.
    void setCodepage(const std::string& iconvName) {
        name_ = iconvName;
        conv_.reset();
        if (!name_.empty()) conv_ = std::make_unique<dxf::Iconv>("UTF-8", name_.c_str());
    }

    std::string operator()(const std::string& raw) {
        // Pure ASCII needs no conversion, just the escapes, which are themselves written in ASCII.
        if (dxf::isAscii(raw)) return dxf::decodeUnicodeEscapes(raw);
        std::string out;
        // Also the way out when the converter could not be opened. "A", a stray 0xFF and "B"
        // become "A", U+FFFD and "B": one replacement character for each bad byte, and the text
        // after it survives.
        if (!conv_ || !conv_->ok()) {
            // UTF-8 files: keep valid sequences, replace the rest.
            for (std::size_t i = 0; i < raw.size();) {
                std::uint32_t cp = 0;
                const std::size_t n = dxf::decodeUtf8(raw, i, cp);
                if (n == 0) {
                    out += "\xEF\xBF\xBD";
                    ++i;
                } else {
                    out.append(raw, i, n);
                    i += n;
                }
            }
        } else {
            std::string_view rest = raw;
            while (!rest.empty()) {
                std::size_t consumed = 0;
                // True means the rest was converted completely. Otherwise `consumed` bytes went
                // well and the next one did not; that byte is replaced and skipped, so each round
                // shortens the rest and the loop ends.
                if (conv_->convert(rest, out, consumed)) break;
                rest.remove_prefix(consumed);
                if (rest.empty()) break;
                out += "\xEF\xBF\xBD";  // a byte the code page does not map
                rest.remove_prefix(1);
            }
        }
        // Escapes come last: the characters they produce are already UTF-8 and must not pass
        // through the code page conversion.
        return dxf::decodeUnicodeEscapes(out);
    }

private:
    std::string name_;
    std::unique_ptr<dxf::Iconv> conv_;
};

// ---------------------------------------------------------------------------
// The reader

struct HeaderValue {
    std::string name;  // without '$'
    // The group code the value came with. finishDrawing() derives the type of the variable from
    // it: a real is in x, a point in x, y and z, and the others are in text, whole numbers
    // included.
    int code = 0;
    std::string text;
    double x = 0, y = 0, z = 0;
    bool isPoint = false;
};

struct DictRead {
    std::uint64_t owner = 0;
    std::vector<std::pair<std::string, std::uint64_t>> entries;  // raw names
};
struct XrecordRead {
    std::uint64_t owner = 0;
    std::vector<XrecordItem> items;  // texts still raw
};

// kNone is the state between sections, where just SECTION and EOF may follow. kOther stands for
// section names not known here; their objects are passed over.
enum class Section { kNone, kHeader, kClasses, kTables, kBlocks, kEntities, kObjects, kOther };

// Drives the whole reading. read() gathers pairs into cur_ until the next 0, then finishObject()
// tracks the section, reads dictionaries and xrecords itself and feeds the object to libdxflib.
// The library reports an object only when the following one begins, so the callbacks run one
// object late and look at lastFed_ through done(). Entities collect in model_ or in the current
// block; finishDrawing() settles header variables, handles and named objects at the end.
class Reader final : public DL_CreationAdapter {
public:
    Reader(LineSource& src, const std::string& name)
        : pairs_(src, name), drawing_(std::make_unique<Drawing>()) {
        // Holds until the header ends, when applyCodepage() picks the real one, and for the whole
        // file if there is no header.
        decoder_.setCodepage(dxf::iconvNameOfCodepage("ANSI_1252"));
        std::istringstream empty;
        dxf_.in(empty, this);  // sets up the parser's state
    }

    std::unique_ptr<Drawing> read() {
        RawPair p;
        bool sawEof = false;
        while (pairs_.next(p)) {
            // 999 is a comment in the file and may stand anywhere, even before the first object.
            if (p.code == 999) continue;
            if (p.code == 0) {
                // A new 0 ends the object gathered so far. This comes before the EOF test, so that
                // an ENDSEC right in front of EOF has closed its section by the time section_ is
                // looked at.
                if (!cur_.pairs.empty()) finishObject();
                if (trim(p.value) == "EOF") {
                    if (section_ != Section::kNone)
                        pairs_.fail(p.line, "end of file inside section " + sectionName_);
                    sawEof = true;
                    break;
                }
            } else if (cur_.pairs.empty()) {
                pairs_.fail(p.line, "group code " + std::to_string(p.code) +
                                        " before the first object (0 expected)");
            }
            cur_.pairs.push_back(std::move(p));
            p = RawPair();
        }
        // Leaving the loop without EOF means the source ran out. Such a file is refused as a
        // whole, and no partial drawing is returned.
        if (!sawEof) {
            if (pairs_.line() == 0) pairs_.fail(1, "empty file");
            pairs_.fail(pairs_.line(), "the file ends without 0/EOF: it is cut short");
        }
        // Must come before finishDrawing(): until this 0 arrives, the last object has not been
        // reported and would be missing from the drawing.
        feed("0\nEOF\n");  // completes the last object
        finishDrawing();
        return std::move(drawing_);
    }

    // --- libdxflib callbacks ------------------------------------------------

    void setVariableString(const std::string& key, const std::string& value, int code) override {
        HeaderValue v;
        v.name = varName(key);
        v.code = code;
        v.text = value;
        header_.push_back(std::move(v));
    }
    // Whole numbers travel as text, and finishDrawing() parses them back.
    void setVariableInt(const std::string& key, int value, int code) override {
        setVariableString(key, std::to_string(value), code);
    }
    // A single real goes into x with isPoint left false, which is how finishDrawing() tells it
    // from a point.
    void setVariableDouble(const std::string& key, double value, int code) override {
        HeaderValue v;
        v.name = varName(key);
        v.code = code;
        v.x = value;
        header_.push_back(std::move(v));
    }
    void setVariableVector(const std::string& key, double x, double y, double z,
                           int code) override {
        HeaderValue v;
        v.name = varName(key);
        v.code = code;
        v.isPoint = true;
        v.x = x;
        v.y = y;
        v.z = z;
        header_.push_back(std::move(v));
    }

    // Name, colour and linetype come from the layer's own pairs, which done() still holds. A
    // missing linetype becomes CONTINUOUS.
    void addLayer(const DL_LayerData& data) override {
        Layer& l = drawing_->addLayer(decoder_(rawText(2, data.name)));
        int color = 7;
        if (const RawPair* c = done().find(62)) color = static_cast<int>(intOf(*c));
        // A negative colour marks a layer that is switched off, so the sign is kept while a number
        // outside 1 to 255 falls back to 7: 300 becomes 7, -300 becomes -7, and 0 becomes 7.
        if (color == 0 || std::abs(color) > 255) color = color < 0 ? -7 : 7;
        l.color = color;
        const RawPair* lt = done().find(6);
        std::string ltName = lt ? decoder_(lt->value) : std::string("CONTINUOUS");
        // BYLAYER and BYBLOCK have no meaning on a layer itself, since there is nothing further up
        // to take the linetype from.
        if (ltName.empty() || equalsNoCase(ltName, "BYLAYER") || equalsNoCase(ltName, "BYBLOCK"))
            ltName = "CONTINUOUS";
        l.linetype = ltName;
    }

    // The dashes arrive through addLinetypeDash() before the linetype they belong to.
    void addLinetype(const DL_LinetypeData& data) override {
        std::vector<double> pattern = std::move(dashes_);
        // Emptied before the early return as well, or the dashes of a skipped linetype would be
        // added to the pattern of the next one. The clear() is needed because a moved-from vector
        // may hold anything.
        dashes_.clear();
        if (isByName(data.name)) return;  // read from the pairs, see finishObject
        drawing_->addLinetype(Linetype{decoder_(rawText(2, data.name)),
                                       decoder_(rawText(3, data.description)), std::move(pattern)});
    }
    void addLinetypeDash(double length) override { dashes_.push_back(length); }

    // Opens a block: entities go into it until endBlock(). inBlock_ set with block_ null means
    // that the contents are dropped, see place().
    void addBlock(const DL_BlockData& data) override {
        const std::string name = decoder_(rawText(2, data.name));
        const std::string up = toUpperAscii(name);
        inBlock_ = true;
        block_ = nullptr;
        // The layout blocks are matched by prefix, so numbered ones like *PAPER_SPACE0 count too.
        // No block is made for them.
        if (up.rfind("*MODEL_SPACE", 0) == 0 || up.rfind("*PAPER_SPACE", 0) == 0) return;
        Block& b = drawing_->addBlock(name);
        b.base = Vec3{data.bpx, data.bpy, data.bpz};
        block_ = &b;
    }
    void endBlock() override {
        inBlock_ = false;
        block_ = nullptr;
    }

    // LINE gives its end points in world coordinates, so unlike arcs they need no mirrored() step.
    void addLine(const DL_LineData& d) override {
        place(entity(LineGeom{{d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2}}));
    }
    void addArc(const DL_ArcData& d) override {
        ArcGeom g{{d.cx, d.cy, d.cz}, d.radius, d.angle1 * kDegToRad, d.angle2 * kDegToRad};
        if (mirrored()) {
            // Seen from below (extrusion -Z): mirrored across the Y axis.
            g.centre.x = -g.centre.x;
            const double s = g.startAngle;
            // Mirroring turns an angle a into pi - a and reverses the direction, so start and end
            // swap to keep the arc counter-clockwise. An arc from 0 to 90 degrees becomes one from
            // 90 to 180. The old start is saved in s because it is overwritten here first.
            g.startAngle = std::numbers::pi - g.endAngle;
            g.endAngle = std::numbers::pi - s;
        }
        place(entity(g));
    }
    void addCircle(const DL_CircleData& d) override {
        CircleGeom g{{d.cx, d.cy, d.cz}, d.radius};
        // The centre is all that changes, as a mirrored circle is the same circle.
        if (mirrored()) g.centre.x = -g.centre.x;
        place(entity(g));
    }
    // Starts a polyline that stays pending while addVertex() fills poly_, until endEntity() places
    // it.
    void addPolyline(const DL_PolylineData& d) override {
        // LWPOLYLINE, or an old-style POLYLINE whose VERTEX objects follow.
        const bool old = trim(done().type()) == "POLYLINE";
        poly_ = LwPolylineGeom{};
        poly_.closed = (d.flags & 1) != 0;
        if (old) {
            // Default start and end widths; equal ones are a constant width.
            const RawPair* w0 = done().find(40);
            const RawPair* w1 = done().find(41);
            // A missing end width counts as equal to the start width. 40 = 0.5 alone gives a
            // constant width of 0.5; 40 = 0.5 with 41 = 0.25 leaves constantWidth at its default.
            const double a = w0 ? realOf(*w0) : 0.0, b = w1 ? realOf(*w1) : a;
            if (a == b) poly_.constantWidth = a;
        } else if (const RawPair* w = done().find(43)) {
            poly_.constantWidth = realOf(*w);
        }
        // 3D polylines and meshes are not plane polylines.
        pending_ = (old && (d.flags & (8 | 16 | 64))) ? Pending::kSkipped : Pending::kPolyline;
        // Kept for the vertices: those of an old-style POLYLINE are objects of their own, and
        // mirrored() would then look at their extrusion instead of the polyline's.
        polyMirrored_ = mirrored();
        // Layer, colour, handle and paper space must be taken now, while done() is the polyline
        // itself. By the time endEntity() runs it may be a later object. The LineGeom is a
        // placeholder that endEntity() replaces.
        pendingEntity_ = entity(LineGeom{});
        pendingPaper_ = inPaperSpace();
    }
    void addVertex(const DL_VertexData& d) override {
        if (pending_ != Pending::kPolyline) return;
        // Mirroring reverses the turning direction, so the bulge changes its sign together with x:
        // (3, 1) with bulge 0.5 becomes (-3, 1) with bulge -0.5.
        poly_.vertices.push_back(
            PolyVertex{polyMirrored_ ? -d.x : d.x, d.y, polyMirrored_ ? -d.bulge : d.bulge});
    }
    void addText(const DL_TextData& d) override {
        TextGeom g;
        g.position = Vec3{d.ipx, d.ipy, d.ipz};
        g.height = d.height;
        // Passed on without kDegToRad, unlike the angles of arcs and inserts.
        g.rotation = d.angle;
        const RawPair* t = done().find(1);
        g.text = t ? decoder_(t->value) : std::string();
        place(entity(std::move(g)));
    }
    // The block is stored by name and not looked up here, so it need not exist in the drawing.
    void addInsert(const DL_InsertData& d) override {
        InsertGeom g;
        g.block = decoder_(rawText(2, d.name));
        g.position = Vec3{d.ipx, d.ipy, d.ipz};
        g.xScale = d.sx;
        g.yScale = d.sy;
        g.rotation = d.angle * kDegToRad;
        place(entity(std::move(g)));
    }
    void addHatch(const DL_HatchData& d) override {
        hatch_ = HatchGeom{};
        hatch_.solid = d.solid;
        // A solid hatch is always named SOLID, whatever pattern name the file gives with it.
        hatch_.pattern = d.solid ? std::string("SOLID") : decoder_(rawText(2, d.pattern));
        // The boundary comes from the pairs: libdxflib leaves fields of its
        // edge records unset (the arc direction among them) and mixes up
        // polyline loops with edge loops.
        hatch_.loops = hatchLoops(done());
        // Placed by endEntity(), like a polyline. The common properties are taken here for the
        // same reason as there.
        pending_ = Pending::kHatch;
        pendingEntity_ = entity(LineGeom{});
        pendingPaper_ = inPaperSpace();
    }
    // Places the pending polyline or hatch. Simple entities were placed by their own callbacks and
    // skipped polylines are never placed, so both leave at the return.
    void endEntity() override {
        const Pending was = pending_;
        // Reset before anything else, so that an end reported for the next entity cannot place
        // this one a second time.
        pending_ = Pending::kNone;
        if (was == Pending::kPolyline) {
            pendingEntity_.geom = std::move(poly_);
        } else if (was == Pending::kHatch) {
            std::erase_if(hatch_.loops, [](const auto& l) { return l.empty(); });
            pendingEntity_.geom = std::move(hatch_);
        } else {
            return;
        }
        place(std::move(pendingEntity_), pendingPaper_);
    }

private:
    enum class Pending { kNone, kPolyline, kHatch, kSkipped };

    // "$ClAYER" and "$CLAYER" both give "CLAYER", so later comparisons are against upper case
    // names without the dollar sign.
    static std::string varName(const std::string& key) {
        std::string n = toUpperAscii(key);
        if (!n.empty() && n[0] == '$') n.erase(0, 1);
        return n;
    }
    static bool isByName(const std::string& name) {
        return equalsNoCase(name, "BYLAYER") || equalsNoCase(name, "BYBLOCK");
    }

    /// The object libdxflib is completing in a callback.
    const RawObject& done() const { return lastFed_; }

    /// A text of that object as the file has it: libdxflib got long values
    /// cut to fit its line buffer.
    const std::string& rawText(int code, const std::string& fromLibrary) const {
        // The first pair with the code counts. The library's text is used just when the object has
        // no such pair.
        const RawPair* p = done().find(code);
        return p ? p->value : fromLibrary;
    }

    // The result of parsing is ignored because PairReader::check() has already refused malformed
    // values of numeric codes. Anything else that does not parse gives 0.
    std::int64_t intOf(const RawPair& p) const {
        std::int64_t v = 0;
        parseInt64(p.value, v);
        return v;
    }
    // Works like intOf(). Whole numbers may be read with it too, which hatchLoops() makes use of.
    double realOf(const RawPair& p) const {
        double v = 0;
        parseReal(p.value, v);
        return v;
    }
    // True for an extrusion along -Z, within 1e-9 in x and y. In the coordinate system that DXF
    // derives from (0, 0, -1) the X axis points the other way and Y stays, so negating x is the
    // whole conversion. Tilted extrusions give false and their coordinates are used unchanged.
    bool mirrored() {
        const double* dir = getExtrusion()->getDirection();
        return dir && dir[2] < 0 && std::fabs(dir[0]) < 1e-9 && std::fabs(dir[1]) < 1e-9;
    }

    // Fills in what the entity kinds share, partly from the library's attributes and partly from
    // the pairs of done(). Call it from a callback, while both still describe the same object.
    Entity entity(Geometry g) {
        const DL_Attributes a = getAttributes();
        Entity e;
        e.layer = decoder_(rawText(8, a.getLayer()));
        if (e.layer.empty()) e.layer = "0";
        const int c = a.getColor();
        // 0 to 256 are kept, where 0 means by block and 256 by layer; other numbers count as by
        // layer.
        e.color = (c >= 0 && c <= 256) ? c : kColorByLayer;
        e.linetype = decoder_(rawText(6, a.getLinetype()));
        if (e.linetype.empty() || equalsNoCase(e.linetype, "BYLAYER"))
            e.linetype = "BYLAYER";
        else if (equalsNoCase(e.linetype, "BYBLOCK"))
            e.linetype = "BYBLOCK";
        // Read from the pairs as 64 bits. finishDrawing() replaces a handle of 0 and one that is
        // already taken.
        if (const RawPair* h = done().find(5)) parseHandle(h->value, e.handle);
        e.geom = std::move(g);
        return e;
    }

    bool inPaperSpace() const {
        const RawPair* paper = done().find(67);
        return paper && intOf(*paper) != 0;
    }

    void place(Entity&& e) { place(std::move(e), inPaperSpace()); }
    // Takes `paper` as an argument because for pending entities done() may have moved on to
    // another object.
    void place(Entity&& e, bool paper) {
        // Inside BLOCKS an entity goes to the open block or is dropped: between blocks and in
        // layout blocks there is nowhere to put it. The paper space flag is not looked at here, so
        // it has no effect on the contents of a block.
        if (section_ == Section::kBlocks || inBlock_) {
            if (inBlock_ && block_) block_->entities.push_back(std::move(e));
            return;
        }
        if (paper) return;  // the drawing has model space only
        model_.push_back(std::move(e));
    }

    /// One boundary edge as the pairs give it.
    struct RawEdge {
        int type = 0;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;          // 10/20, 11/21
        double r = 0, a1 = 0, a2 = 0;                   // 40, 50, 51
        bool ccw = true;                                // 73
        std::vector<std::pair<double, double>> points;  // spline control points
    };

    std::vector<std::vector<HatchEdge>> hatchLoops(const RawObject& o) const {
        std::vector<std::vector<HatchEdge>> loops;
        const auto& ps = o.pairs;
        // Starts at 91, the number of loops. A hatch has a 10/20 of its own before that, which
        // must not be taken for boundary data.
        std::size_t i = 0;
        while (i < ps.size() && ps[i].code != 91) ++i;
        // 75 comes after the last loop. The seed points behind it use 10/20 again, so reading must
        // stop here.
        while (i < ps.size() && ps[i].code != 75) {
            if (ps[i].code != 92) {
                ++i;
                continue;
            }
            // Bit value 2 marks a polyline loop: flags of 7 (1 + 2 + 4) have it, flags of 1 do not
            // and lead to the edge form. The index moves past the 92, so the inner loops begin
            // with the loop's own data.
            const std::int64_t flags = intOf(ps[i++]);
            std::vector<HatchEdge> loop;
            if (flags & 2) {
                // Polyline loop: 72 has-bulge, 73 closed, 93 count, then
                // 10/20(/42) per vertex.
                std::vector<PolyVertex> v;
                // 10 opens a vertex, while 20 and 42 complete the latest one. The first code that
                // does not belong here ends the loop without being consumed.
                for (; i < ps.size(); ++i) {
                    const int c = ps[i].code;
                    if (c == 10)
                        v.push_back(PolyVertex{realOf(ps[i]), 0, 0});
                    else if (c == 20 && !v.empty())
                        v.back().y = realOf(ps[i]);
                    else if (c == 42 && !v.empty())
                        v.back().bulge = realOf(ps[i]);
                    else if (c != 72 && c != 73 && c != 93)
                        break;
                }
                // The loop is closed in any case, without asking the closed flag: with four
                // vertices, k = 3 joins the last one to vertex 0. A single vertex gives no edges.
                for (std::size_t k = 0; k < v.size() && v.size() >= 2; ++k) {
                    const PolyVertex& a = v[k];
                    const PolyVertex& b = v[(k + 1) % v.size()];
                    dxf::BulgeArc arc;
                    // False means there is no arc for this bulge, and the two vertices are joined
                    // by a straight line.
                    if (dxf::bulgeToArc(a.x, a.y, b.x, b.y, a.bulge, arc))
                        loop.push_back(HatchArcEdge{{arc.cx, arc.cy, 0},
                                                    arc.radius,
                                                    arc.startAngle,
                                                    arc.endAngle,
                                                    arc.ccw});
                    else
                        loop.push_back(HatchLineEdge{{a.x, a.y, 0}, {b.x, b.y, 0}});
                }
            } else {
                // Edge loop: 93 count, then per edge 72 type and its data,
                // up to the source objects (97) or the next loop.
                std::optional<RawEdge> edge;
                // Turns the edge read so far into loop edges. Needed at each 72, which starts the
                // next edge, and once more after the last one, which no 72 follows.
                const auto flush = [&] {
                    if (edge) addEdge(*edge, loop);
                    edge.reset();
                };
                for (; i < ps.size(); ++i) {
                    const int c = ps[i].code;
                    // These codes are left for the outer loop: 92 starts the next loop there and
                    // 75 ends the boundary.
                    if (c == 92 || c == 97 || c == 75) break;
                    if (c == 72) {
                        flush();
                        edge = RawEdge{};
                        edge->type = static_cast<int>(intOf(ps[i]));
                        continue;
                    }
                    // Skips what stands before the first 72, namely the edge count.
                    if (!edge) continue;
                    const double v = realOf(ps[i]);
                    switch (c) {
                        case 10:
                            // A spline repeats 10/20 for each control point, so 10 adds a point
                            // and the 20 after it fills in its y. The other edge types have one
                            // such pair. A spline's own use of 40 and 73 lands in r and ccw, which
                            // addEdge() does not read for type 4.
                            if (edge->type == 4)
                                edge->points.emplace_back(v, 0.0);
                            else
                                edge->x1 = v;
                            break;
                        case 20:
                            if (edge->type == 4) {
                                if (!edge->points.empty()) edge->points.back().second = v;
                            } else {
                                edge->y1 = v;
                            }
                            break;
                        case 11:
                            edge->x2 = v;
                            break;
                        case 21:
                            edge->y2 = v;
                            break;
                        case 40:
                            edge->r = v;
                            break;
                        case 50:
                            edge->a1 = v * kDegToRad;
                            break;
                        case 51:
                            edge->a2 = v * kDegToRad;
                            break;
                        case 73:
                            edge->ccw = intOf(ps[i]) != 0;
                            break;
                        default:
                            break;
                    }
                }
                flush();
            }
            if (!loop.empty()) loops.push_back(std::move(loop));
            while (i < ps.size() && ps[i].code != 92 && ps[i].code != 75) ++i;  // source objects
        }
        return loops;
    }

    // Converts one finished edge into drawing edges. Unknown types add nothing, so the loop simply
    // lacks that edge.
    static void addEdge(const RawEdge& e, std::vector<HatchEdge>& loop) {
        switch (e.type) {
            case 1:
                loop.push_back(HatchLineEdge{{e.x1, e.y1, 0}, {e.x2, e.y2, 0}});
                break;
            // A clockwise edge given as 30 to 60 degrees is thus stored as -30 to -60, in radians.
            case 2:
                // Clockwise arcs are stored with their angles negated.
                loop.push_back(HatchArcEdge{
                    {e.x1, e.y1, 0}, e.r, e.ccw ? e.a1 : -e.a1, e.ccw ? e.a2 : -e.a2, e.ccw});
                break;
            case 3:
                ellipseEdges(e, loop);
                break;
            // Three control points give two lines. With fewer than two points there is nothing to
            // draw.
            case 4:
                // Splines: the control polygon is close enough here.
                for (std::size_t k = 1; k < e.points.size(); ++k)
                    loop.push_back(HatchLineEdge{{e.points[k - 1].first, e.points[k - 1].second, 0},
                                                 {e.points[k].first, e.points[k].second, 0}});
                break;
            default:
                break;
        }
    }

    /// Ellipse edge: centre 10/20, major axis end 11/21 relative to it,
    /// ratio of the minor axis 40, parameters 50/51; as line pieces.
    static void ellipseEdges(const RawEdge& e, std::vector<HatchEdge>& loop) {
        const double major = std::hypot(e.x2, e.y2);
        // Written as a negation so that NaN is refused too. An axis of length zero would leave the
        // rotation without meaning.
        if (!(major > 0) || !std::isfinite(major)) return;
        const double rot = std::atan2(e.y2, e.x2);
        const double a0 = e.ccw ? e.a1 : -e.a1;
        const double a1 = e.ccw ? e.a2 : -e.a2;
        // Measured in the direction of travel. Clockwise from 30 to 60 degrees, a0 is -30 and a1
        // is -60, so the sweep is 30 and the points below run downwards from a0.
        double sweep = e.ccw ? a1 - a0 : a0 - a1;
        if (!std::isfinite(sweep)) return;
        // Brings the sweep into the range above 0 up to a full turn. From 270 to 90 degrees the
        // difference of -180 becomes 180. From 0 to 360 the remainder is 0 and becomes a full
        // turn, so a closed ellipse does not vanish.
        sweep = std::fmod(sweep, 2 * std::numbers::pi);
        if (sweep <= 0) sweep += 2 * std::numbers::pi;
        // The number of pieces does not depend on the sweep: 11.25 degrees each for a full
        // ellipse, about 2.8 for a quarter.
        const int steps = 32;
        const auto at = [&](double t) {
            // t is the ellipse parameter, with t = 0 at the end of the major axis. The point is
            // computed in the ellipse's own axes, then rotated and moved to the centre.
            const double x = major * std::cos(t), y = major * e.r * std::sin(t);
            return Vec3{e.x1 + x * std::cos(rot) - y * std::sin(rot),
                        e.y1 + x * std::sin(rot) + y * std::cos(rot), 0};
        };
        // Each piece starts at the very point where the one before ended, so rounding cannot open
        // gaps in the boundary.
        Vec3 prev = at(a0);
        for (int k = 1; k <= steps; ++k) {
            const Vec3 p = at(a0 + (e.ccw ? 1 : -1) * sweep * k / steps);
            loop.push_back(HatchLineEdge{prev, p});
            prev = p;
        }
    }

    // --- objects of the file ----------------------------------------------

    void feed(const std::string& text) {
        // The stream is at its end after the previous object. str() does not reset that state, and
        // without clear() nothing more would be read. The callbacks run inside the loop below.
        feedStream_.clear();
        feedStream_.str(text);
        while (dxf_.readDxfGroups(feedStream_, this)) {
        }
    }

    /// What libdxflib gets of an object: its pairs, or just an object
    /// type it ignores, which still completes the object before it.
    void feedObject(const RawObject& o, bool whole, bool header) {
        // A member rather than a local, so its memory is reused from one object to the next.
        std::string& text = feedText_;
        text.clear();
        if (!whole) {
            text = "0\nSKIPPED\n";
        } else {
            text.reserve(o.pairs.size() * 16);
            for (const auto& p : o.pairs) {
                // libdxflib takes a 9 as the start of a header variable, so outside the header it
                // must not see one.
                if (p.code == 999 || (p.code == 9 && !header)) continue;
                text += std::to_string(p.code);
                text += '\n';
                if (p.value.size() > kMaxFedValue) {
                    // The callbacks take texts this long from the pairs.
                    text.append(p.value, 0, kMaxFedValue);
                } else {
                    text += p.value;
                }
                text += '\n';
            }
        }
        feed(text);
    }

    // Makes sure that the count in 90 equals the number of 10 codes, because the library sizes its
    // vertex storage by the count. A 90 of 4 with three vertices is refused. A 20 or 42 before the
    // first 10 is refused as well, having no vertex to belong to.
    void checkPolyline(const RawObject& o) const {
        const RawPair* count = o.find(90);
        std::size_t vertices = 0;
        bool inVertex = false;
        for (const auto& p : o.pairs) {
            if (p.code == 10) {
                ++vertices;
                inVertex = true;
            } else if ((p.code == 20 || p.code == 42) && !inVertex) {
                pairs_.fail(p.line, "LWPOLYLINE: group code " + std::to_string(p.code) +
                                        " before the first vertex");
            }
        }
        if (!count) pairs_.fail(o.line(), "LWPOLYLINE without a vertex count (90)");
        const std::int64_t n = intOf(*count);
        // The range is tested before the cast below: -1 would turn into a huge unsigned number
        // there.
        if (n < 0 || static_cast<std::uint64_t>(n) > kMaxPolylineVertices)
            pairs_.fail(count->line, "LWPOLYLINE vertex count out of range: " + count->value);
        if (static_cast<std::size_t>(n) != vertices)
            pairs_.fail(count->line, "LWPOLYLINE says " + std::to_string(n) + " vertices but has " +
                                         std::to_string(vertices));
    }

    // Collects the entries of one dictionary, with names still in the file's encoding. Links are
    // resolved in buildNamedObjects(), because an entry may point to an object that comes later in
    // the file.
    void readDictionary(const RawObject& o) {
        std::uint64_t h = 0;
        const RawPair* hp = o.find(5);
        // Handle 0 is refused because it stands for "none" here, as in rootHandle_.
        if (!hp || !parseHandle(hp->value, h) || h == 0)
            pairs_.fail(o.line(), "DICTIONARY without a handle");
        DictRead d;
        std::string name;
        bool haveName = false;
        bool inGroup = false;
        for (const auto& p : o.pairs) {
            // Groups run from a 102 starting with '{' to the next 102. A 330 inside one belongs to
            // that group and is not the owner.
            if (p.code == 102)
                inGroup = !inGroup && p.value.size() > 0 && p.value[0] == '{';
            else if (p.code == 330 && !inGroup && d.owner == 0)
                parseHandle(p.value, d.owner);
            else if (p.code == 3) {
                // A name waits for the 350 or 360 that follows it. haveName drops after one
                // handle, so a handle without a name of its own is ignored, and a name without a
                // handle is replaced by the next one.
                name = p.value;
                haveName = true;
            } else if ((p.code == 350 || p.code == 360) && haveName) {
                std::uint64_t target = 0;
                parseHandle(p.value, target);
                d.entries.emplace_back(name, target);
                haveName = false;
            }
        }
        // The first dictionary of the OBJECTS section is the root of the named objects.
        if (rootHandle_ == 0) rootHandle_ = h;
        // A handle must name one object across both maps, or buildNamedObjects() could not tell
        // which one an entry means.
        if (!dicts_.emplace(h, std::move(d)).second || xrecords_.count(h))
            pairs_.fail(o.line(), "handle " + hp->value + " used twice");
    }

    // Works in two steps with one index: the first loop passes over the object's header, the
    // second turns the remaining pairs into items in file order.
    void readXrecord(const RawObject& o) {
        std::uint64_t h = 0;
        const RawPair* hp = o.find(5);
        if (!hp || !parseHandle(hp->value, h) || h == 0)
            pairs_.fail(o.line(), "XRECORD without a handle");
        XrecordRead x;
        std::size_t i = 1;
        bool inGroup = false;
        // Header of the object: handle, reactors, owner, subclass, cloning flag.
        for (; i < o.pairs.size(); ++i) {
            const auto& p = o.pairs[i];
            if (p.code == 102) {
                inGroup = !inGroup && !p.value.empty() && p.value[0] == '{';
                continue;
            }
            // Handles within a group are reactors or the like and must not be taken for the owner.
            if (inGroup) continue;
            if (p.code == 5) continue;
            if (p.code == 330 || p.code == 360) {
                if (x.owner == 0) parseHandle(p.value, x.owner);
                continue;
            }
            if (p.code == 100) {
                // The marker ends the header. A 280 directly after it is the cloning flag; a 280
                // further on is data and is kept.
                if (p.value == "AcDbXrecord") {
                    ++i;
                    if (i < o.pairs.size() && o.pairs[i].code == 280) ++i;
                    break;
                }
                continue;
            }
            // Any other code means that the data begins without a marker. The index stays on this
            // pair, so it becomes the first item.
            break;
        }
        using K = dxf::ValueKind;
        for (; i < o.pairs.size(); ++i) {
            const auto& p = o.pairs[i];
            if (p.code == 5 || p.code == 105) continue;  // handles, not data
            XrecordItem item;
            item.code = p.code;
            const K kind = dxf::valueKind(p.code);
            // Joins the coordinates of a point into one item under the code of x: 10 = 1, 20 = 2,
            // 30 = 3 becomes code 10 with (1, 2, 3), and the index moves past all three. y and z
            // are taken just when they follow directly, so a 2D point leaves z at its default.
            if ((p.code >= 10 && p.code <= 18) || (p.code >= 1010 && p.code <= 1018)) {
                item.kind = XrecordItem::kPoint;
                item.point.x = realOf(p);
                if (i + 1 < o.pairs.size() && o.pairs[i + 1].code == p.code + 10) {
                    item.point.y = realOf(o.pairs[++i]);
                    if (i + 1 < o.pairs.size() && o.pairs[i + 1].code == p.code + 20)
                        item.point.z = realOf(o.pairs[++i]);
                }
            } else if (kind == K::kReal) {
                item.kind = XrecordItem::kReal;
                item.real = realOf(p);
            } else if (kind == K::kInt16 || kind == K::kInt32 || kind == K::kInt64 ||
                       kind == K::kBool) {
                item.kind = XrecordItem::kInt;
                item.integer = intOf(p);
            } else {
                // Whatever is not a number is kept as the file has it, handles included.
                // buildNamedObjects() later decodes those items that are real texts.
                item.kind = XrecordItem::kText;
                item.text = p.value;
            }
            x.items.push_back(std::move(item));
        }
        if (!xrecords_.emplace(h, std::move(x)).second || dicts_.count(h))
            pairs_.fail(o.line(), "handle " + hp->value + " used twice");
    }

    // Names are compared as written, in capitals; others give kOther.
    static Section sectionOf(const std::string& name) {
        if (name == "HEADER") return Section::kHeader;
        if (name == "CLASSES") return Section::kClasses;
        if (name == "TABLES") return Section::kTables;
        if (name == "BLOCKS") return Section::kBlocks;
        if (name == "ENTITIES") return Section::kEntities;
        if (name == "OBJECTS") return Section::kObjects;
        return Section::kOther;
    }

    static bool isEntityWeRead(const std::string& t) {
        return t == "LINE" || t == "ARC" || t == "CIRCLE" || t == "LWPOLYLINE" || t == "TEXT" ||
               t == "INSERT" || t == "HATCH" || t == "POLYLINE" || t == "VERTEX" || t == "SEQEND";
    }

    // Runs once for each object, when the next 0 has been read. The order matters: section checks
    // and checkPolyline() come before the feeding, and the state that callbacks depend on changes
    // after it.
    void finishObject() {
        RawObject& o = cur_;
        // A copy, because the object is swapped away below while its type is still needed.
        const std::string type(trim(o.type()));
        bool feedWhole = false;
        bool header = false;
        if (type == "SECTION") {
            if (section_ != Section::kNone)
                pairs_.fail(o.line(),
                            "SECTION inside section " + sectionName_ + " (ENDSEC missing)");
            // The name has to be the pair right after the 0.
            const RawPair* name =
                o.pairs.size() > 1 && o.pairs[1].code == 2 ? &o.pairs[1] : nullptr;
            if (!name) pairs_.fail(o.line(), "SECTION without a name (2)");
            sectionName_ = std::string(trim(name->value));
            section_ = sectionOf(sectionName_);
            // Header variables begin with 9 and not with 0, so the whole header is part of this
            // one SECTION object and is fed in one go.
            if (section_ == Section::kHeader) {
                feedWhole = true;
                header = true;
            }
        } else if (type == "ENDSEC") {
            if (section_ == Section::kNone) pairs_.fail(o.line(), "ENDSEC outside any section");
        } else if (section_ == Section::kNone) {
            pairs_.fail(o.line(), "object " + quoted(type) + " outside any section");
        } else if (section_ == Section::kTables) {
            feedWhole = type == "LAYER" || type == "LTYPE";
        } else if (section_ == Section::kBlocks || section_ == Section::kEntities) {
            feedWhole = isEntityWeRead(type) ||
                        (section_ == Section::kBlocks && (type == "BLOCK" || type == "ENDBLK"));
            // Throws before the object is fed, so the library never gets a count that does not
            // match.
            if (type == "LWPOLYLINE") checkPolyline(o);
        } else if (section_ == Section::kObjects) {
            if (type == "DICTIONARY")
                readDictionary(o);
            else if (type == "XRECORD")
                readXrecord(o);
        }

        // Its first pair makes libdxflib complete the object fed before,
        // which done() shows to the callbacks meanwhile.
        feedObject(o, feedWhole, header);
        // Done any earlier, the callbacks that run during the feeding would find the new object's
        // pairs instead of those of the one they report.
        std::swap(lastFed_, cur_);  // cur_ keeps the room of the old one
        // libdxflib does not deliver these two linetypes in a usable way, so they are added from
        // the pairs, without a pattern. After the swap lastFed_ is the LTYPE itself.
        if (type == "LTYPE" && section_ == Section::kTables) {
            const RawPair* n = lastFed_.find(2);
            if (n && isByName(n->value)) {
                const RawPair* desc = lastFed_.find(3);
                drawing_->addLinetype(
                    Linetype{decoder_(n->value), desc ? decoder_(desc->value) : "", {}});
            }
        }
        if (type == "ENDSEC") {
            // Has to wait until ENDSEC was fed: its 0 is what makes the library report the last
            // header variable, which could be the code page or the version.
            if (section_ == Section::kHeader) applyCodepage();
            // Reset after the feeding, because the last entity of a section is placed while ENDSEC
            // is fed and place() still needs to know the section.
            section_ = Section::kNone;
            sectionName_.clear();
        }
        cur_.pairs.clear();
    }

    void applyCodepage() {
        std::string cp = "ANSI_1252";
        std::string version;
        // If a variable occurs twice, the last one counts. Versions have the same length, so
        // comparing them as text gives their order: "AC1015" is below "AC1021", "AC1032" above.
        // Without a version the text is empty, and the code page decides.
        for (const auto& v : header_) {
            if (v.name == "DWGCODEPAGE") cp = v.text;
            if (v.name == "ACADVER") version = v.text;
        }
        // From release 2007 on, files are UTF-8 whatever the code page says.
        if (version >= "AC1021") cp = "UTF8";
        decoder_.setCodepage(dxf::iconvNameOfCodepage(cp));
    }

    // Runs after the last callback. Handles are settled before the named objects are built, since
    // building them may ask for a new handle.
    void finishDrawing() {
        Drawing& d = *drawing_;
        std::uint64_t handseed = 0;
        for (const auto& v : header_) {
            using K = dxf::ValueKind;
            const K kind = dxf::valueKind(v.code);
            // These two describe the encoding of the file and have done their work in
            // applyCodepage(), so they are not stored as variables.
            if (v.name == "ACADVER" || v.name == "DWGCODEPAGE" || v.name.empty()) continue;
            if (v.name == "HANDSEED") {
                parseHandle(v.text, handseed);
                continue;
            }
            if (v.name == "CLAYER") {
                d.setCurrentLayer(decoder_(v.text));
                continue;
            }
            if (v.name == "CECOLOR") {
                std::int64_t c = 0;
                if (parseInt64(v.text, c))
                    d.setCurrentColor(c >= 0 && c <= 256 ? static_cast<int>(c) : kColorByLayer);
                continue;
            }
            if (kind == K::kHandle) continue;  // handles of this file mean nothing after it
            if (v.isPoint) {
                d.setHeaderVar(v.name, Vec3{v.x, v.y, v.z});
            } else if (kind == K::kReal) {
                d.setHeaderVar(v.name, v.x);
            } else if (kind == K::kInt16 || kind == K::kInt32 || kind == K::kBool ||
                       kind == K::kInt64) {
                // The number was kept as text by setVariableInt(). A text that is no number gives
                // 0.
                std::int64_t i = 0;
                parseInt64(v.text, i);
                d.setHeaderVar(v.name,
                               static_cast<int>(std::clamp<std::int64_t>(i, INT32_MIN, INT32_MAX)));
            } else {
                d.setHeaderVar(v.name, decoder_(v.text));
            }
        }

        // Handles: keep the file's, give new ones where missing or taken.
        std::unordered_set<std::uint64_t> seen;
        seen.reserve(model_.size() + dicts_.size() + xrecords_.size());
        // Dictionaries and xrecords claim their handles first, because dictionary entries refer to
        // them by handle. If a line has the same handle as a dictionary, the line gives way and
        // gets a new one.
        for (const auto& [h, x] : dicts_) seen.insert(h);
        for (const auto& [h, x] : xrecords_) seen.insert(h);
        // HANDSEED is the next free handle, so the highest one in use is one less. It may be
        // missing or too low, which is why the handles found are compared as well.
        std::uint64_t maxHandle = handseed > 0 ? handseed - 1 : 0;
        const auto claim = [&](Entity& e) {
            // The first to claim a handle keeps it. A later duplicate is set to 0, which marks it
            // for a new handle below.
            if (e.handle != 0 && !seen.insert(e.handle).second) e.handle = 0;
            maxHandle = std::max(maxHandle, e.handle);
        };
        // The drawing hands out its blocks as const; ours to fill while reading.
        const auto blockEntities = [&d](std::size_t i) -> std::vector<Entity>& {
            return const_cast<Block&>(d.blocks()[i]).entities;
        };
        // Model space goes first, so it wins over block contents when both use a handle.
        for (auto& e : model_) claim(e);
        for (std::size_t i = 0; i < d.blocks().size(); ++i)
            for (auto& e : blockEntities(i)) claim(e);
        for (const auto& s : seen) maxHandle = std::max(maxHandle, s);
        // No new handle is given out before this point: the highest handle of the file has to be
        // known first, or a new one could collide with an entity not yet looked at.
        if (maxHandle < std::numeric_limits<std::uint64_t>::max()) d.reserveHandle(maxHandle);
        for (std::size_t i = 0; i < d.blocks().size(); ++i)
            for (auto& e : blockEntities(i))
                if (e.handle == 0) e.handle = d.newHandle();
        // Handles are settled: the entities go over as they are, in one move.
        for (auto& e : model_)
            if (e.handle == 0) e.handle = d.newHandle();
        d.entities() = std::move(model_);
        model_.clear();

        buildNamedObjects();
    }

    // Rebuilds the tree of dictionaries and xrecords from the root downwards. Objects that cannot
    // be reached from the root, and entries that point to anything else, are left out.
    void buildNamedObjects() {
        Drawing& d = *drawing_;
        // rootHandle_ is still 0 if no dictionary was read, and 0 is never a key, so the search
        // fails as intended.
        auto rootIt = dicts_.find(rootHandle_);
        if (rootIt == dicts_.end()) {
            // No named objects in the file: an empty root as the host makes.
            auto root = std::make_unique<AcDbDictionary>();
            const std::uint64_t h = d.newHandle();
            d.addObjectWithHandle(std::move(root), h, 0);
            d.setNamedObjectsHandle(h);
            return;
        }
        // Handles already visited. An object listed twice is added under the first name reached,
        // and dictionaries that contain each other do not loop forever.
        std::set<std::uint64_t> done{rootHandle_};
        auto root = std::make_unique<AcDbDictionary>();
        AcDbDictionary* rootPtr = root.get();
        d.addObjectWithHandle(std::move(root), rootHandle_, 0);
        d.setNamedObjectsHandle(rootHandle_);
        // A dictionary already in the drawing whose entries are still to be read. Using a list
        // instead of recursion keeps deep nesting off the call stack.
        struct Todo {
            AcDbDictionary* dict;
            std::uint64_t handle;
            bool root;
        };
        std::vector<Todo> todo{{rootPtr, rootHandle_, true}};
        while (!todo.empty()) {
            // A copy, since pop_back() and the push_back() below would invalidate a reference.
            Todo t = todo.back();
            todo.pop_back();
            for (const auto& [rawName, target] : dicts_[t.handle].entries) {
                const std::string name = decoder_(rawName);
                // The file's own structure (groups, layouts, styles) is made
                // anew on saving.
                if (t.root && toUpperAscii(name).rfind("ACAD_", 0) == 0) continue;
                // The name is tested first, so an entry without a name does not mark its target as
                // visited and a proper entry can still bring it in.
                if (name.empty() || !done.insert(target).second) continue;
                if (auto di = dicts_.find(target); di != dicts_.end()) {
                    auto dict = std::make_unique<AcDbDictionary>();
                    // Taken before the object is moved into the drawing, because its entries are
                    // filled in later through this pointer.
                    AcDbDictionary* ptr = dict.get();
                    const AcDbObjectId id =
                        d.addObjectWithHandle(std::move(dict), target, t.handle);
                    t.dict->setAtExisting(name, id);
                    todo.push_back({ptr, target, false});
                } else if (auto xi = xrecords_.find(target); xi != xrecords_.end()) {
                    auto x = std::make_unique<AcDbXrecord>();
                    // Moving is fine here because `done` lets each xrecord come up just once.
                    std::vector<XrecordItem> items = std::move(xi->second.items);
                    // Items kept as text can also be handles or binary data. Just codes of string
                    // kind are decoded, and the others stay as the file has them.
                    for (auto& item : items)
                        if (item.kind == XrecordItem::kText &&
                            dxf::valueKind(item.code) == dxf::ValueKind::kString)
                            item.text = decoder_(item.text);
                    x->setItems(std::move(items));
                    const AcDbObjectId id = d.addObjectWithHandle(std::move(x), target, t.handle);
                    t.dict->setAtExisting(name, id);
                }
            }
        }
    }

    PairReader pairs_;
    std::unique_ptr<Drawing> drawing_;
    DL_Dxf dxf_;
    std::istringstream feedStream_;
    std::string feedText_;
    Decoder decoder_;

    RawObject cur_;      // being read
    RawObject lastFed_;  // last object given to libdxflib

    // The section of the object in cur_. sectionName_ keeps the name as written for error
    // messages.
    Section section_ = Section::kNone;
    std::string sectionName_;
    std::vector<HeaderValue> header_;
    std::vector<double> dashes_;
    // Together with block_ this gives three states: outside a block, inside one that is kept, and
    // inside one whose contents are dropped (block_ null).
    bool inBlock_ = false;
    Block* block_ = nullptr;
    Pending pending_ = Pending::kNone;
    LwPolylineGeom poly_;
    bool polyMirrored_ = false;
    Entity pendingEntity_;  // a polyline or hatch waiting for its parts
    bool pendingPaper_ = false;
    HatchGeom hatch_;
    // Model space entities wait here until their handles are settled, then move to the drawing in
    // one go.
    std::vector<Entity> model_;
    // 0 until the first DICTIONARY has been read.
    std::uint64_t rootHandle_ = 0;
    std::unordered_map<std::uint64_t, DictRead> dicts_;
    std::unordered_map<std::uint64_t, XrecordRead> xrecords_;
};

/// Closes a FILE* when it goes.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

/// libdxflib reads numbers with streams in the global C++ locale; a
/// decimal comma there would misread every coordinate.
class ClassicLocale {
public:
    // global() returns the locale it replaces, which is kept for the destructor. The switch
    // applies to the whole process, not just to this thread.
    ClassicLocale() : old_(std::locale::global(std::locale::classic())) {}
    // Runs on exceptions as well, so a file that fails to load does not leave the classic locale
    // behind.
    ~ClassicLocale() { std::locale::global(old_); }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    std::locale old_;
};

// Common part of both entry points. Whatever goes wrong leaves as a DxfError that begins with the
// name of the file.
std::unique_ptr<Drawing> readFrom(LineSource& src, const std::string& name) {
    // Must be set before the Reader is made: a stream takes the global locale at its construction,
    // and the Reader has one as a member.
    const ClassicLocale classic;
    try {
        Reader reader(src, name);
        return reader.read();
    } catch (const DxfError&) {
        // Already carries the name and the line, so it passes unchanged.
        throw;
    } catch (const std::bad_alloc&) {
        throw DxfError(name + ": not enough memory to read it");
    } catch (const std::exception& e) {
        throw DxfError(name + ": " + e.what());
    }
}

}  // namespace

// Throws DxfError if the file cannot be opened or read. Binary mode hands over the bytes as they
// are, and the '\r' of CR LF files is removed by PairReader.
std::unique_ptr<Drawing> readDxf(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) throw DxfError(path + ": cannot open: " + std::strerror(errno));
    FileSource src(f.get());
    auto d = readFrom(src, path);
    d->setPath(path);
    // A separate step after the entities. The null says that there is no text in memory and just
    // the path to go by; readDxfText() passes its bytes instead.
    readActiveViewInto(*d, path, nullptr);
    return d;
}

// Reads a drawing from memory. The name serves for messages and is not set as the drawing's path.
// `bytes` has to stay unchanged during the call, because MemorySource hands out views into it.
std::unique_ptr<Drawing> readDxfText(const std::string& bytes, const std::string& nameForMessages) {
    MemorySource src(bytes);
    auto d = readFrom(src, nameForMessages);
    readActiveViewInto(*d, nameForMessages, &bytes);
    return d;
}

}  // namespace host
