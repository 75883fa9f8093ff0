// Grips: the points of a chosen object a front end shows as small squares
// (end points, mid points, centres, quadrants, vertices, insertion points)
// and that a pick at the Command prompt takes hold of.
#pragma once

#include <vector>

#include "acdrawing/drawing.h"

namespace host {

/// The entity's grips, in drawing units.
std::vector<Vec3> gripPoints(const Entity& e);

/// The entity with the grip at `grip` dragged to `to`: a line's end goes
/// there and its middle moves it, an arc is drawn again through its other
/// two grips, a circle's quadrant sets its radius, a vertex moves, a
/// centre or an insertion point moves the whole. False when `grip` is none
/// of its grips.
bool stretchGrip(Entity& e, const Vec3& grip, const Vec3& to);

}  // namespace host
