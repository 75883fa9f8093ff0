// Writing drawings as DXF release 2000 (AC1015) text files, code page
// ANSI_936 (texts as GBK).
//
// Every group code and value is formatted straight into a buffer that goes
// to the file a quarter of a megabyte at a time (short decimals by the
// writer itself, other numbers with std::to_chars); layer and linetype names
// are encoded once per name, not once per entity.
// Handles are planned before the first byte is written: entities keep
// theirs unless missing or taken, everything else is numbered from a
// counter.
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

namespace host {
namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

/// An angle in radians fit to be turned into degrees and back: a huge one
/// (read from a file, say) is brought down by whole turns so the conversions
/// cannot overflow.
double tame(double radians) {
    if (std::fabs(radians) < 1e9) return radians;
    return std::fmod(radians, 2 * std::numbers::pi);
}

/// Upper-case hexadecimal digits of h into out (at least 16 bytes); returns
/// the end.
char* putHex(char* out, std::uint64_t h) {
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
char* putShortReal(char* out, double value) {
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

std::string hexHandle(std::uint64_t h) {
    char buf[24];
    return std::string(buf, putHex(buf, h));
}

/// A group code's line ("  8\n", " 10\n", "370\n"), for every code the
/// format defines, so that most codes are copied rather than formatted.
struct CodeText {
    char text[7];
    std::uint8_t size;
};
constexpr auto kCodeTexts = [] {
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

/// UTF-8 to the file's code page (GBK). Characters GBK lacks become \U+XXXX
/// escapes; line breaks and other control characters, which would break the
/// file's line structure, become spaces.
class Encoder {
public:
    Encoder() : gbk_("GBK", "UTF-8") {}

    /// Longest value written; readers (ours included) refuse absurd lines.
    static constexpr std::size_t kMaxValue = 60000;

    /// The text as written: a view of the text itself, of the converted
    /// text kept for it, or of the last conversion (valid until the next
    /// call).
    std::string_view operator()(std::string_view utf8) {
        if (plain(utf8)) return utf8;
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
        last_ = convert(utf8);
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

    std::string_view remember(const Cache::value_type& entry) {
        recent_[nextRecent_] = &entry;
        nextRecent_ = (nextRecent_ + 1) % recent_.size();
        return entry.second;
    }

    std::string convert(std::string_view utf8) {
        std::string out = encode(utf8);
        // Escapes take seven bytes a character: a long text of characters
        // without GBK codes is cut, at a character, to what fits.
        while (out.size() > kMaxValue && !utf8.empty()) {
            std::size_t cut = std::min(utf8.size() - 1, utf8.size() * kMaxValue / out.size());
            while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
            utf8 = utf8.substr(0, cut);
            out = encode(utf8);
        }
        return out;
    }

    /// Printable ASCII, written as it is.
    static bool plain(std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 0x20 && u < 0x80;
        });
    }

    std::string encode(std::string_view utf8) {
        if (plain(utf8)) return std::string(utf8);
        std::string clean;
        clean.reserve(utf8.size());
        for (char c : utf8) clean += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        std::string out;
        std::string_view rest = clean;
        while (!rest.empty()) {
            std::size_t consumed = 0;
            if (gbk_.ok() && gbk_.convert(rest, out, consumed)) break;
            if (!gbk_.ok()) consumed = 0;
            rest.remove_prefix(consumed);
            if (rest.empty()) break;
            std::uint32_t cp = 0;
            const std::size_t len = dxf::decodeUtf8(rest, 0, cp);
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

    static void escape(std::string& out, std::uint32_t unit) {
        char b[8];
        std::snprintf(b, sizeof b, "%04X", static_cast<unsigned>(unit));
        out += "\\U+";
        out += b;
    }
    dxf::Iconv gbk_;
};

const std::string kByLayerName = "BYLAYER";

struct LinetypeOut {
    std::string name;
    std::string description;
    std::vector<double> pattern;
    std::uint64_t handle = 0;
};
struct LayerOut {
    std::string name;
    int color = 7;
    std::string linetype;
    std::uint64_t handle = 0;
    const Layer* layer = nullptr;  // the drawing's, for its flags
};
struct BlockOut {
    const Block* block = nullptr;  // null: an empty block made up for an INSERT
    std::string name;
    std::uint64_t record = 0, begin = 0, end = 0;
    std::vector<std::uint64_t> entityHandles;
};
struct ObjectOut {
    const AcDbObject* object = nullptr;
    std::uint64_t handle = 0;
    std::uint64_t owner = 0;
};

/// The handle each model-space entity is written under, by its place: its
/// own, unless it has none or another record takes it. Most keep theirs, so
/// only the others are listed (a handle for every entity would cost a large
/// drawing's save 8 bytes a line).
class EntityHandles {
public:
    explicit EntityHandles(const EntityList& list) : list_(&list) {}
    std::uint64_t operator[](std::size_t i) const {
        const auto it = std::lower_bound(others_.begin(), others_.end(), i,
                                         [](const std::pair<std::size_t, std::uint64_t>& o,
                                            std::size_t k) { return o.first < k; });
        return it != others_.end() && it->first == i ? it->second : (*list_)[i].handle;
    }
    /// Marks entity i, past every one marked before, for a new handle.
    void renumber(std::size_t i) { others_.emplace_back(i, 0); }
    /// Gives the marked entities their new handles, in their order.
    template <class Fresh>
    void number(Fresh fresh) {
        for (auto& o : others_) o.second = fresh();
    }

private:
    const EntityList* list_;
    std::vector<std::pair<std::size_t, std::uint64_t>> others_;
};

/// Everything decided before the first byte is written: the records the file
/// needs beside the drawing's own, and a handle for each of them.
struct Extents {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    void add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};

/// Adds the points that bound an entity, roughly (an arc as its circle, a
/// text or an insert as its position).
void addRoughExtents(Extents& ex, const Entity& e) {
    visitGeom(
        [&](const auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, LineGeom>) {
                ex.add(g.a.x, g.a.y);
                ex.add(g.b.x, g.b.y);
            } else if constexpr (std::is_same_v<G, ArcGeom> || std::is_same_v<G, CircleGeom>) {
                ex.add(g.centre.x - g.radius, g.centre.y - g.radius);
                ex.add(g.centre.x + g.radius, g.centre.y + g.radius);
            } else if constexpr (std::is_same_v<G, LwPolylineGeom>) {
                for (const auto& v : g.vertices) ex.add(v.x, v.y);
            } else if constexpr (std::is_same_v<G, HatchGeom>) {
                for (const auto& loop : g.loops)
                    for (const auto& edge : loop)
                        if (const auto* l = std::get_if<HatchLineEdge>(&edge))
                            ex.add(l->a.x, l->a.y);
            } else if constexpr (std::is_same_v<G, TextGeom>) {
                ex.add(g.position.x, g.position.y);
            } else if constexpr (std::is_same_v<G, InsertGeom>) {
                ex.add(g.position.x, g.position.y);
            }
        },
        e.geom);
}

struct Plan {
    explicit Plan(const EntityList& model) : modelHandles(model) {}
    std::uint64_t next = 1;
    std::uint64_t fresh() { return next++; }

    std::uint64_t tVport = 0, tLtype = 0, tLayer = 0, tStyle = 0, tView = 0, tUcs = 0, tAppid = 0,
                  tDimstyle = 0, tBlockRecord = 0;
    std::uint64_t vport = 0, style = 0, appid = 0, dimstyle = 0;
    std::vector<LinetypeOut> linetypes;
    std::vector<LayerOut> layers;
    std::uint64_t modelRecord = 0, modelBegin = 0, modelEnd = 0;
    std::uint64_t paperRecord = 0, paperBegin = 0, paperEnd = 0;
    std::vector<BlockOut> blocks;
    EntityHandles modelHandles;
    /// Named objects that cannot be written (see storable).
    std::vector<std::uint64_t> leftOutObjects;
    /// The active paper-space layout's entities (written in ENTITIES), and
    /// their handles.
    const Block* paperBlock = nullptr;
    std::vector<std::uint64_t> paperHandles;
    std::uint64_t root = 0, group = 0;
    const AcDbDictionary* groupDict = nullptr;  // the drawing's own, if any
    std::vector<std::pair<std::string, std::uint64_t>> rootEntries;
    std::vector<ObjectOut> objects;  // below the root, parents first
    /// Handles for the objects that follow an entity (ATTRIB, VERTEX,
    /// SEQEND), handed out in writing order from subFirst.
    std::uint64_t subFirst = 0;
    /// Applications named by extended data, beside ACAD.
    std::vector<std::string> appids;
    /// Model space's rough extents (the active viewport's fallback view).
    Extents extents;
    std::vector<std::uint64_t> appidHandles;
    /// Records of tables the host does not model, kept from a file, by
    /// table, each with its handle.
    std::map<std::string, std::vector<std::pair<const KeptRecord*, std::uint64_t>>> kept;
};

/// Objects written after an entity's own: a kept kind's later objects, an
/// insert's attributes and their SEQEND.
std::size_t followingObjects(const Entity& e) {
    if (const auto* k = geomIf<KeptGeom>(e.geom))
        return static_cast<std::size_t>(std::count_if(
            k->pairs.begin(), k->pairs.end(), [](const DxfPair& p) { return p.code == 0; }));
    if (const auto* ins = geomIf<InsertGeom>(e.geom))
        return ins->attribs.empty() ? 0 : ins->attribs.size() + 1;
    return 0;
}

bool isStandardLinetype(const std::string& name) {
    return equalsNoCase(name, "BYBLOCK") || equalsNoCase(name, "BYLAYER") ||
           equalsNoCase(name, "CONTINUOUS");
}

const AcDbObject* findObject(const Drawing& d, std::uint64_t h) {
    auto it = d.objects().find(h);
    return it == d.objects().end() ? nullptr : it->second.get();
}

bool finiteItem(const XrecordItem& x) {
    switch (x.kind) {
        case XrecordItem::kReal:
            return std::isfinite(x.real);
        case XrecordItem::kPoint:
            return std::isfinite(x.point.x) && std::isfinite(x.point.y) && std::isfinite(x.point.z);
        default:
            return true;
    }
}

/// Whether a group code can stand in an xrecord: 0 would end the object,
/// 5 and 105 would give it another handle.
bool xrecordCode(int c) {
    const dxf::ValueKind kind = dxf::valueKind(c);
    return c > 0 && c != 5 && c != 105 && kind != dxf::ValueKind::kInvalid &&
           kind != dxf::ValueKind::kComment;
}

/// Whether an object can be written: its numbers (and its extended data's)
/// finite, an xrecord's group codes ones it can hold.
bool storable(const AcDbObject& o) {
    if (!o.xDataFinite()) return false;
    if (const auto* r = dynamic_cast<const AcDbXrecord*>(&o))
        return std::all_of(r->items().begin(), r->items().end(), [](const XrecordItem& i) {
            return finiteItem(i) && xrecordCode(i.code);
        });
    return true;
}

/// A dictionary or xrecord of the named objects that can be written, or
/// nullptr.
const AcDbObject* writableObject(const Drawing& d, std::uint64_t handle) {
    const AcDbObject* o = findObject(d, handle);
    if (!o || !(dynamic_cast<const AcDbDictionary*>(o) || dynamic_cast<const AcDbXrecord*>(o)))
        return nullptr;
    return storable(*o) ? o : nullptr;
}

/// The drawing's group dictionary, or null.
const AcDbDictionary* groupDictionaryOf(const Drawing& d) {
    const auto* root = dynamic_cast<const AcDbDictionary*>(findObject(d, d.namedObjectsHandle()));
    AcDbObjectId id;
    if (!root || root->getAt("ACAD_GROUP", id) != Acad::eOk) return nullptr;
    return dynamic_cast<const AcDbDictionary*>(findObject(d, id.handle()));
}

/// The applications named by the groups' extended data, beside ACAD.
void addGroupApps(const Drawing& d, const AcDbDictionary* groups, std::vector<std::string>& apps) {
    if (!groups) return;
    groups->forEachEntry([&](const std::string&, const AcDbObjectId& id) {
        const AcDbObject* g = findObject(d, id.handle());
        if (!g) return;
        XDataView x;
        for (std::size_t at = 0; g->nextXDataItem(at, x);) {
            if (x.code != 1001 || x.text.empty() || equalsNoCase(x.text, "ACAD")) continue;
            if (std::none_of(apps.begin(), apps.end(),
                             [&](const std::string& a) { return equalsNoCase(a, x.text); }))
                apps.emplace_back(x.text);
        }
    });
}

Plan makePlan(const Drawing& d) {
    Plan p(d.entities());
    std::uint64_t maxUsed = 0;
    const auto note = [&](std::uint64_t h) { maxUsed = std::max(maxUsed, h); };
    for (const auto& b : d.blocks())
        for (const auto& e : b.entities) note(e.handle);
    if (!d.objects().empty()) note(d.objects().rbegin()->first);  // in handle order
    for (const auto& k : d.keptObjects()) note(k.handle);
    note(d.namedObjectsHandle());

    // Handles of the named objects stay as they are; entities keep theirs
    // unless missing or taken. The drawing's objects are looked up in its
    // own map (a route has tens of thousands); used holds the other
    // handles taken.
    std::unordered_set<std::uint64_t> used;
    for (const auto& k : d.keptObjects()) used.insert(k.handle);
    used.insert(d.namedObjectsHandle());
    used.erase(0);
    const auto take = [&](std::uint64_t h) -> std::uint64_t {
        if (h != 0 && d.objects().count(h) == 0 && used.insert(h).second) return h;
        return 0;  // numbered below
    };

    // Linetypes: the three every drawing has, then the drawing's own, then
    // any that a layer or an entity names without defining it.
    const auto hasLinetype = [&](const std::string& name) {
        for (const auto& lt : p.linetypes)
            if (equalsNoCase(lt.name, name)) return true;
        return false;
    };
    for (const char* std : {"ByBlock", "ByLayer", "Continuous"}) {
        const Linetype* own = d.findLinetype(std);
        if (own)
            p.linetypes.push_back({own->name, own->description, own->pattern, 0});
        else
            p.linetypes.push_back(
                {std, equalsNoCase(std, "CONTINUOUS") ? "Solid line" : "", {}, 0});
    }
    for (const auto& lt : d.linetypes())
        if (!isStandardLinetype(lt.name) && !lt.name.empty() && !hasLinetype(lt.name))
            p.linetypes.push_back({lt.name, lt.description, lt.pattern, 0});

    const auto hasLayer = [&](const std::string& name) {
        for (const auto& l : p.layers)
            if (equalsNoCase(l.name, name)) return true;
        return false;
    };
    const auto layerColor = [](int c) {
        const int a = std::abs(c);
        return a <= 255 ? c : 7;  // 0 as another program wrote it
    };
    if (!d.findLayer("0")) p.layers.push_back({"0", 7, "Continuous", 0, nullptr});
    for (const auto& l : d.layers())
        if (!l.name.empty() && !hasLayer(l.name))
            p.layers.push_back({l.name, layerColor(l.color),
                                l.linetype.empty() ? "Continuous" : l.linetype, 0, &l});

    const auto needLinetype = [&](const std::string& name) {
        if (name.empty() || hasLinetype(name)) return;
        p.linetypes.push_back({name, "", {}, 0});
    };
    const auto needLayer = [&](const std::string& name) {
        if (!name.empty() && !hasLayer(name))
            p.layers.push_back({name, 7, "Continuous", 0, nullptr});
    };
    for (const auto& l : p.layers) needLinetype(l.linetype);

    for (const auto& b : d.blocks()) {
        if (isActivePaperSpaceBlock(b.name))
            p.paperBlock = &b;
        else if (!b.name.empty())
            p.blocks.push_back({&b, b.name, 0, 0, 0, {}});
    }
    const auto hasBlock = [&](const std::string& name) {
        for (const auto& b : p.blocks)
            if (equalsNoCase(b.name, name)) return true;
        return false;
    };
    // Entities mostly share a few layers and linetypes: skip the lookups
    // for the names the entity before had (a name is held once, so the
    // same name is the same string).
    const std::string* lastLayer = nullptr;
    const std::string* lastLinetype = nullptr;
    const auto visitEntity = [&](const Entity& e) {
        if (lastLayer != &e.layer.str()) needLayer(e.layer);
        lastLayer = &e.layer.str();
        if (lastLinetype != &e.linetype.str() && !equalsNoCase(e.linetype.str(), "BYLAYER") &&
            !equalsNoCase(e.linetype.str(), "BYBLOCK"))
            needLinetype(e.linetype);
        lastLinetype = &e.linetype.str();
        if (const auto* ins = geomIf<InsertGeom>(e.geom))
            if (!ins->block.empty() && !hasBlock(ins->block))
                p.blocks.push_back({nullptr, ins->block, 0, 0, 0, {}});
    };
    // Objects that follow entities, and the applications of the entities'
    // extended data (model space's counted in the pass below).
    std::size_t following = 0;
    const auto visitFollowing = [&](const Entity& e) {
        following += followingObjects(e);
        for (const auto& x : e.xdata()) {
            if (x.code != 1001 || x.value.empty() || equalsNoCase(x.value, "ACAD")) continue;
            if (std::none_of(p.appids.begin(), p.appids.end(),
                             [&](const std::string& a) { return equalsNoCase(a, x.value); }))
                p.appids.push_back(x.value);
        }
    };
    // Model space (most of a drawing) in one pass: its names, the handle
    // after the last, whether its handles rise, what follows its entities
    // and its extents.
    bool rising = true;
    std::uint64_t last = 0;
    for (const auto& e : d.entities()) {
        visitEntity(e);
        note(e.handle);
        if (e.handle != 0) {
            if (e.handle <= last) rising = false;
            last = e.handle;
        }
        visitFollowing(e);
        addRoughExtents(p.extents, e);
    }
    p.next = std::max<std::uint64_t>({d.nextHandle(), maxUsed + 1, 0x20});
    if (p.paperBlock)
        for (const auto& e : p.paperBlock->entities) visitEntity(e);
    for (std::size_t i = 0; i < p.blocks.size(); ++i)
        if (p.blocks[i].block)
            for (const auto& e : p.blocks[i].block->entities) visitEntity(e);
    for (const auto& l : p.layers) needLinetype(l.linetype);

    // Entity handles first, so that the ones the drawing gave are kept. In
    // model space they mostly rise (drawn in turn, or read so), and then no
    // two are the same: only the few handles of objects and of block
    // entities need a set. Otherwise every handle goes into it.
    if (rising) {
        std::vector<std::uint64_t> inBlocks;
        for (const auto& b : p.blocks)
            if (b.block)
                for (const auto& e : b.block->entities) inBlocks.push_back(e.handle);
        if (p.paperBlock)
            for (const auto& e : p.paperBlock->entities) inBlocks.push_back(e.handle);
        std::sort(inBlocks.begin(), inBlocks.end());
        std::vector<std::uint64_t> taken(used.begin(), used.end());
        std::sort(taken.begin(), taken.end());
        // All in handle order: the objects, the other handles taken and the
        // block entities' are walked beside the entities.
        auto object = d.objects().begin();
        auto otherTaken = taken.cbegin();
        auto inBlock = inBlocks.cbegin();
        for (std::size_t i = 0; i < d.entities().size(); ++i) {
            const std::uint64_t h = d.entities()[i].handle;
            if (h == 0) {
                p.modelHandles.renumber(i);
                continue;
            }
            while (object != d.objects().end() && object->first < h) ++object;
            while (otherTaken != taken.cend() && *otherTaken < h) ++otherTaken;
            if ((object != d.objects().end() && object->first == h) ||
                (otherTaken != taken.cend() && *otherTaken == h)) {
                p.modelHandles.renumber(i);
                continue;
            }
            // A block entity with the same handle gets a new one below.
            while (inBlock != inBlocks.cend() && *inBlock < h) ++inBlock;
            if (inBlock != inBlocks.cend() && *inBlock == h) used.insert(h);
        }
    } else {
        for (std::size_t i = 0; i < d.entities().size(); ++i)
            if (take(d.entities()[i].handle) == 0) p.modelHandles.renumber(i);
    }
    if (p.paperBlock)
        for (const auto& e : p.paperBlock->entities) p.paperHandles.push_back(take(e.handle));
    for (auto& b : p.blocks)
        if (b.block)
            for (const auto& e : b.block->entities) b.entityHandles.push_back(take(e.handle));
    p.modelHandles.number([&] { return p.fresh(); });
    for (auto& h : p.paperHandles)
        if (h == 0) h = p.fresh();
    for (auto& b : p.blocks)
        for (auto& h : b.entityHandles)
            if (h == 0) h = p.fresh();

    p.tVport = p.fresh();
    p.tLtype = p.fresh();
    p.tLayer = p.fresh();
    p.tStyle = p.fresh();
    p.tView = p.fresh();
    p.tUcs = p.fresh();
    p.tAppid = p.fresh();
    p.tDimstyle = p.fresh();
    p.tBlockRecord = p.fresh();
    p.vport = p.fresh();
    p.style = p.fresh();
    p.appid = p.fresh();
    p.dimstyle = p.fresh();
    for (auto& lt : p.linetypes) lt.handle = p.fresh();
    for (auto& l : p.layers) l.handle = p.fresh();
    p.modelRecord = p.fresh();
    p.modelBegin = p.fresh();
    p.modelEnd = p.fresh();
    p.paperRecord = p.fresh();
    p.paperBegin = p.fresh();
    p.paperEnd = p.fresh();
    for (auto& b : p.blocks) {
        b.record = p.fresh();
        b.begin = p.fresh();
        b.end = p.fresh();
    }

    // Handles of the objects that follow entities, and the applications of
    // their extended data.
    if (p.paperBlock)
        for (const auto& e : p.paperBlock->entities) visitFollowing(e);
    for (const auto& b : p.blocks)
        if (b.block)
            for (const auto& e : b.block->entities) visitFollowing(e);
    if (following > 0) {
        p.subFirst = p.next;
        p.next += following;
    }
    for (const auto& r : d.keptRecords()) {
        const bool ours =
            (r.table == "STYLE" || r.table == "DIMSTYLE") && equalsNoCase(r.name, "Standard");
        if (ours || r.name.empty()) continue;
        if (r.table == "APPID") {
            if (!equalsNoCase(r.name, "ACAD") &&
                std::none_of(p.appids.begin(), p.appids.end(),
                             [&](const std::string& a) { return equalsNoCase(a, r.name); }))
                p.appids.push_back(r.name);
            continue;
        }
        auto& list = p.kept[r.table];
        if (std::none_of(list.begin(), list.end(),
                         [&](const auto& k) { return equalsNoCase(k.first->name, r.name); }))
            list.emplace_back(&r, 0);
    }
    addGroupApps(d, p.groupDict, p.appids);
    p.appidHandles.clear();
    for (std::size_t i = 0; i < p.appids.size(); ++i) p.appidHandles.push_back(p.fresh());
    for (auto& [table, list] : p.kept)
        for (auto& k : list) k.second = p.fresh();

    // Named objects: the root keeps its handle; the file's own group
    // dictionary is added; everything reachable from the root follows.
    const auto* root = dynamic_cast<const AcDbDictionary*>(findObject(d, d.namedObjectsHandle()));
    p.root = root ? d.namedObjectsHandle() : p.fresh();
    p.groupDict = groupDictionaryOf(d);
    p.group = p.groupDict ? p.groupDict->objectId().handle() : p.fresh();
    p.rootEntries.emplace_back("ACAD_GROUP", p.group);
    if (root) {
        std::set<std::uint64_t> seen{p.root};
        std::vector<ObjectOut> stack;
        const auto children = [&](const AcDbDictionary& dict, std::uint64_t owner, bool atRoot) {
            auto entries = dict.entries();
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                const std::uint64_t h = it->second.handle();
                if (atRoot && equalsNoCase(it->first, "ACAD_GROUP")) continue;
                const AcDbObject* o = findObject(d, h);
                if (!o || !seen.insert(h).second) continue;
                if (!dynamic_cast<const AcDbDictionary*>(o) && !dynamic_cast<const AcDbXrecord*>(o))
                    continue;
                if (!storable(*o)) {
                    p.leftOutObjects.push_back(h);
                    continue;
                }
                stack.push_back({o, h, owner});
            }
        };
        for (const auto& [name, id] : root->entries()) {
            if (equalsNoCase(name, "ACAD_GROUP")) continue;
            if (writableObject(d, id.handle())) p.rootEntries.emplace_back(name, id.handle());
        }
        children(*root, p.root, true);
        while (!stack.empty()) {
            ObjectOut o = stack.back();
            stack.pop_back();
            p.objects.push_back(o);
            if (const auto* dict = dynamic_cast<const AcDbDictionary*>(o.object))
                children(*dict, o.handle, false);
        }
    }
    return p;
}

/// Whether every number of an entity can be written (a file holds finite
/// numbers only), and an insert names its block.
bool storable(const Entity& e) {
    if (const auto* ins = geomIf<InsertGeom>(e.geom); ins && ins->block.empty()) return false;
    return isFinite(e.geom);
}

/// What is settled before the first byte is written; only read after that,
/// by every thread that formats a piece of the file.
struct Settled {
    explicit Settled(const Drawing& d) : plan(makePlan(d)) {}
    Plan plan;
    /// Handles of the file's table records to those they are written with.
    std::unordered_map<std::uint64_t, std::uint64_t> remap;
    /// Block records and the kept layouts that name them.
    std::unordered_map<std::uint64_t, std::uint64_t> layoutOf;
    /// Which kept objects are written, and the handles of those that are not.
    std::vector<bool> keptAlive;
    std::unordered_set<std::uint64_t> dropped;
    /// Entities and their extension dictionaries (kept objects).
    std::unordered_map<std::uint64_t, std::uint64_t> xdictOf;
};

class Writer {
public:
    Writer(const Drawing& d, DxfOut& out, const DxfWriteOptions& options)
        : d_(d),
          out_(out),
          options_(options),
          own_(std::make_unique<Settled>(d)),
          plan_(own_->plan),
          remap_(own_->remap),
          layoutOf_(own_->layoutOf),
          keptAlive_(own_->keptAlive),
          dropped_(own_->dropped),
          xdictOf_(own_->xdictOf) {
        nextSub_ = plan_.subFirst;
        leftOutObjects_ = plan_.leftOutObjects;
        if (!d.fileRecords().empty()) mapFileRecords();
        if (!d.keptObjects().empty()) settleKeptObjects();
    }
    /// A writer of pieces of the main writer's file, on a thread of its own:
    /// what it reads is the main writer's, what it writes and the caches it
    /// writes with are its own.
    Writer(const Writer& main, DxfOut& out)
        : d_(main.d_),
          out_(out),
          options_(main.options_),
          plan_(main.plan_),
          remap_(main.remap_),
          layoutOf_(main.layoutOf_),
          keptAlive_(main.keptAlive_),
          dropped_(main.dropped_),
          xdictOf_(main.xdictOf_) {}

    void write() {
        header();
        classes();
        tables();
        blocks();
        // A long group dictionary is walked on a thread of its own while
        // the entities are written.
        std::future<GroupEntries> groupsAhead;
        if (plan_.groupDict && helpersFor(plan_.groupDict->numEntries(), pieceSize()) > 0) {
            try {
                groupsAhead = std::async(std::launch::async, [this] { return groupEntries(); });
            } catch (const std::system_error&) {
                // No thread for it: walked when the groups are written.
            }
        }
        entities();
        objects(groupsAhead);
        out_.dxfString(0, "EOF");
    }

private:
    /// Where the handles the file gave its table records go now: kept data
    /// naming a record by handle is written naming the same record. The
    /// block records of kept layouts point back at them.
    void mapFileRecords() {
        std::unordered_map<std::string, std::uint64_t> now;  // "TABLE\nNAME"
        const auto add = [&](const char* table, const std::string& name, std::uint64_t h) {
            now.emplace(std::string(table) + '\n' + toUpperAscii(name), h);
        };
        for (const auto& l : plan_.layers) add("LAYER", l.name, l.handle);
        for (const auto& lt : plan_.linetypes) add("LTYPE", lt.name, lt.handle);
        add("BLOCK_RECORD", "*Model_Space", plan_.modelRecord);
        add("BLOCK_RECORD", "*Paper_Space", plan_.paperRecord);
        for (const auto& b : plan_.blocks) add("BLOCK_RECORD", b.name, b.record);
        add("STYLE", "Standard", plan_.style);
        add("DIMSTYLE", "Standard", plan_.dimstyle);
        add("APPID", "ACAD", plan_.appid);
        for (std::size_t i = 0; i < plan_.appids.size(); ++i)
            add("APPID", plan_.appids[i], plan_.appidHandles[i]);
        add("VPORT", "*Active", plan_.vport);
        for (const auto& [table, list] : plan_.kept)
            for (const auto& [r, h] : list) add(table.c_str(), r->name, h);
        for (const auto& [old, r] : d_.fileRecords()) {
            auto it = now.find(r.table + '\n' + toUpperAscii(r.name));
            if (it != now.end()) own_->remap.emplace(old, it->second);
        }
        for (const auto& k : d_.keptObjects()) {
            if (k.kind != "LAYOUT") continue;
            bool inLayout = false;
            for (const auto& p : k.pairs) {
                if (p.code == 100) inLayout = dxf::trimmed(p.value) == "AcDbLayout";
                std::uint64_t h = 0;
                if (!inLayout || p.code != 340 || !dxf::parseHandle(p.value, h)) continue;
                if (auto it = remap_.find(h); it != remap_.end())
                    own_->layoutOf.emplace(it->second, k.handle);
                break;
            }
        }
    }

    /// Which kept objects go into the file: those whose owner is gone (an
    /// image's reactor, an erased entity's extension dictionary, and what
    /// they own in turn) go with it, as other programs would drop them.
    void settleKeptObjects() {
        const auto& kept = d_.keptObjects();
        std::unordered_set<std::uint64_t> entities;
        const auto addEntities = [&](const auto& list) {
            for (const auto& e : list) entities.insert(e.handle);
        };
        addEntities(d_.entities());
        for (const auto& b : d_.blocks()) addEntities(b.entities);
        std::unordered_set<std::uint64_t> alive = entities;
        for (const auto& [h, o] : d_.objects()) alive.insert(h);
        for (const auto& [old, now] : remap_) alive.insert(old);
        alive.insert(plan_.root);
        alive.insert(plan_.group);
        std::vector<std::uint64_t> owners(kept.size(), 0);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            alive.insert(kept[i].handle);
            bool inGroup = false;
            for (const auto& p : kept[i].pairs) {
                if (p.code == 102) inGroup = !inGroup && !p.value.empty() && p.value[0] == '{';
                if (!inGroup && p.code == 330) {
                    dxf::parseHandle(p.value, owners[i]);
                    break;
                }
                if (p.code == 100) break;
            }
        }
        std::vector<bool>& keptAlive = own_->keptAlive;
        keptAlive.assign(kept.size(), true);
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t i = 0; i < kept.size(); ++i)
                if (keptAlive[i] && owners[i] != 0 && !alive.count(owners[i])) {
                    keptAlive[i] = false;
                    alive.erase(kept[i].handle);
                    changed = true;
                }
        }
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (!keptAlive[i])
                own_->dropped.insert(kept[i].handle);
            else if (kept[i].kind == "DICTIONARY" && entities.count(owners[i]))
                own_->xdictOf.emplace(owners[i], kept[i].handle);  // an extension dictionary
        }
    }

    /// The classes kept from a file (the kept objects may need them).
    void classes() {
        if (d_.keptClasses().empty()) return;
        out_.section("CLASSES");
        for (const auto& c : d_.keptClasses()) {
            out_.dxfString(0, "CLASS");
            for (const auto& p : c) keptPair(p);
        }
        out_.dxfString(0, "ENDSEC");
    }

    void header() {
        out_.dxfString(999, "Kelda drawing");
        out_.section("HEADER");
        out_.dxfString(9, "$ACADVER");
        out_.dxfString(1, "AC1015");
        out_.dxfString(9, "$DWGCODEPAGE");
        out_.dxfString(3, "ANSI_936");
        out_.dxfString(9, "$HANDSEED");
        out_.handleCode(5, plan_.next);
        out_.dxfString(9, "$CLAYER");
        out_.dxfString(8, enc_(d_.currentLayer().empty() ? std::string("0") : d_.currentLayer()));
        out_.dxfString(9, "$CECOLOR");
        const int cecolor = d_.currentColor();
        out_.dxfInt(62, cecolor >= 0 && cecolor <= 256 ? cecolor : kColorByLayer);
        for (const auto& [rawName, value] : d_.headerVars()) {
            std::string name = toUpperAscii(rawName);
            if (!name.empty() && name[0] == '$') name.erase(0, 1);
            if (name.empty() || name == "ACADVER" || name == "DWGCODEPAGE" || name == "HANDSEED" ||
                name == "CLAYER" || name == "CECOLOR")
                continue;
            bool ok = true;
            for (char c : name)
                if (static_cast<unsigned char>(c) <= ' ') ok = false;
            if (!ok) continue;
            if (const double* real = std::get_if<double>(&value); real && !std::isfinite(*real)) {
                leftOutVariables_.push_back("$" + name);
                continue;
            }
            if (const Vec3* v = std::get_if<Vec3>(&value);
                v && !(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z))) {
                leftOutVariables_.push_back("$" + name);
                continue;
            }
            const int known = dxf::headerVarCode(name);
            const dxf::ValueKind knownKind =
                known ? dxf::valueKind(known) : dxf::ValueKind::kInvalid;
            out_.dxfString(9, "$" + name);
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, int>) {
                        const bool fits16 = v >= -32768 && v <= 32767;
                        if ((knownKind == dxf::ValueKind::kInt16 ||
                             knownKind == dxf::ValueKind::kBool) &&
                            fits16)
                            out_.dxfInt(known, v);
                        else if (knownKind == dxf::ValueKind::kInt32)
                            out_.dxfInt(known, v);
                        else
                            out_.dxfInt(fits16 ? 70 : 90, v);
                    } else if constexpr (std::is_same_v<V, double>) {
                        out_.dxfReal(knownKind == dxf::ValueKind::kReal && known < 60 && known >= 40
                                         ? known
                                         : 40,
                                     v);
                    } else if constexpr (std::is_same_v<V, std::string>) {
                        out_.dxfString(knownKind == dxf::ValueKind::kString ? known : 1, enc_(v));
                    } else {
                        out_.coord(10, v.x, v.y, v.z);
                    }
                },
                value);
        }
        out_.dxfString(0, "ENDSEC");
    }

    // The order other readers expect: name before handle and owner.
    void tableHead(const char* name, std::uint64_t h, int count) {
        out_.dxfString(0, "TABLE");
        out_.dxfString(2, name);
        out_.handleCode(5, h);
        out_.handleCode(330, 0);
        out_.dxfString(100, "AcDbSymbolTable");
        out_.dxfInt(70, count);
    }
    void symbolRecord(const char* type, std::uint64_t h, std::uint64_t owner,
                      const char* subclass) {
        out_.record(type, h, owner);
        out_.dxfString(100, "AcDbSymbolTableRecord");
        out_.dxfString(100, subclass);
    }

    int keptCount(const std::string& table) const {
        const auto it = plan_.kept.find(table);
        return it == plan_.kept.end() ? 0 : static_cast<int>(it->second.size());
    }

    /// The kept records of a table, as they came but under new handles.
    void keptRecords(const std::string& table, std::uint64_t tableHandle, const char* subclass) {
        const auto it = plan_.kept.find(table);
        if (it == plan_.kept.end()) return;
        for (const auto& [r, h] : it->second) {
            out_.setContext(h);
            if (table == "DIMSTYLE") {
                out_.dxfString(0, "DIMSTYLE");
                out_.handleCode(105, h);
                out_.handleCode(330, tableHandle);
                out_.dxfString(100, "AcDbSymbolTableRecord");
                out_.dxfString(100, subclass);
            } else {
                symbolRecord(table.c_str(), h, tableHandle, subclass);
            }
            for (const auto& p : r->pairs) keptPair(p);
        }
    }

    void tables() {
        out_.section("TABLES");

        tableHead("VPORT", plan_.tVport, 1);
        symbolRecord("VPORT", plan_.vport, plan_.tVport, "AcDbViewportTableRecord");
        out_.dxfString(2, "*Active");
        out_.dxfInt(70, 0);
        Extents ex = plan_.extents;
        if (!ex.any || !std::isfinite(ex.maxX - ex.minX) || !std::isfinite(ex.maxY - ex.minY))
            ex = Extents{0, 0, 420, 297, true};
        const double w = std::max(ex.maxX - ex.minX, 1e-6), h = std::max(ex.maxY - ex.minY, 1e-6);
        out_.coord(10, 0.0, 0.0);
        out_.coord(11, 1.0, 1.0);
        if (const auto& v = d_.view()) {
            // The view the user chose.
            out_.dxfReal(12, v->centre.x);
            out_.dxfReal(22, v->centre.y);
            out_.dxfReal(40, v->height);
            out_.dxfReal(41, v->aspect);
        } else {
            // Halves first: the sum of two coordinates near the largest
            // double overflows.
            out_.dxfReal(12, ex.minX / 2 + ex.maxX / 2);
            out_.dxfReal(22, ex.minY / 2 + ex.maxY / 2);
            out_.dxfReal(40,
                         std::min(std::max(h, w / 1.5) * 1.1, std::numeric_limits<double>::max()));
            out_.dxfReal(41, 1.5);
        }
        out_.dxfString(0, "ENDTAB");

        tableHead("LTYPE", plan_.tLtype, static_cast<int>(plan_.linetypes.size()));
        for (const auto& lt : plan_.linetypes) {
            linetype(lt);
        }
        out_.dxfString(0, "ENDTAB");

        // Layers are written here rather than by DL_Dxf::writeLayer, which
        // points every layer at a plot style object (390) that does not exist.
        tableHead("LAYER", plan_.tLayer, static_cast<int>(plan_.layers.size()));
        for (const auto& l : plan_.layers) {
            symbolRecord("LAYER", l.handle, plan_.tLayer, "AcDbLayerTableRecord");
            out_.dxfString(2, enc_(l.name));
            const Layer* own = l.layer;
            out_.dxfInt(70, own ? (own->frozen ? 1 : 0) | (own->locked ? 4 : 0) : 0);
            out_.dxfInt(62, l.color);
            if (own && own->trueColor >= 0) out_.dxfInt(420, own->trueColor);
            out_.dxfString(6, enc_(l.linetype));
            if (own && !own->plotted) out_.dxfInt(290, 0);
            out_.dxfInt(370, own ? own->lineweight : -3);
        }
        out_.dxfString(0, "ENDTAB");

        tableHead("STYLE", plan_.tStyle, 1 + keptCount("STYLE"));
        symbolRecord("STYLE", plan_.style, plan_.tStyle, "AcDbTextStyleTableRecord");
        out_.dxfString(2, "Standard");
        out_.dxfInt(70, 0);
        out_.dxfReal(40, 0.0);
        out_.dxfReal(41, 1.0);
        out_.dxfReal(50, 0.0);
        out_.dxfInt(71, 0);
        out_.dxfReal(42, 2.5);
        out_.dxfString(3, "txt");
        out_.dxfString(4, "gbcbig.shx");
        keptRecords("STYLE", plan_.tStyle, "AcDbTextStyleTableRecord");
        out_.dxfString(0, "ENDTAB");

        tableHead("VIEW", plan_.tView, keptCount("VIEW"));
        keptRecords("VIEW", plan_.tView, "AcDbViewTableRecord");
        out_.dxfString(0, "ENDTAB");
        tableHead("UCS", plan_.tUcs, keptCount("UCS"));
        keptRecords("UCS", plan_.tUcs, "AcDbUCSTableRecord");
        out_.dxfString(0, "ENDTAB");

        tableHead("APPID", plan_.tAppid, static_cast<int>(1 + plan_.appids.size()));
        symbolRecord("APPID", plan_.appid, plan_.tAppid, "AcDbRegAppTableRecord");
        out_.dxfString(2, "ACAD");
        out_.dxfInt(70, 0);
        for (std::size_t i = 0; i < plan_.appids.size(); ++i) {
            symbolRecord("APPID", plan_.appidHandles[i], plan_.tAppid, "AcDbRegAppTableRecord");
            out_.dxfString(2, enc_(plan_.appids[i]));
            out_.dxfInt(70, 0);
        }
        out_.dxfString(0, "ENDTAB");

        tableHead("DIMSTYLE", plan_.tDimstyle, 1 + keptCount("DIMSTYLE"));
        out_.dxfString(100, "AcDbDimStyleTable");
        out_.dxfString(0, "DIMSTYLE");
        out_.handleCode(105, plan_.dimstyle);
        out_.handleCode(330, plan_.tDimstyle);
        out_.dxfString(100, "AcDbSymbolTableRecord");
        out_.dxfString(100, "AcDbDimStyleTableRecord");
        out_.dxfString(2, "Standard");
        out_.dxfInt(70, 0);
        keptRecords("DIMSTYLE", plan_.tDimstyle, "AcDbDimStyleTableRecord");
        out_.dxfString(0, "ENDTAB");

        tableHead("BLOCK_RECORD", plan_.tBlockRecord, static_cast<int>(plan_.blocks.size() + 2));
        symbolRecord("BLOCK_RECORD", plan_.modelRecord, plan_.tBlockRecord, "AcDbBlockTableRecord");
        out_.dxfString(2, "*Model_Space");
        layoutPointer(plan_.modelRecord);
        symbolRecord("BLOCK_RECORD", plan_.paperRecord, plan_.tBlockRecord, "AcDbBlockTableRecord");
        out_.dxfString(2, "*Paper_Space");
        layoutPointer(plan_.paperRecord);
        for (const auto& b : plan_.blocks) {
            symbolRecord("BLOCK_RECORD", b.record, plan_.tBlockRecord, "AcDbBlockTableRecord");
            out_.dxfString(2, enc_(b.name));
            layoutPointer(b.record);
        }
        out_.dxfString(0, "ENDTAB");

        out_.dxfString(0, "ENDSEC");
    }

    /// A block record's layout (340), where a kept layout names it.
    void layoutPointer(std::uint64_t record) {
        if (auto it = layoutOf_.find(record); it != layoutOf_.end())
            out_.handleCode(340, it->second);
    }

    void linetype(const LinetypeOut& lt) {
        const std::string name(enc_(lt.name));
        if (name.empty()) return;
        out_.record("LTYPE", lt.handle, plan_.tLtype);
        out_.dxfString(100, "AcDbSymbolTableRecord");
        out_.dxfString(100, "AcDbLinetypeTableRecord");
        out_.dxfString(2, name);
        out_.dxfInt(70, 0);
        if (isStandardLinetype(lt.name)) {
            // ByBlock, ByLayer and Continuous are always drawn solid.
            out_.dxfString(3, equalsNoCase(lt.name, "CONTINUOUS") ? "Solid line" : "");
            out_.dxfInt(72, 65);
            out_.dxfInt(73, 0);
            out_.dxfReal(40, 0.0);
            return;
        }
        double length = 0;
        for (double x : lt.pattern) length += std::fabs(x);
        out_.dxfString(3, enc_(lt.description));
        out_.dxfInt(72, 65);
        out_.dxfInt(73, static_cast<long long>(lt.pattern.size()));
        out_.dxfReal(40, length);
        for (double x : lt.pattern) {
            out_.dxfReal(49, x);
            out_.dxfInt(74, 0);
        }
    }

    void layoutBlock(const char* name, std::uint64_t record, std::uint64_t begin, std::uint64_t end,
                     bool paper) {
        out_.record("BLOCK", begin, record);
        out_.dxfString(100, "AcDbEntity");
        if (paper) out_.dxfInt(67, 1);
        out_.dxfString(8, "0");
        out_.dxfString(100, "AcDbBlockBegin");
        out_.dxfString(2, name);
        out_.dxfInt(70, 0);
        out_.coord(10, 0.0, 0.0, 0.0);
        out_.dxfString(3, name);
        out_.dxfString(1, "");
        out_.record("ENDBLK", end, record);
        out_.dxfString(100, "AcDbEntity");
        if (paper) out_.dxfInt(67, 1);
        out_.dxfString(8, "0");
        out_.dxfString(100, "AcDbBlockEnd");
    }

    void blocks() {
        out_.section("BLOCKS");
        layoutBlock("*Model_Space", plan_.modelRecord, plan_.modelBegin, plan_.modelEnd, false);
        layoutBlock("*Paper_Space", plan_.paperRecord, plan_.paperBegin, plan_.paperEnd, true);
        for (const auto& b : plan_.blocks) {
            const std::string name(enc_(b.name));
            const Vec3 base = b.block ? b.block->base : Vec3{};
            out_.setContext(b.begin);
            if (name.empty()) continue;
            // The blocks of further paper-space layouts, and what they
            // hold, are on paper.
            const bool paper = isPaperSpaceBlock(b.name);
            const int flags = b.block ? b.block->flags : 0;
            const bool xref = (flags & 4) != 0;
            out_.record("BLOCK", b.begin, b.record);
            out_.dxfString(100, "AcDbEntity");
            if (paper) out_.dxfInt(67, 1);
            out_.dxfString(8, "0");
            out_.dxfString(100, "AcDbBlockBegin");
            out_.dxfString(2, name);
            out_.dxfInt(70, flags);
            out_.coord(10, base.x, base.y, base.z);
            out_.dxfString(3, name);
            out_.dxfString(1, xref ? enc_(b.block->xrefPath) : std::string_view());
            paper_ = paper;
            if (b.block)
                for (std::size_t i = 0; i < b.block->entities.size(); ++i)
                    storedEntity(b.block->entities[i], b.entityHandles[i], b.record);
            paper_ = false;
            out_.record("ENDBLK", b.end, b.record);
            out_.dxfString(100, "AcDbEntity");
            if (paper) out_.dxfInt(67, 1);
            out_.dxfString(8, "0");
            out_.dxfString(100, "AcDbBlockEnd");
        }
        out_.dxfString(0, "ENDSEC");
    }

    void entities() {
        out_.section("ENTITIES");
        const auto& all = d_.entities();
        // Where each piece's handles for following objects begin: after
        // those of the entities before it that are written.
        const std::size_t per = pieceSize();
        std::vector<std::uint64_t> firstSub;
        firstSub.reserve(all.size() / per + 1);
        std::uint64_t sub = nextSub_;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (i % per == 0) firstSub.push_back(sub);
            if (const std::size_t n = followingObjects(all[i]); n > 0 && storable(all[i])) sub += n;
        }
        inPieces(all.size(), per, [&](Writer& w, std::size_t begin, std::size_t end) {
            w.nextSub_ = firstSub[begin / per];
            for (std::size_t i = begin; i < end; ++i)
                w.storedEntity(all[i], plan_.modelHandles[i], plan_.modelRecord);
        });
        nextSub_ = sub;
        if (plan_.paperBlock) {
            paper_ = true;
            const auto& paper = plan_.paperBlock->entities;
            for (std::size_t i = 0; i < paper.size(); ++i)
                storedEntity(paper[i], plan_.paperHandles[i], plan_.paperRecord);
            paper_ = false;
        }
        out_.dxfString(0, "ENDSEC");
    }

    /// Entities or groups in a piece formatted on its own.
    std::size_t pieceSize() const { return options_.piece > 0 ? options_.piece : 256; }

    /// Threads beside this one that format pieces of count items.
    unsigned helpersFor(std::size_t count, std::size_t per) const {
        // Four threads in all: a fifth would wait for this one, which writes.
        constexpr unsigned kThreads = 4;
        const unsigned threads =
            options_.threads > 0
                ? options_.threads
                : std::min(kThreads, std::max(1u, std::thread::hardware_concurrency()));
        // A few pieces are quicker formatted here than handed about.
        if (threads <= 1 || count < 8 * per) return 0;
        return threads - 1;
    }

    /// Formats items [0, count) with format(writer, begin, end). A long run
    /// goes in pieces of per items, formatted by helper threads and by this
    /// one, each into a text of its own; this thread writes the texts in
    /// order (those ready together in one write), with what each left out.
    /// A few pieces are formatted ahead at most, so that the texts stay
    /// small beside the drawing. A piece that fails fails the save as it
    /// would have failed here: the pieces before it are written first.
    template <class Format>
    void inPieces(std::size_t count, std::size_t per, const Format& format) {
        const unsigned helpers = helpersFor(count, per);
        if (helpers == 0) {
            format(*this, 0, count);
            return;
        }
        struct Piece {
            std::string text;
            std::vector<std::uint64_t> leftOut, leftOutObjects;
            std::exception_ptr error;
            bool ready = false;
        };
        const std::size_t pieces = (count + per - 1) / per;
        std::vector<Piece> slots(2 * (std::size_t{helpers} + 1));  // piece k in k % size
        std::mutex m;
        std::condition_variable readyCv, freeCv;
        std::size_t next = 0, written = 0;  // the next piece to format, pieces written
        std::size_t idle = 0;               // helpers waiting for room
        bool stop = false;
        const auto room = [&] { return !stop && next < pieces && next < written + slots.size(); };
        const auto formatPiece = [&](Writer& w, DxfOut& out, std::size_t k) {
            Piece& p = slots[k % slots.size()];
            p.text.clear();
            p.leftOut.clear();
            p.leftOutObjects.clear();
            p.error = nullptr;
            try {
                // Room for a piece at once: growing the text a step at a
                // time would touch each smaller copy as well (a reserve
                // costs nothing until written).
                constexpr std::size_t kRoom = std::size_t{1} << 18;
                if (p.text.capacity() < kRoom) p.text.reserve(kRoom);
                out.into(&p.text);
                w.leftOut_.clear();
                w.leftOutObjects_.clear();
                format(w, k * per, std::min(count, (k + 1) * per));
                out.flush();
                p.leftOut.swap(w.leftOut_);
                p.leftOutObjects.swap(w.leftOutObjects_);
            } catch (...) {
                p.error = std::current_exception();
            }
            out.detach();  // what a failed piece left is dropped
            std::lock_guard lock(m);
            p.ready = true;
            if (p.error) stop = true;
        };
        const auto help = [&] {
            std::unique_ptr<DxfOut> out;
            std::unique_ptr<Writer> w;
            try {
                out = std::make_unique<DxfOut>(out_.path());
                w = std::make_unique<Writer>(*this, *out);
            } catch (...) {
                return;  // the others do without this one
            }
            std::unique_lock lock(m);
            for (;;) {
                ++idle;
                freeCv.wait(lock, [&] { return room() || stop || next >= pieces; });
                --idle;
                if (!room()) return;
                const std::size_t k = next++;
                lock.unlock();
                formatPiece(*w, *out, k);
                readyCv.notify_one();
                lock.lock();
            }
        };
        // The helpers stop (after the piece they are at) and are joined
        // however this ends.
        struct Helpers {
            std::function<void()> halt;
            std::vector<std::thread> threads;
            ~Helpers() {
                halt();
                for (auto& t : threads) t.join();
            }
        } running{[&] {
                      {
                          std::lock_guard lock(m);
                          stop = true;
                      }
                      freeCv.notify_all();
                  },
                  {}};
        try {
            for (unsigned i = 0; i < helpers; ++i) running.threads.emplace_back(help);
        } catch (const std::system_error&) {
            // Fewer threads (or none): this one formats the rest.
        }
        DxfOut selfOut(out_.path());
        Writer self(*this, selfOut);
        std::vector<std::string_view> texts;
        texts.reserve(slots.size());
        for (std::size_t k = 0; k < pieces;) {
            Piece& p = slots[k % slots.size()];
            std::size_t ready = 0;  // pieces from k on that are ready
            {
                std::unique_lock lock(m);
                while (!p.ready) {
                    if (room()) {
                        // Rather than wait, format the next piece here.
                        const std::size_t j = next++;
                        lock.unlock();
                        formatPiece(self, selfOut, j);
                        lock.lock();
                    } else {
                        readyCv.wait(lock);
                    }
                }
                while (k + ready < pieces && ready < slots.size() &&
                       slots[(k + ready) % slots.size()].ready)
                    ++ready;
            }
            // The ready pieces go out together, up to one that failed.
            texts.clear();
            std::exception_ptr error;
            std::size_t done = 0;
            for (; done < ready; ++done) {
                const Piece& q = slots[(k + done) % slots.size()];
                if (q.error) {
                    error = q.error;
                    break;
                }
                texts.emplace_back(q.text);
                leftOut_.insert(leftOut_.end(), q.leftOut.begin(), q.leftOut.end());
                leftOutObjects_.insert(leftOutObjects_.end(), q.leftOutObjects.begin(),
                                       q.leftOutObjects.end());
            }
            out_.texts(texts);
            if (error) std::rethrow_exception(error);
            bool wake = false;
            {
                std::lock_guard lock(m);
                for (std::size_t i = 0; i < done; ++i) slots[(k + i) % slots.size()].ready = false;
                k += done;
                written += done;
                // Waiting helpers go on once half the slots are free, each
                // for a run of pieces: a wake for every piece costs more.
                wake = idle > 0 && written + slots.size() - next >= slots.size() / 2;
            }
            if (wake) freeCv.notify_all();
        }
    }

    std::string encodedName(const std::string& s, const char* fallback) {
        return s.empty() ? std::string(fallback) : std::string(enc_(s));
    }

    /// Layer and linetype names as written, encoded once per name.
    class NameCache {
    public:
        const std::string& operator()(const Name& raw, const char* fallback, Encoder& enc) {
            if (last_ && raw == lastRaw_) return *last_;
            auto it = names_.find(raw.str());
            if (it == names_.end())
                it = names_
                         .emplace(raw.str(),
                                  raw.empty() ? std::string(fallback) : std::string(enc(raw.str())))
                         .first;
            lastRaw_ = raw;
            last_ = &it->second;
            return *last_;
        }

    private:
        std::unordered_map<std::string, std::string> names_;
        Name lastRaw_;  // compared by number, not by spelling
        const std::string* last_ = nullptr;
    };

    /// What every entity record has before its own data.
    struct Attr {
        const std::string& layer;
        int color = kColorByLayer;
        int lineweight = -1;
        const std::string& linetype;
        double linetypeScale = 1.0;
        int color24 = -1;
    };

    /// An entity that no file can hold is left out and named in leftOut.
    void storedEntity(const Entity& e, std::uint64_t handle, std::uint64_t owner) {
        if (!storable(e)) {
            leftOut_.push_back(e.handle);
            return;
        }
        entity(e, handle, owner);
    }

    void entity(const Entity& e, std::uint64_t handle, std::uint64_t owner) {
        out_.setContext(handle);
        const int color = (e.color >= 0 && e.color <= 256) ? e.color : kColorByLayer;
        const Attr attr{
            layers_(e.layer, "0", enc_),
            color,
            e.lineweight,
            linetypes_(e.linetype, "BYLAYER", enc_),
            e.linetypeScale() > 0 && std::isfinite(e.linetypeScale()) ? e.linetypeScale() : 1.0,
            e.trueColor >= 0 ? (e.trueColor & 0xFFFFFF) : -1};
        handle_ = handle;
        owner_ = owner;
        const auto* ins = geomIf<InsertGeom>(e.geom);
        if (ins && !ins->attribs.empty()) {
            insertWithAttribs(*ins, attr, e.xdata());
            return;
        }
        visitGeom([&](const auto& g) { geometry(g, attr); }, e.geom);
        extendedData(e.xdata());
        if (const auto* kept = geomIf<KeptGeom>(e.geom)) following(*kept, attr);
    }

    /// The common part of every entity.
    void entityHead(std::string_view type, std::uint64_t handle, std::uint64_t owner,
                    const Attr& a) {
        const auto xdict = xdictOf_.empty() ? xdictOf_.end() : xdictOf_.find(handle);
        if (xdict != xdictOf_.end()) {
            // The entity's extension dictionary, kept from its file.
            out_.dxfString(0, type);
            out_.handleCode(5, handle);
            out_.dxfString(102, "{ACAD_XDICTIONARY");
            out_.handleCode(360, xdict->second);
            out_.dxfString(102, "}");
            out_.handleCode(330, owner);
        } else {
            out_.record(type, handle, owner);
        }
        out_.dxfString(100, "AcDbEntity");
        if (paper_) out_.dxfInt(67, 1);
        out_.dxfString(8, a.layer);
        out_.dxfInt(62, a.color);
        if (a.color24 >= 0) out_.dxfInt(420, a.color24);
        out_.dxfInt(370, a.lineweight);
        out_.dxfReal(48, a.linetypeScale);
        out_.dxfString(6, a.linetype);
    }
    void entityHead(std::string_view type, const Attr& a) { entityHead(type, handle_, owner_, a); }

    void extendedData(const std::vector<DxfPair>& xdata) {
        for (const auto& x : xdata) keptPair(x);
    }

    void keptPair(const DxfPair& p) {
        const dxf::ValueKind kind = dxf::valueKind(p.code);
        if (kind == dxf::ValueKind::kString && p.code != 100 && p.code != 102) {
            out_.dxfString(p.code, enc_(p.value));
        } else if (kind == dxf::ValueKind::kHandle && !remap_.empty()) {
            // A reference to a table record of the file: to its new handle.
            std::uint64_t h = 0;
            auto it = dxf::parseHandle(p.value, h) ? remap_.find(h) : remap_.end();
            if (it != remap_.end())
                out_.handleCode(p.code, it->second);
            else
                out_.dxfString(p.code, p.value);
        } else {
            out_.dxfString(p.code, p.value);
        }
    }

    void geometry(const KeptGeom& g, const Attr& a) {
        entityHead(g.kind, a);
        for (const auto& p : g.pairs) {
            if (p.code == 0) break;
            keptPair(p);
        }
    }

    /// The later objects of a kept kind (VERTEX, SEQEND), each under a
    /// handle of its own and owned by the entity.
    void following(const KeptGeom& g, const Attr&) {
        bool inSub = false;
        for (const auto& p : g.pairs) {
            if (p.code == 0) {
                inSub = true;
                out_.record(p.value, nextSub_++, handle_);
                continue;
            }
            if (inSub) keptPair(p);
        }
    }

    void insertWithAttribs(const InsertGeom& g, const Attr& a, const std::vector<DxfPair>& xdata) {
        const std::uint64_t insertHandle = handle_;
        entityHead("INSERT", insertHandle, owner_, a);
        out_.dxfString(100, "AcDbBlockReference");
        out_.dxfInt(66, 1);
        out_.dxfString(2, enc_(g.block));
        out_.coord(10, g.position.x, g.position.y, g.position.z);
        out_.dxfReal(41, g.xScale);
        out_.dxfReal(42, g.yScale);
        out_.dxfReal(43, g.zScale);
        out_.dxfReal(50, tame(g.rotation) * kRadToDeg);
        if (g.columns > 1 || g.rows > 1) {
            out_.dxfInt(70, g.columns);
            out_.dxfInt(71, g.rows);
            out_.dxfReal(44, g.columnSpacing);
            out_.dxfReal(45, g.rowSpacing);
        }
        extendedData(xdata);
        for (const auto& at : g.attribs) {
            const int color = (at.color >= 0 && at.color <= 256) ? at.color : kColorByLayer;
            const std::string layer = encodedName(at.layer, "0");
            const Attr aa{layer, color, -1, kByLayerName, 1.0, -1};
            entityHead("ATTRIB", nextSub_++, insertHandle, aa);
            const TextGeom& t = at.text;
            const bool aligned = t.hAlign != 0 || t.vAlign != 0;
            out_.dxfString(100, "AcDbText");
            out_.coord(10, t.position.x, t.position.y, t.position.z);
            out_.dxfReal(40, t.height);
            out_.dxfString(1, enc_(t.text));
            out_.dxfReal(50, tame(t.rotation) * kRadToDeg);
            if (t.widthFactor != 1.0) out_.dxfReal(41, t.widthFactor);
            if (t.oblique != 0.0) out_.dxfReal(51, t.oblique);
            out_.dxfString(7, textStyle(t.style));
            if (t.hAlign != 0) out_.dxfInt(72, t.hAlign);
            if (aligned) out_.coord(11, t.alignPoint.x, t.alignPoint.y, t.alignPoint.z);
            out_.dxfString(100, "AcDbAttribute");
            out_.dxfString(2, enc_(at.tag.empty() ? std::string("TAG") : at.tag));
            out_.dxfInt(70, at.flags & 0xFF);
            if (t.vAlign != 0) out_.dxfInt(74, t.vAlign);
        }
        out_.record("SEQEND", nextSub_++, insertHandle);
        out_.dxfString(100, "AcDbEntity");
        if (paper_) out_.dxfInt(67, 1);
        out_.dxfString(8, a.layer);
    }

    void geometry(const LineGeom& g, const Attr& a) {
        entityHead("LINE", a);
        out_.dxfString(100, "AcDbLine");
        out_.coord(10, g.a.x, g.a.y, g.a.z);
        out_.coord(11, g.b.x, g.b.y, g.b.z);
    }
    void geometry(const ArcGeom& g, const Attr& a) {
        entityHead("ARC", a);
        out_.dxfString(100, "AcDbCircle");
        out_.coord(10, g.centre.x, g.centre.y, g.centre.z);
        out_.dxfReal(40, g.radius);
        out_.dxfString(100, "AcDbArc");
        out_.dxfReal(50, tame(g.startAngle) * kRadToDeg);
        out_.dxfReal(51, tame(g.endAngle) * kRadToDeg);
    }
    void geometry(const CircleGeom& g, const Attr& a) {
        entityHead("CIRCLE", a);
        out_.dxfString(100, "AcDbCircle");
        out_.coord(10, g.centre.x, g.centre.y, g.centre.z);
        out_.dxfReal(40, g.radius);
    }
    void geometry(const LwPolylineGeom& g, const Attr& a) {
        entityHead("LWPOLYLINE", a);
        out_.dxfString(100, "AcDbPolyline");
        out_.dxfInt(90, static_cast<int>(g.vertices.size()));
        out_.dxfInt(70, g.closed ? 1 : 0);
        if (g.constantWidth != 0.0) out_.dxfReal(43, g.constantWidth);
        for (const auto& v : g.vertices) {
            out_.dxfReal(10, v.x);
            out_.dxfReal(20, v.y);
            if (v.startWidth != 0.0 || v.endWidth != 0.0) {
                out_.dxfReal(40, v.startWidth);
                out_.dxfReal(41, v.endWidth);
            }
            if (v.bulge != 0.0) out_.dxfReal(42, v.bulge);
        }
    }
    /// Radians to degrees for hatch edges and texts, to the bit as files
    /// written before had them.
    static double degrees(double radians) { return radians / (2 * std::numbers::pi) * 360.0; }
    void geometry(const HatchGeom& g, const Attr& a) {
        long long loops = 0;
        for (const auto& loop : g.loops) loops += loop.empty() ? 0 : 1;
        entityHead("HATCH", a);
        out_.dxfString(100, "AcDbHatch");
        out_.coord(10, 0.0, 0.0, 0.0);   // elevation
        out_.coord(210, 0.0, 0.0, 1.0);  // extrusion
        if (g.solid)
            out_.dxfString(2, "SOLID");
        else
            out_.dxfString(2, enc_(g.pattern.empty() ? "ANSI31" : g.pattern));
        out_.dxfInt(70, g.solid ? 1 : 0);
        out_.dxfInt(71, 0);  // not associative
        out_.dxfInt(91, loops);
        for (const auto& loop : g.loops) {
            if (loop.empty()) continue;
            out_.dxfInt(92, 1);
            out_.dxfInt(93, static_cast<long long>(loop.size()));
            for (const HatchEdge& edge : loop) {
                if (const auto* l = std::get_if<HatchLineEdge>(&edge)) {
                    out_.dxfInt(72, 1);
                    out_.dxfReal(10, l->a.x);
                    out_.dxfReal(20, l->a.y);
                    out_.dxfReal(11, l->b.x);
                    out_.dxfReal(21, l->b.y);
                } else {
                    const auto& c = std::get<HatchArcEdge>(edge);
                    // Clockwise arcs go in with their angles negated, as
                    // the format has it.
                    const double sign = c.counterClockwise ? 1.0 : -1.0;
                    out_.dxfInt(72, 2);
                    out_.dxfReal(10, c.centre.x);
                    out_.dxfReal(20, c.centre.y);
                    out_.dxfReal(40, c.radius);
                    out_.dxfReal(50, degrees(sign * tame(c.startAngle)));
                    out_.dxfReal(51, degrees(sign * tame(c.endAngle)));
                    out_.dxfInt(73, c.counterClockwise ? 1 : 0);
                }
            }
            out_.dxfInt(97, 0);  // no source objects
        }
        out_.dxfInt(75, 0);  // odd parity
        out_.dxfInt(76, 1);  // predefined pattern
        if (!g.solid) {
            // One pattern line at 45 degrees, as ANSI31 has.
            out_.dxfReal(52, g.patternAngle);
            out_.dxfReal(41, g.patternScale);
            out_.dxfInt(77, 0);
            out_.dxfInt(78, 1);
            out_.dxfReal(53, 45.0);
            out_.dxfReal(43, 0.0);
            out_.dxfReal(44, 0.0);
            out_.dxfReal(45, -0.0883883476483184);
            out_.dxfReal(46, 0.0883883476483185);
            out_.dxfInt(79, 0);
        }
        out_.dxfInt(98, 0);  // no seed points
        out_.dxfString(1001, "ACAD");
        out_.dxfReal(1010, 0.0);
        out_.dxfReal(1020, 0.0);
        out_.dxfInt(1030, 0);
    }
    void geometry(const TextGeom& g, const Attr& a) {
        // Left/baseline text stands at its position; any other alignment
        // at its alignment point.
        const bool aligned = g.hAlign != 0 || g.vAlign != 0;
        const Vec3& ap = aligned ? g.alignPoint : g.position;
        entityHead("TEXT", a);
        out_.dxfString(100, "AcDbText");
        out_.coord(10, g.position.x, g.position.y, g.position.z);
        out_.dxfReal(40, g.height);
        out_.dxfString(1, enc_(g.text));
        out_.dxfReal(50, degrees(tame(g.rotation)));
        out_.dxfReal(41, g.widthFactor);
        if (g.oblique != 0.0) out_.dxfReal(51, g.oblique);
        out_.dxfString(7, textStyle(g.style));
        out_.dxfInt(71, 0);
        out_.dxfInt(72, g.hAlign);
        out_.coord(11, ap.x, ap.y, ap.z);
        out_.dxfString(100, "AcDbText");
        out_.dxfInt(73, g.vAlign);
    }
    /// The name a text's style is written under: its own where the style
    /// table has it, else the standard style (a reference to a style the
    /// file does not hold is an error to other readers).
    std::string textStyle(const std::string& name) {
        if (!name.empty() && !equalsNoCase(name, "Standard")) {
            for (const auto& r : d_.keptRecords())
                if (r.table == "STYLE" && equalsNoCase(r.name, name))
                    return std::string(enc_(r.name));
        }
        return "Standard";
    }
    void geometry(const InsertGeom& g, const Attr& a) {
        const bool array = g.columns != 1 || g.rows != 1;
        entityHead("INSERT", a);
        out_.dxfString(100, array ? "AcDbMInsertBlock" : "AcDbBlockReference");
        out_.dxfString(2, enc_(g.block));
        out_.coord(10, g.position.x, g.position.y, g.position.z);
        // Scales are written only when not 1, the rotation
        // only when not 0, as files written before had them.
        if (g.xScale != 1.0 || g.yScale != 1.0 || g.zScale != 1.0) {
            out_.dxfReal(41, g.xScale);
            out_.dxfReal(42, g.yScale);
            out_.dxfReal(43, g.zScale);
        }
        const double rotation = tame(g.rotation) * kRadToDeg;
        if (rotation != 0.0) out_.dxfReal(50, rotation);
        if (array) {
            out_.dxfInt(70, g.columns);
            out_.dxfInt(71, g.rows);
        }
        if (g.columnSpacing != 0.0 || g.rowSpacing != 0.0) {
            out_.dxfReal(44, g.columnSpacing);
            out_.dxfReal(45, g.rowSpacing);
        }
    }

    /// Entries: (name, handle) pairs, the names as strings or views.
    template <class Entries>
    void dictionary(std::uint64_t h, std::uint64_t owner, const Entries& entries) {
        dictionaryHead(h, owner);
        for (const auto& [name, target] : entries) dictionaryEntry(name, target);
        keptEntries(h);
    }
    void dictionaryHead(std::uint64_t h, std::uint64_t owner) {
        out_.record("DICTIONARY", h, owner);
        out_.dxfString(100, "AcDbDictionary");
        out_.dxfInt(281, 1);
    }
    void dictionaryEntry(std::string_view name, std::uint64_t target) {
        out_.dxfString(3, enc_(name));
        out_.handleCode(350, target);
    }
    /// The kept objects a dictionary listed in the file.
    void keptEntries(std::uint64_t h) {
        for (const auto& k : d_.keptObjects())
            if (k.listedIn == h && !k.listedAs.empty() && !dropped_.count(k.handle))
                dictionaryEntry(k.listedAs, k.handle);
    }

    /// An object kept from a file, under its own handle.
    void keptObject(const KeptObject& k) {
        out_.setContext(k.handle);
        out_.dxfString(0, k.kind);
        const bool dictionary = k.kind == "DICTIONARY" || k.kind == "ACDBDICTIONARYWDFLT";
        const auto& ps = k.pairs;
        for (std::size_t i = 0; i < ps.size(); ++i) {
            // A dictionary's entry for an object that was dropped goes too.
            std::uint64_t target = 0;
            if (dictionary && !dropped_.empty() && ps[i].code == 3 && i + 1 < ps.size() &&
                (ps[i + 1].code == 350 || ps[i + 1].code == 360) &&
                dxf::parseHandle(ps[i + 1].value, target) && dropped_.count(target)) {
                ++i;
                continue;
            }
            keptPair(ps[i]);
        }
    }

    void xrecord(const AcDbXrecord& x, std::uint64_t h, std::uint64_t owner) {
        out_.setContext(h);
        out_.record("XRECORD", h, owner);
        out_.dxfString(100, "AcDbXrecord");
        out_.dxfInt(280, 1);
        for (const auto& item : x.items()) {
            const int c = item.code;
            const dxf::ValueKind kind = dxf::valueKind(c);
            if (!xrecordCode(c))
                throw DxfError("cannot save xrecord " + hexHandle(h) + ": group code " +
                               std::to_string(c) + " cannot be stored in it");
            switch (item.kind) {
                case XrecordItem::kText:
                    out_.dxfString(c, enc_(item.text));
                    break;
                case XrecordItem::kReal:
                    out_.dxfReal(c, item.real);
                    break;
                case XrecordItem::kInt:
                    if (kind == dxf::ValueKind::kReal) {
                        out_.dxfReal(c, static_cast<double>(item.integer));
                    } else {
                        code64(c, item.integer);
                    }
                    break;
                case XrecordItem::kPoint:
                    if ((c >= 10 && c <= 18) || (c >= 1010 && c <= 1018)) {
                        out_.coord(c, item.point.x, item.point.y, item.point.z);
                    } else {
                        out_.dxfReal(c, item.point.x);
                    }
                    break;
            }
        }
    }
    void code64(int c, std::int64_t v) { out_.dxfString(c, std::to_string(v)); }

    /// The group dictionary's entries in name order: a walk through tens of
    /// thousands of tree nodes all over memory. The names stay in the
    /// dictionary, which nothing changes meanwhile.
    using GroupEntries = std::vector<std::pair<std::string_view, std::uint64_t>>;
    GroupEntries groupEntries() const {
        GroupEntries entries;
        if (plan_.groupDict) {
            entries.reserve(plan_.groupDict->numEntries());
            plan_.groupDict->forEachEntry([&](const std::string& name, const AcDbObjectId& id) {
                entries.emplace_back(name, id.handle());
            });
        }
        return entries;
    }

    /// The group dictionary and its groups. Members no longer in the
    /// drawing (or left out of the file) are dropped, the others named by
    /// the handles they were written with.
    void groups(std::future<GroupEntries>& ahead) {
        const GroupEntries entries = ahead.valid() ? ahead.get() : groupEntries();
        // The entries' groups, found where their entries are written (each
        // a look-up in the object table and a visit to a group somewhere in
        // memory): none for an entry that names no group, or a group no
        // file can hold, which is left out.
        std::vector<const AcDbGroup*> groups(entries.size(), nullptr);
        dictionaryHead(plan_.group, plan_.root);
        const std::size_t per = pieceSize();
        inPieces(entries.size(), per, [&](Writer& w, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const auto [name, h] = entries[i];
                const auto* g = dynamic_cast<const AcDbGroup*>(findObject(d_, h));
                if (!g) continue;
                // Its extended data is all a group has that a file may not hold.
                if (!g->xDataFinite()) {
                    w.leftOutObjects_.push_back(h);
                    continue;
                }
                groups[i] = g;
                w.dictionaryEntry(name, h);
            }
        });
        keptEntries(plan_.group);
        if (std::none_of(groups.begin(), groups.end(), [](const AcDbGroup* g) { return g; }))
            return;
        // A member's handle in the file, found through its place in the
        // list; 0 when it is not written.
        std::vector<std::uint64_t> leftOut = leftOut_;
        std::sort(leftOut.begin(), leftOut.end());
        const auto writtenAs = [&](std::uint64_t h) -> std::uint64_t {
            const std::size_t i = d_.entityIndex(h);
            if (i == Drawing::npos || std::binary_search(leftOut.begin(), leftOut.end(), h))
                return 0;
            return plan_.modelHandles[i];
        };
        d_.entityIndex(0);  // the drawing settles its index of handles before threads read it
        inPieces(entries.size(), per, [&](Writer& w, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                if (groups[i]) w.group(*groups[i], entries[i].second, writtenAs);
        });
    }

    template <class WrittenAs>
    void group(const AcDbGroup& g, std::uint64_t h, const WrittenAs& writtenAs) {
        out_.setContext(h);
        out_.record("GROUP", h, plan_.group);
        out_.dxfString(100, "AcDbGroup");
        out_.dxfString(300, enc_(g.description()));
        out_.dxfInt(70, g.isAnonymous() ? 1 : 0);
        out_.dxfInt(71, g.isSelectable() ? 1 : 0);
        for (const auto& m : g.allEntityIds())
            if (const std::uint64_t w = writtenAs(m.handle())) out_.handleCode(340, w);
        XDataView x;
        for (std::size_t at = 0; g.nextXDataItem(at, x);) {
            if (x.code < 1000 || x.code > 1071) continue;
            switch (x.kind) {
                case XrecordItem::kText:
                    out_.dxfString(x.code, x.code <= 1009 ? enc_(x.text) : x.text);
                    break;
                case XrecordItem::kReal:
                    out_.dxfReal(x.code, x.real);
                    break;
                case XrecordItem::kInt:
                    code64(x.code, x.integer);
                    break;
                case XrecordItem::kPoint:
                    out_.coord(x.code, x.point.x, x.point.y, x.point.z);
                    break;
            }
        }
    }

    void objects(std::future<GroupEntries>& ahead) {
        out_.section("OBJECTS");
        dictionary(plan_.root, 0, plan_.rootEntries);
        groups(ahead);
        for (const auto& o : plan_.objects) {
            if (const auto* dict = dynamic_cast<const AcDbDictionary*>(o.object)) {
                std::vector<std::pair<std::string, std::uint64_t>> entries;
                for (const auto& [name, id] : dict->entries())
                    if (writableObject(d_, id.handle())) entries.emplace_back(name, id.handle());
                dictionary(o.handle, o.owner, entries);
            } else if (const auto* x = dynamic_cast<const AcDbXrecord*>(o.object)) {
                xrecord(*x, o.handle, o.owner);
            }
        }
        const auto& kept = d_.keptObjects();
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (keptAlive_[i]) keptObject(kept[i]);
        out_.dxfString(0, "ENDSEC");
    }

