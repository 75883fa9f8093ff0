#include "dxf_pairs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "dxf_codec.h"

namespace host::dxf {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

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

namespace {

std::string_view number(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    return s;
}

bool parseInt(std::string_view s, std::int64_t& v) {
    s = number(s);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

bool parseHandle(std::string_view s, std::uint64_t& h) {
    s = trimmed(s);
    if (s.empty() || s.size() > 16) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), h, 16);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

PairReader::PairReader(std::string_view data, More more) : data_(data), more_(std::move(more)) {
    while (data_.size() < 3 && grow()) {
    }
    if (data_.substr(0, 3) == "\xEF\xBB\xBF") {
        data_.remove_prefix(3);
        skipped_ = 3;
    }
}

bool PairReader::grow() {
    if (!more_) return false;
    const std::size_t had = skipped_ + data_.size();
    const std::string_view all = more_(had + 1);
    if (all.size() <= had) {
        more_ = nullptr;  // the file has ended
        return false;
    }
    data_ = std::string_view(all.data() + skipped_, all.size() - skipped_);
    return true;
}

bool PairReader::nextLine(std::string_view& line) {
    std::size_t from = pos_;  // where the search for the line's end goes on
    std::size_t end = 0;
    for (;;) {
        if (from < data_.size())
            if (const void* nl = std::memchr(data_.data() + from, '\n', data_.size() - from)) {
                end = static_cast<std::size_t>(static_cast<const char*>(nl) - data_.data());
                break;
            }
        const std::size_t searched = std::max(from, data_.size());
        if (!grow()) {
            if (pos_ >= data_.size()) return false;
            end = data_.size();
            break;
        }
        from = searched;
    }
    line = std::string_view(data_.data() + pos_, end - pos_);
    pos_ = end + 1;
    ++line_;
    return true;
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

/// Past the blanks and carriage returns that may end a line: at its line
/// feed, or nullptr.
const char* lineFeedAfter(const char* q, const char* end) {
    while (q < end && (blank(*q) || *q == '\r')) ++q;
    return q < end && *q == '\n' ? q : nullptr;
}

}  // namespace

// What nearly every line of a file is: a group code of a few digits, and a
// number or a short text, each line whole in the bytes read so far. The line
// feed is found as the line is parsed, instead of searched for first and the
// line trimmed and parsed after. Whatever is unusual (a sign or a blank
// inside, a value out of range, a NUL, a long line, the bytes read so far
// ending first) is left to the general path, which says what is wrong; what
// is accepted here is read as the general path reads it.
bool PairReader::nextPlain(Pair& p) {
    const char* const begin = data_.data();
    const char* const end = begin + data_.size();
    if (pos_ >= data_.size()) return false;
    const char* q = begin + pos_;
    while (q < end && blank(*q)) ++q;
    const char* const digits = q;
    int code = 0;
    while (q < end && q - digits < 5 && static_cast<unsigned>(*q - '0') < 10)
        code = code * 10 + (*q++ - '0');
    if (q == digits || q - digits >= 5) return false;
    q = lineFeedAfter(q, end);
    if (!q || static_cast<std::size_t>(q - (begin + pos_)) > kMaxLine) return false;
    const ValueKind kind = valueKind(code);
    const char* const value = q + 1;
    const char* lineEnd = nullptr;
    switch (kind) {
        case ValueKind::kInvalid:
            return false;
        case ValueKind::kReal:
        case ValueKind::kInt16:
        case ValueKind::kBool:
        case ValueKind::kInt32:
        case ValueKind::kInt64: {
            const char* n = value;
            while (n < end && blank(*n)) ++n;
            if (n < end && *n == '+') ++n;
            std::from_chars_result r{};
            if (kind == ValueKind::kReal) {
                double v = 0;
                r = std::from_chars(n, end, v);
                if (r.ec != std::errc() || !std::isfinite(v)) return false;
                p.real = v;
            } else {
                std::int64_t v = 0;
                r = std::from_chars(n, end, v);
                if (r.ec != std::errc()) return false;
                if ((kind == ValueKind::kInt16 || kind == ValueKind::kBool) &&
                    (v < -32768 || v > 65535))
                    return false;
                if (kind == ValueKind::kInt32 && (v < std::numeric_limits<std::int32_t>::min() ||
                                                  v > std::numeric_limits<std::uint32_t>::max()))
                    return false;
                p.integer = v;
            }
            lineEnd = lineFeedAfter(r.ptr, end);
            break;
        }
        default: {
            // Texts and handles: short ones scanned here (for the line feed
            // and a NUL at once), longer ones by the library.
            const char* t = value;
            const char* const shortEnd = std::min(end, value + 64);
            while (t < shortEnd && *t != '\n' && *t != '\0') ++t;
            if (t < shortEnd) {
                if (*t == '\0') return false;
                lineEnd = t;
            } else if (t < end) {
                lineEnd = static_cast<const char*>(
                    std::memchr(t, '\n', static_cast<std::size_t>(end - t)));
                if (lineEnd && std::memchr(value, '\0', static_cast<std::size_t>(lineEnd - value)))
                    return false;
            }
            break;
        }
    }
    if (!lineEnd || static_cast<std::size_t>(lineEnd - value) > kMaxLine) return false;
    const char* valueEnd = lineEnd;
    if (valueEnd > value && valueEnd[-1] == '\r') --valueEnd;
    p.code = code;
    p.line = line_ + 1;
    p.value = std::string_view(value, static_cast<std::size_t>(valueEnd - value));
    line_ += 2;
    pos_ = static_cast<std::size_t>(lineEnd + 1 - begin);
    pairWhole_ = false;
    return true;
}

PairReader::Status PairReader::next(Pair& p, std::string& problem) {
    std::string_view codeLine;
    pairWhole_ = false;
    if (!nextLine(codeLine)) return Status::kEnd;
    const auto bad = [&](std::size_t at, std::string what) {
        problemLine_ = at;
        problem = std::move(what);
        return Status::kBad;
    };
    if (codeLine.size() > kMaxLine)
        return bad(line_, "line too long: more than " + std::to_string(kMaxLine) + " bytes");
    if (line_ == 1 && codeLine.substr(0, 18) == "AutoCAD Binary DXF")
        return bad(line_, "binary DXF files are not supported");
    std::int64_t code = 0;
    const std::string_view codeText = trimmed(codeLine);
    if (!parseInt(codeText, code))
        return bad(line_, "group code expected, found " + quoted(codeText));
    if (valueKind(code) == ValueKind::kInvalid)
        return bad(line_, "unknown group code " + std::to_string(code));
    p.code = static_cast<int>(code);
    p.line = line_;
    std::string_view value;
    if (!nextLine(value))
        return bad(line_,
                   "group code " + std::to_string(code) + " has no value: the file is cut short");
    if (value.size() > kMaxLine)
        return bad(line_, "line too long: more than " + std::to_string(kMaxLine) + " bytes");
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    if (std::memchr(value.data(), '\0', value.size())) return bad(line_, "binary data in a value");
    p.value = value;
    if (!checkValue(p, problem)) {
        problemLine_ = line_;
        pairWhole_ = true;
        return Status::kBad;
    }
    return Status::kPair;
}

bool PairReader::checkValue(Pair& p, std::string& problem) const {
    const auto bad = [&](const char* what) {
        problem = "value of group code " + std::to_string(p.code) + " is not " + what + ": " +
                  quoted(p.value);
        return false;
    };
    switch (valueKind(p.code)) {
        case ValueKind::kReal: {
            const std::string_view t = number(p.value);
            if (t.empty()) return bad("a number");
            const auto r = std::from_chars(t.data(), t.data() + t.size(), p.real);
            if (r.ptr != t.data() + t.size()) return bad("a number");
            if (r.ec == std::errc::result_out_of_range) return bad("a finite number");
            if (r.ec != std::errc()) return bad("a number");
            if (!std::isfinite(p.real)) return bad("a finite number");
            return true;
        }
        case ValueKind::kInt16:
        case ValueKind::kBool:
            if (!parseInt(p.value, p.integer)) return bad("an integer");
            if (p.integer < -32768 || p.integer > 65535) return bad("a 16-bit integer");
            return true;
        case ValueKind::kInt32:
            if (!parseInt(p.value, p.integer)) return bad("an integer");
            if (p.integer < std::numeric_limits<std::int32_t>::min() ||
                p.integer > std::numeric_limits<std::uint32_t>::max())
                return bad("a 32-bit integer");
            return true;
        case ValueKind::kInt64:
            if (!parseInt(p.value, p.integer)) return bad("an integer");
            return true;
        default:
            return true;
    }
}

void PairReader::resync() {
    for (;;) {
        const std::size_t at = pos_, lineAt = line_;
        std::string_view l;
        if (!nextLine(l)) return;
        if (trimmed(l) != "0") continue;
        std::string_view name;
        const std::size_t afterCode = pos_, lineAfterCode = line_;
        if (!nextLine(name)) return;
        name = trimmed(name);
        // An object name: capitals, digits and underscores, with a capital
        // (a number here is a value, not a name).
        bool ok = !name.empty() && name.size() < 64;
        bool letter = false;
        for (char c : name) {
            if (c >= 'A' && c <= 'Z') letter = true;
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) ok = false;
        }
        ok = ok && letter;
        if (ok) {
            pos_ = at;
            line_ = lineAt;
            return;
        }
        pos_ = afterCode;
        line_ = lineAfterCode;
    }
}

}  // namespace host::dxf
