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
