// Break line (the pipe is cut at one point and resumes at another) and the
// last run of a route.
#include "routing/KeldaDlg.h"

// S-shaped break mark across the pipe at z, h to each side of the centre
// line: the left half bulges back against the arriving direction, the
// right half forward.
void CKeldaDlg::DrawBreakMark(const ads_point& z, double h, double arriving) {
    ads_point x1, x2, x3, y1, y2, y3;
    acutPolar(z, arriving + 1.5708, h / 2, x1);
    acutPolar(x1, arriving + 3.1416, h / 4, x2);
    acutPolar(x1, arriving + 1.5708, h / 2, x3);
    acedCommand({"arc", z, x2, x3});
    acutPolar(z, arriving + 4.7124, h / 2, y1);
    acutPolar(y1, arriving, h / 4, y2);
    acutPolar(y1, arriving + 4.7124, h / 2, y3);
    acedCommand({"arc", z, y2, y3});
}

int CKeldaDlg::DrawBreakLine(ads_point& p, double halfOD, double arriving, ads_point& loopPt) {
    if (m_atCurrent == 0) DrawPipeRun(m_curPt, p, halfOD);
    DrawBreakMark(p, halfOD, arriving);

    ads_point q;
    int rc = acedGetPoint(&p, "\n请选择断开线第二点: ", q);
    // Anything but a point or a cancel asks again, from the loop's point. A
    // host that fails outright ends the break line like a cancel.
    while (rc != RTNORM && rc != RTCAN && rc != RTERROR) {
        rc = acedGetPoint(&loopPt, "\n请选择断开线第二点: ", q);
    }
    if (rc != RTNORM) return 0;

    acedCommand({"-osnap", "off"});
    p = q;
    m_curPt = q;
    DrawBreakMark(q, halfOD, arriving);
    return 1;
}

int CKeldaDlg::DrawRouteEnd(const ads_point& p, const ads_point& r, double halfOD) {
    DrawPipeRun(p, r, halfOD);
    return 1;
}
