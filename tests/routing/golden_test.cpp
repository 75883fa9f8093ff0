// Whole routes against their recorded journals: every command the add-on
// issues, in order, with its points to four decimals. Set
// KELDA_UPDATE_GOLDEN=1 to record them anew after a deliberate change, and
// review the difference.
#include <gtest/gtest.h>

#include <cstdlib>

#include "acdxf/dxf.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, RouteMatchesItsJournal) {
    const fs::path dir = KELDA_GOLDEN_DIR;
    const std::string name = GetParam();
    TempDir tmp;
    const fs::path hostDir = makeHostFolder(tmp.path());
    auto r = runCadhost(readFile(dir / (name + ".scr")),
                        {"--program-dir", hostDir.string(), "--save", (tmp / "g.dxf").string()},
                        tmp.path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const fs::path golden = dir / (name + ".jnl");
    if (std::getenv("KELDA_UPDATE_GOLDEN")) {
        std::string text;
        for (const auto& l : r.journal) text += l + "\n";
        writeFile(golden, text);
    }
    EXPECT_EQ(r.journal, readLines(golden)) << r.output;

    // Every route ends on layer kdpipe in colour 7, and what it drew is in
    // the saved drawing on the route's two layers.
    auto d = host::readDxf((tmp / "g.dxf").string());
    EXPECT_EQ(d->currentLayer(), "kdpipe");
    EXPECT_EQ(d->currentColor(), 7);
    ASSERT_FALSE(d->entities().empty());
    for (const auto& e : d->entities())
        EXPECT_TRUE(e.layer == "kdpipe" || e.layer == "kdcenter") << e.layer;
}

INSTANTIATE_TEST_SUITE_P(Routes, Golden,
                         ::testing::Values("single_butt_flange", "double_socket_down",
                                           "single_socket_up_elbows", "double_butt_up_start"));

}  // namespace
