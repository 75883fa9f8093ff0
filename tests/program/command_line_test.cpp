// cadhost's command line: the help and version, options written either
// way, drawings and scripts named on it, and options that cannot apply.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "acdxf/dxf.h"
#include "test_support.h"

namespace fs = std::filesystem;
using testing_support::cadhostPath;
using testing_support::HostFolderTest;
using testing_support::ProgramRun;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

class CommandLine : public HostFolderTest {
protected:
    ProgramRun cadhost(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {cadhostPath(), "--program-dir", hostDir_.string()});
        return testing_support::runProgram(args, dir_.path(), input);
    }
    /// A drawing holding one line from 0,0 to 30,40.
    fs::path lineDrawing() {
        const fs::path file = dir_ / "line.dxf";
        const auto r = cadhost({"--save", file.string(), "-"}, "LINE\n0,0\n30,40\n\n");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return file;
    }
    /// A drawing on an A1 sheet (the frame inserted at 1:1).
    fs::path sheetDrawing() {
        const fs::path file = dir_ / "sheet.dxf";
        const auto r = cadhost({"--save", file.string(), "-"}, "insert\na1\n0,0\n1\n1\n0\n");
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return file;
    }
};

TEST_F(CommandLine, HelpListsEveryOptionOnStandardOutput) {
    for (const char* help : {"--help", "-h"}) {
        const auto r = cadhost({help});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        for (const char* option : {"--script FILE",  "--open FILE",
                                   "--save FILE",    "--log FILE",
                                   "--journal FILE", "--quiet",
                                   "--bom FILE",     "--program-dir DIR",
                                   "--load MODULE",  "--search DIR",
                                   "--pdf FILE",     "--png FILE",
                                   "--svg FILE",     "--paper SIZE",
                                   "--portrait",     "--colour",
                                   "--mono",         "--plot-window X1,Y1,X2,Y2",
                                   "--plot-view",    "--extents",
                                   "--dpi N",        "--size WxH",
                                   "--window",       "--record FILE",
                                   "--version",      "--help"}) {
            // Each at the start of a line, with its help beside it.
            const std::regex line("(^|\n)  (-[a-z], )?" + std::string(option) +
                                  "(, --[a-z]+)? +[A-Z]\\w* \\w");
            EXPECT_TRUE(std::regex_search(r.out, line)) << option << " missing in\n" << r.out;
        }
    }
}

