// Strainers in the run: Y-type, tee with straight-through flow and tee with
// a side outlet. The body is a pipe-sized barrel between flange rings
// (flanged, with a weld-neck flange on the inlet) or end lines (socket-weld),
// with a screen leg ending in a cover plate, or a side outlet on the side the
// user names.
#include <cmath>
#include <string>

#include "drawing/geometry.h"
#include "routing/KeldaDlg.h"

using namespace kelda;

namespace {

enum StrainerKind { kYType = 1, kTeeStraight = 2, kTeeSide = 3 };

// Points of the body: `along` from the inlet face in the run direction, then
// `left` to the left of the run (negative: to the right).
class BodyFrame {
public:
    BodyFrame(const ads_point& face, double a) : face_(face), a_(a) {}
    ads_point At(double along, double left) const {
        const ads_point p = Polar(face_, a_, along);
        return left >= 0 ? Polar(p, a_ + 1.5708, left) : Polar(p, a_ + 4.7124, -left);
    }

private:
    ads_point face_;
    double a_;
};

// The screen leg from the barrel's lower wall (x0 is its upstream reference
// point), ending in a cover plate: inner edge, the two sides, outer edge.
// d is the body length between the rings, c the plate size.
void DrawLeg(int kind, int flowDir, const ads_point& x0, double a, double d, double len, double c) {
    struct Leg {
        double along;  // where the leg leaves the barrel, from x0
        double dir;    // the leg's direction
        double length;
        double plateIn;   // from the leg's end to the plate's first corner
        double plateOut;  // from the leg's end across to the other wall
        double across;    // the leg's width there
        double wallBack;  // from the leg's start along the barrel to the other wall
    };
    Leg leg{};
    if (kind == kYType && flowDir == 1) {  // screen pointing downstream
        leg = {d / 6, a + 5.4978, 0.8 * len, a + 3.927, a + 7.0686, 0.707 * d / 2, a};
    } else if (kind == kYType && flowDir == 2) {  // screen pointing upstream
        leg = {5 * d / 6, a + 3.927, 0.8 * len, a + 5.4978, a + 2.3562, 0.707 * d / 2, a + 3.1416};
    } else if (kind == kTeeStraight) {  // straight down, whatever the flow
        leg = {d / 4, a + 4.7124, 0.4 * len, a + 3.1416, a, d / 2, a};
    } else {
        return;
    }
    const ads_point x1 = Polar(x0, a, leg.along);
    const ads_point b = Polar(x1, leg.dir, leg.length);
    Line(x1, b);
    const ads_point c1 = Polar(b, leg.plateIn, c);
    const ads_point c2 = Polar(c1, leg.dir, 0.8 * c);
    ads_point e1 = Polar(b, leg.plateOut, leg.across);
    const ads_point x2 = Polar(x1, leg.wallBack, d / 2);
    Line(x2, e1);
    e1 = Polar(e1, leg.plateOut, c);
    const ads_point e2 = Polar(e1, leg.dir, 0.8 * c);
    Line(c1, e1);
    Line(c1, c2);
    Line(e1, e2);
    Line(c2, e2);
}

/// A tee strainer's side outlet from the body's middle, on the side the
/// user names; curPt becomes where the route goes on. 0 when no side is
/// named (the route ends there).
int DrawSideOutlet(const ads_point& middle, double a, double dia, double half, double len,
                   double ring, bool flanged, ads_point& curPt) {
    acedInitGet(7, "L R");
    std::string answer;
    const int rc =
        acedGetKword(flanged ? "\n请输入管道方向,左方(L)/右方(R)" : "请输入管道方向", answer);
    if (rc == RTCAN) return 0;
    double side = 0.0;
    if (rc == RTNORM && answer == "L") {
        side = a + 1.5708;
    } else if (rc == RTNORM && answer == "R") {
        side = a + 4.7124;
    } else {
        // No side named: no outlet to continue from, so the route ends here.
        return 0;
    }
    const ads_point a1 = Polar(Polar(middle, side, half), a + 3.1416, half);
    const ads_point a2 = Polar(a1, a, 2 * half);
    ads_point g1 = Polar(a1, side, len / 2);
    Line(a1, g1);
    ads_point g2 = Polar(a2, side, len / 2);
    Line(a2, g2);
    g1 = Polar(g1, a + 3.1416, dia / 2 - half);
    g2 = Polar(g2, a, dia / 2 - half);
    Line(g1, g2);
    if (flanged) {
        const ads_point k1 = Polar(g1, side, ring);
        const ads_point k2 = Polar(g2, side, ring);
        Line(g1, k1);
        Line(k2, g2);
        Line(k1, k2);
        curPt = Polar(k1, a, dia / 2);
    } else {
        curPt = Polar(g1, a, dia / 2);
    }
    return 1;
}

}  // namespace

