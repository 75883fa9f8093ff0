// Strainers in the run: flanged and socket-weld barrels, the screen legs of
// the Y-type and straight-through kinds, the side outlet with its prompt,
// and what a cancelled prompt leaves. Expected points are worked out from
// the drawing steps with the stored angle constants; body points are two
// polar offsets from the inlet face, along the run and then to the side.
#include <gtest/gtest.h>

#include <sstream>

#include "in_line_fittings.h"

using namespace testing_support;
using namespace in_line_fittings;

namespace {

const ads_point kUntouched{-1, -1, 0};

struct Result {
    int rc;
    ads_point centre;
};

Result Strainer(FittingHost& f, ads_point pick, double a, int kind) {
    Result r{0, kUntouched};
    r.rc = f.dlg.DrawStrainer(pick, f.dlg.m_curPt, kHalfPipe, kFlangeDia, kFlangeLen, kRing,
                              kHubHalf, kFaceToFace, a, kind, r.centre);
    return r;
}

bool Prompted(const FittingHost& f) {
    return f.h.transcript().find("请输入管道方向") != std::string::npos;
}

TEST(Strainer, FlangedYTypeWithTheScreenDownstream) {
    FittingHost f("", kSettings);
    const Result r = Strainer(f, {500, 0, 0}, 0, 1);
    EXPECT_EQ(r.rc, 1);
    const auto calls = f.calls();
    ASSERT_EQ(calls.size(), 4u + 10u + 16u);
    EXPECT_EQ(calls[2], Line("(500.0000,0.0000)", "(0.0000,0.0000)"));      // connecting run
    EXPECT_EQ(calls[6], "\"DONUT\" \"0\" 10.0000 (500.0000,0.0000) \"\"");  // inlet flange
    // D = V - 2T = 260, the leg leaves the barrel D/6 past the inlet ring at
    // 315 degrees, 0.8 V long; the cover plate is m_scale wide.
    const std::vector<std::string> body = {
        Line("(599.9996,100.0000)", "(579.9996,100.0000)"),
        Line("(599.9996,100.0000)", "(600.0011,-100.0000)"),
        Line("(600.0011,-100.0000)", "(580.0011,-100.0000)"),
        Line("(580.0011,-100.0000)", "(579.9996,100.0000)"),
        Line("(599.9998,60.0000)", "(859.9998,60.0000)"),
        Line("(600.0007,-60.0000)", "(860.0007,-60.0000)"),
        Line("(643.3340,-60.0000)", "(813.0418,-229.7034)"),
        Line("(773.3340,-60.0000)", "(878.0309,-164.7122)"),
        Line("(805.9708,-236.7746)", "(885.1019,-157.6410)"),
        Line("(805.9708,-236.7746)", "(811.6277,-242.4314)"),
        Line("(885.1019,-157.6410)", "(890.7588,-163.2978)"),
        Line("(811.6277,-242.4314)", "(890.7588,-163.2978)"),
        Line("(859.9996,100.0000)", "(860.0011,-100.0000)"),
        Line("(859.9996,100.0000)", "(879.9996,100.0000)"),
        Line("(879.9996,100.0000)", "(880.0011,-100.0000)"),
        Line("(880.0011,-100.0000)", "(860.0011,-100.0000)"),
    };
    EXPECT_EQ(f.callsFrom(14), body);
    EXPECT_EQ(Pt(f.dlg.m_curPt), "(880.0000,0.0000)");
    EXPECT_EQ(f.dlg.m_prevFlanged, 1);
    EXPECT_EQ(r.centre, kUntouched);
    EXPECT_FALSE(Prompted(f));
    EXPECT_EQ(f.h.drawing().currentColor(), 7);
}

TEST(Strainer, LegsByKindJointAndFlow) {
    struct Case {
        const char* what;
        int kind, joint, flow;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"Y-type upstream: leg near the outlet, pointing back",
         1,
         1,
         2,
         {Line("(19.9996,100.0000)", "(-0.0004,100.0000)"),
          Line("(19.9996,100.0000)", "(20.0011,-100.0000)"),
          Line("(20.0011,-100.0000)", "(0.0011,-100.0000)"),
          Line("(0.0011,-100.0000)", "(-0.0004,100.0000)"),
          Line("(19.9998,60.0000)", "(279.9998,60.0000)"),
          Line("(20.0007,-60.0000)", "(280.0007,-60.0000)"),
          Line("(236.6673,-60.0000)", "(66.9633,-229.7072)"),
          Line("(106.6673,-60.0010)", "(1.9727,-164.7174)"),
          Line("(74.0344,-236.7782)", "(-5.0984,-157.6463)"),
          Line("(74.0344,-236.7782)", "(68.3776,-242.4351)"),
          Line("(-5.0984,-157.6463)", "(-10.7552,-163.3032)"),
          Line("(68.3776,-242.4351)", "(-10.7552,-163.3032)"),
          Line("(279.9996,100.0000)", "(280.0011,-100.0000)"),
          Line("(279.9996,100.0000)", "(299.9996,100.0000)"),
          Line("(299.9996,100.0000)", "(300.0011,-100.0000)"),
          Line("(300.0011,-100.0000)", "(280.0011,-100.0000)")}},
        // Socket-weld: the leg still sits at D/4 with D = V - 2T.
        {"straight-through, socket-weld",
         2,
         2,
         1,
         {Line("(0.0011,-100.0000)", "(-0.0004,100.0000)"),
          Line("(0.0007,-60.0000)", "(300.0007,-60.0000)"),
          Line("(-0.0002,60.0000)", "(299.9998,60.0000)"),
          Line("(300.0011,-100.0000)", "(299.9996,100.0000)"),
          Line("(65.0007,-60.0000)", "(65.0020,-180.0000)"),
          Line("(195.0007,-60.0000)", "(195.0020,-180.0000)"),
          Line("(55.0020,-180.0001)", "(205.0020,-180.0000)"),
          Line("(55.0020,-180.0001)", "(55.0021,-188.0001)"),
          Line("(205.0020,-180.0000)", "(205.0021,-188.0000)"),
          Line("(55.0021,-188.0001)", "(205.0021,-188.0000)")}},
        {"straight-through ignores the flow", 2, 2, 2, {}},
        {"Y-type without a flow direction has no leg",
         1,
         2,
         3,
         {Line("(0.0011,-100.0000)", "(-0.0004,100.0000)"),
          Line("(0.0007,-60.0000)", "(300.0007,-60.0000)"),
          Line("(-0.0002,60.0000)", "(299.9998,60.0000)"),
          Line("(300.0011,-100.0000)", "(299.9996,100.0000)")}},
    };
    std::vector<std::string> previous;
    for (const auto& c : cases) {
        FittingHost f("", kSettings);
        f.dlg.m_valveJoint = c.joint;
        f.dlg.m_flowDir = c.flow;
        f.dlg.m_atCurrent = 1;
        f.dlg.m_prevFlanged = 1;  // flanged: bolted on, no inlet flange
        const Result r = Strainer(f, {0, 0, 0}, 0, c.kind);
        EXPECT_EQ(r.rc, 1) << c.what;
        // An empty list: the same drawing as the case before.
        EXPECT_EQ(f.calls(), c.calls.empty() ? previous : c.calls) << c.what;
        previous = f.calls();
        EXPECT_EQ(Pt(f.dlg.m_curPt), "(300.0000,0.0000)") << c.what;  // exactly V on
        EXPECT_EQ(f.dlg.m_prevFlanged, 1) << c.what;
        EXPECT_FALSE(Prompted(f)) << c.what;
    }
}

