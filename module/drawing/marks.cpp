// Joint marks, the marks of pipes turning up or down, and bends in the
// drawing plane.
#include "layers.h"
#include "routing/KeldaDlg.h"

using namespace kelda;

int CKeldaDlg::DrawJointMark(double halfWidth, const ads_point& end, double angle) {
    SetColor("7");
    if (m_jointType == 1 && m_lineType != 2) {
        acedCommand({"DONUT", "0", 1.2 * m_scale, end, ""});
    }
    if (m_jointType == 2 && m_lineType != 2) {
        ads_point s1, t1, s2, t2;
        acutPolar(end, angle - 1.5708, halfWidth, s1);
        acedCommand({"LINE", end, s1, ""});
        acutPolar(s1, angle, 0.6 * m_scale, t1);
        acedCommand({"LINE", s1, t1, ""});
        acutPolar(end, angle + 1.5708, halfWidth, s2);
        acedCommand({"LINE", end, s2, ""});
        acutPolar(s2, angle, 0.6 * m_scale, t2);
        acedCommand({"LINE", s2, t2, ""});
    }
    if (m_lineType == 2) {
        ads_point p1, p2;
        acutPolar(end, angle + 1.5708, halfWidth, p1);
        acutPolar(end, angle + 4.7124, halfWidth, p2);
        acedCommand({"LINE", p1, p2, ""});
    }
    return 1;
}

int CKeldaDlg::DrawUpTurnMark(const ads_point& centre, double radius) {
    ads_point top, bottom, w1, w2, left, right, m1, m2;
    acutPolar(centre, 1.5708, radius, top);
    acutPolar(centre, 4.7124, radius, bottom);
    acutPolar(bottom, 0, radius, w2);
    acutPolar(top, 3.1416, radius / 2, w1);
    acutPolar(centre, 3.1416, radius, left);
    acedCommand({"arc", top, left, bottom});
    acutPolar(centre, 0, radius, right);
    acedCommand({"arc", top, right, bottom});
    acutPolar(centre, 2.3562, radius / 2, m1);
    acedCommand({"arc", top, m1, centre});
    acutPolar(centre, 5.4978, radius / 2, m2);
    acedCommand({"arc", bottom, m2, centre});
    acedCommand({"HATCH", "solid", "w", CommandArg(RT3DPOINT, w1), CommandArg(RT3DPOINT, w2), ""});
    return 0;
}

int CKeldaDlg::DrawDownTurnMark(const ads_point& a, const ads_point& b, const ads_point& c,
                                const ads_point& centre, double radius, double angle) {
    if (m_lineType == 1) {
        acedCommand({"arc", a, b, c});
    } else if (m_lineType == 2) {
        ads_point p1, p2, p3;
        acutPolar(centre, angle + 1.5708, radius, p1);
        acutPolar(centre, angle, radius, p3);
        acutPolar(centre, angle + 4.7124, radius, p2);
        SetColor(m_color);
        acedCommand({"arc", p1, p3, p2});
        SetColor("7");
        acutPolar(centre, angle + 3.1416, radius, p3);
        SetCurrentLayer("kdcenter");
        acedCommand({"arc", p1, p3, p2});
        SetCurrentLayer("kdpipe");
    }
    return 0;
}

int CKeldaDlg::DrawBend(const ads_point& start, const ads_point& mid, const ads_point& end,
                        double startAngle, double endAngle, double halfWidth) {
    SetCurrentLayer("kdpipe");
    SetColor(m_color);
    if (m_lineType == 1) {
        acedCommand({"arc", start, mid, end});
    } else if (m_lineType == 2) {
        const double m = (startAngle + endAngle) / 2;
        ads_point a1, a2, m1, m2, b1, b2;
        acutPolar(start, startAngle - 1.5708, halfWidth, a1);
        acutPolar(start, startAngle + 1.5708, halfWidth, a2);
        if (!(startAngle < endAngle)) {
            acutPolar(mid, m, halfWidth, m1);
            acutPolar(mid, m + 3.1416, halfWidth, m2);
        } else {
            acutPolar(mid, m + 3.1416, halfWidth, m1);
            acutPolar(mid, m, halfWidth, m2);
        }
        acutPolar(end, endAngle + 1.5708, halfWidth, b1);
        acutPolar(end, endAngle + 4.7124, halfWidth, b2);
        SetCurrentLayer("kdcenter");
        SetColor("4");
        acedCommand({"arc", start, mid, end});
        SetCurrentLayer("kdpipe");
        SetColor(m_color);
        acedCommand({"arc", a1, m1, b1});
        acedCommand({"arc", a2, m2, b2});
        SetColor("7");
    }
    return 0;
}
