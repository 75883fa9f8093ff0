// 90-degree elbows: turning up or down inside a route, turning within the
// drawing plane, and the two start elbows.
#include <cmath>

#include "drawing/geometry.h"
#include "routing/KeldaDlg.h"

using namespace kelda;

int CKeldaDlg::DrawElbowUp(ads_point& at, double h, double elbowLength, ads_point& lastPt,
                           double runAngle) {
    if (OffRun(runAngle, acutAngle(m_curPt, at))) {
        acutPolar(m_curPt, runAngle, elbowLength, at);
    } else if (acutAngle(m_curPt, at) == runAngle && acutDistance(m_curPt, at) < elbowLength) {
        acutPolar(m_curPt, runAngle, elbowLength, at);
    }
    const double b = acutAngle(at, m_curPt);
    ads_point edge, joint;
    acutPolar(at, b, h, edge);
    DrawPipeRun(m_curPt, edge, h);
    acutPolar(at, b, elbowLength, joint);
    DrawJointMark(h, joint, b);
    DrawUpTurnMark(at, h);
    lastPt = at;
    m_lastElbow = 4;
    return 1;
}

namespace {
// Puts an elbow's corner onto the arriving run, at least one leg from R.
void placeCorner(const ads_point& r, ads_point& corner, double leg, double dir) {
    if (OffRun(dir, acutAngle(r, corner))) {
        acutPolar(r, dir, leg, corner);
    }
    if (acutAngle(r, corner) == dir && acutDistance(r, corner) < leg) {
        acutPolar(r, dir, leg, corner);
    }
}
}  // namespace

int CKeldaDlg::DrawElbowDown(ads_point& corner, double halfOD, double leg, ads_point& loopPt,
                             double dir) {
    placeCorner(m_curPt, corner, leg, dir);
    const double a = acutAngle(m_curPt, corner);
    DrawPipeRun(m_curPt, corner, halfOD);
    ads_point p1, p2, p3;
    acutPolar(corner, a + 3.927, halfOD, p1);
    acutPolar(corner, a, halfOD, p2);
    acutPolar(corner, a + 2.3562, halfOD, p3);
    DrawDownTurnMark(p1, p2, p3, corner, halfOD, a);
    const double b = acutAngle(corner, m_curPt);
    ads_point joint;
    acutPolar(corner, b, leg, joint);
    DrawJointMark(halfOD, joint, b);
    loopPt = corner;
    m_lastElbow = 1;
    m_turnDone = 0;
    return 1;
}

int CKeldaDlg::DrawElbowHorizontal(ads_point& corner, double halfOD, double leg, ads_point& loopPt,
                                   double dir) {
    placeCorner(m_curPt, corner, leg, dir);
    ads_point d;
    if (!AskPoint(&corner, "\n请选择管道走向: ", d)) return 0;
    acedCommand({"-osnap", "off"});
    const double b = acutAngle(corner, m_curPt);
    ads_point e1, e2;
    acutPolar(corner, b, leg, e1);
    DrawJointMark(halfOD, e1, b);
    DrawPipeRun(m_curPt, e1, halfOD);
    const double c = acutAngle(corner, d);
    acutPolar(corner, c, leg, m_curPt);
    e2 = m_curPt;
    DrawJointMark(halfOD, e2, c);
    const double d1 = acutAngle(corner, loopPt);
    const double d2 = acutAngle(corner, d);
    const double bisector = std::abs(d1 - d2) < 3.1416 ? (d1 + d2) / 2 : (d1 + d2 + 6.2832) / 2;
    ads_point mid;
    acutPolar(corner, bisector, 0.414 * leg, mid);
    DrawBend(e1, mid, e2, d1, d2, halfOD);
    loopPt = corner;
    m_lastElbow = 3;
    return 1;
}

int CKeldaDlg::DrawStartElbowDown(const ads_point& corner, double halfOD, double leg,
                                  ads_point& loopPt, double /*dir*/) {
    const ItemScope scope(m_takeoff.Items(), m_takeoff.ItemOfHalf(ItemSettings(), ItemKind::Elbow,
                                                                  "90度弯头", halfOD));
    const ads_point r = m_curPt;  // the route's start point
    (void)loopPt;
    const double a = acutAngle(r, corner);
    DrawPipeRun(r, corner, halfOD);
    ads_point p1, p2, p3;
    acutPolar(r, a + 0.7854, halfOD, p1);
    acutPolar(r, a + 3.1416, halfOD, p2);
    acutPolar(r, a + 5.4978, halfOD, p3);
    DrawDownTurnMark(p1, p2, p3, r, halfOD, a + 3.1416);
    ads_point joint;
    acutPolar(r, a, leg, joint);
    DrawJointMark(halfOD, joint, a);
    m_curPt = corner;
    m_lastElbow = 1;
    m_turnDone = 0;
    return 1;
}

int CKeldaDlg::DrawStartElbowUp(const ads_point& corner, double halfOD, ads_point& loopPt) {
    const ItemScope scope(m_takeoff.Items(), m_takeoff.ItemOfHalf(ItemSettings(), ItemKind::Elbow,
                                                                  "90度弯头", halfOD));
    const double e = acutAngle(loopPt, corner);
    ads_point s;
    acutPolar(loopPt, e, halfOD, s);
    DrawPipeRun(s, corner, halfOD);
    DrawJointMark(halfOD, corner, e);
    DrawUpTurnMark(loopPt, halfOD);
    m_curPt = corner;
    m_lastElbow = 2;
    return 1;
}
