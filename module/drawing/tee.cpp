// Tee on the current route, in its eight connection types: types 1 to 5 put
// the current pipeline on the tee's run, types 6 to 8 on its branch.
#include <cmath>
#include <cstdio>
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

int CKeldaDlg::DrawTee(double otherHalfOD, int currentBore, int otherBore, ads_point& centre,
                       int teeType, double elbowLeg) {
    double runValue = 0, branchValue = 0;
    if (!LookupTee(currentBore, otherBore, runValue, branchValue)) return 0;
    // The tee lengths are carried in single precision.
    const float C = static_cast<float>(runValue);
    const float M = static_cast<float>(branchValue);

    // Half the outside diameter of the current bore, from its row read again.
    // The loop has read that row before; should it fail now the tee is not
    // drawn (the reader has shown its message).
    char boreText[16];
    std::snprintf(boreText, sizeof boreText, "%d", currentBore);
    DimRowValues currentRow{};
    if (!ReadDimRow(boreText, currentRow)) return 0;
    const double W = currentRow[0];
    const double w = otherHalfOD;
    const double K = elbowLeg;

    // The centre goes onto the run's line, at least the tee's length from R.
    const ads_point R = m_curPt;
    ads_point& P = centre;
    const double minDist = (teeType >= 1 && teeType <= 4) ? C : M;
    if (OffRun(m_runAngle, acutAngle(R, P))) {
        P = Polar(R, m_runAngle, minDist);
    }
    if (acutDistance(P, R) < minDist) P = Polar(R, m_runAngle, minDist);

    const double fwd = acutAngle(R, P);  // the current pipeline arrives this way
    const double bwd = acutAngle(P, R);
    const bool single = m_lineType != 2;

    // A point prompt from the centre: Enter asks again; Esc (or any other
    // failure) leaves the tee as drawn so far and closes the route.
    auto ask = [&](const char* prompt, ads_point& answer) {
        if (!AskPoint(&P, prompt, answer)) {
            CloseRoute();
            return false;
        }
        acedCommand({"-osnap", "off"});
        return true;
    };
    constexpr const char* kBranchPrompt = "\n请选择支管方向: ";
    constexpr const char* kMainPrompt = "\n请选择主管方向: ";
    constexpr const char* kNextPrompt = "\n请选择管道下一步走向: ";

    // The current pipeline through the centre as the tee's run (types 1, 4, 5).
    auto runThrough = [&] {
        DrawPipeRun(R, P, W);
        const ads_point q1 = Polar(P, fwd, C);
        DrawPipeRun(P, q1, W);
        DrawJointMark(W, q1, fwd);
        DrawJointMark(W, Polar(P, fwd + 3.1416, C), fwd + 3.1416);
    };
    // The run broken at the rising branch's circle (types 2 and 3).
    auto runToCircle = [&] {
        DrawPipeRun(R, single ? Polar(P, bwd, w) : P, W);
        DrawJointMark(W, Polar(P, bwd, C), bwd);
        const ads_point q1 = Polar(P, fwd, C);
        DrawPipeRun(q1, single ? Polar(P, fwd, w) : P, W);
        DrawJointMark(W, q1, fwd);
    };
    // Where the route goes on after types 1, 2 and 4: straight on along the
    // run from its far end, or else from the branch end.
    auto continueRunOrBranch = [&](const ads_point& next) {
        const double dir = acutAngle(P, next);
        if (dir == acutAngle(R, P)) {
            m_curPt = Polar(P, fwd, C);
        } else {
            m_curPt = Polar(P, dir, M);
        }
        return 1;
    };

    ads_point d, n;
    switch (teeType) {
        case 1: {
            runThrough();
            if (!ask(kBranchPrompt, d)) return 0;
            const double b = acutAngle(P, d);
            const ads_point branchEnd = Polar(P, b, M);
            DrawPipeRun(single ? P : Polar(P, b, W), branchEnd, w);
            DrawJointMark(w, branchEnd, b);
            if (!ask(kNextPrompt, n)) return 0;
            return continueRunOrBranch(n);
        }
        case 2: {
            runToCircle();
            if (!ask(kBranchPrompt, d)) return 0;
            const double b = acutAngle(P, d);
            if (m_lineType == 1) {
                acedCommand({"arc", Polar(P, b + 0.7854, w), Polar(P, b + 4.7124, w),
                             Polar(P, b - 0.7854, w)});
            } else if (m_lineType == 2) {
                SetColor(m_color);
                acedCommand({"arc", Polar(P, b + 1.5708, w), Polar(P, b + 3.1416, w),
                             Polar(P, b + 4.7124, w)});
                SetColor("7");
            }
            const ads_point f = Polar(P, b, K);
            DrawPipeRun(P, f, w);
            DrawJointMark(w, f, b);
            if (!ask(kNextPrompt, n)) return 0;
            return continueRunOrBranch(n);
        }
        case 3:
            runToCircle();
            DrawUpTurnMark(P, w);
            m_curPt = Polar(P, fwd, C);
            return 1;
        case 4: {
            runThrough();
            if (m_lineType == 1) {
                SideArcs(P, fwd, w);
            } else if (m_lineType == 2) {
                CentreCircle(P, w);
            }
            if (!ask(kBranchPrompt, d)) return 0;
            const double b = acutAngle(P, d);
            const ads_point f = Polar(P, b, K);
            DrawPipeRun(single ? Polar(P, b, w) : P, f, w);
            DrawJointMark(w, f, b);
            if (!ask(kNextPrompt, n)) return 0;
            return continueRunOrBranch(n);
        }
        case 5:
            runThrough();
            SideArcs(P, fwd, w);
            m_curPt = Polar(P, fwd, C);
            return 1;
        case 6: {
            DrawPipeRun(R, single ? P : Polar(P, bwd, w), W);
            DrawJointMark(W, Polar(P, bwd, M), bwd);
            const ads_point t1 = Polar(P, bwd - 1.5708, C);
            DrawPipeRun(P, t1, w);
            DrawJointMark(w, t1, bwd - 1.5708);
            const ads_point t2 = Polar(P, bwd + 1.5708, C);
            DrawPipeRun(P, t2, w);
            DrawJointMark(w, t2, bwd + 1.5708);
            if (!ask(kNextPrompt, n)) return 0;
            m_curPt = Polar(P, acutAngle(P, n), C);
            return 1;
        }
        case 7: {
            DrawPipeRun(R, P, W);
            DrawJointMark(W, Polar(P, bwd, K), bwd);
            if (m_lineType == 1) {
                SetCurrentLayer("kdpipe");
                SetColor("7");
                acedCommand({"arc", Polar(P, bwd + 0.7854, W), Polar(P, bwd + 3.1416, W),
                             Polar(P, bwd - 0.7854, W)});
            } else if (m_lineType == 2) {
                SetCurrentLayer("kdpipe");
                SetColor(m_color);
                acedCommand({"arc", Polar(P, bwd + 1.5708, W), Polar(P, bwd + 3.1416, W),
                             Polar(P, bwd - 1.5708, W)});
                SetCurrentLayer("kdpipe");
                SetColor("7");
            }
            if (!ask(kMainPrompt, d)) return 0;
            const double m = acutAngle(P, d);
            const ads_point t1 = Polar(P, m, C);
            DrawPipeRun(t1, single ? Polar(P, m, W) : P, w);
            DrawJointMark(w, t1, m);
            const ads_point t2 = Polar(P, m + 3.1416, C);
            DrawPipeRun(t2, single ? Polar(P, m + 3.1416, W) : P, w);
            DrawJointMark(w, t2, m + 3.1416);
            if (!ask(kNextPrompt, n)) return 0;
            m_curPt = Polar(P, acutAngle(P, n), C);
            return 1;
        }
        case 8: {
            DrawPipeRun(R, single ? Polar(P, bwd, W) : P, W);
            DrawJointMark(W, Polar(P, bwd, K), bwd);
            if (!ask(kMainPrompt, d)) return 0;
            const double m = acutAngle(P, d);
            if (m_lineType == 1) {
                acedCommand({"arc", Polar(P, m + 3.927, W), Polar(P, m - 1.5708, W),
                             Polar(P, m - 0.7854, W)});
                acedCommand({"arc", Polar(P, m + 0.7854, W), Polar(P, m + 1.5708, W),
                             Polar(P, m + 2.3562, W)});
            } else if (m_lineType == 2) {
                CentreCircle(P, W);
            }
            const ads_point t1 = Polar(P, m, C);
            DrawPipeRun(t1, P, w);
            DrawJointMark(w, t1, m);
            const ads_point t2 = Polar(P, m + 3.1416, C);
            DrawPipeRun(t2, P, w);
            DrawJointMark(w, t2, m + 3.1416);
            if (!ask(kNextPrompt, n)) return 0;
            m_curPt = Polar(P, acutAngle(P, n), C);
            return 1;
        }
        default:
            return 1;  // no such connection type: nothing to draw
    }
}
