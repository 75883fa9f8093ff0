// A pipe leg's length read from its lines: the stretches of its centre line,
// with the walls checked against them.
#include "leg_length.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelda {

namespace {

/// How far along the centre line a wall's end may stand from the centre
/// line's, for each unit of the wall's distance from it.
constexpr double kWallSkew = 1e-4;

/// The straight line a leg lies along: a point of it and its direction.
struct Axis {
    ads_point origin;
    double ux = 1, uy = 0;

    double Along(const ads_point& p) const { return (p.x - origin.x) * ux + (p.y - origin.y) * uy; }
    /// How far p lies to the left of the line (negative: to the right).
    double Across(const ads_point& p) const {
        return (p.y - origin.y) * ux - (p.x - origin.x) * uy;
    }
};

double LengthOf(const LegLine& line) {
    return std::hypot(line.to.x - line.from.x, line.to.y - line.from.y);
}

/// Stretches along the axis, from and to, sorted and joined where they
/// meet or overlap.
using Stretches = std::vector<std::pair<double, double>>;

Stretches Joined(Stretches s) {
    std::sort(s.begin(), s.end());
    Stretches out;
    for (const auto& [a, b] : s) {
        if (!out.empty() && a <= out.back().second + kLegTolerance)
            out.back().second = std::max(out.back().second, b);
        else
            out.emplace_back(a, b);
    }
    return out;
}

bool SameStretches(const Stretches& a, const Stretches& b, double tolerance) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].first - b[i].first) > tolerance ||
            std::abs(a[i].second - b[i].second) > tolerance)
            return false;
    return true;
}

std::pair<double, double> StretchOf(const Axis& axis, const LegLine& line) {
    const double a = axis.Along(line.from), b = axis.Along(line.to);
    return {std::min(a, b), std::max(a, b)};
}

/// The stretches the centre pieces cover; nullopt when one lies off the
/// axis.
std::optional<Stretches> CentreStretches(const Axis& axis,
                                         const std::vector<const LegLine*>& pieces) {
    Stretches s;
    for (const LegLine* p : pieces) {
        if (std::abs(axis.Across(p->from)) > kLegTolerance ||
            std::abs(axis.Across(p->to)) > kLegTolerance)
            return std::nullopt;
        s.push_back(StretchOf(axis, *p));
    }
    return Joined(std::move(s));
}

/// Whether the walls run beside the centre line: each piece parallel to
/// it, those of either side at one distance, the same on both sides, and
/// each side covering the centre's stretches.
bool WallsBeside(const Axis& axis, const std::vector<const LegLine*>& walls,
                 const Stretches& centre) {
    Stretches side[2];
    double distance[2] = {0, 0};
    for (const LegLine* w : walls) {
        const double a = axis.Across(w->from), b = axis.Across(w->to);
        if (std::abs(a - b) > kLegTolerance || std::abs(a) <= kLegTolerance) return false;
        const int s = a > 0 ? 0 : 1;
        if (side[s].empty())
            distance[s] = std::abs(a);
        else if (std::abs(std::abs(a) - distance[s]) > kLegTolerance)
            return false;
        side[s].push_back(StretchOf(axis, *w));
    }
    if (side[0].empty() || side[1].empty()) return false;
    if (std::abs(distance[0] - distance[1]) > kLegTolerance) return false;
    // The walls are drawn square to the centre line within 1e-5 radian: at
    // their distance their ends stand that much along it.
    const double along = kLegTolerance + kWallSkew * distance[0];
    return SameStretches(Joined(std::move(side[0])), centre, along) &&
           SameStretches(Joined(std::move(side[1])), centre, along);
}

}  // namespace

std::optional<double> LegLengthOfLines(int lineType, const std::vector<LegLine>& lines) {
    if (lines.empty()) return std::nullopt;
    const bool twoWalls = lineType == 2;
    // Pieces with no length say nothing of where the leg lies.
    std::vector<const LegLine*> centre, walls;
    for (const auto& line : lines) {
        if (!(LengthOf(line) > kLegTolerance)) continue;
        (twoWalls && !line.centre ? walls : centre).push_back(&line);
    }
    if (centre.empty()) {
        if (walls.empty()) return 0.0;  // a leg of no length, as drawn
        return std::nullopt;            // walls without their centre line
    }
    const LegLine* longest = *std::max_element(
        centre.begin(), centre.end(),
        [](const LegLine* a, const LegLine* b) { return LengthOf(*a) < LengthOf(*b); });
    const double length = LengthOf(*longest);
    Axis axis;
    axis.origin = longest->from;
    axis.ux = (longest->to.x - longest->from.x) / length;
    axis.uy = (longest->to.y - longest->from.y) / length;
    const auto stretches = CentreStretches(axis, centre);
    if (!stretches) return std::nullopt;
    if (twoWalls && !WallsBeside(axis, walls, *stretches)) return std::nullopt;
    double total = 0;
    for (const auto& [a, b] : *stretches) total += b - a;
    return total;
}

}  // namespace kelda
