// The tee in its eight connection types: what each draws, where the route
// goes on, where the centre is placed, prompts, cancels and its data.
//
// Unless a case says otherwise the route arrives from R = (0,0) along +X,
// the tee is picked at P = (1000,0), the current bore is DN100 (half OD W =
// 50) and the other DN50 (half OD w = 30, elbow leg K = 80); the tee file
// gives the run C = 110 and the branch M = 90.
#include <gtest/gtest.h>

#include <algorithm>

#include "fitting_host.h"

using namespace testing_support;

namespace {

constexpr const char* kBranchPrompt = "\n请选择支管方向: ";
constexpr const char* kMainPrompt = "\n请选择主管方向: ";
constexpr const char* kNextPrompt = "\n请选择管道下一步走向: ";

const std::string kSnapOff = "\"-osnap\" \"off\"";

struct TypeCase {
    int type;
    std::string script;              // answers to the tee's prompts
    std::vector<std::string> lines;  // key calls, in this order
    ads_point curPt;                 // where the route goes on
    int branchPrompts, mainPrompts, nextPrompts;
};

void RunTypeCases(int lineType, const std::vector<TypeCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", line type " + std::to_string(lineType));
        FittingHost f(c.script, {.lineType = lineType});
        ads_point p{1000, 0, 0};
        EXPECT_EQ(f.dlg.DrawTee(30, 100, 50, p, c.type, 80), 1);
        EXPECT_EQ(f.missingInOrder(c.lines), "");
        EXPECT_NEAR(f.dlg.m_curPt.x, c.curPt.x, 1e-4);
        EXPECT_NEAR(f.dlg.m_curPt.y, c.curPt.y, 1e-4);
        EXPECT_EQ(p, (ads_point{1000, 0, 0}));
        EXPECT_EQ(f.count(kBranchPrompt), static_cast<std::size_t>(c.branchPrompts));
        EXPECT_EQ(f.count(kMainPrompt), static_cast<std::size_t>(c.mainPrompts));
        EXPECT_EQ(f.count(kNextPrompt), static_cast<std::size_t>(c.nextPrompts));
        // Every answered prompt is followed by running snaps off.
        const auto calls = f.calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), kSnapOff),
                  c.branchPrompts + c.mainPrompts + c.nextPrompts);
        EXPECT_EQ(f.h.drawing().currentLayer(), "kdpipe");
        EXPECT_EQ(f.h.drawing().currentColor(), 7);
    }
}

