#include "curve_geom.h"

#include <algorithm>
#include <cmath>

#include "acdrawing/dxf_geom.h"

namespace host {

namespace {

constexpr double kTwoPi = 2 * M_PI;

double arcSweep(const ArcGeom& g) {
    const double s = normalAngle(g.endAngle - g.startAngle);
    return s == 0 ? kTwoPi : s;
}

std::size_t segmentCount(const LwPolylineGeom& g) {
    const std::size_t n = g.vertices.size();
    if (n < 2) return 0;
    return n - 1 + (g.closed ? 1 : 0);
}

/// Segment i of a polyline: its ends, and its arc when it bulges.
struct PolySeg {
    Vec3 a, b;
    bool arc = false;
    Vec3 centre{};
    double radius = 0, start = 0, sweep = 0;  // sweep signed: negative clockwise
    double w0 = 0, w1 = 0;                    // widths at its ends
};

PolySeg polySeg(const LwPolylineGeom& g, std::size_t i) {
    const auto& v = g.vertices;
    const auto& p = v[i % v.size()];
    const auto& q = v[(i + 1) % v.size()];
    PolySeg s;
    s.a = {p.x, p.y, 0};
    s.b = {q.x, q.y, 0};
    s.w0 = p.startWidth;
    s.w1 = p.endWidth;
    dxf::BulgeArc arc;
    if (dxf::bulgeToArc(p.x, p.y, q.x, q.y, p.bulge, arc)) {
        s.arc = true;
        s.centre = {arc.cx, arc.cy, 0};
        s.radius = arc.radius;
        s.start = arc.startAngle;
        s.sweep = 4 * std::atan(p.bulge);
    }
    return s;
}

Vec3 segPoint(const PolySeg& s, double f) {
    if (!s.arc) return {s.a.x + (s.b.x - s.a.x) * f, s.a.y + (s.b.y - s.a.y) * f, 0};
    const double a = s.start + s.sweep * f;
    return {s.centre.x + s.radius * std::cos(a), s.centre.y + s.radius * std::sin(a), 0};
}

double segParam(const PolySeg& s, const Vec3& p) {
    if (!s.arc) {
        const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
        const double len2 = dx * dx + dy * dy;
        if (len2 == 0) return 0;
        return std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2, 0.0, 1.0);
    }
    const double ang = std::atan2(p.y - s.centre.y, p.x - s.centre.x);
    const double sweep = std::fabs(s.sweep);
    const double off = s.sweep > 0 ? normalAngle(ang - s.start) : normalAngle(s.start - ang);
    if (off <= sweep) return off / sweep;
    return (off - sweep) < (kTwoPi - off) ? 1.0 : 0.0;
}

double pointSegDist(const Vec3& p, const Vec3& a, const Vec3& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool onArcPiece(const ArcPiece& a, const Vec3& q) {
    return a.full || angleOnArc(std::atan2(q.y - a.centre.y, q.x - a.centre.x), a.start, a.end);
}

void addUnique(std::vector<Vec3>& out, const Vec3& p) {
    for (const auto& q : out)
        if (std::hypot(q.x - p.x, q.y - p.y) <= 1e-9 * std::max(1.0, std::hypot(p.x, p.y))) return;
    out.push_back(p);
}

}  // namespace

double normalAngle(double x) {
    x = std::fmod(x, kTwoPi);
    return x < 0 ? x + kTwoPi : x;
}

double pointDistance(const Vec3& a, const Vec3& b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool isCurve(const Entity& e) {
    if (holds<LineGeom>(e.geom) || holds<ArcGeom>(e.geom) || holds<CircleGeom>(e.geom)) return true;
    if (const auto* p = geomIf<LwPolylineGeom>(e.geom)) return segmentCount(*p) > 0;
    return false;
}

double curveEnd(const Entity& e) {
    if (holds<LineGeom>(e.geom)) return 1;
    if (const auto* a = geomIf<ArcGeom>(e.geom)) return arcSweep(*a);
    if (holds<CircleGeom>(e.geom)) return kTwoPi;
    if (const auto* p = geomIf<LwPolylineGeom>(e.geom))
        return static_cast<double>(segmentCount(*p));
    return 0;
}

bool curveClosed(const Entity& e) {
    if (holds<CircleGeom>(e.geom)) return true;
    if (const auto* p = geomIf<LwPolylineGeom>(e.geom)) return p->closed;
    return false;
}

Vec3 curvePoint(const Entity& e, double t) {
    if (const auto* l = geomIf<LineGeom>(e.geom))
        return {l->a.x + (l->b.x - l->a.x) * t, l->a.y + (l->b.y - l->a.y) * t, 0};
    if (const auto* a = geomIf<ArcGeom>(e.geom)) {
        const double ang = a->startAngle + t;
        return {a->centre.x + a->radius * std::cos(ang), a->centre.y + a->radius * std::sin(ang),
                0};
    }
    if (const auto* c = geomIf<CircleGeom>(e.geom))
        return {c->centre.x + c->radius * std::cos(t), c->centre.y + c->radius * std::sin(t), 0};
    if (const auto* p = geomIf<LwPolylineGeom>(e.geom)) {
        const std::size_t n = segmentCount(*p);
        if (n == 0) return {};
        t = std::clamp(t, 0.0, static_cast<double>(n));
        std::size_t i = std::min(static_cast<std::size_t>(t), n - 1);
        return segPoint(polySeg(*p, i), t - static_cast<double>(i));
    }
    return {};
}

double curveParam(const Entity& e, const Vec3& p) {
    if (const auto* l = geomIf<LineGeom>(e.geom)) {
        PolySeg s;
        s.a = l->a;
        s.b = l->b;
        return segParam(s, p);
    }
    if (const auto* a = geomIf<ArcGeom>(e.geom)) {
        const double off =
            normalAngle(std::atan2(p.y - a->centre.y, p.x - a->centre.x) - a->startAngle);
        const double sweep = arcSweep(*a);
        if (off <= sweep) return off;
        return (off - sweep) < (kTwoPi - off) ? sweep : 0.0;
    }
    if (const auto* c = geomIf<CircleGeom>(e.geom))
        return normalAngle(std::atan2(p.y - c->centre.y, p.x - c->centre.x));
    if (const auto* pl = geomIf<LwPolylineGeom>(e.geom)) {
        const std::size_t n = segmentCount(*pl);
        double best = 1e300, bestT = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const PolySeg s = polySeg(*pl, i);
            const double f = segParam(s, p);
            const double d = pointDistance(segPoint(s, f), p);
            if (d < best) {
                best = d;
                bestT = static_cast<double>(i) + f;
            }
        }
        return bestT;
    }
    return 0;
}

double curveLength(const Entity& e) {
    if (const auto* l = geomIf<LineGeom>(e.geom)) return pointDistance(l->a, l->b);
    if (const auto* a = geomIf<ArcGeom>(e.geom)) return a->radius * arcSweep(*a);
    if (const auto* c = geomIf<CircleGeom>(e.geom)) return c->radius * kTwoPi;
    if (const auto* p = geomIf<LwPolylineGeom>(e.geom)) {
        double len = 0;
        for (std::size_t i = 0; i < segmentCount(*p); ++i) {
            const PolySeg s = polySeg(*p, i);
            len += s.arc ? s.radius * std::fabs(s.sweep) : pointDistance(s.a, s.b);
        }
        return len;
    }
    return 0;
}

Geometry curvePart(const Entity& e, double from, double to) {
    if (holds<LineGeom>(e.geom)) return LineGeom{curvePoint(e, from), curvePoint(e, to)};
    if (const auto* a = geomIf<ArcGeom>(e.geom)) {
        ArcGeom g = *a;
        g.startAngle = normalAngle(a->startAngle + from);
        g.endAngle = normalAngle(a->startAngle + to);
        return g;
    }
    if (const auto* c = geomIf<CircleGeom>(e.geom))
        return ArcGeom{c->centre, c->radius, normalAngle(from), normalAngle(to)};
    const auto& pl = geomGet<LwPolylineGeom>(e.geom);
    const std::size_t n = segmentCount(pl);
    LwPolylineGeom out;
    out.constantWidth = pl.constantWidth;
    const double period = static_cast<double>(n);
    if (pl.closed && to <= from) to += period;
    auto vertexAt = [&](const PolySeg& s, double fa, double fb) {
        const Vec3 p = segPoint(s, fa);
        PolyVertex v;
        v.x = p.x;
        v.y = p.y;
        v.bulge = s.arc ? std::tan(s.sweep * (fb - fa) / 4) : 0.0;
        v.startWidth = s.w0 + (s.w1 - s.w0) * fa;
        v.endWidth = s.w0 + (s.w1 - s.w0) * fb;
        return v;
    };
    double t = from;
    PolySeg last;
    double lastF = 0;
    while (t < to - 1e-12) {
        const double k = std::floor(t + 1e-12);
        const auto i = static_cast<std::size_t>(k) % n;
        const double fa = std::max(0.0, t - k);
        const double fb = std::min(1.0, to - k);
        last = polySeg(pl, i);
        lastF = fb;
        if (fb - fa > 1e-12) out.vertices.push_back(vertexAt(last, fa, fb));
        t = k + 1;
    }
    const Vec3 end = out.vertices.empty() ? curvePoint(e, from) : segPoint(last, lastF);
    PolyVertex v;
    v.x = end.x;
    v.y = end.y;
    out.vertices.push_back(v);
    return out;
}

std::optional<Vec3> lineMeet(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    const double scale = std::hypot(rx, ry) * std::hypot(sx, sy);
    if (!(scale > 0) || std::fabs(den) <= 1e-12 * scale) return std::nullopt;
    const double u = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
    return Vec3{a.x + u * rx, a.y + u * ry, 0};
}

void meetPieces(const Segment& s, bool sWhole, const Segment& t, bool tWhole,
                std::vector<Vec3>& out) {
    const auto p = lineMeet(s.a, s.b, t.a, t.b);
    if (!p) return;
    const double eps = 1e-9 * std::max({1.0, pointDistance(s.a, s.b), pointDistance(t.a, t.b)});
    if (!sWhole && pointSegDist(*p, s.a, s.b) > eps) return;
    if (!tWhole && pointSegDist(*p, t.a, t.b) > eps) return;
    addUnique(out, *p);
}

void meetPieces(const Segment& s, bool sWhole, const ArcPiece& a, bool aWhole,
                std::vector<Vec3>& out) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double fx = s.a.x - a.centre.x, fy = s.a.y - a.centre.y;
    const double A = dx * dx + dy * dy, B = 2 * (fx * dx + fy * dy),
                 C = fx * fx + fy * fy - a.radius * a.radius;
    const double disc = B * B - 4 * A * C;
    if (A == 0 || disc < -1e-12 * A * a.radius * a.radius) return;
    const double root = std::sqrt(std::max(0.0, disc));
    const double eps = 1e-9;
    for (double t : {(-B - root) / (2 * A), (-B + root) / (2 * A)}) {
        if (!sWhole && (t < -eps || t > 1 + eps)) continue;
        const Vec3 q{s.a.x + t * dx, s.a.y + t * dy, 0};
        if (aWhole || onArcPiece(a, q)) addUnique(out, q);
    }
}

