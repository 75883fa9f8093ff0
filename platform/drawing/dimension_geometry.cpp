// Dimensions: their definitions, measurements, texts and the blocks that
// show them, and their styles.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "acdrawing/dimension.h"

namespace host {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

struct P {
    double x = 0, y = 0;
};
P p2(const Vec3& v) { return {v.x, v.y}; }
Vec3 v3(P p) { return {p.x, p.y, 0}; }
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double k) { return {a.x * k, a.y * k}; }
double dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double len(P a) { return std::hypot(a.x, a.y); }
P perp(P a) { return {-a.y, a.x}; }
P dirOf(double angle) { return {std::cos(angle), std::sin(angle)}; }
P unit(P a, P fallback = {1, 0}) {
    const double l = len(a);
    return l > 1e-12 ? a * (1 / l) : fallback;
}
/// Angle in [0, 2pi).
double norm(double a) {
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    return a;
}
/// Anticlockwise sweep from a to b, in (0, 2pi]; a whole turn when equal.
double sweepFrom(double a, double b) {
    const double s = norm(b - a);
    return s < 1e-12 ? kTwoPi : s;
}
/// An angle for text along a direction that reads from left to right.
double readable(double a) {
    a = norm(a);
    if (a > kPi / 2 + 1e-9 && a <= 3 * kPi / 2 + 1e-9) a -= kPi;
    return a;
}

// ------------------------------------------------------------ the block

struct Maker {
    Block& block;
    void line(P a, P b) {
        Entity e;
        e.color = kColorByBlock;
        e.geom = LineGeom{v3(a), v3(b)};
        block.entities.push_back(std::move(e));
    }
    void arc(P centre, double radius, double start, double end) {
        Entity e;
        e.color = kColorByBlock;
        e.geom = ArcGeom{v3(centre), radius, norm(start), norm(end)};
        block.entities.push_back(std::move(e));
    }
    /// A closed filled arrowhead with its tip at tip and its tail towards
    /// `back` (a unit vector), as a SOLID.
    void arrow(P tip, P back, double size) {
        const P base = tip + back * size;
        const P side = perp(back) * (size / 6);
        const P c1 = base + side, c2 = base - side;
        KeptGeom g;
        g.kind = "SOLID";
        g.pairs = {{100, "AcDbTrace"}};
        auto corner = [&](int code, P p) {
            g.pairs.push_back({code, dxfNumber(p.x)});
            g.pairs.push_back({code + 10, dxfNumber(p.y)});
            g.pairs.push_back({code + 20, "0"});
        };
        corner(10, tip);
        corner(11, c1);
        corner(12, c2);
        corner(13, c2);
        Entity e;
        e.color = kColorByBlock;
        e.geom = std::move(g);
        block.entities.push_back(std::move(e));
    }
    /// Text standing at `at` by its justification (72, 73 of a TEXT).
    void text(P at, double height, double rotation, const std::string& s, int h, int v) {
        TextGeom t;
        t.position = v3(at);
        t.alignPoint = v3(at);
        t.height = height;
        t.rotation = rotation;
        t.text = s;
        t.hAlign = h;
        t.vAlign = v;
        Entity e;
        e.color = kColorByBlock;
        e.geom = std::move(t);
        block.entities.push_back(std::move(e));
    }
};

/// Width of a dimension's text estimated from its characters (the block is
/// made without a font at hand): for where a text beside a leader has its
/// middle.
double textWidth(const std::string& s, double height) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "%%") == 0 && i + 2 < s.size()) {
            i += 2;  // %%c, %%d, %%p: one character
        }
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++chars;
    }
    return static_cast<double>(chars) * height * 0.8;
}

/// An extension line along the unit direction e from vertex-side distance
/// `from` (where the feature is) to the dimension line at distance `to`.
void extensionAlong(Maker& m, P vertex, P e, double near, double far, double r, double exo,
                    double exe) {
    if (r > far + exo)
        m.line(vertex + e * (far + exo), vertex + e * (r + exe));
    else if (r < near - exo)
        m.line(vertex + e * (near - exo), vertex + e * std::max(r - exe, 0.0));
}

