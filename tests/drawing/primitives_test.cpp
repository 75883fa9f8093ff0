// The drawing primitives issue their commands in the order the drawing
// relies on and leave the right layer and colour current.
#include <gtest/gtest.h>

#include <cmath>

#include "routing/KeldaDlg.h"
#include "test_support.h"

using testing_support::ScriptedHost;

namespace {

struct Fixture {
    ScriptedHost h{""};
    CKeldaDlg dlg;
    Fixture(int lineType, int jointType, double scale = 100.0) {
        h.host().issueCommand({"LAYER", "M", "kdpipe", ""});
        h.host().issueCommand({"LAYER", "M", "kdcenter", ""});
        dlg.m_lineType = lineType;
        dlg.m_jointType = jointType;
        dlg.m_scale = scale;
        dlg.m_color = "6";
    }
    std::vector<std::string> calls() const {
        auto j = h.journal();
        j.erase(j.begin(), j.begin() + 2);  // the layer set-up
        return j;
    }
};

TEST(Primitives, PipeRunSingleLine) {
    Fixture f(1, 1);
    f.dlg.DrawPipeRun({0, 0, 0}, {100, 0, 0}, 50);
    EXPECT_EQ(f.calls(),
              (std::vector<std::string>{"\"LAYER\" \"S\" \"kdpipe\" \"\"", "\"color\" \"6\"",
                                        "\"LINE\" (0.0000,0.0000) (100.0000,0.0000) \"\"",
                                        "\"color\" \"7\""}));
    const auto& e = f.h.drawing().entities();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].layer, "kdpipe");
    EXPECT_EQ(e[0].color, 6);
    EXPECT_EQ(f.h.drawing().currentColor(), 7);
}

TEST(Primitives, PipeRunDoubleLineSetsColourBeforeLayerAndDrawsCentreLast) {
    Fixture f(2, 1);
    f.dlg.DrawPipeRun({0, 0, 0}, {100, 0, 0}, 50);
    const std::vector<std::string> expected = {
        "\"color\" \"6\"",
        "\"LAYER\" \"S\" \"kdpipe\" \"\"",
        "\"LAYER\" \"L\" \"CONTINUOUS\" \"kdpipe\" \"\"",
        "\"LINE\" (-0.0002,50.0000) (99.9998,50.0000) \"\"",
        "\"LINE\" (0.0006,-50.0000) (100.0006,-50.0000) \"\"",
        "\"LAYER\" \"S\" \"kdcenter\" \"\"",
        "\"LAYER\" \"L\" \"CENTER\" \"kdcenter\" \"\"",
        "\"color\" \"4\"",
        "\"LINE\" (0.0000,0.0000) (100.0000,0.0000) \"\"",
        "\"LAYER\" \"S\" \"kdpipe\" \"\"",
        "\"color\" \"7\"",
    };
    EXPECT_EQ(f.calls(), expected);
    const auto& d = f.h.drawing();
    ASSERT_EQ(d.entities().size(), 3u);
    EXPECT_EQ(d.entities()[0].layer, "kdpipe");
    EXPECT_EQ(d.entities()[0].color, 6);
    EXPECT_EQ(d.entities()[2].layer, "kdcenter");
    EXPECT_EQ(d.entities()[2].color, 4);
    EXPECT_EQ(d.findLayer("kdcenter")->linetype, "CENTER");
    EXPECT_EQ(d.currentLayer(), "kdpipe");
}

TEST(Primitives, DegenerateRunsAreStillDrawn) {
    Fixture f(2, 1);
    f.dlg.DrawPipeRun({5, 5, 0}, {5, 5, 0}, 0);  // zero length, zero width
    EXPECT_EQ(f.h.drawing().entities().size(), 3u);
    Fixture g(3, 1);  // neither single nor double line: only the colour
    g.dlg.DrawPipeRun({0, 0, 0}, {1, 0, 0}, 1);
    EXPECT_EQ(g.calls(), (std::vector<std::string>{"\"color\" \"7\""}));
}

