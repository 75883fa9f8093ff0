// The nozzle / vertical-vessel dialog: which controls each step enables, the
// nozzle on a picked outline, the vessel at a picked centre, and every check
// that refuses or ends the dialog.
#include <gtest/gtest.h>

#include "addon_resources.h"
#include "dialog_script.h"
#include "equipment/cnozzledlg.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "routing/bores.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace kelda;

namespace {

using Lines = std::vector<std::string>;
using Commands = std::vector<std::vector<CommandArg>>;

// The first host command of either mode, issued before its first pick. Runs refused or cancelled
// at a pick still have it in their journal.
const std::string kOrtho = "\"ortho\" \"on\"";
// In nozzle mode this appears before the outline is picked and again once the direction is known.
// In vessel mode it appears once, after the centre is picked.
const std::string kSnapsOff = "\"-osnap\" \"off\"";

/// The script that chooses the nozzle with bore, A and pressure class and
/// presses 确定.
std::string ChooseNozzle(const std::string& bore, const std::string& a,
                         const std::string& pressure) {
    // The order is required. Choosing the mode enables the bore list, a bore enables A, a change
    // to A enables the pressure class, and the class enables 确定. A script step that reaches a
    // disabled control throws, so these clicks cannot be rearranged.
    return ui::click(IDC_NOZZLE_NOZZLE) + ui::select(IDC_NOZZLE_BORE, bore) +
           ui::type(IDC_NOZZLE_DIM_A, a) + ui::select(IDC_NOZZLE_PRESSURE, pressure) +
           ui::click(IDC_NOZZLE_OK);
}

/// Ends a dialog still open: 立式容器 sets A to 0, which 确定 refuses.
const std::string kEndDialog = ui::click(IDC_NOZZLE_VESSEL) + ui::click(IDC_NOZZLE_OK) + "ok\n";

// A copy of everything a test looks at. The scripted host is local to run() and is gone when run()
// returns, so nothing here may refer into it.
struct Outcome {
    INT_PTR result = 0;
    std::string transcript;
    Lines calls;   // the dialog's host commands
    Lines layers;  // layers of the entities it drew
    std::string currentLayer;
};

// Gives each test its own temporary host folder and a single way to run the dialog. Several runs
// within a test share the folder, so a size table written at the start holds for all of them,
// while each run gets a fresh host and drawing.
class NozzleDialog : public AddOnDialogTest {
protected:
    // Called by the framework before each test. Tests that need special rows overwrite the tables
    // under velmo afterwards, and the change cannot reach another test because the folder is new
    // each time.
    void SetUp() override { hostDir_ = makeHostFolder(dir_.path()); }

    // Draws the prepared outlines, runs the dialog modally with the script and returns what the
    // dialog added. The script has to bring the dialog to its end, including an "ok" for every
    // message box.
    Outcome run(const std::string& script, const Commands& prepare = {}) {
        // The program path lies inside hostDir_, the folder whose velmo tables the tests rewrite.
        // The host must exist before the dialog is built, because the next lines prepare the
        // drawing through it and the dialog takes its parent window from it.
        ScriptedHost h(script, (hostDir_ / "acad.exe").string());
        for (const auto& command : prepare) h.host().issueCommand(command);
        // Both lengths are taken after the preparation, so the outlines drawn for picking count
        // neither as the dialog's commands nor as its entities.
        const std::size_t calls = h.journal().size();
        const std::size_t entities = h.drawing().entities().size();
        CNozzleDlg dlg(CWnd::FromHandle(adsw_acadMainWnd()));
        Outcome o;
        o.result = dlg.DoModal();
        o.transcript = h.transcript();
        o.calls.assign(h.journal().begin() + static_cast<std::ptrdiff_t>(calls), h.journal().end());
        for (std::size_t i = entities; i < h.drawing().entities().size(); ++i)
            o.layers.push_back(h.drawing().entities()[i].layer);
        // Read after the dialog has ended, so it shows which layer the user is left on.
        o.currentLayer = h.drawing().currentLayer();
        return o;
    }

