// The safety valve with the current pipeline as its outlet or its inlet.
//
// The route arrives from R = (0,0) along +X. Sizes: pipe half OD 30, flange
// OD 240, flange length 80, ring 20, hub half width 70, flange face to valve
// centre 120, inlet elbow leg 80.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fitting_host.h"

using namespace testing_support;

namespace {

constexpr const char* kSidePrompt = "\n请选择当前管道属于安全阀的进口还是出口,进口(I)/出口(O)";
constexpr const char* kOutletPrompt = "\n请选择安全阀出口管道方向: ";

struct Valve {
    int result;
    ads_point p, loopPt;
};

Valve Draw(FittingHost& f, ads_point pick, int mode) {
    Valve v{0, pick, {-1, -1, 0}};
    // The route's current point goes in as R, as the routing loop passes it.
    v.result =
        f.dlg.DrawSafetyValve(v.p, f.dlg.m_curPt, 30, 240, 80, 20, 70, 120, 0, v.loopPt, 80, mode);
    return v;
}

void ExpectNear(const ads_point& a, const ads_point& b, double tol = 1e-4) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

TEST(SafetyValve, CurrentPipeAsOutlet) {
    struct Case {
        const char* what;
        int valveJoint;
        ads_point pick;
        std::vector<std::string> lines;
        ads_point centre;
    };
    const std::vector<Case> cases = {
        // Flanged: the outlet end flangeLen + valveFace = 200 before the pick,
        // the valve centre on the pick (the stored half turn leaves 0.0015).
        {"flanged",
         1,
         {1000, 0, 0},
         {Line("(800.0000,-0.0015)", "(0.0000,0.0000)"),
          "\"DONUT\" \"0\" 100.0000 (800.0000,-0.0015) \"\"",
          Line("(899.9996,119.9985)", "(879.9996,119.9985)"),
          Line("(899.9996,119.9985)", "(900.0022,-120.0015)"),
          Line("(900.0022,-120.0015)", "(880.0022,-120.0016)"),
          Line("(880.0022,-120.0016)", "(880.0013,119.9984)"),
          Line("(900.0017,-70.0015)", "(1000.0000,-0.0015)"),
          Line("(900.0001,69.9985)", "(1000.0000,-0.0015)"),
          Arc("(978.7867,21.2116)", "(1030.0000,-0.0015)", "(978.7870,-21.2149)")},
         {1000, -0.0015, 0}},
        // Socket weld: the outlet end valveFace = 120 before the pick, the
        // centre flangeLen beyond it.
        {"socket weld",
         2,
         {1000, 0, 0},
         {Line("(880.0000,-0.0009)", "(0.0000,0.0000)"),
          Line("(880.0022,-120.0009)", "(879.9996,119.9991)"),
          Line("(880.0017,-70.0009)", "(1080.0000,-0.0009)"),
          Line("(880.0001,69.9991)", "(1080.0000,-0.0009)"),
          Arc("(1058.7867,21.2122)", "(1110.0000,-0.0009)", "(1058.7870,-21.2143)")},
         {1080, -0.0009, 0}},
        // Off the arriving line by any amount, or too close: moved to d from R
        // and stepped back by d.
        {"flanged, pick a hair off the line",
         1,
         {1000, 0.0001, 0},
         {Line("(0.0000,-0.0015)", "(0.0000,0.0000)"),
          Line("(100.0017,-70.0015)", "(200.0000,-0.0015)")},
         {200, -0.0015, 0}},
        {"flanged, pick too close",
         1,
         {100, 0, 0},
         {Line("(0.0000,-0.0015)", "(0.0000,0.0000)"),
          Line("(100.0017,-70.0015)", "(200.0000,-0.0015)")},
         {200, -0.0015, 0}},
        {"socket weld, pick off the line",
         2,
         {1000, 50, 0},
         {Line("(0.0000,-0.0009)", "(0.0000,0.0000)"),
          Line("(0.0017,-70.0009)", "(200.0000,-0.0009)")},
         {200, -0.0009, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FittingHost f("");
        f.dlg.m_valveJoint = c.valveJoint;
        const Valve v = Draw(f, c.pick, 3);
        EXPECT_EQ(v.result, 1);
        EXPECT_EQ(f.missingInOrder(c.lines), "");
        ExpectNear(v.loopPt, c.centre);
        EXPECT_EQ(f.dlg.m_curPt, (ads_point{0, 0, 0}));
        EXPECT_EQ(f.dlg.m_lastElbow, 1);
        EXPECT_EQ(f.dlg.m_turnDone, 0);
        EXPECT_EQ(f.count(kSidePrompt), 0u);
        EXPECT_EQ(f.count(kOutletPrompt), 0u);
    }
}

TEST(SafetyValve, OutletAtTheCurrentPointDrawsNoPipeUpToIt) {
    FittingHost f("");
    f.dlg.m_atCurrent = 1;
    const Valve v = Draw(f, {1000, 0, 0}, 3);
    EXPECT_EQ(v.result, 1);
    const auto calls = f.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "\"LAYER\" \"S\" \"kdpipe\" \"\"");  // the flange comes first
    EXPECT_EQ(f.find(Line("(800.0000,-0.0015)", "(0.0000,0.0000)")), -1);
    ExpectNear(v.loopPt, {1000, -0.0015, 0});
}

TEST(SafetyValve, CurrentPipeAsInlet) {
    struct Case {
        const char* what;
        int valveJoint;
        ads_point pick;
        std::string outletPick;
        std::vector<std::string> lines;
        ads_point curPt, centre;
        double tolerance;
    };
    const std::vector<Case> cases = {
        // The arriving pipe stops at the inlet circle, the elbow joint a leg
        // before the centre; the outlet 200 toward the picked direction.
        {"flanged",
         1,
         {1000, 0, 0},
         "1000,1000",
         {Line("(970.0000,-0.0002)", "(0.0000,0.0000)"), Dot("(920.0000,-0.0006)"),
          "\"-osnap\" \"off\"", "\"DONUT\" \"0\" 100.0000 (1000.0000,200.0000) \"\"",
          Line("(1120.0000,100.0004)", "(1120.0000,120.0004)"),
          Line("(930.0000,99.9983)", "(1000.0000,0.0000)"),
          Line("(1070.0000,99.9999)", "(1000.0000,0.0000)"),
          Arc("(1021.2131,21.2133)", "(1000.0000,-30.0000)", "(978.7866,21.2130)")},
         {1000, 200, 0},
         {1000, 0, 0},
         1e-4},
        {"socket weld",
         2,
         {1000, 0, 0},
         "1000,1000",
         {Line("(880.0000,199.9978)", "(1120.0000,200.0004)"),
          Line("(930.0000,199.9983)", "(1000.0000,0.0000)")},
         {1000, 200, 0},
         {1000, 0, 0},
         1e-4},
        // Off the arriving line or too close: the centre a leg from R.
        {"pick off the line",
         1,
         {1000, 30, 0},
         "80,-500",
         {Line("(50.0000,-0.0002)", "(0.0000,0.0000)"), Dot("(0.0000,-0.0006)")},
         {80, -200, 0},
         {80, 0, 0},
         1e-4},
        {"pick too close",
         1,
         {50, 0, 0},
         "80,-500",
         {Line("(50.0000,-0.0002)", "(0.0000,0.0000)"), Dot("(0.0000,-0.0006)")},
         {80, -200, 0},
         {80, 0, 0},
         1e-4},
        // An outlet direction picked nearer the centre than the outlet end,
        // or on the centre: the valve still faces its centre.
        {"outlet pick inside the valve",
         1,
         {1000, 0, 0},
         "1000,100",
         {Line("(930.0007,99.9978)", "(1000.0015,0.0000)"),
          Line("(1070.0007,100.0004)", "(1000.0015,0.0000)")},
         {1000, 200, 0},
         {1000, 0, 0},
         0.01},
        {"outlet pick on the centre",
         1,
         {1000, 0, 0},
         "1000,0",
         {},
         {1200, 0, 0},
         {1000, 0, 0},
         0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FittingHost f(c.outletPick + "\n");
        f.dlg.m_valveJoint = c.valveJoint;
        const Valve v = Draw(f, c.pick, 1);
        EXPECT_EQ(v.result, 2);
        EXPECT_EQ(f.missingInOrder(c.lines), "");
        ExpectNear(f.dlg.m_curPt, c.curPt);
        ExpectNear(v.loopPt, c.centre, c.tolerance);
        EXPECT_EQ(f.dlg.m_lastElbow, 1);
        EXPECT_EQ(f.dlg.m_turnDone, 0);
        EXPECT_EQ(f.count(kSidePrompt), 0u);
        EXPECT_EQ(f.count(kOutletPrompt), 1u);
    }
}

TEST(SafetyValve, InletOutletPromptEnterAndEscape) {
    {
        FittingHost f("\n1000,1000\n");
        EXPECT_EQ(Draw(f, {1000, 0, 0}, 1).result, 2);
        EXPECT_EQ(f.count(kOutletPrompt), 2u);
    }
    {
        FittingHost f("ESC\n");
        f.dlg.m_lastElbow = 3;
        f.dlg.m_turnDone = 1;
        const Valve v = Draw(f, {1000, 0, 0}, 1);
        EXPECT_EQ(v.result, 0);
        // The arriving pipe and the elbow joint stay; snaps off after the
        // cancelled prompt too; nothing else.
        const auto calls = f.calls();
        EXPECT_EQ(f.missingInOrder(
                      {Line("(970.0000,-0.0002)", "(0.0000,0.0000)"), Dot("(920.0000,-0.0006)")}),
                  "");
        EXPECT_EQ(calls.back(), "\"-osnap\" \"off\"");
        EXPECT_EQ(f.dlg.m_curPt, (ads_point{0, 0, 0}));
        EXPECT_EQ(v.loopPt, (ads_point{-1, -1, 0}));
        EXPECT_EQ(f.dlg.m_lastElbow, 3);
        EXPECT_EQ(f.dlg.m_turnDone, 1);
    }
}

TEST(SafetyValve, EqualBoresAskWhichSide) {
    struct Case {
        std::string script;
        int result;
    };
    const std::vector<Case> cases = {
        {"I\n1000,1000\n", 2}, {"O\n", 1}, {"o\n", 1},
        {"\nO\n", 1},  // no empty answer: asked again
        {"ESC\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        FittingHost f(c.script);
        EXPECT_EQ(Draw(f, {1000, 0, 0}, 2).result, c.result);
        EXPECT_EQ(f.count(kSidePrompt), 1u);
        if (c.result == 0) {
            EXPECT_TRUE(f.calls().empty());
            EXPECT_EQ(f.dlg.m_lastElbow, 0);
        }
        if (c.result == 1) {
            ExpectNear(f.dlg.m_curPt, {0, 0, 0});
            EXPECT_EQ(f.count(kOutletPrompt), 0u);
        }
    }
}

}  // namespace