TEST(Tee, EachTypeInSingleLine) {
    const std::vector<TypeCase> cases = {
        // Run through P with joints C either side, branch M long toward the
        // pick; the next direction straight on continues from the run's end.
        {1,
         "1000,500\n2000,0\n",
         {Line("(0.0000,0.0000)", "(1000.0000,0.0000)"),
          Line("(1000.0000,0.0000)", "(1110.0000,0.0000)"), Dot("(1110.0000,0.0000)"),
          Dot("(890.0000,-0.0008)"), Line("(1000.0000,0.0000)", "(1000.0000,90.0000)"),
          Dot("(1000.0000,90.0000)")},
         {1110, 0, 0},
         1,
         0,
         1},
        // The run stops at the rising branch's circle (radius w); three
        // quarters of it open toward the branch, which is K long.
        {2,
         "1000,500\n1000,500\n",
         {Line("(0.0000,0.0000)", "(970.0000,0.0000)"), Dot("(890.0000,0.0000)"),
          Line("(1110.0000,0.0000)", "(1030.0000,0.0000)"), Dot("(1110.0000,0.0000)"),
          Arc("(978.7868,21.2132)", "(1030.0000,0.0003)", "(1021.2132,21.2132)"),
          Line("(1000.0000,0.0000)", "(1000.0000,80.0000)"), Dot("(1000.0000,80.0000)")},
         {1000, 90, 0},  // any other direction: the branch end, M away
         1,
         0,
         1},
        {3,
         "",
         {Line("(0.0000,0.0000)", "(970.0000,0.0000)"), Dot("(890.0000,0.0000)"),
          Line("(1110.0000,0.0000)", "(1030.0000,0.0000)"), Dot("(1110.0000,0.0000)"),
          Arc("(999.9999,30.0000)", "(970.0000,-0.0002)", "(1000.0003,-30.0000)"),
          "\"HATCH\" \"solid\" \"w\" (984.9999,29.9999) (1030.0003,-30.0000) \"\""},
         {1110, 0, 0},
         0,
         0,
         0},
        // The dropping branch: quarter arcs (0.785) either side of the run,
        // the branch starting at the circle.
        {4,
         "1000,-500\n1000,-500\n",
         {Line("(0.0000,0.0000)", "(1000.0000,0.0000)"), Dot("(890.0000,-0.0008)"),
          Arc("(1021.2216,21.2048)", "(999.9999,30.0000)", "(978.7782,21.2046)"),
          Arc("(1021.2216,-21.2048)", "(1000.0003,-30.0000)", "(978.7785,-21.2049)"),
          Line("(1000.0000,-30.0000)", "(1000.0000,-80.0000)"), Dot("(1000.0000,-80.0000)")},
         {1000, -90, 0},
         1,
         0,
         1},
        {5,
         "",
         {Line("(1000.0000,0.0000)", "(1110.0000,0.0000)"), Dot("(890.0000,-0.0008)"),
          Arc("(1021.2216,21.2048)", "(999.9999,30.0000)", "(978.7782,21.2046)"),
          Arc("(1021.2216,-21.2048)", "(1000.0003,-30.0000)", "(978.7785,-21.2049)")},
         {1110, 0, 0},
         0,
         0,
         0},
        // Into the branch: its joint M back from P, the run C either side.
        {6,
         "1000,500\n",
         {Line("(0.0000,0.0000)", "(1000.0000,0.0000)"), Dot("(910.0000,0.0000)"),
          Line("(1000.0000,0.0000)", "(1000.0004,110.0000)"), Dot("(1000.0004,110.0000)"),
          Line("(1000.0000,0.0000)", "(1000.0004,-110.0000)"), Dot("(1000.0004,-110.0000)")},
         {1000, 110, 0},
         0,
         0,
         1},
        // Turning down into the branch: three quarters of a circle of radius W
        // open toward the arriving pipe, the run from the circle outward.
        {7,
         "1000,500\n1000,-500\n",
         {Line("(0.0000,0.0000)", "(1000.0000,0.0000)"), Dot("(920.0000,0.0000)"),
          "\"LAYER\" \"S\" \"kdpipe\" \"\"", "\"color\" \"7\"",
          Arc("(964.6447,-35.3554)", "(1050.0000,0.0004)", "(964.6447,35.3554)"),
          Line("(1000.0000,110.0000)", "(1000.0000,50.0000)"), Dot("(1000.0000,110.0000)"),
          Line("(1000.0008,-110.0000)", "(1000.0004,-50.0000)"), Dot("(1000.0008,-110.0000)")},
         {1000, -110, 0},
         0,
         1,
         1},
        {8,
         "1000,500\n0,0\n",
         {Line("(0.0000,0.0000)", "(950.0000,0.0000)"), Dot("(920.0000,0.0000)"),
          Arc("(1035.3557,-35.3550)", "(1050.0000,-0.0002)", "(1035.3554,35.3553)"),
          Arc("(964.6446,35.3553)", "(950.0000,-0.0002)", "(964.6449,-35.3555)"),
          Line("(1000.0000,110.0000)", "(1000.0000,0.0000)"), Dot("(1000.0000,110.0000)"),
          Line("(1000.0008,-110.0000)", "(1000.0000,0.0000)"), Dot("(1000.0008,-110.0000)")},
         {890, 0, 0},
         0,
         1,
         1},
    };
    RunTypeCases(1, cases);
}

