// FILLET between arcs, circles and lines: the fillet circle's centre lies
// where the curves' offsets by the radius meet; of the fillets there, the
// one that runs on smoothly into the picked parts of both curves and
// touches them nearest the picks. And parallel lines, joined by a half
// circle.
#include <cmath>
#include <limits>

#include "curve_geom.h"
#include "fillet_chamfer.h"

namespace host {

namespace {

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, 0}; }
Vec3 add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, 0}; }
Vec3 mul(const Vec3& a, double k) { return {a.x * k, a.y * k, 0}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y; }
double cross(const Vec3& a, const Vec3& b) { return a.x * b.y - a.y * b.x; }
Vec3 unit(const Vec3& v) {
    const double l = std::hypot(v.x, v.y);
    return l > 0 ? Vec3{v.x / l, v.y / l, 0} : Vec3{};
}
Vec3 left(const Vec3& v) { return {-v.y, v.x, 0}; }  // turned a quarter anticlockwise
double angleOf(const Vec3& v) { return std::atan2(v.y, v.x); }

/// A picked line, arc or circle, and its pick moved onto it.
struct Curve {
    enum Kind { Line, Arc, Circle } kind = Line;
    Vec3 a, b;            // a line's ends
    Vec3 c;               // an arc's or circle's centre
    double r = 0;         // and radius
    double s = 0, e = 0;  // an arc's start and end angles
    Vec3 pick;
};

std::optional<Curve> curveOf(const Entity& en, const Vec3& pick) {
    Curve k;
    if (const auto* l = geomIf<LineGeom>(en.geom)) {
        k.a = l->a;
        k.b = l->b;
        const Vec3 u = unit(sub(k.b, k.a));
        if (u.x == 0 && u.y == 0) return std::nullopt;
        k.pick = add(k.a, mul(u, dot(sub(pick, k.a), u)));
        return k;
    }
    if (const auto* a = geomIf<ArcGeom>(en.geom)) {
        k.kind = Curve::Arc;
        k.c = a->centre;
        k.r = a->radius;
        k.s = a->startAngle;
        k.e = a->endAngle;
    } else if (const auto* ci = geomIf<CircleGeom>(en.geom)) {
        k.kind = Curve::Circle;
        k.c = ci->centre;
        k.r = ci->radius;
    } else {
        return std::nullopt;
    }
    if (!(k.r > 0)) return std::nullopt;
    const Vec3 toward = pointDistance(pick, k.c) > 0 ? unit(sub(pick, k.c)) : Vec3{1, 0, 0};
    k.pick = add(k.c, mul(toward, k.r));
    return k;
}

/// Where the fillet's circle touches the curve, from the fillet's centre
/// (enclosing: the fillet's circle holds the curve's circle inside it).
Vec3 touchPoint(const Curve& k, const Vec3& centre, bool enclosing) {
    if (k.kind == Curve::Line) {
        const Vec3 u = unit(sub(k.b, k.a));
        return add(k.a, mul(u, dot(sub(centre, k.a), u)));
    }
    const Vec3 out = unit(sub(centre, k.c));
    return add(k.c, mul(out, enclosing ? -k.r : k.r));
}

/// The curve as a trim or an extension to t leaves it: the part from t
/// that runs towards the pick, and the unit tangent at t pointing into it.
struct KeptPart {
    Geometry geom;
    Vec3 into;
};

KeptPart keptLine(const Curve& k, const Vec3& t) {
    const Vec3 u = unit(sub(k.b, k.a));
    double side = dot(sub(k.pick, t), u);
    if (std::fabs(side) < 1e-12 * std::max(1.0, pointDistance(k.a, k.b)))
        side = dot(sub(mul(add(k.a, k.b), 0.5), t), u);
    const Vec3 into = side >= 0 ? u : mul(u, -1);
    // The end farther along the kept way stays; the line keeps its sense.
    const bool keepA = dot(sub(k.a, t), into) > dot(sub(k.b, t), into);
    return {keepA ? Geometry{LineGeom{k.a, t}} : Geometry{LineGeom{t, k.b}}, into};
}

KeptPart keptArc(const Curve& k, const Vec3& t) {
    const double at = angleOf(sub(t, k.c));
    const Vec3 ccw = unit(left(sub(t, k.c)));
    double sweep = normalAngle(k.e - k.s);
    if (sweep == 0) sweep = 2 * M_PI;
    const double offT = normalAngle(at - k.s);
    bool keepEnd;  // the part from t on to the arc's end (else from its start to t)
    if (offT <= sweep)
        keepEnd = normalAngle(angleOf(sub(k.pick, k.c)) - k.s) > offT;
    else  // beyond the arc: the nearer end reaches out to t
        keepEnd = offT - sweep >= 2 * M_PI - offT;
    if (keepEnd) return {ArcGeom{k.c, k.r, normalAngle(at), k.e}, ccw};
    return {ArcGeom{k.c, k.r, k.s, normalAngle(at)}, mul(ccw, -1)};
}

