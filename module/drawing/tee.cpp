// Tee on the current route, in its eight connection types: types 1 to 5 put
// the current pipeline on the tee's run, types 6 to 8 on its branch.
#include <cmath>
#include <string>

#include "drawing/geometry.h"
#include "layers.h"
#include "routing/KeldaDlg.h"

using namespace kelda;

namespace {

/// The branch drops away from the viewer: a centre-line circle around the
/// tee's centre.
void CentreCircle(const ads_point& centre, double radius) {
    SetCurrentLayer("kdcenter");
    SetLayerLinetype("center", "kdcenter");
    acedCommand({"circle", centre, radius});
    SetCurrentLayer("kdpipe");
    SetLayerLinetype("CONTINUOUS", "kdpipe");
}

/// The quarter arcs on either side of a run through p in direction fwd.
void SideArcs(const ads_point& p, double fwd, double radius) {
    acedCommand({"arc", Polar(p, fwd + 0.785, radius), Polar(p, fwd + 1.5708, radius),
                 Polar(p, fwd + 3.1416 - 0.785, radius)});
    acedCommand({"arc", Polar(p, fwd - 0.785, radius), Polar(p, fwd + 4.7124, radius),
                 Polar(p, fwd + 3.1416 + 0.785, radius)});
}

}  // namespace

/// A tee being drawn: its sizes, the current point R, the centre P and the
/// directions at the centre.
struct CKeldaDlg::Tee {
    CKeldaDlg& d;
    float C, M;      // the run's and the branch's lengths, in single precision
    double W, w, K;  // half the current bore's OD, the other's, the elbow leg
    ads_point R;     // the current point
    ads_point& P;    // the centre
    double fwd = 0;  // the current pipeline arrives this way
    double bwd = 0;
    bool single = true;

    static constexpr const char* kBranchPrompt = "\n请选择支管方向: ";
    static constexpr const char* kMainPrompt = "\n请选择主管方向: ";
    static constexpr const char* kNextPrompt = "\n请选择管道下一步走向: ";

    /// A point prompt from the centre: Enter asks again; Esc (or any other
    /// failure) leaves the tee as drawn so far and closes the route.
    bool Ask(const char* prompt, ads_point& answer) {
        if (!AskPoint(&P, prompt, answer)) {
            d.CloseRoute();
            return false;
        }
        acedCommand({"-osnap", "off"});
        return true;
    }

    /// The current pipeline through the centre as the tee's run (types 1,
    /// 4, 5).
    void RunThrough() {
        d.DrawPipeRun(R, P, W);
        const ads_point q1 = Polar(P, fwd, C);
        d.DrawPipeRun(P, q1, W);
        d.DrawJointMark(W, q1, fwd);
        d.DrawJointMark(W, Polar(P, fwd + 3.1416, C), fwd + 3.1416);
    }
    /// The run broken at the rising branch's circle (types 2 and 3).
    void RunToCircle() {
        d.DrawPipeRun(R, single ? Polar(P, bwd, w) : P, W);
        d.DrawJointMark(W, Polar(P, bwd, C), bwd);
        const ads_point q1 = Polar(P, fwd, C);
        d.DrawPipeRun(q1, single ? Polar(P, fwd, w) : P, W);
        d.DrawJointMark(W, q1, fwd);
    }
    /// Where the route goes on after types 1, 2 and 4: straight on along
    /// the run from its far end, or else from the branch end.
    int ContinueRunOrBranch(const ads_point& next) {
        const double dir = acutAngle(P, next);
        if (dir == acutAngle(R, P)) {
            d.m_curPt = Polar(P, fwd, C);
        } else {
            d.m_curPt = Polar(P, dir, M);
        }
        return 1;
    }
    /// The route goes on from the end of the run toward the next point
    /// (types 6, 7 and 8).
    int ContinueFromRun() {
        ads_point n;
        if (!Ask(kNextPrompt, n)) return 0;
        d.m_curPt = Polar(P, acutAngle(P, n), C);
        return 1;
    }
    /// Asks the next direction and goes on (types 1, 2 and 4).
    int AskAndContinue() {
        ads_point n;
        if (!Ask(kNextPrompt, n)) return 0;
        return ContinueRunOrBranch(n);
    }

