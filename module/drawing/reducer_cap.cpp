// Concentric reducer outline and the pipe cap that closes a route.
#include <cmath>

#include "drawing/geometry.h"
#include "layers.h"
#include "routing/KeldaDlg.h"

using namespace kelda;

int CKeldaDlg::DrawReducer(const ads_point& dirFrom, const ads_point& inlet, double r1, double r2,
                           double length) {
    const double b = acutAngle(dirFrom, inlet);
    ads_point u1, u2, outlet, w;
    // The inlet end across the old pipe.
    acutPolar(inlet, b + 1.5708, r1, u1);
    acutPolar(u1, b + 4.7124, 2 * r1, u2);
    acedCommand({"LINE", u1, u2, ""});
    // Upper taper, outlet end across the new pipe, lower taper.
    acutPolar(inlet, b, length, outlet);
    acutPolar(outlet, b + 1.5708, r2, w);
    acedCommand({"LINE", u1, w, ""});
    acutPolar(w, b + 4.7124, 2 * r2, u1);
    acedCommand({"LINE", u1, w, ""});
    acedCommand({"LINE", u1, u2, ""});
    return 1;
}

int CKeldaDlg::DrawPipeCap(ads_point& at, double h, double capLength, double a) {
    // Off the run (0.01 radian or more, no wrap-around): cap the current point.
    if (OffRun(a, acutAngle(m_curPt, at))) at = m_curPt;

    DrawJointMark(h, at, a);
    ads_point s1, s2, t1, t2, tip;
    acutPolar(at, a + 1.5708, h, s1);
    acutPolar(at, a + 4.7124, h, s2);
    acedCommand({"LINE", s2, s1, ""});
    acutPolar(s1, a, capLength - h / 2, t1);
    acutPolar(s2, a, capLength - h / 2, t2);
    acedCommand({"LINE", s1, t1, ""});
    acedCommand({"LINE", s2, t2, ""});
    acutPolar(at, a, capLength, tip);
    acedCommand({"arc", t1, tip, t2});

    // The run up to the cap: one plain line in either line style.
    SetColor(m_color);
    acedCommand({"LINE", m_curPt, at, ""});
    SetColor("7");
    return 1;
}
