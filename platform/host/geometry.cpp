#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host {

namespace {
constexpr double kTwoPi = 2 * M_PI;

double normAngle(double a) {
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

bool onArc(double a, double start, double end) {
    const double s = normAngle(start), e = normAngle(end), t = normAngle(a);
    return s <= e ? (t >= s && t <= e) : (t >= s || t <= e);
}

Vec3 arcPoint(const Vec3& c, double r, double a) {
    return {c.x + r * std::cos(a), c.y + r * std::sin(a), 0};
}
}  // namespace

std::optional<ArcGeom> arcThroughPoints(const Vec3& a, const Vec3& b, const Vec3& c) {
    // Worked out relative to a and in units of the points' spread: far from
    // the origin or far apart, squares of the coordinates would overflow.
    double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const double scale =
        std::max({std::hypot(bx, by), std::hypot(cx - bx, cy - by), std::hypot(cx, cy)});
    if (!(scale > 0)) return std::nullopt;
    if (!std::isfinite(scale)) {
        const double inf = std::numeric_limits<double>::infinity();
        return ArcGeom{{inf, inf, 0}, inf, 0, 0};
    }
    bx /= scale;
    by /= scale;
    cx /= scale;
    cy /= scale;
    const double d = 2 * (bx * cy - by * cx);
    if (std::fabs(d) <= 1e-12) return std::nullopt;
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    // The centre relative to a; it may still overflow for nearly collinear
    // points far apart, which the caller refuses as not finite.
    const double rx = (cy * b2 - by * c2) / d * scale;
    const double ry = (bx * c2 - cx * b2) / d * scale;
    const double ux = a.x + rx, uy = a.y + ry;
    ArcGeom arc;
    arc.centre = {ux, uy, 0};
    arc.radius = std::hypot(rx, ry);
    const double sa = normAngle(std::atan2(-ry, -rx));
    const double ea = normAngle(std::atan2(c.y - a.y - ry, c.x - a.x - rx));
    // Turning left from a through b to c means the arc runs anticlockwise.
    const double cross = bx * (cy - by) - by * (cx - bx);
    if (cross > 0) {
        arc.startAngle = sa;
        arc.endAngle = ea;
    } else {
        arc.startAngle = ea;
        arc.endAngle = sa;
    }
    return arc;
}

namespace {

struct Curve {
    HatchEdge edge;
    Vec3 start, end;
    bool closed = false;          // a full circle or closed polyline on its own
    std::vector<HatchEdge> loop;  // for closed curves
};

struct Window {
    double minX, minY, maxX, maxY, tol;
    bool inside(const Vec3& p) const {
        return p.x >= minX - tol && p.x <= maxX + tol && p.y >= minY - tol && p.y <= maxY + tol;
    }
};

bool arcInside(const Window& w, const Vec3& c, double r, double s, double e) {
    if (!w.inside(arcPoint(c, r, s)) || !w.inside(arcPoint(c, r, e))) return false;
    for (double q : {0.0, M_PI / 2, M_PI, 3 * M_PI / 2})
        if (onArc(q, s, e) && !w.inside(arcPoint(c, r, q))) return false;
    return true;
}

HatchEdge bulgeEdge(const PolyVertex& a, const PolyVertex& b) {
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    if (std::fabs(a.bulge) < 1e-12 || chord <= 0)
        return HatchLineEdge{{a.x, a.y, 0}, {b.x, b.y, 0}};
    // The centre lies on the chord's left normal (for a positive bulge) at
    // chord * (1 - bulge^2) / (4 * bulge) from the chord's middle.
    const double nx = -(b.y - a.y) / chord, ny = (b.x - a.x) / chord;
    const double off = chord * (1 - a.bulge * a.bulge) / (4 * a.bulge);
    const Vec3 c{(a.x + b.x) / 2 + nx * off, (a.y + b.y) / 2 + ny * off, 0};
    HatchArcEdge arc;
    arc.centre = c;
    arc.radius = std::hypot(a.x - c.x, a.y - c.y);
    const double sa = normAngle(std::atan2(a.y - c.y, a.x - c.x));
    const double ea = normAngle(std::atan2(b.y - c.y, b.x - c.x));
    // Edges always hold the anticlockwise sweep from start to end angle.
    arc.counterClockwise = true;
    arc.startAngle = a.bulge > 0 ? sa : ea;
    arc.endAngle = a.bulge > 0 ? ea : sa;
    return arc;
}

// The pieces of polyline p inside the window: the whole of it as a loop
// when closed, each segment on its own when open.
void addPolylineCurves(const Window& w, const LwPolylineGeom& p, std::vector<Curve>& curves) {
    bool all = !p.vertices.empty();
    for (const auto& v : p.vertices) all = all && w.inside({v.x, v.y, 0});
    if (!all || p.vertices.size() < 2) return;
    std::vector<HatchEdge> edges;
    const auto& v = p.vertices;
    const std::size_t n = v.size() + (p.closed ? 1 : 0) - 1;
    for (std::size_t i = 0; i < n; ++i) edges.push_back(bulgeEdge(v[i], v[(i + 1) % v.size()]));
    if (p.closed) {
        Curve cv;
        cv.closed = true;
        cv.loop = std::move(edges);
        curves.push_back(std::move(cv));
    } else {
        for (std::size_t i = 0; i < edges.size(); ++i)
            curves.push_back(
                {edges[i], {v[i].x, v[i].y, 0}, {v[i + 1].x, v[i + 1].y, 0}, false, {}});
    }
}

// The lines, arcs, circles and polylines of the drawing wholly inside the
// window, as curves a boundary is joined from.
std::vector<Curve> curvesInWindow(const Drawing& drawing, const Window& w) {
    std::vector<Curve> curves;
    for (const auto& e : drawing.entities()) {
        if (const auto* l = std::get_if<LineGeom>(&e.geom)) {
            if (w.inside(l->a) && w.inside(l->b) && (l->a.x != l->b.x || l->a.y != l->b.y))
                curves.push_back({HatchLineEdge{l->a, l->b}, l->a, l->b, false, {}});
        } else if (const auto* a = std::get_if<ArcGeom>(&e.geom)) {
            if (a->radius > 0 && arcInside(w, a->centre, a->radius, a->startAngle, a->endAngle)) {
                HatchArcEdge edge{a->centre, a->radius, a->startAngle, a->endAngle, true};
                curves.push_back({edge,
                                  arcPoint(a->centre, a->radius, a->startAngle),
                                  arcPoint(a->centre, a->radius, a->endAngle),
                                  false,
                                  {}});
            }
        } else if (const auto* c = std::get_if<CircleGeom>(&e.geom)) {
            if (c->radius > 0 && arcInside(w, c->centre, c->radius, 0, kTwoPi - 1e-12)) {
                Curve cv;
                cv.closed = true;
                cv.loop.push_back(HatchArcEdge{c->centre, c->radius, 0, kTwoPi, true});
                curves.push_back(std::move(cv));
            }
        } else if (const auto* p = std::get_if<LwPolylineGeom>(&e.geom)) {
            addPolylineCurves(w, *p, curves);
        }
    }
    return curves;
}

// The curves chained from curve i, each joined end to end within joinTol,
// in chain; true when the chain comes back to its start.
bool followChain(const std::vector<Curve>& curves, const std::vector<bool>& used, std::size_t i,
                 double joinTol, std::vector<std::size_t>& chain) {
    auto near = [&](const Vec3& a, const Vec3& b) {
        return std::hypot(a.x - b.x, a.y - b.y) <= joinTol;
    };
    // Follow the chain from curve i until it returns to its start.
    chain.assign(1, i);
    std::vector<bool> inChain(curves.size(), false);
    inChain[i] = true;
    const Vec3 start = curves[i].start;
    Vec3 end = curves[i].end;
    bool closed = false;
    for (std::size_t guard = 0; guard < curves.size(); ++guard) {
        if (chain.size() > 1 && near(end, start)) {
            closed = true;
            break;
        }
        bool extended = false;
        for (std::size_t j = 0; j < curves.size(); ++j) {
            if (used[j] || inChain[j] || curves[j].closed) continue;
            if (near(curves[j].start, end)) {
                end = curves[j].end;
            } else if (near(curves[j].end, end)) {
                end = curves[j].start;
            } else {
                continue;
            }
            chain.push_back(j);
            inChain[j] = true;
            extended = true;
            break;
        }
        if (!extended) break;
    }
    return closed;
}

// The closed loops the curves make: closed curves as they are, open ones
// chained end to end.
std::vector<std::vector<HatchEdge>> joinLoops(const std::vector<Curve>& curves, double joinTol) {
    std::vector<std::vector<HatchEdge>> loops;
    std::vector<bool> used(curves.size(), false);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        if (used[i]) continue;
        if (curves[i].closed) {
            used[i] = true;
            loops.push_back(curves[i].loop);
            continue;
        }
        std::vector<std::size_t> chain;
        if (!followChain(curves, used, i, joinTol, chain)) continue;
        std::vector<HatchEdge> loop;
        for (std::size_t k : chain) {
            used[k] = true;
            loop.push_back(curves[k].edge);
        }
        loops.push_back(std::move(loop));
    }
    return loops;
}

}  // namespace

std::vector<std::vector<HatchEdge>> hatchBoundaries(const Drawing& drawing, const Vec3& corner1,
                                                    const Vec3& corner2) {
    Window w{std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y),
             std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y), 0};
    const double size = std::max(1e-9, std::hypot(w.maxX - w.minX, w.maxY - w.minY));
    // Corners computed with rounded angles may miss a curve's end by a few
    // millionths of the window's size.
    w.tol = 1e-4 * size;
    const double joinTol = 1e-6 * size;

    return joinLoops(curvesInWindow(drawing, w), joinTol);
}

}  // namespace host
