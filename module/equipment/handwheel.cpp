#include "handwheel.h"

#include <memory>
#include <string>

#include "drawing/geometry.h"

namespace kelda {

namespace {

struct ReleaseList {
    void operator()(resbuf* list) const { acutRelRb(list); }
};
using DataList = std::unique_ptr<resbuf, ReleaseList>;

constexpr double kQuarterTurn = 1.5708;
constexpr double kBodySpread = 1.09956;   // 63 degrees either side of the wheel's direction
constexpr double kRingFactor = 1.8;       // ring radius over pipe radius
constexpr double kTipFactor = 6.5;        // centre to wheel over pipe radius
constexpr double kOverhangDivisor = 3.0;  // axis beyond the wheel: r / 3 ...
constexpr double kMinOverhang = 30.0;     // ... but never less than this

}  // namespace

int GetArcOrCircle(const ads_name& entity, ads_point& centre, double& radius) {
    const DataList list(acdbEntGet(entity));
    const resbuf* type = nullptr;
    const resbuf* centreItem = nullptr;
    const resbuf* radiusItem = nullptr;
    for (const resbuf* rb = list.get(); rb; rb = rb->rbnext) {
        if (rb->restype == 0 && !type) type = rb;
        if (rb->restype == 10 && !centreItem) centreItem = rb;
        if (rb->restype == 40 && !radiusItem) radiusItem = rb;
    }
    if (!type || (type->resval.rstring != "ARC" && type->resval.rstring != "CIRCLE"))
        return RTERROR;
    if (!centreItem || !radiusItem) return RTERROR;
    centre = centreItem->resval.rpoint;
    radius = radiusItem->resval.rreal;
    return RTNORM;
}

void DrawHandwheel() {
    ads_name entity;
    ads_point picked;
    if (acedEntSel("\n请选择垂直管外径:", entity, picked) != RTNORM) return;

    ads_point o;
    double r = 0.0;
    if (GetArcOrCircle(entity, o, r) != RTNORM) {
        acutPrintf("\n选中的实体不是圆弧!");
        return;
    }

    const double ring = kRingFactor * r;
    acedCommand({"circle", o, ring});

    ads_point direction;
    if (acedGetPoint(&o, "\n请选择手轮方向: ", direction) != RTNORM) return;

    const double a = acutAngle(o, direction);
    const ads_point tip = Polar(o, a, kTipFactor * r);

    Line(Polar(o, a + kBodySpread, ring), tip);
    Line(Polar(o, a - kBodySpread, ring), tip);

    Line(Polar(tip, a + kQuarterTurn, r), Polar(tip, a - kQuarterTurn, r));

    const double overhang =
        r / kOverhangDivisor >= kMinOverhang ? r / kOverhangDivisor : kMinOverhang;
    Line(Polar(o, a, ring), Polar(tip, a, overhang));
}

}  // namespace kelda
