// Pipe legs edited after they were drawn: the material list counts the
// pipe their lines now cover, and names a leg whose lines no longer read as
// one.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "takeoff/leg_length.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;
using kelda::LegLengthOfLines;
using kelda::LegLine;

namespace {

LegLine Line(double x0, double y0, double x1, double y1, bool centre = false) {
    LegLine l;
    l.centre = centre;
    l.from = {x0, y0, 0};
    l.to = {x1, y1, 0};
    return l;
}
LegLine Centre(double x0, double y0, double x1, double y1) { return Line(x0, y0, x1, y1, true); }

/// The three lines of a double line leg along x from a to b, walls h off.
std::vector<LegLine> DoubleLeg(double a, double b, double h) {
    return {Line(a, h, b, h), Line(a, -h, b, -h), Centre(a, 0, b, 0)};
}
std::vector<LegLine> operator+(std::vector<LegLine> a, const std::vector<LegLine>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The length the lines of a leg give, from the stretches they cover.
TEST(LegLength, IsWhatItsLinesCover) {
    struct Case {
        const char* what;
        int lineType;
        std::vector<LegLine> lines;
        std::optional<double> length;
    };
    const double h = 57.15;
    const std::vector<Case> cases = {
        {"single line as drawn", 1, {Line(0, 0, 2848, 0)}, 2848},
        {"drawn the other way round", 1, {Line(2848, 0, 0, 0)}, 2848},
        {"along a slant", 1, {Line(0, 0, 300, 400)}, 500},
        {"broken: the gap is no pipe", 1, {Line(0, 0, 1000, 0), Line(1500, 0, 2848, 0)}, 2348},
        {"split where it was picked", 1, {Line(0, 0, 1000, 0), Line(1000, 0, 2848, 0)}, 2848},
        {"pieces over each other count once",
         1,
         {Line(0, 0, 1000, 0), Line(500, 0, 2000, 0)},
         2000},
        {"a piece of no length", 1, {Line(0, 0, 1000, 0), Line(1500, 0, 1500, 0)}, 1000},
        {"a piece turned aside", 1, {Line(0, 0, 1000, 0), Line(1000, 0, 2000, 10)}, std::nullopt},
        {"a piece moved off the line",
         1,
         {Line(0, 0, 1000, 0), Line(1500, 1, 2000, 1)},
         std::nullopt},
        {"a leg of no length", 1, {Line(5, 5, 5, 5)}, 0},
        {"nothing left", 1, {}, std::nullopt},
        {"double line as drawn", 2, DoubleLeg(0, 2848, h), 2848},
        // The walls are drawn at 1.5708 and 4.7124 radians from the centre
        // line: 610 from it their ends stand 0.0022 and 0.0067 along it.
        {"double line of a wide bore as drawn",
         2,
         {Line(-0.0022, 610, 2848 - 0.0022, 610), Line(0.0067, -610, 2848 + 0.0067, -610),
          Centre(0, 0, 2848, 0)},
         2848},
        {"a wall's end 1 along the centre line's",
         2,
         {Line(1, h, 2848, h), Line(0, -h, 2848, -h), Centre(0, 0, 2848, 0)},
         std::nullopt},
        {"double line broken in all three lines", 2,
         DoubleLeg(0, 1000, h) + DoubleLeg(1500, 2848, h), 2348},
        {"double line trimmed in all three lines", 2, DoubleLeg(0, 2000, h), 2000},
        {"one wall trimmed and not the other",
         2,
         {Line(0, h, 2000, h), Line(0, -h, 2848, -h), Centre(0, 0, 2848, 0)},
         std::nullopt},
        {"the centre line broken alone",
         2,
         {Line(0, h, 2848, h), Line(0, -h, 2848, -h), Centre(0, 0, 1000, 0),
          Centre(1500, 0, 2848, 0)},
         std::nullopt},
        {"a wall erased", 2, {Line(0, h, 2848, h), Centre(0, 0, 2848, 0)}, std::nullopt},
        {"the centre line erased", 2, {Line(0, h, 2848, h), Line(0, -h, 2848, -h)}, std::nullopt},
        {"a wall nearer than the other",
         2,
         {Line(0, h, 2848, h), Line(0, -40, 2848, -40), Centre(0, 0, 2848, 0)},
         std::nullopt},
        {"a wall askew",
         2,
         {Line(0, h, 2848, h + 5), Line(0, -h, 2848, -h), Centre(0, 0, 2848, 0)},
         std::nullopt},
        {"both walls on one side",
         2,
         {Line(0, h, 2848, h), Line(0, 2 * h, 2848, 2 * h), Centre(0, 0, 2848, 0)},
         std::nullopt},
        {"a wall on the centre line",
         2,
         {Line(0, h, 2848, h), Line(0, 0, 2848, 0), Centre(0, 0, 2848, 0)},
         std::nullopt},
        // Stretched sideways at one end: the walls stay parallel to the new
        // centre line but no longer a half width from it.
        {"stretched sideways",
         2,
         {Line(0, h, 2848, 500 + h), Line(0, -h, 2848, 500 - h), Centre(0, 0, 2848, 500)},
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = LegLengthOfLines(c.lineType, c.lines);
        ASSERT_EQ(got.has_value(), c.length.has_value()) << c.what;
        if (c.length) {
            EXPECT_NEAR(*got, *c.length, 1e-9) << c.what;
        }
    }
}

std::string Metres(double mm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", mm / 1000.0);
    return text;
}

std::string Pt(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g\n", x, y);
    return text;
}

/// The quantity of the list's pipe row, or "" when it has none.
std::string PipeMetres(const fs::path& csv) {
    for (const auto& line : readLines(csv)) {
        if (line.find(",管子,") == std::string::npos) continue;
        // 序号,名称,规格,材料,数量,...
        std::size_t at = 0;
        for (int i = 0; i < 4; ++i) at = line.find(',', at) + 1;
        return line.substr(at, line.find(',', at) - at);
    }
    return "";
}

class EditedLegs : public HostFolderTest {
protected:
    RunResult List(const std::string& script, const std::string& csv) {
        return run(script + "cailiao\n0,-5000\n", {"--bom", (dir_ / csv).string()});
    }
};

/// A DN100 150LB route from 0,0 east to a bend at 3000,0 turning north
/// (where it ends), single or double line, and a line across its leg at
/// x = 2000 for TRIM to cut at.
std::string Route(bool doubleLine) {
    std::string route = "KELDA\nselect 17003 100\n";
    if (doubleLine) route += "click 17032\n";
    return route + "click 17000\ntype 17067 50\nclick 1\n0,0\n3000,0\n3000,2000\nESC\n" +
           "LINE\n2000,-300\n2000,300\n\n";
}
// Its leg runs from 0,0 to the elbow at 3000 - 152, the route's only pipe.
// A double line leg has walls 57.15
// either side of its centre line.
constexpr double kFirst = 3000 - 152, kHalf = 57.15;

// Each edit changes the leg; the pipe expected after it is worked out
// from what the edit's prompts mean. TRIM, EXTEND and BREAK take one line at a
// time: on a double line leg they are made on each of its three lines.
TEST_F(EditedLegs, TheListFollowsTheLinesOfTrimmedBrokenStretchedAndScaledLegs) {
    struct Case {
        const char* what;
        std::function<std::string(double y)> edit;  // of the leg's line at y
        bool eachLine;                              // made on each line
        double pipe;                                // after it, in millimetres
    };
    const std::vector<Case> cases = {
        {"BREAK from 1000 to 1500", [](double y) { return "BREAK\n" + Pt(1000, y) + Pt(1500, y); },
         true, kFirst - 500},
        {"BREAK at one point: a split, nothing lost",
         [](double y) { return "BREAK\n" + Pt(1000, y) + "@\n"; }, true, kFirst},
        {"TRIM at x = 2000, the east side picked",
         [](double y) { return "TRIM\n2000,300\n\n" + Pt(2500, y) + "\n"; }, true, 2000},
        {"EXTEND of the start to a line at x = -700",
         [](double y) {
             return "LINE\n-700,-300\n-700,300\n\nEXTEND\n-700,300\n\n" + Pt(200, y) + "\n";
         },
         true, kFirst + 700},
        {"STRETCH of the leg's start 1000 to the west",
         [](double) { return std::string("STRETCH\nC\n100,200\n-100,-200\n\n0,0\n-1000,0\n"); },
         false, kFirst + 1000},
        {"SCALE of everything by 2 about the start",
         [](double) { return std::string("SCALE\nALL\n\n0,0\n2\n"); }, false, 2 * (kFirst)},
        {"ROTATE of everything by 30 degrees",
         [](double) { return std::string("ROTATE\nALL\n\n0,0\n30\n"); }, false, kFirst},
    };
    for (const bool doubleLine : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (doubleLine ? " 双线" : " 单线"));
            std::string edit;
            if (c.eachLine && doubleLine)
                for (const double y : {kHalf, 0.0, -kHalf}) edit += c.edit(y);
            else
                edit = c.edit(0);
            const auto r = List(Route(doubleLine) + edit, "list.csv");
            ASSERT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(PipeMetres(dir_ / "list.csv"), Metres(c.pipe)) << r.output;
            EXPECT_EQ(r.output.find("管道已被编辑"), std::string::npos) << r.output;
        }
}

// A single line leg's end dragged by its grip is a longer leg; a double
// line leg whose walls no longer run beside its centre line is named and
// counted at the length it was drawn with, until U takes the edit back.
TEST_F(EditedLegs, ALegThatNoLongerReadsAsOneIsNamedAndKeepsItsLength) {
    const auto grip = List(Route(false) + "pick 1000,0\npick 0,0\n-500,0\n", "grip.csv");
    ASSERT_EQ(grip.exitCode, 0) << grip.output;
    EXPECT_EQ(PipeMetres(dir_ / "grip.csv"), Metres(kFirst + 500)) << grip.output;

    const std::string said = "管道已被编辑 (图元 ";
    const std::string counted =
        "), 其线条不再是一段直管, 材料表按原长度 " + Metres(kFirst) + " 米计入。";
    struct Case {
        const char* what;
        std::string edit;
    };
    const std::vector<Case> cases = {
        {"one wall trimmed", "TRIM\n2000,300\n\n" + Pt(2500, kHalf) + "\n"},
        {"one wall broken", "BREAK\n" + Pt(1000, -kHalf) + Pt(1500, -kHalf)},
        {"the centre line's end dragged", "pick 1000,0\npick 0,0\n-500,0\n"},
        {"a wall erased", "ERASE\n" + Pt(1000, kHalf) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = List(Route(true) + c.edit, "edited.csv");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto at = r.output.find(said);
        ASSERT_NE(at, std::string::npos) << r.output;
        EXPECT_NE(r.output.find(counted, at), std::string::npos) << r.output;
        EXPECT_EQ(PipeMetres(dir_ / "edited.csv"), Metres(kFirst)) << r.output;

        const auto undone = List(Route(true) + c.edit + "U\n", "undone.csv");
        ASSERT_EQ(undone.exitCode, 0) << undone.output;
        EXPECT_EQ(undone.output.find(said), std::string::npos) << undone.output;
        EXPECT_EQ(PipeMetres(dir_ / "undone.csv"), Metres(kFirst));
    }
}

// The pieces of a broken leg stay its lines in the saved file.
TEST_F(EditedLegs, ABrokenLegListsTheSameOnceSavedAndOpened) {
    const std::string edit = "BREAK\n" + Pt(1000, 0) + Pt(1500, 0);
    auto r = run(Route(false) + edit, {"--save", (dir_ / "broken.dxf").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = run("cailiao\n0,-5000\n",
            {"--open", (dir_ / "broken.dxf").string(), "--bom", (dir_ / "list.csv").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(PipeMetres(dir_ / "list.csv"), Metres(kFirst - 500)) << r.output;
}

}  // namespace
