// PLINE's arc segments as its arc options give them: an included angle,
// a centre, a start direction, a radius or a point on the arc, each with
// the end point, chord or length that completes it.
#pragma once

#include <optional>
#include <string>

#include "achost/host.h"

namespace host {

/// A width, radius or length asked with a default (a point picked is its
/// distance from base); nullopt when cancelled.
std::optional<double> askNumber(Host& h, CommandInput& in, const std::string& prompt,
                                double current, const ads_point* base, bool allowZero = true);

/// An arc segment: where it ends and its bulge (the tangent of a quarter
/// of its sweep, positive anticlockwise).
struct ArcSegment {
    Vec3 end;
    double bulge = 0;
};

/// The bulge of an arc from p leaving in direction dir (radians) and ending
/// at q; nullopt when q lies straight behind.
std::optional<double> tangentBulge(const Vec3& p, double dir, const Vec3& q);

/// The arc asked by one of PLINE's arc options (keyword ANGLE, CENTER,
/// DIRECTION, RADIUS or SECOND) from start, where the polyline leaves in
/// direction tangent. nullopt when it was refused (and said why) or
/// cancelled (cancelled set).
std::optional<ArcSegment> askArcOption(Host& h, CommandInput& in, const std::string& keyword,
                                       const Vec3& start, double tangent, bool& cancelled);

}  // namespace host