    // Holds the folder that hostDir_ points into, and so has to live as long as the fixture does.
    TempDir dir_;
    fs::path hostDir_;
};

/// The n-th dialog listing of a transcript ("show"), without its head line.
std::string Listing(const std::string& t, int n) {
    // The opening quote leaves out the lines for hiding and closing, but the line for opening has
    // it too. The test on the last two characters below tells those apart: a listing's head ends
    // in a quote and a bracket.
    const std::string head = ui::dialog(IDD_NOZZLE) + "\"";
    for (std::size_t at = t.find(head); at != std::string::npos; at = t.find(head, at + 1)) {
        const std::size_t eol = t.find('\n', at);
        if (eol == std::string::npos || t.compare(eol - 2, 2, "\"]") != 0) continue;  // "opens]"
        // Counts down only on real listing heads, so n = 0 gives the first "show", n = 1 the
        // second, and so on.
        if (n-- == 0) {
            // The listing ends where the next script line is echoed. The length end - eol takes in
            // the final newline, which matters because many expected control lines end in one and
            // would otherwise not match the last control.
            const std::size_t end = t.find("\n>", eol);
            return t.substr(eol + 1, end == std::string::npos ? std::string::npos : end - eol);
        }
    }
    // With fewer listings than asked for, the result is empty, and the searches in the calling
    // test then fail instead of reading the wrong listing.
    return {};
}

// Lists the dialog twice: once as opened, and once after 立式容器 is chosen. Enter and Esc come
// between opening and that click, so the second listing can exist only if neither key closed the
// dialog.
TEST_F(NozzleDialog, OpensWithOnlyTheModesEnabledAndSwallowsEnterAndEsc) {
    const Outcome o = run("show\nkey enter\nkey esc\n" + ui::click(IDC_NOZZLE_VESSEL) + "show\n" +
                          ui::click(IDC_NOZZLE_OK) + "ok\n");
    const std::string first = Listing(o.transcript, 0);
    std::string bores;
    // The expected list is joined from the same bore table that the routing code uses, so a new
    // bore needs no change here. The first entry gets no separator.
    for (const char* b : kStdBores) bores += (bores.empty() ? "" : ", ") + std::string(b);
    for (const std::string& line :
         Lines{ui::listed(IDC_NOZZLE_NOZZLE, "radio \"管嘴\"\n"),
               ui::listed(IDC_NOZZLE_VESSEL, "radio \"立式容器\"\n"),
               ui::listed(IDC_NOZZLE_BORE, "list \"\" disabled items [") + bores + "] sel -1\n",
               ui::listed(IDC_NOZZLE_DIM_A, "edit \"0\" disabled\n"),
               ui::listed(IDC_NOZZLE_PRESSURE,
                          "combo \"\" disabled items [150LB, 300LB, 600LB] sel -1\n"),
               ui::listed(IDC_NOZZLE_OK, "button \"确定\" disabled\n")})
        EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
    EXPECT_NE(o.transcript.find(ui::dialog(IDD_NOZZLE) + "\"" + kelda::kCaption + "\" opens]"),
              std::string::npos)
        << o.transcript;

    // 立式容器 writes 0 into A, which counts as a change and enables 确定 at once ...
    const std::string vessel = Listing(o.transcript, 1);
    // The matched text ends right after the value, so A must now be enabled. In the first listing
    // the same control carried the word "disabled".
    EXPECT_NE(vessel.find(ui::listed(IDC_NOZZLE_DIM_A, "edit \"0\"\n")), std::string::npos)
        << vessel;
    EXPECT_NE(vessel.find(ui::listed(IDC_NOZZLE_OK, "button \"确定\"\n")), std::string::npos)
        << vessel;
    // ... and 确定 then refuses A = 0 and ends the dialog without drawing.
    EXPECT_NE(o.transcript.find("[message box \"Ductora V1.0\": 尺寸A不应<=0!]"), std::string::npos)
        << o.transcript;
    EXPECT_NE(o.transcript.find(ui::dialog(IDD_NOZZLE) + "closes: cancelled]"), std::string::npos);
    // 确定 ended the dialog, yet the result is IDCANCEL, here as after a successful drawing. Callers
    // therefore cannot tell the two apart by the result.
    EXPECT_EQ(o.result, IDCANCEL);
    // The check on A comes before the first host command, so even ortho is left as it was.
    EXPECT_TRUE(o.calls.empty());
}

// Two halves: scripts that jump ahead must throw, and then one long run lists the dialog after
// each step. Controls already enabled stay so as the nozzle steps go on; switching modes is what
// disables some of them again.
TEST_F(NozzleDialog, NozzleControlsEnableInTurnAndStayEnabled) {
    // Out of turn, each of these meets a disabled control.
    for (const std::string& script :
         {ui::click(IDC_NOZZLE_OK), ui::select(IDC_NOZZLE_BORE, "100"),
          ui::click(IDC_NOZZLE_NOZZLE) + ui::type(IDC_NOZZLE_DIM_A, "300"),
          ui::click(IDC_NOZZLE_NOZZLE) + ui::select(IDC_NOZZLE_BORE, "100") +
              ui::select(IDC_NOZZLE_PRESSURE, "150LB"),
          ui::click(IDC_NOZZLE_NOZZLE) + ui::select(IDC_NOZZLE_BORE, "100") +
              ui::type(IDC_NOZZLE_DIM_A, "300") + ui::click(IDC_NOZZLE_OK)})
        EXPECT_THROW(run(script), host::ScriptError) << script;

    // One dialog goes through all six states, so each listing also shows what earlier steps left
    // behind. The number and order of the "show" lines must match the rows of the table below.
    const Outcome o =
        run(ui::click(IDC_NOZZLE_NOZZLE) + "show\n" + ui::select(IDC_NOZZLE_BORE, "100") +
            "show\n" + ui::type(IDC_NOZZLE_DIM_A, "300") + "show\n" +
            ui::select(IDC_NOZZLE_PRESSURE, "300LB") + "show\n" + ui::click(IDC_NOZZLE_VESSEL) +
            "show\n" + ui::click(IDC_NOZZLE_NOZZLE) + "show\n" + ui::click(IDC_NOZZLE_OK) + "ok\n");
    struct Step {
        const char* after;
        Lines expected;
    };
    // In the last two rows, 立式容器 disables the bore and the class but keeps their values, and sets
    // A to 0. Going back to 管嘴 clears the bore and disables A and the class, while the class keeps
    // 300LB and 确定 stays enabled. That is why the run can press 确定 there with no bore chosen.
    const std::vector<Step> steps = {
        {"管嘴",
         {ui::listed(IDC_NOZZLE_NOZZLE, "radio \"管嘴\" checked\n"),
          ui::listed(IDC_NOZZLE_BORE, "list \"\" items"),
          ui::listed(IDC_NOZZLE_DIM_A, "edit \"0\" disabled\n"),
          ui::listed(IDC_NOZZLE_PRESSURE, "combo \"\" disabled"),
          ui::listed(IDC_NOZZLE_OK, "button \"确定\" disabled\n")}},
        {"bore",
         {ui::listed(IDC_NOZZLE_BORE, "list \"100\" items"), "] sel 11\n",
          ui::listed(IDC_NOZZLE_DIM_A, "edit \"0\"\n"),
          ui::listed(IDC_NOZZLE_PRESSURE, "combo \"\" disabled"),
          ui::listed(IDC_NOZZLE_OK, "button \"确定\" disabled\n")}},
        {"A",
         {ui::listed(IDC_NOZZLE_DIM_A, "edit \"300\"\n"),
          ui::listed(IDC_NOZZLE_PRESSURE, "combo \"\" items"),
          ui::listed(IDC_NOZZLE_OK, "button \"确定\" disabled\n")}},
        {"pressure",
         {ui::listed(IDC_NOZZLE_PRESSURE, "combo \"300LB\" items"),
          ui::listed(IDC_NOZZLE_OK, "button \"确定\"\n")}},
        {"立式容器",
         {ui::listed(IDC_NOZZLE_VESSEL, "radio \"立式容器\" checked\n"),
          ui::listed(IDC_NOZZLE_BORE, "list \"100\" disabled"),
          ui::listed(IDC_NOZZLE_DIM_A, "edit \"0\"\n"),
          ui::listed(IDC_NOZZLE_PRESSURE, "combo \"300LB\" disabled"),
          ui::listed(IDC_NOZZLE_OK, "button \"确定\"\n")}},
        {"管嘴 again",
         {ui::listed(IDC_NOZZLE_BORE, "list \"\" items"),
          ui::listed(IDC_NOZZLE_DIM_A, "edit \"0\" disabled\n"),
          ui::listed(IDC_NOZZLE_PRESSURE, "combo \"300LB\" disabled"),
          ui::listed(IDC_NOZZLE_OK, "button \"确定\"\n")}},
    };
    // The index joins row and listing. Each text is searched on its own, so the order of the
    // controls in the dialog is not tested.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string listing = Listing(o.transcript, static_cast<int>(i));
        for (const auto& line : steps[i].expected)
            EXPECT_NE(listing.find(line), std::string::npos)
                << steps[i].after << ": " << line << "\n"
                << listing;
    }
    // The last 确定 reads A = 0 left by 立式容器.
    EXPECT_NE(o.transcript.find("尺寸A不应<=0!"), std::string::npos);
    // Holds for the whole run: enabling controls, choosing values and switching modes issue no
    // host commands.
    EXPECT_TRUE(o.calls.empty());
}

