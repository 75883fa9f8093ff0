// Small plane-geometry helpers shared by the DXF reader and the renderer.
#pragma once

#include <cmath>

namespace host::dxf {

/// The arc a polyline segment with a bulge describes (bulge = tan(sweep/4),
/// positive anticlockwise). Angles in radians; false for a straight segment.
struct BulgeArc {
    double cx = 0, cy = 0, radius = 0, startAngle = 0, endAngle = 0;
    bool ccw = true;
};

inline bool bulgeToArc(double x1, double y1, double x2, double y2, double bulge, BulgeArc& arc) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double chord = std::hypot(dx, dy);
    if (!(std::fabs(bulge) > 1e-12) || !(chord > 0) || !std::isfinite(bulge)) return false;
    // The centre lies on the chord's perpendicular bisector, at
    // (chord/2) * (1 - b^2) / (2b) to the left of the chord direction.
    const double off = (1.0 - bulge * bulge) / (4.0 * bulge);
    arc.cx = (x1 + x2) / 2 - dy * off;
    arc.cy = (y1 + y2) / 2 + dx * off;
    arc.radius = chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
    arc.startAngle = std::atan2(y1 - arc.cy, x1 - arc.cx);
    arc.endAngle = std::atan2(y2 - arc.cy, x2 - arc.cx);
    arc.ccw = bulge > 0;
    return std::isfinite(arc.radius) && std::isfinite(arc.cx) && std::isfinite(arc.cy);
}

}  // namespace host::dxf