KeptPart keptPart(const Curve& k, const Vec3& t) {
    if (k.kind == Curve::Line) return keptLine(k, t);
    if (k.kind == Curve::Arc) return keptArc(k, t);
    // A circle stays whole; the way towards the pick the shorter way round.
    const Vec3 ccw = unit(left(sub(t, k.c)));
    const bool anticlockwise = cross(sub(t, k.c), sub(k.pick, k.c)) >= 0;
    return {CircleGeom{k.c, k.r}, anticlockwise ? ccw : mul(ccw, -1)};
}

/// One of the curve's offsets by the radius: a line, or a circle.
struct Offset {
    bool straight = true;
    Vec3 a, b;  // a line's
    Vec3 c;     // a circle's
    double r = 0;
    bool enclosing = false;  // the fillet's circle would hold the curve's
};

std::vector<Offset> offsetsOf(const Curve& k, double radius) {
    std::vector<Offset> out;
    if (k.kind == Curve::Line) {
        const Vec3 n = mul(left(unit(sub(k.b, k.a))), radius);
        out.push_back({true, add(k.a, n), add(k.b, n), {}, 0, false});
        out.push_back({true, sub(k.a, n), sub(k.b, n), {}, 0, false});
        return out;
    }
    out.push_back({false, {}, {}, k.c, k.r + radius, false});
    if (radius < k.r * (1 - 1e-12)) out.push_back({false, {}, {}, k.c, k.r - radius, false});
    if (radius > k.r * (1 + 1e-12)) out.push_back({false, {}, {}, k.c, radius - k.r, true});
    return out;
}

void meetOffsets(const Offset& o1, const Offset& o2, std::vector<Vec3>& out) {
    const ArcPiece c1{o1.c, o1.r, 0, 0, true}, c2{o2.c, o2.r, 0, 0, true};
    if (o1.straight && o2.straight)
        meetPieces(Segment{o1.a, o1.b}, true, Segment{o2.a, o2.b}, true, out);
    else if (o1.straight)
        meetPieces(Segment{o1.a, o1.b}, true, c2, true, out);
    else if (o2.straight)
        meetPieces(Segment{o2.a, o2.b}, true, c1, true, out);
    else
        meetPieces(c1, true, c2, true, out);
}

/// A fillet found: where it touches each curve, the curves as they are
/// kept, and its arc.
struct Candidate {
    Vec3 t1, t2;
    KeptPart k1, k2;
    std::optional<ArcGeom> arc;
    double score = std::numeric_limits<double>::infinity();
};

/// The fillet of the circle at centre touching the curves at t1 and t2, or
/// nullopt when it cannot run on smoothly into both kept parts.
std::optional<Candidate> filletAt(const Curve& c1, const Curve& c2, const Vec3& centre,
                                  double radius, const Vec3& t1, const Vec3& t2) {
    if (pointDistance(t1, t2) < 1e-9 * std::max(1.0, radius)) return std::nullopt;
    Candidate f{t1, t2, keptPart(c1, t1), keptPart(c2, t2), std::nullopt, 0};
    // Along the first curve into t1, round the fillet, then on along the second.
    const bool anticlockwise = dot(left(sub(t1, centre)), f.k1.into) < 0;
    const Vec3 arrive = mul(left(sub(t2, centre)), anticlockwise ? 1 : -1);
    if (dot(arrive, f.k2.into) <= 0) return std::nullopt;
    const double a1 = normalAngle(angleOf(sub(t1, centre)));
    const double a2 = normalAngle(angleOf(sub(t2, centre)));
    f.arc = anticlockwise ? ArcGeom{centre, radius, a1, a2} : ArcGeom{centre, radius, a2, a1};
    f.score = pointDistance(t1, c1.pick) + pointDistance(t2, c2.pick);
    return f;
}

/// Which side of the curve a point lies on: left of a line or outside a
/// circle positive, on it zero.
double sideOf(const Curve& k, const Vec3& x) {
    if (k.kind == Curve::Line) return cross(unit(sub(k.b, k.a)), sub(x, k.a));
    return pointDistance(x, k.c) - k.r;
}

