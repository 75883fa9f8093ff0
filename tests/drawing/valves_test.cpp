// Valves in the run: where they go, the flanged and socket-weld bodies of
// the five kinds, check-valve arrows, handwheels and levers, and the route
// state they leave behind. Expected points are worked out from the drawing
// steps with the stored angle constants (1.5708, 3.1416, 4.7124, 3.141), so
// they carry the small offsets those constants give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "in_line_fittings.h"

using namespace testing_support;
using namespace in_line_fittings;

namespace {

int Valve(FittingHost& f, ads_point pick, double a, int kind) {
    return f.dlg.DrawValve(pick, f.dlg.m_curPt, kHalfPipe, kFlangeDia, kFlangeLen, kRing, kHubHalf,
                           kFaceToFace, a, kind);
}

TEST(Valve, PlacementOnAndOffTheRun) {
    struct Case {
        const char* what;
        double a;
        ads_point pick;
        int atCurrent;
        bool run;            // a connecting run from the pick back to the current point
        const char* outlet;  // the current point afterwards, V past the inlet
    };
    const std::vector<Case> cases = {
        {"on the run", 0, {500, 0, 0}, 0, true, "(800.0000,0.0000)"},
        {"on the run at the current point", 0, {500, 0, 0}, 1, false, "(800.0000,0.0000)"},
        {"off the run", 0, {0, 500, 0}, 0, false, "(300.0000,0.0000)"},
        {"off the run, at-current ignored", 0, {0, 500, 0}, 1, false, "(300.0000,0.0000)"},
        // 0.008 rad off counts as on the run, 0.0102 rad as off it.
        {"within 0.01 rad", 0, {500, 4, 0}, 0, true, "(800.0000,4.0000)"},
        {"0.01 rad or more", 0, {500, 5.1, 0}, 0, false, "(300.0000,0.0000)"},
        // Just above 0 and just below 2 pi are different directions.
        {"no wrap-around", 0.002, {500, -0.1, 0}, 0, false, "(299.9994,0.6000)"},
        {"running up", M_PI / 2, {0, 500, 0}, 0, true, "(0.0000,800.0000)"},
    };
    for (const auto& c : cases) {
        FittingHost f("", kSettings);
        f.dlg.m_valveJoint = 2;
        f.dlg.m_atCurrent = c.atCurrent;
        EXPECT_EQ(Valve(f, c.pick, c.a, 1), 0) << c.what;
        const auto calls = f.calls();
        ASSERT_FALSE(calls.empty()) << c.what;
        if (c.run) {
            ASSERT_GE(calls.size(), 4u);
            EXPECT_EQ(calls[0], "\"LAYER\" \"S\" \"kdpipe\" \"\"") << c.what;
            EXPECT_EQ(calls[2], Line(Pt(c.pick), "(0.0000,0.0000)")) << c.what;
        } else {
            EXPECT_EQ(calls[0].rfind("\"LINE\"", 0), 0u) << c.what << ": " << calls[0];
        }
        EXPECT_EQ(Pt(f.dlg.m_curPt), c.outlet) << c.what;
    }
}

TEST(Valve, FlangedGateWithHandwheelOnTheLeft) {
    FittingHost f("", kSettings);
    f.dlg.m_handwheel = 2;
    EXPECT_EQ(Valve(f, {500, 0, 0}, 0, 1), 0);
    const auto calls = f.calls();
    ASSERT_EQ(calls.size(), 4u + 10u + 14u);
    EXPECT_EQ(calls[2], Line("(500.0000,0.0000)", "(0.0000,0.0000)"));  // connecting run
    // The inlet flange: weld dot at the pick, face L further on.
    EXPECT_EQ(calls[6], "\"DONUT\" \"0\" 10.0000 (500.0000,0.0000) \"\"");
    EXPECT_EQ(calls[13], Line("(560.0021,-100.0001)", "(560.0013,99.9999)"));
    const std::vector<std::string> body = {
        // inlet ring, T by F, from the face at s = 80
        Line("(599.9996,100.0000)", "(579.9996,100.0000)"),
        Line("(599.9996,100.0000)", "(600.0018,-100.0000)"),
        Line("(600.0018,-100.0000)", "(580.0018,-100.0001)"),
        Line("(580.0018,-100.0001)", "(580.0011,99.9999)"),
        // the two diagonals between the rings
        Line("(599.9996,100.0000)", "(860.0018,-100.0000)"),
        Line("(859.9996,100.0000)", "(600.0018,-100.0019)"),
        // outlet ring
        Line("(859.9996,100.0000)", "(860.0018,-100.0000)"),
        Line("(859.9996,100.0000)", "(879.9996,100.0000)"),
        Line("(879.9996,100.0000)", "(880.0018,-100.0000)"),
        Line("(880.0018,-100.0000)", "(860.0018,-100.0001)"),
        // wheel 7h out, yoke to the inner ring edges, stem m_scale past the wheel
        Line("(679.9987,349.9996)", "(779.9987,350.0000)"),
        Line("(599.9996,99.9990)", "(729.9987,350.0000)"),
        Line("(859.9996,99.9990)", "(729.9987,350.0000)"),
        Line("(730.0000,0.0000)", "(729.9987,360.0000)"),
    };
    EXPECT_EQ(f.callsFrom(14), body);
    EXPECT_EQ(Pt(f.dlg.m_curPt), "(880.0000,0.0000)");  // S + L + V
    EXPECT_EQ(f.dlg.m_prevFlanged, 1);
    EXPECT_EQ(f.h.drawing().currentLayer(), "kdpipe");
    EXPECT_EQ(f.h.drawing().currentColor(), 7);
}

TEST(Valve, FlangedValveBoltsToThePreviousFlange) {
    FittingHost f("", kSettings);
    f.dlg.m_prevFlanged = 1;
    f.dlg.m_atCurrent = 1;
    f.dlg.m_curPt = {880, 0, 0};
    Valve(f, {880, 0, 0}, 0, 1);
    const auto calls = f.calls();
    ASSERT_EQ(calls.size(), 10u);  // no run, no flange: the body alone
    EXPECT_EQ(calls[0], Line("(899.9996,100.0000)", "(879.9996,100.0000)"));
    EXPECT_EQ(Pt(f.dlg.m_curPt), "(1180.0000,0.0000)");  // V further on
    EXPECT_EQ(f.dlg.m_prevFlanged, 1);
}

TEST(Valve, DoubleLineBodyTakesTheFlangesLayerAndColour) {
    FittingHost f("", kSettings);
    f.dlg.m_lineType = 2;
    f.dlg.m_handwheel = 3;
    Valve(f, {500, 0, 0}, 0, 2);
    const auto& e = f.h.drawing().entities();
    // Run: two walls and the centre line; then flange and valve on kdpipe in 7.
    ASSERT_GT(e.size(), 3u);
    for (std::size_t i = 3; i < e.size(); ++i) {
        EXPECT_EQ(e[i].layer, "kdpipe") << i;
        EXPECT_EQ(e[i].color, 7) << i;
    }
    EXPECT_EQ(Pt(f.dlg.m_curPt), "(880.0000,0.0000)");
}

TEST(Valve, SocketWeldBodyOfEachKind) {
    const std::string inlet = Line("(0.0018,-100.0000)", "(-0.0004,100.0000)");
    const std::string outlet = Line("(299.9996,100.0000)", "(300.0018,-100.0000)");
    const std::string diagonal = Line("(-0.0004,100.0000)", "(300.0018,-100.0000)");
    const std::string second = Line("(299.9996,100.0000)", "(0.0018,-100.0000)");
    struct Case {
        int kind;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {1, {inlet, outlet, diagonal, second}},
        {2, {inlet, "\"DONUT\" \"0\" 20.0000 (150.0000,0.0000) \"\"", outlet, diagonal, second}},
        {3,
         {inlet, outlet, diagonal,  // arrow head at the outlet end of the diagonal
          Line("(300.0018,-100.0000)", "(290.0699,-98.8351)"),
          Line("(300.0018,-100.0000)", "(295.1065,-91.2802)")}},
        {4, {inlet, "\"circle\" (150.0000,0.0000) 75.0000", outlet, diagonal, second}},
        {5, {inlet, "\"DONUT\" \"0\" 10.0000 (150.0000,0.0000) \"\"", outlet, diagonal}},
    };
    for (const auto& c : cases) {
        FittingHost f("", kSettings);
        f.dlg.m_valveJoint = 2;
        f.dlg.m_atCurrent = 1;
        f.dlg.m_prevFlanged = 1;  // a socket-weld valve neither uses nor clears it
        Valve(f, {0, 0, 0}, 0, c.kind);
        EXPECT_EQ(f.calls(), c.calls) << "kind " << c.kind;
        EXPECT_EQ(Pt(f.dlg.m_curPt), "(300.0000,0.0000)") << "kind " << c.kind;
        EXPECT_EQ(f.dlg.m_prevFlanged, 1) << "kind " << c.kind;
    }
}

TEST(Valve, CheckValveArrowFollowsTheFlow) {
    struct Case {
        int joint, flow;
        std::vector<std::string> arrow;  // the two barbs, empty for none
    };
    const std::vector<Case> cases = {
        {1,
         1,
         {Line("(280.0018,-100.0000)", "(270.1715,-98.1659)"),
          Line("(280.0018,-100.0000)", "(275.7075,-90.9690)")}},
        {1,
         2,
         {Line("(19.9996,100.0000)", "(29.8300,98.1659)"),
          Line("(19.9996,100.0000)", "(24.2940,90.9690)")}},
        {2,
         2,
         {Line("(9.9315,98.8351)", "(-0.0004,100.0000)"),
          Line("(4.8950,91.2802)", "(-0.0004,100.0000)")}},
        {1, 0, {}},
        {2, 3, {}},
    };
    for (const auto& c : cases) {
        FittingHost f("", kSettings);
        f.dlg.m_valveJoint = c.joint;
        f.dlg.m_flowDir = c.flow;
        f.dlg.m_atCurrent = 1;
        f.dlg.m_prevFlanged = 1;  // flanged: no inlet flange, the body starts at the pick
        f.dlg.m_handwheel = 2;    // never drawn on a check valve
        Valve(f, {0, 0, 0}, 0, 3);
        const auto calls = f.calls();
        // Flanged: inlet ring 4, diagonal 1, outlet ring 4. Socket: 3 lines.
        const std::size_t body = c.joint == 1 ? 9 : 3;
        ASSERT_EQ(calls.size(), body + c.arrow.size()) << c.joint << "/" << c.flow;
        if (c.arrow.empty()) continue;
        // Flanged: the barbs follow the diagonal; socket-weld: they end the body.
        const std::size_t at = c.joint == 1 ? 5 : 3;
        EXPECT_EQ(calls[at], c.arrow[0]) << c.joint << "/" << c.flow;
        EXPECT_EQ(calls[at + 1], c.arrow[1]) << c.joint << "/" << c.flow;
        if (c.joint == 1) {
            EXPECT_EQ(calls[4], Line("(19.9996,100.0000)", "(280.0018,-100.0000)"));
        }
    }
}

TEST(Valve, HandwheelsAndLevers) {
    struct Case {
        const char* what;
        int kind, handwheel;
        double h;
        std::vector<std::string> extra;  // drawn after the body
    };
    const std::vector<Case> cases = {
        {"lever left, along the run",
         4,
         2,
         50,
         {Line("(150.0000,0.0000)", "(149.9989,300.0000)"),
          Line("(224.9989,300.0000)", "(149.9989,300.0000)")}},
        // 3.141, not 3.1416: the lever's end rises 0.0444 over V/4.
        {"lever right, against the run",
         4,
         3,
         50,
         {Line("(150.0000,0.0000)", "(150.0033,-300.0000)"),
          Line("(75.0033,-299.9556)", "(150.0033,-300.0000)")}},
        {"wheel left, short stem",
         1,
         2,
         50,
         {Line("(99.9987,349.9996)", "(199.9987,350.0000)"),
          Line("(-0.0004,99.9989)", "(149.9987,350.0000)"),
          Line("(299.9996,99.9989)", "(149.9987,350.0000)"),
          Line("(150.0000,0.0000)", "(149.9987,360.0000)")}},
        // h = 90: h/3 = 30 reaches the threshold, the stem runs h/3 past the wheel.
        {"wheel right, stem h/3",
         2,
         3,
         90,
         {Line("(60.0069,-630.0007)", "(240.0069,-630.0000)"),
          Line("(0.0011,-100.0011)", "(150.0069,-630.0000)"),
          Line("(300.0011,-100.0011)", "(150.0069,-630.0000)"),
          Line("(150.0000,0.0000)", "(150.0073,-660.0000)")}},
        {"wheel left, h just below 90",
         5,
         2,
         89.99,
         {Line("(60.0077,629.9293)", "(239.9877,629.9300)"),
          Line("(-0.0004,99.9989)", "(149.9977,629.9300)"),
          Line("(299.9996,99.9989)", "(149.9977,629.9300)"),
          Line("(150.0000,0.0000)", "(149.9976,639.9300)")}},
        {"check valve", 3, 2, 50, {}},
        {"no handwheel", 1, 1, 50, {}},
        {"unknown side", 4, 4, 50, {}},
    };
    for (const auto& c : cases) {
        auto draw = [&c](int handwheel) {
            FittingHost f("", kSettings);
            f.dlg.m_valveJoint = 2;
            f.dlg.m_atCurrent = 1;
            f.dlg.m_handwheel = handwheel;
            ads_point pick{0, 0, 0};
            f.dlg.DrawValve(pick, f.dlg.m_curPt, c.h, kFlangeDia, kFlangeLen, kRing, kHubHalf,
                            kFaceToFace, 0, c.kind);
            return f.calls();
        };
        const auto bare = draw(1);
        const auto with = draw(c.handwheel);
        ASSERT_EQ(with.size(), bare.size() + c.extra.size()) << c.what;
        EXPECT_TRUE(std::equal(bare.begin(), bare.end(), with.begin())) << c.what;
        EXPECT_EQ(std::vector<std::string>(with.begin() + static_cast<std::ptrdiff_t>(bare.size()),
                                           with.end()),
                  c.extra)
            << c.what;
    }
}

}  // namespace
