#include "osnap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "acdrawing/entity_geom.h"

namespace host {

namespace {

Vec3 onCircle(const ArcPiece& a, double ang) {
    return {a.centre.x + a.radius * std::cos(ang), a.centre.y + a.radius * std::sin(ang), 0};
}

double sweepOf(const ArcPiece& a) {
    double s = std::fmod(a.end - a.start, 2 * M_PI);
    if (s <= 0) s += 2 * M_PI;
    return s;
}

bool onArc(const ArcPiece& a, const Vec3& q) {
    return a.full || angleOnArc(std::atan2(q.y - a.centre.y, q.x - a.centre.x), a.start, a.end);
}

// Where two curves meet; segments count between their ends only.
void segSeg(const Segment& s, const Segment& t, std::vector<Vec3>& out) {
    const double rx = s.b.x - s.a.x, ry = s.b.y - s.a.y;
    const double sx = t.b.x - t.a.x, sy = t.b.y - t.a.y;
    const double den = rx * sy - ry * sx;
    if (std::fabs(den) < 1e-12) {
        // Collinear pieces meet at shared ends.
        for (const Vec3& e : {t.a, t.b})
            if ((e.x == s.a.x && e.y == s.a.y) || (e.x == s.b.x && e.y == s.b.y)) out.push_back(e);
        return;
    }
    const double qx = t.a.x - s.a.x, qy = t.a.y - s.a.y;
    const double u = (qx * sy - qy * sx) / den;
    const double v = (qx * ry - qy * rx) / den;
    const double eps = 1e-9;
    if (u >= -eps && u <= 1 + eps && v >= -eps && v <= 1 + eps)
        out.push_back({s.a.x + u * rx, s.a.y + u * ry, 0});
}

void segArc(const Segment& s, const ArcPiece& a, std::vector<Vec3>& out) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double fx = s.a.x - a.centre.x, fy = s.a.y - a.centre.y;
    const double A = dx * dx + dy * dy, B = 2 * (fx * dx + fy * dy),
                 C = fx * fx + fy * fy - a.radius * a.radius;
    const double disc = B * B - 4 * A * C;
    if (A == 0 || disc < 0) return;
    const double root = std::sqrt(disc);
    for (double t : {(-B - root) / (2 * A), (-B + root) / (2 * A)}) {
        if (t < -1e-9 || t > 1 + 1e-9) continue;
        const Vec3 q{s.a.x + t * dx, s.a.y + t * dy, 0};
        if (onArc(a, q)) out.push_back(q);
        if (root == 0) break;
    }
}

void arcArc(const ArcPiece& a, const ArcPiece& b, std::vector<Vec3>& out) {
    const double dx = b.centre.x - a.centre.x, dy = b.centre.y - a.centre.y;
    const double d = std::hypot(dx, dy);
    if (d == 0 || d > a.radius + b.radius || d < std::fabs(a.radius - b.radius)) return;
    const double along = (a.radius * a.radius - b.radius * b.radius + d * d) / (2 * d);
    const double h = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
    const double mx = a.centre.x + along * dx / d, my = a.centre.y + along * dy / d;
    for (double sign : {1.0, -1.0}) {
        const Vec3 q{mx - sign * h * dy / d, my + sign * h * dx / d, 0};
        if (onArc(a, q) && onArc(b, q)) out.push_back(q);
        if (h == 0) break;
    }
}

// The best snap point to a pick: the candidates within the aperture
// around it, the nearest kept (the first of equally near ones).
class SnapSearch {
public:
    SnapSearch(const Vec3& pick, double aperture) : pick_(pick), aperture_(aperture) {}

    const std::optional<Vec3>& best() const { return best_; }

    // The end, middle and perpendicular points of segment s the modes ask for.
    void segmentPoints(const Segment& s, int modes, const Vec3* base) {
        if (modes & kSnapEnd) {
            consider(s.a);
            consider(s.b);
        }
        if (modes & kSnapMid) consider({(s.a.x + s.b.x) / 2, (s.a.y + s.b.y) / 2, 0});
        if ((modes & kSnapPer) && base) {
            const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
            const double len2 = dx * dx + dy * dy;
            if (len2 > 0) {
                // The foot on the line through the segment, as hosts allow.
                const double t = ((base->x - s.a.x) * dx + (base->y - s.a.y) * dy) / len2;
                consider({s.a.x + t * dx, s.a.y + t * dy, 0});
            }
        }
    }

