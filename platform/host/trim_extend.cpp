// TRIM and EXTEND: objects cut back to, or lengthened to, the edges
// chosen (or every object), found through the spatial index.
#include <algorithm>
#include <cmath>

#include "acdrawing/entity_geom.h"
#include "curve_geom.h"
#include "modify_commands.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;

/// What one pick changed, for the command's own Undo.
struct Done {
    std::vector<Entity> before;        // the objects as they were
    std::vector<std::uint64_t> added;  // the pieces made
};

void revert(Drawing& d, Done& done) {
    d.eraseEntities(done.added);
    for (auto& e : done.before) {
        if (d.findEntity(e.handle))
            d.replaceEntity(e);
        else
            d.addEntityRaw(e);
    }
}

/// The edges a pick is cut or lengthened against: those chosen, or every
/// object near the box when none were.
struct Edges {
    std::vector<std::uint64_t> chosen;
    bool all = false;
    bool extended = false;  // EDGEMODE 1: edges count as whole lines and circles

    std::vector<std::uint64_t> near(const Drawing& d, const Box& b) const {
        if (!all) return chosen;
        if (extended) {
            std::vector<std::uint64_t> every;
            every.reserve(d.entities().size());
            for (const auto& e : d.entities()) every.push_back(e.handle);
            return every;
        }
        return d.entitiesNear(b.minX, b.minY, b.maxX, b.maxY);
    }
};

/// The parameters along e where it meets the edges.
std::vector<double> cuts(const Drawing& d, const Entity& e, const Edges& edges) {
    std::vector<double> ts;
    for (auto x : edges.near(d, entityBox(e))) {
        if (x == e.handle) continue;
        const Entity* edge = d.findEntity(x);
        if (!edge) continue;
        for (const auto& p : intersections(e, *edge, false, edges.extended))
            ts.push_back(curveParam(e, p));
    }
    std::sort(ts.begin(), ts.end());
    return ts;
}

Entity withGeom(const Entity& e, Geometry g) {
    Entity out = e;
    out.geom = std::move(g);
    return out;
}

/// Cuts away the part of the object between the edges either side of the
/// pick. False (with a message) when nothing is cut.
bool trimOne(Host& h, std::uint64_t handle, const Vec3& at, const Edges& edges, Done& done) {
    Drawing& d = h.drawing();
    const Entity* found = d.findEntity(handle);
    if (!found || !isCurve(*found)) {
        h.message("Cannot trim this object.");
        return false;
    }
    const Entity e = *found;
    const double end = curveEnd(e);
    const double eps = 1e-9 * std::max(1.0, end);
    std::vector<double> ts = cuts(d, e, edges);
    const bool closed = curveClosed(e);
    if (closed)
        for (auto& t : ts) t = t >= end - eps ? 0.0 : t;
    std::sort(ts.begin(), ts.end());
    ts.erase(std::unique(ts.begin(), ts.end(), [&](double a, double b) { return b - a <= eps; }),
             ts.end());
    const double tp = curveParam(e, at);
    std::vector<Geometry> kept;
    if (closed) {
        if (ts.size() < 2) {
            h.message("Object does not intersect an edge.");
            return false;
        }
        // The neighbours either side of the pick, round the curve.
        double lo = ts.back(), hi = ts.front();
        for (double t : ts) {
            if (t < tp) lo = t;
        }
        for (auto it = ts.rbegin(); it != ts.rend(); ++it)
            if (*it > tp) hi = *it;
        kept.push_back(curvePart(e, hi, lo));
    } else {
        // Only cuts inside the object count: an edge through an end cuts
        // nothing off.
        std::erase_if(ts, [&](double t) { return t <= eps || t >= end - eps; });
        if (ts.empty()) {
            h.message("Object does not intersect an edge.");
            return false;
        }
        std::optional<double> lo, hi;
        for (double t : ts) {
            if (t < tp) lo = t;
            if (t > tp && !hi) hi = t;
        }
        if (lo) kept.push_back(curvePart(e, 0, *lo));
        if (hi) kept.push_back(curvePart(e, *hi, end));
    }
    done.before.push_back(e);
    d.replaceEntity(withGeom(e, std::move(kept[0])));
    for (std::size_t i = 1; i < kept.size(); ++i) {
        Entity piece = withGeom(e, std::move(kept[i]));
        piece.handle = 0;
        done.added.push_back(d.addEntityRaw(std::move(piece)).handle);
    }
    // The pieces stay in the item the object belonged to.
    joinGroupsOf(d, e.handle, done.added);
    return true;
}