TEST(Strainer, SocketWeldLeavesThePreviousFlangeFlag) {
    FittingHost f("", kSettings);
    f.dlg.m_valveJoint = 2;
    f.dlg.m_atCurrent = 1;
    Strainer(f, {0, 0, 0}, 0, 1);
    EXPECT_EQ(f.dlg.m_prevFlanged, 0);
    EXPECT_EQ(Pt(f.dlg.m_curPt), "(300.0000,0.0000)");
}

TEST(Strainer, SideOutletOnTheNamedSide) {
    struct Case {
        const char* what;
        int joint;
        const char* script;
        std::size_t before;  // commands before the side outlet
        std::vector<std::string> outlet;
        const char* curPt;
        const char* centre;
        int prevFlanged;
    };
    const std::vector<Case> cases = {
        // Run 4, flange 10, inlet ring 4, barrel 2, outlet ring 4, blind ring 4.
        {"flanged, left",
         1,
         "L\n",
         28,
         {Line("(319.9998,59.9996)", "(319.9992,209.9996)"),
          Line("(439.9998,59.9996)", "(439.9992,209.9996)"),
          Line("(279.9992,209.9993)", "(479.9992,209.9996)"),
          Line("(279.9992,209.9993)", "(279.9992,229.9993)"),
          Line("(479.9992,229.9996)", "(479.9992,209.9996)"),
          Line("(279.9992,229.9993)", "(479.9992,229.9996)")},
         "(379.9992,229.9993)",
         "(380.0000,0.0000)",
         1},
        // An empty answer is refused (no null input) and asked again.
        {"socket-weld, right",
         2,
         "\nR\n",
         8,
         {Line("(240.0007,-60.0004)", "(240.0023,-210.0004)"),
          Line("(360.0007,-60.0004)", "(360.0023,-210.0004)"),
          Line("(200.0023,-210.0007)", "(400.0023,-210.0004)")},
         "(300.0023,-210.0007)",
         "(300.0000,0.0000)",
         0},
    };
    for (const auto& c : cases) {
        FittingHost f(c.script, kSettings);
        f.dlg.m_valveJoint = c.joint;
        const Result r = Strainer(f, {150, 0, 0}, 0, 3);
        EXPECT_EQ(r.rc, 1) << c.what;
        EXPECT_EQ(f.callsFrom(c.before), c.outlet) << c.what;
        EXPECT_EQ(Pt(f.dlg.m_curPt), c.curPt) << c.what;
        EXPECT_EQ(Pt(r.centre), c.centre) << c.what;
        EXPECT_EQ(f.dlg.m_prevFlanged, c.prevFlanged) << c.what;
    }
}

