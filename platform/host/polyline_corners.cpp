// The corners of polylines as FILLET and CHAMFER cut them: each corner
// between two straight segments becomes two vertices, where the cut leaves
// each segment, with an arc's bulge or a straight piece between them.
#include <cmath>

#include "curve_geom.h"
#include "fillet_chamfer.h"

namespace host {

namespace {

double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y; }

/// A corner of the polyline: the vertex, the unit directions back and on,
/// and the lengths of the segments each way; nullopt where the vertex is no
/// corner between two straight segments of some length.
struct PolyCorner {
    Vec3 back, fwd;
    double lb = 0, lf = 0;
};

std::optional<PolyCorner> cornerAt(const LwPolylineGeom& g, std::size_t i) {
    const std::size_t n = g.vertices.size();
    if (!g.closed && (i == 0 || i + 1 >= n)) return std::nullopt;
    const PolyVertex& v = g.vertices[i];
    const PolyVertex& prev = g.vertices[(i + n - 1) % n];
    const PolyVertex& next = g.vertices[(i + 1) % n];
    if (prev.bulge != 0 || v.bulge != 0) return std::nullopt;
    PolyCorner c;
    c.lb = std::hypot(prev.x - v.x, prev.y - v.y);
    c.lf = std::hypot(next.x - v.x, next.y - v.y);
    if (!(c.lb > 0) || !(c.lf > 0)) return std::nullopt;
    c.back = {(prev.x - v.x) / c.lb, (prev.y - v.y) / c.lb, 0};
    c.fwd = {(next.x - v.x) / c.lf, (next.y - v.y) / c.lf, 0};
    return c;
}

}  // namespace

std::optional<CornerCut> filletCorner(const Vec3& back, const Vec3& fwd, double radius) {
    const double theta = std::acos(std::clamp(dot(back, fwd), -1.0, 1.0));
    if (theta < 1e-9 || M_PI - theta < 1e-9 || !(radius > 0)) return std::nullopt;
    const double t = radius / std::tan(theta / 2);
    // Turning left (anticlockwise) the arc bulges positive.
    const double turn = (-back.x) * fwd.y - (-back.y) * fwd.x;
    return CornerCut{t, t, (turn > 0 ? 1 : -1) * std::tan((M_PI - theta) / 4)};
}

CornersCut cutPolylineCorners(LwPolylineGeom& g, const CornerRule& rule,
                              std::optional<std::size_t> onlyAt) {
    const std::size_t n = g.vertices.size();
    CornersCut count;
    if (n < 3) return count;
    // First which corners are cut, each beside the cuts of the corners
    // before it on the segments they share (and, closing, the first's).
    std::vector<std::optional<CornerCut>> cuts(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (onlyAt && *onlyAt != i) continue;
        const auto c = cornerAt(g, i);
        if (!c) continue;
        const auto cut = rule(c->back, c->fwd);
        if (!cut) continue;
        const auto& before = cuts[(i + n - 1) % n];
        const auto& after = cuts[(i + 1) % n];
        const double usedBack = i > 0 && before ? before->out : 0;
        const double usedOn = i + 1 == n && after ? after->in : 0;
        const double tol = 1e-9 * std::max({1.0, c->lb, c->lf});
        if (cut->in + usedBack > c->lb + tol || cut->out + usedOn > c->lf + tol) {
            ++count.tooShort;
            continue;
        }
        cuts[i] = cut;
        ++count.done;
    }
    std::vector<PolyVertex> out;
    for (std::size_t i = 0; i < n; ++i) {
        const PolyVertex& v = g.vertices[i];
        if (!cuts[i]) {
            out.push_back(v);
            continue;
        }
        const auto c = cornerAt(g, i);
        PolyVertex a = v, b = v;
        a.x = v.x + c->back.x * cuts[i]->in;
        a.y = v.y + c->back.y * cuts[i]->in;
        a.bulge = cuts[i]->bulge;
        b.x = v.x + c->fwd.x * cuts[i]->out;
        b.y = v.y + c->fwd.y * cuts[i]->out;
        out.push_back(a);
        out.push_back(b);
    }
    g.vertices = std::move(out);
    return count;
}

