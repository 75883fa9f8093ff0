// The add-on's commands under the host's editing: a whole route or a new
// sheet is one undo step, and a route can start on a snapped point.
#include <gtest/gtest.h>

#include "host/dxf.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const std::string kRoute =
    "KELDA\nselect 17003 100\nselect 17076 法兰\nclick 17000\ntype 17067 100\nclick 1\n"
    "0,0\n2000,0\n2000,1000\n2000,1500\n3000,1500\n3000,1500\n4000,1500\n"
    "3000,0\n3000,1500\n4000,0\n4000,-1000\nESC\n";

class RouteEditing : public ::testing::Test {
protected:
    void SetUp() override { hostDir_ = makeHostFolder(dir_.path()); }
    RunResult run(const std::string& script, const fs::path& save) {
        return runCadhost(script, {"--program-dir", hostDir_.string(), "--save", save.string()},
                          dir_.path());
    }
    TempDir dir_;
    fs::path hostDir_;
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
                     "KELDA\nselect 17003 100\nclick 17000\n_end pick 4002,4846\n5000,4000\nESC\n"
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

TEST_F(RouteEditing, ANewSheetIsOneStep) {
    const fs::path plan = dir_ / "plan.dwg";
    const fs::path out = dir_ / "n.dxf";
    auto r = run("newdwg\nclick 17058\nfile " + plan.string() +
                     "\ntype 17067 50\nselect 17003 A3\nclick 17004\nU\n",
                 out);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto d = host::readDxf(out.string());
    EXPECT_TRUE(d->entities().empty());
    EXPECT_TRUE(d->blocks().empty() || d->findBlock("a3") == nullptr);
}

}  // namespace