// Covers a circle and an arc, two directions, and a table row with mixed separators. The drawing
// depends on the outline's centre and radius, the direction and the row, while the place picked on
// the outline only selects it.
TEST_F(NozzleDialog, DrawsTheNozzleFromTheOutlineTowardsThePickedDirection) {
    // A row written with the nozzle reader's other separators.
    writeFile(hostDir_ / "velmo" / "600lb.txt",
              "header\n100,114.3#0 0 0 230 0 22.3,0 0 0 0 0 0 0 0 0\n");
    struct Case {
        const char* what;
        Commands outline;
        std::string script;
        Lines lines;
    };
    // Bore 100 has a neck 114.3 wide, a flange 230 across and 22.3 thick. The neck walls start on
    // the circle at sqrt(100² - 57.15²) = 82.06 and are A - radius - thickness = 300 - 100 - 22.3
    // = 177.7 long, ending at 259.76. The flange adds 22.3 and ends at 282.06, reaching 115 to
    // each side.
    const Lines alongX = {"\"LINE\" (82.0602,57.1500) (259.7602,57.1500) \"\"",
                          "\"LINE\" (82.0602,-57.1500) (259.7602,-57.1500) \"\"",
                          "\"LINE\" (259.7600,115.0000) (259.7600,-115.0000) \"\"",
                          "\"LINE\" (259.7600,115.0000) (282.0600,115.0000) \"\"",
                          "\"LINE\" (259.7600,-115.0000) (282.0600,-115.0000) \"\"",
                          "\"LINE\" (282.0600,115.0000) (282.0600,-115.0000) \"\""};
    // The second case takes the row written above and picks the circle at its lowest point, yet
    // gives the same six lines. In the arc case the centre is (50,50) and the radius 200: the
    // walls start at 50 + sqrt(200² - 57.15²) = 241.66, and the blank line shows that the
    // direction prompt repeats on Enter.
    const std::vector<Case> cases = {
        {"circle, 150LB, along X",
         {{"circle", ads_point{0, 0, 0}, 100.0}},
         ChooseNozzle("100", "300", "150LB") + "100,0\n500,0\n",
         alongX},
        {"the same row separated by # and ,",
         {{"circle", ads_point{0, 0, 0}, 100.0}},
         ChooseNozzle("100", "300", "600LB") + "0,-100\n500,0\n",
         alongX},
        {"arc picked at its start, nozzle upwards; Enter asks again",
         {{"arc", ads_point{250, 50, 0}, ads_point{50, 250, 0}, ads_point{-150, 50, 0}}},
         ChooseNozzle("100", "400", "300LB") + "250,50\n\n50,1000\n",
         {"\"LINE\" (-7.1500,241.6608) (-7.1500,411.4608) \"\"",
          "\"LINE\" (107.1500,241.6608) (107.1500,411.4608) \"\"",
          "\"LINE\" (-77.5000,411.4606) (177.5000,411.4606) \"\"",
          "\"LINE\" (-77.5000,411.4606) (-77.5000,441.6606) \"\"",
          "\"LINE\" (177.5000,411.4606) (177.5000,441.6606) \"\"",
          "\"LINE\" (-77.5000,441.6606) (177.5000,441.6606) \"\""}},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.script, c.outline);
        // Ortho and the first snap command precede the outline pick; the second snap command
        // follows the direction pick and leads straight into the drawing.
        Lines expected = {kOrtho, kSnapsOff, kSnapsOff};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        // No layer or colour of its own: the nozzle goes on the current layer.
        EXPECT_EQ(o.calls, expected) << c.what << "\n" << o.transcript;
        // Six lines, each on layer "0", the current layer of the drawing. The round brackets
        // matter: they ask for six copies of one string.
        EXPECT_EQ(o.layers, Lines(6, "0")) << c.what;
        // Each search starts from the previous hit, so the texts must appear in this order: the
        // dialog is hidden first, then the outline is asked for, then the direction. While the
        // dialog showed, the user could not pick.
        const auto hidden = o.transcript.find(ui::dialog(IDD_NOZZLE) + "hidden]");
        const auto outline = o.transcript.find("请选择设备外缘:", hidden);
        EXPECT_NE(hidden, std::string::npos) << c.what;
        EXPECT_NE(outline, std::string::npos) << c.what;
        EXPECT_NE(o.transcript.find("请选择嘴子方向: ", outline), std::string::npos) << c.what;
        EXPECT_NE(o.transcript.find(ui::dialog(IDD_NOZZLE) + "closes: cancelled]"),
                  std::string::npos)
            << c.what;
    }
}

