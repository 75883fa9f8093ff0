#include "acdrawing/entity_transform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "acdrawing/dimension.h"
#include "acdrawing/drawing.h"
#include "angles.h"

namespace host {

namespace {

/// Where the direction at angle `angle` points after the map.
double mappedAngle(const Affine& m, double angle) {
    const Vec3 v = m.applyLinear({std::cos(angle), std::sin(angle), 0});
    return std::atan2(v.y, v.x);
}

/// An anticlockwise sweep from start to end, mapped: a reflection turns it
/// round, so the images of the ends change places.
void mapSweep(const Affine& m, double& start, double& end) {
    const bool full = std::fabs(end - start) >= kTwoPi - 1e-12;
    double s = mappedAngle(m, start), e = mappedAngle(m, end);
    if (m.reflects()) std::swap(s, e);
    if (full) {
        e = s + kTwoPi;
    }
    start = full ? s : normAngle(s);
    end = full ? e : normAngle(e);
}

void mapArcGeom(ArcGeom& g, const Affine& m) {
    g.centre = m.apply(g.centre);
    g.radius *= m.lengthScale();
    mapSweep(m, g.startAngle, g.endAngle);
}

void mapPolyline(LwPolylineGeom& g, const Affine& m) {
    const double s = m.lengthScale();
    for (auto& v : g.vertices) {
        const Vec3 p = m.apply({v.x, v.y, 0});
        v.x = p.x;
        v.y = p.y;
        if (m.reflects()) v.bulge = -v.bulge;
        v.startWidth *= s;
        v.endWidth *= s;
    }
    g.constantWidth *= s;
}

void mapHatch(HatchGeom& g, const Affine& m) {
    for (auto& loop : g.loops)
        for (auto& edge : loop) {
            if (auto* l = std::get_if<HatchLineEdge>(&edge)) {
                l->a = m.apply(l->a);
                l->b = m.apply(l->b);
            } else if (auto* a = std::get_if<HatchArcEdge>(&edge)) {
                a->centre = m.apply(a->centre);
                a->radius *= m.lengthScale();
                // A clockwise edge holds the angles of its mirror image.
                double s = a->counterClockwise ? a->startAngle : -a->endAngle;
                double e = a->counterClockwise ? a->endAngle : -a->startAngle;
                mapSweep(m, s, e);
                a->startAngle = s;
                a->endAngle = e;
                a->counterClockwise = true;
            }
        }
    const double turnDeg = m.turn() * 180.0 / M_PI;
    g.patternAngle = std::fmod(g.patternAngle + turnDeg + 360.0, 360.0);
    g.patternScale *= m.lengthScale();
    for (auto& pl : g.patternLines) {
        const Vec3 base = m.apply({pl.baseX, pl.baseY, 0});
        const Vec3 off = m.applyLinear({pl.offsetX, pl.offsetY, 0});
        pl.baseX = base.x;
        pl.baseY = base.y;
        pl.offsetX = off.x;
        pl.offsetY = off.y;
        pl.angle = std::fmod(pl.angle + turnDeg + 360.0, 360.0);
        for (auto& dash : pl.dashes) dash *= m.lengthScale();
    }
}

void mapInsert(InsertGeom& g, const Affine& m, const TransformOptions& options) {
    g.position = m.apply(g.position);
    const double s = m.lengthScale();
    g.xScale *= s;
    g.yScale *= s;
    g.zScale *= s;
    g.columnSpacing *= s;
    g.rowSpacing *= s;
    if (m.reflects()) {
        // The block's x axis is reversed: R(turn of the image of -x) diag(-sx, sy).
        g.rotation = normAngle(mappedAngle(m, g.rotation + M_PI));
        g.xScale = -g.xScale;
    } else {
        g.rotation = normAngle(g.rotation + m.turn());
    }
    for (auto& at : g.attribs) transformText(at.text, m, options);
}

std::optional<double> number(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string text(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

/// The pairs' points (codes 10..18 with their 20..28) mapped: by the whole
/// map, or for the codes in `vectors` by its linear part only.
void mapPointPairs(KeptGeom& k, const Affine& m, std::initializer_list<int> vectors) {
    auto& p = k.pairs;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int code = p[i].code;
        if (code < 10 || code > 18) continue;
        std::size_t j = i + 1;
        while (j < p.size() && p[j].code != code + 10 && p[j].code != 0) ++j;
        if (j >= p.size() || p[j].code != code + 10) continue;
        const auto x = number(p[i].value), y = number(p[j].value);
        if (!x || !y) continue;
        bool vector = false;
        for (int v : vectors) vector = vector || v == code;
        const Vec3 q = vector ? m.applyLinear({*x, *y, 0}) : m.apply({*x, *y, 0});
        p[i].value = text(q.x);
        p[j].value = text(q.y);
    }
}

void scaleCodes(KeptGeom& k, double s, std::initializer_list<int> codes) {
    for (auto& pair : k.pairs)
        for (int c : codes)
            if (pair.code == c)
                if (const auto v = number(pair.value)) pair.value = text(*v * s);
}

}  // namespace

Affine Affine::translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }

Affine Affine::rotation(const Vec3& base, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {c, -s, s, c, base.x - c * base.x + s * base.y, base.y - s * base.x - c * base.y};
}

Affine Affine::scaling(const Vec3& base, double f) {
    return {f, 0, 0, f, base.x * (1 - f), base.y * (1 - f)};
}

Affine Affine::mirror(const Vec3& p, const Vec3& q) {
    const double phi = std::atan2(q.y - p.y, q.x - p.x);
    const double c = std::cos(2 * phi), s = std::sin(2 * phi);
    // Reflection in the line through the origin at phi, moved to p.
    Affine m{c, s, s, -c, 0, 0};
    m.tx = p.x - (m.a * p.x + m.b * p.y);
    m.ty = p.y - (m.c * p.x + m.d * p.y);
    return m;
}

Affine Affine::placement(const Vec3& position, double sx, double sy, double rotation) {
    const double c = std::cos(rotation), s = std::sin(rotation);
    return {c * sx, -s * sy, s * sx, c * sy, position.x, position.y};
}

Affine Affine::after(const Affine& f) const {
    return {a * f.a + b * f.c, a * f.b + b * f.d,        c * f.a + d * f.c,
            c * f.b + d * f.d, a * f.tx + b * f.ty + tx, c * f.tx + d * f.ty + ty};
}

bool Affine::keepsShapes() const {
    // The columns are perpendicular and of one length.
    const double l1 = std::hypot(a, c), l2 = std::hypot(b, d);
    const double tol = 1e-9 * std::max({l1, l2, 1e-300});
    return std::fabs(l1 - l2) <= tol && std::fabs(a * b + c * d) <= tol * std::max(l1, l2) &&
           l1 > 0;
}

double Affine::lengthScale() const { return std::hypot(a, c); }

double Affine::turn() const { return std::atan2(c, a); }

namespace {

/// A reflected text with its letters mirrored: of the two ways the
/// flags can draw the mirror image of its letters (flipped along the
/// baseline or across it, turned to fit), the one turned least.
void mirrorLetters(TextGeom& t, const Affine& m) {
    const bool backward = (t.generation & TextGeom::kBackward) != 0;
    const bool upsideDown = (t.generation & TextGeom::kUpsideDown) != 0;
    const double c = std::cos(t.rotation), s = std::sin(t.rotation);
    // The directions the letters run along and stand up in, mapped.
    const Vec3 x = m.applyLinear({backward ? -c : c, backward ? -s : s, 0});
    const Vec3 y = m.applyLinear({upsideDown ? s : -s, upsideDown ? -c : c, 0});
    struct Way {
        double rotation;
        bool backward, upsideDown;
    };
    auto way = [&](bool back) {
        const Vec3 dir = back ? Vec3{-x.x, -x.y, 0} : x;
        // Up is the baseline turned a quarter anticlockwise unless flipped.
        const bool flipped = -dir.y * y.x + dir.x * y.y < 0;
        return Way{normAngle(std::atan2(dir.y, dir.x)), back, flipped};
    };
    const Way a = way(true), b = way(false);
    auto turned = [&](const Way& w) {
        return std::fabs(std::remainder(w.rotation - t.rotation, 2 * M_PI));
    };
    const Way w = turned(b) < turned(a) - 1e-9 ? b : a;
    // Aligned and fit texts run from their first point to their second:
    // read backwards, they run the other way.
    if ((t.hAlign == 3 || t.hAlign == 5) && w.backward != backward)
        std::swap(t.position, t.alignPoint);
    t.rotation = w.rotation;
    t.generation = (t.generation & ~(TextGeom::kBackward | TextGeom::kUpsideDown)) |
                   (w.backward ? TextGeom::kBackward : 0) |
                   (w.upsideDown ? TextGeom::kUpsideDown : 0);
}

}  // namespace

void transformText(TextGeom& t, const Affine& m, const TransformOptions& options) {
    const bool aligned = t.hAlign != 0 || t.vAlign != 0;
    t.position = m.apply(t.position);
    t.alignPoint = m.apply(t.alignPoint);
    t.height *= m.lengthScale();
    if (!m.reflects()) {
        t.rotation = normAngle(t.rotation + m.turn());
        return;
    }
    if (options.mirrorText) {
        mirrorLetters(t, m);
        return;
    }
    // The mirror image's baseline runs along u, its up along v, a frame
    // that reads backwards. It is read left to right again by turning one
    // of them round: the one that leaves the baseline running rightwards
    // (upwards when it is vertical); the justification turns with it, so
    // that the text fills the mirrored box.
    const Vec3 u = m.applyLinear({std::cos(t.rotation), std::sin(t.rotation), 0});
    const bool keepU = u.x > 1e-12 || (std::fabs(u.x) <= 1e-12 && u.y > 0);
    if (keepU) {
        t.rotation = normAngle(std::atan2(u.y, u.x));
        // Up is turned round: baseline and top change places.
        if (t.hAlign == 3 || t.hAlign == 5) {
            // Aligned and fit texts fill their baseline: it stays.
        } else if (t.vAlign == 0 || t.vAlign == 1) {
            if (!aligned) t.alignPoint = t.position;
            t.vAlign = 3;
        } else if (t.vAlign == 3) {
            t.vAlign = 1;
        }
    } else {
        t.rotation = normAngle(std::atan2(-u.y, -u.x));
        if (t.hAlign == 3 || t.hAlign == 5) {
            std::swap(t.position, t.alignPoint);
        } else if (t.hAlign == 0 || t.hAlign == 2) {
            if (!aligned) t.alignPoint = t.position;
            t.hAlign = 2 - t.hAlign;
        }
    }
    if (t.hAlign == 0 && t.vAlign == 0) t.position = t.alignPoint;
}

bool transformKept(KeptGeom& k, const Affine& m) {
    const bool moveOnly = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1;
    const std::string& kind = k.kind;
    if (kind == "POINT" || kind == "SOLID" || kind == "TRACE" || kind == "LEADER" ||
        kind == "3DFACE" || kind == "XLINE" || kind == "RAY") {
        mapPointPairs(k, m,
                      kind == "XLINE" || kind == "RAY" ? std::initializer_list<int>{11}
                                                       : std::initializer_list<int>{});
        return true;
    }
    if (kind == "DIMENSION") return transformDimension(k, m);  // its block is made again
    if (kind == "MTEXT") {
        if (!m.keepsShapes()) return false;
        // The direction vector (11) carries the rotation; one is written
        // whenever the text had only an angle (50).
        bool hasDirection = false;
        double angle = 0;
        for (const auto& p : k.pairs) {
            if (p.code == 11) hasDirection = true;
            if (p.code == 50) angle = number(p.value).value_or(0) * M_PI / 180.0;
        }
        if (!hasDirection && !moveOnly) {
            std::erase_if(k.pairs, [](const DxfPair& p) { return p.code == 50; });
            k.pairs.push_back({11, text(std::cos(angle))});
            k.pairs.push_back({21, text(std::sin(angle))});
            k.pairs.push_back({31, "0"});
        }
        mapPointPairs(k, m, {11});
        if (m.reflects()) {
            // Kept reading left to right: the direction turned round where
            // it would run leftwards.
            for (std::size_t i = 0; i + 1 < k.pairs.size(); ++i)
                if (k.pairs[i].code == 11 && k.pairs[i + 1].code == 21) {
                    const double x = number(k.pairs[i].value).value_or(1);
                    const double y = number(k.pairs[i + 1].value).value_or(0);
                    if (x < -1e-12 || (std::fabs(x) <= 1e-12 && y < 0)) {
                        k.pairs[i].value = text(-x);
                        k.pairs[i + 1].value = text(-y);
                    }
                }
        }
        scaleCodes(k, m.lengthScale(), {40, 41, 43, 46});
        return true;
    }
    if (kind == "ELLIPSE") {
        if (!m.keepsShapes()) return false;
        mapPointPairs(k, m, {11});
        if (m.reflects()) {
            // Parameter t lands where -t was: the sweep turns round.
            double s = 0, e = kTwoPi;
            for (const auto& p : k.pairs) {
                if (p.code == 41) s = number(p.value).value_or(0);
                if (p.code == 42) e = number(p.value).value_or(kTwoPi);
            }
            const bool full = std::fabs(e - s) >= kTwoPi - 1e-9;
            const double ns = full ? 0 : normAngle(-e), ne = full ? kTwoPi : normAngle(-s);
            for (auto& p : k.pairs) {
                if (p.code == 41) p.value = text(ns);
                if (p.code == 42) p.value = text(ne);
            }
        }
        return true;
    }
    if (moveOnly) {
        // Whatever the kind, its positions move with it.
        const bool vector11 = kind == "ELLIPSE" || kind == "MTEXT";
        mapPointPairs(k, m,
                      vector11 ? std::initializer_list<int>{11} : std::initializer_list<int>{});
        return true;
    }
    return false;
}

bool transformGeometry(Geometry& g, const Affine& m, const TransformOptions& options) {
    const bool shapes = m.keepsShapes();
    return visitGeom(
        [&](auto& v) -> bool {
            using G = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<G, LineGeom>) {
                v.a = m.apply(v.a);
                v.b = m.apply(v.b);
                return true;
            } else if constexpr (std::is_same_v<G, ArcGeom>) {
                if (!shapes) return false;
                mapArcGeom(v, m);
                return true;
            } else if constexpr (std::is_same_v<G, CircleGeom>) {
                if (!shapes) return false;
                v.centre = m.apply(v.centre);
                v.radius *= m.lengthScale();
                return true;
            } else if constexpr (std::is_same_v<G, LwPolylineGeom>) {
                if (!shapes) {
                    for (const auto& vx : v.vertices)
                        if (vx.bulge != 0) return false;
                }
                mapPolyline(v, m);
                return true;
            } else if constexpr (std::is_same_v<G, HatchGeom>) {
                if (!shapes) return false;
                mapHatch(v, m);
                return true;
            } else if constexpr (std::is_same_v<G, TextGeom>) {
                if (!shapes) return false;
                transformText(v, m, options);
                return true;
            } else if constexpr (std::is_same_v<G, InsertGeom>) {
                if (!shapes) return false;
                mapInsert(v, m, options);
                return true;
            } else {
                return transformKept(v, m);
            }
        },
        g);
}

bool transformEntity(Entity& e, const Affine& m, const TransformOptions& options) {
    // Every refusal leaves the entity as it was; a map that takes a number
    // beyond what a double holds is one (no file could keep the result).
    Geometry mapped = e.geom;
    if (!transformGeometry(mapped, m, options) || !isFinite(mapped)) return false;
    e.geom = std::move(mapped);
    return true;
}

}  // namespace host
