// The output of a DXF file: group codes and values formatted into a buffer
// that goes to the file (or into a text, for a piece formatted on a thread
// of its own), and texts converted to the file's code page.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "acad/dbobj.h"
#include "acdialog/file_replace.h"
#include "acdrawing/string_hash.h"
#include "acdxf/dxf.h"
#include "dxf_codec.h"
#include "dxf_header_vars.h"
#include "dxf_pairs.h"

namespace host::dxfw {

inline constexpr double kRadToDeg = 180.0 / std::numbers::pi;

/// An angle in radians fit to be turned into degrees and back: a huge one
/// (read from a file, say) is brought down by whole turns so the conversions
/// cannot overflow.
inline double tame(double radians) {
    if (std::fabs(radians) < 1e9) return radians;
    return std::fmod(radians, 2 * std::numbers::pi);
}

/// A text's generation flags as group 71 holds them (backward, upside
/// down; nothing else).
inline int generation(const TextGeom& t) {
    return t.generation & (TextGeom::kBackward | TextGeom::kUpsideDown);
}

/// Upper-case hexadecimal digits of h into out (at least 16 bytes); returns
/// the end.
inline char* putHex(char* out, std::uint64_t h) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    int n = 1;
    for (std::uint64_t t = h >> 4; t != 0; t >>= 4) ++n;
    char* end = out + n;
    for (char* p = end; p != out; h >>= 4) *--p = kDigits[h & 15];
    return end;
}

/// A number as a file holds it (the text std::to_chars gives, with ".0"
/// after a whole number), for the numbers most of a drawing holds: up to six
/// decimals, digits within 50 bits, where the fixed form is no longer than
/// the exponent form; nullptr for any other number, which needs
/// std::to_chars's shortest-digit search. The fewest decimals k for which
/// some m / 10^k reads back as the value give the shortest text: the reading
/// is correctly rounded, as is the division that checks it, and with m below
/// 2^50 the steps of 10^-k are wider than the value's last place, so m is the
/// only one at that k and is found by rounding value * 10^k.
inline char* putShortReal(char* out, double value) {
    static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    const double a = std::fabs(value);
    if (!(a > 0 && a < 1e9)) return nullptr;
    // A number of up to six decimals is one of six decimals too: when value
    // * 10^6 is not near a whole number (a computed point, say), no k is.
    const double micro = a * kPow10[6];
    const auto nearest = static_cast<double>(static_cast<std::uint64_t>(micro + 0.5));
    if (std::fabs(micro - nearest) > micro * 0x1p-50) return nullptr;
    for (int k = 0; k < 7; ++k) {
        const double scaled = a * kPow10[k];
        if (scaled >= 0x1p50) return nullptr;
        const auto m = static_cast<std::uint64_t>(scaled + 0.5);
        // When m / 10^k reads back as the value, value * 10^k is within m *
        // 2^-52 of m: a wider gap needs no division to rule k out.
        if (std::fabs(scaled - static_cast<double>(m)) > scaled * 0x1p-50) continue;
        if (static_cast<double>(m) / kPow10[k] != a) continue;

        char digits[24];
        const auto nd =
            static_cast<int>(std::to_chars(digits, digits + sizeof digits, m).ptr - digits);
        // Characters of each form, the sign left out (both have it).
        int fixed = 0, significant = nd;
        if (k == 0) {
            fixed = nd;
            while (digits[significant - 1] == '0') --significant;
        } else {
            fixed = nd > k ? nd + 1 : k + 2;
        }
        const int exponent = nd - k - 1;
        const int scientific = significant + (significant > 1 ? 1 : 0) + 2 +
                               (exponent >= 100 || exponent <= -100 ? 3 : 2);
        if (fixed > scientific) return nullptr;  // ties go to the fixed form

        if (value < 0) *out++ = '-';
        if (nd <= k) {  // below one: "0." and the leading zeros
            *out++ = '0';
            *out++ = '.';
            for (int i = nd; i < k; ++i) *out++ = '0';
            std::memcpy(out, digits, static_cast<std::size_t>(nd));
            return out + nd;
        }
        const int whole = nd - k;
        std::memcpy(out, digits, static_cast<std::size_t>(whole));
        out += whole;
        *out++ = '.';
        if (k > 0) {
            std::memcpy(out, digits + whole, static_cast<std::size_t>(k));
            out += k;
        } else {
            *out++ = '0';
        }
        return out;
    }
    return nullptr;
}

