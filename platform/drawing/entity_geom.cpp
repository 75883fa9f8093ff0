/*
 * Measures drawing entities in the x-y plane for picking, window selection and indexing, and moves
 * them. entityPieces breaks an entity's outline into straight segments and counterclockwise arcs,
 * and the distance, box and window tests work on those pieces. Texts and inserts yield no pieces,
 * so entityBox, entityDistance and entityTouchesBox each deal with them before or apart from the
 * pieces. Window tests go from cheap to exact: the entity's box first, then each piece against the
 * window. Angles are in radians, except where kept group codes hold degrees.
 */
#include "acdrawing/entity_geom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "acdrawing/annotation_links.h"
#include "acdrawing/dxf_geom.h"
#include "angles.h"

namespace host {

namespace {

// The result is flat: the centre's z is dropped, as it is throughout the measuring code here.
Vec3 onCircle(const Vec3& c, double r, double a) {
    return {c.x + r * std::cos(a), c.y + r * std::sin(a), 0};
}

// An arc reaches its extremes either at its ends or where it passes a multiple of 90 degrees, so
// those are the points added. For radius 10 about the origin from 45 to 135 degrees, the ends give
// a top of only 7.07; the quarter point at 90 degrees raises it to 10.
void addArc(Box& b, const Vec3& c, double r, double start, double end) {
    const Vec3 s = onCircle(c, r, start), f = onCircle(c, r, end);
    b.add(s.x, s.y);
    b.add(f.x, f.y);
    for (int q = 0; q < 4; ++q) {
        const double a = q * M_PI / 2;
        if (angleOnArc(a, start, end)) {
            const Vec3 p = onCircle(c, r, a);
            b.add(p.x, p.y);
        }
    }
}

double pointSegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular as a fraction of the segment. A zero-length segment takes
    // t = 0, which avoids dividing by zero and measures to its one point.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    // Clamping makes points beyond an end measure to that end: from (0,0) to (10,0) with p =
    // (13,4), t is 1.3, becomes 1, and the distance is 5.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double pointArcDistance(const Vec3& p, const ArcPiece& arc) {
    const double d = std::hypot(p.x - arc.centre.x, p.y - arc.centre.y);
    const double a = std::atan2(p.y - arc.centre.y, p.x - arc.centre.x);
    // When p lies in a direction the arc covers, the nearest point is straight along the radius;
    // otherwise it is the nearer end. With p at the centre both ways give the radius, so the
    // arbitrary angle atan2 returns there does no harm.
    if (arc.full || angleOnArc(a, arc.start, arc.end)) return std::fabs(d - arc.radius);
    const Vec3 s = onCircle(arc.centre, arc.radius, arc.start);
    const Vec3 f = onCircle(arc.centre, arc.radius, arc.end);
    return std::min(std::hypot(p.x - s.x, p.y - s.y), std::hypot(p.x - f.x, p.y - f.y));
}

// Liang-Barsky: does the segment meet the box?
bool segmentMeetsBox(const Vec3& a, const Vec3& b, const Box& box) {
    // t0 and t1 bound the part of the segment still inside the sides tried so far. From (-5,5) to
    // (15,5) against a box from 0 to 10 both ways, the left side raises t0 to 0.25, the right side
    // lowers t1 to 0.75, and the segment meets the box.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.minX, box.maxX - a.x, a.y - box.minY, box.maxY - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side, so there is no crossing to compute: the segment is wholly on one
        // side of it. A zero-length segment takes this branch four times, which amounts to testing
        // whether its point is in the box.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
        } else {
            const double t = q[i] / p[i];
            // A negative p means the segment is entering across this side, a positive one that it
            // is leaving. Once the entry comes after the exit, nothing is left inside; equality
            // still counts as touching.
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1) return false;
        }
    }
    return true;
}

