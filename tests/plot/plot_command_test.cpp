// The PLOT command at the host's command line: its prompts, the plot-style
// table beside the host, and what it reports.
#include "host/plot_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/host.h"

namespace fs = std::filesystem;

namespace {

class PlotCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kelda-plot-command-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    /// Runs the script on a host in dir_ with one line drawn; the transcript.
    std::string run(const std::string& script) {
        host::Host::Options options;
        options.programPath = (dir_ / "cadhost").string();
        host::Host h(std::make_unique<host::ScriptInput>("test", script), options);
        h.runCommandLine("LINE");
        try {
            h.run();
        } catch (const host::ScriptError&) {
        }
        return h.transcript();
    }

    fs::path dir_;
};

TEST_F(PlotCommand, PlotsTheExtentsOnTheChosenPaper) {
    const fs::path pdf = dir_ / "out.pdf";
    const std::string t = run("0,0\n10000,4000\n\nPLOT\n" + pdf.string() + "\nE\nA4\nP\nC\n");
    EXPECT_TRUE(fs::exists(pdf)) << t;
    EXPECT_NE(t.find("Plotted A4 (210 x 297 mm) at 1:100 to " + pdf.string()), std::string::npos)
        << t;
}

TEST_F(PlotCommand, DefaultsAndBadKeywordsAskAgain) {
    const fs::path pdf = dir_ / "out.pdf";
    // No sheet frame: the paper is asked for even for the sheet.
    const std::string t = run("0,0\n100,100\n\nPLOT\n" + pdf.string() + "\n\nB5\n\n\nX\n\n");
    EXPECT_NE(t.find("Invalid option keyword \"B5\""), std::string::npos) << t;
    EXPECT_NE(t.find("Invalid option keyword \"X\""), std::string::npos) << t;
    EXPECT_NE(t.find("Plotted A3 (420 x 297 mm)"), std::string::npos) << t;
}

TEST_F(PlotCommand, EscLeavesNoFile) {
    const fs::path pdf = dir_ / "out.pdf";
    run("0,0\n100,100\n\nPLOT\n" + pdf.string() + "\nW\n0,0\nESC\n");
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(PlotCommand, ABadPlotStyleTableIsReportedAndNothingPlotted) {
    { std::ofstream(dir_ / host::kPlotStyleFile) << "4 heavy\n"; }
    const fs::path pdf = dir_ / "out.pdf";
    const std::string t = run("0,0\n100,100\n\nPLOT\n" + pdf.string() + "\n\n\n\n\n");
    EXPECT_NE(t.find("plotstyle.txt line 1: \"heavy\""), std::string::npos) << t;
    EXPECT_FALSE(fs::exists(pdf));
}

}  // namespace