inline std::string hexHandle(std::uint64_t h) {
    char buf[24];
    return std::string(buf, putHex(buf, h));
}

/// A group code's line ("  8\n", " 10\n", "370\n"), for every code the
/// format defines, so that most codes are copied rather than formatted.
struct CodeText {
    char text[7];
    std::uint8_t size;
};
inline constexpr auto kCodeTexts = [] {
    std::array<CodeText, 1072> t{};
    for (std::size_t gc = 0; gc < t.size(); ++gc) {
        char digits[4] = {};
        int n = 0;
        for (std::size_t v = gc;; v /= 10) {
            digits[n++] = static_cast<char>('0' + v % 10);
            if (v < 10) break;
        }
        CodeText& c = t[gc];
        std::size_t at = 0;
        for (int pad = n; pad < 3; ++pad) c.text[at++] = ' ';
        while (n > 0) c.text[at++] = digits[--n];
        c.text[at++] = '\n';
        c.size = static_cast<std::uint8_t>(at);
    }
    return t;
}();

/// The output of one file: group codes and values formatted into a buffer
/// that is written to the file whenever it fills, or appended to a text (a
/// piece of the file formatted on a thread of its own).
class DxfOut {
public:
    DxfOut(FileReplacement& file, std::string path)
        : file_(&file),
          path_(std::move(path)),
          size_(kFileBuffer),
          buf_(new char[size_]),
          p_(buf_.get()) {}
    /// Output into texts, each given with into().
    explicit DxfOut(std::string path)
        : path_(std::move(path)), size_(kPieceBuffer), buf_(new char[size_]), p_(buf_.get()) {}

    /// Hands on what is gathered.
    void flush() {
        put(buf_.get(), static_cast<std::size_t>(p_ - buf_.get()));
        p_ = buf_.get();
    }
    /// Where output goes from now on (after what was gathered before).
    void into(std::string* text) {
        flush();
        memory_ = text;
    }
    /// Output goes nowhere, and what is gathered is dropped.
    void detach() {
        memory_ = nullptr;
        p_ = buf_.get();
    }
    /// Texts formatted elsewhere, in order, as they stand: written from
    /// where they are, all in one write, but for the few bytes that fill
    /// up the last page, which stay for the next.
    void texts(std::span<const std::string_view> ts) {
        std::size_t total = 0;
        for (const auto t : ts) total += t.size();
        if (static_cast<std::size_t>(p_ - buf_.get()) >= kPage) flushPages();
        const auto used = static_cast<std::size_t>(p_ - buf_.get());
        const std::size_t end = (used + total) / kPage * kPage;  // of what is written now
        std::size_t skip = 0;                                    // bytes of the texts written
        if (end > used) {
            std::vector<std::string_view> parts;
            parts.reserve(ts.size() + 1);
            parts.emplace_back(buf_.get(), used);
            skip = end - used;
            std::size_t left = skip;
            for (const auto t : ts) {
                if (left == 0) break;
                parts.push_back(t.substr(0, left));
                left -= parts.back().size();
            }
            file_->write(parts);
            p_ = buf_.get();
        }
        // The rest (less than a page when anything went out) stays.
        for (auto t : ts) {
            const std::size_t s = std::min(skip, t.size());
            skip -= s;
            t.remove_prefix(s);
            while (!t.empty()) {
                const std::size_t n =
                    std::min(t.size(), static_cast<std::size_t>(buf_.get() + size_ - p_));
                std::memcpy(p_, t.data(), n);
                p_ += n;
                t.remove_prefix(n);
                if (p_ == buf_.get() + size_) flushPages();
            }
        }
    }

    const std::string& path() const { return path_; }
    /// Names the record being written, for errors.
    void setContext(std::uint64_t handle) { context_ = handle; }

