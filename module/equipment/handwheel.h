// The valve handwheel drawn around a vertical pipe or stem seen in plan, and
// the reading of a picked arc or circle that the nozzle dialog shares.
#pragma once

#include "acad/ads.h"

namespace kelda {

/// Centre and radius of an "ARC" or "CIRCLE" entity: RTNORM with the outputs
/// set, or RTERROR (outputs untouched) for any other entity or one that
/// cannot be read.
int GetArcOrCircle(const ads_name& entity, ads_point& centre, double& radius);

/// shoulun: asks for the pipe's circle and the wheel's direction and draws
/// the ring, the tapering body, the wheel bar and the stem axis on the
/// current layer in the current colour.
void DrawHandwheel();

}  // namespace kelda
