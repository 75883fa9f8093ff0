// OFFSET: a copy of a line, arc, circle or polyline at a distance, on the
// side of a point, or through a point.
#include <cmath>

#include "acdrawing/dxf_geom.h"
#include "acdrawing/entity_geom.h"
#include "curve_geom.h"
#include "modify_commands.h"
#include "offset_polyline.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;

double cross(const Vec3& a, const Vec3& b, const Vec3& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

/// The left unit normal of a->b.
Vec3 leftNormal(const Vec3& a, const Vec3& b) {
    const double len = pointDistance(a, b);
    return {-(b.y - a.y) / len, (b.x - a.x) / len, 0};
}

/// The signed distance to the left of a polyline's direction on which p
/// lies, d long.
double polylineSide(const Entity& e, const LwPolylineGeom& g, const Vec3& p, double d) {
    const double t = curveParam(e, p);
    const std::size_t n = g.vertices.size();
    std::size_t i = static_cast<std::size_t>(std::floor(t));
    const std::size_t segs = n - 1 + (g.closed ? 1 : 0);
    if (i >= segs) i = segs - 1;
    const PolyVertex& a = g.vertices[i];
    const PolyVertex& b = g.vertices[(i + 1) % n];
    dxf::BulgeArc arc;
    if (dxf::bulgeToArc(a.x, a.y, b.x, b.y, a.bulge, arc)) {
        const bool inside = std::hypot(p.x - arc.cx, p.y - arc.cy) < arc.radius;
        return (inside == arc.ccw) ? d : -d;
    }
    return cross({a.x, a.y, 0}, {b.x, b.y, 0}, p) >= 0 ? d : -d;
}

/// The object offset by d towards p; nullopt with a message when it
/// cannot be.
std::optional<Geometry> offsetToward(Host& h, const Entity& e, double d, const Vec3& p) {
    if (const auto* l = geomIf<LineGeom>(e.geom)) {
        if (!(pointDistance(l->a, l->b) > 0)) {
            h.message("Cannot offset that object.");
            return std::nullopt;
        }
        const Vec3 n = leftNormal(l->a, l->b);
        const double s = cross(l->a, l->b, p) >= 0 ? d : -d;
        return LineGeom{{l->a.x + n.x * s, l->a.y + n.y * s, 0},
                        {l->b.x + n.x * s, l->b.y + n.y * s, 0}};
    }
    auto radius = [&](const Vec3& c, double r) -> std::optional<double> {
        const double nr = pointDistance(c, p) > r ? r + d : r - d;
        if (!(nr > 1e-12)) {
            h.message("Offset distance is too large for this object.");
            return std::nullopt;
        }
        return nr;
    };
    if (const auto* c = geomIf<CircleGeom>(e.geom)) {
        const auto r = radius(c->centre, c->radius);
        if (!r) return std::nullopt;
        return CircleGeom{c->centre, *r};
    }
    if (const auto* a = geomIf<ArcGeom>(e.geom)) {
        const auto r = radius(a->centre, a->radius);
        if (!r) return std::nullopt;
        ArcGeom g = *a;
        g.radius = *r;
        return g;
    }
    if (const auto* pl = geomIf<LwPolylineGeom>(e.geom); pl && pl->vertices.size() >= 2) {
        const auto g = offsetPolyline(*pl, polylineSide(e, *pl, p, d));
        if (!g) {
            h.message("Offset distance is too large for this object.");
            return std::nullopt;
        }
        return *g;
    }
    h.message("Cannot offset that object.");
    return std::nullopt;
}

/// How far the offset through p lies: from the whole line through a line,
/// from the circle of an arc.
double throughDistance(const Entity& e, const Vec3& p) {
    if (const auto* l = geomIf<LineGeom>(e.geom)) {
        const double len = pointDistance(l->a, l->b);
        return len > 0 ? std::fabs(cross(l->a, l->b, p)) / len : pointDistance(l->a, p);
    }
    if (const auto* c = geomIf<CircleGeom>(e.geom))
        return std::fabs(pointDistance(c->centre, p) - c->radius);
    if (const auto* a = geomIf<ArcGeom>(e.geom))
        return std::fabs(pointDistance(a->centre, p) - a->radius);
    return entityDistance(e, p);
}

int cmdOffset(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    h.message("Current settings: Erase source=No  Layer=Source  OFFSETGAPTYPE=0");
    // OFFSETDIST below zero: Through.
    double dist = drawingReal(d, "OFFSETDIST", -1);
    for (;;) {
        const std::string shown = dist < 0 ? "Through" : formatReal(dist);
        const V v =
            in.pointOrText("Specify offset distance or [Through] <" + shown + ">: ", nullptr, true);
        if (v.kind == V::Cancel) return RTCAN;
        if (v.kind == V::Enter) break;
        if (v.kind == V::Point) {
            // Two points: the distance between them.
            const V second = in.point("Specify second point: ", &v.point);
            if (second.kind != V::Point) return RTCAN;
            dist = std::hypot(second.point.x - v.point.x, second.point.y - v.point.y);
        } else if (v.kind == V::Real) {
            dist = v.real;
        } else if (!matchKeyword(v.text, {"Through"}).empty()) {
            dist = -1;
            break;
        } else if (const auto r = parseReal(trim(v.text))) {
            dist = *r;
        } else {
            h.message("Requires a distance, two points or the option keyword.");
            if (in.lastQueued()) return RTCAN;
            h.rejectLine(v.text, "an offset distance, Through or an empty line", "");
            continue;
        }
        if (dist > 0 && std::isfinite(dist)) break;
        h.message("Value must be positive and nonzero.");
        if (in.lastQueued()) return RTCAN;
        h.rejectLine(formatReal(dist), "a positive distance", "");
        dist = drawingReal(d, "OFFSETDIST", -1);
    }
    d.setHeaderVar("OFFSETDIST", dist);
    for (;;) {
        const OnePick p = pickOne(h, in, "Select object to offset or <exit>: ");
        if (p.kind == OnePick::Cancel) return RTCAN;
        if (p.kind != OnePick::Picked) return RTNORM;
        const Entity e = *d.findEntity(p.handle);
        const V side =
            in.point(dist < 0 ? "Specify through point: " : "Specify point on side to offset: ");
        if (side.kind == V::Cancel) return RTCAN;
        if (side.kind != V::Point) return RTNORM;
        const Vec3 at{side.point.x, side.point.y, 0};
        const double by = dist < 0 ? throughDistance(e, at) : dist;
        if (!(by > 0)) {
            h.message("The through point lies on the object.");
            continue;
        }
        if (auto g = offsetToward(h, e, by, at)) {
            Entity copy = e;
            copy.handle = 0;
            copy.geom = std::move(*g);
            d.addEntityRaw(std::move(copy));
        }
    }
}

}  // namespace

void registerOffsetCommand(Host& h) { h.defineCommand("OFFSET", cmdOffset); }

}  // namespace host
