// User input: values typed at prompts, points with object
// snap and ortho, keywords and entity picks.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <utility>

#include "acdrawing/entity_geom.h"
#include "achost/host.h"
#include "osnap.h"
#include "text_util.h"

namespace host {

// ------------------------------------------------------------------ values

namespace {
/// A number as strtod reads it, the spaces and tabs around it left out;
/// nullopt unless it is all a finite number.
std::optional<double> realOf(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (t.empty()) return std::nullopt;
    // The common number ("-12.5", "3e4") without strtod's copy and locale;
    // anything else (a sign +, hexadecimal, other white space) as before.
    double v = 0;
    if (const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        r.ec == std::errc() && r.ptr == t.data() + t.size())
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    const std::string copy(t);
    char* end = nullptr;
    v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}
}  // namespace

std::optional<double> parseReal(const std::string& text) { return realOf(text); }
std::optional<ads_point> parsePoint(const std::string& text) {
    // Two or three numbers between commas.
    ads_point p;
    std::size_t begin = 0;
    for (int i = 0;; ++i) {
        const std::size_t comma = text.find(',', begin);
        if (i == 3) return std::nullopt;
        auto v = realOf(std::string_view(text).substr(begin, comma - begin));
        if (!v) return std::nullopt;
        p[i] = *v;
        if (comma == std::string::npos) return i >= 1 ? std::optional<ads_point>(p) : std::nullopt;
        begin = comma + 1;
    }
}

std::string formatReal(double v) {
    std::string s;
    appendReal(s, v);
    return s;
}

namespace {
/// "%.4f" of v where the quick way is certain (see appendReal), into at
/// least 16 bytes at p; nullptr where it is not.
char* quickReal(char* p, double v) {
    // "%.4f" rounds the exact v * 10000 to a whole number. Below 2^40 the
    // product as computed is within 2^-14 of the exact one, so unless it
    // lies that close to a half it rounds to the same number: written here
    // without the general fixed-point formatter.
    const double scaled = v * 10000.0;
    if (!(std::fabs(scaled) < 0x1p40)) return nullptr;
    // To the nearest whole number, ties to even, as nearbyint in the
    // default rounding mode: below 2^51 adding 1.5 * 2^52 leaves no fraction.
    const double rounded = (scaled + 0x1.8p52) - 0x1.8p52;
    if (!(std::fabs(std::fabs(scaled - rounded) - 0.5) > 0x1p-12)) return nullptr;
    const auto n = static_cast<std::int64_t>(std::fabs(rounded));
    if (n != 0 && v < 0) *p++ = '-';              // "-0.0000" is shown as 0
    p = std::to_chars(p, p + 10, n / 10000).ptr;  // below 2^40 / 10^4: 9 digits at most
    const auto frac = static_cast<int>(n % 10000);
    p[0] = '.';
    p[1] = static_cast<char>('0' + frac / 1000);
    p[2] = static_cast<char>('0' + frac / 100 % 10);
    p[3] = static_cast<char>('0' + frac / 10 % 10);
    p[4] = static_cast<char>('0' + frac % 10);
    return p + 5;
}
}  // namespace

void appendReal(std::string& out, double v) {
    char quick[16];
    if (const char* end = quickReal(quick, v)) {
        out.append(quick, static_cast<std::size_t>(end - quick));
        return;
    }
    // As "%.4f" writes it: a double has at most 309 digits before the point.
    char buf[16 + std::numeric_limits<double>::max_exponent10 + 4];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    const std::string_view written(buf, static_cast<std::size_t>(r.ptr - buf));
    out += written == "-0.0000" ? std::string_view("0.0000") : written;
}

std::string formatPoint(const ads_point& p) {
    std::string s;
    appendPoint(s, p);
    return s;
}

char* putQuickReal(char* at, double v) { return quickReal(at, v); }

char* putQuickPoint(char* at, const ads_point& p) {
    *at++ = '(';
    if (!(at = quickReal(at, p.x))) return nullptr;
    *at++ = ',';
    if (!(at = quickReal(at, p.y))) return nullptr;
    if (std::fabs(p.z) >= 0.00005) {
        *at++ = ',';
        if (!(at = quickReal(at, p.z))) return nullptr;
    }
    *at++ = ')';
    return at;
}

void appendPoint(std::string& out, const ads_point& p) {
    // The common point in one piece: "(x,y)" or "(x,y,z)".
    char quick[kQuickPoint];
    if (const char* end = putQuickPoint(quick, p)) {
        out.append(quick, static_cast<std::size_t>(end - quick));
        return;
    }
    out += '(';
    appendReal(out, p.x);
    out += ',';
    appendReal(out, p.y);
    if (std::fabs(p.z) >= 0.00005) {
        out += ',';
        appendReal(out, p.z);
    }
    out += ')';
}

// ------------------------------------------------------------------ input

void Host::expect(Awaiting::Kind kind, const ads_point* base, Awaiting::Band band) {
    awaiting_ = Awaiting{};
    awaiting_.kind = kind;
    if (base) {
        awaiting_.hasBase = true;
        awaiting_.baseX = base->x;
        awaiting_.baseY = base->y;
        awaiting_.band = band;
        awaiting_.ortho = band == Awaiting::Line;
    }
}

std::string Host::readLine(const std::string& what) {
    const Awaiting awaited = awaiting_;
    awaiting_ = Awaiting{};
    auto line = nextInput(awaited);
    if (!line)
        throw ScriptError(input_->where() + ": input ran out while the host waited for " + what);
    return *line;
}

std::optional<std::string> Host::nextInput(const Awaiting& what) {
    for (;;) {
        if (!typedByMenu_.empty()) {
            std::string line = std::move(typedByMenu_.front());
            typedByMenu_.pop_front();
            return line;
        }
        auto line = nextInputLine(what);
        if (!line) return line;
        const std::string_view t = trimmed(*line);
        if (equalsNoCase(t, "<F8>")) {
            toggleOrtho();
            continue;
        }
        if (equalsNoCase(t, "<F3>")) {
            toggleSnap();
            continue;
        }
        const bool gesture = t.size() > 8 && equalsNoCase(t.substr(0, 7), "<view+ ");
        if ((gesture || (t.size() > 7 && equalsNoCase(t.substr(0, 6), "<view "))) &&
            t.back() == '>') {
            const std::size_t from = gesture ? 7 : 6;
            std::string error;
            if (!showView(std::string(t.substr(from, t.size() - from - 1)), error, gesture)) {
                if (!input_->interactive()) misfit(std::string(t), error);
                message(error);
            }
            continue;
        }
        // A dialog has menus of its own (its "menu" word); the menu bar is
        // out of reach while it is up.
        if (what.kind != Awaiting::Dialog && t.size() > 9 &&
            equalsNoCase(t.substr(0, 9), "menupick ")) {
            const std::string picked(t);
            std::string error;
            const MenuItem* item = menus_.pickable(picked.substr(9), &error);
            if (!item) {
                if (!input_->interactive()) throw ScriptError(input_->where() + ": " + error);
                message("The " + error + ".");
                continue;
            }
            writeTranscript(picked + "\n");
            if (item->greyed) {  // a greyed item does nothing
                message("The menu item " + trim(picked.substr(9)) + " is not available now.");
                continue;
            }
            for (auto& l : MenuModel::macroLines(item->command)) typedByMenu_.push_back(l);
            // A menu pick cancels what is going on, as its ^C^C says.
            if (what.kind != Awaiting::Command) return std::string("ESC");
            continue;
        }
        return line;
    }
}

bool Host::showView(const std::string& numbers, std::string& error, bool remember) {
    double v[5] = {};
    std::size_t begin = 0;
    for (int i = 0; i < 5; ++i) {
        const std::size_t comma = numbers.find(',', begin);
        if ((comma == std::string::npos) != (i == 4)) break;
        const auto n = realOf(std::string_view(numbers).substr(begin, comma - begin));
        if (!n) break;
        v[i] = *n;
        begin = comma + 1;
        if (i == 4) {
            if (!(v[2] > 0) || !(v[3] > 0) || !(v[4] >= 1) || v[4] > 1e6) break;
            if (remember) rememberView();
            drawing_->setView(View{{v[0], v[1], 0}, v[2], v[3]});
            screenHeight_ = static_cast<int>(v[4]);
            return true;
        }
    }
    error = "a view as the window shows it: <view X,Y,HEIGHT,ASPECT,PIXELS>";
    return false;
}

void Host::toggleOrtho() {
    resbuf rb;
    rb.restype = RTSHORT;
    rb.resval.rint = static_cast<short>(orthoOn() ? 0 : 1);
    setVar("ORTHOMODE", rb);
    message(rb.resval.rint ? "<Ortho on>" : "<Ortho off>");
}

void Host::toggleSnap() {
    // Bit 16384 of OSMODE suspends the running snaps without losing them.
    resbuf rb;
    if (!getVar("OSMODE", rb) || rb.restype != RTSHORT) return;
    rb.resval.rint = static_cast<short>(rb.resval.rint ^ 16384);
    setVar("OSMODE", rb);
    message((rb.resval.rint & 16384) ? "<Osnap off>" : "<Osnap on>");
}

Host::Answer Host::readAnswer(const std::string& what) {
    Answer a;
    a.line = readLine(what);
    a.text = trim(a.line);
    writeTranscript(a.text);
    writeTranscript("\n");
    a.cancelled = isEsc(a.text);
    if (a.cancelled) print("*Cancel*\n");
    return a;
}

void Host::misfit(const std::string& line, const std::string& what) const {
    throw ScriptError(input_->where() + ": \"" + line + "\" does not fit: the host waited for " +
                      what);
}

void Host::rejectLine(const std::string& line, const std::string& what,
                      const std::string& message) {
    if (!input_->interactive()) misfit(line, what);
    if (!message.empty()) print(message + "\n");
}

namespace {

// Object snap overrides typed before a point.
int overrideMode(const std::string& word) {
    // Each begins with a letter or an underscore (a point never does).
    if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_'))
        return 0;
    static const std::pair<const char*, int> kOverrides[] = {
        {"END", kSnapEnd}, {"MID", kSnapMid}, {"CEN", kSnapCen}, {"QUA", kSnapQua},
        {"INT", kSnapInt}, {"PER", kSnapPer}, {"NEA", kSnapNea}};
    std::string w = toUpperAscii(word);
    if (!w.empty() && w[0] == '_') w = w.substr(1);
    for (const auto& [name, bit] : kOverrides)
        if (w == name) return bit;
    return 0;
}

}  // namespace

Host::PointText Host::interpretPoint(const std::string& text, const ads_point* base, bool snap,
                                     ads_point& out, bool ortho) {
    std::string t = trim(text);
    int override = 0;
    const std::size_t space = t.find(' ');
    const std::string first = t.substr(0, space);
    if (const int m = overrideMode(first)) {
        const std::string rest = space == std::string::npos ? std::string() : trim(t.substr(space));
        if (rest.empty()) {
            // "_end" alone holds for the next point; "end" alone may be a keyword.
            if (first[0] != '_' || !snap) return PointText::NotAPoint;
            overrideSnap_ = m;
            return PointText::OverrideOnly;
        }
        override = m;
        t = rest;
    }
    if (!override) override = overrideSnap_;
    const bool picked = t.rfind("pick ", 0) == 0;
    auto p = parsePoint(picked ? t.substr(5) : t);
    if (!p) return PointText::NotAPoint;
    overrideSnap_ = 0;
    out = *p;
    if (!snap) return PointText::Point;
    // The aperture hangs on the drawing's extents: found only to snap.
    const auto aperture = [&] { return aperture_ * unitsPerPixel(); };
    const Vec3 at{p->x, p->y, 0};
    const Vec3 from = base ? Vec3{base->x, base->y, 0} : Vec3{};
    if (override) {
        // An override snaps typed and picked points alike, once.
        auto s = snapPoint(*drawing_, at, override, aperture(), base ? &from : nullptr);
        if (!s) {
            message("No object snap point found near " + formatPoint(*p) + ".");
            if (!input_->interactive())
                misfit(text, "a point an object snap finds (within the aperture)");
            return PointText::Refused;  // a person tries again
        }
        out = ads_point{s->x, s->y, 0};
        return PointText::Point;
    }
    if (!picked) return PointText::Point;  // typed coordinates never snap
    if (const int modes = runningOsnap()) {
        if (auto s = snapPoint(*drawing_, at, modes, aperture(), base ? &from : nullptr)) {
            out = ads_point{s->x, s->y, 0};
            return PointText::Point;  // the snap wins over ortho
        }
    }
    if (ortho && orthoOn() && base) {
        if (std::fabs(out.x - base->x) >= std::fabs(out.y - base->y))
            out.y = base->y;
        else
            out.x = base->x;
    }
    return PointText::Point;
}

std::optional<Host::SnapMark> Host::snapMark(double x, double y, const ads_point* base) {
    const int modes = overrideSnap_ ? overrideSnap_ : runningOsnap();
    if (!modes) return std::nullopt;
    const double aperture = aperture_ * unitsPerPixel();
    const Vec3 at{x, y, 0};
    const Vec3 from = base ? Vec3{base->x, base->y, 0} : Vec3{};
    const Vec3* fromP = base ? &from : nullptr;
    const auto s = snapPoint(*drawing_, at, modes, aperture, fromP);
    if (!s) return std::nullopt;
    // Which of the modes found it: the first that finds the same point.
    static const struct {
        int bit;
        SnapMark::Glyph glyph;
        const char* name;
    } kMarks[] = {{kSnapEnd, SnapMark::Square, "Endpoint"},
                  {kSnapMid, SnapMark::Triangle, "Midpoint"},
                  {kSnapCen, SnapMark::Circle, "Center"},
                  {kSnapNod, SnapMark::Node, "Node"},
                  {kSnapQua, SnapMark::Diamond, "Quadrant"},
                  {kSnapInt, SnapMark::Cross, "Intersection"},
                  {kSnapIns, SnapMark::Insertion, "Insertion"},
                  {kSnapPer, SnapMark::Perpendicular, "Perpendicular"},
                  {kSnapTan, SnapMark::Tangent, "Tangent"},
                  {kSnapNea, SnapMark::Hourglass, "Nearest"}};
    SnapMark mark;
    mark.x = s->x;
    mark.y = s->y;
    mark.name = "Object snap";
    for (const auto& m : kMarks) {
        if (!(modes & m.bit)) continue;
        const auto one = snapPoint(*drawing_, at, m.bit, aperture, fromP);
        if (one && one->x == s->x && one->y == s->y) {
            mark.glyph = m.glyph;
            mark.name = m.name;
            break;
        }
    }
    return mark;
}

int Host::getPoint(const ads_point* base, std::string_view prompt, ads_point& result) {
    print(prompt);
    const std::string what = "a point (x,y, pick x,y, an empty line for Enter, or ESC)";
    for (;;) {
        expect(Awaiting::Point, base);
        const Answer answer = readAnswer(what);
        if (answer.cancelled) {
            overrideSnap_ = 0;
            return RTCAN;
        }
        const std::string& line = answer.line;
        const std::string& t = answer.text;
        if (t.empty()) {
            overrideSnap_ = 0;
            return RTNONE;
        }
        if (!keywords_.empty()) {
            for (const auto& k : keywords_)
                if (equalsNoCase(k, t)) return RTKWORD;
        }
        switch (interpretPoint(t, base, true, result)) {
            case PointText::Point:
                return RTNORM;
            case PointText::OverrideOnly:
                print("of ");
                continue;
            case PointText::Refused:
                print(prompt);
                continue;
            case PointText::NotAPoint:
                break;
        }
        rejectLine(line, what, "Invalid point.");
        print(prompt);
    }
}

void Host::initGet(int flags, const std::string& keywords) {
    initGetFlags_ = flags;
    keywords_.clear();
    std::istringstream in(keywords);
    std::string k;
    while (in >> k) keywords_.push_back(k);
}

int Host::getKword(const std::string& prompt, std::string& result) {
    const auto keywords = keywords_;
    const int flags = initGetFlags_;
    keywords_.clear();
    initGetFlags_ = 0;
    print(prompt);
    std::string list;
    for (const auto& k : keywords) list += (list.empty() ? "" : " ") + k;
    const std::string what = "a keyword (" + list + ") or ESC";
    for (;;) {
        const Answer answer = readAnswer(what);
        if (answer.cancelled) return RTCAN;
        const std::string& line = answer.line;
        const std::string& t = answer.text;
        if (t.empty()) {
            if (flags & RSG_NONULL) {
                print("\nPlease enter one of the keywords: ");
                continue;
            }
            result.clear();
            return RTNONE;
        }
        // The whole keyword, or a prefix that picks one keyword only.
        std::string match;
        int count = 0;
        for (const auto& k : keywords) {
            if (equalsNoCase(k, t)) {
                match = k;
                count = 1;
                break;
            }
            if (k.size() > t.size() && equalsNoCase(k.substr(0, t.size()), t)) {
                match = k;
                ++count;
            }
        }
        if (count == 1) {
            result = match;
            return RTNORM;
        }
        rejectLine(line, what, "Invalid option keyword.");
        print(prompt);
    }
}

int Host::getString(const std::string& prompt, std::string& result) {
    print(prompt);
    const Answer answer = readAnswer("a text, an empty line or ESC");
    if (answer.cancelled) return RTCAN;
    result = answer.text;
    return RTNORM;
}

int Host::getReal(const std::string& prompt, double& result) {
    const std::string what = "a number, an empty line or ESC";
    print(prompt);
    for (;;) {
        const Answer answer = readAnswer(what);
        if (answer.cancelled) return RTCAN;
        if (answer.text.empty()) return RTNONE;
        if (const auto v = parseReal(answer.text)) {
            result = *v;
            return RTNORM;
        }
        rejectLine(answer.line, what, "Requires numeric value.");
        print(prompt);
    }
}

int Host::entSel(const std::string& prompt, ads_name& entity, ads_point& picked) {
    const std::string what = "an entity pick (x,y) or ESC";
    print(prompt);
    for (;;) {
        expect(Awaiting::Entity);
        const Answer answer = readAnswer(what);
        if (answer.cancelled) return RTCAN;
        const std::string& line = answer.line;
        const std::string& t = answer.text;
        if (t.empty()) return RTNONE;
        auto p = parsePoint(t);
        if (!p) {
            rejectLine(line, what, "Invalid selection.");
            print(prompt);
            continue;
        }
        // Pick box: on a screen, PICKBOX pixels of it; in a script run a
        // hundredth of the drawing's size, at least one unit.
        double box = 1.0;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        if (screenHeight_ > 0)
            box = std::max(1, pickbox_) * unitsPerPixel();
        else if (drawing_->extents(minX, minY, maxX, maxY))
            box = std::max(1.0, 0.01 * std::hypot(maxX - minX, maxY - minY));
        const Entity* best = drawing_->findEntity(pickEntity(*p, box));
        if (!best) {
            print("Nothing found.\n");
            print(prompt);
            continue;
        }
        entity.handle = best->handle;
        entity.drawing = reinterpret_cast<std::uintptr_t>(drawing_.get());
        picked = *p;
        return RTNORM;
    }
}

}  // namespace host