    // The centre, end, middle, quadrant and perpendicular points of arc a
    // the modes ask for.
    void arcPoints(const ArcPiece& a, int modes, const Vec3* base) {
        if (modes & kSnapCen) {
            // The centre is found from the curve: a pick on a circle snaps
            // to its centre.
            const double r = std::hypot(pick_.x - a.centre.x, pick_.y - a.centre.y);
            const double ang = std::atan2(pick_.y - a.centre.y, pick_.x - a.centre.x);
            const double off = std::fabs(r - a.radius);
            if (off <= aperture_ && (a.full || angleOnArc(ang, a.start, a.end)))
                take(a.centre, off);
            else
                consider(a.centre);
        }
        if ((modes & kSnapEnd) && !a.full) {
            consider(onCircle(a, a.start));
            consider(onCircle(a, a.end));
        }
        if ((modes & kSnapMid) && !a.full) consider(onCircle(a, a.start + sweepOf(a) / 2));
        if (modes & kSnapQua)
            for (int q = 0; q < 4; ++q) {
                const double ang = q * M_PI / 2;
                if (a.full || angleOnArc(ang, a.start, a.end)) consider(onCircle(a, ang));
            }
        if ((modes & kSnapPer) && base) {
            const double d = std::hypot(base->x - a.centre.x, base->y - a.centre.y);
            if (d > 0)
                for (double sign : {1.0, -1.0}) {
                    const Vec3 q{a.centre.x + sign * a.radius * (base->x - a.centre.x) / d,
                                 a.centre.y + sign * a.radius * (base->y - a.centre.y) / d, 0};
                    if (onArc(a, q)) consider(q);
                }
        }
    }

    // Where any two of the curves cross.
    void intersections(const std::vector<Segment>& segs, const std::vector<ArcPiece>& arcs) {
        std::vector<Vec3> hits;
        for (std::size_t i = 0; i < segs.size(); ++i) {
            for (std::size_t j = i + 1; j < segs.size(); ++j) segSeg(segs[i], segs[j], hits);
            for (const auto& a : arcs) segArc(segs[i], a, hits);
        }
        for (std::size_t i = 0; i < arcs.size(); ++i)
            for (std::size_t j = i + 1; j < arcs.size(); ++j) arcArc(arcs[i], arcs[j], hits);
        for (const auto& q : hits) consider(q);
    }

    // Nearest: the closest point on any curve.
    void nearest(const std::vector<Segment>& segs, const std::vector<ArcPiece>& arcs) {
        for (const auto& s : segs) {
            const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
            const double len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((pick_.x - s.a.x) * dx + (pick_.y - s.a.y) * dy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            consider({s.a.x + t * dx, s.a.y + t * dy, 0});
        }
        for (const auto& a : arcs) {
            const double ang = std::atan2(pick_.y - a.centre.y, pick_.x - a.centre.x);
            if (a.full || angleOnArc(ang, a.start, a.end))
                consider(onCircle(a, ang));
            else {
                consider(onCircle(a, a.start));
                consider(onCircle(a, a.end));
            }
        }
    }

private:
    void take(const Vec3& q, double d) {
        if (!best_ || d < bestD_) {
            best_ = q;
            bestD_ = d;
        }
    }
    void consider(const Vec3& q) {
        if (std::fabs(q.x - pick_.x) > aperture_ || std::fabs(q.y - pick_.y) > aperture_) return;
        take(q, std::hypot(q.x - pick_.x, q.y - pick_.y));
    }

    const Vec3& pick_;
    double aperture_;
    std::optional<Vec3> best_;
    double bestD_ = 0;
};

}  // namespace

std::optional<Vec3> snapPoint(const Drawing& drawing, const Vec3& p, int modes, double aperture,
                              const Vec3* base) {
    if (!(aperture > 0) || (modes & kSnapSuspended) || modes == 0) return std::nullopt;
    std::vector<Segment> segs;
    std::vector<ArcPiece> arcs;
    for (const auto h :
         drawing.entitiesNear(p.x - aperture, p.y - aperture, p.x + aperture, p.y + aperture)) {
        if (const Entity* e = drawing.findEntity(h)) entityPieces(*e, segs, arcs);
    }
    SnapSearch search(p, aperture);
    for (const auto& s : segs) search.segmentPoints(s, modes, base);
    for (const auto& a : arcs) search.arcPoints(a, modes, base);
    if (modes & kSnapInt) search.intersections(segs, arcs);
    if (search.best() || !(modes & kSnapNea)) return search.best();
    search.nearest(segs, arcs);
    return search.best();
}

}  // namespace host
