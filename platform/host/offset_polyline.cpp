// OFFSET of a polyline: each segment offset on its own (a straight one
// moved along its normal, an arc to the circle of its radius less or more
// the distance), then joined to its neighbours: where they do not run on
// from each other, each is extended or trimmed to where the offset lines
// and circles meet; where they do not meet, an arc about the corner joins
// them. Arcs whose radius the distance takes to nothing are left out.
#include "offset_polyline.h"

#include <cmath>

#include "acdrawing/dxf_geom.h"
#include "acdrawing/entity_geom.h"
#include "curve_geom.h"

namespace host {

namespace {

/// One segment as offset: a line or an arc (its circle and its turning
/// way), and the original vertex it ended at.
struct Piece {
    Vec3 a, b;
    bool arc = false;
    Vec3 centre{};
    double radius = 0;
    bool ccw = true;
    Vec3 corner{};              // the original vertex at b
    bool droppedAfter = false;  // an arc after it was left out
    std::size_t vertex = 0;     // the original vertex at a, for its widths
};

/// The pieces of g offset by s to the left of its direction.
std::vector<Piece> offsetPieces(const LwPolylineGeom& g, double s) {
    const auto& v = g.vertices;
    const std::size_t n = v.size();
    const std::size_t segs = n - 1 + (g.closed ? 1 : 0);
    std::vector<Piece> out;
    bool droppedFirst = false;
    for (std::size_t i = 0; i < segs; ++i) {
        const PolyVertex& p = v[i];
        const PolyVertex& q = v[(i + 1) % n];
        const Vec3 a{p.x, p.y, 0}, b{q.x, q.y, 0};
        Piece o;
        o.corner = b;
        o.vertex = i;
        dxf::BulgeArc arc;
        if (dxf::bulgeToArc(p.x, p.y, q.x, q.y, p.bulge, arc)) {
            // Left of an anticlockwise arc is its centre.
            const double r = arc.ccw ? arc.radius - s : arc.radius + s;
            if (!(r > 1e-9 * arc.radius)) {
                if (!out.empty())
                    out.back().droppedAfter = true;
                else
                    droppedFirst = true;
                continue;
            }
            const Vec3 c{arc.cx, arc.cy, 0};
            const double k = r / arc.radius;
            auto at = [&](const Vec3& x) {
                return Vec3{c.x + (x.x - c.x) * k, c.y + (x.y - c.y) * k, 0};
            };
            o.a = at(a);
            o.b = at(b);
            o.arc = true;
            o.centre = c;
            o.radius = r;
            o.ccw = arc.ccw;
        } else {
            const double len = pointDistance(a, b);
            if (!(len > 0)) continue;
            const Vec3 nrm{-(b.y - a.y) / len * s, (b.x - a.x) / len * s, 0};
            o.a = {a.x + nrm.x, a.y + nrm.y, 0};
            o.b = {b.x + nrm.x, b.y + nrm.y, 0};
        }
        out.push_back(o);
    }
    if (droppedFirst && g.closed && !out.empty()) out.back().droppedAfter = true;
    return out;
}

/// How two neighbouring pieces join: at one point both reach, or (gap)
/// each keeps its end and a piece of this bulge runs between them.
struct Join {
    Vec3 at;
    bool gap = false;
    double bulge = 0;
};

Join joinPieces(const Piece& x, const Piece& y, double s) {
    const double scale = std::max({1.0, std::fabs(s), x.radius, y.radius});
    if (pointDistance(x.b, y.a) <= 1e-9 * scale) return {x.b};
    std::vector<Vec3> meets;
    const Segment sx{x.a, x.b}, sy{y.a, y.b};
    const ArcPiece cx{x.centre, x.radius, 0, 0, true}, cy{y.centre, y.radius, 0, 0, true};
    if (!x.arc && !y.arc)
        meetPieces(sx, true, sy, true, meets);
    else if (!x.arc)
        meetPieces(sx, true, cy, true, meets);
    else if (!y.arc)
        meetPieces(sy, true, cx, true, meets);
    else
        meetPieces(cx, true, cy, true, meets);
    const Vec3 mid{(x.b.x + y.a.x) / 2, (x.b.y + y.a.y) / 2, 0};
    const Vec3* best = nullptr;
    for (const Vec3& m : meets)
        if (!best || pointDistance(m, mid) < pointDistance(*best, mid)) best = &m;
    // Lines are extended however far they must go; a meeting point with a
    // circle beyond the pieces' reach is another corner's.
    const bool straight = !x.arc && !y.arc;
    if (best &&
        (straight || pointDistance(*best, mid) <= 2 * pointDistance(x.b, y.a) + 4 * std::fabs(s)))
        return {*best};
    if (x.droppedAfter) return {x.b, true, 0};  // a straight piece where the arc was
    // Round the corner, the way it turns.
    const double from = std::atan2(x.b.y - x.corner.y, x.b.x - x.corner.x);
    const double to = std::atan2(y.a.y - x.corner.y, y.a.x - x.corner.x);
    return {x.b, true, std::tan(std::remainder(to - from, 2 * M_PI) / 4)};
}

/// The bulge of an offset arc between its (moved) ends, turning its way.
double arcBulge(const Piece& p, const Vec3& a, const Vec3& b) {
    const double from = std::atan2(a.y - p.centre.y, a.x - p.centre.x);
    const double to = std::atan2(b.y - p.centre.y, b.x - p.centre.x);
    const double sweep = p.ccw ? normalAngle(to - from) : -normalAngle(from - to);
    return std::tan(sweep / 4);
}

}  // namespace

std::optional<LwPolylineGeom> offsetPolyline(const LwPolylineGeom& g, double s) {
    if (g.vertices.size() < 2) return std::nullopt;
    std::vector<Piece> pieces = offsetPieces(g, s);
    const std::size_t m = pieces.size();
    if (m == 0) return std::nullopt;
    // joins[i]: between piece i and the next (the last's with the first
    // when closed).
    std::vector<Join> joins(m);
    for (std::size_t i = 0; i < m; ++i) {
        if (i + 1 == m && !g.closed) break;
        joins[i] = joinPieces(pieces[i], pieces[(i + 1) % m], s);
        if (!joins[i].gap) {
            pieces[i].b = joins[i].at;
            pieces[(i + 1) % m].a = joins[i].at;
        }
    }
    LwPolylineGeom r = g;
    r.vertices.clear();
    for (std::size_t i = 0; i < m; ++i) {
        const Piece& p = pieces[i];
        PolyVertex pv = g.vertices[p.vertex];
        pv.x = p.a.x;
        pv.y = p.a.y;
        pv.bulge = p.arc ? arcBulge(p, p.a, p.b) : 0.0;
        r.vertices.push_back(pv);
        const bool last = i + 1 == m;
        if (joins[i].gap && (!last || g.closed)) {
            PolyVertex end = pv;
            end.x = p.b.x;
            end.y = p.b.y;
            end.bulge = joins[i].bulge;
            r.vertices.push_back(end);
        }
    }
    if (!g.closed) {
        PolyVertex end = g.vertices.back();
        end.x = pieces.back().b.x;
        end.y = pieces.back().b.y;
        end.bulge = 0;
        r.vertices.push_back(end);
    }
    if (r.vertices.size() < 2) return std::nullopt;
    return r;
}

}  // namespace host