// These cases pass the checks on the typed values and fail or stop at a pick. The dialog has been
// hidden by then, and it ends instead of coming back for another try.
TEST_F(NozzleDialog, RefusalsAndCancelsEndTheDialogWithoutDrawing) {
    // Each thing to pick serves a case: a circle of radius 100 that fits the nozzle, one of radius
    // 50 that is too narrow for it, and a line that is no outline at all. They lie far enough
    // apart for each pick to be unambiguous.
    const Commands drawing = {{"circle", ads_point{0, 0, 0}, 100.0},
                              {"circle", ads_point{1000, 0, 0}, 50.0},
                              {"LINE", ads_point{-200, -200, 0}, ads_point{-200, 200, 0}, ""}};
    const std::string nozzle = ChooseNozzle("100", "300", "150LB");
    struct Case {
        const char* what;
        std::string script;
        Lines calls;
        const char* message;  // message box text, or nullptr
    };
    // With A = 110 and a flange 22.3 thick, A less the thickness is 87.7, below the radius of 100.
    // On the small circle A is large enough, but the neck of 114.3 exceeds the diameter of 100.
    // Refusals show a box and need an "ok"; cancels end silently. Esc at the vessel's centre
    // leaves ortho alone in the journal, because that mode turns snaps off only after the pick.
    const std::vector<Case> cases = {
        {"a line picked", nozzle + "-200,0\nok\n", {kOrtho, kSnapsOff}, "选中的实体不是圆弧!"},
        {"A - T short of the radius",
         ChooseNozzle("100", "110", "150LB") + "100,0\nok\n",
         {kOrtho, kSnapsOff},
         "尺寸A不应小于半径!"},
        {"neck wider than the outline",
         nozzle + "1050,0\nok\n",
         {kOrtho, kSnapsOff},
         "嘴子外径不应大于设备直径!"},
        {"Esc at the outline", nozzle + "ESC\n", {kOrtho, kSnapsOff}, nullptr},
        {"Enter at the outline", nozzle + "\n", {kOrtho, kSnapsOff}, nullptr},
        {"Esc at the direction", nozzle + "100,0\nESC\n", {kOrtho, kSnapsOff}, nullptr},
        {"Esc at the vessel's centre",
         ui::click(IDC_NOZZLE_VESSEL) + ui::type(IDC_NOZZLE_DIM_A, "100") +
             ui::click(IDC_NOZZLE_OK) + "ESC\n",
         {kOrtho},
         nullptr},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.script, drawing);
        // The lists hold settings only. The second snap command is absent even after Esc at the
        // direction, which places it after that prompt.
        EXPECT_EQ(o.calls, c.calls) << c.what << "\n" << o.transcript;
        EXPECT_EQ(o.result, IDCANCEL) << c.what;
        EXPECT_NE(o.transcript.find(ui::dialog(IDD_NOZZLE) + "closes: cancelled]"),
                  std::string::npos)
            << c.what;
        // A cancel must bring up no box at all. Searching for the start of any box catches an
        // unexpected message whatever its text.
        if (c.message)
            EXPECT_NE(
                o.transcript.find(std::string("[message box \"Ductora V1.0\": ") + c.message + "]"),
                std::string::npos)
                << c.what << "\n"
                << o.transcript;
        else
            EXPECT_EQ(o.transcript.find("[message box"), std::string::npos) << c.what;
    }
}