void linearBlock(DimensionDef& d, Maker& m) {
    const DimStyle& s = d.style;
    const double k = s.scale > 0 ? s.scale : 1.0;
    const P a = p2(d.p13), b = p2(d.p14);
    const P u = d.kind == DimKind::Aligned ? unit(b - a) : dirOf(d.angle);
    const P n = perp(u);
    const P loc = p2(d.p10);
    const P f1 = a + n * dot(loc - a, n), f2 = b + n * dot(loc - b, n);
    for (auto [o, f] : {std::pair{a, f1}, std::pair{b, f2}}) {
        const double l = len(f - o);
        if (l < 1e-12) continue;
        const P e = (f - o) * (1 / l);
        m.line(l > s.exo * k ? o + e * (s.exo * k) : f, f + e * (s.exe * k));
    }
    d.p10 = v3(f2);  // 10 stands where the second extension line meets the dimension line
    const double l = len(f2 - f1);
    const P w = l > 1e-12 ? (f2 - f1) * (1 / l) : u;
    const double asz = s.asz * k;
    m.line(f1, f2);
    if (l >= 2 * asz) {
        m.arrow(f1, w, asz);
        m.arrow(f2, w * -1, asz);
    } else {
        // No room between the extension lines: the arrows stand outside.
        m.line(f1 - w * (2 * asz), f1);
        m.line(f2, f2 + w * (2 * asz));
        m.arrow(f1, w * -1, asz);
        m.arrow(f2, w, asz);
    }
    const double rot = readable(std::atan2(w.y, w.x));
    const P up = perp(dirOf(rot));
    const P mid = (f1 + f2) * 0.5 + up * ((s.gap + s.txt / 2) * k);
    d.p11 = v3(mid);
    m.text(mid, s.txt * k, d.textAngle.value_or(rot), dimText(d), 1, 2);
}

void radialBlock(DimensionDef& d, Maker& m) {
    const DimStyle& s = d.style;
    const double k = s.scale > 0 ? s.scale : 1.0;
    const bool diameter = d.kind == DimKind::Diameter;
    const P far = p2(d.p10), on = p2(d.p15);
    const P c = diameter ? (far + on) * 0.5 : far;
    const P dir = unit(on - c);
    const double asz = s.asz * k, h = s.txt * k, gap = s.gap * k;
    const std::string text = dimText(d);
    if (d.leader > 0) {
        // The text outside, at the end of a leader from the curve.
        const P loc = on + dir * d.leader;
        m.line(on, loc);
        m.arrow(on, dir, asz);
        if (diameter) {
            m.line(far, on);
            m.arrow(far, dir, asz);
        }
        const double side = dir.x >= 0 ? 1.0 : -1.0;
        const P at = loc + P{side * gap, 0};
        d.p11 = v3(at + P{side * textWidth(text, h) / 2, 0});
        m.text(at, h, d.textAngle.value_or(0.0), text, side > 0 ? 0 : 2, 2);
    } else {
        const P loc = on + dir * d.leader;
        m.line(diameter ? far : c, on);
        m.arrow(on, dir * -1, asz);
        if (diameter) m.arrow(far, dir, asz);
        const double rot = readable(std::atan2(dir.y, dir.x));
        const P mid = loc + perp(dirOf(rot)) * (gap + h / 2);
        d.p11 = v3(mid);
        m.text(mid, h, d.textAngle.value_or(rot), text, 1, 2);
    }
}

