// The new-drawing command: its checks, the frame inserted at the scale, the
// file saved, and the scale record that later routes use without asking.
#include <gtest/gtest.h>

#include <algorithm>

#include "acdxf/dxf.h"
#include "dialog_script.h"
#include "resources/resource.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace kelda;

namespace {

using NewDrawing = HostFolderTest;

TEST_F(NewDrawing, ChecksComeInOrderAndEndTheDialogWithNothingDrawn) {
    struct Case {
        std::string script;
        const char* message;
    };
    const std::string file = ui::click(IDC_SETUP_FILE) + "file " + (dir_ / "plan").string() + "\n";
    const std::vector<Case> cases = {
        {ui::type(IDC_SETUP_SCALE, "50") + ui::select(IDC_SETUP_SHEET, "A3") +
             ui::click(IDC_SETUP_OK),
         "文件名称不应为空!"},
        {file + ui::select(IDC_SETUP_SHEET, "A3") + ui::click(IDC_SETUP_OK), "比例不应<=0!"},
        {file + ui::type(IDC_SETUP_SCALE, "-5") + ui::select(IDC_SETUP_SHEET, "A3") +
             ui::click(IDC_SETUP_OK),
         "比例不应<=0!"},
        {file + ui::type(IDC_SETUP_SCALE, "50") + ui::click(IDC_SETUP_OK), "图幅不应为空!"},
    };
    for (const auto& c : cases) {
        auto r = run("newdwg\n" + c.script + "ok\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(std::string("[message box \"Ductora V1.0\": ") + c.message + "]"),
                  std::string::npos)
            << c.script << r.output;
        EXPECT_TRUE(r.journal.empty()) << c.script;
        EXPECT_NE(r.output.find(ui::dialog(IDD_SETUP) + "closes"), std::string::npos);
    }
}