// Pins the boundary of the check on A with round numbers, by running two values of A one unit
// apart against the same circle.
TEST_F(NozzleDialog, FlangeFaceMustLieBeyondTheOutline) {
    // h 50, flange 200, ring 20 against a circle of radius 100: A - T equal
    // to the radius is refused, one more draws.
    writeFile(hostDir_ / "velmo" / "150lb.txt",
              "header\n100 100 0 0 0 200 0 20 0 0 0 0 0 0 0 0 0\n");
    const Commands circle = {{"circle", ads_point{0, 0, 0}, 100.0}};
    // 120 - 20 = 100 equals the radius and would leave a neck of no length. The script has no
    // direction point, since the refusal comes right after the outline pick.
    const Outcome equal = run(ChooseNozzle("100", "120", "150LB") + "100,0\nok\n", circle);
    EXPECT_NE(equal.transcript.find("尺寸A不应小于半径!"), std::string::npos) << equal.transcript;
    EXPECT_EQ(equal.calls, (Lines{kOrtho, kSnapsOff}));

    const Outcome beyond = run(ChooseNozzle("100", "121", "150LB") + "100,0\n500,0\n", circle);
    // Three settings and six lines. This has to be an ASSERT because entries 3 and 8 are read
    // next.
    ASSERT_EQ(beyond.calls.size(), 9u) << beyond.transcript;
    // The wall starts at sqrt(100² - 50²) = 86.6025 and is 121 - 100 - 20 = 1 long, the shortest
    // neck that a whole-number A can give here.
    EXPECT_EQ(beyond.calls[3], "\"LINE\" (86.6025,50.0000) (87.6025,50.0000) \"\"");
    // The flange's outer face lies its thickness of 20 beyond the end of the neck, and is the last
    // line drawn.
    EXPECT_EQ(beyond.calls[8], "\"LINE\" (107.6024,100.0000) (107.6024,-100.0000) \"\"");
}

