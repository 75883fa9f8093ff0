// OFFSET of a light-weight polyline of straight and arc segments.
#pragma once

#include <optional>

#include "acdrawing/drawing.h"

namespace host {

/// The polyline offset by s to the left of its direction (right when s is
/// negative): the offset segments joined where they meet, arcs the
/// distance takes to nothing left out; nullopt when nothing is left.
std::optional<LwPolylineGeom> offsetPolyline(const LwPolylineGeom& g, double s);

}  // namespace host
