// What the equipment dialogs share: their five sizes' checks, the picks of
// where the symbol goes, points in the symbol's own axes, and the saddles.
#pragma once

#include <optional>

#include "acad/acui.h"
#include "acad/ads.h"

namespace kelda {

/// The first fault of sizes A to E: one that is not above 0
/// ("\n尺寸A不应<=0!" ...), or A+B not less than C ("\n尺寸A+B应小于C!");
/// nullptr when there is none.
const char* EquipmentSizesProblem(double a, double b, double c, double d, double e);

/// Where a symbol goes: its insertion point and the direction of its axis.
struct EquipmentPlace {
    ads_point insertion;
    double angle = 0.0;
};

/// Starts drawing from the dialog's 确定 with problem (nullptr for none)
/// found in its sizes: a problem is printed; otherwise, ortho on, the
/// insertion point and the direction are asked ("请选择设备插入点: ",
/// "请选择角度: ") and kdpipe made current and continuous. Without a place
/// the dialog's editor command is cancelled.
std::optional<EquipmentPlace> PlaceEquipment(CAcUiDialog& dialog, const char* problem);

/// Points of a symbol in its own axes: u along the axis from the origin,
/// v to its left (negative: to its right).
class Axes {
public:
    Axes(const ads_point& origin, double angle) : origin_(origin), angle_(angle) {}

    ads_point At(double u, double v) const;
    /// The point length further along the axis than from.
    ads_point Along(const ads_point& from, double length) const;

private:
    ads_point origin_;
    double angle_;
};

/// A saddle centred at u on the axis: a rectangle halfLength either way
/// along the axis and halfWidth either side of it.
void DrawSaddle(const Axes& axes, double u, double halfLength, double halfWidth);

}  // namespace kelda
