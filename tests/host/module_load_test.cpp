// Modules listed in acad.rx are loaded at start and their commands run from
// a script; a missing or broken module gives a message and the host goes on.
#include <gtest/gtest.h>

#include "acad/win32.h"
#include "acdxf/dxf.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

TEST(Modules, ListedModuleLoadsAndItsCommandRuns) {
    TempDir dir;
    writeFile(dir / "acad.rx", std::string(KELDA_TEST_MODULE) + "\n" +
                                   (dir / "missing.arx").string() + "\n" +
                                   (dir / "garbage.arx").string() + "\n");
    writeFile(dir / "garbage.arx", "not a module at all");
    auto r = runCadhost(
        "TESTFAIL\nTESTLINE\n",
        {"--program-dir", dir.path().string(), "--save", (dir / "out.dxf").string()}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Cannot load module " + (dir / "missing.arx").string()),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("garbage.arx"), std::string::npos);
    // A command that fails inside its module ends; the host goes on.
    EXPECT_NE(r.output.find("Command TESTFAIL failed: out of pipe"), std::string::npos);
    ASSERT_EQ(r.journal.size(), 1u);
    EXPECT_EQ(r.journal[0], "\"LINE\" (0.0000,0.0000) (10.0000,0.0000) \"\"");
    auto d = host::readDxf((dir / "out.dxf").string());
    EXPECT_EQ(d->entities().size(), 1u);
}

TEST(Modules, ScriptErrorStopsTheRunButKeepsTheDrawing) {
    TempDir dir;
    auto r = runCadhost(
        "LINE\n0,0\n5,5\n\nLINE\n0,0\nnot a point\n",
        {"--program-dir", dir.path().string(), "--save", (dir / "kept.dxf").string()}, dir.path());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("line 7"), std::string::npos) << r.output;
    auto d = host::readDxf((dir / "kept.dxf").string());
    EXPECT_EQ(d->entities().size(), 1u);
}

TEST(Modules, FileNamesMatchWithoutRegardToCase) {
    TempDir dir;
    writeFile(dir / "velmo" / "150lb.txt", "x");
    EXPECT_EQ(ResolvePathNoCase((dir / "VELMO" / "150LB.txt").string()),
              (dir / "velmo" / "150lb.txt").string());
    EXPECT_TRUE(OpenFile((dir / "Velmo" / "150Lb.TXT").string(), "r"));
    EXPECT_FALSE(OpenFile((dir / "velmo" / "300lb.txt").string(), "r"));
}

}  // namespace