TEST(Primitives, FailingLayerSequenceReportsAndDrawingGoesOn) {
    ScriptedHost h("");
    CKeldaDlg dlg;
    dlg.m_lineType = 2;
    dlg.m_color = "6";
    // No layers made and the drawing has no such linetype: every LAYER fails.
    dlg.DrawPipeRun({0, 0, 0}, {10, 0, 0}, 1);
    const std::string t = h.transcript();
    auto count = [&](const std::string& s) {
        std::size_t n = 0;
        for (auto p = t.find(s); p != std::string::npos; p = t.find(s, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(" Layer opration error."), 3u);
    EXPECT_EQ(count(" Layer edit opration error."), 2u);
    EXPECT_EQ(h.drawing().entities().size(), 3u);
}

TEST(Primitives, JointMarksByJointAndLineType) {
    struct Case {
        int lineType, jointType;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {1, 1, {"\"color\" \"7\"", "\"DONUT\" \"0\" 120.0000 (10.0000,0.0000) \"\""}},
        {1,
         2,
         // The stored quarter turn 1.5708 puts the socket lines a hair off square.
         {"\"color\" \"7\"", "\"LINE\" (10.0000,0.0000) (9.9999,-20.0000) \"\"",
          "\"LINE\" (9.9999,-20.0000) (69.9999,-20.0000) \"\"",
          "\"LINE\" (10.0000,0.0000) (9.9999,20.0000) \"\"",
          "\"LINE\" (9.9999,20.0000) (69.9999,20.0000) \"\""}},
        {1, 3, {"\"color\" \"7\""}},
        {2, 1, {"\"color\" \"7\"", "\"LINE\" (9.9999,20.0000) (10.0002,-20.0000) \"\""}},
        {2, 7, {"\"color\" \"7\"", "\"LINE\" (9.9999,20.0000) (10.0002,-20.0000) \"\""}},
    };
    for (const auto& c : cases) {
        Fixture f(c.lineType, c.jointType);
        f.dlg.DrawJointMark(20, {10, 0, 0}, 0);
        EXPECT_EQ(f.calls(), c.calls) << c.lineType << "/" << c.jointType;
    }
}

TEST(Primitives, UpTurnMarkFillsTheRightLobe) {
    Fixture f(1, 1);
    f.dlg.DrawUpTurnMark({100, 100, 0}, 10);
    const auto calls = f.calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], "\"arc\" (100.0000,110.0000) (90.0000,99.9999) (100.0001,90.0000)");
    EXPECT_EQ(calls[4], "\"HATCH\" \"solid\" \"w\" (95.0000,110.0000) (110.0001,90.0000) \"\"");
    int hatches = 0;
    for (const auto& e : f.h.drawing().entities())
        if (host::holds<host::HatchGeom>(e.geom)) {
            ++hatches;
            EXPECT_EQ(host::geomGet<host::HatchGeom>(e.geom).loops.at(0).size(), 3u);
        }
    EXPECT_EQ(hatches, 1);
    // Radius 0: every command is still issued; the host refuses them.
    Fixture g(1, 1);
    g.dlg.DrawUpTurnMark({0, 0, 0}, 0);
    EXPECT_EQ(g.calls().size(), 5u);
}

TEST(Primitives, DownTurnMark) {
    Fixture single(1, 1);
    single.dlg.DrawDownTurnMark({0, 10, 0}, {-10, 0, 0}, {0, -10, 0}, {0, 0, 0}, 10, 0);
    EXPECT_EQ(
        single.calls(),
        (std::vector<std::string>{"\"arc\" (0.0000,10.0000) (-10.0000,0.0000) (0.0000,-10.0000)"}));
    Fixture dbl(2, 1);
    dbl.dlg.DrawDownTurnMark({}, {}, {}, {0, 0, 0}, 10, 0);
    const auto calls = dbl.calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0], "\"color\" \"6\"");
    EXPECT_EQ(calls[1], "\"arc\" (0.0000,10.0000) (10.0000,0.0000) (0.0001,-10.0000)");
    EXPECT_EQ(calls[2], "\"color\" \"7\"");
    EXPECT_EQ(calls[3], "\"LAYER\" \"S\" \"kdcenter\" \"\"");
    EXPECT_EQ(calls[4], "\"arc\" (0.0000,10.0000) (-10.0000,-0.0001) (0.0001,-10.0000)");
    EXPECT_EQ(calls[5], "\"LAYER\" \"S\" \"kdpipe\" \"\"");
}

