// The add-on's frame: command table, menu and shortcut commands, and the
// scale dialog.
#include <gtest/gtest.h>

#include "acdxf/dxf.h"
#include "dialog_script.h"
#include "resources/resource.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace kelda;

namespace {

TEST(Frame, CommandsAreRegisteredInTableOrderAndRemovedOnUnload) {
    ScriptedHost h("");
    ASSERT_TRUE(h.host().loadModule(moduleBuildPath()));
    // The ten of the sample group, then the material list, the annotation
    // commands and the fitting put into a drawn pipe in groups of their own.
    std::vector<std::string> names, groups;
    for (const auto& c : h.host().commands()) {
        EXPECT_EQ(c.globalName, c.localName);
        EXPECT_EQ(c.flags, ACRX_CMD_MODAL);
        EXPECT_NE(c.resource, nullptr);
        names.push_back(c.globalName);
        groups.push_back(c.group);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"KELDA", "de", "dd", "shoulun", "nozzledlg", "wvessel",
                                        "exchange", "velmo", "unvelmo", "newdwg", "cailiao",
                                        "guanhao", "liuxiang", "biaogao", "biaotilan", "charu"}));
    std::vector<std::string> expectedGroups(10, "KELDA_SAMPLE");
    expectedGroups.push_back("KELDA_TAKEOFF");
    expectedGroups.insert(expectedGroups.end(), 4, "KELDA_ANNOTATION");
    expectedGroups.push_back("KELDA_EDIT");
    EXPECT_EQ(groups, expectedGroups);
    ASSERT_EQ(h.host().modules().size(), 1u);
    EXPECT_FALSE(h.host().modules()[0].locked);
    EXPECT_TRUE(h.host().modules()[0].mdiAware);
    h.host().unloadModules();
    EXPECT_TRUE(h.host().commands().empty());
}

using FrameRun = HostFolderTest;