void meetPieces(const ArcPiece& a, bool aWhole, const ArcPiece& b, bool bWhole,
                std::vector<Vec3>& out) {
    const double dx = b.centre.x - a.centre.x, dy = b.centre.y - a.centre.y;
    const double d = std::hypot(dx, dy);
    const double tol = 1e-9 * std::max(1.0, a.radius + b.radius);
    if (d == 0 || d > a.radius + b.radius + tol || d < std::fabs(a.radius - b.radius) - tol) return;
    const double along = (a.radius * a.radius - b.radius * b.radius + d * d) / (2 * d);
    const double h = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
    const double mx = a.centre.x + along * dx / d, my = a.centre.y + along * dy / d;
    for (double sign : {1.0, -1.0}) {
        const Vec3 q{mx - sign * h * dy / d, my + sign * h * dx / d, 0};
        if ((aWhole || onArcPiece(a, q)) && (bWhole || onArcPiece(b, q))) addUnique(out, q);
    }
}

std::vector<Vec3> intersections(const Entity& first, const Entity& second, bool extendFirst,
                                bool extendSecond) {
    std::vector<Segment> s1, s2;
    std::vector<ArcPiece> a1, a2;
    entityPieces(first, s1, a1);
    entityPieces(second, s2, a2);
    std::vector<Vec3> out;
    for (const auto& s : s1) {
        for (const auto& t : s2) meetPieces(s, extendFirst, t, extendSecond, out);
        for (const auto& a : a2) meetPieces(s, extendFirst, a, extendSecond, out);
    }
    for (const auto& a : a1) {
        for (const auto& s : s2) meetPieces(s, extendSecond, a, extendFirst, out);
        for (const auto& b : a2) meetPieces(a, extendFirst, b, extendSecond, out);
    }
    return out;
}

}  // namespace host