void angularBlock(DimensionDef& d, Maker& m) {
    const DimStyle& s = d.style;
    const double k = s.scale > 0 ? s.scale : 1.0;
    P v, at;
    P e1, e2;
    double n1 = 0, f1 = 0, n2 = 0, f2 = 0;  // where each side's feature lies along it
    if (d.kind == DimKind::Angular3) {
        v = p2(d.p15);
        at = p2(d.p10);
        e1 = unit(p2(d.p13) - v);
        e2 = unit(p2(d.p14) - v);
        n1 = f1 = len(p2(d.p13) - v);
        n2 = f2 = len(p2(d.p14) - v);
    } else {
        const P a = p2(d.p13), b = p2(d.p14), c = p2(d.p15), q = p2(d.p10);
        e1 = unit(b - a);
        e2 = unit(q - c);
        const double den = e1.x * e2.y - e1.y * e2.x;
        v = std::fabs(den) > 1e-12 ? a + e1 * (((c - a).x * e2.y - (c - a).y * e2.x) / den) : a;
        at = p2(d.p16);
        const double ta = dot(a - v, e1), tb = dot(b - v, e1);
        const double tc = dot(c - v, e2), tq = dot(q - v, e2);
        n1 = std::min(ta, tb);
        f1 = std::max(ta, tb);
        n2 = std::min(tc, tq);
        f2 = std::max(tc, tq);
    }
    const double r = len(at - v);
    const double a1 = std::atan2(e1.y, e1.x), a2 = std::atan2(e2.y, e2.x);
    const double sweep = sweepFrom(a1, a2);
    const double asz = s.asz * k;
    extensionAlong(m, v, e1, n1, f1, r, s.exo * k, s.exe * k);
    extensionAlong(m, v, e2, n2, f2, r, s.exo * k, s.exe * k);
    m.arc(v, r, a1, a1 + sweep);
    const P t1 = perp(e1), t2 = perp(e2) * -1;  // along the arc, into the sweep
    if (r * sweep >= 2 * asz) {
        m.arrow(v + e1 * r, t1, asz);
        m.arrow(v + e2 * r, t2, asz);
    } else {
        m.arrow(v + e1 * r, t1 * -1, asz);
        m.arrow(v + e2 * r, t2 * -1, asz);
    }
    const double am = a1 + sweep / 2;
    const P mid = v + dirOf(am) * (r + (s.gap + s.txt / 2) * k);
    d.p11 = v3(mid);
    m.text(mid, s.txt * k, d.textAngle.value_or(readable(am - kPi / 2)), dimText(d), 1, 2);
}

// -------------------------------------------------------------- pairs

void putPoint(std::vector<DxfPair>& ps, int code, const Vec3& p) {
    ps.push_back({code, dxfNumber(p.x)});
    ps.push_back({code + 10, dxfNumber(p.y)});
    ps.push_back({code + 20, dxfNumber(p.z)});
}

Vec3 pointOf(const KeptGeom& g, int code) {
    return {g.real(code), g.real(code + 10), g.real(code + 20)};
}

const DimVar kDimVars[] = {
    {"DIMSCALE", 40, false}, {"DIMASZ", 41, false},  {"DIMEXO", 42, false},  {"DIMDLI", 43, false},
    {"DIMEXE", 44, false},   {"DIMTXT", 140, false}, {"DIMGAP", 147, false}, {"DIMDEC", 271, true},
};

}  // namespace

namespace {

/// The pairs' point of code x (with x + 10), if it has one.
std::optional<std::pair<std::size_t, std::size_t>> pointAt(const KeptGeom& g, int x) {
    for (std::size_t i = 0; i + 1 < g.pairs.size(); ++i) {
        if (g.pairs[i].code == 0) break;
        if (g.pairs[i].code == x && g.pairs[i + 1].code == x + 10) return std::pair{i, i + 1};
    }
    return std::nullopt;
}

void movePoint(KeptGeom& g, int x, const std::function<Vec3(const Vec3&)>& f) {
    auto at = pointAt(g, x);
    if (!at) return;
    const Vec3 q = f(Vec3{std::strtod(g.pairs[at->first].value.c_str(), nullptr),
                          std::strtod(g.pairs[at->second].value.c_str(), nullptr), 0});
    g.pairs[at->first].value = dxfNumber(q.x);
    g.pairs[at->second].value = dxfNumber(q.y);
}

constexpr int kDimPoints[] = {10, 11, 13, 14, 15, 16};

}  // namespace