TEST_F(NewDrawing, StartsADrawingOnTheSheetAtTheScale) {
    const fs::path plan = dir_ / "plan.dwg";
    auto r = run("newdwg\n" + ui::click(IDC_SETUP_FILE) + "file " + plan.string() + "\n" +
                 ui::type(IDC_SETUP_SCALE, "50") + ui::select(IDC_SETUP_SHEET, "A3") +
                 ui::click(IDC_SETUP_OK) + "KELDA\n" + ui::select(IDC_KELDA_BORE, "100") +
                 ui::click(IDC_KELDA_START) + "0,0\n2000,0\n2000,1000\nESC\nsave\n\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_GE(r.journal.size(), 5u);
    EXPECT_EQ(r.journal[0], "\"new\"");
    EXPECT_EQ(r.journal[1], "\"insert\" \"a3.dwg\" (0.0000,0.0000) 50.0000 50.0000 \"\"");
    EXPECT_EQ(r.journal[2], "\"zoom\" \"a\"");
    EXPECT_EQ(r.journal[3], "\"save\" \"" + plan.string() + "\"");
    EXPECT_EQ(r.journal[4], "\"dimscale\" 50.0000");
    // The route uses the new drawing's scale without asking: weld dots 1.2 x 50.
    EXPECT_EQ(r.output.find(ui::dialog(IDD_INPUTSCALE)), std::string::npos);
    EXPECT_GE(findLine(r.journal, "\"DONUT\" \"0\" 60.0000 (1848.0000,0.0000) \"\""), 0);

    // The host keeps DWG names as DXF; saved again, the file holds all of it.
    auto d = host::readDxf((dir_ / "plan.dxf").string());
    EXPECT_NE(d->findBlock("a3"), nullptr);
    bool insert = false;
    for (const auto& e : d->entities())
        if (const auto* i = host::geomIf<host::InsertGeom>(e.geom))
            insert = i->block == "a3" && i->xScale == 50.0 && i->yScale == 50.0;
    EXPECT_TRUE(insert);
    ASSERT_TRUE(d->headerVar("DIMSCALE"));
    EXPECT_DOUBLE_EQ(std::get<double>(*d->headerVar("DIMSCALE")), 50.0);
    EXPECT_NE(readFile(dir_ / "plan.dxf").find("50.000000"), std::string::npos);
    // The command's "zoom a" shows the whole sheet (A3, 420 x 297 at 1:50),
    // the frame inserted as a block included.
    ASSERT_TRUE(d->view());
    EXPECT_GE(d->view()->height, 297 * 50.0);
    EXPECT_GE(d->view()->height * d->view()->aspect, 420 * 50.0);
    EXPECT_NEAR(d->view()->centre.x, 210 * 50.0, 420 * 5.0);
    EXPECT_NEAR(d->view()->centre.y, 148.5 * 50.0, 297 * 5.0);
}

TEST_F(NewDrawing, SheetTextIsPassedOnAsTyped) {
    const std::string file = ui::click(IDC_SETUP_FILE) + "file " + (dir_ / "p").string() + "\n";
    auto lower = run("newdwg\n" + file + ui::type(IDC_SETUP_SCALE, "10") +
                     ui::type(IDC_SETUP_SHEET, "a3") + ui::click(IDC_SETUP_OK));
    ASSERT_EQ(lower.exitCode, 0) << lower.output;
    EXPECT_EQ(lower.journal.at(1), "\"insert\" \"a3\" (0.0000,0.0000) 10.0000 10.0000 \"\"");
}

TEST_F(NewDrawing, AnExistingFileIsReplacedOnlyByTheSavedNewDrawing) {
    const fs::path old = dir_ / "old.dxf";
    const std::string chooseOld = ui::click(IDC_SETUP_FILE) + "file " + old.string() + "\n";
    const std::string sheet = ui::type(IDC_SETUP_SCALE, "10") + ui::select(IDC_SETUP_SHEET, "A3");
    struct Case {
        const char* what;
        std::string script;  // after newdwg
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"确定 refused", chooseOld + "yes\n" + ui::click(IDC_SETUP_OK) + "ok\n", false},
        {"file dialog cancelled",
         chooseOld + "yes\n" + ui::click(IDC_SETUP_FILE) + "cancel\n" + ui::click(IDC_SETUP_OK) +
             "ok\n",
         false},
        {"another file chosen",
         chooseOld + "yes\n" + ui::click(IDC_SETUP_FILE) + "file " + (dir_ / "other.dxf").string() +
             "\n" + sheet + ui::click(IDC_SETUP_OK),
         false},
        {"input ends", chooseOld + "yes\n", false},
        // No withdraws the choice, also one made before: 确定 asks for a file.
        {"No, then 确定", chooseOld + "no\n" + sheet + ui::click(IDC_SETUP_OK) + "ok\n", false},
        {"No after another choice, then 确定",
         ui::click(IDC_SETUP_FILE) + "file " + (dir_ / "first.dxf").string() + "\n" + chooseOld +
             "no\n" + sheet + ui::click(IDC_SETUP_OK) + "ok\n",
         false},
        {"Yes, then a new drawing made", chooseOld + "yes\n" + sheet + ui::click(IDC_SETUP_OK),
         true},
    };
    for (const Case& c : cases) {
        writeFile(old, "old drawing");
        auto r = run("newdwg\n" + c.script);
        EXPECT_NE(r.output.find("已经存在,是否覆盖?"), std::string::npos) << c.what << r.output;
        if (!c.replaced) {
            EXPECT_EQ(readFile(old), "old drawing") << c.what << r.output;
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto d = host::readDxf(old.string());
        EXPECT_NE(d->findBlock("a3"), nullptr);
        ASSERT_TRUE(d->headerVar("DIMSCALE"));
    }
    // Withdrawn by No, nothing was saved anywhere.
    EXPECT_FALSE(fs::exists(dir_ / "first.dxf"));
    // The refused and withdrawn choices left no stray file beside the drawing.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path()))
        // The run's script and output are not the new-drawing command's.
        if (e.is_regular_file() && e.path().stem() != "run")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old.dxf", "other.dxf"}));
}

TEST_F(NewDrawing, NoLeavesNoPathBehindTheEmptyBox) {
    writeFile(dir_ / "old.dxf", "old drawing");
    auto r = run("newdwg\n" + ui::click(IDC_SETUP_FILE) + "file " + (dir_ / "first.dxf").string() +
                 "\n" + ui::click(IDC_SETUP_FILE) + "file " + (dir_ / "old.dxf").string() +
                 "\nno\nshow\n" + ui::type(IDC_SETUP_SCALE, "10") +
                 ui::select(IDC_SETUP_SHEET, "A3") + ui::click(IDC_SETUP_OK) + "ok\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(ui::listed(IDC_SETUP_PATH, "edit \"\"")), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("[message box \"Ductora V1.0\": 文件名称不应为空!]"), std::string::npos)
        << r.output;
    EXPECT_TRUE(r.journal.empty());
}