namespace host {

std::uint64_t Host::pickEntity(const ads_point& p, double box) const {
    const Vec3 q{p.x, p.y, 0};
    std::uint64_t best = 0;
    double bestD = box;
    std::size_t bestAt = Drawing::npos;
    for (const auto h : drawing_->entitiesNear(p.x - box, p.y - box, p.x + box, p.y + box)) {
        const std::size_t at = drawing_->entityIndex(h);
        if (at == Drawing::npos) continue;
        const double d = entityDistance(std::as_const(*drawing_).entities()[at], q);
        // Ties go to the entity made last, as they always have.
        if (d < bestD || (d == bestD && (best == 0 || at > bestAt))) {
            bestD = d;
            best = h;
            bestAt = at;
        }
    }
    return best;
}

double Host::unitsPerPixel() const {
    // The view is shown as high as the screen's drawing area, or 1200
    // pixels high without one.
    double height = 0;
    if (const auto& v = drawing_->view()) {
        height = v->height;
    } else {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        if (drawing_->extents(minX, minY, maxX, maxY))
            height = std::max(maxY - minY, (maxX - minX) / 1.5) * 1.1;
    }
    if (!(height > 0) || !std::isfinite(height)) height = 297;
    return height / (screenHeight_ > 0 ? screenHeight_ : 1200.0);
}

}  // namespace host
