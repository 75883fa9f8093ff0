// What FILLET and CHAMFER share between their files: the trim mode, the
// entity a fillet's arc or a chamfer's line is made as, and the corners
// of polylines and of arcs and circles.
#pragma once

#include <functional>
#include <optional>

#include "achost/host.h"

namespace host {

/// TRIMMODE: whether the objects are trimmed or extended to the join.
bool trimMode(const Drawing& d);

/// The entity a fillet's arc or a chamfer's line is made as: on the
/// objects' layer, in their colour and linetype, when they share them.
Entity joinEntity(Drawing& d, const Entity& a, const Entity& b, Geometry g);

enum class FilletOutcome { Done, TooLarge, Refused };

/// The fillet of radius (0: a sharp corner) between two picked objects of
/// which one at least is an arc or a circle, tangent to both on the side
/// of the picks; lines and arcs trimmed or extended to it when trim,
/// circles never. TooLarge when no such fillet exists.
FilletOutcome filletCurves(Drawing& d, const Entity& e1, const Vec3& p1, const Entity& e2,
                           const Vec3& p2, double radius, bool trim);

/// Two parallel lines joined by a half circle at the end of the first
/// nearer its pick; the second line's end trimmed or extended to the
/// circle's other end when trim. Refused (said) when they are one line.
FilletOutcome filletParallel(Host& h, const Entity& l1, const Vec3& p1, const Entity& l2,
                             bool trim);

/// How one corner of a polyline is cut: how far back along the segment
/// coming in and on along the one going out, and the bulge between.
struct CornerCut {
    double in = 0, out = 0, bulge = 0;
};
/// The cut of a corner from the unit directions back along the segment
/// coming in and on along the one going out; nullopt leaves it.
using CornerRule = std::function<std::optional<CornerCut>(const Vec3& back, const Vec3& fwd)>;

struct CornersCut {
    int done = 0, tooShort = 0;
};
/// Every corner between two straight segments of g cut by rule; those
/// whose cuts do not fit on their segments (beside their neighbours' cuts)
/// are left and counted too short. onlyAt: that vertex's corner alone.
CornersCut cutPolylineCorners(LwPolylineGeom& g, const CornerRule& rule,
                              std::optional<std::size_t> onlyAt = std::nullopt);

/// Every arc of g that rounds a corner between two straight segments
/// (tangent to both) taken out and the corner it rounded put back; how
/// many were.
int unroundCorners(LwPolylineGeom& g);

/// The fillet arc of radius at the corner between the directions.
std::optional<CornerCut> filletCorner(const Vec3& back, const Vec3& fwd, double radius);

/// Two segments of one polyline picked at p1 and p2 filleted with radius
/// at the vertex they share: the polyline stays one, the arc a bulge.
FilletOutcome filletPolylineSegments(Host& h, const Entity& e, const Vec3& p1, const Vec3& p2,
                                     double radius);

}  // namespace host
