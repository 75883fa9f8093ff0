// The handwheel command: the ring, body, wheel bar and stem axis around a
// picked circle or arc, and what ends it early.
#include "equipment/handwheel.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

using Lines = std::vector<std::string>;

/// Draws what prepare issues, runs the handwheel with script, and returns the
/// handwheel's own commands.
Lines DrawWheel(ScriptedHost& h, const std::vector<std::vector<CommandArg>>& prepare) {
    // The preparing commands go through the same host and therefore enter the same journal. Its
    // length is taken after them, and only what follows is returned, so expected lists hold
    // nothing but the handwheel's own output.
    for (const auto& command : prepare) h.host().issueCommand(command);
    const std::size_t before = h.journal().size();
    kelda::DrawHandwheel();
    return Lines(h.journal().begin() + static_cast<std::ptrdiff_t>(before), h.journal().end());
}

// Each case picks a point on the outline and then a direction from its centre. The table fixes how
// the parts scale with the outline's radius r, and where the stem's overhang changes from a fixed
// length to a share of r.
TEST(Handwheel, DrawsRingBodyWheelAndAxis) {
    struct Case {
        const char* what;
        std::vector<CommandArg> outline;
        const char* script;
        Lines expected;
    };
    // For r = 10 the ring has radius 1.8r = 18 and the bar stands 6.5r = 65 from the centre,
    // reaching r to either side. The body lines leave the ring 63 degrees to each side of the
    // direction: 18 cos 63° = 8.1718 and 18 sin 63° = 16.0381. The axis runs from the ring to the
    // larger of 30 and r/3 beyond the bar: r = 89 gives 29.67, so 30 applies, while r = 120 gives
    // 40, hence 785 + 40 = 825.
    const std::vector<Case> cases = {
        {"circle r 10 pointing up: axis overhang held at 30",
         {"circle", ads_point{0, 0, 0}, 10.0},
         "10,0\n0,100\n",
         {"\"circle\" (0.0000,0.0000) 18.0000", "\"LINE\" (-16.0381,8.1718) (0.0000,65.0000) \"\"",
          "\"LINE\" (16.0381,8.1718) (0.0000,65.0000) \"\"",
          "\"LINE\" (-10.0000,65.0000) (10.0000,65.0000) \"\"",
          "\"LINE\" (0.0000,18.0000) (0.0000,95.0000) \"\""}},
        {"circle r 10 pointing right: the bar uses the stored quarter turn",
         {"circle", ads_point{0, 0, 0}, 10.0},
         "0,-10\n200,0\n",
         {"\"circle\" (0.0000,0.0000) 18.0000", "\"LINE\" (8.1718,16.0381) (65.0000,0.0000) \"\"",
          "\"LINE\" (8.1718,-16.0381) (65.0000,0.0000) \"\"",
          "\"LINE\" (65.0000,10.0000) (65.0000,-10.0000) \"\"",
          "\"LINE\" (18.0000,0.0000) (95.0000,0.0000) \"\""}},
        {"r 89: still 30 beyond the bar",
         {"circle", ads_point{5, 5, 0}, 89.0},
         "94,5\n1000,5\n",
         {"\"circle\" (5.0000,5.0000) 160.2000",
          "\"LINE\" (77.7289,147.7394) (583.5000,5.0000) \"\"",
          "\"LINE\" (77.7289,-137.7394) (583.5000,5.0000) \"\"",
          "\"LINE\" (583.4997,94.0000) (583.4997,-84.0000) \"\"",
          "\"LINE\" (165.2000,5.0000) (613.5000,5.0000) \"\""}},
        {"r 120: a third of the radius beyond the bar",
         {"circle", ads_point{5, 5, 0}, 120.0},
         "125,5\n1000,5\n",
         {"\"circle\" (5.0000,5.0000) 216.0000",
          "\"LINE\" (103.0615,197.4577) (785.0000,5.0000) \"\"",
          "\"LINE\" (103.0615,-187.4577) (785.0000,5.0000) \"\"",
          "\"LINE\" (784.9996,125.0000) (784.9996,-115.0000) \"\"",
          "\"LINE\" (221.0000,5.0000) (825.0000,5.0000) \"\""}},
        {"an arc: only its centre and radius count",
         {"arc", ads_point{10, 0, 0}, ads_point{0, 10, 0}, ads_point{-10, 0, 0}},
         "0,10\n200,0\n",
         {"\"circle\" (0.0000,0.0000) 18.0000", "\"LINE\" (8.1718,16.0381) (65.0000,0.0000) \"\"",
          "\"LINE\" (8.1718,-16.0381) (65.0000,0.0000) \"\"",
          "\"LINE\" (65.0000,10.0000) (65.0000,-10.0000) \"\"",
          "\"LINE\" (18.0000,0.0000) (95.0000,0.0000) \"\""}},
    };
    for (const Case& c : cases) {
        ScriptedHost h(c.script);
        EXPECT_EQ(DrawWheel(h, {c.outline}), c.expected) << c.what;
        const std::string& t = h.transcript();
        // The second search starts where the first text was found, so the direction prompt must
        // follow the selection prompt. If the first is missing, the second search starts at npos
        // and fails as well.
        const auto select = t.find("请选择垂直管外径:");
        EXPECT_NE(select, std::string::npos) << t;
        EXPECT_NE(t.find("请选择手轮方向: ", select), std::string::npos) << t;
    }
}

