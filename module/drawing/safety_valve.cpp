// Safety valve seen from above: the vertical inlet as an open circle at the
// valve centre, the horizontal outlet as a flange pair (or socket end) and a
// body tapering from the outlet face to the centre.
#include <string>

#include "drawing/geometry.h"
#include "routing/KeldaDlg.h"

using namespace kelda;

namespace {

/// Puts p onto the line from r in direction dir, at least minDist from r.
void OntoArrivingLine(const ads_point& r, ads_point& p, double dir, double minDist) {
    if (acutAngle(r, p) != dir) acutPolar(r, dir, minDist, p);
    if (acutAngle(r, p) == dir && acutDistance(r, p) < minDist) acutPolar(r, dir, minDist, p);
}

}  // namespace

int CKeldaDlg::DrawSafetyValve(ads_point& p, ads_point& r, double halfOD, double flangeDia,
                               double flangeLen, double ringThick, double hubHalfWidth,
                               double valveFace, double arriving, ads_point& loopPt, double leg,
                               int mode) {
    // Whether the current pipeline is the valve's inlet or its outlet.
    bool inlet;
    if (mode == 1) {
        inlet = true;
    } else if (mode == 3) {
        inlet = false;
    } else {
        acedInitGet(7, "I O");
        std::string side;
        if (acedGetKword("\n请选择当前管道属于安全阀的进口还是出口,进口(I)/出口(O)", side) !=
            RTNORM)
            return 0;
        inlet = side != "O";
    }

    const ads_point R = r;  // r may be m_curPt itself, which the inlet case rewrites
    double ang;             // from the outlet toward the valve centre
    if (inlet) {
        OntoArrivingLine(R, p, arriving, leg);  // p is now the valve centre
        DrawPipeRun(Polar(p, arriving + 3.1416, halfOD), R, halfOD);
        DrawJointMark(halfOD, Polar(p, arriving + 3.1416, leg), arriving + 3.1416);

        ads_point d;
        const bool given = AskPoint(&p, "\n请选择安全阀出口管道方向: ", d);
        acedCommand({"-osnap", "off"});
        if (!given) return 0;

        const ads_point centre = p;
        const double out = acutAngle(centre, d);
        const double reach = flangeLen + valveFace;
        p = Polar(centre, out, reach);  // the outlet flange's pipe end
        // The direction back from the picked point holds only while that
        // point lies beyond the outlet end; a pick nearer the centre would
        // turn the valve inside out.
        ang = acutDistance(centre, d) > reach ? acutAngle(d, p) : out + 3.1416;
        m_curPt = p;
    } else {
        const double d = m_valveJoint == 2 ? valveFace : flangeLen + valveFace;
        OntoArrivingLine(R, p, arriving, d);
        acutPolar(p, arriving + 3.1416, d, p);  // the outlet flange's pipe end
        if (m_atCurrent == 0) DrawPipeRun(p, R, halfOD);
        ang = arriving;
    }

    // Outlet end and body, from the outlet flange's pipe end S along ang.
    const ads_point s = p;
    ads_point a, b;
    if (m_valveJoint != 2) {
        DrawFlange(p, halfOD, flangeDia, flangeLen, ringThick, hubHalfWidth, ang);
        // The valve's own flange ring.
        const ads_point f = Polar(Polar(s, ang, flangeLen), ang + 1.5708, flangeDia / 2);
        const ads_point g = Polar(f, ang, ringThick);
        Line(g, f);
        const ads_point p1 = Polar(g, ang + 4.7124, flangeDia);
        Line(g, p1);
        const ads_point h = Polar(p1, ang + 3.1416, ringThick);
        Line(p1, h);
        Line(h, Polar(h, ang + 1.5708, flangeDia));
        a = Polar(g, ang + 4.7124, (flangeDia - 2 * hubHalfWidth) / 2);
    } else {
        const ads_point f = Polar(s, ang + 1.5708, flangeDia / 2);
        Line(Polar(f, ang + 4.7124, flangeDia), f);
        a = Polar(f, ang + 4.7124, (flangeDia - 2 * hubHalfWidth) / 2);
    }
    b = Polar(a, ang + 4.7124, 2 * hubHalfWidth);
    const ads_point x = Polar(s, ang, flangeLen + valveFace);  // the valve centre
    Line(b, x);
    Line(a, x);
    loopPt = x;
    // The inlet circle, open toward the outlet.
    acedCommand({"arc", Polar(x, ang + 2.3562, halfOD), Polar(x, ang, halfOD),
                 Polar(x, ang + 3.927, halfOD)});

    m_lastElbow = 1;
    m_turnDone = 0;
    return inlet ? 2 : 1;
}