// The host saves a .dwg name as .dxf: the question is about that file.
TEST_F(NewDrawing, TheQuestionIsAboutTheFileTheSaveWrites) {
    writeFile(dir_ / "keep.dxf", "kept");
    writeFile(dir_ / "other.dwg", "a DWG file the save does not touch");
    auto r = run("newdwg\n" + ui::click(IDC_SETUP_FILE) + "file " + (dir_ / "keep.dwg").string() +
                 "\nno\n" + ui::click(IDC_SETUP_FILE) + "file " + (dir_ / "other.dwg").string() +
                 "\n" + ui::type(IDC_SETUP_SCALE, "10") + ui::select(IDC_SETUP_SHEET, "A3") +
                 ui::click(IDC_SETUP_OK));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("文件" + (dir_ / "keep.dxf").string() + "已经存在,是否覆盖?"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("other.dxf已经存在"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("other.dwg已经存在"), std::string::npos) << r.output;
    EXPECT_EQ(readFile(dir_ / "keep.dxf"), "kept");
    EXPECT_EQ(readFile(dir_ / "other.dwg"), "a DWG file the save does not touch");
    EXPECT_TRUE(fs::exists(dir_ / "other.dxf"));
}

// A script run cannot be asked: the drawing being replaced goes to a
// recovery file in the user's state folder, and the run goes on as before.
TEST_F(NewDrawing, UnsavedWorkIsKeptBeforeTheNewDrawingReplacesIt) {
    const fs::path plan = dir_ / "plan.dwg";
    auto r = run("LINE\n0,0\n500,0\n\nnewdwg\n" + ui::click(IDC_SETUP_FILE) + "file " +
                 plan.string() + "\n" + ui::type(IDC_SETUP_SCALE, "50") +
                 ui::select(IDC_SETUP_SHEET, "A3") + ui::click(IDC_SETUP_OK) + "QSAVE\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<fs::path> recovered;
    for (const auto& e : fs::directory_iterator(stateFolder(dir_.path())))
        if (e.path().filename().string().rfind("Drawing1-recovery-", 0) == 0)
            recovered.push_back(e.path());
    ASSERT_EQ(recovered.size(), 1u) << r.output;
    EXPECT_NE(
        r.output.find("Unsaved changes to Drawing1.dwg were saved to " + recovered[0].string()),
        std::string::npos)
        << r.output;
    auto kept = host::readDxf(recovered[0].string());
    ASSERT_EQ(kept->entities().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<host::LineGeom>(kept->entities()[0].geom));
    // The new drawing went on as always: the frame, no line.
    auto d = host::readDxf((dir_ / "plan.dxf").string());
    for (const auto& e : d->entities())
        EXPECT_FALSE(std::holds_alternative<host::LineGeom>(e.geom));
    EXPECT_NE(d->findBlock("a3"), nullptr);
}

}  // namespace
