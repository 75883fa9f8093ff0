// Straight pipe: one line, or two walls with a centre line between them.
#include <cmath>
#include <cstdlib>

#include "drawing/geometry.h"
#include "layers.h"
#include "routing/KeldaDlg.h"

using namespace kelda;

kelda::RouteItemSettings CKeldaDlg::ItemSettings() const {
    return {m_pressure, m_jointType, m_valveJoint, m_lineType, std::atoi(m_color.c_str())};
}

int CKeldaDlg::DrawPipeRun(const ads_point& from, const ads_point& to, double halfWidth) {
    // A run drawn over one already drawn is the same pipe: its length counts once.
    const ItemScope scope(m_takeoff.Items(),
                          m_takeoff.PipeItem(ItemSettings(), from, to, halfWidth));
    if (m_lineType == 1) {
        SetCurrentLayer("kdpipe");
        SetColor(m_color);
        acedCommand({"LINE", from, to, ""});
    } else if (m_lineType == 2) {
        const double a = acutAngle(from, to);
        ads_point wallA, wallB, wallC, wallD;
        acutPolar(from, a + 1.5708, halfWidth, wallA);
        acutPolar(from, a + 4.7124, halfWidth, wallB);
        acutPolar(to, a + 1.5708, halfWidth, wallC);
        acutPolar(to, a + 4.7124, halfWidth, wallD);
        SetColor(m_color);
        SetCurrentLayer("kdpipe");
        SetLayerLinetype("CONTINUOUS", "kdpipe");
        acedCommand({"LINE", wallA, wallC, ""});
        acedCommand({"LINE", wallB, wallD, ""});
        SetCurrentLayer(kCentreLayer);
        SetLayerLinetype("CENTER", kCentreLayer);
        SetColor("4");
        acedCommand({"LINE", from, to, ""});
        SetCurrentLayer("kdpipe");
    }
    SetColor("7");
    return 1;
}

void CKeldaDlg::PlaceOnRun(ads_point& insertPt, const ads_point& curPt, double h, double a) {
    const ads_point current = curPt;
    if (OffRun(a, acutAngle(current, insertPt))) {
        insertPt = current;
    } else if (m_atCurrent == 0) {
        // Drawn from the fitting back to the current point, against the
        // run the route flows along.
        m_takeoff.SetHeading(a);
        DrawPipeRun(insertPt, current, h);
    }
}
