// The menu model: loading a menu source, placing pull-down menus and
// greying items, by group name or by a menu's name tag.
#include <gtest/gtest.h>

#include "achost/host.h"
#include "achost/menus.h"
#include "test_support.h"

namespace {

const char* kMenu =
    "// comment\n***MENUGROUP=velmo\n***POP1\n**ID_Velmo\nID_Velmo [Pipe]\n"
    "ID_Pipe [Route...]^C^CKELDA\n[--]\n***POP2\n**ID_Equip\nID_Equip [Equipment]\n"
    "ID_Nozzle [Nozzle]^C^Cnozzledlg\n";

TEST(Menus, ParsePlaceAndGrey) {
    std::string error;
    auto group = host::MenuModel::parse(kMenu, "velmo.mnu", &error);
    ASSERT_TRUE(group) << error;
    EXPECT_EQ(group->name, "velmo");
    ASSERT_EQ(group->pops.size(), 2u);
    EXPECT_EQ(group->pops[0].nameTag, "ID_Velmo");
    EXPECT_EQ(group->pops[0].title, "Pipe");
    ASSERT_EQ(group->pops[0].items.size(), 2u);
    EXPECT_TRUE(group->pops[0].items[1].separator);

    host::MenuModel m;
    ASSERT_TRUE(m.load(*group));
    EXPECT_FALSE(m.load(*group));  // loaded already
    EXPECT_TRUE(m.apply("P22=+velmo.pop1", &error)) << error;
    EXPECT_TRUE(m.apply("P23=+velmo.pop2", &error)) << error;
    ASSERT_EQ(m.bar().size(), 2u);
    EXPECT_EQ(m.bar()[1].section, "POP2");
    // Applying again replaces, never doubles.
    EXPECT_TRUE(m.apply("P22=+velmo.pop1", &error));
    EXPECT_EQ(m.bar().size(), 2u);

    // The name tag of the first menu addresses items of the whole group.
    EXPECT_TRUE(m.apply("ID_Velmo.ID_Pipe=~", &error)) << error;
    EXPECT_TRUE(m.apply("ID_Velmo.ID_Nozzle=~", &error)) << error;
    EXPECT_TRUE(m.findItem("velmo", "ID_Pipe")->greyed);
    EXPECT_TRUE(m.findItem("velmo", "ID_Nozzle")->greyed);
    EXPECT_TRUE(m.apply("velmo.ID_Pipe=", &error));
    EXPECT_FALSE(m.findItem("velmo", "ID_Pipe")->greyed);

    for (const char* bad : {"P22=+other.pop1", "ID_Velmo.ID_None=~", "nonsense", "P22=+velmo",
                            "P0=+velmo.pop1", "P99999999999999999999=+velmo.pop1"})
        EXPECT_FALSE(m.apply(bad, &error)) << bad;
}

TEST(Menus, MenuSourceWithoutGroupIsRefused) {
    std::string error;
    EXPECT_FALSE(host::MenuModel::parse("***POP1\nID_A [A]\n", "x.mnu", &error));
    EXPECT_FALSE(
        host::MenuModel::parse("***MENUGROUP=x\n***POP1\nID_A no label\n", "x.mnu", &error));
}

TEST(Menus, FolderGivenAsMenuFileIsNamedAsSuch) {
    testing_support::TempDir dir;
    const auto folder = dir / "support" / "velmo.mnu";
    std::filesystem::create_directories(folder);
    // Named with its folder, and found on the search path by the group name.
    for (const std::string& name : {folder.string(), std::string("velmo")}) {
        testing_support::ScriptedHost h("", (dir / "acad.exe").string());
        EXPECT_EQ(h.host().issueCommand({"MENULOAD", name}), RTERROR);
        EXPECT_NE(h.transcript().find("Menu file \"" + folder.string() +
                                      "\" is a folder, not a menu file."),
                  std::string::npos)
            << name << h.transcript();
    }
}

}  // namespace

