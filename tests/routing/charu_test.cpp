// charu: a fitting put into a leg drawn before. The drawing it leaves is the
// one the routing loop draws with that fitting inserted at the same point;
// the leg is cut where the fitting and its flanges stand; the material list
// moves the length into the fitting; one U takes it all back; fittings that
// change the bore, turn or end a route are refused, and so are picks off a
// pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "acdxf/dxf.h"
#include "dialog_script.h"
#include "resources/resource.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace kelda;

namespace {

/// A coordinate to two decimals, never "-0.00".
double Round2(double v) {
    const double r = std::round(v * 100) / 100;
    return r == 0 ? 0.0 : r;
}

// 150LB DN100 as the shipped file has it: half OD 57.15, elbow 152, flange
// 75 long with a ring 22.3 thick; face to face: ball valve and strainers 229
// (col 11), globe 292 (col 12), gate 229 (col 13), butterfly 54 (col 14),
// check 292 (col 16).
constexpr double kHalf = 57.15, kElbow = 152, kFlange = 75, kRing = 22.3;

struct Fitting {
    const char* name;
    std::string dialog;   // the fitting dialog's lines after the name is chosen
    std::string answers;  // what its own prompts are answered with
    double face;          // face to face
};

const std::vector<Fitting>& Fittings() {
    static const std::vector<Fitting> all = {
        {"闸阀", ui::click(IDC_GUANJIAN_WHEEL_LEFT), "", 229},
        {"截止阀", ui::click(IDC_GUANJIAN_WHEEL_RIGHT), "", 292},
        {"止回阀", ui::click(IDC_GUANJIAN_FLOW_SAME), "", 292},
        {"球阀", ui::click(IDC_GUANJIAN_WHEEL_LEFT), "", 229},
        {"蝶阀", "", "", 54},
        {"过滤器(Y型)", ui::click(IDC_GUANJIAN_FLOW_OPPOSITE), "", 229},
        {"过滤器(三通直流型)", "", "", 229},
    };
    return all;
}

std::string Choose(const std::string& name, const std::string& dialog) {
    return ui::select(IDC_GUANJIAN_FITTING, name) + dialog + ui::click(IDC_GUANJIAN_OK);
}

struct Settings {
    bool doubleLine = false;
    bool socketWeld = false;
};

// A route of DN100 from start to the east or west along y = 0, ending in a
// bend to the north at end; the scale 1:50 is asked for on the way.
std::string RouteStart(const Settings& s) {
    std::string script = "KELDA\n" + ui::select(IDC_KELDA_BORE, "100");
    if (s.doubleLine) script += ui::click(IDC_KELDA_DOUBLE);
    if (s.socketWeld) script += ui::click(IDC_KELDA_SOCKET_WELD);
    return script + ui::click(IDC_KELDA_START) + ui::type(IDC_INPUTSCALE_SCALE, "50") +
           ui::click(IDOK);
}
std::string Pt(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g\n", x, y);
    return text;
}
std::string PlainRoute(const Settings& s, double x0, double x1) {
    return RouteStart(s) + Pt(x0, 0) + Pt(x1, 0) + Pt(x1, 2000) + "ESC\n";
}
// The same route with the fitting inserted by the loop at x.
std::string LoopRoute(const Settings& s, double x0, double x1, double x, const Fitting& f) {
    return RouteStart(s) + Pt(x0, 0) + "\n" + Choose(f.name, f.dialog) + Pt(x, 0) + f.answers +
           Pt(x1, 0) + Pt(x1, 2000) + "ESC\n";
}

/// Every entity as text, its points to two decimals (a line either way
/// round), sorted: two drawings with the same entities give the same list.
std::vector<std::string> Entities(const fs::path& dxf) {
    auto d = host::readDxf(dxf.string());
    std::vector<std::string> out;
    auto p = [](const host::Vec3& v) {
        char text[64];
        std::snprintf(text, sizeof text, "(%.2f,%.2f)", Round2(v.x), Round2(v.y));
        return std::string(text);
    };
    for (const auto& e : d->entities()) {
        std::string text = std::string(host::entityTypeName(e)) + " " + std::string(e.layer) + " " +
                           std::to_string(e.color) + " ";
        host::visitGeom(
            [&](const auto& g) {
                using G = std::decay_t<decltype(g)>;
                if constexpr (std::is_same_v<G, host::LineGeom>) {
                    std::string a = p(g.a), b = p(g.b);
                    if (b < a) std::swap(a, b);
                    text += a + b;
                } else if constexpr (std::is_same_v<G, host::ArcGeom>) {
                    char r[64];
                    std::snprintf(r, sizeof r, " %.2f %.3f %.3f", g.radius, g.startAngle,
                                  g.endAngle);
                    text += p(g.centre) + r;
                } else if constexpr (std::is_same_v<G, host::CircleGeom>) {
                    char r[32];
                    std::snprintf(r, sizeof r, " %.2f", g.radius);
                    text += p(g.centre) + r;
                } else if constexpr (std::is_same_v<G, host::LwPolylineGeom>) {
                    for (const auto& v : g.vertices) text += p({v.x, v.y, 0});
                }
            },
            e.geom);
        out.push_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

/// Lines on a layer between two points (either way round), as Entities
/// writes them.
std::string LineText(const char* layer, int color, double x0, double y0, double x1, double y1) {
    char a[64], b[64];
    std::snprintf(a, sizeof a, "(%.2f,%.2f)", Round2(x0), Round2(y0));
    std::snprintf(b, sizeof b, "(%.2f,%.2f)", Round2(x1), Round2(y1));
    std::string sa = a, sb = b;
    if (sb < sa) std::swap(sa, sb);
    return std::string("LINE ") + layer + " " + std::to_string(color) + " " + sa + sb;
}
bool Has(const std::vector<std::string>& all, const std::string& what) {
    return std::find(all.begin(), all.end(), what) != all.end();
}

std::vector<std::string> CsvRows(const fs::path& csv) {
    std::vector<std::string> rows;
    const auto lines = readLines(csv);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string l = lines[i];
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty()) rows.push_back(l);
    }
    return rows;
}

class Charu : public HostFolderTest {
protected:
    RunResult Run(const std::string& script, const std::string& save) {
        return HostFolderTest::run(script, {"--save", (dir_ / save).string()});
    }
    std::string List(const std::string& file) {
        // An earlier run's list goes first: the one read is this run's, and
        // the list is not asked whether to replace it.
        std::filesystem::remove(dir_ / file);
        return "cailiao\n0,-5000\nfile " + (dir_ / file).string() + "\n";
    }
};

// Each fitting that keeps the bore, on single and double line legs, flanged
// and socket-welded, in legs running east and west: charu at a pick beside
// the leg draws what the routing loop draws with the fitting inserted at the
// projected point.
TEST_F(Charu, DrawsWhatTheRoutingLoopDrawsAtThatPoint) {
    struct Leg {
        Settings settings;
        double x0, x1, x;  // the route's start and end, where the fitting goes
        double pickY;      // how far beside the centre line the pick is
    };
    const std::vector<Leg> legs = {
        {{false, false}, 0, 3000, 1000, 20},
        {{true, false}, 0, 3000, 1000, 57.15},  // on the upper wall
        {{false, true}, 0, 3000, 1000, -20},
        {{true, true}, 3000, 0, 2000, -57.15},  // running west, on its wall
    };
    for (const auto& leg : legs)
        for (const auto& f : Fittings()) {
            const std::string what =
                std::string(f.name) + (leg.settings.doubleLine ? " 双线" : " 单线") +
                (leg.settings.socketWeld ? " 承插焊" : " 法兰") + " from " + std::to_string(leg.x0);
            auto loop = Run(LoopRoute(leg.settings, leg.x0, leg.x1, leg.x, f), "loop.dxf");
            ASSERT_EQ(loop.exitCode, 0) << what << loop.output;
            auto charu = Run(PlainRoute(leg.settings, leg.x0, leg.x1) + "charu\n" +
                                 Pt(leg.x, leg.pickY) + Choose(f.name, f.dialog) + f.answers,
                             "charu.dxf");
            ASSERT_EQ(charu.exitCode, 0) << what << charu.output;
            EXPECT_EQ(Entities(dir_ / "charu.dxf"), Entities(dir_ / "loop.dxf"))
                << what << charu.output;
        }
}

// The cut, worked out from the valve's drawing: a flanged gate valve at
// 1000,0 of a leg from 0,0 to the bend at 3000,0 has its inlet weld at
// 1000, the valve from 1075 to 1304 and the mating flange's weld at 1379;
// the pipe runs 0 to 1000 and 1379 to 3000 - 152. A double line leg is cut
// in both walls and its centre line alike. A socket-weld valve stands from
// 1000 to 1229 with no flanges.
TEST_F(Charu, CutsTheLegWhereTheFittingAndItsFlangesStand) {
    struct Case {
        Settings settings;
        double outlet;  // where the pipe goes on
    };
    const double gate = 229;
    for (const Case& c : {Case{{false, false}, 1000 + 2 * kFlange + gate},
                          Case{{true, false}, 1000 + 2 * kFlange + gate},
                          Case{{false, true}, 1000 + gate}, Case{{true, true}, 1000 + gate}}) {
        auto r =
            Run(PlainRoute(c.settings, 0, 3000) + "charu\n" + Pt(1000, 10) + Choose("闸阀", ""),
                "a.dxf");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto e = Entities(dir_ / "a.dxf");
        const double end = 3000 - kElbow;
        if (!c.settings.doubleLine) {
            EXPECT_TRUE(Has(e, LineText("kdpipe", 6, 0, 0, 1000, 0))) << r.output;
            EXPECT_TRUE(Has(e, LineText("kdpipe", 6, c.outlet, 0, end, 0))) << r.output;
            EXPECT_FALSE(Has(e, LineText("kdpipe", 6, 0, 0, end, 0)));
        } else {
            for (const double y : {kHalf, -kHalf}) {
                EXPECT_TRUE(Has(e, LineText("kdpipe", 6, 0, y, 1000, y))) << r.output;
                EXPECT_TRUE(Has(e, LineText("kdpipe", 6, c.outlet, y, end, y))) << r.output;
                EXPECT_FALSE(Has(e, LineText("kdpipe", 6, 0, y, end, y)));
            }
            EXPECT_TRUE(Has(e, LineText("kdcenter", 4, 0, 0, 1000, 0))) << r.output;
            EXPECT_TRUE(Has(e, LineText("kdcenter", 4, c.outlet, 0, end, 0))) << r.output;
            EXPECT_FALSE(Has(e, LineText("kdcenter", 4, 0, 0, end, 0)));
        }
    }
}

// The material list before and after, and after one U: the valve's length
// and its two flanges' come off the leg's pipe, the valve and flanges are
// added; U gives back the drawing and the list of before.
TEST_F(Charu, MovesTheLengthIntoTheFittingAndOneUTakesItBack) {
    for (const bool doubleLine : {false, true}) {
        const Settings s{doubleLine, false};
        auto before = Run(PlainRoute(s, 0, 3000) + List("before.csv"), "before.dxf");
        ASSERT_EQ(before.exitCode, 0) << before.output;
        auto r = Run(PlainRoute(s, 0, 3000) + "charu\n" + Pt(1000, 0) + Choose("闸阀", "") +
                         List("after.csv") + "U\nU\n" + List("undone.csv") + "U\n",
                     "undone.dxf");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::string pipe = "150LB 对焊";
        char metres[32];
        std::snprintf(metres, sizeof metres, "%.1f", (3000 - kElbow - 2 * kFlange - 229) / 1000);
        EXPECT_EQ(CsvRows(dir_ / "before.csv"),
                  (std::vector<std::string>{"1,管子,Φ114.3×6.02,A106 Gr.B,2.8,米," + pipe,
                                            "2,90度弯头,DN100 STD,A234 WPB,1,个," + pipe}));
        EXPECT_EQ(
            CsvRows(dir_ / "after.csv"),
            (std::vector<std::string>{
                "1,管子,Φ114.3×6.02,A106 Gr.B," + std::string(metres) + ",米," + pipe,
                "2,90度弯头,DN100 STD,A234 WPB,1,个," + pipe, "3,法兰,DN100 STD,A105,2,个," + pipe,
                // the valve's two flanged joints
                "4,垫片,DN100,304/石墨缠绕垫,2,个,150LB",
                "5,螺栓,M16×90,A193 B7/A194 2H,16,套,5/8in 配2螺母",
                "6,闸阀,DN100,A216 WCB,1,个,150LB 法兰连接"}))
            << r.output;
        // The list was drawn and undone (U), then charu (U): the route alone
        // is left; the last U took the list of the undone drawing.
        EXPECT_EQ(CsvRows(dir_ / "undone.csv"), CsvRows(dir_ / "before.csv")) << r.output;
        auto plain = Run(PlainRoute(s, 0, 3000), "plain.dxf");
        ASSERT_EQ(plain.exitCode, 0);
        EXPECT_EQ(Entities(dir_ / "undone.dxf"), Entities(dir_ / "plain.dxf")) << r.output;
    }
}

// The list after each fitting, flanged and socket-welded: the leg's pipe is
// shorter by what the fitting and its flanges take (a side-outlet strainer
// up to its blind ring, with its inlet flange only), and the fitting and
// its flanges are listed.
TEST_F(Charu, TheListTakesEachFittingFromTheLegsPipe) {
    struct Case {
        const char* name;
        std::string dialog, answers;
        double face;
        int flanges;          // when flanged
        double flangedExtra;  // length past the face when flanged
    };
    std::vector<Case> cases;
    for (const auto& f : Fittings())
        cases.push_back({f.name, f.dialog, f.answers, f.face, 2, 2 * kFlange});
    cases.push_back({"过滤器(三通侧流型)", "", "R\n", 229, 1, kFlange + kRing});
    for (const auto& c : cases)
        for (const bool socket : {false, true}) {
            const std::string what = std::string(c.name) + (socket ? " 承插焊" : " 法兰");
            auto r = Run(PlainRoute({false, socket}, 0, 3000) + "charu\n1000,0\n" +
                             Choose(c.name, c.dialog) + c.answers + List("l.csv"),
                         "a.dxf");
            ASSERT_EQ(r.exitCode, 0) << what << r.output;
            const double taken = c.face + (socket ? 0 : c.flangedExtra);
            char metres[32];
            std::snprintf(metres, sizeof metres, "%.1f", (3000 - kElbow - taken) / 1000);
            const auto rows = CsvRows(dir_ / "l.csv");
            ASSERT_FALSE(rows.empty()) << what << r.output;
            EXPECT_EQ(rows[0],
                      "1,管子,Φ114.3×6.02,A106 Gr.B," + std::string(metres) + ",米,150LB 对焊")
                << what;
            const std::string joint = socket ? "150LB 承插焊" : "150LB 法兰连接";
            bool listed = false, flangeRow = false;
            for (const auto& row : rows) {
                listed = listed || row.find(std::string(",") + c.name + ",DN100,A216 WCB,1,个," +
                                            joint) != std::string::npos;
                if (row.find(",法兰,DN100 STD,A105,") != std::string::npos) {
                    flangeRow = true;
                    EXPECT_NE(
                        row.find(",法兰,DN100 STD,A105," + std::to_string(c.flanges) + ",个,"),
                        std::string::npos)
                        << what << row;
                }
            }
            EXPECT_TRUE(listed) << what << r.output;
            EXPECT_EQ(flangeRow, !socket) << what;
        }
}

// The pieces left of a numbered leg keep its line number, and the fitting
// with its flanges is of that line: the list by line number has them
// together.
TEST_F(Charu, APieceOfANumberedLineStaysInItsLine) {
    auto r = Run(PlainRoute({}, 0, 3000) + "guanhao\n1500,0\nP-1001\ncharu\n1000,0\n" +
                     Choose("闸阀", "") + "cailiao\n管道号\n0,-5000\nfile " +
                     (dir_ / "line.csv").string() + "\n",
                 "a.dxf");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    char metres[32];
    std::snprintf(metres, sizeof metres, "%.1f", (3000 - kElbow - 2 * kFlange - 229) / 1000);
    EXPECT_EQ(CsvRows(dir_ / "line.csv"),
              (std::vector<std::string>{
                  "1,P-1001,管子,Φ114.3×6.02,A106 Gr.B," + std::string(metres) + ",米,150LB 对焊",
                  "2,P-1001,法兰,DN100 STD,A105,2,个,150LB 对焊",
                  "3,P-1001,垫片,DN100,304/石墨缠绕垫,2,个,150LB",
                  "4,P-1001,螺栓,M16×90,A193 B7/A194 2H,16,套,5/8in 配2螺母",
                  "5,P-1001,闸阀,DN100,A216 WCB,1,个,150LB 法兰连接",
                  "6,,90度弯头,DN100 STD,A234 WPB,1,个,150LB 对焊"}))
        << r.output;
}

// The leg knows which way the flow runs, whichever way its lines were drawn:
// the pipe up to a valve the loop inserted, and the last run up to the
// route's end, are drawn back from their downstream end, yet a check valve
// put into them points along the route.
TEST_F(Charu, FollowsTheFlowOfTheRouteNotTheWayTheLineWasDrawn) {
    const Settings s;
    const Fitting check = Fittings()[2];
    const Fitting gate = Fittings()[0];
    const std::string end = Choose("终点", "") + "3000,0\n";
    struct Case {
        const char* what;
        std::string loop, charu;
    };
    const std::vector<Case> cases = {
        {"the pipe up to a valve",
         RouteStart(s) + "0,0\n\n" + Choose(check.name, check.dialog) + "500,0\n\n" +
             Choose(gate.name, gate.dialog) + "1500,0\n3000,0\n3000,2000\nESC\n",
         RouteStart(s) + "0,0\n\n" + Choose(gate.name, gate.dialog) +
             "1500,0\n3000,0\n3000,2000\nESC\ncharu\n500,0\n" + Choose(check.name, check.dialog)},
        {"the last run",
         RouteStart(s) + "0,0\n\n" + Choose(check.name, check.dialog) + "1000,0\n\n" + end,
         RouteStart(s) + "0,0\n\n" + end + "charu\n1000,0\n" + Choose(check.name, check.dialog)},
    };
    for (const auto& c : cases) {
        auto loop = Run(c.loop, "loop.dxf");
        ASSERT_EQ(loop.exitCode, 0) << c.what << loop.output;
        auto charu = Run(c.charu, "charu.dxf");
        ASSERT_EQ(charu.exitCode, 0) << c.what << charu.output;
        EXPECT_EQ(Entities(dir_ / "charu.dxf"), Entities(dir_ / "loop.dxf"))
            << c.what << charu.output;
    }
}

// A break line cuts the leg between its two points, taken onto the leg
// whichever order they come in, with a mark at each, as the loop draws it.
TEST_F(Charu, BreakLineCutsBetweenItsTwoPoints) {
    const Fitting brk{"断开线", "", "1600,0\n", 0};
    for (const bool doubleLine : {false, true}) {
        const Settings s{doubleLine, false};
        auto loop = Run(LoopRoute(s, 0, 3000, 1000, brk), "loop.dxf");
        ASSERT_EQ(loop.exitCode, 0) << loop.output;
        const std::string charu =
            PlainRoute(s, 0, 3000) + "charu\n1600,20\n" + Choose(brk.name, "") + "1000,-300\n";
        auto r = Run(charu, "charu.dxf");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(Entities(dir_ / "charu.dxf"), Entities(dir_ / "loop.dxf")) << r.output;
        ASSERT_EQ(Run(charu + List("b.csv"), "b.dxf").exitCode, 0);
        char metres[32];
        std::snprintf(metres, sizeof metres, "%.1f", (3000 - kElbow - 600) / 1000);
        EXPECT_EQ(CsvRows(dir_ / "b.csv")[0],
                  "1,管子,Φ114.3×6.02,A106 Gr.B," + std::string(metres) + ",米,150LB 对焊");
    }
}

// The side-outlet strainer stands up to its blind ring: inlet flange, the
// strainer, the ring; the pipe goes on from the ring's face, with no mating
// flange; its outlet leaves on the side asked for.
TEST_F(Charu, SideOutletStrainerStandsUpToItsBlindRing) {
    auto r = Run(PlainRoute({}, 0, 3000) + "charu\n1000,0\n" + Choose("过滤器(三通侧流型)", "") +
                     "L\n" + List("s.csv"),
                 "a.dxf");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto e = Entities(dir_ / "a.dxf");
    const double ring = 1000 + kFlange + 229 + kRing;
    EXPECT_TRUE(Has(e, LineText("kdpipe", 6, 0, 0, 1000, 0))) << r.output;
    EXPECT_TRUE(Has(e, LineText("kdpipe", 6, ring, 0, 3000 - kElbow, 0))) << r.output;
    const auto rows = CsvRows(dir_ / "s.csv");
    EXPECT_TRUE(Has(rows, "3,法兰,DN100 STD,A105,1,个,150LB 对焊")) << r.output;
    EXPECT_TRUE(Has(rows, "4,垫片,DN100,304/石墨缠绕垫,1,个,150LB")) << r.output;  // the inlet's
    EXPECT_TRUE(Has(rows, "6,过滤器(三通侧流型),DN100,A216 WCB,1,个,150LB 法兰连接")) << r.output;
}

// Esc at the side prompt keeps what is drawn, as in a route: the strainer
// without its outlet, and the pipe on both sides of it.
TEST_F(Charu, EscAtTheSidePromptKeepsWhatIsDrawn) {
    auto r = Run(
        PlainRoute({}, 0, 3000) + "charu\n1000,0\n" + Choose("过滤器(三通侧流型)", "") + "ESC\n",
        "a.dxf");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto e = Entities(dir_ / "a.dxf");
    const double ring = 1000 + kFlange + 229 + kRing;
    EXPECT_TRUE(Has(e, LineText("kdpipe", 6, 0, 0, 1000, 0))) << r.output;
    EXPECT_TRUE(Has(e, LineText("kdpipe", 6, ring, 0, 3000 - kElbow, 0))) << r.output;
}

// What charu will not do says so and asks again, leaving the drawing as it
// was: a fitting that changes the bore, turns or ends the route; a pick on
// what is not a leg (a bend, a line of the user's); a fitting with no room
// before the leg's end. Esc and 取消 end it without a word.
TEST_F(Charu, RefusesWhatOnlyARouteCanTakeAndPicksOffAPipe) {
    struct Case {
        const char* what;
        std::string answers;
        const char* message;
    };
    const std::string again = "ESC\n";
    const std::vector<Case> cases = {
        {"reducer",
         "1000,0\n" + ui::select(IDC_GUANJIAN_FITTING, "大小头") +
             ui::select(IDC_GUANJIAN_SIZE, "80") + ui::click(IDC_GUANJIAN_OK) + again,
         "此管件只能在画管线时插入"},
        {"tee",
         "1000,0\n" + ui::select(IDC_GUANJIAN_FITTING, "三通") + ui::click(IDC_GUANJIAN_TEE_TYPE2) +
             ui::select(IDC_GUANJIAN_SIZE, "80") + ui::click(IDC_GUANJIAN_OK) + again,
         "此管件只能在画管线时插入"},
        {"elbow", "1000,0\n" + Choose("90度弯头(水平)", "") + again, "此管件只能在画管线时插入"},
        {"safety valve",
         "1000,0\n" + ui::select(IDC_GUANJIAN_FITTING, "安全阀") +
             ui::select(IDC_GUANJIAN_SIZE, "80") + ui::click(IDC_GUANJIAN_OK) + again,
         "此管件只能在画管线时插入"},
        {"cap", "1000,0\n" + Choose("管帽", "") + again, "此管件只能在画管线时插入"},
        {"the bend", "2955,45\n" + again, "所选对象不是管道"},
        {"a line of the user's", "1000,-1000\n" + again, "所选对象不是管道"},
        {"no room", "2700,0\n" + Choose("闸阀", "") + again, "管道长度不够"},
        {"Esc", "ESC\n", nullptr},
        {"取消", "1000,0\n" + ui::click(IDC_GUANJIAN_CANCEL), nullptr},
        {"退出", "1000,0\n" + ui::click(IDC_GUANJIAN_QUIT), nullptr},
        {"Esc at the break line's second point", "1000,0\n" + Choose("断开线", "") + "ESC\n",
         nullptr},
        {"a break line of no length", "1000,0\n" + Choose("断开线", "") + "1000,0\n" + again,
         "管道长度不够"},
        {"a break line whose second point falls on the first",
         "1000,0\n" + Choose("断开线", "") + "1000,-300\n" + again, "管道长度不够"},
        {"a break line from the leg's end beyond it",
         "2848,0\n" + Choose("断开线", "") + "3400,0\n" + again, "管道长度不够"},
    };
    const std::string route = PlainRoute({}, 0, 3000) + "LINE\n0,-1000\n2000,-1000\n\n";
    auto plain = Run(route, "plain.dxf");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    for (const auto& c : cases) {
        auto r = Run(route + "charu\n" + c.answers, "a.dxf");
        ASSERT_EQ(r.exitCode, 0) << c.what << r.output;
        EXPECT_EQ(Entities(dir_ / "a.dxf"), Entities(dir_ / "plain.dxf")) << c.what << r.output;
        const auto after = r.output.substr(r.output.rfind("Command: charu"));
        if (c.message) {
            EXPECT_NE(after.find(c.message), std::string::npos) << c.what << after;
            // Asked again after the message.
            EXPECT_NE(after.find("请选择管道上的管件插入点", after.find(c.message)),
                      std::string::npos)
                << c.what << after;
        } else {
            EXPECT_EQ(after.find("所选对象不是管道"), std::string::npos) << c.what;
            EXPECT_EQ(after.find("此管件只能在画管线时插入"), std::string::npos) << c.what;
        }
    }
}

// A piece of a broken leg is a leg of its own: the fitting goes into the
// piece picked and the other piece stays, listed as it is. A leg whose
// lines no longer read as one (a wall trimmed alone) is refused: its record
// would count what is left of it besides the pieces.
TEST_F(Charu, GoesIntoAPieceOfABrokenLegAndRefusesALegEditedOutOfShape) {
    const std::string broken = PlainRoute({}, 0, 3000) + "BREAK\n1000,0\n1500,0\n";
    auto r = Run(broken + "charu\n300,0\n" + Choose("闸阀", "") + List("b.csv"), "b.dxf");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto e = Entities(dir_ / "b.dxf");
    const double outlet = 300 + 2 * kFlange + 229;
    EXPECT_TRUE(Has(e, LineText("kdpipe", 6, 0, 0, 300, 0))) << r.output;
    EXPECT_TRUE(Has(e, LineText("kdpipe", 6, outlet, 0, 1000, 0))) << r.output;
    EXPECT_TRUE(Has(e, LineText("kdpipe", 6, 1500, 0, 3000 - kElbow, 0))) << r.output;
    char metres[32];
    std::snprintf(metres, sizeof metres, "%.1f",
                  (300 + (1000 - outlet) + (3000 - kElbow - 1500)) / 1000);
    EXPECT_EQ(CsvRows(dir_ / "b.csv")[0],
              "1,管子,Φ114.3×6.02,A106 Gr.B," + std::string(metres) + ",米,150LB 对焊");

    const std::string trimmed = PlainRoute({true, false}, 0, 3000) +
                                "LINE\n2000,-300\n2000,300\n\nTRIM\n2000,300\n\n2500," +
                                std::to_string(kHalf) + "\n\n";
    auto before = Run(trimmed, "before.dxf");
    ASSERT_EQ(before.exitCode, 0) << before.output;
    auto refused = Run(trimmed + "charu\n1000,0\nESC\n", "after.dxf");
    ASSERT_EQ(refused.exitCode, 0) << refused.output;
    EXPECT_NE(refused.output.find("管道已被编辑, 其线条不再是一段直管, 不能在其上插入管件"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(Entities(dir_ / "after.dxf"), Entities(dir_ / "before.dxf"));
}

// The menu's item starts it.
TEST_F(Charu, TheMenuItemStartsIt) {
    auto r = Run(PlainRoute({}, 0, 3000) + "velmo\nmenupick velmo.POP1.ID_Charu\n1000,0\n" +
                     Choose("蝶阀", "") + List("m.csv"),
                 "m.dxf");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Has(CsvRows(dir_ / "m.csv"), "6,蝶阀,DN100,A216 WCB,1,个,150LB 法兰连接"))
        << r.output;
}

}  // namespace
