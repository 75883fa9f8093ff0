// What an MTEXT covers, for picks, windows, snaps and the drawing's
// extents: its lines as wrapped at its width, each as high as its tallest
// characters, line spacing as it is drawn, placed by the attachment point
// and turned by its rotation. And what a TEXT's letters cover, for picks
// and its highlight. Widths are estimated from the heights (no font is at
// hand here): a capital's height times 0.8 for a narrow character, 1.4 for
// a wide (CJK) one.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "acdrawing/entity_geom.h"

namespace host {

namespace {

constexpr double kNarrow = 0.8, kWide = 1.4, kSpace = 0.5;
constexpr double kLineSpacing = 5.0 / 3.0;  // baseline to baseline, in text heights
constexpr double kDescent = 0.3;            // below the last baseline

/// The next character of UTF-8 text at i (advanced past it).
char32_t nextChar(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t v = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k)
        v = (v << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return v;
}

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x3FFFF);
}

/// A paragraph as widths to wrap: words (or single wide characters) with
/// the space before each, and its tallest height.
struct Word {
    double space = 0, width = 0;
};
struct Para {
    std::vector<Word> words;
    double height = 0;
};

/// The text's paragraphs with their formatting codes read: \P ends one,
/// \H changes the height, \S stacks (as its characters), the other codes
/// with an argument up to ';' and the toggles take no room.
struct Reader {
    double base, height;
    std::vector<Para> paras{1};
    double pendingSpace = 0;
    bool inWord = false;

    explicit Reader(double h) : base(h), height(h) { paras.back().height = h; }
    Para& para() { return paras.back(); }
    void glyph(double w, bool wide) {
        if (!inWord || wide || para().words.empty()) para().words.push_back({pendingSpace, 0});
        para().words.back().width += w * height;
        para().height = std::max(para().height, height);
        pendingSpace = 0;
        inWord = !wide;
    }
    void space() {
        pendingSpace += kSpace * height;
        inWord = false;
    }
    void heightCode(std::string_view arg) {
        const std::string a(arg);
        char* end = nullptr;
        const double v = std::strtod(a.c_str(), &end);
        if (end == a.c_str() || !std::isfinite(v) || v <= 0) return;
        height = (end < a.c_str() + a.size() && (*end == 'x' || *end == 'X')) ? height * v : v;
    }
    void code(std::string_view s, std::size_t& i);
    void read(std::string_view s);
};

void Reader::code(std::string_view s, std::size_t& i) {
    const char c = s[i++];
    const auto argument = [&] {
        const std::size_t semi = s.find(';', i);
        const std::string_view arg =
            s.substr(i, semi == std::string_view::npos ? std::string_view::npos : semi - i);
        i = semi == std::string_view::npos ? s.size() : semi + 1;
        return arg;
    };
    switch (c) {
        case 'P':
            paras.push_back({});
            para().height = height;
            inWord = false;
            pendingSpace = 0;
            break;
        case '~':
            space();
            break;
        case 'H':
            heightCode(argument());
            break;
        case 'S': {
            const std::string_view arg = argument();
            for (std::size_t k = 0; k < arg.size();)
                glyph(isWide(nextChar(arg, k)) ? kWide : kNarrow, false);
            break;
        }
        case 'f':
        case 'F':
        case 'C':
        case 'c':
        case 'W':
        case 'Q':
        case 'T':
        case 'A':
        case 'p':
            argument();
            break;
        case 'U':
            if (i < s.size() && s[i] == '+') i = std::min(s.size(), i + 5);
            glyph(kNarrow, false);
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            break;
        default:
            glyph(kNarrow, false);  // \\, \{, \} and the like: the character
            break;
    }
}

void Reader::read(std::string_view s) {
    std::vector<double> heights;  // restored at each closing brace
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            ++i;
            code(s, i);
        } else if (c == '{') {
            heights.push_back(height);
            ++i;
        } else if (c == '}') {
            if (!heights.empty()) {
                height = heights.back();
                heights.pop_back();
            }
            ++i;
        } else if (c == ' ') {
            space();
            ++i;
        } else if (c == '%' && i + 2 < s.size() && s[i + 1] == '%') {
            glyph(kNarrow, false);
            i += 3;
        } else {
            const char32_t ch = nextChar(s, i);
            glyph(isWide(ch) ? kWide : kNarrow, isWide(ch));
        }
    }
}

std::string mtextText(const KeptGeom& g) {
    std::string s;
    for (const auto& p : g.pairs) {
        if (p.code == 0) break;
        if (p.code == 3) s += p.value;
    }
    if (const std::string* last = g.find(1)) s += *last;
    return s;
}

}  // namespace

