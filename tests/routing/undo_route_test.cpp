// The add-on's commands under the host's editing: a whole route or a new
// sheet is one undo step, and a route can start on a snapped point.
#include <gtest/gtest.h>

#include "acdxf/dxf.h"
#include "dialog_script.h"
#include "resources/resource.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace kelda;

namespace {

const std::string kRoute =
    "KELDA\n" + ui::select(IDC_KELDA_BORE, "100") + ui::select(IDC_KELDA_START_FITTING, "法兰") +
    ui::click(IDC_KELDA_START) + ui::type(IDC_INPUTSCALE_SCALE, "100") + ui::click(IDOK) +
    "0,0\n2000,0\n2000,1000\n2000,1500\n3000,1500\n3000,1500\n4000,1500\n"
    "3000,0\n3000,1500\n4000,0\n4000,-1000\nESC\n";

class RouteEditing : public HostFolderTest {
protected:
    RunResult run(const std::string& script, const fs::path& save) {
        return HostFolderTest::run(script, {"--save", save.string()});
    }
};

TEST_F(RouteEditing, UTakesBackAWholeRouteWithItsLayersAndScale) {
    const fs::path out = dir_ / "u.dxf";
    auto r = run(kRoute + "U\n", out);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto d = host::readDxf(out.string());
    EXPECT_TRUE(d->entities().empty());
    EXPECT_EQ(d->findLayer("kdpipe"), nullptr);
    EXPECT_EQ(d->findLayer("kdcenter"), nullptr);
    EXPECT_EQ(d->currentLayer(), "0");
    EXPECT_EQ(d->currentColor(), host::kColorByLayer);
    EXPECT_EQ(d->objects().size(), 1u);  // the scale record went too
}

TEST_F(RouteEditing, EditUndoRedoAndASecondRouteOnASnappedEnd) {
    const fs::path out = dir_ / "e.dxf";
    const fs::path once = dir_ / "once.dxf";
    auto first = run(kRoute, once);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const auto routeOnly = host::readDxf(once.string())->entities().size();

    auto r = run(kRoute +
                     "ERASE\npick 1000,0\n\n"
                     "U\n"
                     "MOVE\nALL\n\n0,0\n0,5000\n"
                     "UNDO\nBack\n"
                     "REDO\n"
                     "KELDA\n" +
                     ui::select(IDC_KELDA_BORE, "100") + ui::click(IDC_KELDA_START) +
                     "_end pick 4002,4846\n5000,4000\nESC\n"
                     "ZOOM\nW\n3000,3000\n6000,5000\n",
                 out);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Everything has been undone"), std::string::npos) << r.output;
    // The second route starts exactly on the end of the moved route's last
    // bend, (4000,-152) before the move.
    // (The first route's commands were issued before the move.)
    bool startsThere = false;
    for (const auto& line : r.journal)
        if (line.find("(4000.0000,4848.0000)") != std::string::npos) startsThere = true;
    EXPECT_TRUE(startsThere) << r.output;
    auto d = host::readDxf(out.string());
    EXPECT_GT(d->entities().size(), routeOnly);
    ASSERT_TRUE(d->view());
    EXPECT_DOUBLE_EQ(d->view()->centre.x, 4500);
    EXPECT_DOUBLE_EQ(d->view()->centre.y, 4000);
}

// The whole session a user has: a route edited, undone and redone, a second
// route on a snapped end, a zoom, QSAVE and OPEN; what is saved is what was
// on screen, and a session that ends with unsaved changes leaves them in a
// recovery file and says where.
TEST_F(RouteEditing, ASessionSavesWhatTheUserSeesAndKeepsWhatIsNotSaved) {
    const fs::path plan = dir_ / "plan.dxf";
    const fs::path seen = dir_ / "seen.dxf";
    const std::string session =
        kRoute +
        "ERASE\npick 1000,0\n\nU\nMOVE\nALL\n\n0,0\n0,5000\nUNDO\nBack\nREDO\n"
        "KELDA\n" +
        ui::select(IDC_KELDA_BORE, "100") + ui::click(IDC_KELDA_START) +
        "_end pick 4002,4846\n5000,4000\nESC\n"
        "ZOOM\nW\n3000,3000\n6000,5000\n";
    // What the user sees at the end of the session, saved by --save.
    auto shown = run(session, seen);
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    auto r = runCadhost(session + "QSAVE\n" + plan.string() + "\nOPEN\n" + plan.string() +
                            "\nLINE\n0,0\n100,100\n\n",
                        {"--program-dir", hostDir_.string()}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto saved = host::readDxf(plan.string());
    auto expected = host::readDxf(seen.string());
    ASSERT_EQ(saved->entities().size(), expected->entities().size());
    for (std::size_t i = 0; i < saved->entities().size(); ++i)
        EXPECT_STREQ(host::entityTypeName(saved->entities()[i]),
                     host::entityTypeName(expected->entities()[i]));
    ASSERT_TRUE(saved->view());
    EXPECT_DOUBLE_EQ(saved->view()->centre.x, 4500);
    // The line drawn after OPEN was not saved: it is in a recovery file.
    std::vector<fs::path> recovered;
    for (const auto& e : fs::directory_iterator(stateFolder(dir_.path())))
        if (e.path().filename().string().find("-recovery-") != std::string::npos)
            recovered.push_back(e.path());
    ASSERT_EQ(recovered.size(), 1u) << r.output;
    EXPECT_NE(r.output.find(recovered[0].string()), std::string::npos) << r.output;
    EXPECT_EQ(host::readDxf(recovered[0].string())->entities().size(),
              saved->entities().size() + 1);
}

TEST_F(RouteEditing, ANewSheetIsOneStep) {
    const fs::path plan = dir_ / "plan.dwg";
    const fs::path out = dir_ / "n.dxf";
    auto r = run("newdwg\n" + ui::click(IDC_SETUP_FILE) + "file " + plan.string() + "\n" +
                     ui::type(IDC_INPUTSCALE_SCALE, "50") + ui::select(IDC_SETUP_SHEET, "A3") +
                     ui::click(IDC_SETUP_OK) + "U\n",
                 out);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto d = host::readDxf(out.string());
    EXPECT_TRUE(d->entities().empty());
    EXPECT_TRUE(d->blocks().empty() || d->findBlock("a3") == nullptr);
}

}  // namespace