    void section(std::string_view name) {
        dxfString(0, "SECTION");
        dxfString(2, name);
    }
    /// A record's type, handle (5) and owner (330).
    void record(std::string_view type, std::uint64_t handle, std::uint64_t owner) {
        dxfString(0, type);
        handleCode(5, handle);
        handleCode(330, owner);
    }
    void handleCode(int gc, std::uint64_t h) {
        room(48);
        code(gc);
        p_ = putHex(p_, h);
        *p_++ = '\n';
    }
    void dxfReal(int gc, double value) {
        if (!std::isfinite(value))
            throw DxfError(path_ + ": cannot save: the object with handle " + hexHandle(context_) +
                           " has a number that is not finite");
        room(48);
        code(gc);
        // Whole numbers of up to five digits (most of a drawing's numbers)
        // as the general case below writes them, without it.
        // (Whole is tested by a conversion, which is one instruction where
        // std::trunc is a call.)
        if (std::fabs(value) < 100000.0 && value == static_cast<double>(static_cast<int>(value))) {
            p_ = std::to_chars(p_, p_ + 8, static_cast<int>(value)).ptr;  // -0 as 0
            *p_++ = '.';
            *p_++ = '0';
            *p_++ = '\n';
            return;
        }
        // The shortest text that reads back as the same number, always with
        // a point or an exponent, and never "-0".
        if (char* end = putShortReal(p_, value)) {
            p_ = end;
            *p_++ = '\n';
            return;
        }
        // A computed number comes again soon (the end of one line is where
        // the next begins): the last few are kept as written.
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (const Recent& r : recent_)
            if (r.bits == bits && r.size != 0) {
                std::memcpy(p_, r.text, sizeof r.text);  // room() leaves more than that
                p_ += r.size;
                *p_++ = '\n';
                return;
            }
        char* start = p_;
        char* end = std::to_chars(p_, p_ + 32, value).ptr;
        if (end - start == 2 && start[0] == '-' && start[1] == '0') {
            start[0] = '0';
            end = start + 1;
        }
        bool plain = true;
        for (const char* q = start; q != end; ++q)
            if (*q == '.' || *q == 'e') {
                plain = false;
                break;
            }
        if (plain) {
            *end++ = '.';
            *end++ = '0';
        }
        Recent& r = recent_[nextRecent_];
        nextRecent_ = (nextRecent_ + 1) % recent_.size();
        r.bits = bits;
        r.size = static_cast<std::uint8_t>(end - start);
        std::memcpy(r.text, start, r.size);
        p_ = end;
        *p_++ = '\n';
    }
    void coord(int gc, double x, double y, double z = 0) {
        dxfReal(gc, x);
        dxfReal(gc + 10, y);
        dxfReal(gc + 20, z);
    }
    void dxfInt(int gc, long long value) {
        room(48);
        code(gc);
        p_ = std::to_chars(p_, p_ + 24, value).ptr;
        *p_++ = '\n';
    }
    void dxfString(int gc, std::string_view value) {
        // What a reader would refuse is never written: values are checked
        // where they are made, entities and objects with a text no file
        // holds are left out, and a name that no file holds fails the
        // save before it begins; this is what is left.
        if (value.size() > kMaxFileValue)
            throw DxfError(path_ + ": cannot save: a text of the object with handle " +
                           hexHandle(context_) + " takes " + std::to_string(value.size()) +
                           " bytes in the file, more than the " + std::to_string(kMaxFileValue) +
                           " one value may hold");
        room(16 + value.size());
        code(gc);
        if (value.size() > size_ / 2) {
            // Only a value longer than the buffer goes out on its own.
            flush();
            put(value.data(), value.size());
        } else if (!value.empty()) {  // an empty view may hold no pointer
            std::memcpy(p_, value.data(), value.size());
            p_ += value.size();
        }
        *p_++ = '\n';
    }

    /// The last of it (the file checks its own writes when committed).
    void finish() { flush(); }

private:
    static constexpr std::size_t kFileBuffer = std::size_t{1} << 18;
    static constexpr std::size_t kPage = 4096;
    /// Small: a piece's text holds what it gathers.
    static constexpr std::size_t kPieceBuffer = std::size_t{1} << 14;

