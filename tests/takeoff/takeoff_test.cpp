// The material list: what the add-on draws is counted from the drawing's
// groups, through saving, editing and other programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>
#include <variant>

#include "acdrawing/drawing.h"
#include "acdxf/dxf.h"
#include "takeoff/bom.h"
#include "takeoff/route_recorder.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// A route of DN100 with a gate valve at 1000,0 (1000,0 to 1379,0 with its
// flanges) and a bend at 3000,0.
const std::string kValveRoute =
    "KELDA\nselect 17003 100\nclick 17000\ntype 17067 50\nclick 1\n"
    "0,0\n\nselect 17003 闸阀\nclick 17004\n1000,0\n3000,0\n3000,2000\nESC\n";
// A window round the valve and its flanges only.
const std::string kValveWindow = "W\n960,-200\n1420,200\n";

/// The rows of a CSV list, without the head line.
std::vector<std::string> Rows(const fs::path& csv) {
    std::vector<std::string> lines = readLines(csv);
    std::vector<std::string> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string l = lines[i];
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty()) rows.push_back(l);
    }
    return rows;
}

std::string Metres(double mm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", mm / 1000.0);
    return text;
}

/// The shipped data files of the list, read here line by line as their
/// header lines describe them.
struct ShippedData {
    std::map<int, std::vector<std::string>> walls;  // DN: od, wall, schedule
    /// class and DN: studs, thread, length
    std::map<std::pair<std::string, int>, std::tuple<int, std::string, int>> bolting;
    std::map<std::pair<std::string, std::string>, std::string> material;

    ShippedData() {
        const fs::path data = fs::path(sourceDir()) / "data";
        for (const auto& line : readLines(data / "pipewall.txt")) {
            std::istringstream in(line);
            int dn = 0;
            std::string od, wall, schedule;
            if (line.empty() || line[0] == '#' || !(in >> dn >> od >> wall >> schedule)) continue;
            walls[dn] = {od, wall, schedule};
        }
        for (const auto& line : readLines(data / "bolting.txt")) {
            std::istringstream in(line);
            std::string cls, inches, thread;
            int dn = 0, studs = 0, length = 0;
            if (line.empty() || line[0] == '#' ||
                !(in >> cls >> dn >> studs >> inches >> thread >> length))
                continue;
            bolting[{cls, dn}] = {studs, thread, length};
        }
        for (const auto& line : readLines(data / "material.txt")) {
            std::istringstream in(line);
            std::string cls, part, rest;
            if (line.empty() || line[0] == '#' || !(in >> cls >> part)) continue;
            std::getline(in >> std::ws, rest);
            if (!rest.empty() && rest.back() == '\r') rest.pop_back();
            material[{cls, part}] = rest;
        }
    }
    std::string Pipe(int dn) const {
        const auto& w = walls.at(dn);
        return "Φ" + w[0] + "×" + w[1];
    }
    std::string Fitting(const std::string& size, int dn) const {
        return size + " " + walls.at(dn)[2];
    }
    std::string Of(const std::string& cls, const std::string& part) const {
        return material.at({cls, part});
    }
    std::string BoltSize(const std::string& cls, int dn) const {
        const auto& [studs, thread, length] = bolting.at({cls, dn});
        return thread + "×" + std::to_string(length);
    }
    int Studs(const std::string& cls, int dn) const { return std::get<0>(bolting.at({cls, dn})); }
};

class MaterialList : public ::testing::Test {
protected:
    void SetUp() override { hostDir_ = makeHostFolder(dir_.path()); }
    RunResult run(const std::string& script, std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--program-dir", hostDir_.string()});
        return runCadhost(script, args, dir_.path());
    }
    /// Runs python on the ezdxf helper; false when ezdxf is missing.
    bool python(const std::string& args) {
        if (!fs::exists(kPython)) return false;
        const std::string cmd = std::string(kPython) + " " + KELDA_TAKEOFF_PY + " " + args;
        const int status = std::system(cmd.c_str());
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
        EXPECT_EQ(status, 0) << cmd;
        return true;
    }
    std::string path(const std::string& name) { return (dir_ / name).string(); }
    TempDir dir_;
    fs::path hostDir_;
};

