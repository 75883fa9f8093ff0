// The fittings the fitting dialog offers, one row each in the order of its
// list. The routing loop inserts a fitting by its row, the fitting dialog
// lists the names and enables its controls from it; a name is compared byte
// for byte with the list item the user chose.
#pragma once

#include <array>
#include <string_view>

#include "takeoff/items.h"

namespace kelda {

/// The drawing member of CKeldaDlg that inserts a fitting.
enum class FittingDraw : unsigned char {
    None,             // a name no row has: nothing is drawn
    Valve,            // DrawValve
    SafetyValve,      // DrawSafetyValve
    ElbowUp,          // DrawElbowUp
    ElbowDown,        // DrawElbowDown
    ElbowHorizontal,  // DrawElbowHorizontal
    RouteEnd,         // DrawRouteEnd
    Strainer,         // DrawStrainer
    Cap,              // DrawPipeCap
    BreakLine,        // DrawBreakLine
    Tee,              // DrawTee
    Reducer,          // DrawReducer, with the joints and run the loop draws around it
};

/// What choosing a fitting does to a group of the fitting dialog's controls.
enum class Switch : unsigned char { Keep, On, Off };

struct FittingKind {
    std::string_view name;  // the list item
    FittingDraw draw;
    int kind;            // valve kind 1 to 5 or strainer kind 1 to 3 of the member; 0 otherwise
    int dimColumn;       // the dimension column of its length (col 3 for elbows and tees); 0 none
    bool secondBore;     // takes the other end's bore typed in the dialog
    bool boltsDirectly;  // inserted at the current point, bolts to a flanged outlet
    bool endsRoute;      // the route ends once it is drawn
    bool elbow;          // leaves a turn to be completed by the next leg
    bool inLine;         // sits in the run: picked off the leg, it goes at the current point
    // Fitting dialog: 确定, flow direction, handwheel, tee types, other size.
    Switch ok, flow, wheel, tee, size;
};

namespace detail {
constexpr Switch on = Switch::On, off = Switch::Off, keep = Switch::Keep;
}  // namespace detail

// clang-format off
inline constexpr std::array<FittingKind, 17> kFittings = {{
    // name                  draw                          kind col 2ndBore bolts  ends   elbow  inLine  ok, flow, wheel, tee types, size
    {"90度弯头(朝下)",       FittingDraw::ElbowDown,       0,   3,  false, false, false, true,  false, detail::on, detail::off, detail::off, detail::off, detail::off},
    {"90度弯头(朝上)",       FittingDraw::ElbowUp,         0,   3,  false, false, false, true,  false, detail::on, detail::off, detail::off, detail::off, detail::off},
    {"90度弯头(水平)",       FittingDraw::ElbowHorizontal, 0,   3,  false, false, false, true,  false, detail::on, detail::off, detail::off, detail::off, detail::off},
    {"大小头",               FittingDraw::Reducer,         0,   17, true,  false, false, false, true,  detail::off, detail::off, detail::off, detail::off, detail::on},
    {"三通",                 FittingDraw::Tee,             0,   3,  true,  false, false, false, true,  detail::off, detail::off, detail::off, detail::on, detail::off},
    {"闸阀",                 FittingDraw::Valve,           1,   13, false, true,  false, false, true,  detail::on, detail::off, detail::on, detail::off, detail::off},
    {"截止阀",               FittingDraw::Valve,           2,   12, false, true,  false, false, true,  detail::on, detail::off, detail::on, detail::off, detail::off},
    {"止回阀",               FittingDraw::Valve,           3,   16, false, true,  false, false, true,  detail::off, detail::on, detail::keep, detail::off, detail::off},
    {"球阀",                 FittingDraw::Valve,           4,   11, false, true,  false, false, true,  detail::on, detail::off, detail::on, detail::off, detail::off},
    {"蝶阀",                 FittingDraw::Valve,           5,   14, false, true,  false, false, true,  detail::on, detail::off, detail::on, detail::off, detail::off},
    {"安全阀",               FittingDraw::SafetyValve,     0,   15, true,  true,  false, false, false, detail::off, detail::off, detail::off, detail::off, detail::on},
    {"过滤器(Y型)",          FittingDraw::Strainer,        1,   11, false, true,  false, false, true,  detail::off, detail::on, detail::off, detail::off, detail::off},
    {"过滤器(三通直流型)",   FittingDraw::Strainer,        2,   11, false, true,  false, false, true,  detail::on, detail::off, detail::off, detail::off, detail::off},
    {"过滤器(三通侧流型)",   FittingDraw::Strainer,        3,   11, false, true,  false, false, true,  detail::on, detail::off, detail::off, detail::off, detail::off},
    {"管帽",                 FittingDraw::Cap,             0,   18, false, false, true,  false, true,  detail::on, detail::off, detail::off, detail::off, detail::off},
    {"断开线",               FittingDraw::BreakLine,       0,   0,  false, false, false, false, false, detail::on, detail::off, detail::off, detail::off, detail::off},
    {"终点",                 FittingDraw::RouteEnd,        0,   0,  false, true,  true,  false, false, detail::on, detail::off, detail::off, detail::off, detail::off},
}};
// clang-format on

/// The row of a list item, or nullptr when no fitting has that name.
constexpr const FittingKind* FindFitting(std::string_view name) {
    for (const FittingKind& f : kFittings)
        if (f.name == name) return &f;
    return nullptr;
}

/// The start fitting of the main dialog that the fitting dialog does not offer.
inline constexpr std::string_view kStartFlange = "法兰";

/// The name of the first fitting drawn by draw (the elbows are one each).
constexpr std::string_view FittingName(FittingDraw draw) {
    for (const FittingKind& f : kFittings)
        if (f.draw == draw) return f.name;
    return {};
}

/// The item a fitting of the fitting dialog draws.
constexpr ItemKind KindOfFitting(FittingDraw draw) {
    switch (draw) {
        case FittingDraw::Valve:
            return ItemKind::Valve;
        case FittingDraw::SafetyValve:
            return ItemKind::SafetyValve;
        case FittingDraw::Strainer:
            return ItemKind::Strainer;
        case FittingDraw::Cap:
            return ItemKind::Cap;
        case FittingDraw::BreakLine:
            return ItemKind::BreakLine;
        case FittingDraw::RouteEnd:
            return ItemKind::RouteEnd;
        case FittingDraw::Tee:
            return ItemKind::Tee;
        case FittingDraw::Reducer:
            return ItemKind::Reducer;
        default:
            return ItemKind::Elbow;
    }
}

}  // namespace kelda
