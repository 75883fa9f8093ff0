// Object snap: the point a pick snaps to, a pure function of the drawing,
// the picked point, the snap modes and the aperture.
#pragma once

#include <optional>

#include "acdrawing/drawing.h"

namespace host {

// OSMODE bits.
constexpr int kSnapEnd = 1;
constexpr int kSnapMid = 2;
constexpr int kSnapCen = 4;
constexpr int kSnapNod = 8;
constexpr int kSnapQua = 16;
constexpr int kSnapInt = 32;
constexpr int kSnapIns = 64;
constexpr int kSnapPer = 128;
constexpr int kSnapTan = 256;
constexpr int kSnapNea = 512;
constexpr int kSnapSuspended = 16384;

/// The snap point nearest to p within aperture (a square of half-side
/// aperture around p) among the modes given; nearest-point snapping is used
/// only when no other mode finds a point. base is the point a
/// perpendicular is drawn from (none: perpendicular finds nothing).
std::optional<Vec3> snapPoint(const Drawing& drawing, const Vec3& p, int modes, double aperture,
                              const Vec3* base);

}  // namespace host