/// Where the straight line from a through b, beyond b, first meets an edge:
/// the parameter along a->b (above 1), or nullopt.
std::optional<double> lineReach(const Drawing& d, const Entity& self, const Vec3& a, const Vec3& b,
                                const Edges& edges) {
    Entity ray;
    ray.handle = self.handle;
    ray.geom = LineGeom{a, b};
    // The edges that could meet the line beyond b: those near the piece of
    // it from b to past the drawing's far corner.
    Box box;
    box.add(b.x, b.y);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (d.extents(minX, minY, maxX, maxY)) {
        const double len = pointDistance(a, b);
        if (!(len > 0)) return std::nullopt;
        const double reach = std::hypot(maxX - minX, maxY - minY) +
                             std::hypot(b.x - minX, b.y - minY) +
                             std::hypot(b.x - maxX, b.y - maxY);
        box.add(b.x + (b.x - a.x) / len * reach, b.y + (b.y - a.y) / len * reach);
    }
    const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    std::optional<double> best;
    for (auto x : edges.near(d, box)) {
        if (x == self.handle) continue;
        const Entity* edge = d.findEntity(x);
        if (!edge) continue;
        for (const auto& p : intersections(ray, *edge, true, edges.extended)) {
            const double t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len2;
            if (t > 1 + 1e-9 && (!best || t < *best)) best = t;
        }
    }
    return best;
}

bool extendOne(Host& h, std::uint64_t handle, const Vec3& at, const Edges& edges, Done& done) {
    Drawing& d = h.drawing();
    const Entity* found = d.findEntity(handle);
    if (!found) return false;
    const Entity e = *found;
    Entity changed = e;
    bool ok = false;
    if (const auto* l = geomIf<LineGeom>(e.geom)) {
        // The end nearer the pick goes out.
        const bool atB = curveParam(e, at) >= 0.5;
        const Vec3 from = atB ? l->a : l->b, to = atB ? l->b : l->a;
        if (const auto t = lineReach(d, e, from, to, edges)) {
            const Vec3 p{from.x + (to.x - from.x) * *t, from.y + (to.y - from.y) * *t, 0};
            auto& g = geomGet<LineGeom>(changed.geom);
            (atB ? g.b : g.a) = p;
            ok = true;
        }
    } else if (const auto* a = geomIf<ArcGeom>(e.geom)) {
        const double sweep = curveEnd(e);
        const bool atEnd = curveParam(e, at) >= sweep / 2;
        const double gap = 2 * M_PI - sweep;
        const Box box{a->centre.x - a->radius, a->centre.y - a->radius, a->centre.x + a->radius,
                      a->centre.y + a->radius};
        std::optional<double> best;
        for (auto x : edges.near(d, box)) {
            if (x == e.handle) continue;
            const Entity* edge = d.findEntity(x);
            if (!edge) continue;
            for (const auto& p : intersections(e, *edge, true, edges.extended)) {
                const double ang = std::atan2(p.y - a->centre.y, p.x - a->centre.x);
                const double by =
                    atEnd ? normalAngle(ang - a->endAngle) : normalAngle(a->startAngle - ang);
                if (by > 1e-9 && by < gap - 1e-9 && (!best || by < *best)) best = by;
            }
        }
        if (best) {
            auto& g = geomGet<ArcGeom>(changed.geom);
            if (atEnd)
                g.endAngle = normalAngle(g.endAngle + *best);
            else
                g.startAngle = normalAngle(g.startAngle - *best);
            ok = true;
        }
    } else if (const auto* p = geomIf<LwPolylineGeom>(e.geom);
               p && !p->closed && p->vertices.size() >= 2) {
        // The end segment nearer the pick, when it is straight.
        const std::size_t n = p->vertices.size();
        const bool atEnd = curveParam(e, at) >= curveEnd(e) / 2;
        const PolyVertex& last = atEnd ? p->vertices[n - 1] : p->vertices[0];
        const PolyVertex& before = atEnd ? p->vertices[n - 2] : p->vertices[1];
        const double bulge = atEnd ? p->vertices[n - 2].bulge : p->vertices[0].bulge;
        if (bulge != 0) {
            h.message("Cannot extend this object.");
            return false;
        }
        const Vec3 from{before.x, before.y, 0}, to{last.x, last.y, 0};
        if (const auto t = lineReach(d, e, from, to, edges)) {
            auto& g = geomGet<LwPolylineGeom>(changed.geom);
            PolyVertex& v = atEnd ? g.vertices[n - 1] : g.vertices[0];
            v.x = from.x + (to.x - from.x) * *t;
            v.y = from.y + (to.y - from.y) * *t;
            ok = true;
        }
    } else {
        h.message("Cannot extend this object.");
        return false;
    }
    if (!ok) {
        h.message("Object does not intersect an edge.");
        return false;
    }
    done.before.push_back(e);
    d.replaceEntity(std::move(changed));
    return true;
}