bool arcMeetsBox(const ArcPiece& arc, const Box& box) {
    // Any end inside, or the curve crossing one of the box's sides.
    Box ab;
    if (arc.full)
        ab = Box{arc.centre.x - arc.radius, arc.centre.y - arc.radius, arc.centre.x + arc.radius,
                 arc.centre.y + arc.radius};
    else
        addArc(ab, arc.centre, arc.radius, arc.start, arc.end);
    // Boxes that meet prove nothing yet, since the curve may bend around the window. Boxes apart,
    // or the arc's box wholly within the window, settle the answer without solving anything.
    if (!ab.meets(box)) return false;
    if (box.contains(ab)) return true;
    const Vec3 corners[4] = {{box.minX, box.minY, 0},
                             {box.maxX, box.minY, 0},
                             {box.maxX, box.maxY, 0},
                             {box.minX, box.maxY, 0}};
    // Testing the start is enough. If the start is outside and the end inside, the curve has to
    // cross a side, which the loop below finds.
    if (!arc.full) {
        const Vec3 s = onCircle(arc.centre, arc.radius, arc.start);
        if (s.x >= box.minX && s.x <= box.maxX && s.y >= box.minY && s.y <= box.maxY) return true;
    } else {
        // A circle meets the box when a point of it lies inside.
        const double cx = std::clamp(arc.centre.x, box.minX, box.maxX);
        const double cy = std::clamp(arc.centre.y, box.minY, box.maxY);
        if (std::hypot(cx - arc.centre.x, cy - arc.centre.y) > arc.radius) return false;
        // The curve passes through the box when its radius lies between the nearest and the
        // farthest distance of the box from the centre. For a circle of radius 10 about the origin
        // and a box from (1,1) to (2,2), the farthest corner is 2.83 away, so the window lies
        // inside the circle without touching its line.
        double far = 0;
        for (const auto& c : corners)
            far = std::max(far, std::hypot(c.x - arc.centre.x, c.y - arc.centre.y));
        return far >= arc.radius;
    }
    // Crossing a side: solve the circle against each side line.
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = corners[i];
        const Vec3& b = corners[(i + 1) % 4];
        const double dx = b.x - a.x, dy = b.y - a.y;
        // With f the corner's offset from the centre, f + t * d is the offset of a point on the
        // side. Setting its length equal to the radius gives the quadratic A t² + B t + C = 0.
        const double fx = a.x - arc.centre.x, fy = a.y - arc.centre.y;
        const double A = dx * dx + dy * dy, B = 2 * (fx * dx + fy * dy),
                     C = fx * fx + fy * fy - arc.radius * arc.radius;
        const double disc = B * B - 4 * A * C;
        // A is zero for a side without length, which would divide by zero below; a negative disc
        // means the side's line misses the circle.
        if (A == 0 || disc < 0) continue;
        for (double sign : {-1.0, 1.0}) {
            const double t = (-B + sign * std::sqrt(disc)) / (2 * A);
            // The root is on the side's endless line, so t must lie within 0 to 1 to be on the
            // side itself, and the angle must then be on the arc's sweep rather than the rest of
            // its circle.
            if (t < 0 || t > 1) continue;
            const double ang = std::atan2(fy + t * dy, fx + t * dx);
            if (angleOnArc(ang, arc.start, arc.end)) return true;
        }
    }
    return false;
}

}  // namespace

namespace {
/// What picks and windows find of the annotations kept as group codes: a
/// dimension by its definition points and text, a leader by its path, a
/// multiline text by the outline of its lines.
void keptPieces(const KeptGeom& g, std::vector<Segment>& segments) {
    // A point's y is stored under its x code plus 10, so point(11) reads codes 11 and 21.
    auto point = [&](int code) { return Vec3{g.real(code), g.real(code + 10), 0}; };
    if (g.kind == "DIMENSION") {
        // Along the dimension line through the text (linear), or from the
        // text to the curve or the arc (radius, diameter, angle); never
        // along what it measures, which a pick there should find instead.
        const Vec3 mid = point(11);
        // The low three bits of code 70 hold the type and the higher bits are flags: 164 is 128 +
        // 32 + 4, giving type 4, which takes its end from code 15.
        const int type = static_cast<int>(g.real(70, 0)) & 7;
        const int to = type <= 1 ? 10 : type == 2 ? 16 : type == 5 ? 10 : 15;
        const Vec3 end = point(to);
        segments.push_back({end, mid});
        if (type <= 1) {
            // The dimension line: from 10 along its direction (50) as far
            // again as the text's middle is.
            const double a = g.real(50) * std::acos(-1.0) / 180, cx = std::cos(a), cy = std::sin(a);
            // The text's middle is projected on the direction and doubled, since it stands
            // halfway. With the end at (0,0), angle 0 and the middle at (5,2), t is 10 and the
            // line runs to (10,0), whatever the text's offset from it.
            const double t = 2 * ((mid.x - end.x) * cx + (mid.y - end.y) * cy);
            segments.push_back({end, Vec3{end.x + cx * t, end.y + cy * t, 0}});
        }
    } else if (g.kind == "LEADER") {
        const std::vector<Vec3> pts = leaderPath(g, 16);
        for (std::size_t i = 1; i < pts.size(); ++i) segments.push_back({pts[i - 1], pts[i]});
    } else if (g.kind == "MTEXT") {
        const auto q = mtextCorners(g);
        for (std::size_t i = 0; i < 4; ++i) segments.push_back({q[i], q[(i + 1) % 4]});
    }
}
}  // namespace