// The demo's list against a count made from its script. Pipe is what runs
// between the fittings along the picked points, in millimetres, with the
// sizes of the dimension files (150LB DN100: half OD 57.15, elbow 152,
// flange 75, gate valve 229, globe and check valves 292, reducer 102; DN80: half OD
// 44.45, elbow 114, flange 68, Y strainer 203; 300LB DN100 elbow 152; tee
// 80x80 run 86).
TEST_F(MaterialList, TheDemoListsWhatItsScriptDraws) {
    fs::create_directories(dir_ / "out");
    auto r = run(readFile(fs::path(sourceDir()) / "examples" / "demo.scr"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string csv = readFile(dir_ / "out" / "demo-bom.csv");
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF序号,名称,规格,材料,数量,单位,备注\r\n", 0), 0u) << csv;

    // Route 1, DN100 150LB butt weld: start flange, bends at 6000,12000,
    // 6000,13500 and 10500,11500, down at 8500,13500, up at 8500,11500, the
    // horizontal elbow at 10500,9000 and the elbow down at 13500,9000; the
    // globe valve (292) put into its leg north afterwards with its flanges.
    const double route1 = (3000 - 75 - 152) + (1500 - 2 * 152) - (75 + 292 + 75) + (2500 - 152) +
                          (2000 - 2 * 57.15) + (2000 - 152) + (2500 - 2 * 152) + (3000 - 152);
    // Route 4 up to the reducer: start to the gate valve, between the valves
    // (each with two flanges), on to the reducer at 7500,3000.
    const double route4Dn100 =
        1500 + (6000 - (4500 + 75 + 229 + 75)) + (7500 - (6000 + 75 + 292 + 75));
    // Route 2, DN80 socket, double line, starting with an elbow turning
    // down (its leg is pipe): bends at 6000,16000, 6000,18000, 8000,18000,
    // and an elbow turning up at 8000,20000.
    const double route2 =
        114 + (3000 - 2 * 114) + (2000 - 2 * 114) + (2000 - 2 * 114) + (2000 - 114 - 44.45);
    // Route 3, 300LB DN100 socket, from an elbow turning up (whose leg,
    // 152 - 57.15, is drawn twice but is one piece of pipe): bends at
    // 15000,15000 and 15000,18500, a horizontal elbow at 11000,18500.
    const double route3 = (152 - 57.15) + (3000 - 2 * 152) + (3500 - 2 * 152) + (4000 - 2 * 152);
    // Route 4 after the reducer, DN80: bends at 9000,3000 and 9000,6500; the
    // tee at 10000,6500 (run 86, branch stub 114); the strainer at 11000,6500
    // with its flanges; the end at 12500,6500.
    const double route4Dn80 = (9000 - 114 - (7500 + 102)) + (3500 - 2 * 114) +
                              (10000 - 44.45 - (9000 + 114)) + (86 - 44.45) + 114 +
                              (11000 - (10000 + 86)) + (12500 - (11000 + 68 + 203 + 68));

    // Flanged joints: route 1's start flange and the two flanges of each
    // valve (two in route 4, one put into route 1) (DN100), the strainer's
    // two (DN80), all 150LB.
    const ShippedData d;
    const int joints100 = 7, joints80 = 2;
    ASSERT_EQ(d.BoltSize("150LB", 100), d.BoltSize("150LB", 80));  // one row of bolts
    const std::string bolts =
        "15,螺栓," + d.BoltSize("150LB", 100) + "," + d.Of("150LB", "螺栓") + "/" +
        d.Of("150LB", "螺母") + "," +
        std::to_string(joints100 * d.Studs("150LB", 100) + joints80 * d.Studs("150LB", 80)) +
        ",套,5/8in 配2螺母";
    const std::string pipe = d.Of("150LB", "管子"), pipe300 = d.Of("300LB", "管子");
    const std::string fit = d.Of("150LB", "管件"), fit300 = d.Of("300LB", "管件");
    const std::string flange = d.Of("150LB", "法兰"), valve = d.Of("150LB", "阀门");
    const std::string gasket = d.Of("150LB", "垫片");
    const std::vector<std::string> expected = {
        "1,管子," + d.Pipe(100) + "," + pipe + "," + Metres(route1 + route4Dn100) +
            ",米,150LB 对焊",
        "2,管子," + d.Pipe(100) + "," + pipe300 + "," + Metres(route3) + ",米,300LB 承插焊",
        "3,管子," + d.Pipe(80) + "," + pipe + "," + Metres(route4Dn80) + ",米,150LB 对焊",
        "4,管子," + d.Pipe(80) + "," + pipe + "," + Metres(route2) + ",米,150LB 承插焊",
        "5,90度弯头," + d.Fitting("DN100", 100) + "," + fit + ",7,个,150LB 对焊",  // route 1
        // route 3 with its start elbow
        "6,90度弯头," + d.Fitting("DN100", 100) + "," + fit300 + ",4,个,300LB 承插焊",
        // route 4 after the reducer
        "7,90度弯头," + d.Fitting("DN80", 80) + "," + fit + ",2,个,150LB 对焊",
        // route 2 with its start elbow
        "8,90度弯头," + d.Fitting("DN80", 80) + "," + fit + ",5,个,150LB 承插焊",
        "9,大小头," + d.Fitting("DN100×80", 100) + "," + fit + ",1,个,150LB 对焊",
        "10,三通," + d.Fitting("DN80", 80) + "," + fit + ",1,个,150LB 对焊",
        // route 1's start, two per valve
        "11,法兰," + d.Fitting("DN100", 100) + "," + flange + ",7,个,150LB 对焊",
        "12,法兰," + d.Fitting("DN80", 80) + "," + flange + ",2,个,150LB 对焊",  // the strainer's
        "13,垫片,DN100," + gasket + "," + std::to_string(joints100) + ",个,150LB",
        "14,垫片,DN80," + gasket + "," + std::to_string(joints80) + ",个,150LB",
        bolts,
        "16,截止阀,DN100," + valve + ",1,个,150LB 法兰连接",  // put into route 1 with charu
        "17,止回阀,DN100," + valve + ",1,个,150LB 法兰连接",
        "18,闸阀,DN100," + valve + ",1,个,150LB 法兰连接",
        "19,过滤器(Y型),DN80," + valve + ",1,个,150LB 法兰连接",
        "20,换热器,,,1,个,",
    };
    EXPECT_EQ(Rows(dir_ / "out" / "demo-bom.csv"), expected);
}

// Erasing a valve takes it off the list, undoing brings it back; copies are
// items of their own, moves change nothing; the list of a saved drawing
// read again is the same, in a batch run as in a session.
TEST_F(MaterialList, FollowsEditsAndSaving) {
    const std::string list = "cailiao\n0,-5000\nfile ";
    auto r = run(kValveRoute + list + "before.csv\n" + "ERASE\n" + kValveWindow + "\n" + list +
                     "erased.csv\n" + "U\nU\n" + list + "undone.csv\n" + "COPY\n" + kValveWindow +
                     "\n0,0\n0,30000\n\n" + list + "copied.csv\n" + "U\nU\n" +
                     "MOVE\nALL\n\n0,0\n0,10000\n" + list + "moved.csv\n",
                 {"--save", path("a.dxf")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto before = Rows(dir_ / "before.csv");
    ASSERT_FALSE(before.empty()) << r.output;
    const auto has = [](const std::vector<std::string>& rows, const std::string& what) {
        for (const auto& row : rows)
            if (row.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(before, ",闸阀,DN100,A216 WCB,1,个,")) << r.output;
    EXPECT_TRUE(has(before, ",法兰,DN100 STD,A105,2,个,"));
    // The valve's two flanged joints, 8 studs each (ASME B16.5 Class 150 NPS 4).
    EXPECT_TRUE(has(before, ",垫片,DN100,304/石墨缠绕垫,2,个,150LB"));
    EXPECT_TRUE(has(before, ",螺栓,M16×90,A193 B7/A194 2H,16,套,"));
    const auto erased = Rows(dir_ / "erased.csv");
    EXPECT_FALSE(has(erased, "闸阀")) << r.output;
    EXPECT_FALSE(has(erased, "法兰"));
    EXPECT_FALSE(has(erased, "垫片"));
    EXPECT_FALSE(has(erased, "螺栓"));
    EXPECT_EQ(Rows(dir_ / "undone.csv"), before);
    EXPECT_EQ(Rows(dir_ / "moved.csv"), before);
    const auto copied = Rows(dir_ / "copied.csv");
    EXPECT_TRUE(has(copied, ",闸阀,DN100,A216 WCB,2,个,")) << r.output;
    EXPECT_TRUE(has(copied, ",法兰,DN100 STD,A105,4,个,"));

    // The copy and its list were undone before saving: the saved drawing
    // lists as before, in a batch run, and again once ezdxf has read and
    // written it.
    auto again = run(list.substr(0, list.size() - 5),
                     {"--open", path("a.dxf"), "--bom", path("reopened.csv")});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(Rows(dir_ / "reopened.csv"), before) << again.output;
    if (!python("resave " + path("a.dxf") + " " + path("b.dxf"))) GTEST_SKIP() << "no ezdxf";
    auto theirs = run(list.substr(0, list.size() - 5),
                      {"--open", path("b.dxf"), "--bom", path("theirs.csv")});
    ASSERT_EQ(theirs.exitCode, 0) << theirs.output;
    EXPECT_EQ(Rows(dir_ / "theirs.csv"), before) << theirs.output;

    // An item whose data is damaged is named and left out; the rest count.
    ASSERT_TRUE(python("damage " + path("a.dxf") + " " + path("c.dxf") + " " + path("name")));
    auto damaged = run(list.substr(0, list.size() - 5),
                       {"--open", path("c.dxf"), "--bom", path("damaged.csv")});
    ASSERT_EQ(damaged.exitCode, 0) << damaged.output;
    EXPECT_NE(damaged.output.find("组 " + readFile(dir_ / "name") + " 的管道数据无法读取"),
              std::string::npos)
        << damaged.output;
    EXPECT_EQ(Rows(dir_ / "damaged.csv").size(), before.size());
}

// A file whose records were damaged (fixtures/README.md): values out of
// range are named with the group and an entity of it. Flanges that claim
// joints no item makes are left out with their gaskets and bolts; the leg
// whose line record does not read is listed without its line number.
TEST_F(MaterialList, DamagedRecordsOfAFileAreNamedByTheirEntity) {
    const fs::path fixture = fs::path(KELDA_TAKEOFF_FIXTURES) / "damaged-records.dxf";
    const auto r =
        run("cailiao\n管道号\n0,-5000\n", {"--open", fixture.string(), "--bom", path("list.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const std::string said : {
             "组 *A2 的管道数据无法读取 (图元 24, 法兰连接数 -3), 未计入材料表。",
             "组 *A4 的管道数据无法读取 (图元 36, 法兰连接数 2147483647), 未计入材料表。",
             "组 *A1 的管道号数据无法读取 (图元 23, 流向 9), 计入材料表时不带管道号。",
         })
        EXPECT_NE(r.output.find(said), std::string::npos) << said << r.output;
    const auto rows = Rows(dir_ / "list.csv");
    const auto has = [&](const std::string& what) {
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.find(what) != std::string::npos;
        });
    };
    EXPECT_TRUE(has(",闸阀,DN100,")) << r.output;
    EXPECT_TRUE(has(",管子,")) << r.output;
    for (const char* gone : {",法兰,", ",垫片,", ",螺栓,", "P-1"}) EXPECT_FALSE(has(gone)) << gone;
}

// A flanged gate valve in a DN100 route of each class: two joints (its
// inlet flange and the mating flange at its outlet), each a gasket and the
// studs ASME B16.5 gives for the class at NPS 4.
TEST_F(MaterialList, FlangedRoutesOfEachClassListTheirBoltingAndGaskets) {
    const struct {
        const char* pressure;
        const char* bolts;  // size, material, sets, unit, remark
    } cases[] = {
        {"150LB", ",螺栓,M16×90,A193 B7/A194 2H,16,套,5/8in 配2螺母"},   // 8 × 5/8 in, 90 mm
        {"300LB", ",螺栓,M20×115,A193 B7/A194 2H,16,套,3/4in 配2螺母"},  // 8 × 3/4 in, 115 mm
        {"600LB", ",螺栓,M24×145,A193 B7/A194 2H,16,套,7/8in 配2螺母"},  // 8 × 7/8 in, 145 mm
    };
    for (const auto& c : cases) {
        const std::string route = "KELDA\nselect 17003 100\nselect 17013 " +
                                  std::string(c.pressure) + kValveRoute.substr(22);
        const std::string csv = std::string(c.pressure) + ".csv";
        auto r = run(route + "cailiao\n0,-5000\nfile " + csv + "\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto rows = Rows(dir_ / csv);
        const auto row = [&](const std::string& what) {
            for (const auto& l : rows)
                if (l.find(what) != std::string::npos) return l.substr(l.find(','));
            return std::string();
        };
        EXPECT_EQ(row(",法兰,"), ",法兰,DN100 STD,A105,2,个," + std::string(c.pressure) + " 对焊")
            << r.output;
        EXPECT_EQ(row(",垫片,"), ",垫片,DN100,304/石墨缠绕垫,2,个," + std::string(c.pressure));
        EXPECT_EQ(row(",螺栓,"), c.bolts) << c.pressure;
    }
}

// A valve put at the current point after a flanged valve bolts to its
// flange: three joints between the two valves' two flanges.
TEST_F(MaterialList, AValveBoltedToTheOneBeforeIsAJointOfItsOwn) {
    auto r =
        run("KELDA\nselect 17003 100\nclick 17000\ntype 17067 50\nclick 1\n"
            "0,0\n\nselect 17003 闸阀\nclick 17004\n1000,0\n"
            "\nselect 17003 截止阀\nclick 17004\n\n3000,0\n3000,2000\nESC\n"
            "cailiao\n0,-5000\nfile list.csv\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto rows = Rows(dir_ / "list.csv");
    const auto has = [&](const std::string& what) {
        for (const auto& l : rows)
            if (l.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(",法兰,DN100 STD,A105,2,个,")) << r.output;
    EXPECT_TRUE(has(",闸阀,DN100,A216 WCB,1,个,"));
    EXPECT_TRUE(has(",截止阀,DN100,A216 WCB,1,个,"));
    EXPECT_TRUE(has(",垫片,DN100,304/石墨缠绕垫,3,个,150LB"));
    EXPECT_TRUE(has(",螺栓,M16×90,A193 B7/A194 2H,24,套,"));
}

// A faulty material file is named with its line and nothing is listed; a
// missing one leaves 材料 empty, and a joint without bolting data is named.
TEST_F(MaterialList, DataFilesThatDoNotReadAreNamedAndMissingOnesLeaveColumnsEmpty) {
    writeFile(hostDir_ / "velmo" / "material.txt", "150LB 管子 A106 Gr.B\n150LB 支架 Q235\n");
    auto r = run(kValveRoute + "cailiao\nok\n", {"--bom", path("faulty.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("文件" + (hostDir_ / "velmo" / "material.txt").string() +
                            "第2行的支架不是管子、管件、法兰、阀门、螺栓、螺母、垫片之一!"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(dir_ / "faulty.csv"));

    fs::remove(hostDir_ / "velmo" / "material.txt");
    writeFile(hostDir_ / "velmo" / "bolting.txt", "# none for DN100\n150LB 80 4 5/8 M16 90\n");
    r = run(kValveRoute + "cailiao\n0,-5000\n", {"--bom", path("plain.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("bolting.txt里没有150LB DN100的螺栓数据, 材料表未列其螺栓。"),
              std::string::npos)
        << r.output;
    const auto rows = Rows(dir_ / "plain.csv");
    ASSERT_FALSE(rows.empty()) << r.output;
    for (const auto& row : rows) {
        EXPECT_EQ(row.find("螺栓"), std::string::npos) << row;
        EXPECT_EQ(row.find("A10"), std::string::npos) << row;  // no materials
    }
    EXPECT_NE(std::find(rows.begin(), rows.end(), "4,垫片,DN100,,2,个,150LB"), rows.end());
}

// The table goes on kdtext, continuous and white, whatever layer and colour
// were current (a dash-dot layer in red here), and those are current again
// afterwards.
TEST_F(MaterialList, TheTableIsOnALayerOfItsOwn) {
    auto r = run(kValveRoute + "LAYER\nM\nmine\nL\nCENTER\nmine\n\ncolor\n1\n" +
                     "cailiao\n0,-5000\nfile list.csv\n",
                 {"--save", path("t.dxf")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto d = host::readDxf(path("t.dxf"));
    ASSERT_TRUE(d);
    const auto* layer = d->findLayer("kdtext");
    ASSERT_NE(layer, nullptr) << r.output;
    EXPECT_EQ(layer->linetype, "CONTINUOUS");
    EXPECT_EQ(layer->color, 7);
    int texts = 0;
    for (const auto& e : d->entities()) {
        const auto* t = host::geomIf<host::TextGeom>(e.geom);
        if (!t) continue;
        ++texts;
        EXPECT_EQ(e.layer, "kdtext") << t->text;
        EXPECT_EQ(e.color, host::kColorByLayer) << t->text;
        EXPECT_EQ(e.linetype, host::byLayerName()) << t->text;
    }
    EXPECT_GT(texts, 7);  // the title, the heads and a row at least
    EXPECT_EQ(d->currentLayer(), "mine");
    EXPECT_EQ(d->currentColor(), 1);
}

// A current text style of fixed height (TEXT then asks for no height) changes
// nothing of the table: every cell is a text of its own at the table's height.
TEST_F(MaterialList, TheTableIsWholeUnderAStyleOfFixedHeight) {
    auto r = run(kValveRoute + "STYLE\nbig\n\n500\n\n\ncailiao\n0,-5000\nfile list.csv\n",
                 {"--save", path("t.dxf")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Unknown command"), std::string::npos) << r.output;
    auto d = host::readDxf(path("t.dxf"));
    ASSERT_TRUE(d);
    std::vector<std::string> words;
    for (const auto& e : d->entities())
        if (const auto* t = host::geomIf<host::TextGeom>(e.geom)) {
            words.push_back(t->text);
            EXPECT_TRUE(t->height == 3.5 * 50 || t->height == 5.0 * 50) << t->text;
        }
    for (const char* word :
         {"材料表", "序号", "名称", "规格", "材料", "数量", "单位", "备注", "闸阀"})
        EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
    const auto style = d->headerVar("TEXTSTYLE");
    ASSERT_TRUE(style && std::holds_alternative<std::string>(*style));
    EXPECT_EQ(std::get<std::string>(*style), "big");
}

// The list is written as drawings are: a read-only file is refused and kept,
// and what is no file (a FIFO, a device, chosen in the dialog without an
// extension too) is refused by name and stays as it was, with no list made
// beside it.
TEST_F(MaterialList, IsWrittenAsDrawingsAreAndRefusesWhatIsNoFile) {
    const std::string list = kValveRoute + "cailiao\n0,-5000\n";
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;
        const char* says;
        bool viaDialog;
    };
    const std::vector<Case> cases = {
        {"read-only.csv",
         [](const fs::path& p) {
             writeFile(p, "previous list");
             fs::permissions(p, fs::perms::owner_read);
             return true;
         },
         "the file is read-only", false},
        {"fifo.csv", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
         "it is a FIFO, not a regular file", false},
        {"full",
         [](const fs::path& p) {
             return ::geteuid() == 0 && ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
         },
         "it is a character device, not a regular file", true},
    };
    for (const auto& c : cases) {
        const fs::path target = dir_ / c.name;
        if (!c.make(target)) continue;
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        const auto r = c.viaDialog ? run(list + "file " + target.string() + "\n")
                                   : run(list, {"--bom", target.string()});
        EXPECT_NE(r.output.find("材料表文件 " + target.string() + " 无法写入: " + target.string() +
                                ": cannot save: " + c.says),
                  std::string::npos)
            << c.name << r.output;
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0) << c.name;
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        if (S_ISREG(before.st_mode)) {
            EXPECT_EQ(readFile(target), "previous list");
        }
        EXPECT_FALSE(fs::exists(dir_ / (std::string(c.name) + ".csv"))) << c.name;
    }
}

// A list chosen in the file dialog over a file that is there is written
// only when the user says Yes to the host's question (Enter, No and Esc
// keep the file); a new name is not asked about. --bom names the file on
// the command line, the user's own request: it is replaced unasked.
TEST_F(MaterialList, AsksBeforeItReplacesAListChosenInTheDialog) {
    const std::string list = kValveRoute + "cailiao\n0,-5000\n";
    const std::string question =
        "A drawing with this name already exists.\nDo you want to replace it? <N> ";
    struct Case {
        const char* answer;  // nullptr: --bom, no dialog
        bool replaced;
    };
    const Case cases[] = {{"N", false}, {"", false},   {"ESC", false},
                          {"Y", true},  {"yes", true}, {nullptr, true}};
    const fs::path target = dir_ / "list.csv";
    for (const Case& c : cases) {
        const std::string name = c.answer ? "answer \"" + std::string(c.answer) + "\"" : "--bom";
        writeFile(target, "previous list");
        const auto r = c.answer ? run(list + "file " + target.string() + "\n" + c.answer + "\n")
                                : run(list, {"--bom", target.string()});
        EXPECT_EQ(r.exitCode, 0) << name << r.output;
        EXPECT_EQ(r.output.find(question) != std::string::npos, c.answer != nullptr)
            << name << r.output;
        EXPECT_EQ(readFile(target) != "previous list", c.replaced) << name << r.output;
        EXPECT_EQ(r.output.find("材料表已写入 " + target.string()) != std::string::npos, c.replaced)
            << name << r.output;
    }
    fs::remove(target);
    const auto fresh = run(list + "file " + target.string() + "\n");
    EXPECT_EQ(fresh.output.find("already exists"), std::string::npos) << fresh.output;
    EXPECT_TRUE(fs::exists(target)) << fresh.output;
}

// A drawing another program made has no items; its own extended data and
// group stay as they were through our saving.
TEST_F(MaterialList, ADrawingOfAnotherProgramListsNothingAndKeepsItsData) {
    if (!python("foreign " + path("theirs.dxf"))) GTEST_SKIP() << "no ezdxf";
    auto r = run("cailiao\n", {"--open", path("theirs.dxf"), "--save", path("ours.dxf"), "--bom",
                               path("none.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("图中没有管道或管件"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir_ / "none.csv"));
    EXPECT_TRUE(python("check-foreign " + path("ours.dxf")));
}

// A group in our own file: its members by the handles they are written
// with, erased ones dropped; its extended data of every kind as it was; the
// application registered. A copy of members gets a group of its own, which
// undo takes back.
TEST(ItemGroups, KeepTheirMembersAndDataThroughOurFile) {
    auto d = host::Drawing::createDefault();
    const auto line = [&](double x) {
        return d->addEntity(host::LineGeom{{x, 0, 0}, {x + 10, 0, 0}}).handle;
    };
    const std::uint64_t a = line(0), b = line(20);
    line(40);
    host::registerApp(*d, "OTHERAPP");
    AcDbDictionary* groups = host::groupDictionary(*d, true);
    ASSERT_NE(groups, nullptr);
    auto* g = new AcDbGroup("泵");
    g->setMembers({AcDbObjectId(d.get(), a), AcDbObjectId(d.get(), b)});
    const auto item = [](int code, XrecordItem::Kind kind) {
        XrecordItem x;
        x.code = code;
        x.kind = kind;
        return x;
    };
    XrecordItem app = item(1001, XrecordItem::kText), text = item(1000, XrecordItem::kText);
    XrecordItem real = item(1040, XrecordItem::kReal), integer = item(1070, XrecordItem::kInt);
    XrecordItem point = item(1010, XrecordItem::kPoint);
    app.text = "OTHERAPP";
    text.text = "管道";
    real.real = 2.5;
    integer.integer = 7;
    point.point = {1, 2, 3};
    g->setXDataItems({app, text, real, integer, point});
    groups->setAtExisting("PUMPS", d->addObject(g, groups->objectId()));
    d->eraseEntities({b});

    TempDir dir;
    host::writeDxf(*d, (dir / "g.dxf").string());
    auto back = host::readDxf((dir / "g.dxf").string());
    EXPECT_TRUE(host::hasRegisteredApp(*back, "OTHERAPP"));
    AcDbDictionary* readGroups = host::groupDictionary(*back, false);
    ASSERT_NE(readGroups, nullptr);
    AcDbObjectId id;
    ASSERT_EQ(readGroups->getAt("PUMPS", id), Acad::eOk);
    const auto* read = dynamic_cast<const AcDbGroup*>(back->objectAt(id.handle()));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->description(), "泵");
    ASSERT_EQ(read->numEntities(), 1u);
    EXPECT_EQ(read->allEntityIds()[0].handle(), a);
    const auto& x = read->xDataItems();
    ASSERT_EQ(x.size(), 5u);
    EXPECT_EQ(x[1].text, "管道");
    EXPECT_EQ(x[2].real, 2.5);
    EXPECT_EQ(x[3].integer, 7);
    EXPECT_EQ(x[4].point, (ads_point{1, 2, 3}));

    back->beginCommand("COPY");
    back->addEntityRaw(host::Entity{});  // a copy of a, made by hand
    const std::uint64_t copy = back->entities().back().handle;
    host::copyGroups(*back, {{a, copy}});
    back->endCommand();
    ASSERT_EQ(readGroups->numEntries(), 2u);
    for (const auto& [name, gid] : readGroups->entries()) {
        if (name == "PUMPS") continue;
        const auto* made = dynamic_cast<const AcDbGroup*>(back->objectAt(gid.handle()));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isAnonymous()) << name;
        ASSERT_EQ(made->numEntities(), 1u);
        EXPECT_EQ(made->allEntityIds()[0].handle(), copy);
        EXPECT_EQ(made->xDataItems().size(), 5u);
    }
    ASSERT_TRUE(back->undoStep());
    readGroups = host::groupDictionary(*back, false);
    ASSERT_NE(readGroups, nullptr);
    EXPECT_EQ(readGroups->numEntries(), 1u);
}

TEST(MaterialListRows, SumsSortsAndQuotes) {
    using kelda::ItemData;
    using kelda::ItemKind;
    const auto item = [](ItemKind kind, const char* name, int bore, int bore2, double length,
                         int joint = 1) {
        ItemData d;
        d.kind = kind;
        d.name = name;
        d.bore = bore;
        d.bore2 = bore2;
        d.pressure = "150LB";
        d.joint = joint;
        d.length = length;
        return d;
    };
    const std::vector<ItemData> items = {
        item(ItemKind::Valve, "闸阀", 80, 0, 0),     item(ItemKind::Pipe, "管子", 80, 0, 1049.9),
        item(ItemKind::Pipe, "管子", 100, 0, 500),   item(ItemKind::Valve, "闸阀", 100, 0, 0),
        item(ItemKind::Pipe, "管子", 80, 0, 0.2),    item(ItemKind::Tee, "三通", 100, 100, 0),
        item(ItemKind::RouteEnd, "终点", 100, 0, 0), item(ItemKind::Valve, "闸阀", 100, 0, 0, 2),
        item(ItemKind::Valve, "闸阀", 100, 0, 0),
    };
    const auto rows = kelda::BuildBomRows(items);
    std::vector<std::string> text;
    for (const auto& r : rows)
        text.push_back(r.seq + "|" + r.name + "|" + r.size + "|" + r.quantity + r.unit + "|" +
                       r.remark);
    EXPECT_EQ(text, (std::vector<std::string>{
                        "1|管子|DN100|0.5米|150LB 对焊",
                        "2|管子|DN80|1.1米|150LB 对焊",
                        "3|三通|DN100|1个|150LB 对焊",
                        "4|闸阀|DN100|1个|150LB 承插焊",
                        "5|闸阀|DN100|2个|150LB 法兰连接",
                        "6|闸阀|DN80|1个|150LB 法兰连接",
                    }));

    kelda::BomRow quoted;
    quoted.seq = "1";
    quoted.name = "a,b";
    quoted.remark = "say \"x\"";
    EXPECT_EQ(
        kelda::BomCsv({quoted}),
        "\xEF\xBB\xBF序号,名称,规格,材料,数量,单位,备注\r\n1,\"a,b\",,,,,\"say \"\"x\"\"\"\r\n");
}

// With the data files: sizes by wall and schedule, materials by class, and
// a gasket and the studs of every flanged joint, gaskets by bore and class,
// studs summed by size whatever the bore and class they come from.
// However long the pipe, its metres are the whole number, never a text cut
// short (a drawing's record can hold any finite length).
TEST(MaterialListRows, PipeOfAnyLengthIsListedInWholeMetres) {
    for (const double mm : {1e300, 1e200, 2.5e20}) {
        SCOPED_TRACE(mm);
        kelda::ItemData pipe;
        pipe.kind = kelda::ItemKind::Pipe;
        pipe.name = "管子";
        pipe.bore = 100;
        pipe.length = mm;
        const auto rows = kelda::BuildBomRows({pipe});
        ASSERT_EQ(rows.size(), 1u);
        const std::string& q = rows[0].quantity;
        ASSERT_GT(q.size(), 2u);
        EXPECT_EQ(q[q.size() - 2], '.');
        EXPECT_NEAR(std::strtod(q.c_str(), nullptr), mm / 1000, mm / 1000 * 1e-15) << q;
    }
}

TEST(MaterialListRows, FlangedJointsAddGasketsAndStudsSummedBySize) {
    using kelda::ItemData;
    using kelda::ItemKind;
    const auto item = [](ItemKind kind, const char* name, int bore, const char* pressure,
                         int joints, double length = 0) {
        ItemData d;
        d.kind = kind;
        d.name = name;
        d.bore = bore;
        d.pressure = pressure;
        d.joint = 1;
        d.length = length;
        d.flangedJoints = joints;
        return d;
    };
    kelda::TakeoffData data;
    data.walls[100] = {"114.3", "6.02", "STD"};
    data.walls[80] = {"88.9", "5.49", "STD"};
    data.haveBolting = true;
    data.bolting[{"150LB", 100}] = {8, "5/8", "M16", 90};
    data.bolting[{"150LB", 80}] = {4, "5/8", "M16", 90};
    data.bolting[{"300LB", 100}] = {8, "3/4", "M20", 115};
    data.materials[{"150LB", "管子"}] = "A106 Gr.B";
    data.materials[{"150LB", "法兰"}] = "A105";
    data.materials[{"150LB", "阀门"}] = "A216 WCB";
    data.materials[{"150LB", "螺栓"}] = "A193 B7";
    data.materials[{"150LB", "螺母"}] = "A194 2H";
    data.materials[{"150LB", "垫片"}] = "缠绕垫";
    data.materials[{"300LB", "螺栓"}] = "A193 B7";  // no nuts given
    const std::vector<ItemData> items = {
        item(ItemKind::Pipe, "管子", 100, "150LB", 0, 2500),
        item(ItemKind::Pipe, "管子", 50, "150LB", 0, 1000),  // no wall known
        item(ItemKind::Flange, "法兰", 100, "150LB", 1),
        item(ItemKind::Flange, "法兰", 100, "150LB", 1),
        item(ItemKind::Valve, "闸阀", 100, "150LB", 1),  // bolted straight to the one before
        item(ItemKind::Flange, "法兰", 80, "150LB", 1),
        item(ItemKind::Flange, "法兰", 100, "300LB", 1),
        item(ItemKind::Flange, "法兰", 10, "150LB", 1),  // no bolting known
        item(ItemKind::Flange, "法兰", 10, "150LB", 1),
    };
    std::vector<std::string> missing;
    const auto rows = kelda::BuildBomRows(items, data, &missing);
    std::vector<std::string> text;
    for (const auto& r : rows)
        text.push_back(r.seq + "|" + r.name + "|" + r.size + "|" + r.material + "|" + r.quantity +
                       r.unit + "|" + r.remark);
    EXPECT_EQ(text, (std::vector<std::string>{
                        "1|管子|Φ114.3×6.02|A106 Gr.B|2.5米|150LB 对焊",
                        "2|管子|DN50|A106 Gr.B|1.0米|150LB 对焊",
                        "3|法兰|DN100 STD|A105|2个|150LB 对焊",
                        "4|法兰|DN100 STD||1个|300LB 对焊",
                        "5|法兰|DN80 STD|A105|1个|150LB 对焊",
                        "6|法兰|DN10|A105|2个|150LB 对焊",
                        "7|垫片|DN100|缠绕垫|3个|150LB",
                        "8|垫片|DN100||1个|300LB",
                        "9|垫片|DN80|缠绕垫|1个|150LB",
                        "10|垫片|DN10|缠绕垫|2个|150LB",
                        "11|螺栓|M20×115|A193 B7|8套|3/4in 配2螺母",
                        "12|螺栓|M16×90|A193 B7/A194 2H|28套|5/8in 配2螺母",
                        "13|闸阀|DN100|A216 WCB|1个|150LB 法兰连接",
                    }));
    EXPECT_EQ(missing, std::vector<std::string>{"150LB DN10"});
}

// The route's take-off: a run drawn again over one of the route, either way
// round, is the same pipe; bores by half width while a fitting joins two;
// a flange is one joint.
TEST(RouteTakeoff, CountsARunOnceAndKnowsTheBoreOfEachWidth) {
    kelda::RouteRecorder takeoff;
    const kelda::RouteItemSettings settings{"300LB", 2, 1, 2};
    takeoff.BeginRoute();
    takeoff.SetBore(57.15, 100);
    const ads_point a{0, 0, 0}, b{300, 400, 0}, c{300, 1400, 0};
    EXPECT_EQ(takeoff.PipeItem(settings, a, b, 57.15).length, 500);
    EXPECT_EQ(takeoff.PipeItem(settings, b, a, 57.15).length, 0);  // the same run back
    EXPECT_EQ(takeoff.PipeItem(settings, b, c, 57.15).length, 1000);
    takeoff.BeginRoute();  // a new route counts its runs afresh
    EXPECT_EQ(takeoff.PipeItem(settings, a, b, 57.15).length, 500);

    takeoff.SetBores(57.15, 100, 44.45, 80);
    EXPECT_EQ(takeoff.BoreOfHalf(44.45), 80);
    EXPECT_EQ(takeoff.BoreOfHalf(57.15), 100);
    EXPECT_EQ(takeoff.BoreOfHalf(30), 100);  // anything else is the pipe's
    const kelda::ItemData flange = takeoff.FlangeItem(settings, 44.45);
    EXPECT_EQ(flange.bore, 80);
    EXPECT_EQ(flange.flangedJoints, 1);
    EXPECT_EQ(flange.pressure, "300LB");
    EXPECT_EQ(flange.joint, 2);  // the fittings' joint
    EXPECT_EQ(kelda::RouteItem(settings, kelda::ItemKind::Valve, "闸阀", 100).joint, 1);
    takeoff.SetBore(44.45, 80);
    EXPECT_EQ(takeoff.BoreOfHalf(57.15), 80);
}

// Extended data that does not read as an item.
TEST(MaterialListRows, DamagedDataIsNoItem) {
    kelda::ItemData good;
    good.name = "管子";
    good.bore = 100;
    good.length = 10;
    const auto build = [&](const kelda::ItemData& d) { return kelda::BuildItemXData(d); };
    resbuf* list = build(good);
    ASSERT_TRUE(kelda::ParseItemXData(list));
    EXPECT_EQ(kelda::ParseItemXData(list)->length, 10);
    EXPECT_EQ(kelda::ParseItemXData(list)->flangedJoints, 0);
    acutRelRb(list);
    // An item that makes flanged joints says how many after its length.
    kelda::ItemData flange = good;
    flange.kind = kelda::ItemKind::Flange;
    flange.flangedJoints = 1;
    list = build(flange);
    ASSERT_TRUE(kelda::ParseItemXData(list));
    EXPECT_EQ(kelda::ParseItemXData(list)->flangedJoints, 1);
    acutRelRb(list);

    struct Case {
        const char* what;
        void (*spoil)(resbuf*);
    };
    const Case cases[] = {
        {"unknown kind", [](resbuf* l) { l->rbnext->resval.rstring = "PUMP"; }},
        {"no name", [](resbuf* l) { l->rbnext->rbnext->resval.rstring.clear(); }},
        {"cut short",
         [](resbuf* l) {
             acutRelRb(l->rbnext->rbnext->rbnext);
             l->rbnext->rbnext->rbnext = nullptr;
         }},
        {"text for the bore", [](resbuf* l) { l->rbnext->rbnext->rbnext->restype = 1000; }},
        {"negative length",
         [](resbuf* l) {
             resbuf* last = l;
             while (last->rbnext) last = last->rbnext;
             last->resval.rreal = -1;
         }},
        {"more flanged joints than an item has faces",
         [](resbuf* l) {
             resbuf* last = l;
             while (last->rbnext) last = last->rbnext;
             last->rbnext = new resbuf;
             last->rbnext->restype = 1071;
             last->rbnext->resval.rlong = kelda::kMostFlangedJoints + 1;
         }},
        {"flanged joints not above 0",
         [](resbuf* l) {
             resbuf* last = l;
             while (last->rbnext) last = last->rbnext;
             last->rbnext = new resbuf;
             last->rbnext->restype = 1071;
             last->rbnext->resval.rlong = 0;
         }},
        {"an item more",
         [](resbuf* l) {
             resbuf* last = l;
             while (last->rbnext) last = last->rbnext;
             last->rbnext = new resbuf;
             last->rbnext->restype = 1000;
         }},
    };
    for (const auto& c : cases) {
        resbuf* spoilt = build(good);
        c.spoil(spoilt);
        EXPECT_FALSE(kelda::ParseItemXData(spoilt)) << c.what;
        acutRelRb(spoilt);
    }
}

// Pipe of a route keeps its route's valve joint and colour; a record made
// before it had them still reads, one cut between the two layouts does not.
TEST(MaterialListRows, PipeKeepsItsRunAndOlderRecordsStillRead) {
    kelda::ItemData pipe;
    pipe.name = "管子";
    pipe.bore = 100;
    pipe.length = 10;
    pipe.hasRun = true;
    pipe.valveJoint = 2;
    pipe.color = 3;
    resbuf* list = kelda::BuildItemXData(pipe);
    const auto read = kelda::ParseItemXData(list);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->hasRun);
    EXPECT_EQ(read->valveJoint, 2);
    EXPECT_EQ(read->color, 3);
    acutRelRb(list);

    kelda::ItemData older = pipe;
    older.hasRun = false;
    list = kelda::BuildItemXData(older);
    ASSERT_TRUE(kelda::ParseItemXData(list));
    EXPECT_FALSE(kelda::ParseItemXData(list)->hasRun);
    acutRelRb(list);

    list = kelda::BuildItemXData(pipe);
    resbuf* tenth = list;                               // the tenth item: the valve joint
    for (int i = 0; i < 9; ++i) tenth = tenth->rbnext;  // cut after the valve joint
    acutRelRb(tenth->rbnext);
    tenth->rbnext = nullptr;
    EXPECT_FALSE(kelda::ParseItemXData(list));
    acutRelRb(list);
}

}  // namespace
