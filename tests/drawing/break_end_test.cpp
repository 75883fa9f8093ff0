// The break line and the route's end.
#include <gtest/gtest.h>

#include "fitting_host.h"

using namespace testing_support;

namespace {

constexpr const char* kSecondPrompt = "\n请选择断开线第二点: ";

// Break marks for a run arriving along +X with half OD 50.
const std::vector<std::string> kMarkAt500 = {
    Arc("(500.0000,0.0000)", "(487.4999,24.9999)", "(499.9998,50.0000)"),
    Arc("(500.0000,0.0000)", "(512.5003,-25.0000)", "(500.0006,-50.0000)")};

TEST(BreakLine, RunUpToTheBreakThenAMarkAtEachEnd) {
    struct Case {
        std::string answer;
        std::vector<std::string> secondMark;
        ads_point second;
    };
    const std::vector<Case> cases = {
        {"900,0",
         {Arc("(900.0000,0.0000)", "(887.4999,24.9999)", "(899.9998,50.0000)"),
          Arc("(900.0000,0.0000)", "(912.5003,-25.0000)", "(900.0006,-50.0000)")},
         {900, 0, 0}},
        // Off the pipe's line: the route goes on from there, the mark keeps
        // the first one's orientation.
        {"700,300",
         {Arc("(700.0000,300.0000)", "(687.4999,324.9999)", "(699.9998,350.0000)"),
          Arc("(700.0000,300.0000)", "(712.5003,275.0000)", "(700.0006,250.0000)")},
         {700, 300, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        FittingHost f(c.answer + "\n");
        ads_point p{500, 0, 0}, loopPt{0, 0, 0};
        EXPECT_EQ(f.dlg.DrawBreakLine(p, 50, 0, loopPt), 1);
        std::vector<std::string> expected = {"\"LAYER\" \"S\" \"kdpipe\" \"\"", "\"color\" \"6\"",
                                             Line("(0.0000,0.0000)", "(500.0000,0.0000)"),
                                             "\"color\" \"7\""};
        expected.insert(expected.end(), kMarkAt500.begin(), kMarkAt500.end());
        expected.push_back("\"-osnap\" \"off\"");
        expected.insert(expected.end(), c.secondMark.begin(), c.secondMark.end());
        EXPECT_EQ(f.calls(), expected);
        EXPECT_EQ(p, c.second);
        EXPECT_EQ(f.dlg.m_curPt, c.second);
        EXPECT_EQ(f.count(kSecondPrompt), 1u);
    }
}

TEST(BreakLine, MarkFollowsTheArrivingDirection) {
    FittingHost f("0,900\n");
    f.dlg.m_atCurrent = 1;  // no run up to the break
    ads_point p{0, 500, 0}, loopPt{0, 0, 0};
    f.dlg.DrawBreakLine(p, 40, 1.5707963267948966, loopPt);
    const auto calls = f.calls();
    ASSERT_EQ(calls.size(), 5u);
    // The left half bulges back down the run, the right half forward.
    EXPECT_EQ(calls[0], Arc("(0.0000,500.0000)", "(-19.9999,489.9999)", "(-40.0000,499.9999)"));
    EXPECT_EQ(calls[1], Arc("(0.0000,500.0000)", "(20.0000,510.0002)", "(40.0000,500.0004)"));
}

TEST(BreakLine, EnterAsksAgainFromTheLoopPoint) {
    // With ortho on a cursor pick is pulled level with the rubber band's base:
    // the first prompt's base is the break point, every repeated one the
    // loop's point.
    struct Case {
        std::string script;
        ads_point second;
        std::size_t prompts;
    };
    const std::vector<Case> cases = {
        {"pick 900,30\n", {900, 0, 0}, 1},
        {"\npick 900,30\n", {900, 100, 0}, 2},
        {"\n\npick 900,30\n", {900, 100, 0}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        FittingHost f(c.script);
        f.h.host().issueCommand({"ortho", "on"});
        ads_point p{500, 0, 0}, loopPt{0, 100, 0};
        EXPECT_EQ(f.dlg.DrawBreakLine(p, 50, 0, loopPt), 1);
        EXPECT_EQ(f.dlg.m_curPt, c.second);
        EXPECT_EQ(f.count(kSecondPrompt), c.prompts);
    }
}

TEST(BreakLine, EscapeKeepsTheFirstMark) {
    FittingHost f("ESC\n");
    f.dlg.m_atCurrent = 1;
    ads_point p{500, 0, 0}, loopPt{0, 0, 0};
    EXPECT_EQ(f.dlg.DrawBreakLine(p, 50, 0, loopPt), 0);
    EXPECT_EQ(f.calls(), kMarkAt500);  // no snaps off, no second mark
    EXPECT_EQ(p, (ads_point{500, 0, 0}));
    EXPECT_EQ(f.dlg.m_curPt, (ads_point{0, 0, 0}));
}

TEST(RouteEnd, LastRunUpToTheEndPoint) {
    for (int lineType : {1, 2}) {
        FittingHost f("", {.lineType = lineType});
        f.dlg.m_curPt = ads_point{100, 0, 0};
        EXPECT_EQ(f.dlg.DrawRouteEnd({800, 0, 0}, f.dlg.m_curPt, 50), 1);
        // Drawn from the end point back to the current point.
        const std::string centre = Line("(800.0000,0.0000)", "(100.0000,0.0000)");
        EXPECT_NE(f.find(centre), -1) << lineType;
        EXPECT_EQ(f.h.drawing().currentColor(), 7);
        EXPECT_EQ(f.dlg.m_curPt, (ads_point{100, 0, 0}));
    }
}

}  // namespace
