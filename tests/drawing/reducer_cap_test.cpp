// The reducer outline and the pipe cap.
#include <gtest/gtest.h>

#include "fitting_host.h"

using namespace testing_support;

namespace {

TEST(Reducer, OutlineFromOldToNewSizeAlongTheRun) {
    struct Case {
        ads_point dirFrom, inlet;
        double r1, r2, length;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        // Along +X, to a smaller pipe. The stored quarter turns put the ends a
        // hair off square.
        {{0, 0, 0},
         {100, 0, 0},
         50,
         30,
         100,
         {Line("(99.9998,50.0000)", "(100.0009,-50.0000)"),
          Line("(99.9998,50.0000)", "(199.9999,30.0000)"),
          Line("(200.0006,-30.0000)", "(199.9999,30.0000)"),
          Line("(200.0006,-30.0000)", "(100.0009,-50.0000)")}},
        // Along +Y, to a larger pipe; only the direction of dirFrom counts.
        {{0, -5000, 0},
         {0, 200, 0},
         30,
         50,
         76,
         {Line("(-30.0000,199.9999)", "(30.0000,200.0006)"),
          Line("(-30.0000,199.9999)", "(-50.0000,275.9998)"),
          Line("(50.0000,276.0009)", "(-50.0000,275.9998)"),
          Line("(50.0000,276.0009)", "(30.0000,200.0006)")}},
    };
    for (int lineType : {1, 2}) {
        for (const auto& c : cases) {
            FittingHost f("", {.lineType = lineType});
            EXPECT_EQ(f.dlg.DrawReducer(c.dirFrom, c.inlet, c.r1, c.r2, c.length), 1);
            // The same four lines in both line styles, no layer or colour.
            EXPECT_EQ(f.calls(), c.lines) << "line type " << lineType;
        }
    }
}

TEST(PipeCap, DrawsJointOutlineCrownAndConnectingLine) {
    FittingHost f("");
    ads_point at{500, 0, 0};
    EXPECT_EQ(f.dlg.DrawPipeCap(at, 50, 60, 0), 1);
    const std::vector<std::string> expected = {
        "\"color\" \"7\"",
        Dot("(500.0000,0.0000)"),
        Line("(500.0006,-50.0000)", "(499.9998,50.0000)"),  // the open end
        Line("(499.9998,50.0000)", "(534.9998,50.0000)"),   // the sides, 60 - 50/2 long
        Line("(500.0006,-50.0000)", "(535.0006,-50.0000)"),
        Arc("(534.9998,50.0000)", "(560.0000,0.0000)", "(535.0006,-50.0000)"),  // tip at 60
        "\"color\" \"6\"",
        Line("(0.0000,0.0000)", "(500.0000,0.0000)"),
        "\"color\" \"7\"",
    };
    EXPECT_EQ(f.calls(), expected);
    EXPECT_EQ(f.h.drawing().currentColor(), 7);
    EXPECT_EQ(f.dlg.m_curPt, (ads_point{0, 0, 0}));  // the cap does not move the route
}

TEST(PipeCap, PickOffTheRunCapsTheCurrentPoint) {
    struct Case {
        ads_point pick;
        double runAngle;
        bool kept;
    };
    const std::vector<Case> cases = {
        {{500, 4, 0}, 0, true},      // 0.008 radian off: still on the run
        {{500, 10, 0}, 0, false},    // 0.02 radian off
        {{500, -1, 0}, 0, false},    // just below 2 pi against 0: no wrap-around
        {{500, 1, 0}, 6.28, false},  // 0.002 against just below 2 pi
        {{-500, 0, 0}, 0, false},    // behind the current point
    };
    for (const auto& c : cases) {
        FittingHost f("");
        ads_point at = c.pick;
        f.dlg.DrawPipeCap(at, 50, 60, c.runAngle);
        const ads_point where = c.kept ? c.pick : ads_point{0, 0, 0};
        EXPECT_EQ(at, where) << c.pick.x << "," << c.pick.y;
        const auto calls = f.calls();
        ASSERT_EQ(calls.size(), 9u);
        if (!c.kept) {
            // Drawn at the current point, its connecting line of zero length.
            EXPECT_EQ(calls[1], Dot("(0.0000,0.0000)"));
            EXPECT_EQ(calls[7], Line("(0.0000,0.0000)", "(0.0000,0.0000)"));
        } else {
            EXPECT_EQ(calls[7], Line("(0.0000,0.0000)", "(500.0000,4.0000)"));
        }
    }
}

TEST(PipeCap, DoubleLineDrawsTheOpenEndTwiceAndOnePlainConnectingLine) {
    FittingHost f("", {.lineType = 2});
    ads_point at{500, 0, 0};
    f.dlg.DrawPipeCap(at, 50, 60, 0);
    const auto calls = f.calls();
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[1], Line("(499.9998,50.0000)", "(500.0006,-50.0000)"));  // joint cross line
    EXPECT_EQ(calls[2], Line("(500.0006,-50.0000)", "(499.9998,50.0000)"));  // open end
    EXPECT_EQ(calls[5], Arc("(534.9998,50.0000)", "(560.0000,0.0000)", "(535.0006,-50.0000)"));
    EXPECT_EQ(calls[7], Line("(0.0000,0.0000)", "(500.0000,0.0000)"));  // no wall lines
    for (const auto& e : f.h.drawing().entities()) EXPECT_EQ(e.layer, "kdpipe");
}

TEST(PipeCap, CapLengthShorterThanHalfTheRadiusOrZero) {
    struct Case {
        double capLength;
        std::string side, crown;
    };
    const std::vector<Case> cases = {
        // 20 < 50 / 2: the sides run backwards from the open end.
        {20, Line("(499.9998,50.0000)", "(494.9998,50.0000)"),
         Arc("(494.9998,50.0000)", "(520.0000,0.0000)", "(495.0006,-50.0000)")},
        // 0: the sides run back from the open end, the crown passes through it.
        {0, Line("(499.9998,50.0000)", "(474.9998,50.0000)"),
         Arc("(474.9998,50.0000)", "(500.0000,0.0000)", "(475.0006,-50.0000)")},
    };
    for (const auto& c : cases) {
        FittingHost f("");
        ads_point at{500, 0, 0};
        f.dlg.DrawPipeCap(at, 50, c.capLength, 0);
        const auto calls = f.calls();
        ASSERT_EQ(calls.size(), 9u);
        EXPECT_EQ(calls[3], c.side) << c.capLength;
        EXPECT_EQ(calls[5], c.crown) << c.capLength;
        EXPECT_EQ(f.count("Invalid arc"), 0u);
    }
}

TEST(PipeCap, SocketLinesRunIntoTheCap) {
    FittingHost f("", {.lineType = 1, .jointType = 2});
    ads_point at{100, 600, 0};
    f.dlg.m_curPt = ads_point{100, 100, 0};
    f.dlg.DrawPipeCap(at, 50, 60, 1.5707963267948966);
    const auto calls = f.calls();
    ASSERT_EQ(calls.size(), 12u);
    // The socket bracket at the open end points up the run, 0.6 x scale long.
    EXPECT_EQ(calls[2], Line("(150.0000,599.9998)", "(150.0000,659.9998)"));
    EXPECT_EQ(calls[4], Line("(50.0000,599.9998)", "(50.0000,659.9998)"));
    EXPECT_EQ(calls[8], Arc("(50.0000,634.9998)", "(100.0000,660.0000)", "(150.0000,635.0006)"));
}

}  // namespace