/// Whether the fillet lies on the side of each curve where the other
/// curve's pick is (a fillet holding a circle lies outside it).
bool onPickedSides(const Curve& c1, const Offset& o1, const Curve& c2, const Offset& o2,
                   const Vec3& centre) {
    auto fits = [&](const Curve& k, const Offset& o, const Curve& other) {
        const double want = sideOf(k, other.pick);
        const double tol = 1e-9 * std::max({1.0, k.r, pointDistance(k.a, k.b)});
        if (std::fabs(want) <= tol) return true;
        const double got = o.enclosing ? 1.0 : sideOf(k, centre);
        return (want > 0) == (got > 0);
    };
    return fits(c1, o1, c2) && fits(c2, o2, c1);
}

std::optional<Candidate> bestFillet(const Curve& c1, const Curve& c2, double radius) {
    std::optional<Candidate> best;
    for (const Offset& o1 : offsetsOf(c1, radius))
        for (const Offset& o2 : offsetsOf(c2, radius)) {
            std::vector<Vec3> centres;
            meetOffsets(o1, o2, centres);
            for (const Vec3& p : centres) {
                if (!onPickedSides(c1, o1, c2, o2, p)) continue;
                const auto f = filletAt(c1, c2, p, radius, touchPoint(c1, p, o1.enclosing),
                                        touchPoint(c2, p, o2.enclosing));
                if (f && (!best || f->score < best->score)) best = f;
            }
        }
    return best;
}

/// Radius 0: the corner where the curves (lines and arcs drawn out whole)
/// meet nearest the picks.
std::optional<Candidate> bestCorner(const Entity& e1, const Curve& c1, const Entity& e2,
                                    const Curve& c2) {
    std::optional<Candidate> best;
    for (const Vec3& x : intersections(e1, e2, true, true)) {
        Candidate f{x,
                    x,
                    keptPart(c1, x),
                    keptPart(c2, x),
                    std::nullopt,
                    pointDistance(x, c1.pick) + pointDistance(x, c2.pick)};
        if (!best || f.score < best->score) best = f;
    }
    return best;
}

}  // namespace

FilletOutcome filletCurves(Drawing& d, const Entity& e1, const Vec3& p1, const Entity& e2,
                           const Vec3& p2, double radius, bool trim) {
    const auto c1 = curveOf(e1, p1), c2 = curveOf(e2, p2);
    if (!c1 || !c2) return FilletOutcome::Refused;
    const auto f = radius > 0 ? bestFillet(*c1, *c2, radius) : bestCorner(e1, *c1, e2, *c2);
    if (!f) return FilletOutcome::TooLarge;
    if (trim || radius == 0) {
        std::vector<Entity> changed;
        if (c1->kind != Curve::Circle) changed.push_back(e1), changed.back().geom = f->k1.geom;
        if (c2->kind != Curve::Circle) changed.push_back(e2), changed.back().geom = f->k2.geom;
        if (!changed.empty()) d.replaceEntities(std::move(changed));
    }
    if (f->arc) d.addEntityRaw(joinEntity(d, e1, e2, *f->arc));
    return FilletOutcome::Done;
}

FilletOutcome filletParallel(Host& h, const Entity& l1, const Vec3& p1, const Entity& l2,
                             bool trim) {
    const auto& g1 = geomGet<LineGeom>(l1.geom);
    const auto& g2 = geomGet<LineGeom>(l2.geom);
    const Vec3 u = unit(sub(g1.b, g1.a));
    const double across = cross(u, sub(g2.a, g1.a));  // signed distance to the second
    if (std::fabs(across) < 1e-9 * std::max(1.0, pointDistance(g1.a, g1.b))) {
        h.message("Cannot fillet collinear lines.");
        return FilletOutcome::Refused;
    }
    const bool atA = pointDistance(g1.a, p1) < pointDistance(g1.b, p1);
    const Vec3 end = atA ? g1.a : g1.b, other = atA ? g1.b : g1.a;
    const Vec3 n = mul(left(u), across);  // from the first line to the second
    const Vec3 end2 = add(end, n), centre = add(end, mul(n, 0.5));
    // The half circle bulges out beyond the first line's end.
    const Vec3 outward = sub(end, other);
    const bool anticlockwise = cross(sub(end, centre), outward) > 0;
    const double a1 = normalAngle(angleOf(sub(end, centre)));
    const double a2 = normalAngle(angleOf(sub(end2, centre)));
    const double r = std::fabs(across) / 2;
    const ArcGeom arc = anticlockwise ? ArcGeom{centre, r, a1, a2} : ArcGeom{centre, r, a2, a1};
    if (trim) {
        Entity moved = l2;
        LineGeom g = g2;
        (pointDistance(g.a, end2) < pointDistance(g.b, end2) ? g.a : g.b) = end2;
        moved.geom = g;
        h.drawing().replaceEntity(std::move(moved));
    }
    h.drawing().addEntityRaw(joinEntity(h.drawing(), l1, l2, arc));
    return FilletOutcome::Done;
}

}  // namespace host