TEST(Primitives, BendWallsStayOnTheirSideOnBothSidesOfAngleZero) {
    // A quarter bend at the origin's corner (100,0): first leg back toward
    // pi, second leg toward pi/2 (a1 > a2), and mirrored across angle 0
    // (a1 = 3pi/2 < a2 = pi ... a1 < a2 case with legs at 0 and 3pi/2).
    struct Case {
        double a1, a2;
        ads_point a, m, b;
    };
    const double s = 0.29289321881;  // 1 - cos(45 deg)
    const std::vector<Case> cases = {
        {M_PI, M_PI / 2, {0, 0, 0}, {100 * (1 - s), 100 * s, 0}, {100, 100, 0}},
        {0, 3 * M_PI / 2, {100, 0, 0}, {100 * s, -100 * s, 0}, {0, -100, 0}},
    };
    for (const auto& c : cases) {
        Fixture f(2, 1);
        f.dlg.DrawBend(c.a, c.m, c.b, c.a1, c.a2, 10);
        // The two walls are concentric with the centre arc, 10 inside and 10 outside.
        std::vector<double> radii;
        for (const auto& e : f.h.drawing().entities())
            if (const auto* arc = std::get_if<host::ArcGeom>(&e.geom)) radii.push_back(arc->radius);
        ASSERT_EQ(radii.size(), 3u);
        EXPECT_NEAR(radii[1] + radii[2], 2 * radii[0], 0.01) << c.a1;
        EXPECT_NEAR(std::abs(radii[1] - radii[2]), 20, 0.01) << c.a1;
        EXPECT_EQ(f.h.drawing().currentColor(), 7);
    }
    Fixture single(1, 1);
    single.dlg.DrawBend({0, 0, 0}, {70, 30, 0}, {100, 100, 0}, M_PI, M_PI / 2, 10);
    EXPECT_EQ(single.h.drawing().currentColor(), 6);  // left at the pipe colour
}

TEST(Primitives, FlangeSingleAndDoubleLine) {
    Fixture f(1, 2);
    ads_point end{0, 0, 0};
    f.dlg.DrawFlange(end, 50, 200, 80, 20, 60, 0);
    const auto calls = f.calls();
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls[2], "\"DONUT\" \"0\" 100.0000 (0.0000,0.0000) \"\"");
    EXPECT_EQ(calls[3], "\"LINE\" (0.0000,0.0000) (60.0000,60.0000) \"\"");
    // The ring's last side runs back over its first (both are issued).
    EXPECT_EQ(calls[9], "\"LINE\" (60.0021,-100.0001) (60.0013,99.9999) \"\"");
    EXPECT_NEAR(end.x, 60, 0.01);  // the ring's lower corner on the hub side
    EXPECT_NEAR(end.y, -100, 0.01);

    Fixture d(2, 1);
    ads_point e2{0, 0, 0};
    d.dlg.DrawFlange(e2, 60, 200, 20, 20, 60, 0);  // L = T and R = h
    const auto c2 = d.calls();
    EXPECT_EQ(c2[3], "\"LINE\" (-0.0002,60.0000) (0.0007,-60.0000) \"\"");  // cross line
    // A hub of length 0 whose diameter equals the pipe's: the hub lines shrink
    // to points on the walls instead of becoming undefined.
    EXPECT_EQ(c2[4], "\"LINE\" (-0.0002,60.0000) (-0.0002,60.0000) \"\"");
    for (const auto& call : c2) EXPECT_EQ(call.find("nan"), std::string::npos) << call;
}

}  // namespace