namespace {

/// Whether the arc from vertex i rounds the corner between the straight
/// segments before and after it.
bool roundsACorner(const LwPolylineGeom& g, std::size_t i) {
    const std::size_t n = g.vertices.size();
    if (n < 4 || (!g.closed && (i == 0 || i + 2 >= n))) return false;
    const PolyVertex& before = g.vertices[(i + n - 1) % n];
    const PolyVertex& a = g.vertices[i];
    const PolyVertex& b = g.vertices[(i + 1) % n];
    const PolyVertex& after = g.vertices[(i + 2) % n];
    if (a.bulge == 0 || before.bulge != 0 || b.bulge != 0) return false;
    // An arc leaves its start turned back from its chord by half its sweep
    // and reaches its end turned on by as much.
    const double chord = std::atan2(b.y - a.y, b.x - a.x);
    const double half = 2 * std::atan(a.bulge);
    auto same = [](double x, double y) {
        return std::fabs(std::remainder(x - y, 2 * M_PI)) < 1e-6;
    };
    return same(std::atan2(a.y - before.y, a.x - before.x), chord - half) &&
           same(std::atan2(after.y - b.y, after.x - b.x), chord + half) &&
           pointDistance({before.x, before.y, 0}, {a.x, a.y, 0}) > 0 &&
           pointDistance({b.x, b.y, 0}, {after.x, after.y, 0}) > 0;
}

}  // namespace

int unroundCorners(LwPolylineGeom& g) {
    const std::size_t n = g.vertices.size();
    std::vector<bool> starts(n, false), ends(n, false);
    int count = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (roundsACorner(g, i) && !ends[i] && !starts[(i + 1) % n]) {
            starts[i] = ends[(i + 1) % n] = true;
            ++count;
        }
    if (count == 0) return 0;
    std::vector<PolyVertex> out;
    for (std::size_t i = 0; i < n; ++i) {
        if (ends[i]) continue;
        PolyVertex v = g.vertices[i];
        if (starts[i]) {
            const PolyVertex& before = g.vertices[(i + n - 1) % n];
            const PolyVertex& b = g.vertices[(i + 1) % n];
            const PolyVertex& after = g.vertices[(i + 2) % n];
            if (const auto x = lineMeet({before.x, before.y, 0}, {v.x, v.y, 0}, {b.x, b.y, 0},
                                        {after.x, after.y, 0})) {
                v.x = x->x;
                v.y = x->y;
            }
            v.bulge = 0;
        }
        out.push_back(v);
    }
    g.vertices = std::move(out);
    return count;
}

FilletOutcome filletPolylineSegments(Host& h, const Entity& e, const Vec3& p1, const Vec3& p2,
                                     double radius) {
    auto g = geomGet<LwPolylineGeom>(e.geom);
    const auto segments = static_cast<std::size_t>(curveEnd(e));
    if (segments == 0) return FilletOutcome::Refused;
    auto segmentAt = [&](const Vec3& p) {
        return std::min(static_cast<std::size_t>(curveParam(e, p)), segments - 1);
    };
    const std::size_t i = std::min(segmentAt(p1), segmentAt(p2));
    const std::size_t j = std::max(segmentAt(p1), segmentAt(p2));
    std::size_t vertex = 0;  // the one the two segments share
    if (j == i + 1)
        vertex = j;
    else if (g.closed && i == 0 && j == segments - 1 && segments > 2)
        vertex = 0;
    else {
        h.message(i == j ? "Cannot fillet a segment to itself."
                         : "Cannot fillet segments of a polyline that do not meet.");
        return FilletOutcome::Refused;
    }
    if (!cornerAt(g, vertex)) {
        h.message("Cannot fillet this corner: it is not between two straight segments.");
        return FilletOutcome::Refused;
    }
    if (radius == 0) return FilletOutcome::Done;  // a corner already
    const auto count = cutPolylineCorners(
        g, [&](const Vec3& b, const Vec3& f) { return filletCorner(b, f, radius); }, vertex);
    if (count.done == 0) return FilletOutcome::TooLarge;
    Entity changed = e;
    changed.geom = std::move(g);
    h.drawing().replaceEntity(std::move(changed));
    return FilletOutcome::Done;
}

}  // namespace host