std::array<Vec3, 4> mtextCorners(const KeptGeom& g) {
    double h = g.real(40, 2.5);
    if (!(h > 0) || !std::isfinite(h)) h = 2.5;
    const double wrap = std::max(0.0, std::isfinite(g.real(41, 0)) ? g.real(41, 0) : 0.0);
    Reader r(h);
    r.read(mtextText(g));
    // Lines as wrapped, each with its height; the widest line.
    std::vector<double> lineHeights;
    double widest = 0;
    for (const Para& p : r.paras) {
        double x = 0;
        lineHeights.push_back(p.height);
        for (const Word& w : p.words) {
            if (wrap > 0 && x > 0 && x + w.space + w.width > wrap * (1 + 1e-9)) {
                widest = std::max(widest, x);
                lineHeights.push_back(p.height);
                x = w.width;
            } else {
                x += w.space + w.width;
            }
        }
        widest = std::max(widest, x);
    }
    double spacing = g.real(44, 1.0);
    if (!(spacing > 0) || !std::isfinite(spacing)) spacing = 1.0;
    spacing = std::clamp(spacing, 0.25, 4.0);
    const bool exactly = static_cast<int>(g.real(73, 1)) == 2;
    double depth = lineHeights.front();
    for (std::size_t i = 1; i < lineHeights.size(); ++i)
        depth += kLineSpacing * spacing * (exactly ? h : std::max(lineHeights[i], h));
    const double width = std::max(wrap, widest);
    const double total = depth + kDescent * lineHeights.back();
    const int attach = static_cast<int>(std::clamp(g.real(71, 1.0), 1.0, 9.0));
    const double left = -width * ((attach - 1) % 3) / 2.0;
    const int row = (attach - 1) / 3;
    const double top = row == 0 ? 0 : row == 1 ? depth / 2 : depth;
    double rotation = g.real(50) * std::acos(-1.0) / 180.0;
    if (g.find(11)) rotation = std::atan2(g.real(21), g.real(11));
    const double c = std::cos(rotation), s = std::sin(rotation);
    const double x0 = g.real(10), y0 = g.real(20);
    const auto place = [&](double x, double y) {
        return Vec3{x0 + x * c - y * s, y0 + x * s + y * c, 0};
    };
    return {place(left, top), place(left + width, top), place(left + width, top - total),
            place(left, top - total)};
}

namespace {
/// Whether p lies within the (convex) outline q.
bool inside(const std::array<Vec3, 4>& q, const Vec3& p) {
    // On the inner side of every edge of the (convex) rectangle.
    int sign = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec3& a = q[i];
        const Vec3& b = q[(i + 1) % 4];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const int here = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (here == 0) continue;
        if (sign != 0 && here != sign) return false;
        sign = here;
    }
    return true;
}
}  // namespace

bool insideMtext(const KeptGeom& g, const Vec3& p) { return inside(mtextCorners(g), p); }

std::array<Vec3, 4> textCorners(const TextGeom& t) {
    const double h = t.height > 0 && std::isfinite(t.height) ? t.height : 2.5;
    double width = 0;
    for (std::size_t i = 0; i < t.text.size();) {
        const char32_t c = nextChar(t.text, i);
        width += (c == U' ' ? kSpace : isWide(c) ? kWide : kNarrow) * h;
    }
    const double factor = t.widthFactor > 0 && std::isfinite(t.widthFactor) ? t.widthFactor : 1;
    width *= factor;
    // Where the baseline starts and which way it runs.
    Vec3 origin = t.position;
    double angle = t.rotation;
    double x0 = 0, y0 = 0;
    const bool byAlignPoint = t.hAlign != 0 || t.vAlign != 0;
    if (t.hAlign == 3 || t.hAlign == 5) {  // aligned, fit: from the first point to the second
        const double dx = t.alignPoint.x - t.position.x, dy = t.alignPoint.y - t.position.y;
        if (std::hypot(dx, dy) > 0) {
            width = std::hypot(dx, dy);
            angle = std::atan2(dy, dx);
        }
    } else if (byAlignPoint) {
        origin = t.alignPoint;
        x0 = t.hAlign == 1 || t.hAlign == 4 ? -width / 2 : t.hAlign == 2 ? -width : 0;
        y0 = t.hAlign == 4 || t.vAlign == 2 ? -h / 2 : t.vAlign == 3 ? -h : 0;
    }
    if (!std::isfinite(angle)) angle = 0;
    const double c = std::cos(angle), s = std::sin(angle);
    const auto at = [&](double x, double y) {
        return Vec3{origin.x + x * c - y * s, origin.y + x * s + y * c, 0};
    };
    return {at(x0, y0 + h), at(x0, y0), at(x0 + width, y0), at(x0 + width, y0 + h)};
}

bool insideText(const TextGeom& t, const Vec3& p) { return inside(textCorners(t), p); }

}  // namespace host
