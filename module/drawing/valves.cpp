// In-line valves: gate, globe, check, ball and butterfly. The body is the
// bow-tie symbol, flanged (rings at both ends and a weld-neck flange on the
// inlet) or socket-welded (plain end lines), with the kind's middle mark, a
// flow arrow on check valves and an optional handwheel or lever.
#include <cmath>

#include "drawing/geometry.h"
#include "routing/KeldaDlg.h"

using namespace kelda;

namespace {

enum ValveKind { kGate = 1, kGlobe = 2, kCheck = 3, kBall = 4, kButterfly = 5 };

// Globe and butterfly valves carry a solid dot, ball valves a circle.
void DrawMiddleMark(int kind, const ads_point& centre, double valveLen, double scale) {
    if (kind == kGlobe) {
        acedCommand({"DONUT", "0", 2 * scale, centre, ""});
    } else if (kind == kBall) {
        acedCommand({"circle", centre, valveLen / 4});
    } else if (kind == kButterfly) {
        acedCommand({"DONUT", "0", scale, centre, ""});
    }
}

// Handwheel on a yoke, or the lever of a ball valve, on the chosen side.
// The yoke's feet lie yokeBack before the middle and yokeSpan apart.
void DrawHandwheel(int kind, int handwheel, const ads_point& centre, double a, double h,
                   double flangeDia, double valveLen, double yokeBack, double yokeSpan,
                   double scale) {
    if (kind == kCheck) return;
    double side = 0.0;
    if (handwheel == 2) {
        side = a + 1.5708;
    } else if (handwheel == 3) {
        side = a + 4.7124;
    } else {
        return;
    }
    if (kind == kBall) {
        const ads_point h1 = Polar(centre, side, valveLen);
        Line(centre, h1);
        // The lever lies along the run on the left, back against it on the right.
        const ads_point h2 = Polar(h1, handwheel == 2 ? a : a + 3.141, valveLen / 4);
        Line(h2, h1);
    } else if (kind == kGate || kind == kGlobe || kind == kButterfly) {
        ads_point wheel = Polar(centre, side, 7 * h);
        Line(Polar(wheel, a + 3.1416, h), Polar(wheel, a, h));
        const ads_point yokeIn = Polar(Polar(centre, side, flangeDia / 2), a + 3.1416, yokeBack);
        const ads_point yokeOut = Polar(yokeIn, a, yokeSpan);
        Line(yokeIn, wheel);
        Line(yokeOut, wheel);
        const double stemOut = h / 3 >= 30 ? h / 3 : scale;
        wheel = Polar(wheel, side, stemOut);
        Line(centre, wheel);
    }
}

}  // namespace

int CKeldaDlg::DrawValve(ads_point& insertPt, ads_point& curPt, double h, double flangeDia,
                         double flangeLen, double ringThick, double hubHalf, double valveLen,
                         double a, int kind) {
    const double dia = flangeDia, ring = ringThick, len = valveLen;

    PlaceOnRun(insertPt, curPt, h, a);

    const ads_point inlet = insertPt;
    const bool inletFlange = m_valveJoint == 1 && m_prevFlanged == 0;
    ads_point face = inlet;
    ads_point centre;
    if (inletFlange) {
        DrawFlange(insertPt, h, dia, flangeLen, ring, hubHalf, a);
        face = Polar(inlet, a, flangeLen);
        centre = Polar(inlet, a, flangeLen + len / 2);
    } else {
        centre = Polar(inlet, a, len / 2);
    }

    if (m_valveJoint == 1) {
        ads_point e = Polar(face, a + 1.5708, dia / 2);
        const ads_point x1 = Polar(e, a, ring);
        Line(x1, e);
        ads_point p = Polar(x1, a + 4.7124, dia);
        Line(x1, p);
        ads_point y = Polar(p, a + 3.1416, ring);
        Line(p, y);
        e = Polar(y, a + 1.5708, dia);
        Line(y, e);

        p = Polar(x1, a, len - 2 * ring);
        y = Polar(p, a + 4.7124, dia);
        Line(x1, y);
        DrawMiddleMark(kind, centre, len, m_scale);
        if (kind == kCheck && (m_flowDir == 1 || m_flowDir == 2)) {
            const ads_point& tip = m_flowDir == 1 ? y : x1;
            const double b = m_flowDir == 1 ? acutAngle(y, x1) : acutAngle(x1, y);
            Line(tip, Polar(tip, b + 0.47124, m_scale));
            Line(tip, Polar(tip, b - 0.47124, m_scale));
        }
        ads_point z = Polar(y, a + 3.1416, len - 2 * ring);
        if (kind != kCheck && kind != kButterfly) Line(p, z);

        Line(p, y);
        const ads_point w = Polar(p, a, ring);
        Line(p, w);
        const ads_point u = Polar(w, a + 4.7124, dia);
        Line(w, u);
        z = Polar(u, a + 3.1416, ring);
        Line(u, z);

        DrawHandwheel(kind, m_handwheel, centre, a, h, dia, len, len / 2 - ring, len - 2 * ring,
                      m_scale);
        insertPt = Polar(inlet, a, inletFlange ? flangeLen + len : len);
        curPt = insertPt;
        m_prevFlanged = 1;
    } else if (m_valveJoint == 2) {
        const ads_point e = Polar(inlet, a + 1.5708, dia / 2);
        const ads_point x1 = Polar(e, a + 4.7124, dia);
        Line(x1, e);
        DrawMiddleMark(kind, centre, len, m_scale);
        const ads_point y = Polar(e, a, len);
        const ads_point p = Polar(x1, a, len);
        Line(y, p);
        Line(e, p);
        if (kind == kCheck && m_flowDir == 1) {
            const double b = acutAngle(p, e);
            Line(p, Polar(p, b + 0.47124, m_scale));
            Line(p, Polar(p, b - 0.47124, m_scale));
        } else if (kind == kCheck && m_flowDir == 2) {
            const double b = acutAngle(e, p);
            Line(Polar(e, b + 0.47124, m_scale), e);
            Line(Polar(e, b - 0.47124, m_scale), e);
        }
        if (kind != kCheck && kind != kButterfly) Line(y, x1);

        DrawHandwheel(kind, m_handwheel, centre, a, h, dia, len, len / 2, len, m_scale);
        curPt = Polar(inlet, a, len);
    }
    return 0;
}
