// Routes drawn through the host program with scripts: the journal of issued
// commands and the saved drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "acdxf/dxf.h"
#include "dialog_script.h"
#include "resources/resource.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace kelda;

namespace {

// Dimension row of DN100 whose elbow centre-to-end (column 3) is 150.
const char* kRow150 = "100 114.3 150 64 152 230 75 22.3 135 157.2 229 292 229 54 146 292 102 64\n";

class Route : public HostFolderTest {
protected:
    /// Replaces the 150LB file by a header and the given rows.
    void useRows(const std::string& rows) {
        writeFile(hostDir_ / "velmo" / "150lb.txt", "header line\n" + rows);
    }

    RunResult run(const std::string& script, std::vector<std::string> extra = {}) {
        extra.insert(extra.begin(), {"--save", (dir_ / "route.dxf").string()});
        return HostFolderTest::run(script, extra);
    }

    std::unique_ptr<host::Drawing> saved() { return host::readDxf((dir_ / "route.dxf").string()); }

    /// The journal without the route start's layer set-up.
    static std::vector<std::string> after(const std::vector<std::string>& j,
                                          const std::string& line) {
        const int i = findLine(j, line);
        if (i < 0) return {};
        return {j.begin() + i, j.end()};
    }
};

const std::string kStart = "KELDA\n" + ui::select(IDC_KELDA_BORE, "100") +
                           ui::click(IDC_KELDA_START) + ui::type(IDC_INPUTSCALE_SCALE, "100") +
                           ui::click(IDOK);

TEST_F(Route, WorkedExampleGivesItsNumbersExactly) {
    useRows(kRow150);
    auto r = run(kStart + "0,0\n1000,0\n1000,500\n1000,1000\nESC\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto& j = r.journal;
    const int run = findLine(j, "\"LINE\" (0.0000,0.0000) (850.0000,0.0000) \"\"");
    ASSERT_GE(run, 0) << r.output;
    const int dot1 = findLine(j, "\"DONUT\" \"0\" 120.0000 (850.0000,0.0000) \"\"", run);
    const int dot2 = findLine(j, "\"DONUT\" \"0\" 120.0000 (1000.0000,150.0000) \"\"", dot1);
    const int bend =
        findLine(j, "\"arc\" (850.0000,0.0000) (956.0660,43.9340) (1000.0000,150.0000)", dot2);
    EXPECT_GE(dot1, 0);
    EXPECT_GE(dot2, 0);
    EXPECT_GE(bend, 0);
    // The next leg starts at C = (1000,150) and stops one elbow short of the pick.
    EXPECT_GE(findLine(j, "\"LINE\" (1000.0000,150.0000) (1000.0000,850.0000) \"\"", bend), 0);

    auto d = saved();
    EXPECT_EQ(d->currentLayer(), "kdpipe");
    EXPECT_EQ(d->currentColor(), 7);
    int arcs = 0;
    for (const auto& e : d->entities())
        if (const auto* a = std::get_if<host::ArcGeom>(&e.geom)) {
            ++arcs;
            EXPECT_EQ(e.layer, "kdpipe");
            EXPECT_EQ(e.color, 6);
            EXPECT_NEAR(a->radius, 150, 1e-3);
            EXPECT_NEAR(a->centre.x, 850, 1e-3);
            EXPECT_NEAR(a->centre.y, 150, 1e-3);
        }
    EXPECT_EQ(arcs, 1);
}

TEST_F(Route, WorkedExampleJointDirectionsWithSocketJoints) {
    useRows(kRow150);
    auto r = run("KELDA\n" + ui::select(IDC_KELDA_BORE, "100") + ui::click(IDC_KELDA_SOCKET) +
                 ui::click(IDC_KELDA_START) + ui::type(IDC_INPUTSCALE_SCALE, "100") +
                 ui::click(IDOK) + "0,0\n1000,0\n1000,500\nESC\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // At (850,0) the socket lines run toward pi, at (1000,150) toward pi/2.
    EXPECT_GE(findLine(r.journal, "\"LINE\" (850.0002,57.1500) (790.0002,57.1500) \"\""), 0);
    EXPECT_GE(findLine(r.journal, "\"LINE\" (1057.1500,149.9998) (1057.1500,209.9998) \"\""), 0);
}

TEST_F(Route, PicksBehindOffTheLegOrTooCloseAreMovedOneElbowAhead) {
    useRows(kRow150);
    // After the first leg to (1000,0) bending north, C is (1000,150) and V
    // (1000,0). The next pick ends the leg at P; a direction pick straight on
    // then turns the pipe down there, drawing its stub from P back along the
    // leg, which shows where P ended up.
    struct Case {
        const char* pick;
        const char* direction;
        const char* stub;
    };
    for (const Case& c : {
             Case{"1000,100", "1000,5000",
                  "(1000.0000,300.0000) (1000.0000,150.0000)"},  // between V and C
             Case{"1000,200", "1000,5000",
                  "(1000.0000,300.0000) (1000.0000,150.0000)"},  // too close
             Case{"1200,900", "1141.6563,1290.4570",
                  "(1032.5396,296.4281) (1016.1721,147.3237)"},  // off the line through C
             Case{"1000,900", "1000,5000", "(1000.0000,900.0000) (1000.0000,750.0000)"},  // kept
         }) {
        auto r = run(kStart + "0,0\n1000,0\n1000,500\n" + c.pick + "\n" + c.direction + "\nESC\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const int bend = findLine(
            r.journal, "\"arc\" (850.0000,0.0000) (956.0660,43.9340) (1000.0000,150.0000)");
        ASSERT_GE(bend, 0);
        EXPECT_GE(findLine(r.journal, std::string("\"LINE\" ") + c.stub + " \"\"", bend), 0)
            << c.pick << "\n"
            << r.output;
    }
}

TEST_F(Route, TurnDownAndTurnUp) {
    useRows(kRow150);
    // Straight on at (1000,0): turn down; then a leg south turning up (back).
    auto r = run(kStart + "0,0\n1000,0\n2000,0\n1000,-1000\n1000,0\n2000,-1000\n2000,-500\nESC\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto& j = r.journal;
    // Turn down: stub back to (850,0), the open arc, the joint.
    int i = findLine(j, "\"LINE\" (1000.0000,0.0000) (850.0000,0.0000) \"\"");
    ASSERT_GE(i, 0);
    // The next leg from the turn down starts with a joint col 3 along it and a stub from col 2.
    EXPECT_GE(findLine(j, "\"DONUT\" \"0\" 120.0000 (1000.0000,-150.0000) \"\""), 0);
    EXPECT_GE(findLine(j, "\"LINE\" (1000.0000,-57.1500) (1000.0000,-150.0000) \"\""), 0);
    // Turn up at (1000,-1000) completed by the leg east: stub back up the incoming
    // leg, the three-quarter arc open toward the east, the joint col 3 east.
    EXPECT_GE(findLine(j, "\"LINE\" (1000.0000,-850.0000) (1000.0000,-942.8500) \"\""), 0);
    EXPECT_GE(findLine(j, "\"DONUT\" \"0\" 120.0000 (1150.0000,-1000.0000) \"\""), 0);
}

TEST_F(Route, DirectionsOnBothSidesOfAngleZeroGiveABend) {
    useRows(kRow150);
    // The leg heads just above 0; the direction pick lies just below 2 pi.
    auto r = run(kStart + "0,0\n1000,1\n2000,0.9\nESC\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int arcs = 0, donuts = 0;
    for (const auto& line : r.journal) {
        arcs += line.rfind("\"arc\"", 0) == 0;
        donuts += line.rfind("\"DONUT\"", 0) == 0;
    }
    EXPECT_EQ(arcs, 1);    // a bend, not the mark of a turn down
    EXPECT_EQ(donuts, 2);  // joint marks on both legs
}

TEST_F(Route, EnterRepeatsAndEscEndsAtEveryPrompt) {
    useRows(kRow150);
    const std::string closing = "\"LAYER\" \"S\" \"kdpipe\" \"\"";
    struct Case {
        const char* name;
        std::string tail;
        bool legDrawn;
    };
    const std::vector<Case> cases = {
        {"start point", "ESC\n", false},
        {"start point Enter", "\n", false},
        {"next point", "0,0\nESC\n", false},
        {"direction, after Enter", "0,0\n1000,0\n\n\nESC\n", true},
        {"fitting dialog 退出", "0,0\n\n" + ui::click(IDC_GUANJIAN_QUIT), false},
        {"insertion point",
         "0,0\n\n" + ui::select(IDC_GUANJIAN_FITTING, "90度弯头(朝下)") +
             ui::click(IDC_GUANJIAN_OK) + "ESC\n",
         false},
        {"run direction",
         "0,0\n\n" + ui::select(IDC_GUANJIAN_FITTING, "90度弯头(朝下)") +
             ui::click(IDC_GUANJIAN_OK) + "\n\nESC\n",
         false},
    };
    for (const auto& c : cases) {
        auto r = run(kStart + c.tail);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.output;
        ASSERT_GE(r.journal.size(), 2u) << c.name;
        EXPECT_EQ(r.journal[r.journal.size() - 2], closing) << c.name;
        EXPECT_EQ(r.journal.back(), "\"color\" \"7\"") << c.name;
        EXPECT_NE(r.output.find(ui::dialog(IDD_KELDA) + "closes: cancelled]"), std::string::npos)
            << c.name;
        const bool leg =
            findLine(r.journal, "\"LINE\" (0.0000,0.0000) (850.0000,0.0000) \"\"") >= 0;
        EXPECT_EQ(leg, c.legDrawn) << c.name;
        auto d = saved();
        EXPECT_EQ(d->currentLayer(), "kdpipe") << c.name;
        EXPECT_EQ(d->currentColor(), 7) << c.name;
    }
}

TEST_F(Route, CancelInFittingDialogChangesNothing) {
    useRows(kRow150);
    auto plain = run(kStart + "0,0\n1000,0\n1000,500\n1000,1000\nESC\n");
    auto cancelled = run(kStart + "0,0\n1000,0\n1000,500\n\n" + ui::click(IDC_GUANJIAN_CANCEL) +
                         "\n" + ui::click(IDC_GUANJIAN_CANCEL) + "1000,1000\nESC\n");
    ASSERT_EQ(cancelled.exitCode, 0) << cancelled.output;
    auto strip = [](std::vector<std::string> j) {
        std::erase(j, "\"-osnap\" \"off\"");
        return j;
    };
    EXPECT_EQ(strip(plain.journal), strip(cancelled.journal));
}

TEST_F(Route, UnreadableFirstRowLeavesTheDialogOpen) {
    useRows("80 88.9 114 51 114 190 68 22.3 108 127 203 241 203 48 120.5 241 89 51\n");
    auto r = run("KELDA\n" + ui::select(IDC_KELDA_BORE, "100") + ui::click(IDC_KELDA_START) +
                 ui::type(IDC_INPUTSCALE_SCALE, "100") + ui::click(IDOK) + "ok\n" +
                 ui::select(IDC_KELDA_BORE, "80") + ui::click(IDC_KELDA_START) + "0,0\nESC\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("当前压力等级里缺少口径100的数据!"), std::string::npos) << r.output;
    // The second try with DN80 draws: the scale was asked once only.
    EXPECT_EQ(r.output.find(ui::dialog(IDD_INPUTSCALE), r.output.find("closes: OK")),
              std::string::npos);
    EXPECT_NE(r.output.find("请选择起点"), std::string::npos);
}

TEST_F(Route, ScaleIsAskedOncePerDrawingAndSurvivesReopen) {
    auto r = run(kStart + "0,0\nESC\nKELDA\n" + ui::select(IDC_KELDA_BORE, "100") +
                 ui::click(IDC_KELDA_START) + "0,0\nESC\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::size_t asks = 0;
    const std::string opens = ui::dialog(IDD_INPUTSCALE) + "\"";
    for (auto p = r.output.find(opens); p != std::string::npos; p = r.output.find(opens, p + 1))
        ++asks;
    EXPECT_EQ(asks, 1u);
    auto d = saved();
    AcDbObject* root = d->objectAt(d->namedObjectsHandle());
    auto* named = dynamic_cast<AcDbDictionary*>(root);
    ASSERT_NE(named, nullptr);
    AcDbObjectId dictId;
    ASSERT_EQ(named->getAt("DUZ_DICT", dictId), Acad::eOk);
    auto* dict = dynamic_cast<AcDbDictionary*>(d->objectAt(dictId.handle()));
    ASSERT_NE(dict, nullptr);
    AcDbObjectId recId;
    ASSERT_EQ(dict->getAt("CHANSHU", recId), Acad::eOk);
    auto* rec = dynamic_cast<AcDbXrecord*>(d->objectAt(recId.handle()));
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->items().size(), 1u);
    EXPECT_EQ(rec->items()[0].code, 1);
    EXPECT_EQ(rec->items()[0].text, "100.000000");

    // Reopened, the drawing keeps its scale: no question, joint dots of 1.2 x 100.
    fs::copy_file(dir_ / "route.dxf", dir_ / "first.dxf");
    auto again = run("KELDA\n" + ui::select(IDC_KELDA_BORE, "100") + ui::click(IDC_KELDA_START) +
                         "0,0\n1000,0\n1000,500\nESC\n",
                     {"--open", (dir_ / "first.dxf").string()});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(again.output.find(ui::dialog(IDD_INPUTSCALE)), std::string::npos);
    EXPECT_GE(findLine(again.journal, "\"DONUT\" \"0\" 120.0000 (848.0000,0.0000) \"\""), 0);
}

TEST_F(Route, StoredScaleWrittenByAnotherProgramIsRead) {
    // Route once to get a drawing, then change the record's text to 50.
    auto r = run(kStart + "0,0\nESC\n");
    ASSERT_EQ(r.exitCode, 0);
    std::string text = readFile(dir_ / "route.dxf");
    const auto pos = text.find("100.000000");
    ASSERT_NE(pos, std::string::npos);
    text.replace(pos, 10, "50");
    writeFile(dir_ / "fifty.dxf", text);
    auto again = run("KELDA\n" + ui::select(IDC_KELDA_BORE, "100") + ui::click(IDC_KELDA_START) +
                         "0,0\n1000,0\n1000,500\nESC\n",
                     {"--open", (dir_ / "fifty.dxf").string()});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_GE(findLine(again.journal, "\"DONUT\" \"0\" 60.0000 (848.0000,0.0000) \"\""), 0);
}

// Far out, the numbers of a route can overflow: what cannot be drawn is
// refused as it is made, and the drawing is still saved.
TEST_F(Route, RouteFarOutNeverBlocksTheSave) {
    auto r = run(kStart + "1e160,0\n1e160,2000\n1e160,5000\nESC\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(fs::exists(dir_ / "route.dxf")) << r.output;
    EXPECT_NO_THROW(saved());
}

TEST_F(Route, StoredScaleThatIsNoPositiveNumberCountsAsAbsent) {
    auto r = run(kStart + "0,0\nESC\n");
    ASSERT_EQ(r.exitCode, 0);
    const std::string text = readFile(dir_ / "route.dxf");
    const auto pos = text.find("100.000000");
    ASSERT_NE(pos, std::string::npos);
    for (const char* stored : {"inf", "-inf", "nan", "0", "-5", "abc", "1e999"}) {
        std::string changed = text;
        changed.replace(pos, 10, stored);
        writeFile(dir_ / "bad.dxf", changed);
        // Asked as in a new drawing (the script answers 100); the route is
        // drawn and saved at that scale.
        auto again =
            run(kStart + "0,0\n1000,0\n1000,500\nESC\n", {"--open", (dir_ / "bad.dxf").string()});
        ASSERT_EQ(again.exitCode, 0) << stored << again.output;
        EXPECT_NE(again.output.find(ui::dialog(IDD_INPUTSCALE)), std::string::npos) << stored;
        EXPECT_GE(findLine(again.journal, "\"DONUT\" \"0\" 120.0000 (848.0000,0.0000) \"\""), 0)
            << stored;
        EXPECT_NE(readFile(dir_ / "route.dxf").find("100.000000"), std::string::npos) << stored;
    }
}

// ----------------------------------------------------------- fittings

// A DN100 route from (0,0) bending north at (2000,0); the next-point prompt
// then stands at V = (2000,0) with C = (2000,152).
const std::string kNorth = kStart + "0,0\n2000,0\n2000,1000\n";

int countLines(const std::vector<std::string>& j, const std::string& what) {
    int n = 0;
    for (const auto& l : j) n += l == what;
    return n;
}

TEST_F(Route, FlangedValveAfterFlangedValveBoltsOnOnlyAtTheCurrentPoint) {
    const std::string gate =
        "\n" + ui::select(IDC_GUANJIAN_FITTING, "闸阀") + ui::click(IDC_GUANJIAN_OK) + "2000,500\n";
    const std::string flangeDot = "\"DONUT\" \"0\" 100.0000 ";
    // Ball valve with Enter at the insertion prompt: no mating flange, no inlet flange.
    auto atCurrent = run(kNorth + gate + "\n" + ui::select(IDC_GUANJIAN_FITTING, "球阀") +
                         ui::click(IDC_GUANJIAN_OK) + "\nESC\n");
    ASSERT_EQ(atCurrent.exitCode, 0) << atCurrent.output;
    EXPECT_EQ(countLines(atCurrent.journal, flangeDot + "(2000.0000,500.0000) \"\""), 1);
    int flanges = 0;
    for (const auto& l : atCurrent.journal) flanges += l.rfind(flangeDot, 0) == 0;
    EXPECT_EQ(flanges, 1);
    // Picked further on: a mating flange col 7 beyond the gate valve's outlet
    // (500 + 75 + 229 = 804), then the ball valve's own inlet flange.
    auto picked = run(kNorth + gate + "\n" + ui::select(IDC_GUANJIAN_FITTING, "球阀") +
                      ui::click(IDC_GUANJIAN_OK) + "2000,1200\nESC\n");
    ASSERT_EQ(picked.exitCode, 0) << picked.output;
    EXPECT_EQ(countLines(picked.journal, flangeDot + "(2000.0000,879.0000) \"\""), 1);
    EXPECT_GE(findLine(picked.journal, "\"LINE\" (2000.0000,1200.0000) (2000.0000,879.0000) \"\""),
              0);
    EXPECT_EQ(countLines(picked.journal, flangeDot + "(2000.0000,1200.0000) \"\""), 1);
}

TEST_F(Route, ReducerLengthComesFromTheLargerBoresRow) {
    // Column 17 of the DN100 row is 102 whichever way the reducer goes; the
    // next leg then uses the new bore's elbow (114 for DN80, 152 for DN100).
    struct Case {
        const char* from;
        const char* to;
        const char* nextRun;
    };
    for (const Case& c : {Case{"100", "80", "(2000.0000,602.0000) (2000.0000,1386.0000)"},
                          Case{"80", "100", "(2000.0000,602.0000) (2000.0000,1348.0000)"}}) {
        auto r = run("KELDA\n" + ui::select(IDC_KELDA_BORE, c.from) + ui::click(IDC_KELDA_START) +
                     ui::type(IDC_INPUTSCALE_SCALE, "100") + ui::click(IDOK) +
                     "0,0\n2000,0\n2000,1000\n"
                     "\n" +
                     ui::select(IDC_GUANJIAN_FITTING, "大小头") +
                     ui::select(IDC_GUANJIAN_SIZE, c.to) + ui::click(IDC_GUANJIAN_OK) +
                     "2000,500\n"
                     "2000,1500\nESC\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const int in = findLine(r.journal, "\"DONUT\" \"0\" 120.0000 (2000.0000,500.0000) \"\"");
        const int out =
            findLine(r.journal, "\"DONUT\" \"0\" 120.0000 (2000.0000,602.0000) \"\"", in);
        EXPECT_GE(in, 0) << c.from;
        EXPECT_GE(out, 0) << c.from;
        EXPECT_GE(findLine(r.journal, std::string("\"LINE\" ") + c.nextRun + " \"\"", out), 0)
            << c.from;
    }
}

TEST_F(Route, ReducerPickedOffTheLegGoesAtTheCurrentPoint) {
    // A socket-weld gate valve at (2000,500) leaves C at its outlet (2000,729);
    // a reducer picked off the leg goes there with no connecting run, and its
    // outlet lies along the leg, 102 further on.
    auto r = run("KELDA\n" + ui::select(IDC_KELDA_BORE, "100") + ui::click(IDC_KELDA_SOCKET_WELD) +
                 ui::click(IDC_KELDA_START) + ui::type(IDC_INPUTSCALE_SCALE, "100") +
                 ui::click(IDOK) + "0,0\n2000,0\n2000,1000\n\n" +
                 ui::select(IDC_GUANJIAN_FITTING, "闸阀") + ui::click(IDC_GUANJIAN_OK) +
                 "2000,500\n"
                 "\n" +
                 ui::select(IDC_GUANJIAN_FITTING, "大小头") + ui::select(IDC_GUANJIAN_SIZE, "80") +
                 ui::click(IDC_GUANJIAN_OK) + "2500,1500\nESC\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const int in = findLine(r.journal, "\"DONUT\" \"0\" 120.0000 (2000.0000,729.0000) \"\"");
    ASSERT_GE(in, 0) << r.output;
    EXPECT_GE(findLine(r.journal, "\"DONUT\" \"0\" 120.0000 (2000.0000,831.0000) \"\"", in), 0);
    for (const auto& l : r.journal)
        EXPECT_EQ(l.find("(2500.0000,1500.0000)"), std::string::npos) << l;
}

TEST_F(Route, InLineFittingsPickedOffTheLegLieAlongTheLeg) {
    // A gate valve at (2000,500) on the leg north from V = (2000,0) leaves C
    // at its outlet: (2000,729) socket-welded, (2000,804) flanged. The next
    // fitting, picked off the leg at (2500,1500), goes at C and points north
    // like the leg, not toward the pick: every dot it draws lies on x = 2000.
    const std::string socketWeld = "KELDA\n" + ui::select(IDC_KELDA_BORE, "100") +
                                   ui::click(IDC_KELDA_SOCKET_WELD) + ui::click(IDC_KELDA_START) +
                                   ui::type(IDC_INPUTSCALE_SCALE, "100") + ui::click(IDOK) +
                                   "0,0\n2000,0\n2000,1000\n";
    const std::string gate =
        "\n" + ui::select(IDC_GUANJIAN_FITTING, "闸阀") + ui::click(IDC_GUANJIAN_OK) + "2000,500\n";
    const std::string offLeg = ui::click(IDC_GUANJIAN_OK) + "2500,1500\n";
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> expected;  // in this order
    };
    const std::vector<Case> cases = {
        {"socket-weld globe valve",
         socketWeld + gate + "\n" + ui::select(IDC_GUANJIAN_FITTING, "截止阀") + offLeg + "ESC\n",
         {"\"DONUT\" \"0\" 200.0000 (2000.0000,875.0000) \"\""}},
        // The mating flange lies along the leg too, and the valve's own inlet
        // flange follows it.
        {"flanged globe valve after a flanged one",
         kNorth + gate + "\n" + ui::select(IDC_GUANJIAN_FITTING, "截止阀") + offLeg + "ESC\n",
         {"\"DONUT\" \"0\" 100.0000 (2000.0000,879.0000) \"\"",
          "\"DONUT\" \"0\" 100.0000 (2000.0000,879.0000) \"\"",
          "\"DONUT\" \"0\" 200.0000 (2000.0000,1100.0000) \"\""}},
        {"Y strainer",
         socketWeld + gate + "\n" + ui::select(IDC_GUANJIAN_FITTING, "过滤器(Y型)") +
             ui::click(IDC_GUANJIAN_FLOW_SAME) + offLeg + "ESC\n",
         {}},
        // The crown's middle point lies the cap length (64) ahead of C.
        {"cap",
         socketWeld + gate + "\n" + ui::select(IDC_GUANJIAN_FITTING, "管帽") + offLeg,
         {"\"arc\" (1942.8500,764.4248) (2000.0000,793.0000) (2057.1500,764.4256)"}},
        {"tee",
         socketWeld + gate + "\n" + ui::select(IDC_GUANJIAN_FITTING, "三通") +
             ui::click(IDC_GUANJIAN_TEE_TYPE3) + ui::select(IDC_GUANJIAN_SIZE, "80") + offLeg +
             "ESC\n",
         {}},
    };
    for (const Case& c : cases) {
        auto r = run(c.script);
        ASSERT_EQ(r.exitCode, 0) << c.what << r.output;
        int from = 0;
        for (const auto& line : c.expected) {
            const int i = findLine(r.journal, line, from);
            EXPECT_GE(i, 0) << c.what << ": " << line << "\n" << r.output;
            from = i + 1;
        }
        // From the gate valve on, nothing is drawn toward the pick.
        bool gateOn = false;
        for (const auto& l : r.journal) {
            gateOn = gateOn || l.find("(2000.0000,500.0000)") != std::string::npos;
            EXPECT_EQ(l.find("2500.0000"), std::string::npos) << c.what << ": " << l;
            if (gateOn && l.rfind("\"DONUT\"", 0) == 0) {
                EXPECT_NE(l.find(" (2000.0000,"), std::string::npos) << c.what << ": " << l;
            }
        }
        EXPECT_TRUE(gateOn) << c.what;
    }
}

TEST_F(Route, EndAndCapAlwaysEndTheRoute) {
    for (const char* fitting : {"终点", "管帽"}) {
        auto r = run(kNorth + "\n" + ui::select(IDC_GUANJIAN_FITTING, fitting) +
                     ui::click(IDC_GUANJIAN_OK) + "2000,800\n");
        ASSERT_EQ(r.exitCode, 0) << fitting << r.output;
        EXPECT_NE(r.output.find(ui::dialog(IDD_KELDA) + "closes: cancelled]"), std::string::npos)
            << fitting;
        EXPECT_EQ(r.journal[r.journal.size() - 2], "\"LAYER\" \"S\" \"kdpipe\" \"\"");
        EXPECT_EQ(r.journal.back(), "\"color\" \"7\"");
    }
}

TEST_F(Route, CapLengthIsColumn18EvenWhenZeroAndHalfTheDiameterWithoutIt) {
    // The cap picked at (2000,800) on the leg north: its crown's middle point
    // lies the cap length beyond the pick.
    const std::string row100 =
        "100 114.3 150 64 152 230 75 22.3 135 157.2 229 292 229 54 146 292 102";
    const std::string row80 = "80 88.9 114 51 114 190 68 22.3 108 127 203 241 203 48 120.5 241 89";
    const std::string cap =
        "\n" + ui::select(IDC_GUANJIAN_FITTING, "管帽") + ui::click(IDC_GUANJIAN_OK);
    struct Case {
        const char* what;
        std::string rows;
        std::string script;
        const char* tip;
    };
    const std::vector<Case> cases = {
        {"column 18 given", row100 + " 64\n", kNorth + cap + "2000,800\n", "(2000.0000,864.0000)"},
        // 0 is a length like any other: the crown passes through the pick.
        {"column 18 is 0", row100 + " 0\n", kNorth + cap + "2000,800\n", "(2000.0000,800.0000)"},
        {"no column 18", row100 + "\n", kNorth + cap + "2000,800\n", "(2000.0000,857.1500)"},
        // After a reducer the new row decides, not the length the old row left.
        {"no column 18 in the reducer's new row", row100 + " 64\n" + row80 + "\n",
         kNorth + "\n" + ui::select(IDC_GUANJIAN_FITTING, "大小头") +
             ui::select(IDC_GUANJIAN_SIZE, "80") + ui::click(IDC_GUANJIAN_OK) + "2000,500\n" + cap +
             "2000,1000\n",
         "(2000.0000,1044.4500)"},
    };
    for (const Case& c : cases) {
        useRows(c.rows);
        auto r = run(c.script);
        ASSERT_EQ(r.exitCode, 0) << c.what << r.output;
        int crowns = 0;
        for (const auto& l : r.journal)
            crowns += l.rfind("\"arc\" ", 0) == 0 &&
                      l.find(std::string(") ") + c.tip + " (") != std::string::npos;
        EXPECT_EQ(crowns, 1) << c.what << "\n" << r.output;
    }
}

TEST_F(Route, StraightThroughATeesRunGoesBackToTheRunBore) {
    // Double line, so the walls show the bore: 57.15 either side for DN100,
    // 44.45 for DN80. Tee type 2 with a DN80 branch at (2000,500).
    const std::string tee =
        "KELDA\n" + ui::select(IDC_KELDA_BORE, "100") + ui::click(IDC_KELDA_DOUBLE) +
        ui::click(IDC_KELDA_START) + ui::type(IDC_INPUTSCALE_SCALE, "100") + ui::click(IDOK) +
        "0,0\n2000,0\n2000,1000\n\n" + ui::select(IDC_GUANJIAN_FITTING, "三通") +
        ui::click(IDC_GUANJIAN_TEE_TYPE2) + ui::select(IDC_GUANJIAN_SIZE, "80") +
        ui::click(IDC_GUANJIAN_OK) + "2000,500\n3000,500\n";
    auto straight = run(tee + "2000,2000\n2000,2500\n2000,3000\nESC\n");
    ASSERT_EQ(straight.exitCode, 0) << straight.output;
    EXPECT_GE(
        findLine(straight.journal, "\"LINE\" (1942.8500,604.9998) (1942.8500,2347.9998) \"\""), 0)
        << straight.output;
    // Going on along the branch keeps DN80.
    auto branch = run(tee + "3000,500\n4000,500\n4000,1500\nESC\n");
    ASSERT_EQ(branch.exitCode, 0) << branch.output;
    EXPECT_GE(findLine(branch.journal, "\"LINE\" (2097.9998,544.4500) (3885.9998,544.4500) \"\""),
              0)
        << branch.output;
}

TEST_F(Route, TeeWithoutUsableDataDoesNotEndTheRoute) {
    // The branch entry exists (the dialog accepts it) but the run entry is
    // missing: the tee reports the data problem, draws nothing, and the
    // route goes on from the tee's point.
    writeFile(hostDir_ / "velmo" / "tee.txt", "header\n100 100X80:98\n");
    auto r = run(kNorth + "\n" + ui::select(IDC_GUANJIAN_FITTING, "三通") +
                 ui::click(IDC_GUANJIAN_TEE_TYPE2) + ui::select(IDC_GUANJIAN_SIZE, "80") +
                 ui::click(IDC_GUANJIAN_OK) + "2000,500\nok\n2000,1500\n2500,1500\nESC\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("口径100里的三通数据有问题!"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("请选择方向: 2500,1500"), std::string::npos) << r.output;
}

}  // namespace