namespace {

// A menu pick in a script: by group, menu and item or by label; it cancels
// what is going on and types the item's macro; greyed items do nothing.
// The toggles of F8 and F3 act at any prompt.
const char* kDrawMenu =
    "***MENUGROUP=t\n***POP1\n**ID_T\nID_T [&Draw]\n"
    "ID_Line [Base &line...]^C^CLINE;0,0;10,0;;\nID_Off [Off]^C^CLINE;0,0;0,9;;\n";

struct MenuRun {
    std::string transcript;
    std::vector<std::pair<double, double>> lineEnds;  // end point of each line
    int orthomode = -1;
    int osmode = -1;
    std::string error;  // of a script that stopped
};

MenuRun runWithMenu(const std::string& script) {
    testing_support::ScriptedHost h(script);
    std::string error;
    auto group = host::MenuModel::parse(kDrawMenu, "t.mnu", &error);
    EXPECT_TRUE(group) << error;
    h.host().menus().load(*group);
    EXPECT_TRUE(h.host().menus().apply("P5=+t.POP1", &error)) << error;
    EXPECT_TRUE(h.host().menus().apply("t.ID_Off=~", &error)) << error;
    MenuRun r;
    try {
        h.host().run();
    } catch (const host::ScriptError& e) {
        r.error = e.what();
    }
    r.transcript = h.transcript();
    for (const auto& e : h.drawing().entities())
        if (const auto* l = std::get_if<host::LineGeom>(&e.geom))
            r.lineEnds.emplace_back(l->b.x, l->b.y);
    resbuf rb;
    if (h.host().getVar("ORTHOMODE", rb)) r.orthomode = rb.resval.rint;
    if (h.host().getVar("OSMODE", rb)) r.osmode = rb.resval.rint;
    return r;
}

TEST(MenuPick, ChosenItemsRunTheirMacro) {
    const struct {
        const char* script;
        std::size_t lines;
    } cases[] = {
        {"menupick t.POP1.ID_Line\n", 1},
        {"menupick t.ID_T.id_line\n", 1},        // the menu by its name tag, any case
        {"menupick t.Draw.ID_Line\n", 1},        // the menu by its title
        {"menupick Base line\n", 1},             // the label as shown
        {"menupick Base &line...\n", 1},         // the label as written
        {"LINE\n5,5\nmenupick Base line\n", 1},  // a command going on is cancelled
        {"menupick Off\n", 0},                   // greyed: nothing
    };
    for (const auto& c : cases) {
        const MenuRun r = runWithMenu(c.script);
        EXPECT_TRUE(r.error.empty()) << c.script << r.error;
        ASSERT_EQ(r.lineEnds.size(), c.lines) << c.script << r.transcript;
        if (c.lines) {
            EXPECT_DOUBLE_EQ(r.lineEnds[0].first, 10.0) << c.script;
            EXPECT_DOUBLE_EQ(r.lineEnds[0].second, 0.0) << c.script;
        }
    }
    EXPECT_NE(runWithMenu("menupick Off\n").transcript.find("not available"), std::string::npos);
}

TEST(MenuPick, UnknownItemStopsAScriptWithItsName) {
    for (const char* script :
         {"menupick t.POP1.ID_None\n", "menupick Nothing\n", "menupick t.POP9.ID_Line\n"}) {
        const MenuRun r = runWithMenu(script);
        EXPECT_NE(r.error.find("no menu item"), std::string::npos) << script << r.error;
        EXPECT_TRUE(r.lineEnds.empty());
    }
}

TEST(MenuPick, FunctionKeyWordsToggleOrthoAndSnapAtAnyPrompt) {
    // Ortho turned on between the two points of a line bends the pick.
    MenuRun r = runWithMenu("LINE\n0,0\n<F8>\npick 10,3\n\n");
    EXPECT_EQ(r.orthomode, 1);
    ASSERT_EQ(r.lineEnds.size(), 1u) << r.transcript;
    EXPECT_DOUBLE_EQ(r.lineEnds[0].first, 10.0);
    EXPECT_DOUBLE_EQ(r.lineEnds[0].second, 0.0);
    EXPECT_NE(r.transcript.find("<Ortho on>"), std::string::npos);
    r = runWithMenu("<f8>\n<F8>\nOSMODE\n1\n<F3>\n");
    EXPECT_EQ(r.orthomode, 0);
    EXPECT_EQ(r.osmode, 1 | 16384);  // suspended, not lost
    r = runWithMenu("OSMODE\n1\n<F3>\n<F3>\n");
    EXPECT_EQ(r.osmode, 1);
}

}  // namespace
