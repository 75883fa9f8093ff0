// The annotation commands on drawn routes: where labels, arrows and
// elevation marks stand (worked out here from the sizes on paper and the
// dimension file's DN100 row), and the title block filled and filled again.
#include "annotation/annotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <variant>

#include "acdxf/dxf.h"
#include "dialog_script.h"
#include "resources/resource.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace kelda;

namespace {

constexpr double kPi = std::numbers::pi;
// 150LB DN100: half the outside diameter (col 2) and the elbow's centre to
// end (col 3), by which a leg stops short of its turn.
constexpr double kHalfOD = 114.3 / 2;
constexpr double kElbow = 152;

struct Pt {
    double x, y;
};
Pt Polar(Pt p, double a, double d) { return {p.x + d * std::cos(a), p.y + d * std::sin(a)}; }

std::string At(Pt p) {
    char text[96];
    std::snprintf(text, sizeof text, "%.6f,%.6f\n", p.x, p.y);
    return text;
}

class Annotation : public HostFolderTest {
protected:
    /// A route of DN100 150LB at 1:scale from the origin: one leg toward
    /// the angle a, length len, then Esc at the turn's direction.
    std::string route(double scale, int lineType, double a, double len = 3000) {
        std::string s = "KELDA\n" + ui::select(IDC_KELDA_BORE, "100");
        if (lineType == 2) s += ui::click(IDC_KELDA_DOUBLE);
        s += ui::click(IDC_KELDA_START) + ui::type(IDC_INPUTSCALE_SCALE, fmt(scale)) +
             ui::click(IDOK) + "0,0\n" + At(Polar({0, 0}, a, len)) + "ESC\n";
        return s;
    }
    static std::string fmt(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    RunResult draw(const std::string& script) {
        auto r = run(script, {"--save", (dir_ / "out.dxf").string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        saved_ = host::readDxf((dir_ / "out.dxf").string());
        return r;
    }
    std::vector<const host::Entity*> onTextLayer() const {
        std::vector<const host::Entity*> out;
        for (const auto& e : saved_->entities())
            if (e.layer == "kdtext") out.push_back(&e);
        return out;
    }
    std::vector<const host::TextGeom*> texts() const {
        std::vector<const host::TextGeom*> out;
        for (const auto* e : onTextLayer())
            if (const auto* t = host::geomIf<host::TextGeom>(e->geom)) out.push_back(t);
        return out;
    }
    std::vector<const host::LineGeom*> lines() const {
        std::vector<const host::LineGeom*> out;
        for (const auto* e : onTextLayer())
            if (const auto* l = host::geomIf<host::LineGeom>(e->geom)) out.push_back(l);
        return out;
    }
    std::size_t hatches() const {
        std::size_t n = 0;
        for (const auto* e : onTextLayer()) n += host::geomIf<host::HatchGeom>(e->geom) ? 1 : 0;
        return n;
    }
    std::unique_ptr<host::Drawing> saved_;
};

/// Whether a and b are one line either way round.
bool SameLine(const host::LineGeom& l, Pt a, Pt b, double tol = 1e-3) {
    const auto near = [&](const host::Vec3& v, Pt p) {
        return std::abs(v.x - p.x) < tol && std::abs(v.y - p.y) < tol;
    };
    return (near(l.a, a) && near(l.b, b)) || (near(l.a, b) && near(l.b, a));
}

// ------------------------------------------------------------ line labels

TEST_F(Annotation, LabelStandsOnTheLegsMiddleReadingFromTheLeftOrFromBelow) {
    struct Case {
        double scale;
        int lineType;
        double degrees;  // of the leg
        double reads;    // the label's rotation
    };
    const Case cases[] = {
        {50, 1, 0, 0},   {100, 1, 0, 0},     {50, 2, 0, 0},    {100, 2, 180, 0},
        {50, 1, 90, 90}, {100, 2, 90, 90},   {50, 2, 270, 90}, {100, 1, 270, 90},
        {50, 1, 30, 30}, {100, 2, 150, -30}, {50, 2, 210, 30}, {100, 1, 300, -60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "1:" << c.scale << " line type " << c.lineType << " at "
                                        << c.degrees << "°");
        const double a = c.degrees * kPi / 180;
        const double h = c.lineType == 2 ? kHalfOD : 0;
        // Picked on the leg, on a wall of a double line.
        const Pt pick = Polar(Polar({0, 0}, a, 700), a + kPi / 2, h);
        draw(route(c.scale, c.lineType, a) + "guanhao\n" + At(pick) + "P-1001\n");
        const auto t = texts();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0]->text, "P-1001-DN100-150LB");
        EXPECT_NEAR(t[0]->height, 3.5 * c.scale, 1e-9);
        EXPECT_NEAR(t[0]->rotation, c.reads * kPi / 180, 1e-9);
        EXPECT_EQ(t[0]->hAlign, 1);  // centre
        EXPECT_EQ(t[0]->vAlign, 1);  // bottom: clear of the pipe from its lowest point
        // The leg ends an elbow short of the turn; the label stands on its
        // middle, 1 mm on paper beyond the outline, on the side the
        // letters stand up to.
        const Pt mid = Polar({0, 0}, a, (3000 - kElbow) / 2);
        const Pt at = Polar(mid, c.reads * kPi / 180 + kPi / 2, h + 1.0 * c.scale);
        EXPECT_NEAR(t[0]->alignPoint.x, at.x, 1e-3);
        EXPECT_NEAR(t[0]->alignPoint.y, at.y, 1e-3);
    }
}

TEST_F(Annotation, EnterKeepsTheLastLineNumberAndALegIsLabelledOnce) {
    // Two legs: east, then north after the bend.
    const std::string script =
        "KELDA\n" + ui::select(IDC_KELDA_BORE, "100") + ui::click(IDC_KELDA_START) +
        ui::type(IDC_INPUTSCALE_SCALE, "50") + ui::click(IDOK) +
        "0,0\n3000,0\n3000,3000\n3000,3000\n3000,3000\nESC\n"
        "guanhao\n1000,0\nP-1001\nguanhao\n3000,1500\n\nguanhao\n1000,0\nP-1002\n";
    draw(script);
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    // The north leg took P-1001 on Enter; the east leg's label was replaced.
    EXPECT_EQ(t[0]->text, "P-1001-DN100-150LB");
    EXPECT_NEAR(t[0]->rotation, kPi / 2, 1e-9);
    EXPECT_EQ(t[1]->text, "P-1002-DN100-150LB");
    EXPECT_NEAR(t[1]->rotation, 0, 1e-9);
}

TEST_F(Annotation, APickOffALegIsRefusedAndAskedAgainEscEndsSilently) {
    // The bend and the joint mark are no pipe; nothing at all is not either.
    const std::string bend = "KELDA\n" + ui::select(IDC_KELDA_BORE, "100") +
                             ui::click(IDC_KELDA_START) + ui::type(IDC_INPUTSCALE_SCALE, "50") +
                             ui::click(IDOK) + "0,0\n3000,0\n3000,3000\nESC\n";
    // The bend's arc through its middle, then the weld dot at its end.
    auto r = draw(bend + "guanhao\n2955,44\n1000,0\nESC\nliuxiang\n3000,152\nESC\n");
    EXPECT_NE(r.output.find("所选对象不是管道"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("管道号:"), std::string::npos);
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(lines().empty());
    // Once for the bend, once for the joint mark at its end, nothing after Esc.
    std::size_t refusals = 0;
    for (auto at = r.output.find("所选对象不是管道"); at != std::string::npos;
         at = r.output.find("所选对象不是管道", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 2u) << r.output;
}

TEST_F(Annotation, LineNumbersGroupTheMaterialList) {
    // Two legs of 3000 less an elbow at either turn: east 2848, north 2696.
    const std::string script = "KELDA\n" + ui::select(IDC_KELDA_BORE, "100") +
                               ui::click(IDC_KELDA_START) + ui::type(IDC_INPUTSCALE_SCALE, "50") +
                               ui::click(IDOK) +
                               "0,0\n3000,0\n3000,3000\n3000,3000\n6000,3000\nESC\n"
                               "guanhao\n1000,0\nP-1002\nguanhao\n3000,1500\nP-1001\n";
    const fs::path plain = dir_ / "plain.csv", grouped = dir_ / "grouped.csv";
    auto r = run(script + "cailiao\n30000,0\n", {"--bom", plain.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = run(script + "cailiao\n管道号\n30000,0\n", {"--bom", grouped.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto p = readLines(plain), g = readLines(grouped);
    // Without the option the list is as it was: one pipe row of both legs.
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[0], "\xEF\xBB\xBF序号,名称,规格,材料,数量,单位,备注\r");
    EXPECT_EQ(p[1], "1,管子,Φ114.3×6.02,A106 Gr.B,5.5,米,150LB 对焊\r");
    ASSERT_GE(g.size(), 4u);
    EXPECT_EQ(g[0], "\xEF\xBB\xBF序号,管道号,名称,规格,材料,数量,单位,备注\r");
    EXPECT_EQ(g[1], "1,P-1001,管子,Φ114.3×6.02,A106 Gr.B,2.7,米,150LB 对焊\r");
    EXPECT_EQ(g[2], "2,P-1002,管子,Φ114.3×6.02,A106 Gr.B,2.8,米,150LB 对焊\r");
    // The bends belong to no line: after the lines, numbered on.
    for (std::size_t i = 3; i < g.size(); ++i) {
        if (g[i].empty()) continue;
        EXPECT_EQ(g[i].rfind(std::to_string(i) + ",,", 0), 0u) << g[i];
    }
    // The one pipe row became two.
    EXPECT_EQ(g.size(), p.size() + 1);

    // U takes the last label back, and the line number with it.
    const fs::path undone = dir_ / "undone.csv";
    r = run(script + "U\ncailiao\n管道号\n30000,0\n", {"--bom", undone.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto u = readLines(undone);
    ASSERT_GE(u.size(), 3u);
    EXPECT_EQ(u[1], "1,P-1002,管子,Φ114.3×6.02,A106 Gr.B,2.8,米,150LB 对焊\r");
    EXPECT_EQ(u[2], "2,,管子,Φ114.3×6.02,A106 Gr.B,2.7,米,150LB 对焊\r");
}

// A label is one DXF string of at most 255 bytes: a line number whose label
// ("-DN100-150LB" after it, 12 bytes) would be longer is refused at the
// prompt and asked again; one that fits is written whole, in the label and
// in the leg's record, which the list grouped by line number shows.
TEST_F(Annotation, ALineNumberTooLongForItsLabelIsAskedAgain) {
    const auto times = [](const std::string& s, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        const char* what;
        std::string lineNo;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"255 bytes with its label", "P-" + times("1", 241), true},
        {"256 bytes with its label", "P-" + times("1", 242), false},
        {"81 Chinese characters, 243 bytes", times("管", 81), true},
        {"82 Chinese characters, 246 bytes", times("管", 82), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path csv = dir_ / "lines.csv", dxf = dir_ / "out.dxf";
        const std::string again = c.fits ? "" : "P-1\n";
        const auto r = run(route(50, 1, 0) + "guanhao\n1000,0\n" + c.lineNo + "\n" + again +
                               "cailiao\n管道号\n30000,0\n",
                           {"--save", dxf.string(), "--bom", csv.string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        saved_ = host::readDxf(dxf.string());
        const std::string kept = c.fits ? c.lineNo : "P-1";
        EXPECT_EQ(
            r.output.find("管道号太长, 其标注最多 255 个字节, 请重新输入") != std::string::npos,
            !c.fits)
            << r.output;
        const auto t = texts();
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t[0]->text, kept + "-DN100-150LB");
        const auto rows = readLines(csv);
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[1].rfind("1," + kept + ",管子,", 0), 0u) << rows[1];
    }
}

TEST(LineLabel, TextIsLineNumberBoreAndClass) {
    ItemData leg;
    leg.bore = 80;
    leg.pressure = "300LB";
    EXPECT_EQ(LineLabelText("P-2001", leg), "P-2001-DN80-300LB");
}

// ------------------------------------------------------------ flow arrows

TEST_F(Annotation, ArrowPointsWithTheFlowOrAgainstIt) {
    struct Case {
        double scale;
        const char* answer;  // at [正向/反向]
        bool along;
    };
    const Case cases[] = {{50, "", true}, {50, "正向", true}, {100, "反向", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        draw(route(c.scale, 2, 0) + "liuxiang\n" + At({1000, kHalfOD}) + c.answer + "\n");
        const double half = 2.5 * c.scale, w = 0.9 * c.scale;
        const double tip = c.along ? 1000 + half : 1000 - half;
        const double base = c.along ? 1000 - half : 1000 + half;
        const auto l = lines();
        ASSERT_EQ(l.size(), 3u);
        EXPECT_TRUE(SameLine(*l[0], {tip, 0}, {base, w}));
        EXPECT_TRUE(SameLine(*l[1], {base, w}, {base, -w}));
        EXPECT_TRUE(SameLine(*l[2], {base, -w}, {tip, 0}));
        EXPECT_EQ(hatches(), 1u);
    }
}

TEST_F(Annotation, ArrowFollowsTheRouteWhereItsLegWasDrawnBackwards) {
    // A gate valve picked on the first leg: the pipe up to it is drawn
    // from the valve back to the start, but the route flows east.
    draw("KELDA\n" + ui::select(IDC_KELDA_BORE, "100") + ui::click(IDC_KELDA_START) +
         ui::type(IDC_INPUTSCALE_SCALE, "50") + ui::click(IDOK) + "0,0\n\n" +
         ui::select(17003, "闸阀") + ui::click(17004) + "1000,0\n3000,0\n3000,2000\nESC\n" +
         "liuxiang\n400,0\n\n");
    const auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_TRUE(SameLine(*l[0], {525, 0}, {275, 45}));
}

TEST(FlowArrow, StaysOnShortLegsAndNearTheirEnds) {
    // Picked beyond the end: the arrow's base stays on the leg.
    auto p = FlowArrowPoints({0, 0, 0}, {1000, 0, 0}, {1200, 30, 0}, true, 50);
    EXPECT_NEAR(p[0].x, 1000, 1e-9);
    EXPECT_NEAR(p[1].x, 750, 1e-9);
    // A leg shorter than the arrow: centred on it.
    p = FlowArrowPoints({0, 0, 0}, {0, 100, 0}, {0, 90, 0}, false, 50);
    EXPECT_NEAR(p[0].y, 50 - 125, 1e-9);
    EXPECT_NEAR(p[1].y, 50 + 125, 1e-9);
}

// -------------------------------------------------------- elevation marks

TEST(ElevationMark, TextIsMetresToThreeDecimalsWithItsSign) {
    const std::pair<double, const char*> cases[] = {
        {3.5, "EL+3.500"},     {-0.6, "EL-0.600"},     {0, "EL±0.000"},
        {-0.0004, "EL±0.000"}, {12.3456, "EL+12.346"}, {-100, "EL-100.000"},
    };
    for (const auto& [metres, text] : cases) EXPECT_EQ(ElevationText(metres), text) << metres;
}

TEST(ElevationMark, TextOfAHugeElevationIsThatNumberWhole) {
    for (const double metres : {1e300, -1e300, 1e200, -1.5e100}) {
        SCOPED_TRACE(metres);
        const std::string text = ElevationText(metres);
        ASSERT_GT(text.size(), 7u);
        EXPECT_EQ(text.substr(0, 3), metres < 0 ? "EL-" : "EL+");
        EXPECT_EQ(text.substr(text.size() - 4), ".000");
        // Every digit before the point is there: it reads back as the number.
        const double back = std::strtod(text.c_str() + 3, nullptr);
        EXPECT_NEAR(back, std::abs(metres), std::abs(metres) * 1e-15);
    }
}

TEST_F(Annotation, ElevationMarkStandsOnItsPoint) {
    for (const double scale : {50.0, 100.0}) {
        SCOPED_TRACE(scale);
        auto r = draw(route(scale, 1, 0) + "biaogao\n5000,-2000\n-0.6\n");
        const double s = scale;
        const auto t = texts();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0]->text, "EL-0.600");
        EXPECT_NEAR(t[0]->height, 3.5 * s, 1e-9);
        EXPECT_NEAR(t[0]->position.x, 5000 - 3 * s, 1e-6);
        EXPECT_NEAR(t[0]->position.y, -2000 + 4 * s, 1e-6);
        const auto l = lines();
        ASSERT_EQ(l.size(), 4u);
        const Pt tip{5000, -2000}, left{5000 - 3 * s, -2000 + 3 * s}, right{5000 + 3 * s, left.y};
        EXPECT_TRUE(SameLine(*l[0], tip, left));
        EXPECT_TRUE(SameLine(*l[1], left, right));
        EXPECT_TRUE(SameLine(*l[2], right, tip));
        EXPECT_TRUE(SameLine(*l[3], right, {left.x + 20 * s, left.y}));
        EXPECT_EQ(hatches(), 1u);
        EXPECT_NE(r.output.find("标高(m):"), std::string::npos);
    }
}

// A text style of fixed height makes TEXT skip its height prompt: the
// add-on's texts still get their own heights and words, and the user's style
// is current again afterwards.
TEST_F(Annotation, TextsKeepTheirHeightsAndWordsWhateverStyleIsCurrent) {
    const std::string fixedStyle = "STYLE\nbig\n\n500\n\n\n";
    struct Case {
        const char* what;
        std::string script, text;
        std::size_t lines;  // the mark's, on the text layer
    };
    const Case cases[] = {
        {"label", "guanhao\n" + At(Polar({0, 0}, 0, 700)) + "U\n", "U-DN100-150LB", 0},
        {"elevation", "biaogao\n5000,-2000\n-0.6\n", "EL-0.600", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = draw(route(50, 1, 0) + fixedStyle + c.script);
        EXPECT_EQ(r.output.find("Unknown command"), std::string::npos) << r.output;
        const auto t = texts();
        ASSERT_EQ(t.size(), 1u) << r.output;
        EXPECT_EQ(t[0]->text, c.text);
        EXPECT_NEAR(t[0]->height, 3.5 * 50, 1e-9);
        EXPECT_EQ(lines().size(), c.lines);
        const auto style = saved_->headerVar("TEXTSTYLE");
        ASSERT_TRUE(style && std::holds_alternative<std::string>(*style));
        EXPECT_EQ(std::get<std::string>(*style), "big");
    }
}

// ------------------------------------------------------------ title block

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

TEST_F(Annotation, TitleBlockIsFilledCentredInItsCellsAndReplacedOnTheNextRun) {
    const double N = 100;
    // A3: 420 x 297, border 5; the block's 180 x 40 in its lower right corner.
    const double x0 = (420 - 5 - 180) * N, y0 = 5 * N;
    const auto sheet = [&](const char* file) {
        return "newdwg\n" + ui::click(IDC_SETUP_FILE) + "file " + (dir_ / file).string() + "\n" +
               ui::type(IDC_SETUP_SCALE, "100") + ui::select(IDC_SETUP_SHEET, "A3") +
               ui::click(IDC_SETUP_OK);
    };
    const std::string fill =
        "biaotilan\n" + ui::type(IDC_TITLEBLOCK_TITLE, "泵房管道平面图") +
        ui::type(IDC_TITLEBLOCK_NUMBER, "P-01") + ui::type(IDC_TITLEBLOCK_DESIGN, "张三") +
        ui::type(IDC_TITLEBLOCK_DRAWN, "李四") + ui::type(IDC_TITLEBLOCK_CHECKED, "王五") +
        ui::type(IDC_TITLEBLOCK_APPROVED, "赵六") + ui::click(IDOK);
    draw(sheet("first.dwg") + fill);
    struct Cell {
        const char* text;
        double x, y;  // cell centre on paper from the block's corner
    };
    const Cell cells[] = {
        {"泵房管道平面图", 140, 8.25},
        {"P-01", 90, 25},
        {"张三", 40, 25},
        {"李四", 40, 35},
        {"王五", 40, 15},
        {"赵六", 40, 5},
        {"", 90, 15},
        {"1:100", 90, 35},
    };
    auto t = texts();
    ASSERT_EQ(t.size(), std::size(cells));
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::string want = *cells[i].text ? cells[i].text : Today();
        SCOPED_TRACE(want);
        EXPECT_EQ(t[i]->text, want);
        EXPECT_EQ(t[i]->hAlign, 1);
        EXPECT_EQ(t[i]->vAlign, 2);
        EXPECT_NEAR(t[i]->alignPoint.x, x0 + cells[i].x * N, 1e-6);
        EXPECT_NEAR(t[i]->alignPoint.y, y0 + cells[i].y * N, 1e-6);
        EXPECT_LE(t[i]->height, (i == 0 ? 5 : 3.5) * N + 1e-9);
    }
    // Chinese names fill their 40 mm cells at 3.5 mm; the title its 5 mm.
    EXPECT_NEAR(t[0]->height, 5 * N, 1e-9);
    EXPECT_NEAR(t[2]->height, 3.5 * N, 1e-9);

    // Again: the dialog shows what the block holds; a changed name and an
    // emptied one replace the texts; Cancel changes nothing.
    // A line drawn through a cell's text afterwards is not the text's.
    const std::string through =
        "LINE\n" + At({x0 + 30 * N, y0 + 25 * N}) + At({x0 + 50 * N, y0 + 25 * N}) + "\n";
    auto r = draw(sheet("second.dwg") + fill + through + "biaotilan\nshow\n" +
                  ui::type(IDC_TITLEBLOCK_DESIGN, "孙七") + ui::type(IDC_TITLEBLOCK_APPROVED) +
                  ui::click(IDOK) + "biaotilan\n" + ui::type(IDC_TITLEBLOCK_DESIGN, "周八") +
                  ui::click(IDCANCEL));
    EXPECT_NE(r.output.find(ui::listed(IDC_TITLEBLOCK_TITLE, "")), std::string::npos);
    EXPECT_NE(r.output.find("泵房管道平面图"), std::string::npos);
    t = texts();
    std::vector<std::string> now;
    for (const auto* text : t) now.push_back(text->text);
    EXPECT_EQ(now, (std::vector<std::string>{"泵房管道平面图", "P-01", "孙七", "李四", "王五",
                                             Today(), "1:100"}));
    std::size_t kept = 0;
    for (const auto& e : saved_->entities())
        if (const auto* l = host::geomIf<host::LineGeom>(e.geom))
            kept += SameLine(*l, {x0 + 30 * N, y0 + 25 * N}, {x0 + 50 * N, y0 + 25 * N});
    EXPECT_EQ(kept, 1u);
}

// The demo's sheet: its lines labelled, with arrows and elevations, and
// its title block filled.
TEST_F(Annotation, TheDemoLabelsItsLinesAndFillsItsTitleBlock) {
    fs::create_directories(dir_ / "out");
    draw(readFile(fs::path(sourceDir()) / "examples" / "demo.scr"));
    std::vector<std::string> said;
    for (const auto* t : texts()) said.push_back(t->text);
    for (const char* want :
         {"P-1001-DN100-150LB", "P-1002-DN80-150LB", "P-1003-DN100-300LB", "P-1004-DN80-150LB",
          "EL+3.500", "EL-0.600", "泵房工艺管道平面图", "KD-P-001", "1:50"})
        EXPECT_NE(std::find(said.begin(), said.end(), want), said.end()) << want;
    EXPECT_NE(std::find(said.begin(), said.end(), Today()), said.end());
    // Four arrows and two marks, each filled.
    EXPECT_EQ(hatches(), 6u);
}

TEST_F(Annotation, TitleBlockWithoutASheetSaysSo) {
    auto r = draw(route(50, 1, 0) + "biaotilan\n");
    EXPECT_NE(r.output.find("图中没有图框"), std::string::npos);
    EXPECT_EQ(r.output.find(ui::dialog(IDD_TITLEBLOCK)), std::string::npos);
    EXPECT_TRUE(texts().empty());
}

}  // namespace