// Tells whether direction a lies on the counterclockwise sweep from start to end, ends included.
// After normalising, a start greater than the end means the sweep passes through zero: from 350 to
// 10 degrees, 5 is on it because it is below the end. Equal start and end leave just that one
// direction, which is why full circles carry a flag instead of relying on this.
bool angleOnArc(double a, double start, double end) {
    const double s = normAngle(start), e = normAngle(end), t = normAngle(a);
    return s <= e ? (t >= s && t <= e) : (t >= s || t <= e);
}

// Appends to both lists without clearing them, so a caller that reuses its lists has to empty them
// first. Every arc comes out counterclockwise, as angleOnArc expects.
void entityPieces(const Entity& e, std::vector<Segment>& segments, std::vector<ArcPiece>& arcs) {
    visitGeom(
        [&](const auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, LineGeom>) {
                segments.push_back({g.a, g.b});
            } else if constexpr (std::is_same_v<G, CircleGeom>) {
                // With the full flag set, the users of the piece skip angleOnArc and ignore the
                // two angles.
                arcs.push_back({g.centre, g.radius, 0, kTwoPi, true});
            } else if constexpr (std::is_same_v<G, ArcGeom>) {
                arcs.push_back({g.centre, g.radius, g.startAngle, g.endAngle, false});
            } else if constexpr (std::is_same_v<G, LwPolylineGeom>) {
                const auto& v = g.vertices;
                // An open polyline has one piece fewer than vertices, a closed one as many, the
                // last wrapping round to vertex 0. Below two vertices there is no piece, and the
                // early zero keeps size() - 1 from wrapping around on an empty list.
                const std::size_t n = v.size() < 2 ? 0 : v.size() - 1 + (g.closed ? 1 : 0);
                for (std::size_t i = 0; i < n; ++i) {
                    const auto& a = v[i];
                    const auto& b = v[(i + 1) % v.size()];
                    dxf::BulgeArc arc;
                    // A bulge belongs to the vertex its piece starts from. A clockwise arc has its
                    // ends swapped so that it covers the same curve counterclockwise.
                    if (dxf::bulgeToArc(a.x, a.y, b.x, b.y, a.bulge, arc)) {
                        if (arc.ccw)
                            arcs.push_back(
                                {{arc.cx, arc.cy, 0}, arc.radius, arc.startAngle, arc.endAngle});
                        else
                            arcs.push_back(
                                {{arc.cx, arc.cy, 0}, arc.radius, arc.endAngle, arc.startAngle});
                    } else {
                        segments.push_back({{a.x, a.y, 0}, {b.x, b.y, 0}});
                    }
                }
            } else if constexpr (std::is_same_v<G, KeptGeom>) {
                keptPieces(g, segments);
            } else if constexpr (std::is_same_v<G, HatchGeom>) {
                for (const auto& loop : g.loops)
                    for (const auto& edge : loop) {
                        // A clockwise hatch arc keeps its angles measured the other way round, so
                        // they are negated and swapped: 30 to 90 degrees becomes -90 to -30.
                        if (const auto* l = std::get_if<HatchLineEdge>(&edge))
                            segments.push_back({l->a, l->b});
                        else if (const auto* ae = std::get_if<HatchArcEdge>(&edge))
                            arcs.push_back({ae->centre, ae->radius,
                                            ae->counterClockwise ? ae->startAngle : -ae->endAngle,
                                            ae->counterClockwise ? ae->endAngle : -ae->startAngle});
                    }
            }
        },
        e.geom);
}