    int Type1() {
        RunThrough();
        ads_point dp;
        if (!Ask(kBranchPrompt, dp)) return 0;
        const double b = acutAngle(P, dp);
        const ads_point branchEnd = Polar(P, b, M);
        d.DrawPipeRun(single ? P : Polar(P, b, W), branchEnd, w);
        d.DrawJointMark(w, branchEnd, b);
        return AskAndContinue();
    }
    int Type2() {
        RunToCircle();
        ads_point dp;
        if (!Ask(kBranchPrompt, dp)) return 0;
        const double b = acutAngle(P, dp);
        if (d.m_lineType == 1) {
            acedCommand(
                {"arc", Polar(P, b + 0.7854, w), Polar(P, b + 4.7124, w), Polar(P, b - 0.7854, w)});
        } else if (d.m_lineType == 2) {
            SetColor(d.m_color);
            acedCommand(
                {"arc", Polar(P, b + 1.5708, w), Polar(P, b + 3.1416, w), Polar(P, b + 4.7124, w)});
            SetColor("7");
        }
        const ads_point f = Polar(P, b, K);
        d.DrawPipeRun(P, f, w);
        d.DrawJointMark(w, f, b);
        return AskAndContinue();
    }
    int Type3() {
        RunToCircle();
        d.DrawUpTurnMark(P, w);
        d.m_curPt = Polar(P, fwd, C);
        return 1;
    }
    int Type4() {
        RunThrough();
        if (d.m_lineType == 1) {
            SideArcs(P, fwd, w);
        } else if (d.m_lineType == 2) {
            CentreCircle(P, w);
        }
        ads_point dp;
        if (!Ask(kBranchPrompt, dp)) return 0;
        const double b = acutAngle(P, dp);
        const ads_point f = Polar(P, b, K);
        d.DrawPipeRun(single ? Polar(P, b, w) : P, f, w);
        d.DrawJointMark(w, f, b);
        return AskAndContinue();
    }
    int Type5() {
        RunThrough();
        SideArcs(P, fwd, w);
        d.m_curPt = Polar(P, fwd, C);
        return 1;
    }
    int Type6() {
        d.DrawPipeRun(R, single ? P : Polar(P, bwd, w), W);
        d.DrawJointMark(W, Polar(P, bwd, M), bwd);
        const ads_point t1 = Polar(P, bwd - 1.5708, C);
        d.DrawPipeRun(P, t1, w);
        d.DrawJointMark(w, t1, bwd - 1.5708);
        const ads_point t2 = Polar(P, bwd + 1.5708, C);
        d.DrawPipeRun(P, t2, w);
        d.DrawJointMark(w, t2, bwd + 1.5708);
        return ContinueFromRun();
    }
    int Type7() {
        d.DrawPipeRun(R, P, W);
        d.DrawJointMark(W, Polar(P, bwd, K), bwd);
        if (d.m_lineType == 1) {
            SetCurrentLayer("kdpipe");
            SetColor("7");
            acedCommand({"arc", Polar(P, bwd + 0.7854, W), Polar(P, bwd + 3.1416, W),
                         Polar(P, bwd - 0.7854, W)});
        } else if (d.m_lineType == 2) {
            SetCurrentLayer("kdpipe");
            SetColor(d.m_color);
            acedCommand({"arc", Polar(P, bwd + 1.5708, W), Polar(P, bwd + 3.1416, W),
                         Polar(P, bwd - 1.5708, W)});
            SetCurrentLayer("kdpipe");
            SetColor("7");
        }
        ads_point dp;
        if (!Ask(kMainPrompt, dp)) return 0;
        const double m = acutAngle(P, dp);
        const ads_point t1 = Polar(P, m, C);
        d.DrawPipeRun(t1, single ? Polar(P, m, W) : P, w);
        d.DrawJointMark(w, t1, m);
        const ads_point t2 = Polar(P, m + 3.1416, C);
        d.DrawPipeRun(t2, single ? Polar(P, m + 3.1416, W) : P, w);
        d.DrawJointMark(w, t2, m + 3.1416);
        return ContinueFromRun();
    }
    int Type8() {
        d.DrawPipeRun(R, single ? Polar(P, bwd, W) : P, W);
        d.DrawJointMark(W, Polar(P, bwd, K), bwd);
        ads_point dp;
        if (!Ask(kMainPrompt, dp)) return 0;
        const double m = acutAngle(P, dp);
        if (d.m_lineType == 1) {
            acedCommand(
                {"arc", Polar(P, m + 3.927, W), Polar(P, m - 1.5708, W), Polar(P, m - 0.7854, W)});
            acedCommand(
                {"arc", Polar(P, m + 0.7854, W), Polar(P, m + 1.5708, W), Polar(P, m + 2.3562, W)});
        } else if (d.m_lineType == 2) {
            CentreCircle(P, W);
        }
        const ads_point t1 = Polar(P, m, C);
        d.DrawPipeRun(t1, P, w);
        d.DrawJointMark(w, t1, m);
        const ads_point t2 = Polar(P, m + 3.1416, C);
        d.DrawPipeRun(t2, P, w);
        d.DrawJointMark(w, t2, m + 3.1416);
        return ContinueFromRun();
    }
};

int CKeldaDlg::DrawTee(double otherHalfOD, int currentBore, int otherBore, ads_point& centre,
                       int teeType, double elbowLeg) {
    double runValue = 0, branchValue = 0;
    if (!LookupTee(currentBore, otherBore, runValue, branchValue)) return 0;
    // Half the outside diameter of the current bore, from its row read again.
    // The loop has read that row before; should it fail now the tee is not
    // drawn (the reader has shown its message).
    DimRowValues currentRow{};
    if (!ReadDimRow(std::to_string(currentBore), currentRow)) return 0;
    // The tee lengths are carried in single precision.
    Tee t{*this,
          static_cast<float>(runValue),
          static_cast<float>(branchValue),
          currentRow[0],
          otherHalfOD,
          elbowLeg,
          {},
          centre};
    t.R = m_curPt;
    ads_point& P = centre;

    // The centre goes onto the run's line, at least the tee's length from R.
    const double minDist = (teeType >= 1 && teeType <= 4) ? t.C : t.M;
    if (OffRun(m_runAngle, acutAngle(t.R, P))) {
        P = Polar(t.R, m_runAngle, minDist);
    }
    if (acutDistance(P, t.R) < minDist) P = Polar(t.R, m_runAngle, minDist);
    t.fwd = acutAngle(t.R, P);
    t.bwd = acutAngle(P, t.R);
    t.single = m_lineType != 2;

    switch (teeType) {
        case 1:
            return t.Type1();
        case 2:
            return t.Type2();
        case 3:
            return t.Type3();
        case 4:
            return t.Type4();
        case 5:
            return t.Type5();
        case 6:
            return t.Type6();
        case 7:
            return t.Type7();
        case 8:
            return t.Type8();
        default:
            return 1;  // no such connection type: nothing to draw
    }
}
