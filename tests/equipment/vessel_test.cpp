// The horizontal-vessel command: the dialog's first state, its checks, the
// prompts, and the vessel drawn from the picked point and direction.
// Expected points were worked out by hand with the rounded quarter and half
// turns (1.5708, 3.1416, 4.7124).
#include <gtest/gtest.h>

#include "equipment/equipment_commands.h"
#include "equipment_test.h"

using namespace testing_support;
using namespace equipment_test;
using namespace kelda;

namespace {

constexpr Sizes kStandard{"600", "1800", "3000", "3600", "1000"};

/// Types the sizes and presses 确定.
std::string dialogScript(const Sizes& s) {
    static constexpr int kIds[5] = {IDC_WOVESSEL_SIZE_A, IDC_WOVESSEL_SIZE_B, IDC_WOVESSEL_SIZE_C,
                                    IDC_WOVESSEL_SIZE_D, IDC_WOVESSEL_SIZE_E};
    const std::string out = sizesScript(s, kIds);
    return out + ui::click(IDC_WOVESSEL_OK);
}

class Vessel : public EquipmentDialog {
protected:
    static void run() { kelda::VesselCommand(); }
};

TEST_F(Vessel, OpensWithZeroSizesAndIgnoresEnterAndEsc) {
    ScriptedHost h("show\nkey enter\nkey esc\n" + ui::click(IDC_WOVESSEL_OK));
    run();
    const std::string& t = h.transcript();
    EXPECT_NE(t.find(ui::dialog(IDD_WOVESSEL) + "\"Ductora V1.0 作者：Veltran"), std::string::npos)
        << t;
    for (const std::string& control : {ui::listed(IDC_WOVESSEL_SIZE_A, "edit \"0\"\n"),
                                       ui::listed(IDC_WOVESSEL_SIZE_B, "edit \"0\"\n"),
                                       ui::listed(IDC_WOVESSEL_SIZE_C, "edit \"0\"\n"),
                                       ui::listed(IDC_WOVESSEL_SIZE_D, "edit \"0\"\n"),
                                       ui::listed(IDC_WOVESSEL_SIZE_E, "edit \"0\"\n"),
                                       ui::listed(IDC_WOVESSEL_OK, "button \"确定\"\n")})
        EXPECT_NE(t.find(control), std::string::npos) << control;
    EXPECT_NE(t.find("\n尺寸A不应<=0!"), std::string::npos) << t;
    EXPECT_NE(t.find(ui::dialog(IDD_WOVESSEL) + "closes: cancelled]"), std::string::npos);
    EXPECT_TRUE(h.journal().empty());

    const auto& res = kelda::Resources();
    ASSERT_NE(res.bitmaps.find(IDB_WOVESSEL), res.bitmaps.end());
    EXPECT_NE(res.bitmaps.at(IDB_WOVESSEL).find("插入点"), std::string::npos);
}

TEST_F(Vessel, ChecksComeInOrderEndTheDialogAndDrawNothing) {
    struct Case {
        Sizes sizes;
        const char* message;
        bool numberBox = false;
    };
    const Case cases[] = {
        {{"0", "0", "0", "0", "0"}, "\n尺寸A不应<=0!"},
        {{"600", "-1", "3000", "3600", "0"}, "\n尺寸B不应<=0!"},
        {{"600", "1800", "0", "3600", "1000"}, "\n尺寸C不应<=0!"},
        {{"600", "1800", "3000", "-3600", "1000"}, "\n尺寸D不应<=0!"},
        {{"600", "1800", "3000", "3600", "0"}, "\n尺寸E不应<=0!"},
        {{"600", "2400", "3000", "3600", "1000"}, "\n尺寸A+B应小于C!"},
        {{"600", "2400", "3000", "3000", "1000"}, "\n尺寸A+B应小于C!"},
        {{"600", "1800", "3000", "3000", "1000"}, "\n尺寸C应小于D!"},
        {{"600", "1800", "3000", "2000", "1000"}, "\n尺寸C应小于D!"},
        {{"600", "1800", "3000", "3600", "1e"}, "\n尺寸E不应<=0!", true},
    };
    for (const Case& c : cases) {
        ScriptedHost h(dialogScript(c.sizes) + (c.numberBox ? "ok\n" : ""));
        run();
        const std::string& t = h.transcript();
        EXPECT_EQ(countOf(t, c.message), 1u) << c.message << "\n" << t;
        EXPECT_EQ(countOf(t, "不应<=0!") + countOf(t, "应小于"), 1u) << t;
        EXPECT_EQ(t.find("请输入一个数。") != std::string::npos, c.numberBox) << t;
        EXPECT_NE(t.find(ui::dialog(IDD_WOVESSEL) + "closes: cancelled]"), std::string::npos) << t;
        EXPECT_TRUE(h.journal().empty()) << c.message;
    }
}

TEST_F(Vessel, DrawsEveryCommandInOrderAndLeavesTheCentreLayerCurrent) {
    ScriptedHost h(dialogScript(kStandard) + "0,0\n1000,0\n");
    h.drawing().setCurrentColor(3);
    run();
    const std::vector<std::string> expected = {
        "\"ortho\" \"on\"",
        "\"-osnap\" \"off\"",
        "\"LAYER\" \"M\" \"kdpipe\" \"\"",
        "\"LAYER\" \"S\" \"kdpipe\" \"\"",
        "\"LAYER\" \"L\" \"continuous\" \"kdpipe\" \"\"",
        "\"-osnap\" \"off\"",
        // Heads (D - C) / 2 = 300 deep on the tangent lines A before and C - A after I.
        "\"arc\" (-600.0018,499.9956) (-900.0000,-0.0044) (-599.9945,-500.0044)",
        "\"arc\" (2400.0055,-500.0044) (2700.0000,-0.0044) (2399.9982,499.9956)",
        "\"LINE\" (-600.0018,499.9956) (2399.9982,499.9956) \"\"",
        "\"LINE\" (-599.9945,-500.0044) (2400.0055,-500.0044) \"\"",
        // Saddles A/3 long and 0.8E wide at I and B further on.
        "\"LINE\" (-100.0015,399.9956) (-99.9956,-400.0044) \"\"",
        "\"LINE\" (99.9985,399.9956) (100.0044,-400.0044) \"\"",
        "\"LINE\" (-100.0015,399.9956) (99.9985,399.9956) \"\"",
        "\"LINE\" (-99.9956,-400.0044) (100.0044,-400.0044) \"\"",
        "\"LINE\" (1699.9985,399.9956) (1700.0044,-400.0044) \"\"",
        "\"LINE\" (1899.9985,399.9956) (1900.0044,-400.0044) \"\"",
        "\"LINE\" (1699.9985,399.9956) (1899.9985,399.9956) \"\"",
        "\"LINE\" (1700.0044,-400.0044) (1900.0044,-400.0044) \"\"",
        "\"LAYER\" \"M\" \"kdcenter\" \"\"",
        "\"LAYER\" \"S\" \"kdcenter\" \"\"",
        "\"LAYER\" \"L\" \"center\" \"kdcenter\" \"\"",
        // Axis A/8 beyond each apex; saddle centre lines A/6 beyond the shell.
        "\"LINE\" (-975.0000,-0.0044) (2775.0000,-0.0044) \"\"",
        "\"LINE\" (-0.0022,599.9956) (0.0066,-600.0044) \"\"",
        "\"LINE\" (1799.9978,599.9956) (1800.0066,-600.0044) \"\"",
    };
    EXPECT_EQ(h.journal(), expected);
    EXPECT_EQ(h.transcript().find("opration error"), std::string::npos) << h.transcript();

    auto& d = h.drawing();
    std::size_t pipe = 0, centre = 0;
    for (const auto& e : d.entities()) {
        EXPECT_EQ(e.color, 3);  // the colour is left as it was
        pipe += e.layer == "kdpipe";
        centre += e.layer == "kdcenter";
    }
    EXPECT_EQ(pipe, 12u);
    EXPECT_EQ(centre, 3u);
    EXPECT_EQ(d.currentLayer(), "kdcenter");
    EXPECT_EQ(d.currentColor(), 3);
}

TEST_F(Vessel, SaddlesGrowWithAAndTheAxisFollowsTheDirection) {
    struct Key {
        std::size_t index;
        const char* line;
    };
    struct Case {
        const char* what;
        Sizes sizes;
        const char* points;
        std::vector<Key> keys;
    };
    const std::vector<Case> cases = {
        {"A = 1200: saddles 400 long, centre lines 700 either side",
         {"1200", "1200", "3000", "3600", "1000"},
         "0,0\n1000,0\n",
         {{0, "\"arc\" (-1200.0018,499.9912) (-1500.0000,-0.0088) (-1199.9945,-500.0088)"},
          {4, "\"LINE\" (-200.0015,399.9912) (-199.9956,-400.0088) \"\""},
          {9, "\"LINE\" (1399.9985,399.9912) (1400.0044,-400.0088) \"\""},
          {12, "\"LINE\" (-1650.0000,-0.0088) (2250.0000,-0.0088) \"\""},
          {14, "\"LINE\" (1199.9974,699.9912) (1200.0077,-700.0088) \"\""}}},
        {"pointing down from (500,500)",
         kStandard,
         "500,500\n500,-100\n",
         {{0, "\"arc\" (999.9956,1100.0018) (499.9956,1400.0000) (-0.0044,1099.9945)"},
          {1, "\"arc\" (-0.0044,-1900.0055) (499.9956,-2200.0000) (999.9956,-1899.9982)"},
          {3, "\"LINE\" (-0.0044,1099.9945) (-0.0044,-1900.0055) \"\""},
          {8, "\"LINE\" (899.9956,-1199.9985) (99.9956,-1200.0044) \"\""},
          {12, "\"LINE\" (499.9956,1475.0000) (499.9956,-2275.0000) \"\""},
          {13, "\"LINE\" (1099.9956,500.0022) (-100.0044,499.9934) \"\""}}},
    };
    for (const Case& c : cases) {
        ScriptedHost h(dialogScript(c.sizes) + c.points);
        run();
        const auto lines = drawn(h.journal());
        ASSERT_EQ(lines.size(), 15u) << c.what;
        for (const Key& k : c.keys) EXPECT_EQ(lines[k.index], k.line) << c.what << " #" << k.index;
    }
}

TEST_F(Vessel, PromptsAskAgainUntilAPointAndEscEndsWithoutDrawing) {
    {
        ScriptedHost h(dialogScript(kStandard) + "\n\n0,0\n\n1000,0\n");
        run();
        EXPECT_EQ(countOf(h.transcript(), "\n请选择设备插入点: "), 3u) << h.transcript();
        EXPECT_EQ(countOf(h.transcript(), "\n请选择角度: "), 2u);
        EXPECT_EQ(drawn(h.journal()).size(), 15u);
    }
    struct Case {
        const char* answers;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"ESC\n", {"\"ortho\" \"on\""}},
        {"0,0\nESC\n", {"\"ortho\" \"on\"", "\"-osnap\" \"off\""}},
    };
    for (const Case& c : cases) {
        ScriptedHost h(dialogScript(kStandard) + c.answers);
        run();
        EXPECT_EQ(h.journal(), c.journal) << c.answers;
        EXPECT_TRUE(h.drawing().entities().empty());
        EXPECT_NE(h.transcript().find(ui::dialog(IDD_WOVESSEL) + "closes: cancelled]"),
                  std::string::npos);
    }
}

}  // namespace