TEST_F(CommandLine, VersionOnStandardOutput) {
    const auto r = cadhost({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string("cadhost (Kelda) ") + KELDA_VERSION + "\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(CommandLine, WrongCommandLinesExitTwoWithTheUsageOnStandardError) {
    writeFile(dir_ / "a.scr", "");
    writeFile(dir_ / "b.scr", "");
    const std::vector<std::vector<std::string>> cases{
        {"--frobnicate"},
        {"--save"},                           // no value
        {"--paper", "A9", "--pdf", "x.pdf"},  // no such paper
        {"--paper", "A3"},                    // nothing is plotted
        {"--portrait", "--png", "x.png"},     // a picture of the view has no paper
        {"--mono"},                           // nothing is plotted or pictured
        {"--extents"},                        //
        {"--dpi", "300", "--size", "10x10", "--png", "x.png"},
        {"--colour", "--mono", "--pdf", "x.pdf"},
        {"--plot-view", "--extents", "--pdf", "x.pdf"},
        {"--dpi", "5", "--png", "x.png"},
        {"--record", "r.scr", "a.scr"},  // a script run has no window to record
        {"a.scr", "b.scr"},              // two scripts
        {"x.dxf", "y.dxf"},              // two drawings
        {"--open", "x.dxf", "y.dxf"},
    };
    for (const auto& args : cases) {
        const auto r = cadhost(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(r.exitCode, 2) << shown << r.err;
        EXPECT_NE(r.err.find("Usage: cadhost"), std::string::npos) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
}

TEST_F(CommandLine, OptionValuesAfterAnEqualsSignOrAsTheNextWord) {
    const auto a = cadhost({"--save=" + (dir_ / "a.dxf").string(), "-"}, "LINE\n0,0\n1,1\n\n");
    const auto b = cadhost({"--save", (dir_ / "b.dxf").string(), "-"}, "LINE\n0,0\n1,1\n\n");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(host::readDxf((dir_ / "a.dxf").string())->entities().size(), 1u);
    EXPECT_EQ(host::readDxf((dir_ / "b.dxf").string())->entities().size(), 1u);
}

TEST_F(CommandLine, ADrawingNamedAloneIsOpenedNotPlayed) {
    const fs::path drawing = lineDrawing();
    for (const std::string& name : {drawing.string(), (dir_ / "LINE.DXF").string()}) {
        if (name != drawing.string()) fs::copy_file(drawing, name);
        const auto r = cadhost({name, "--save", (dir_ / "copy.dxf").string()}, "LIST\nALL\n\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.find("Unknown command"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("LINE"), std::string::npos) << r.out;  // LIST of the opened line
        EXPECT_EQ(host::readDxf((dir_ / "copy.dxf").string())->entities().size(), 1u);
    }
}

TEST_F(CommandLine, ScriptsByOptionByNameOrOnStandardInput) {
    const fs::path drawing = lineDrawing();
    // A script whose name says drawing is a script all the same with --script.
    writeFile(dir_ / "erase.dxf.scr", "ERASE\nALL\n\n");
    writeFile(dir_ / "erase.dxf", "ERASE\nALL\n\n");
    const std::vector<std::vector<std::string>> cases{
        {drawing.string(), (dir_ / "erase.dxf.scr").string()},
        {(dir_ / "erase.dxf.scr").string(), drawing.string()},
        {"--open", drawing.string(), "--script", (dir_ / "erase.dxf").string()},
        {drawing.string(), "-"},
        {drawing.string(), "--script", "-"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--save", (dir_ / "out.dxf").string()});
        const auto r = cadhost(a, "ERASE\nALL\n\n");
        ASSERT_EQ(r.exitCode, 0) << args[1] << r.err;
        EXPECT_EQ(host::readDxf((dir_ / "out.dxf").string())->entities().size(), 0u) << args[1];
    }
}

TEST_F(CommandLine, APaperIsRefusedForADrawingOnASheet) {
    const fs::path sheet = sheetDrawing();
    const fs::path pdf = dir_ / "sheet.pdf";
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--paper", "A3"}, {"--paper=a3"}, {"--portrait"}}) {
        std::vector<std::string> args{sheet.string(), "--pdf", pdf.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto r = cadhost(args, "LINE\n0,0\n1,1\n\n");
        EXPECT_EQ(r.exitCode, 2) << extra[0];
        EXPECT_NE(r.err.find("A1 sheet"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("LINE"), std::string::npos) << "the script ran";
        EXPECT_FALSE(fs::exists(pdf));
    }
    // The same sheet drawn by the script: no plot on the wrong paper.
    const auto r =
        cadhost({"--paper", "A3", "--pdf", pdf.string(), "-"}, "insert\na1\n0,0\n1\n1\n0\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("A1 sheet"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(pdf));
    // The extents go on the paper asked for.
    const auto e = cadhost({sheet.string(), "--extents", "--paper", "A3", "--pdf", pdf.string()});
    EXPECT_EQ(e.exitCode, 0) << e.err;
    EXPECT_TRUE(fs::exists(pdf));
}

/// A PNG file's width and height, from its header.
std::pair<int, int> pngSize(const fs::path& file) {
    const std::string bytes = readFile(file);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    const auto word = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v * 256 + static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

// A drawing on a sheet is pictured as its plot at 150 dpi, which shows its
// fittings; any other as its view at 1600 x 1200 pixels; a size given wins.
TEST_F(CommandLine, PicturesOfASheetShowItsPlotAt150Dpi) {
    const fs::path sheet = sheetDrawing(), line = lineDrawing(), png = dir_ / "p.png";
    // A1 is 841 x 594 mm: at 150 dpi, 841 / 25.4 * 150 pixels across.
    const int across = static_cast<int>(std::ceil(841 / 25.4 * 150)),
              down = static_cast<int>(std::ceil(594 / 25.4 * 150));
    const std::vector<std::tuple<std::vector<std::string>, int, int>> cases{
        {{sheet.string()}, across, down},
        {{line.string()}, 1600, 1200},
        {{sheet.string(), "--size", "800x600"}, 800, 600},
    };
    for (const auto& [args, width, height] : cases) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--png", png.string()});
        const auto r = cadhost(a);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(pngSize(png), std::make_pair(width, height)) << args[0];
    }
}

TEST_F(CommandLine, AQuietRunPrintsASummaryAndLogsTheTranscript) {
    const auto r = cadhost(
        {"--quiet", "--log", (dir_ / "run.log").string(), "--save", (dir_ / "q.dxf").string(), "-"},
        "LINE\n0,0\n1,1\n2,0\n\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "cadhost: the drawing holds 2 entities on 1 layer, saved to " +
                         (dir_ / "q.dxf").string() + "; transcript in " +
                         (dir_ / "run.log").string() + "\n");
    EXPECT_NE(readFile(dir_ / "run.log").find("Specify next point"), std::string::npos);
}

}  // namespace