bool transformDimension(KeptGeom& g, const Affine& m) {
    if (!m.keepsShapes()) return false;
    for (int code : kDimPoints) movePoint(g, code, [&](const Vec3& p) { return m.apply(p); });
    for (auto& p : g.pairs) {
        if (p.code == 0) break;
        if (p.code == 50 || p.code == 53) {
            const double a = std::strtod(p.value.c_str(), nullptr) * kPi / 180;
            const Vec3 dir = m.applyLinear({std::cos(a), std::sin(a), 0});
            p.value = dxfNumber(std::atan2(dir.y, dir.x) * 180 / kPi);
        } else if (p.code == 40) {
            p.value = dxfNumber(std::strtod(p.value.c_str(), nullptr) * m.lengthScale());
        }
    }
    if (m.reflects()) {
        // Anticlockwise from the first side to the second was the angle:
        // after a reflection the sides change places.
        const int type = static_cast<int>(g.real(70, 0)) & 7;
        auto swap = [&](int x, int y) {
            auto a = pointAt(g, x), b = pointAt(g, y);
            if (!a || !b) return;
            std::swap(g.pairs[a->first].value, g.pairs[b->first].value);
            std::swap(g.pairs[a->second].value, g.pairs[b->second].value);
        };
        if (type == 5) swap(13, 14);
        if (type == 2) {
            swap(13, 15);
            swap(14, 10);
        }
    }
    return true;
}

std::vector<Vec3> dimensionPoints(const KeptGeom& g) {
    std::vector<Vec3> pts;
    const int type = static_cast<int>(g.real(70, 0)) & 7;
    std::vector<int> codes;
    if (type <= 1)
        codes = {13, 14, 10};
    else if (type == 2)
        codes = {13, 14, 15, 10, 16};
    else if (type == 5)
        codes = {13, 14, 15, 10};
    else
        codes = {10, 15};
    for (int c : codes)
        if (pointAt(g, c)) pts.push_back(pointOf(g, c));
    return pts;
}

void stretchDimension(KeptGeom& g, const std::function<bool(const Vec3&)>& inside, double dx,
                      double dy) {
    for (int code : kDimPoints)
        movePoint(g, code, [&](const Vec3& p) {
            return inside(p) ? Vec3{p.x + dx, p.y + dy, p.z} : p;
        });
}