// Unlike the refusals at a pick, these faults are found while the dialog still shows, and it stays
// open so that the user can correct the entry. Both kinds are covered: rows of the size table, and
// text in A that cannot be used.
TEST_F(NozzleDialog, BadRowsAndBadSizesKeepTheDialogOpen) {
    writeFile(hostDir_ / "velmo" / "600lb.txt",
              "header\n100 114.3 152 6O 152 230 75 22.3 135 157 229 292 229 54 146 292 102\n"
              "50 60.3 76 35 76 150 62 17.5 78\n");
    struct Case {
        const char* what;
        std::string script;  // leaves the dialog open after one message
        std::string message;
    };
    // In the table written above, the row for 100 has a letter O in its fourth value, and the row
    // for 50 stops after nine values where the full row has seventeen. The list offers three
    // classes, so 900LB is typed over a selected one to name a file that does not exist. 100001 is
    // the first whole number above the range.
    const std::vector<Case> cases = {
        {"bore not in the file", ChooseNozzle("6", "300", "150LB"),
         "当前压力等级里缺少口径6的数据!"},
        {"no file for the class",
         ui::click(IDC_NOZZLE_NOZZLE) + ui::select(IDC_NOZZLE_BORE, "100") +
             ui::type(IDC_NOZZLE_DIM_A, "300") + ui::select(IDC_NOZZLE_PRESSURE, "150LB") +
             ui::type(IDC_NOZZLE_PRESSURE, "900LB") + ui::click(IDC_NOZZLE_OK),
         "900LB.txt请检查该文件是否存在!"},
        {"a value that is not a number", ChooseNozzle("100", "300", "600LB"),
         "口径100里的数据不是数字!"},
        {"a short row", ChooseNozzle("50", "300", "600LB"), "口径50里面少数据!"},
        {"A beyond its range",
         ui::click(IDC_NOZZLE_VESSEL) + ui::type(IDC_NOZZLE_DIM_A, "100001") +
             ui::click(IDC_NOZZLE_OK),
         "请输入 0 到 100000 之间的整数。"},
        {"A not a whole number",
         ui::click(IDC_NOZZLE_VESSEL) + ui::type(IDC_NOZZLE_DIM_A, "12.5") +
             ui::click(IDC_NOZZLE_OK),
         "请输入一个整数。"},
        {"A not a number",
         ui::click(IDC_NOZZLE_VESSEL) + ui::type(IDC_NOZZLE_DIM_A, "abc") +
             ui::click(IDC_NOZZLE_OK),
         "请输入一个整数。"},
        {"A empty",
         ui::click(IDC_NOZZLE_VESSEL) + ui::type(IDC_NOZZLE_DIM_A) + ui::click(IDC_NOZZLE_OK),
         "请输入一个整数。"},
    };
    for (const Case& c : cases) {
        // The first "ok" answers the expected message. The closing part then presses 确定 again with
        // A = 0, which works only if the dialog is still open.
        const Outcome o = run(c.script + "ok\n" + kEndDialog);
        const auto shown = o.transcript.find(c.message);
        EXPECT_NE(shown, std::string::npos) << c.what << "\n" << o.transcript;
        // Still open: the dialog was never hidden and only the closing refusal followed.
        EXPECT_EQ(o.transcript.find(ui::dialog(IDD_NOZZLE) + "hidden]"), std::string::npos)
            << c.what;
        // The search starts at the first message, so the closing refusal must come after it. This
        // is the evidence that the dialog accepted further input.
        EXPECT_NE(o.transcript.find("尺寸A不应<=0!", shown), std::string::npos) << c.what;
        EXPECT_TRUE(o.calls.empty()) << c.what;
    }
}

