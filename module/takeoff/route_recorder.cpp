// The take-off of one route: bores by half width and pipe runs counted once.
#include "route_recorder.h"

#include <cmath>
#include <utility>

namespace kelda {

ItemData RouteItem(const RouteItemSettings& settings, ItemKind kind, std::string name, int bore,
                   int bore2) {
    ItemData item;
    item.kind = kind;
    item.name = std::move(name);
    item.bore = bore;
    item.bore2 = bore2;
    item.pressure = settings.pressure;
    const bool valveJoint =
        kind == ItemKind::Valve || kind == ItemKind::Strainer || kind == ItemKind::SafetyValve;
    item.joint = valveJoint ? settings.valveJoint : settings.jointType;
    item.lineType = settings.lineType;
    return item;
}

void RouteRecorder::BeginRoute() {
    hasHeading_ = false;
    lineNo_.clear();
    counted_.clear();
    countedByX_.clear();
}

void RouteRecorder::SetBore(double half, int bore) {
    bore_ = bore;
    boreByHalf_ = {{{half, bore}, {0.0, 0}}};
}

void RouteRecorder::SetBores(double halfA, int boreA, double halfB, int boreB) {
    boreByHalf_ = {{{halfA, boreA}, {halfB, boreB}}};
}

int RouteRecorder::BoreOfHalf(double halfWidth) const {
    for (const auto& [half, bore] : boreByHalf_)
        if (bore > 0 && half == halfWidth) return bore;
    return bore_;
}

ItemData RouteRecorder::ItemOfHalf(const RouteItemSettings& settings, ItemKind kind,
                                   std::string name, double halfWidth) const {
    ItemData item = RouteItem(settings, kind, std::move(name), BoreOfHalf(halfWidth));
    item.lineNo = lineNo_;
    return item;
}

ItemData RouteRecorder::FlangeItem(const RouteItemSettings& settings, double halfWidth) const {
    ItemData item = ItemOfHalf(settings, ItemKind::Flange, "法兰", halfWidth);
    item.flangedJoints = 1;
    return item;
}

ItemData RouteRecorder::PipeItem(const RouteItemSettings& settings, const ads_point& from,
                                 const ads_point& to, double halfWidth) {
    ItemData item = ItemOfHalf(settings, ItemKind::Pipe, "管子", halfWidth);
    item.length = CountPipeRun(from, to) ? acutDistance(from, to) : 0.0;
    item.hasRun = true;
    item.valveJoint = settings.valveJoint;
    item.color = settings.color;
    // Drawn back against the heading (more than two thirds of a right angle
    // past square to it), the route flows from its second point to its
    // first; a branch across the heading flows the way it was drawn.
    item.flow = hasHeading_ && std::cos(acutAngle(from, to) - heading_) < -0.5 ? 2 : 1;
    return item;
}

bool RouteRecorder::CountPipeRun(const ads_point& from, const ads_point& to) {
    constexpr double kSame = 1e-6;
    const auto near = [](double a, double b) { return std::abs(a - b) <= kSame; };
    const auto same = [&](const std::array<double, 4>& run) {
        const auto& [x1, y1, x2, y2] = run;
        return (near(x1, from.x) && near(y1, from.y) && near(x2, to.x) && near(y2, to.y)) ||
               (near(x1, to.x) && near(y1, to.y) && near(x2, from.x) && near(y2, from.y));
    };
    // A run the same either way starts within kSame of from.x or to.x (no
    // run is the same as one with an x that is not finite); the window is
    // wider than kSame so that rounding cannot leave one out.
    if (std::isfinite(from.x) && std::isfinite(to.x))
        for (const double x : {from.x, to.x}) {
            const auto last = countedByX_.upper_bound(x + 4 * kSame);
            for (auto it = countedByX_.lower_bound(x - 4 * kSame); it != last; ++it)
                if (same(counted_[it->second])) return false;
        }
    if (std::isfinite(from.x)) countedByX_.emplace(from.x, counted_.size());
    counted_.push_back({from.x, from.y, to.x, to.y});
    return true;
}

}  // namespace kelda