int CKeldaDlg::DrawStrainer(ads_point& insertPt, ads_point& curPt, double h, double flangeDia,
                            double flangeLen, double ringThick, double hubHalf, double strainerLen,
                            double a, int kind, ads_point& centreOut) {
    const double dia = flangeDia, ring = ringThick, half = hubHalf, len = strainerLen;

    PlaceOnRun(insertPt, curPt, h, a);

    const ads_point inlet = insertPt;
    const bool inletFlange = m_valveJoint == 1 && m_prevFlanged == 0;
    ads_point face = inlet;
    if (inletFlange) {
        DrawFlange(insertPt, h, dia, flangeLen, ring, half, a);
        face = Polar(inlet, a, flangeLen);
    }
    const ads_point middle = Polar(inlet, a, inletFlange ? flangeLen + len / 2 : len / 2);
    const BodyFrame f(face, a);
    // The ring thickness sets the leg positions of socket-weld bodies too.
    const double d = len - 2 * ring;
    const bool flanged = m_valveJoint == 1;

    if (flanged) {
        Line(f.At(ring, dia / 2), f.At(0, dia / 2));
        Line(f.At(ring, dia / 2), f.At(ring, -dia / 2));
        Line(f.At(ring, -dia / 2), f.At(0, -dia / 2));
        Line(f.At(0, -dia / 2), f.At(0, dia / 2));
        Line(f.At(ring, half), f.At(len - ring, half));
        Line(f.At(ring, -half), f.At(len - ring, -half));
        DrawLeg(kind, m_flowDir, f.At(ring, -half), a, d, len, m_scale);
        Line(f.At(len - ring, dia / 2), f.At(len - ring, -dia / 2));
        Line(f.At(len - ring, dia / 2), f.At(len, dia / 2));
        Line(f.At(len, dia / 2), f.At(len, -dia / 2));
        Line(f.At(len, -dia / 2), f.At(len - ring, -dia / 2));
        if (kind == kYType || kind == kTeeStraight) {
            curPt = Polar(inlet, a, inletFlange ? flangeLen + len : len);
            m_prevFlanged = 1;
            return 1;
        }
        if (kind != kTeeSide) return 1;
        // A blind ring closes the straight end.
        Line(f.At(len, dia / 2), f.At(len + ring, dia / 2));
        Line(f.At(len, -dia / 2), f.At(len + ring, -dia / 2));
        Line(f.At(len, dia / 2), f.At(len, -dia / 2));
        Line(f.At(len + ring, dia / 2), f.At(len + ring, -dia / 2));
    } else if (m_valveJoint == 2) {
        Line(f.At(0, -dia / 2), f.At(0, dia / 2));
        Line(f.At(0, -half), f.At(len, -half));
        Line(f.At(0, half), f.At(len, half));
        Line(f.At(len, -dia / 2), f.At(len, dia / 2));
        DrawLeg(kind, m_flowDir, f.At(0, -half), a, d, len, m_scale);
        if (kind == kYType || kind == kTeeStraight) {
            curPt = Polar(inlet, a, len);
            return 1;
        }
        if (kind != kTeeSide) return 1;
    } else {
        return 1;
    }

    // The side outlet: the user names the side it leaves on.
    const int drawn = DrawSideOutlet(middle, a, dia, half, len, ring, flanged, curPt);
    if (drawn == 1) {
        centreOut = middle;
        if (flanged) m_prevFlanged = 1;
    }
    return drawn;
}