TEST(Strainer, FlangedSideOutletClosesTheStraightEndWithTwoRings) {
    FittingHost f("R\n", kSettings);
    f.dlg.m_atCurrent = 1;
    f.dlg.m_prevFlanged = 1;
    Strainer(f, {0, 0, 0}, 0, 3);
    const auto calls = f.calls();
    ASSERT_GE(calls.size(), 14u);
    // Outlet ring from V - T to V, then the blind ring from V to V + T.
    EXPECT_EQ(calls[6], Line("(279.9996,100.0000)", "(280.0011,-100.0000)"));
    EXPECT_EQ(calls[10], Line("(299.9996,100.0000)", "(319.9996,100.0000)"));
    EXPECT_EQ(calls[11], Line("(300.0011,-100.0000)", "(320.0011,-100.0000)"));
    EXPECT_EQ(calls[12], Line("(299.9996,100.0000)", "(300.0011,-100.0000)"));
    EXPECT_EQ(calls[13], Line("(319.9996,100.0000)", "(320.0011,-100.0000)"));
    // No leg: after the blind ring come the outlet's walls, end line and ring,
    // here on the right, and the route goes on from the ring's outer face.
    EXPECT_EQ(calls.size(), 14u + 6u);
    EXPECT_EQ(Pt(f.dlg.m_curPt), "(150.0025,-230.0007)");
    EXPECT_EQ(f.dlg.m_prevFlanged, 1);
}

// The prompt and the echoed answer share one transcript line.
TEST(Strainer, SidePromptTexts) {
    auto lines = [](const std::string& t) {
        std::vector<std::string> out;
        std::istringstream in(t);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    };
    FittingHost flanged("L\n", kSettings);
    Strainer(flanged, {0, 0, 0}, 0, 3);
    EXPECT_GE(
        testing_support::findLine(lines(flanged.h.transcript()), "请输入管道方向,左方(L)/右方(R)L"),
        0)
        << flanged.h.transcript();

    FittingHost socket("L\n", kSettings);
    socket.dlg.m_valveJoint = 2;
    Strainer(socket, {0, 0, 0}, 0, 3);
    EXPECT_GE(testing_support::findLine(lines(socket.h.transcript()), "请输入管道方向L"), 0)
        << socket.h.transcript();
}

TEST(Strainer, CancelledSidePromptKeepsTheBodyAndEndsTheFitting) {
    for (int joint : {1, 2}) {
        FittingHost f("ESC\n", kSettings);
        f.dlg.m_valveJoint = joint;
        f.dlg.m_curPt = {0, 0, 0};
        const Result r = Strainer(f, {150, 0, 0}, 0, 3);
        EXPECT_EQ(r.rc, 0) << joint;
        EXPECT_EQ(r.centre, kUntouched) << joint;
        EXPECT_EQ(Pt(f.dlg.m_curPt), "(0.0000,0.0000)") << joint;
        EXPECT_EQ(f.dlg.m_prevFlanged, 0) << joint;
        // Run and, flanged, inlet flange, rings, barrel and blind ring stay drawn.
        EXPECT_EQ(f.calls().size(), joint == 1 ? 4u + 10u + 14u : 4u + 4u) << joint;
    }
}

}  // namespace