namespace {
/// The box, or none when a number in it is not finite.
Box finiteOrNone(const Box& b) {
    // A single NaN or infinity discards the whole box, so the entity then counts as having no
    // extent instead of passing a bad number on to box comparisons.
    if (!std::isfinite(b.minX) || !std::isfinite(b.maxX) || !std::isfinite(b.minY) ||
        !std::isfinite(b.maxY))
        return Box{};
    return b;
}
}  // namespace

Box entityBox(const Entity& e) {
    Box b;
    // Lines, circles, arcs and polylines without bulges are boxed here; the
    // rest through the pieces of their outlines.
    bool pieces = false;
    visitGeom(
        [&](const auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, TextGeom>) {
                for (const Vec3& c : textCorners(g)) b.add(c.x, c.y);  // its letters
            } else if constexpr (std::is_same_v<G, InsertGeom>) {
                // An insert is represented by its insertion point alone; the extent of what it
                // places is not included.
                b.add(g.position.x, g.position.y);
            } else if constexpr (std::is_same_v<G, LineGeom>) {
                b.add(g.a.x, g.a.y);
                b.add(g.b.x, g.b.y);
            } else if constexpr (std::is_same_v<G, CircleGeom>) {
                b.add(g.centre.x - g.radius, g.centre.y - g.radius);
                b.add(g.centre.x + g.radius, g.centre.y + g.radius);
            } else if constexpr (std::is_same_v<G, ArcGeom>) {
                addArc(b, g.centre, g.radius, g.startAngle, g.endAngle);
            } else if constexpr (std::is_same_v<G, LwPolylineGeom>) {
                // A straight piece adds nothing to its vertices.
                for (const auto& v : g.vertices) {
                    b.add(v.x, v.y);
                    // One bulged vertex sends the whole polyline through its pieces, because an
                    // arc can reach beyond its vertices.
                    pieces = pieces || v.bulge != 0.0;
                }
            } else if constexpr (std::is_same_v<G, HatchGeom> || std::is_same_v<G, KeptGeom>) {
                pieces = true;
            }
        },
        e.geom);
    if (!pieces) return finiteOrNone(b);
    // Scratch kept from call to call: the spatial index boxes every entity
    // a command adds.
    static thread_local std::vector<Segment> segs;
    static thread_local std::vector<ArcPiece> arcs;
    segs.clear();
    arcs.clear();
    entityPieces(e, segs, arcs);
    for (const auto& s : segs) {
        b.add(s.a.x, s.a.y);
        b.add(s.b.x, s.b.y);
    }
    for (const auto& a : arcs) {
        if (a.full) {
            b.add(a.centre.x - a.radius, a.centre.y - a.radius);
            b.add(a.centre.x + a.radius, a.centre.y + a.radius);
        } else {
            addArc(b, a.centre, a.radius, a.start, a.end);
        }
    }
    // A long polyline's pieces are not kept for the rest of the session.
    constexpr std::size_t kKept = 1024;
    if (segs.capacity() > kKept) segs = {};
    if (arcs.capacity() > kKept) arcs = {};
    return finiteOrNone(b);
}

