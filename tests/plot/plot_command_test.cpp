// PLOT, PNGOUT and SVGOUT at the host's command line: their prompts, the
// plot-style table beside the host, and what they report and write.
#include "achost/plot_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImageReader>
#include <QSize>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "achost/host.h"
#include "acpictures/plot.h"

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
    std::string run(const std::string& script, int pictureSideLimit = 0) {
        host::Host::Options options;
        options.programPath = (dir_ / "cadhost").string();
        options.pictureSideLimit = pictureSideLimit;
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

TEST_F(PlotCommand, PicturesTakeAnAreaAndAResolutionOrASize) {
    struct Case {
        const char* name;
        std::string answers;  // after the file name
        int width, height;
        int sideLimit = 0;
    };
    const Case cases[] = {
        {"the view at the default size", "\n\n", 1600, 1200},
        {"the view at a size", "D\n800x600\n", 800, 600},
        // A resolution needs paper: the view fitted to A3 across at 50 dpi.
        {"the view at a resolution", "D\n50\nA3\n\n", 827, 585},
        {"the extents on A4 upright at 100 dpi", "E\n100dpi\nA4\nP\n", 827, 1170},
        // A plotted area shows its paper at 150 dpi unless told.
        {"the extents at the default resolution", "E\n\nA4\nP\n", 1241, 1754},
        {"a window at a size", "W\n0,0\n50,50\n300 x 200\nA4\nL\n", 300, 200},
        {"a bad size asks again", "\n20001x5\nabc\n640x480\n", 640, 480},
        // A host limiting pictures' sides draws them scaled to fit, the
        // sizes still read and checked as typed.
        {"the view within a side limit", "\n\n", 64, 48, 64},
        {"a plot within a side limit", "E\n100dpi\nA4\nP\n", 45, 64, 64},
        {"a size already within the limit", "D\n20x30\n", 20, 30, 64},
        {"a bad size within a side limit", "\n20001x5\n640x480\n", 64, 48, 64},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path png = dir_ / ("p" + std::to_string(n++) + ".png");
        const std::string t =
            run("0,0\n100,100\n\nPNGOUT\n" + png.string() + "\n" + c.answers, c.sideLimit);
        ASSERT_TRUE(fs::exists(png)) << t;
        EXPECT_EQ(QImageReader(QString::fromStdString(png.string())).size(),
                  QSize(c.width, c.height))
            << t;
    }
    const std::string t =
        run("0,0\n100,100\n\nPNGOUT\n" + (dir_ / "x.png").string() + "\n\nabc\nESC\n");
    EXPECT_NE(t.find("Enter a resolution from 10 to 2400 dpi"), std::string::npos) << t;
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));

    const fs::path svg = dir_ / "w.svg";
    run("0,0\n100,100\n\nSVGOUT\n" + svg.string() + "\nW\n0,0\n50,50\n200dpi\nA4\n\n");
    std::ifstream in(svg);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A4 across at 200 dpi: 297 mm wide, 2339 pixels.
    EXPECT_NE(text.find("<svg width=\"2339\""), std::string::npos) << text.substr(0, 500);
}

TEST(PictureSize, ReadsAResolutionOrASize) {
    struct Case {
        const char* text;
        bool ok;
        double dpi;
        int width, height;
    };
    const Case cases[] = {
        {"300", true, 300, 0, 0},       {"72.5dpi", true, 72.5, 0, 0},
        {" 150 DPI ", true, 150, 0, 0}, {"1600x1200", true, 0, 1600, 1200},
        {"20000X1", true, 0, 20000, 1}, {"9", false, 0, 0, 0},
        {"2401", false, 0, 0, 0},       {"0x10", false, 0, 0, 0},
        {"10x", false, 0, 0, 0},        {"x10", false, 0, 0, 0},
        {"-5x10", false, 0, 0, 0},      {"1e3", true, 1000, 0, 0},
        {"nan", false, 0, 0, 0},        {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        host::PictureSize size;
        EXPECT_EQ(host::parsePictureSize(c.text, size), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(size.dpi, c.dpi);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

}  // namespace
