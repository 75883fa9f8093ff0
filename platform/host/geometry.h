// Plane geometry used by the host commands.
#pragma once

#include <optional>
#include <vector>

#include "acdrawing/drawing.h"

namespace host {

/// The arc from a through b to c, anticlockwise from its start angle to its
/// end angle. nullopt when the points are collinear or coincide; points so
/// far apart that the circle overflows give numbers that are not finite.
std::optional<ArcGeom> arcThroughPoints(const Vec3& a, const Vec3& b, const Vec3& c);

/// Closed boundaries made of the curves lying wholly inside the window
/// between two corners, chained end to end. Empty when none closes.
std::vector<std::vector<HatchEdge>> hatchBoundaries(const Drawing& drawing, const Vec3& corner1,
                                                    const Vec3& corner2);

}  // namespace host