int trimOrExtend(Host& h, CommandInput& in, bool trim) {
    Drawing& d = h.drawing();
    Edges edges;
    edges.extended = drawingInt(d, "EDGEMODE", 0) == 1;
    h.message(std::string("Current settings: Projection=UCS, Edge=") +
              (edges.extended ? "Extend" : "None"));
    h.message(trim ? "Select cutting edges ..." : "Select boundary edges ...");
    auto sel = h.selectObjects(in);
    if (!sel) return RTCAN;
    edges.chosen = std::move(*sel);
    edges.all = edges.chosen.empty();  // Enter alone: every object is an edge
    std::vector<Done> steps;
    const std::string prompt = trim ? "Select object to trim or [Project/Edge/Undo]: "
                                    : "Select object to extend or [Project/Edge/Undo]: ";
    for (;;) {
        const OnePick p = pickOne(h, in, prompt, {"Project", "Edge", "Undo"});
        if (p.kind == OnePick::Cancel) return RTCAN;
        if (p.kind == OnePick::Enter) return RTNORM;
        if (p.kind == OnePick::Keyword) {
            if (p.keyword == "UNDO") {
                if (steps.empty()) {
                    h.message("All operations have been undone.");
                } else {
                    revert(d, steps.back());
                    steps.pop_back();
                }
            } else if (p.keyword == "EDGE") {
                const V v = in.text("Enter an implied edge extension mode [Extend/No extend] <" +
                                    std::string(edges.extended ? "Extend" : "No extend") + ">: ");
                if (v.kind == V::Cancel) return RTCAN;
                if (v.kind == V::Text) {
                    const std::string k = matchKeyword(v.text, {"Extend", "No"});
                    if (k.empty()) {
                        h.message("Invalid option keyword.");
                        if (in.lastQueued()) return RTCAN;
                        h.rejectLine(v.text, "Extend, No or an empty line", "");
                        continue;
                    }
                    edges.extended = k == "Extend";
                    d.setHeaderVar("EDGEMODE", edges.extended ? 1 : 0);
                }
            } else {  // Project: the plane is the only one there is
                const V v = in.text("Enter a projection option [None/Ucs/View] <Ucs>: ");
                if (v.kind == V::Cancel) return RTCAN;
            }
            continue;
        }
        Done done;
        const bool ok = trim ? trimOne(h, p.handle, p.at, edges, done)
                             : extendOne(h, p.handle, p.at, edges, done);
        if (ok) steps.push_back(std::move(done));
    }
}

int cmdTrim(Host& h, CommandInput& in) { return trimOrExtend(h, in, true); }
int cmdExtend(Host& h, CommandInput& in) { return trimOrExtend(h, in, false); }

}  // namespace

void registerTrimExtendCommands(Host& h) {
    h.defineCommand("TRIM", cmdTrim);
    h.defineCommand("EXTEND", cmdExtend);
}

}  // namespace host
