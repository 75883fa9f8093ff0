// liuxiang: a filled arrowhead on a leg's centre line, along or against
// the route's flow.
#include <algorithm>
#include <cmath>

#include "annotation.h"
#include "notes.h"

namespace kelda {

std::array<ads_point, 3> FlowArrowPoints(const ads_point& from, const ads_point& to,
                                         const ads_point& at, bool along, double scale) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::hypot(dx, dy);
    const double ux = len > 0 ? dx / len : 1.0, uy = len > 0 ? dy / len : 0.0;
    const double half = kArrowLength * scale / 2;
    // Where the pick projects on the leg, kept so that the arrow stays on it.
    double t = (at.x - from.x) * ux + (at.y - from.y) * uy;
    t = half * 2 <= len ? std::clamp(t, half, len - half) : len / 2;
    const double sign = along ? 1.0 : -1.0;
    const ads_point centre{from.x + ux * t, from.y + uy * t, 0};
    const ads_point tip{centre.x + sign * ux * half, centre.y + sign * uy * half, 0};
    const ads_point base{centre.x - sign * ux * half, centre.y - sign * uy * half, 0};
    const double w = kArrowWidth * scale / 2;
    return {tip, ads_point{base.x - uy * w, base.y + ux * w, 0},
            ads_point{base.x + uy * w, base.y - ux * w, 0}};
}

void FlowArrowCommand() {
    Leg leg;
    ads_point picked;
    if (!PickLeg(leg, picked)) return;
    acedInitGet(0, "正向 反向");
    std::string way;
    const int rc = acedGetKword("\n[正向/反向] <正向>:", way);
    if (rc != RTNORM && rc != RTNONE) return;
    const bool along = way != "反向";
    const double scale = AnnotationScale();
    const auto corners = FlowArrowPoints(leg.from, leg.to, picked, along, scale);
    const TextLayerScope layer;
    const NoteScope note(kFlowArrowNote, along ? "正向" : "反向");
    for (int i = 0; i < 3; ++i) acedCommand({"LINE", corners[i], corners[(i + 1) % 3], ""});
    // The solid fill of the triangle, found by a window just round it.
    double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    acedCommand({"HATCH", "solid", "w", ads_point{minX, minY, 0}, ads_point{maxX, maxY, 0}, ""});
}

}  // namespace kelda