TEST(Tee, EachTypeInDoubleLine) {
    const std::string toCenter = "\"LAYER\" \"S\" \"kdcenter\" \"\"";
    const std::string toPipe = "\"LAYER\" \"S\" \"kdpipe\" \"\"";
    const std::vector<TypeCase> cases = {
        // The branch starts at the run's wall, W from P.
        {1,
         "1000,500\n2000,0\n",
         {Line("(0.0000,0.0000)", "(1000.0000,0.0000)"),
          Line("(1109.9998,50.0000)", "(1110.0006,-50.0000)"),
          Line("(1000.0000,50.0000)", "(1000.0000,90.0000)"),
          Line("(970.0000,89.9999)", "(1030.0000,90.0003)")},
         {1110, 0, 0},
         1,
         0,
         1},
        // The run goes to P; the half circle away from the branch in the
        // pipe colour.
        {2,
         "1000,500\n2000,0\n",
         {Line("(0.0000,0.0000)", "(1000.0000,0.0000)"),
          Line("(1110.0000,0.0000)", "(1000.0000,0.0000)"), "\"color\" \"6\"",
          Arc("(970.0000,-0.0001)", "(1000.0002,-30.0000)", "(1030.0000,0.0003)"),
          "\"color\" \"7\"", Line("(1000.0000,0.0000)", "(1000.0000,80.0000)")},
         {1110, 0, 0},
         1,
         0,
         1},
        // A centre-line circle for the dropping branch; a next direction only
        // slightly off straight continues from the branch end.
        {4,
         "1000,-500\n2000,1\n",
         {toCenter, "\"LAYER\" \"L\" \"center\" \"kdcenter\" \"\"",
          "\"circle\" (1000.0000,0.0000) 30.0000", toPipe,
          "\"LAYER\" \"L\" \"CONTINUOUS\" \"kdpipe\" \"\"",
          Line("(1000.0000,0.0000)", "(1000.0000,-80.0000)")},
         {1090, 0.09, 0},
         1,
         0,
         1},
        // Quarter arcs in double line too.
        {5,
         "",
         {Line("(1000.0000,0.0000)", "(1110.0000,0.0000)"),
          Arc("(1021.2216,21.2048)", "(999.9999,30.0000)", "(978.7782,21.2046)"),
          Arc("(1021.2216,-21.2048)", "(1000.0003,-30.0000)", "(978.7785,-21.2049)")},
         {1110, 0, 0},
         0,
         0,
         0},
        // The branch stops at the run's wall, w before P.
        {6,
         "1000,500\n",
         {Line("(0.0000,0.0000)", "(970.0000,0.0000)"),
          Line("(910.0002,-50.0000)", "(909.9994,50.0000)"),
          Line("(1000.0000,0.0000)", "(1000.0004,110.0000)")},
         {1000, 110, 0},
         0,
         0,
         1},
        {7,
         "1000,500\n1000,-500\n",
         {Line("(0.0000,0.0000)", "(1000.0000,0.0000)"), toPipe, "\"color\" \"6\"",
          Arc("(1000.0002,-50.0000)", "(1050.0000,0.0004)", "(1000.0002,50.0000)"), toPipe,
          "\"color\" \"7\"", Line("(1000.0000,110.0000)", "(1000.0000,0.0000)")},
         {1000, -110, 0},
         0,
         1,
         1},
        {8,
         "1000,500\n0,0\n",
         {Line("(0.0000,0.0000)", "(1000.0000,0.0000)"), toCenter,
          "\"circle\" (1000.0000,0.0000) 50.0000", toPipe,
          Line("(1000.0000,110.0000)", "(1000.0000,0.0000)")},
         {890, 0, 0},
         0,
         1,
         1},
    };
    RunTypeCases(2, cases);
}