TEST_F(FrameRun, VelmoLoadsTheMenuQuietlyAndRestoresCommandEcho) {
    auto r = run("velmo\nvelmo\nunvelmo\nLINE\n0,0\n1,1\n\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Twice: the same host command again; the second load is refused by the host.
    EXPECT_EQ(r.journal[0], "\"MENULOAD\" \"velmo\"");
    EXPECT_EQ(r.journal[1], "\"MENULOAD\" \"velmo\"");
    EXPECT_NE(r.output.find("Menu group \"velmo\" loaded"), std::string::npos);
    EXPECT_NE(r.output.find("Menu group \"velmo\" is already loaded."), std::string::npos);
    // Nothing echoed while CMDECHO was 0 ...
    EXPECT_EQ(r.output.find("Enter name of menu file to load"), std::string::npos);
    // ... and the user's echo is back afterwards (LINE typed by the user echoes anyway).
    EXPECT_EQ(r.output.find("Menu command failed"), std::string::npos) << r.output;
}

TEST_F(FrameRun, MenuCommandsAddressTheLoadedMenu) {
    ScriptedHost h("velmo\nunvelmo\n", (hostDir_ / "acad.exe").string());
    ASSERT_TRUE(h.host().loadModule(moduleBuildPath()));
    h.host().run();
    const auto& m = h.host().menus();
    ASSERT_EQ(m.bar().size(), 2u);
    EXPECT_EQ(m.bar()[0].position, 22);
    EXPECT_EQ(m.bar()[0].section, "POP1");
    EXPECT_EQ(m.bar()[1].position, 23);
    for (const char* id : {"ID_Pipe", "ID_Handwheel", "ID_Nozzle", "ID_Wvessel", "ID_Exchange"}) {
        const auto* item = m.findItem("velmo", id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->greyed) << id;
    }
    EXPECT_EQ(h.host().cmdecho(), 1);
    // Every menu item starts one of the add-on's commands.
    for (const auto& pop : m.groups()[0].pops)
        for (const auto& item : pop.items)
            if (!item.separator) {
                const std::string cmd = item.command.substr(item.command.rfind('C') + 1);
                bool known = false;
                for (const auto& c : h.host().commands()) known = known || c.globalName == cmd;
                EXPECT_TRUE(known) << item.id << " starts " << item.command;
            }
}

// Loaded menus are kept in the user's profile: the next session starts with
// them loaded and on the menu bar where they were, the add-on's velmo loads
// its menu again without a word, and MENUUNLOAD ends it for the sessions
// after. A menu file gone since is named once and dropped.
TEST_F(FrameRun, LoadedMenusComeBackInTheNextSessionUntilUnloaded) {
    const fs::path config = dir_ / "config";
    const auto session = [&](const std::string& script, bool module) {
        host::Host::Options o;
        o.programPath = (hostDir_ / "acad.exe").string();
        o.configFolder = config.string();
        o.keepProfile = true;
        auto h = std::make_unique<host::Host>(
            std::make_unique<host::ScriptInput>("test script", script), o);
        h->restoreMenus();
        if (module) {
            EXPECT_TRUE(h->loadModule(moduleBuildPath()));
        }
        h->run();
        return h;
    };
    {
        auto h = session("velmo\n", true);
        EXPECT_EQ(h->menus().bar().size(), 2u);
        h->unloadModules();
    }
    {
        auto h = session("", false);
        ASSERT_EQ(h->menus().groups().size(), 1u);
        EXPECT_EQ(h->menus().groups()[0].name, "velmo");
        ASSERT_EQ(h->menus().bar().size(), 2u);
        EXPECT_EQ(h->menus().bar()[0].position, 22);
        EXPECT_EQ(h->menus().bar()[1].section, "POP2");
    }
    {
        auto h = session("velmo\n", true);
        EXPECT_EQ(h->transcript().find("already loaded"), std::string::npos) << h->transcript();
        EXPECT_EQ(h->menus().groups().size(), 1u);
        EXPECT_EQ(h->menus().bar().size(), 2u);
        h->unloadModules();
    }
    {
        auto h = session("MENUUNLOAD\nvelmo\n", false);
        EXPECT_TRUE(h->menus().groups().empty());
    }
    {
        auto h = session("", false);
        EXPECT_TRUE(h->menus().groups().empty());
    }
    // A menu loaded from a file that has gone since.
    const fs::path copy = dir_ / "mine.mnu";
    fs::copy_file(hostDir_ / "support" / "velmo.mnu", copy);
    session("MENULOAD\n" + copy.string() + "\n", false);
    fs::remove(copy);
    {
        auto h = session("", false);
        EXPECT_NE(h->transcript().find("The menu " + copy.string() +
                                       " of the last session was not loaded: "),
                  std::string::npos)
            << h->transcript();
        EXPECT_TRUE(h->menus().groups().empty());
    }
    auto h = session("", false);
    EXPECT_EQ(h->transcript().find("was not loaded"), std::string::npos) << h->transcript();
}

TEST_F(FrameRun, ShortFormsStartHostCommandsThatAskTheUser) {
    auto r = run("TEXT\n0,0\n2.5\n0\nold\nde\n0,0\nnew\n\ndd\n0,0\n3,4\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Edit text <old>: new"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Distance = 5.0000"), std::string::npos);
    EXPECT_EQ(r.journal, (std::vector<std::string>{"\"ddedit\"", "\"dist\""}));
}

TEST_F(FrameRun, ScaleDialogRangeAndTheScaleButton) {
    // 比例设置 asks, refuses values out of range, and creates the record.
    auto r = runCadhost(
        "KELDA\n" + ui::click(IDC_KELDA_SCALE) + ui::type(IDC_INPUTSCALE_SCALE, "0.05") +
            ui::click(IDOK) + "ok\n" + ui::type(IDC_INPUTSCALE_SCALE, "2000000") + ui::click(IDOK) +
            "ok\n" + ui::type(IDC_INPUTSCALE_SCALE, "x") + ui::click(IDOK) + "ok\n" +
            ui::type(IDC_INPUTSCALE_SCALE, "0.1") + ui::click(IDOK) +
            "key esc\nkey enter\nrclick\nok\n" + ui::click(IDC_KELDA_SCALE) +
            ui::type(IDC_INPUTSCALE_SCALE, "1000000") + ui::click(IDOK) + ui::click(IDC_KELDA_QUIT),
        {"--program-dir", hostDir_.string(), "--save", (dir_ / "s.dxf").string()}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("请输入 0.1 到 1000000 之间的数。"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("口径里的数据不是数字!"), std::string::npos);
    EXPECT_NE(r.output.find(ui::dialog(IDD_KELDA) + "closes: OK]"), std::string::npos);
    auto d = host::readDxf((dir_ / "s.dxf").string());
    EXPECT_NE(readFile(dir_ / "s.dxf").find("1000000.000000"), std::string::npos);
}

TEST_F(FrameRun, MainDialogOpensWithItsDefaults) {
    auto r =
        run("KELDA\nshow\n" + ui::dropdown(IDC_KELDA_BORE) + "show\n" + ui::click(IDC_KELDA_QUIT));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string& t = r.output;
    EXPECT_NE(t.find(ui::listed(IDC_KELDA_BORE, "list \"\" items [80, 100] sel -1")),
              std::string::npos)
        << t;
    EXPECT_NE(
        t.find(ui::listed(IDC_KELDA_PRESSURE, "list \"150LB\" items [150LB, 300LB, 600LB] sel 0")),
        std::string::npos);
    EXPECT_NE(t.find(ui::listed(IDC_KELDA_COLOR, "list \"紫色(6号色)\"")), std::string::npos);
    EXPECT_NE(t.find(ui::listed(IDC_KELDA_START_FITTING,
                                "list \"\" items [90度弯头(朝上), 90度弯头(朝下), 法兰] sel -1")),
              std::string::npos);
    EXPECT_NE(t.find(ui::listed(IDC_KELDA_BUTT_WELD, "radio \"对焊\" checked")), std::string::npos);
    EXPECT_NE(t.find(ui::listed(IDC_KELDA_SINGLE, "radio \"单线\" checked")), std::string::npos);
    EXPECT_NE(t.find(ui::listed(IDC_KELDA_FLANGED, "radio \"法兰连接\" checked")),
              std::string::npos);
    EXPECT_NE(t.find(ui::listed(IDC_KELDA_START, "button \"开始画管线\" disabled")),
              std::string::npos);
    EXPECT_NE(t.find(ui::listed(IDC_KELDA_BORE, "list \"\" items [100, 80] sel -1")),
              std::string::npos);
}

// bores.txt in the data folder gives the bore list, in its order, at open
// and after every drop-down; a bore without a row is refused when the route
// starts, with the dimension file's message; a faulty file is named with its
// line and leaves the dialog's own list.
TEST_F(FrameRun, TheBoreListComesFromBoresTxtWhenItListsAny) {
    writeFile(hostDir_ / "velmo" / "bores.txt", "# ours\n150\n50\n\n#80\n550\n");
    auto r = run("KELDA\nshow\n" + ui::dropdown(IDC_KELDA_BORE) + "show\n" +
                 ui::select(IDC_KELDA_BORE, "550") + ui::click(IDC_KELDA_START) +
                 ui::type(IDC_INPUTSCALE_SCALE, "50") + ui::click(IDOK) + "ok\n" +
                 ui::click(IDC_KELDA_QUIT));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string listed = ui::listed(IDC_KELDA_BORE, "list \"\" items [150, 50, 550] sel -1");
    const auto first = r.output.find(listed);
    ASSERT_NE(first, std::string::npos) << r.output;
    EXPECT_NE(r.output.find(listed, first + 1), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("当前压力等级里缺少口径550的数据!"), std::string::npos) << r.output;

    writeFile(hostDir_ / "velmo" / "bores.txt", "150\nDN50\n");
    auto bad = run("KELDA\nok\nshow\n" + ui::click(IDC_KELDA_QUIT));
    ASSERT_EQ(bad.exitCode, 0) << bad.output;
    EXPECT_NE(bad.output.find("文件" + (hostDir_ / "velmo" / "bores.txt").string() +
                              "第2行的口径不是数字!"),
              std::string::npos)
        << bad.output;
    EXPECT_NE(bad.output.find(ui::listed(IDC_KELDA_BORE, "list \"\" items [80, 100] sel -1")),
              std::string::npos)
        << bad.output;
}

}  // namespace