// Makes another layer and colour current beforehand and checks that the handwheel neither changes
// them nor overrides them on what it draws.
TEST(Handwheel, DrawsOnTheCurrentLayerInTheCurrentColour) {
    ScriptedHost h("10,0\n0,100\n");
    const Lines calls = DrawWheel(
        h, {{"LAYER", "M", "valves", ""}, {"color", "3"}, {"circle", ads_point{0, 0, 0}, 10.0}});
    // The LAYER and color commands of the preparation are already cut off by DrawWheel, so a hit
    // here could come only from the handwheel.
    for (const auto& call : calls) {
        EXPECT_EQ(call.find("\"LAYER\""), std::string::npos) << call;
        EXPECT_EQ(call.find("\"color\""), std::string::npos) << call;
    }
    const auto& e = h.drawing().entities();
    // One prepared circle plus the ring, two body lines, bar and axis. The loop starts at 1 to
    // skip the prepared circle.
    ASSERT_EQ(e.size(), 6u);
    for (std::size_t i = 1; i < e.size(); ++i) {
        EXPECT_EQ(e[i].layer, "valves");
        EXPECT_EQ(e[i].color, 3);
    }
}

// Shows at which step each way out takes effect. The ring is drawn between the selection and the
// direction prompt, so leaving at the selection draws nothing, while leaving at the direction
// keeps the ring.
TEST(Handwheel, EndsEarly) {
    struct Case {
        const char* what;
        const char* script;
        Lines expected;
        const char* message;  // on the command line, or ""
    };
    // After a miss the selection is asked for again, which is why that script still needs an Esc.
    // Picking the line ends the command at once, without a second try. Its end at (-20,-30) is
    // well away from the circle of radius 10, so the pick can find only the line.
    const std::vector<Case> cases = {
        {"Esc at the selection", "ESC\n", {}, ""},
        {"Enter at the selection", "\n", {}, ""},
        {"a miss, then Esc", "500,500\nESC\n", {}, "Nothing found."},
        {"a line picked", "-20,-30\n", {}, "选中的实体不是圆弧!"},
        {"Esc at the direction: the ring stays",
         "10,0\nESC\n",
         {"\"circle\" (0.0000,0.0000) 18.0000"},
         ""},
        {"Enter at the direction: the ring stays",
         "10,0\n\n",
         {"\"circle\" (0.0000,0.0000) 18.0000"},
         ""},
    };
    for (const Case& c : cases) {
        ScriptedHost h(c.script);
        const Lines calls =
            DrawWheel(h, {{"LINE", ads_point{-20, -30, 0}, ads_point{-20, 30, 0}, ""},
                          {"circle", ads_point{0, 0, 0}, 10.0}});
        EXPECT_EQ(calls, c.expected) << c.what;
        EXPECT_NE(h.transcript().find(c.message), std::string::npos) << c.what << h.transcript();
    }
}

// Calls the reader directly, without a pick. An entity name is made up of the entity's handle and
// the address of its drawing, so the test builds names by hand, including one that matches no
// entity.
TEST(Handwheel, ArcOrCircleReading) {
    ScriptedHost h("");
    h.host().issueCommand({"circle", ads_point{3, 4, 0}, 7.5});
    h.host().issueCommand({"LINE", ads_point{0, 0, 0}, ads_point{1, 1, 0}, ""});
    const auto& e = h.drawing().entities();
    ASSERT_EQ(e.size(), 2u);
    const std::uint64_t drawing = reinterpret_cast<std::uintptr_t>(&h.drawing());

    // Starts from values that the circle does not have, so that the outputs can match only if the
    // function wrote them.
    ads_point centre{-1, -1, -1};
    double radius = -1;
    EXPECT_EQ(kelda::GetArcOrCircle(ads_name{e[0].handle, drawing}, centre, radius), RTNORM);
    EXPECT_EQ(centre, (ads_point{3, 4, 0}));
    EXPECT_EQ(radius, 7.5);

    // Anything else leaves the outputs alone.
    centre = {-1, -1, -1};
    // Both outputs are set back because the successful call has overwritten them. The two failing
    // calls share one check at the end: a write by either would show there.
    radius = -1;
    EXPECT_EQ(kelda::GetArcOrCircle(ads_name{e[1].handle, drawing}, centre, radius), RTERROR);
    // A handle that no entity in this two-entity drawing has fails in the same way as an entity of
    // the wrong kind.
    EXPECT_EQ(kelda::GetArcOrCircle(ads_name{999999, drawing}, centre, radius), RTERROR);
    EXPECT_EQ(centre, (ads_point{-1, -1, -1}));
    EXPECT_EQ(radius, -1);
}

// Types the circle as a user would and then starts the command by its name. The journal holds just
// the handwheel's five commands, the same as in the first drawing case, and not the typed CIRCLE.
TEST(Handwheel, ThroughTheHostProgram) {
    TempDir dir;
    const fs::path hostDir = makeHostFolder(dir.path());
    const RunResult r = runCadhost("CIRCLE\n0,0\n10\nshoulun\n10,0\n0,100\n",
                                   {"--program-dir", hostDir.string()}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.journal, (Lines{"\"circle\" (0.0000,0.0000) 18.0000",
                                "\"LINE\" (-16.0381,8.1718) (0.0000,65.0000) \"\"",
                                "\"LINE\" (16.0381,8.1718) (0.0000,65.0000) \"\"",
                                "\"LINE\" (-10.0000,65.0000) (10.0000,65.0000) \"\"",
                                "\"LINE\" (0.0000,18.0000) (0.0000,95.0000) \"\""}))
        << r.output;
    EXPECT_NE(r.output.find("请选择手轮方向: "), std::string::npos) << r.output;
}

}  // namespace