std::string dxfNumber(double v) {
    if (v == 0) return "0";  // and -0
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

const std::vector<DimVar>& dimVariables() {
    static const std::vector<DimVar> vars(std::begin(kDimVars), std::end(kDimVars));
    return vars;
}

double dimValue(const DimStyle& s, const std::string& name) {
    if (name == "DIMSCALE") return s.scale;
    if (name == "DIMASZ") return s.asz;
    if (name == "DIMEXO") return s.exo;
    if (name == "DIMDLI") return s.dli;
    if (name == "DIMEXE") return s.exe;
    if (name == "DIMTXT") return s.txt;
    if (name == "DIMGAP") return s.gap;
    if (name == "DIMDEC") return s.dec;
    return 0;
}

void setDimValue(DimStyle& s, const std::string& name, double v) {
    if (!std::isfinite(v)) return;
    if (name == "DIMSCALE") s.scale = v;
    if (name == "DIMASZ") s.asz = v;
    if (name == "DIMEXO") s.exo = v;
    if (name == "DIMDLI") s.dli = v;
    if (name == "DIMEXE") s.exe = v;
    if (name == "DIMTXT") s.txt = v;
    if (name == "DIMGAP") s.gap = v;
    if (name == "DIMDEC") s.dec = static_cast<int>(std::clamp(v, 0.0, 8.0));
}

DimStyle namedDimStyle(const Drawing& d, const std::string& name) {
    DimStyle s;
    s.name = name.empty() ? "Standard" : name;
    if (const KeptRecord* r = d.findKeptRecord("DIMSTYLE", s.name)) {
        s.name = r->name;
        for (const auto& p : r->pairs)
            for (const auto& v : kDimVars)
                if (p.code == v.code) {
                    char* end = nullptr;
                    const double x = std::strtod(p.value.c_str(), &end);
                    if (end != p.value.c_str()) setDimValue(s, v.name, x);
                }
    }
    return s;
}

DimStyle currentDimStyle(const Drawing& d) {
    std::string name = "Standard";
    if (auto v = d.headerVar("DIMSTYLE"); v && std::holds_alternative<std::string>(*v))
        if (!std::get<std::string>(*v).empty()) name = std::get<std::string>(*v);
    DimStyle s = namedDimStyle(d, name);
    for (const auto& var : kDimVars) {
        auto v = d.headerVar(var.name);
        if (!v) continue;
        if (std::holds_alternative<double>(*v))
            setDimValue(s, var.name, std::get<double>(*v));
        else if (std::holds_alternative<int>(*v))
            setDimValue(s, var.name, std::get<int>(*v));
    }
    return s;
}

std::vector<DxfPair> dimStyleRecordPairs(const DimStyle& s) {
    std::vector<DxfPair> pairs{{2, s.name}, {70, "0"}};
    for (const auto& v : kDimVars)
        pairs.push_back({v.code, v.integer ? std::to_string(static_cast<int>(dimValue(s, v.name)))
                                           : dxfNumber(dimValue(s, v.name))});
    // Text above the dimension line, along it, in decimal units.
    pairs.push_back({73, "0"});
    pairs.push_back({74, "0"});
    pairs.push_back({77, "1"});
    pairs.push_back({277, "2"});
    return pairs;
}

void saveDimStyle(Drawing& d, const DimStyle& s) {
    d.setKeptRecord(KeptRecord{"DIMSTYLE", s.name, dimStyleRecordPairs(s)});
}

std::vector<std::string> dimStyleNames(const Drawing& d) {
    std::vector<std::string> names{"Standard"};
    for (const auto& r : d.keptRecords())
        if (r.table == "DIMSTYLE" && !equalsNoCase(r.name, "Standard")) names.push_back(r.name);
    return names;
}

DimensionDef linearDimension(const Vec3& a, const Vec3& b, const Vec3& loc, double angle) {
    DimensionDef d;
    d.kind = DimKind::Rotated;
    d.angle = angle;
    d.p13 = a;
    d.p14 = b;
    const P n = perp(dirOf(angle));
    d.p10 = v3(p2(b) + n * dot(p2(loc) - p2(b), n));
    return d;
}

DimensionDef alignedDimension(const Vec3& a, const Vec3& b, const Vec3& loc) {
    DimensionDef d;
    d.kind = DimKind::Aligned;
    d.p13 = a;
    d.p14 = b;
    const P n = perp(unit(p2(b) - p2(a)));
    d.p10 = v3(p2(b) + n * dot(p2(loc) - p2(b), n));
    return d;
}

DimensionDef radialDimension(const Vec3& centre, double radius, const Vec3& loc, bool diameter) {
    DimensionDef d;
    d.kind = diameter ? DimKind::Diameter : DimKind::Radius;
    const P c = p2(centre);
    const P dir = unit(p2(loc) - c);
    d.p15 = v3(c + dir * radius);
    d.p10 = diameter ? v3(c - dir * radius) : centre;
    d.leader = len(p2(loc) - c) - radius;
    return d;
}

DimensionDef angularDimension3(const Vec3& vertex, const Vec3& p1, const Vec3& p2v,
                               const Vec3& loc) {
    DimensionDef d;
    d.kind = DimKind::Angular3;
    const P v = p2(vertex);
    const double a1 = std::atan2(p1.y - v.y, p1.x - v.x), a2 = std::atan2(p2v.y - v.y, p2v.x - v.x);
    const double al = std::atan2(loc.y - v.y, loc.x - v.x);
    const bool inside = sweepFrom(a1, al) <= sweepFrom(a1, a2);
    d.p15 = vertex;
    d.p13 = inside ? p1 : p2v;
    d.p14 = inside ? p2v : p1;
    d.p10 = loc;
    return d;
}

std::optional<DimensionDef> angularDimension2(const LineGeom& first, const LineGeom& second,
                                              const Vec3& loc) {
    const P a = p2(first.a), b = p2(first.b), c = p2(second.a), q = p2(second.b);
    const P u1 = unit(b - a, {0, 0}), u2 = unit(q - c, {0, 0});
    const double den = u1.x * u2.y - u1.y * u2.x;
    if (len(u1) == 0 || len(u2) == 0 || std::fabs(den) < 1e-9) return std::nullopt;
    const P v = a + u1 * (((c - a).x * u2.y - (c - a).y * u2.x) / den);
    // The four rays from the vertex, by angle; loc lies between two that
    // follow each other, one of each line.
    struct Ray {
        double angle;
        int line;
        P dir;
    };
    std::vector<Ray> rays;
    for (int line = 0; line < 2; ++line)
        for (double sign : {1.0, -1.0}) {
            const P dir = (line == 0 ? u1 : u2) * sign;
            rays.push_back({norm(std::atan2(dir.y, dir.x)), line, dir});
        }
    std::sort(rays.begin(), rays.end(),
              [](const Ray& x, const Ray& y) { return x.angle < y.angle; });
    const double al = norm(std::atan2(loc.y - v.y, loc.x - v.x));
    std::size_t i = 3;
    for (std::size_t j = 0; j < 4; ++j)
        if (sweepFrom(rays[j].angle, al) < sweepFrom(rays[j].angle, rays[(j + 1) % 4].angle)) {
            i = j;
            break;
        }
    const Ray& start = rays[i];
    const Ray& end = rays[(i + 1) % 4];
    const LineGeom& l1 = start.line == 0 ? first : second;
    const LineGeom& l2 = end.line == 0 ? first : second;
    DimensionDef d;
    d.kind = DimKind::Angular;
    const bool along1 = dot(p2(l1.b) - p2(l1.a), start.dir) > 0;
    d.p13 = along1 ? l1.a : l1.b;
    d.p14 = along1 ? l1.b : l1.a;
    const bool along2 = dot(p2(l2.b) - p2(l2.a), end.dir) > 0;
    d.p15 = along2 ? l2.a : l2.b;
    d.p10 = along2 ? l2.b : l2.a;
    d.p16 = loc;
    return d;
}

double dimMeasurement(const DimensionDef& d) {
    switch (d.kind) {
        case DimKind::Rotated:
            return std::fabs(dot(p2(d.p14) - p2(d.p13), dirOf(d.angle)));
        case DimKind::Aligned:
            return len(p2(d.p14) - p2(d.p13));
        case DimKind::Radius:
        case DimKind::Diameter:
            return len(p2(d.p15) - p2(d.p10));
        case DimKind::Angular: {
            const P e1 = p2(d.p14) - p2(d.p13), e2 = p2(d.p10) - p2(d.p15);
            return sweepFrom(std::atan2(e1.y, e1.x), std::atan2(e2.y, e2.x)) * 180 / kPi;
        }
        case DimKind::Angular3: {
            const P e1 = p2(d.p13) - p2(d.p15), e2 = p2(d.p14) - p2(d.p15);
            return sweepFrom(std::atan2(e1.y, e1.x), std::atan2(e2.y, e2.x)) * 180 / kPi;
        }
    }
    return 0;
}

std::string dimText(const DimensionDef& d) {
    const int dec = std::clamp(d.style.dec, 0, 8);
    double v = dimMeasurement(d);
    const double step = std::pow(10.0, dec);
    v = std::round(v * step) / step;
    if (v == 0) v = 0;  // no "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", dec, v);
    std::string value = buf;
    if (d.kind == DimKind::Radius) value = "R" + value;
    if (d.kind == DimKind::Diameter) value = "%%c" + value;
    if (d.kind == DimKind::Angular || d.kind == DimKind::Angular3) value += "%%d";
    if (d.text.empty()) return value;
    std::string out = d.text;
    if (auto at = out.find("<>"); at != std::string::npos) out.replace(at, 2, value);
    return out;
}

Block dimensionBlock(DimensionDef& d) {
    Block b;
    b.name = d.block;
    b.flags = 1;
    Maker m{b};
    switch (d.kind) {
        case DimKind::Rotated:
        case DimKind::Aligned:
            linearBlock(d, m);
            break;
        case DimKind::Radius:
        case DimKind::Diameter:
            radialBlock(d, m);
            break;
        case DimKind::Angular:
        case DimKind::Angular3:
            angularBlock(d, m);
            break;
    }
    return b;
}

KeptGeom dimensionGeom(const DimensionDef& d) {
    KeptGeom g;
    g.kind = "DIMENSION";
    auto& ps = g.pairs;
    ps.push_back({100, "AcDbDimension"});
    ps.push_back({2, d.block});
    putPoint(ps, 10, d.p10);
    putPoint(ps, 11, d.p11);
    ps.push_back({70, std::to_string(static_cast<int>(d.kind) | 32)});
    ps.push_back({71, "5"});
    ps.push_back({42, dxfNumber(dimMeasurement(d))});
    if (!d.text.empty()) ps.push_back({1, d.text});
    if (d.textAngle) ps.push_back({53, dxfNumber(*d.textAngle * 180 / kPi)});
    ps.push_back({3, d.style.name});
    switch (d.kind) {
        case DimKind::Rotated:
        case DimKind::Aligned:
            ps.push_back({100, "AcDbAlignedDimension"});
            putPoint(ps, 13, d.p13);
            putPoint(ps, 14, d.p14);
            if (d.kind == DimKind::Rotated) {
                ps.push_back({50, dxfNumber(d.angle * 180 / kPi)});
                ps.push_back({100, "AcDbRotatedDimension"});
            } else {
                // The direction it measures along, for readers that
                // measure every linear kind by its angle.
                ps.push_back(
                    {50, dxfNumber(std::atan2(d.p14.y - d.p13.y, d.p14.x - d.p13.x) * 180 / kPi)});
            }
            break;
        case DimKind::Angular:
            ps.push_back({100, "AcDb2LineAngularDimension"});
            putPoint(ps, 13, d.p13);
            putPoint(ps, 14, d.p14);
            putPoint(ps, 15, d.p15);
            putPoint(ps, 16, d.p16);
            break;
        case DimKind::Diameter:
        case DimKind::Radius:
            ps.push_back({100, d.kind == DimKind::Radius ? "AcDbRadialDimension"
                                                         : "AcDbDiametricDimension"});
            putPoint(ps, 15, d.p15);
            ps.push_back({40, dxfNumber(d.leader)});
            break;
        case DimKind::Angular3:
            ps.push_back({100, "AcDb3PointAngularDimension"});
            putPoint(ps, 13, d.p13);
            putPoint(ps, 14, d.p14);
            putPoint(ps, 15, d.p15);
            break;
    }
    return g;
}

std::vector<DxfPair> dimStyleXdata(const DimStyle& s) {
    std::vector<DxfPair> x{{1001, "ACAD"}, {1000, "DSTYLE"}, {1002, "{"}};
    for (const auto& v : kDimVars) {
        x.push_back({1070, std::to_string(v.code)});
        if (v.integer)
            x.push_back({1070, std::to_string(static_cast<int>(dimValue(s, v.name)))});
        else
            x.push_back({1040, dxfNumber(dimValue(s, v.name))});
    }
    x.push_back({1002, "}"});
    return x;
}

std::optional<DimensionDef> readDimension(const Drawing& drawing, const Entity& e) {
    const auto* g = geomIf<KeptGeom>(e.geom);
    if (!g || g->kind != "DIMENSION") return std::nullopt;
    const int type = static_cast<int>(g->real(70, 0)) & 7;
    if (type > 5) return std::nullopt;
    DimensionDef d;
    d.kind = static_cast<DimKind>(type);
    d.p10 = pointOf(*g, 10);
    d.p11 = pointOf(*g, 11);
    d.p13 = pointOf(*g, 13);
    d.p14 = pointOf(*g, 14);
    d.p15 = pointOf(*g, 15);
    d.p16 = pointOf(*g, 16);
    d.angle = g->real(50, 0) * kPi / 180;
    d.leader = g->real(40, 0);
    if (const std::string* t = g->find(1)) d.text = *t;
    if (g->find(53)) d.textAngle = g->real(53) * kPi / 180;
    if (const std::string* b = g->find(2)) d.block = *b;
    d.style = entityDimStyle(drawing, e);
    return d;
}

DimStyle entityDimStyle(const Drawing& drawing, const Entity& e) {
    const auto* g = geomIf<KeptGeom>(e.geom);
    const std::string* name = g ? g->find(3) : nullptr;
    DimStyle style = namedDimStyle(drawing, name ? *name : std::string("Standard"));
    // Overrides of the style (ACAD DSTYLE): pairs of a code and its value.
    const auto& xd = e.xdata();
    bool acad = false, inList = false;
    for (std::size_t i = 0; i < xd.size(); ++i) {
        const DxfPair& p = xd[i];
        if (p.code == 1001) {
            acad = p.value == "ACAD";
            inList = false;
        } else if (acad && p.code == 1002) {
            inList = p.value == "{";
        } else if (acad && inList && p.code == 1070 && i + 1 < xd.size()) {
            const int code = std::atoi(p.value.c_str());
            const DxfPair& val = xd[++i];
            for (const auto& v : kDimVars)
                if (v.code == code)
                    setDimValue(style, v.name, std::strtod(val.value.c_str(), nullptr));
        }
    }
    return style;
}

std::string freshDimensionBlockName(const Drawing& d) {
    for (std::size_t n = d.blocks().size();; ++n) {
        std::string name = "*D" + std::to_string(n);
        if (!d.findBlock(name)) return name;
    }
}

std::uint64_t addDimension(Drawing& d, DimensionDef def) {
    def.block = freshDimensionBlockName(d);
    Block b = dimensionBlock(def);
    Entity e;
    const Layer* layer = d.findLayer(d.currentLayer());
    e.layer = Name(layer ? layer->name : d.currentLayer());
    e.color = static_cast<std::int16_t>(d.currentColor());
    e.geom = dimensionGeom(def);
    for (auto& p : dimStyleXdata(def.style)) e.extras.addXdata(std::move(p));
    if (!isFinite(e.geom)) return 0;
    for (const auto& be : b.entities)
        if (!isFinite(be.geom)) return 0;
    d.setBlock(std::move(b));
    return d.addEntityRaw(std::move(e)).handle;
}

bool regenerateDimension(Drawing& d, Entity& e, bool ownBlock) {
    auto def = readDimension(d, e);
    if (!def) return false;
    if (ownBlock || def->block.empty()) def->block = freshDimensionBlockName(d);
    Block b = dimensionBlock(*def);
    for (const auto& be : b.entities)
        if (!isFinite(be.geom)) return false;
    // The pairs of the entity stay as they were but for its block, its
    // text's middle and its measurement.
    auto& g = geomGet<KeptGeom>(e.geom);
    auto set = [&](int code, const std::string& value) {
        for (auto& p : g.pairs) {
            if (p.code == 0) break;
            if (p.code == code) {
                p.value = value;
                return;
            }
        }
    };
    set(2, def->block);
    set(10, dxfNumber(def->p10.x));
    set(20, dxfNumber(def->p10.y));
    set(11, dxfNumber(def->p11.x));
    set(21, dxfNumber(def->p11.y));
    set(42, dxfNumber(dimMeasurement(*def)));
    d.setBlock(std::move(b));
    return true;
}

}  // namespace host