    /// Group codes are right-aligned in three columns, as other writers do.
    void code(int gc) {
        if (gc >= 0 && static_cast<std::size_t>(gc) < kCodeTexts.size()) {
            const CodeText& c = kCodeTexts[static_cast<std::size_t>(gc)];
            std::memcpy(p_, c.text, sizeof c.text);  // room() leaves more than that
            p_ += c.size;
            return;
        }
        if (gc < 10) {
            *p_++ = ' ';
            *p_++ = ' ';
        } else if (gc < 100) {
            *p_++ = ' ';
        }
        p_ = std::to_chars(p_, p_ + 12, gc).ptr;
        *p_++ = '\n';
    }
    /// Makes sure n more bytes fit (a long string is handled by its caller).
    void room(std::size_t n) {
        if (static_cast<std::size_t>(buf_.get() + size_ - p_) < std::min(n, size_ / 2 + 16))
            flushPages();
    }
    /// Hands on the whole pages gathered, and keeps the rest for the next:
    /// a file system takes a write that ends within a page at several
    /// times the cost of one that ends at a page's end (it must fill the
    /// rest of the page first).
    void flushPages() {
        if (memory_) {
            flush();
            return;
        }
        const auto used = static_cast<std::size_t>(p_ - buf_.get());
        const std::size_t whole = used / kPage * kPage;
        put(buf_.get(), whole);
        std::memmove(buf_.get(), buf_.get() + whole, used - whole);
        p_ = buf_.get() + (used - whole);
    }
    void put(const char* data, std::size_t size) {
        if (size == 0) return;
        if (memory_)
            memory_->append(data, size);
        else
            file_->write(data, size);
    }

    FileReplacement* file_ = nullptr;
    std::string* memory_ = nullptr;
    std::string path_;
    std::size_t size_;
    std::unique_ptr<char[]> buf_;
    char* p_;
    std::uint64_t context_ = 0;
    /// The numbers written last by std::to_chars, by their bits, and their
    /// texts (at most 24 characters; size 0: none yet).
    struct Recent {
        std::uint64_t bits = 0;
        std::uint8_t size = 0;
        char text[32];
    };
    std::array<Recent, 8> recent_{};
    std::size_t nextRecent_ = 0;
};

/// UTF-8 to the file's code page (acdrawing/file_text.h), for a writer
/// that writes the same short names again and again. A text is written as
/// long as it is: the writer leaves out what does not fit in a line of the
/// file before it writes it (see storable).
class Encoder {
public:
    /// The text as written: a view of the text itself, of the converted
    /// text kept for it, or of the last conversion (valid until the next
    /// call).
    std::string_view operator()(std::string_view utf8) {
        if (FileTextEncoder::plain(utf8)) return utf8;
        // Short names come again and again (a material list's item names on
        // every group): each is converted once.
        constexpr std::size_t kCachedLength = 64, kCachedCount = 4096;
        const bool cacheable = utf8.size() <= kCachedLength;
        if (cacheable) {
            // The last few first: a handful of names take turns.
            for (const auto* seen : recent_)
                if (seen && seen->first == utf8) return seen->second;
            if (auto it = cache_.find(utf8); it != cache_.end()) return remember(*it);
        }
        last_ = encoder_.encode(utf8);
        if (cacheable && cache_.size() < kCachedCount)
            return remember(*cache_.emplace(std::string(utf8), last_).first);
        return last_;
    }

private:
    using Cache = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;
    Cache cache_;
    std::string last_;
    /// Entries of the cache asked for last (its nodes stay where they are).
    std::array<const Cache::value_type*, 4> recent_{};
    std::size_t nextRecent_ = 0;
    FileTextEncoder encoder_;

    std::string_view remember(const Cache::value_type& entry) {
        recent_[nextRecent_] = &entry;
        nextRecent_ = (nextRecent_ + 1) % recent_.size();
        return entry.second;
    }
};

}  // namespace host::dxfw
