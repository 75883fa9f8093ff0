// Weld-neck flange in side view: a tapered hub welded to the pipe and the
// flange ring.
#include <cmath>

#include "layers.h"
#include "routing/KeldaDlg.h"

using namespace kelda;

int CKeldaDlg::DrawFlange(ads_point& pipeEnd, double h, double flangeDia, double flangeLen,
                          double ringThick, double hubHalf, double angle) {
    const ItemScope scope(m_takeoff.Items(), m_takeoff.FlangeItem(ItemSettings(), h));
    const double a = angle;
    const double hub = flangeLen - ringThick;  // hub length, weld to ring
    ads_point u1, u2;
    // atan2 keeps the hub ends defined when the hub has no length.
    acutPolar(pipeEnd, a + std::atan2(hubHalf, hub), std::sqrt(hubHalf * hubHalf + hub * hub), u1);
    acutPolar(pipeEnd, a - std::atan2(hubHalf, hub), std::sqrt(hubHalf * hubHalf + hub * hub), u2);

    SetCurrentLayer("kdpipe");
    SetColor("7");
    if (m_lineType == 1) {
        acedCommand({"DONUT", "0", m_scale, pipeEnd, ""});
        acedCommand({"LINE", pipeEnd, u1, ""});
        acedCommand({"LINE", pipeEnd, u2, ""});
    }
    if (m_lineType == 2) {
        DrawJointMark(h, pipeEnd, a);
        ads_point w1, w2;
        acutPolar(pipeEnd, a + 1.5708, h, w1);
        acutPolar(pipeEnd, a + 4.7124, h, w2);
        const double rise = hubHalf - h;
        const double len = std::sqrt(rise * rise + hub * hub);
        acutPolar(w1, a + std::atan2(rise, hub), len, u1);
        acutPolar(w2, a - std::atan2(rise, hub), len, u2);
        acedCommand({"LINE", w1, u1, ""});
        acedCommand({"LINE", w2, u2, ""});
    }
    ads_point v1, v2, v3;
    pipeEnd = u1;
    acutPolar(pipeEnd, a + 1.5708, flangeDia / 2 - hubHalf, v1);
    acedCommand({"LINE", pipeEnd, v1, ""});
    acutPolar(v1, a, ringThick, pipeEnd);
    acedCommand({"LINE", v1, pipeEnd, ""});
    acutPolar(pipeEnd, a + 4.7124, flangeDia, v2);
    acedCommand({"LINE", pipeEnd, v2, ""});
    acutPolar(v2, a + 3.1416, ringThick, pipeEnd);
    acedCommand({"LINE", v2, pipeEnd, ""});
    acutPolar(pipeEnd, a + 1.5708, flangeDia, v3);
    acedCommand({"LINE", pipeEnd, v3, ""});
    return 1;
}