public:
    const std::vector<std::uint64_t>& leftOut() const { return leftOut_; }
    const std::vector<std::uint64_t>& leftOutObjects() const { return leftOutObjects_; }
    const std::vector<std::string>& leftOutVariables() const { return leftOutVariables_; }

private:
    const Drawing& d_;
    DxfOut& out_;
    DxfWriteOptions options_;
    std::unique_ptr<Settled> own_;  // the main writer's; none in a helper
    const Plan& plan_;
    const std::unordered_map<std::uint64_t, std::uint64_t>& remap_;
    const std::unordered_map<std::uint64_t, std::uint64_t>& layoutOf_;
    const std::vector<bool>& keptAlive_;
    const std::unordered_set<std::uint64_t>& dropped_;
    const std::unordered_map<std::uint64_t, std::uint64_t>& xdictOf_;
    std::vector<std::uint64_t> leftOut_;
    std::vector<std::uint64_t> leftOutObjects_;
    std::vector<std::string> leftOutVariables_;
    Encoder enc_;
    NameCache layers_, linetypes_;
    std::uint64_t handle_ = 0, owner_ = 0;  // of the entity being written
    bool paper_ = false;                    // it is in paper space
    std::uint64_t nextSub_ = 0;
};

}  // namespace

DxfSaveResult writeDxf(const Drawing& drawing, const std::string& path) {
    return writeDxf(drawing, path, DxfWriteOptions{});
}

DxfSaveResult writeDxf(const Drawing& drawing, const std::string& path,
                       const DxfWriteOptions& options) {
    if (path.empty()) throw DxfError("cannot save a drawing without a file name");
    try {
        FileReplacement file(path,
                             options.privateFile ? ReplaceMode::Private : ReplaceMode::FollowLinks);
        DxfSaveResult result;
        {
            DxfOut out(file, path);
            Writer writer(drawing, out, options);
            writer.write();
            out.finish();
            result.leftOut = writer.leftOut();
            result.leftOutObjects = writer.leftOutObjects();
            result.leftOutVariables = writer.leftOutVariables();
        }
        file.commit();
        return result;
    } catch (const FileWriteError& e) {
        throw DxfError(e.what());
    }
}

}  // namespace host
