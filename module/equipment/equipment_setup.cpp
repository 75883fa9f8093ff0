// What the equipment dialogs share.
#include "equipment_setup.h"

#include "drawing/geometry.h"
#include "drawing/layers.h"

namespace kelda {

const char* EquipmentSizesProblem(double a, double b, double c, double d, double e) {
    return !(a > 0)       ? "\n尺寸A不应<=0!"
           : !(b > 0)     ? "\n尺寸B不应<=0!"
           : !(c > 0)     ? "\n尺寸C不应<=0!"
           : !(d > 0)     ? "\n尺寸D不应<=0!"
           : !(e > 0)     ? "\n尺寸E不应<=0!"
           : !(a + b < c) ? "\n尺寸A+B应小于C!"
                          : nullptr;
}

std::optional<EquipmentPlace> PlaceEquipment(CAcUiDialog& dialog, const char* problem) {
    if (problem) {
        acutPrintf(problem);
        dialog.CancelEditorCommand();
        return std::nullopt;
    }
    acedCommand({"ortho", "on"});
    EquipmentPlace place;
    ads_point direction;
    if (!AskPoint(nullptr, "\n请选择设备插入点: ", place.insertion)) {
        dialog.CancelEditorCommand();
        return std::nullopt;
    }
    acedCommand({"-osnap", "off"});
    if (!AskPoint(&place.insertion, "\n请选择角度: ", direction)) {
        dialog.CancelEditorCommand();
        return std::nullopt;
    }
    place.angle = acutAngle(place.insertion, direction);
    MakeLayer("kdpipe");
    SetCurrentLayer("kdpipe");
    SetLayerLinetype("continuous", "kdpipe");
    return place;
}

ads_point Axes::At(double u, double v) const {
    ads_point onAxis, p;
    acutPolar(origin_, angle_, u, onAxis);
    if (v >= 0)
        acutPolar(onAxis, angle_ + 1.5708, v, p);
    else
        acutPolar(onAxis, angle_ + 4.7124, -v, p);
    return p;
}

ads_point Axes::Along(const ads_point& from, double length) const {
    ads_point p;
    acutPolar(from, angle_, length, p);
    return p;
}

void DrawSaddle(const Axes& axes, double u, double halfLength, double halfWidth) {
    const auto P = [&axes](double pu, double pv) { return axes.At(pu, pv); };
    Line(P(u - halfLength, halfWidth), P(u - halfLength, -halfWidth));
    Line(P(u + halfLength, halfWidth), P(u + halfLength, -halfWidth));
    Line(P(u - halfLength, halfWidth), P(u + halfLength, halfWidth));
    Line(P(u - halfLength, -halfWidth), P(u + halfLength, -halfWidth));
}

}  // namespace kelda