TEST(Tee, CentreIsPutOnTheRunAtLeastTheTeeLengthFromR) {
    struct Case {
        int type;  // 3: at least C = 110; 5: at least M = 90
        double runAngle;
        ads_point pick, placed, curPt;
    };
    const std::vector<Case> cases = {
        {3, 0, {1000, 0, 0}, {1000, 0, 0}, {1110, 0, 0}},
        {3, 0, {1000, 5, 0}, {1000, 5, 0}, {1109.9986, 5.55, 0}},  // 0.005 radian: kept
        {3, 0, {1000, 20, 0}, {110, 0, 0}, {220, 0, 0}},           // 0.02 radian off
        {5, 0, {1000, 20, 0}, {90, 0, 0}, {200, 0, 0}},
        {3, 0, {50, 0, 0}, {110, 0, 0}, {220, 0, 0}},  // too close
        {5, 0, {50, 0, 0}, {90, 0, 0}, {200, 0, 0}},
        {3, 0, {0, 0, 0}, {110, 0, 0}, {220, 0, 0}},     // on R itself
        {3, 0, {-500, 0, 0}, {110, 0, 0}, {220, 0, 0}},  // behind R
        // Just below 2 pi against just above 0: no wrap-around, so moved.
        {3, 6.2830, {1000, 0.05, 0}, {110, -0.0204, 0}, {220, -0.0408, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " pick " + std::to_string(c.pick.x) + "," +
                     std::to_string(c.pick.y));
        FittingHost f("");
        f.dlg.m_runAngle = c.runAngle;
        ads_point p = c.pick;
        EXPECT_EQ(f.dlg.DrawTee(30, 100, 50, p, c.type, 80), 1);
        EXPECT_NEAR(p.x, c.placed.x, 1e-4);
        EXPECT_NEAR(p.y, c.placed.y, 1e-4);
        EXPECT_NEAR(f.dlg.m_curPt.x, c.curPt.x, 1e-4);
        EXPECT_NEAR(f.dlg.m_curPt.y, c.curPt.y, 1e-4);
    }
}

TEST(Tee, EscapeAtAnyPromptKeepsWhatIsDrawnAndReturnsZero) {
    struct Case {
        int type;
        std::string script;
        std::size_t pointsGiven;
    };
    const std::vector<Case> cases = {
        {1, "ESC\n", 0},           {1, "1000,500\nESC\n", 1}, {2, "ESC\n", 0},
        {2, "1000,500\nESC\n", 1}, {4, "ESC\n", 0},           {4, "1000,500\nESC\n", 1},
        {6, "ESC\n", 0},           {7, "ESC\n", 0},           {7, "1000,500\nESC\n", 1},
        {8, "ESC\n", 0},           {8, "1000,500\nESC\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " script " + c.script);
        FittingHost f(c.script);
        ads_point p{1000, 0, 0};
        EXPECT_EQ(f.dlg.DrawTee(30, 100, 50, p, c.type, 80), 0);
        EXPECT_EQ(f.dlg.m_curPt, (ads_point{0, 0, 0}));
        const auto calls = f.calls();
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[calls.size() - 2], "\"LAYER\" \"S\" \"kdpipe\" \"\"");
        EXPECT_EQ(calls.back(), "\"color\" \"7\"");
        EXPECT_EQ(static_cast<std::size_t>(std::count(calls.begin(), calls.end(), kSnapOff)),
                  c.pointsGiven);
        EXPECT_FALSE(f.h.drawing().entities().empty());  // what was drawn stays
    }
}

TEST(Tee, EnterAsksTheSamePromptAgain) {
    FittingHost f("\n\n1000,500\n\n2000,0\n");
    ads_point p{1000, 0, 0};
    EXPECT_EQ(f.dlg.DrawTee(30, 100, 50, p, 1, 80), 1);
    EXPECT_EQ(f.count(kBranchPrompt), 3u);
    EXPECT_EQ(f.count(kNextPrompt), 2u);
    EXPECT_EQ(f.dlg.m_curPt, (ads_point{1110, 0, 0}));
}

TEST(Tee, SizesFromTheTeeFileAndBothRows) {
    // Equal bores: the equal tee's entry gives C and M alike (110), so a
    // type 6 centre picked too close goes 110 from R and its joint on R.
    {
        FittingHost f("110,500\n");
        ads_point p{50, 0, 0};
        EXPECT_EQ(f.dlg.DrawTee(50, 100, 100, p, 6, 150), 1);
        EXPECT_NEAR(p.x, 110, 1e-9);
        EXPECT_EQ(
            f.missingInOrder({Line("(0.0000,0.0000)", "(110.0000,0.0000)"), Dot("(0.0000,0.0000)"),
                              Line("(110.0000,0.0000)", "(110.0004,110.0000)")}),
            "");
        EXPECT_NEAR(f.dlg.m_curPt.y, 110, 1e-4);
    }
    // The other bore larger: the DN100 row of the tee file, the current
    // DN50 pipe 30 wide either side, the DN100 branch 50.
    {
        FittingHost f("1000,500\n1000,500\n", {.lineType = 2});
        ads_point p{1000, 0, 0};
        EXPECT_EQ(f.dlg.DrawTee(50, 50, 100, p, 1, 80), 1);
        EXPECT_EQ(f.missingInOrder({Line("(-0.0001,30.0000)", "(999.9999,30.0000)"),
                                    Line("(1109.9999,30.0000)", "(1110.0003,-30.0000)"),
                                    Line("(1000.0000,30.0000)", "(1000.0000,90.0000)"),
                                    Line("(950.0000,89.9998)", "(1050.0000,90.0006)")}),
                  "");
        EXPECT_NEAR(f.dlg.m_curPt.y, 90, 1e-4);
    }
    // The tee lengths are single precision: 100000.1 is 100000.1015625.
    {
        FittingHost f("");
        ads_point p{1000, 0, 0};
        EXPECT_EQ(f.dlg.DrawTee(100, 200, 200, p, 3, 250), 1);
        EXPECT_EQ(p.x, 100000.1015625);
        EXPECT_EQ(f.dlg.m_curPt.x, 200000.203125);
    }
}

TEST(Tee, MissingDataDrawsNothing) {
    struct Case {
        std::string dimRows;
        int otherBore;
        std::string message;
    };
    const std::vector<Case> cases = {
        {kDimRows, 65, "口径100里的没有你所选择管件的数据!"},
        // The current bore's row cannot be read again.
        {"header\n50 60 80 30 80 160 60 16 80 100 150 150 150 150 90 150 76 40\n", 50,
         "当前压力等级里缺少口径100的数据!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        FittingHost f("ok\n");
        testing_support::writeFile(f.dir / "velmo" / "150lb.txt", c.dimRows);
        ads_point p{50, 20, 0};
        EXPECT_EQ(f.dlg.DrawTee(30, 100, c.otherBore, p, 1, 80), 0);
        EXPECT_EQ(f.count(c.message), 1u);
        EXPECT_TRUE(f.calls().empty());
        EXPECT_EQ(p, (ads_point{50, 20, 0}));
        EXPECT_EQ(f.dlg.m_curPt, (ads_point{0, 0, 0}));
    }
}

TEST(Tee, UnknownConnectionTypeDrawsNothing) {
    for (int type : {0, 9, -1}) {
        FittingHost f("");
        ads_point p{1000, 0, 0};
        EXPECT_EQ(f.dlg.DrawTee(30, 100, 50, p, type, 80), 1) << type;
        EXPECT_TRUE(f.calls().empty()) << type;
        EXPECT_EQ(f.dlg.m_curPt, (ads_point{0, 0, 0})) << type;
    }
}

}  // namespace
