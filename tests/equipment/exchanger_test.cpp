// The heat-exchanger command: the dialog's first state, its checks, the
// prompts, and the three forms drawn from the picked point and direction.
// Expected points were worked out by hand with the rounded quarter and half
// turns (1.5708, 3.1416, 4.7124), which shift every point by a few
// thousandths: e.g. the left end lies at y -0.0073 for A = 1000.
#include <gtest/gtest.h>

#include "acdxf/dxf.h"
#include "equipment/equipment_commands.h"
#include "equipment_test.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace equipment_test;
using namespace kelda;

namespace {

constexpr Sizes kStandard{"1000", "2000", "4000", "300", "400"};
constexpr int kSizeIds[5] = {IDC_EXCHANGE_SIZE_A, IDC_EXCHANGE_SIZE_B, IDC_EXCHANGE_SIZE_C,
                             IDC_EXCHANGE_SIZE_D, IDC_EXCHANGE_SIZE_E};

std::string sizesScript(const Sizes& s) { return equipment_test::sizesScript(s, kSizeIds); }

std::string dialogScript(int form, const Sizes& sizes) {
    static const int kRadio[] = {0, IDC_EXCHANGE_TYPE1, IDC_EXCHANGE_TYPE2, IDC_EXCHANGE_TYPE3};
    std::string out = form ? ui::click(kRadio[form]) : "";
    return out + sizesScript(sizes) + ui::click(IDC_EXCHANGE_OK);
}

class Exchanger : public EquipmentDialog {
protected:
    static void run() { kelda::ExchangerCommand(); }
};

TEST_F(Exchanger, OpensWithNoFormChosenAndIgnoresEnterAndEsc) {
    ScriptedHost h("show\nkey enter\nkey esc\n" + sizesScript(kStandard) +
                   ui::click(IDC_EXCHANGE_OK));
    run();
    const std::string& t = h.transcript();
    EXPECT_NE(t.find(ui::dialog(IDD_EXCHANGE) + "\"Ductora V1.0 作者：Veltran"), std::string::npos)
        << t;
    for (const std::string& control : {ui::listed(IDC_EXCHANGE_TYPE1, "radio \"型式1\"\n"),
                                       ui::listed(IDC_EXCHANGE_TYPE2, "radio \"型式2\"\n"),
                                       ui::listed(IDC_EXCHANGE_TYPE3, "radio \"型式3\"\n"),
                                       ui::listed(IDC_EXCHANGE_SIZE_A, "edit \"0\"\n"),
                                       ui::listed(IDC_EXCHANGE_SIZE_B, "edit \"0\"\n"),
                                       ui::listed(IDC_EXCHANGE_SIZE_C, "edit \"0\"\n"),
                                       ui::listed(IDC_EXCHANGE_SIZE_D, "edit \"0\"\n"),
                                       ui::listed(IDC_EXCHANGE_SIZE_E, "edit \"0\"\n"),
                                       ui::listed(IDC_EXCHANGE_OK, "button \"确定\"\n")})
        EXPECT_NE(t.find(control), std::string::npos) << control;
    // Neither key ended the dialog: 确定 was reached and asked for a form.
    EXPECT_NE(t.find("\n必须选择冷换设备类型!"), std::string::npos) << t;
    EXPECT_NE(t.find(ui::dialog(IDD_EXCHANGE) + "closes: cancelled]"), std::string::npos);
    EXPECT_TRUE(h.journal().empty());

    const auto& res = kelda::Resources();
    ASSERT_NE(res.bitmaps.find(IDB_EXCHANGER), res.bitmaps.end());
    EXPECT_NE(res.bitmaps.at(IDB_EXCHANGER).find("插入点"), std::string::npos);
    for (const auto& d : res.dialogs)
        if (d.id == IDD_EXCHANGE) {
            EXPECT_FALSE(d.systemMenu);
            EXPECT_EQ(d.controls.front().bitmap, IDB_EXCHANGER);
        }
}

TEST_F(Exchanger, ChecksComeInOrderEndTheDialogAndDrawNothing) {
    struct Case {
        int form;
        Sizes sizes;
        const char* message;
        bool numberBox = false;  // the exchange first says the text is no number
    };
    const Case cases[] = {
        {0, kStandard, "\n必须选择冷换设备类型!"},
        {0, {"0", "0", "0", "0", "0"}, "\n必须选择冷换设备类型!"},
        {3, {"0", "0", "0", "0", "0"}, "\n尺寸A不应<=0!"},
        {1, {"-5", "2000", "4000", "300", "400"}, "\n尺寸A不应<=0!"},
        {2, {"1000", "0", "4000", "300", "400"}, "\n尺寸B不应<=0!"},
        {1, {"1000", "2000", "-1", "0", "400"}, "\n尺寸C不应<=0!"},
        {1, {"1000", "2000", "4000", "0", "0"}, "\n尺寸D不应<=0!"},
        {3, {"1000", "2000", "4000", "300", "-400"}, "\n尺寸E不应<=0!"},
        {1, {"1000", "2000", "3000", "300", "400"}, "\n尺寸A+B应小于C!"},
        {2, {"1000", "2000", "2500", "300", "400"}, "\n尺寸A+B应小于C!"},
        {1, {"1000", "abc", "4000", "300", "400"}, "\n尺寸B不应<=0!", true},
    };
    for (const Case& c : cases) {
        std::string script = dialogScript(c.form, c.sizes);
        if (c.numberBox) script += "ok\n";
        ScriptedHost h(script);
        run();
        const std::string& t = h.transcript();
        EXPECT_EQ(countOf(t, c.message), 1u) << c.message << "\n" << t;
        EXPECT_EQ(countOf(t, "不应<=0!") + countOf(t, "应小于C!") + countOf(t, "必须选择"), 1u)
            << t;
        EXPECT_EQ(t.find("请输入一个数。") != std::string::npos, c.numberBox) << t;
        EXPECT_NE(t.find(ui::dialog(IDD_EXCHANGE) + "closes: cancelled]"), std::string::npos) << t;
        EXPECT_TRUE(h.journal().empty()) << c.message;
        EXPECT_TRUE(h.drawing().entities().empty());
    }
}

TEST_F(Exchanger, FormOneDrawsEveryCommandInOrderOnItsLayers) {
    ScriptedHost h(dialogScript(1, kStandard) + "0,0\n1000,0\n");
    run();
    const std::vector<std::string> expected = {
        "\"ortho\" \"on\"",
        "\"-osnap\" \"off\"",
        "\"LAYER\" \"M\" \"kdpipe\" \"\"",
        "\"LAYER\" \"S\" \"kdpipe\" \"\"",
        "\"LAYER\" \"L\" \"continuous\" \"kdpipe\" \"\"",
        "\"color\" \"white\"",
        "\"-osnap\" \"off\"",
        // Dished left head and its walls up to the flange pair at u = A - D - E/8 = 650.
        "\"arc\" (-900.0007,199.9927) (-1000.0000,-0.0073) (-899.9978,-200.0073)",
        "\"LINE\" (-900.0007,199.9927) (-350.0007,199.9927) \"\"",
        "\"LINE\" (-899.9978,-200.0073) (-349.9978,-200.0073) \"\"",
        // The flange pair: its gap begins D = 300 before the insertion point.
        "\"LINE\" (-350.0009,239.9927) (-349.9974,-240.0073) \"\"",
        "\"LINE\" (-350.0009,239.9927) (-300.0009,239.9927) \"\"",
        "\"LINE\" (-349.9974,-240.0073) (-299.9974,-240.0073) \"\"",
        "\"LINE\" (-300.0009,239.9927) (-299.9974,-240.0073) \"\"",
        "\"LINE\" (-250.0009,239.9927) (-249.9974,-240.0073) \"\"",
        "\"LINE\" (-250.0009,239.9927) (-200.0009,239.9927) \"\"",
        "\"LINE\" (-249.9974,-240.0073) (-199.9974,-240.0073) \"\"",
        "\"LINE\" (-200.0009,239.9927) (-199.9974,-240.0073) \"\"",
        // Shell straight to the right head's tangent line at C - E/4, then the head.
        "\"LINE\" (-200.0007,199.9927) (2899.9993,199.9927) \"\"",
        "\"LINE\" (-199.9978,-200.0073) (2900.0022,-200.0073) \"\"",
        "\"arc\" (2900.0022,-200.0073) (3000.0000,-0.0073) (2899.9993,199.9927)",
        // Saddles E/4 long and 0.8E wide at the insertion point and B further on.
        "\"LINE\" (-50.0006,159.9927) (-49.9982,-160.0073) \"\"",
        "\"LINE\" (49.9994,159.9927) (50.0018,-160.0073) \"\"",
        "\"LINE\" (-50.0006,159.9927) (49.9994,159.9927) \"\"",
        "\"LINE\" (-49.9982,-160.0073) (50.0018,-160.0073) \"\"",
        "\"LINE\" (1949.9994,159.9927) (1950.0018,-160.0073) \"\"",
        "\"LINE\" (2049.9994,159.9927) (2050.0018,-160.0073) \"\"",
        "\"LINE\" (1949.9994,159.9927) (2049.9994,159.9927) \"\"",
        "\"LINE\" (1950.0018,-160.0073) (2050.0018,-160.0073) \"\"",
        "\"LAYER\" \"M\" \"kdcenter\" \"\"",
        "\"LAYER\" \"S\" \"kdcenter\" \"\"",
        "\"LAYER\" \"L\" \"center\" \"kdcenter\" \"\"",
        // Axis overhanging each end by A/10; saddle centre lines 1.2E long.
        "\"LINE\" (-1100.0000,-0.0073) (3100.0000,-0.0073) \"\"",
        "\"LINE\" (-0.0009,239.9927) (0.0026,-240.0073) \"\"",
        "\"LINE\" (1999.9991,239.9927) (2000.0026,-240.0073) \"\"",
        "\"LAYER\" \"S\" \"kdpipe\" \"\"",
        "\"LAYER\" \"L\" \"continuous\" \"kdpipe\" \"\"",
        "\"color\" \"white\"",
    };
    EXPECT_EQ(h.journal(), expected);
    const std::string& t = h.transcript();
    EXPECT_EQ(t.find("opration error"), std::string::npos) << t;
    EXPECT_NE(t.find(ui::dialog(IDD_EXCHANGE) + "closes: cancelled]"), std::string::npos);

    auto& d = h.drawing();
    std::size_t pipe = 0, centre = 0;
    for (const auto& e : d.entities()) {
        EXPECT_EQ(e.color, 7);
        pipe += e.layer == "kdpipe";
        centre += e.layer == "kdcenter";
    }
    EXPECT_EQ(pipe, 22u);
    EXPECT_EQ(centre, 3u);
    EXPECT_EQ(d.currentLayer(), "kdpipe");
    EXPECT_EQ(d.currentColor(), 7);
    EXPECT_EQ(d.findLayer("kdcenter")->linetype, "CENTER");
    EXPECT_EQ(d.findLayer("kdpipe")->linetype, "CONTINUOUS");
}

TEST_F(Exchanger, FormsPlaceTheirEndsAndFlangePairs) {
    struct Key {
        std::size_t index;  // among the LINE and arc commands
        const char* line;
    };
    struct Case {
        const char* what;
        int form;
        Sizes sizes;
        const char* points;
        std::size_t count;
        std::vector<Key> keys;
    };
    const std::vector<Case> cases = {
        {"form 2: shell to a second flange pair at u = 2350",
         2,
         kStandard,
         "0,0\n1000,0\n",
         35,
         {{11, "\"LINE\" (-200.0007,199.9927) (2349.9993,199.9927) \"\""},
          {12, "\"LINE\" (-199.9978,-200.0073) (2350.0022,-200.0073) \"\""},
          {13, "\"LINE\" (2349.9991,239.9927) (2350.0026,-240.0073) \"\""},
          {20, "\"LINE\" (2499.9991,239.9927) (2500.0026,-240.0073) \"\""},
          {21, "\"LINE\" (2499.9993,199.9927) (2899.9993,199.9927) \"\""},
          {22, "\"LINE\" (2500.0022,-200.0073) (2900.0022,-200.0073) \"\""},
          {23, "\"arc\" (2900.0022,-200.0073) (3000.0000,-0.0073) (2899.9993,199.9927)"}}},
        {"form 3: flat cover, channel, two flange pairs",
         3,
         kStandard,
         "0,0\n1000,0\n",
         42,
         {{0, "\"LINE\" (-1000.0009,239.9927) (-999.9974,-240.0073) \"\""},
          {7, "\"LINE\" (-850.0009,239.9927) (-849.9974,-240.0073) \"\""},
          {8, "\"LINE\" (-850.0007,199.9927) (-350.0007,199.9927) \"\""},
          {9, "\"LINE\" (-849.9978,-200.0073) (-349.9978,-200.0073) \"\""},
          {10, "\"LINE\" (-350.0009,239.9927) (-349.9974,-240.0073) \"\""},
          {18, "\"LINE\" (-200.0007,199.9927) (2349.9993,199.9927) \"\""},
          {20, "\"LINE\" (2349.9991,239.9927) (2350.0026,-240.0073) \"\""},
          {39, "\"LINE\" (-1100.0000,-0.0073) (3100.0000,-0.0073) \"\""}}},
        {"form 2 pointing up from (100,200)",
         2,
         kStandard,
         "100,200\n100,900\n",
         35,
         {{0, "\"arc\" (-99.9927,-700.0007) (100.0073,-800.0000) (300.0073,-699.9978)"},
          {3, "\"LINE\" (-139.9927,-150.0009) (340.0073,-149.9974) \"\""},
          {11, "\"LINE\" (-99.9927,-0.0007) (-99.9927,2549.9993) \"\""},
          {23, "\"arc\" (300.0073,3100.0022) (100.0073,3200.0000) (-99.9927,3099.9993)"},
          {24, "\"LINE\" (-59.9927,149.9994) (260.0073,150.0018) \"\""},
          {32, "\"LINE\" (100.0073,-900.0000) (100.0073,3300.0000) \"\""},
          {34, "\"LINE\" (-139.9927,2199.9991) (340.0073,2200.0026) \"\""}}},
        // D larger than A - 3E/8: nothing checks it; the walls run back from the head.
        {"form 1 with D = 900",
         1,
         {"1000", "2000", "4000", "900", "400"},
         "0,0\n1000,0\n",
         25,
         {{1, "\"LINE\" (-900.0007,199.9927) (-950.0007,199.9927) \"\""},
          {2, "\"LINE\" (-899.9978,-200.0073) (-949.9978,-200.0073) \"\""},
          {3, "\"LINE\" (-950.0009,239.9927) (-949.9974,-240.0073) \"\""}}},
        {"form 3 with D = 900",
         3,
         {"1000", "2000", "4000", "900", "400"},
         "0,0\n1000,0\n",
         42,
         {{8, "\"LINE\" (-850.0007,199.9927) (-950.0007,199.9927) \"\""},
          {9, "\"LINE\" (-849.9978,-200.0073) (-949.9978,-200.0073) \"\""},
          {10, "\"LINE\" (-950.0009,239.9927) (-949.9974,-240.0073) \"\""}}},
    };
    for (const Case& c : cases) {
        ScriptedHost h(dialogScript(c.form, c.sizes) + c.points);
        run();
        const auto lines = drawn(h.journal());
        ASSERT_EQ(lines.size(), c.count) << c.what;
        for (const Key& k : c.keys) EXPECT_EQ(lines[k.index], k.line) << c.what << " #" << k.index;
        EXPECT_EQ(h.drawing().entities().size(), c.count) << c.what;
    }
}

TEST_F(Exchanger, PromptsAskAgainUntilAPointAndEscEndsWithoutDrawing) {
    {
        // Enter at either prompt asks again.
        ScriptedHost h(dialogScript(1, kStandard) + "\n0,0\n\n\n1000,0\n");
        run();
        EXPECT_EQ(countOf(h.transcript(), "\n请选择设备插入点: "), 2u) << h.transcript();
        EXPECT_EQ(countOf(h.transcript(), "\n请选择角度: "), 3u);
        EXPECT_EQ(drawn(h.journal()).size(), 25u);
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
        ScriptedHost h(dialogScript(2, kStandard) + c.answers);
        run();
        EXPECT_EQ(h.journal(), c.journal) << c.answers;
        EXPECT_TRUE(h.drawing().entities().empty());
        EXPECT_NE(h.transcript().find(ui::dialog(IDD_EXCHANGE) + "closes: cancelled]"),
                  std::string::npos);
    }
}

TEST(ExchangerRun, TheHostProgramDrawsAnExchangerAndAVessel) {
    TempDir dir;
    const fs::path hostDir = makeHostFolder(dir.path());
    auto r = runCadhost(
        "exchange\n" + dialogScript(3, kStandard) + "0,0\n1000,0\n" + "wvessel\n" +
            ui::type(IDC_WOVESSEL_SIZE_A, "600") + ui::type(IDC_WOVESSEL_SIZE_B, "1800") +
            ui::type(IDC_WOVESSEL_SIZE_C, "3000") + ui::type(IDC_WOVESSEL_SIZE_D, "3600") +
            ui::type(IDC_WOVESSEL_SIZE_E, "1000") + ui::click(IDC_WOVESSEL_OK) +
            "0,5000\n1000,5000\n",
        {"--program-dir", hostDir.string(), "--save", (dir / "e.dxf").string()}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_GE(findLine(r.journal, "\"LINE\" (-1000.0009,239.9927) (-999.9974,-240.0073) \"\""), 0)
        << r.output;
    EXPECT_GE(findLine(r.journal,
                       "\"arc\" (2900.0022,-200.0073) (3000.0000,-0.0073) (2899.9993,199.9927)"),
              0);
    EXPECT_GE(findLine(r.journal, "\"LINE\" (-975.0000,4999.9956) (2775.0000,4999.9956) \"\""), 0);
    EXPECT_EQ(r.output.find("尚不可用"), std::string::npos);
    auto d = host::readDxf((dir / "e.dxf").string());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->entities().size(), 42u + 15u);
}

}  // namespace