// Returns 0 inside a text's or multiline text's area, and 1e300 when the entity has nothing to
// measure to, which ranks it behind real candidates. Outside its letters a text is measured to its
// position, not to the nearest letter.
double entityDistance(const Entity& e, const Vec3& p) {
    if (const auto* t = geomIf<TextGeom>(e.geom))
        return insideText(*t, p) ? 0 : std::hypot(p.x - t->position.x, p.y - t->position.y);
    if (const auto* i = geomIf<InsertGeom>(e.geom))
        return std::hypot(p.x - i->position.x, p.y - i->position.y);
    if (holds<HatchGeom>(e.geom)) return 1e300;  // picked by its boundary
    if (const auto* k = geomIf<KeptGeom>(e.geom); k && k->kind == "MTEXT" && insideMtext(*k, p))
        return 0;  // anywhere on its lines
    // A lone vertex yields no pieces and would otherwise come out at 1e300, so it is measured as a
    // point.
    if (const auto* pl = std::get_if<LwPolylineGeom>(&e.geom); pl && pl->vertices.size() == 1)
        return std::hypot(p.x - pl->vertices[0].x, p.y - pl->vertices[0].y);
    std::vector<Segment> segs;
    std::vector<ArcPiece> arcs;
    entityPieces(e, segs, arcs);
    double best = 1e300;
    for (const auto& s : segs) best = std::min(best, pointSegmentDistance(p, s.a, s.b));
    for (const auto& a : arcs) best = std::min(best, pointArcDistance(p, a));
    return best;
}

// Shifts positions in place and leaves z, radii, angles and bulges alone, as a move in the plane
// does not change them.
void translateEntity(Entity& e, double dx, double dy) {
    auto mv = [&](Vec3& v) {
        v.x += dx;
        v.y += dy;
    };
    visitGeom(
        [&](auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, LineGeom>) {
                mv(g.a);
                mv(g.b);
            } else if constexpr (std::is_same_v<G, ArcGeom> || std::is_same_v<G, CircleGeom>) {
                mv(g.centre);
            } else if constexpr (std::is_same_v<G, LwPolylineGeom>) {
                for (auto& v : g.vertices) {
                    v.x += dx;
                    v.y += dy;
                }
            } else if constexpr (std::is_same_v<G, HatchGeom>) {
                for (auto& loop : g.loops)
                    for (auto& edge : loop)
                        std::visit(
                            [&](auto& ed) {
                                using Ed = std::decay_t<decltype(ed)>;
                                if constexpr (std::is_same_v<Ed, HatchLineEdge>) {
                                    mv(ed.a);
                                    mv(ed.b);
                                } else {
                                    mv(ed.centre);
                                }
                            },
                            edge);
            } else if constexpr (std::is_same_v<G, KeptGeom>) {
                // Positions in the kept pairs: 10 to 18 and 20 to 28, but for
                // the direction vectors of an ellipse and of MTEXT (11/21).
                const bool vector11 = g.kind == "ELLIPSE" || g.kind == "MTEXT";
                // The pairs are text, so each coordinate is parsed, shifted and written back.
                // Seventeen significant digits let a double survive the round trip, and the
                // longest such number fits the buffer. A value that does not parse or is not
                // finite stays as it was.
                for (auto& p : g.pairs) {
                    const bool isX = p.code >= 10 && p.code <= 18;
                    const bool isY = p.code >= 20 && p.code <= 28;
                    if ((!isX && !isY) || (vector11 && (p.code == 11 || p.code == 21))) continue;
                    char* end = nullptr;
                    const double v = std::strtod(p.value.c_str(), &end);
                    if (end == p.value.c_str() || !std::isfinite(v)) continue;
                    char buf[40];
                    std::snprintf(buf, sizeof buf, "%.17g", v + (isX ? dx : dy));
                    p.value = buf;
                }
            } else {
                // Reached by the types not named above, such as texts and inserts. A new geometry
                // type without a position member fails to compile here until it gets its own
                // branch.
                mv(g.position);
            }
        },
        e.geom);
}

// True when the entity lies inside the window or its outline touches it. A window wholly within a
// hatch or a circle, clear of the outline, does not find it.
bool entityTouchesBox(const Entity& e, const Box& box) {
    const Box eb = entityBox(e);
    if (!eb.valid() || !eb.meets(box)) return false;
    if (box.contains(eb)) return true;
    if (holds<TextGeom>(e.geom) || holds<InsertGeom>(e.geom))
        return true;  // boxes meet: near enough for a crossing window
    std::vector<Segment> segs;
    std::vector<ArcPiece> arcs;
    entityPieces(e, segs, arcs);
    for (const auto& s : segs)
        if (segmentMeetsBox(s.a, s.b, box)) return true;
    for (const auto& a : arcs)
        if (arcMeetsBox(a, box)) return true;
    return false;
}

}  // namespace host
