// The take-off of one route: the items a route draws, with the bore each
// piece of pipe, flange or elbow is of and the pipe runs already counted.
// The routing dialog owns one and its drawing operations record through it.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "acad/ads.h"
#include "items.h"

namespace kelda {

/// The settings of a route that every item it draws carries.
struct RouteItemSettings {
    std::string pressure;  // 150LB, 300LB, 600LB
    int jointType = 0;     // fittings: 1 butt weld, 2 socket
    int valveJoint = 0;    // valves, strainers, safety valves: 1 flanged, 2 socket weld
    int lineType = 0;      // 1 single line, 2 double line
    int color = 0;         // pipe colour 1 to 8
};

/// An item of a route of these settings; the joint is the valves' for
/// valves, strainers and safety valves, the fittings' otherwise.
ItemData RouteItem(const RouteItemSettings& settings, ItemKind kind, std::string name, int bore,
                   int bore2 = 0);

class RouteRecorder {
public:
    /// What is drawn, item by item.
    ItemRecorder& Items() { return items_; }

    /// A new route: no pipe run counted yet.
    void BeginRoute();
    /// The pipe drawn from here on is of bore, its half outside diameter
    /// (column 2 of its dimension row) half.
    void SetBore(double half, int bore);
    /// A fitting joining two bores: pipe and flanges of either half outside
    /// diameter are of that one's bore.
    void SetBores(double halfA, int boreA, double halfB, int boreB);
    /// The bore of what is drawn with this half width: one of the bores in
    /// use by its half outside diameter, else the pipe's.
    int BoreOfHalf(double halfWidth) const;

    /// An item of these settings whose bore is that of its half width.
    ItemData ItemOfHalf(const RouteItemSettings& settings, ItemKind kind, std::string name,
                        double halfWidth) const;
    /// A flange of this half width: it meets one flanged face, one joint.
    ItemData FlangeItem(const RouteItemSettings& settings, double halfWidth) const;
    /// The item of a piece of pipe from, to of this half width: its length
    /// is the run's, or 0 when the same run (either way) was counted before
    /// in this route (the leg of an elbow turning up at the start is drawn
    /// twice). It keeps the route's settings, and its flow: against the
    /// way it is drawn when that is back against the heading.
    ItemData PipeItem(const RouteItemSettings& settings, const ads_point& from, const ads_point& to,
                      double halfWidth);
    /// Pipe, flanges and fittings drawn from here on are of this line (a
    /// fitting put into a numbered leg, and what is left of the leg).
    void SetLineNumber(std::string lineNo) { lineNo_ = std::move(lineNo); }
    /// The direction the route runs in where it is drawn now (the leg's, or
    /// the fitting's being inserted).
    void SetHeading(double angle) {
        heading_ = angle;
        hasHeading_ = true;
    }

private:
    /// Counts the run; false when it was counted before.
    bool CountPipeRun(const ads_point& from, const ads_point& to);

    ItemRecorder items_;
    int bore_ = 0;
    std::string lineNo_;
    double heading_ = 0.0;
    bool hasHeading_ = false;
    std::array<std::pair<double, int>, 2> boreByHalf_{};
    /// Runs counted (from and to), found by the x of their start, as a
    /// route has thousands.
    std::vector<std::array<double, 4>> counted_;
    std::multimap<double, std::size_t> countedByX_;
};

}  // namespace kelda
