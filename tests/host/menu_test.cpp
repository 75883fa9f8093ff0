// The menu model: loading a menu source, placing pull-down menus and
// greying items, by group name or by a menu's name tag.
#include <gtest/gtest.h>

#include "host/menus.h"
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

    for (const char* bad : {"P22=+other.pop1", "ID_Velmo.ID_None=~", "nonsense", "P22=+velmo"})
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