// Separates two kinds of bad A. Text that is no whole number, or a number above the range, gets
// the input message and leaves the dialog open; a whole number of zero or less passes that stage
// and meets the check that closes the dialog.
TEST_F(NozzleDialog, AReadableAOfZeroOrLessMeetsTheDialogsOwnCheck) {
    // Whatever the mode, the check comes before any pick and ends the dialog.
    for (const std::string& script :
         Lines{ui::click(IDC_NOZZLE_VESSEL) + ui::type(IDC_NOZZLE_DIM_A, "-5") +
                   ui::click(IDC_NOZZLE_OK),
               ui::click(IDC_NOZZLE_VESSEL) + ui::type(IDC_NOZZLE_DIM_A, "-200000") +
                   ui::click(IDC_NOZZLE_OK),
               ChooseNozzle("100", "-5", "150LB"), ChooseNozzle("100", "0", "150LB")}) {
        const Outcome o = run(script + "ok\n");
        EXPECT_NE(o.transcript.find("[message box \"Ductora V1.0\": 尺寸A不应<=0!]"),
                  std::string::npos)
            << script << o.transcript;
        // Matters most for -200000, which lies far outside the range named in the input message
        // and still must not bring that message up.
        EXPECT_EQ(o.transcript.find("请输入"), std::string::npos) << script << o.transcript;
        EXPECT_NE(o.transcript.find(ui::dialog(IDD_NOZZLE) + "closes: cancelled]"),
                  std::string::npos)
            << script;
        EXPECT_TRUE(o.calls.empty()) << script;
    }
}

// Refuses A twice in one dialog, first for its range and then for its text, before giving a good
// value. Neither rejected value may linger, and the dialog must be usable again after each
// message.
TEST_F(NozzleDialog, ACorrectedAfterARefusalIsTheOneDrawn) {
    const Outcome o = run(ui::click(IDC_NOZZLE_VESSEL) + ui::type(IDC_NOZZLE_DIM_A, "200000") +
                          ui::click(IDC_NOZZLE_OK) + "ok\n" + ui::type(IDC_NOZZLE_DIM_A, "abc") +
                          ui::click(IDC_NOZZLE_OK) + "ok\n" + ui::type(IDC_NOZZLE_DIM_A, "100") +
                          ui::click(IDC_NOZZLE_OK) + "10,20\n");
    // back() on an empty vector is undefined, so the test has to stop here if nothing was drawn.
    ASSERT_FALSE(o.calls.empty()) << o.transcript;
    // The circle's radius equals A, so the last command shows directly which value was used.
    EXPECT_EQ(o.calls.back(), "\"circle\" (10.0000,20.0000) 100.0000");
}

// The script answers the centre prompt with Enter before giving the point. The full command list
// fixes the order: snaps off, centre layer and its two lines, then the pipe layer and the circle.
TEST_F(NozzleDialog, VesselDrawsCentreLinesThenTheShell) {
    const Outcome o = run(ui::click(IDC_NOZZLE_VESSEL) + ui::type(IDC_NOZZLE_DIM_A, "100") +
                          ui::click(IDC_NOZZLE_OK) + "\n10,20\n");
    // The centre lines reach 105 from the centre (10,20), which is 5 beyond the circle of radius
    // 100: from 115 to -95 in X and from 125 to -85 in Y. The far ends are off by about a
    // thousandth, as with the rounded turns of the other equipment commands.
    EXPECT_EQ(o.calls, (Lines{kOrtho, kSnapsOff, "\"LAYER\" \"M\" \"kdcenter\" \"\"",
                              "\"LAYER\" \"S\" \"kdcenter\" \"\"",
                              "\"LAYER\" \"L\" \"CENTER\" \"kdcenter\" \"\"",
                              "\"LINE\" (115.0000,20.0000) (-95.0000,19.9992) \"\"",
                              "\"LINE\" (9.9996,125.0000) (10.0012,-85.0000) \"\"",
                              "\"LAYER\" \"M\" \"kdpipe\" \"\"", "\"LAYER\" \"S\" \"kdpipe\" \"\"",
                              "\"LAYER\" \"L\" \"continuous\" \"kdpipe\" \"\"",
                              "\"circle\" (10.0000,20.0000) 100.0000"}))
        << o.transcript;
    // Unlike the nozzle, the vessel sets its own layers, so the entities do not depend on the
    // layer that was current before.
    EXPECT_EQ(o.layers, (Lines{"kdcenter", "kdcenter", "kdpipe"}));
    // The pipe layer is the last one set and stays current after the dialog has closed.
    EXPECT_EQ(o.currentLayer, "kdpipe");
    // Enter at the centre prompt asks again.
    const auto first = o.transcript.find("请选择设备中心点: ");
    // The next search starts one past this position, so the prompt must have been found before it
    // means anything. Starting at first + 1 keeps it from finding the same prompt again.
    ASSERT_NE(first, std::string::npos) << o.transcript;
    EXPECT_NE(o.transcript.find("请选择设备中心点: ", first + 1), std::string::npos)
        << o.transcript;
    // The layer commands appear in the journal but must leave no text of their own on the command
    // line.
    EXPECT_EQ(o.transcript.find("Layer"), std::string::npos) << o.transcript;
    EXPECT_EQ(o.result, IDCANCEL);
}

// Starts the dialog by its command name in the real host program, against the same kind of folder
// as the direct runs. Vessel mode keeps the script short: it needs no outline to pick and no size
// table.
TEST_F(NozzleDialog, CommandRunsTheDialogInTheHostProgram) {
    const RunResult r =
        runCadhost("nozzledlg\n" + ui::click(IDC_NOZZLE_VESSEL) + ui::type(IDC_NOZZLE_DIM_A, "50") +
                       ui::click(IDC_NOZZLE_OK) + "0,0\n",
                   {"--program-dir", hostDir_.string()}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Guards the call to back() below, and prints the program's output if no command was issued.
    ASSERT_FALSE(r.journal.empty()) << r.output;
    EXPECT_EQ(r.journal.back(), "\"circle\" (0.0000,0.0000) 50.0000");
    EXPECT_NE(r.output.find(ui::dialog(IDD_NOZZLE) + "closes: cancelled]"), std::string::npos)
        << r.output;
}

}  // namespace
