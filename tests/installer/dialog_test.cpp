// The installer's dialog: choosing acad.exe, the window menu, the keys and
// the ways the program ends.
#include "installer_fixture.h"

namespace teshin::test {
namespace {

using InstallerChoice = InstallerFolders;
using InstallerDialog = InstallerFolders;

const char* const kMustChoose = "必须选择acad.exe文件!";

/// The last listing of the dialog's controls ("show") in the transcript.
std::string LastListing(const DialogRun& r) {
    const auto at = r.transcript.rfind("> show\n");
    if (at == std::string::npos) return {};
    const auto end = r.transcript.find("\n> ", at + 7);
    return r.transcript.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
}

TEST_F(InstallerChoice, OnlyAPathToAcadExeIsTaken) {
    const std::string valid = (host / "acad.exe").string();
    fs::create_directories(root / "other");
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // followed by "show"
        int refusals;                    // "必须选择acad.exe文件!" shown
        std::string edit;                // the edit box afterwards
        bool installEnabled;
    };
    const std::vector<Case> cases = {
        {"nothing chosen yet", {}, 0, "", false},
        {"a valid choice", {Click(IDC_BROWSE), "file " + valid}, 0, valid, true},
        {"file name in capitals",
         {Click(IDC_BROWSE), "file " + (host / "ACAD.EXE").string(), "ok"},
         1,
         "",
         false},
        {"file name in mixed case",
         {Click(IDC_BROWSE), "file " + (host / "Acad.exe").string(), "ok"},
         1,
         "",
         false},
        {"a name ending in acad.exe",
         {Click(IDC_BROWSE), "file " + (host / "myacad.exe").string(), "ok"},
         1,
         "",
         false},
        {"another program",
         {Click(IDC_BROWSE), "file " + (host / "cadhost.exe").string(), "ok"},
         1,
         "",
         false},
        {"a bare name without a folder", {Click(IDC_BROWSE), "file acad.exe", "ok"}, 1, "", false},
        {"cancelled with nothing chosen", {Click(IDC_BROWSE), "cancel", "ok"}, 1, "", false},
        {"name without extension gets exe",
         {Click(IDC_BROWSE), "file " + (host / "acad").string()},
         0,
         valid,
         true},
        {"cancelled after a valid choice",
         {Click(IDC_BROWSE), "file " + valid, Click(IDC_BROWSE), "cancel"},
         0,
         valid,
         true},
        {"refused after a valid choice",
         {Click(IDC_BROWSE), "file " + valid, Click(IDC_BROWSE),
          "file " + (root / "other" / "ACAD.EXE").string(), "ok"},
         1,
         valid,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = c.lines;
        lines.insert(lines.end(), {"show", Click(IDOK)});
        const DialogRun r = RunInstaller(lines);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.unusedLines, 0);
        EXPECT_EQ(r.Count(Box(kMustChoose)), c.refusals) << r.transcript;
        EXPECT_EQ(r.Count("[message box"), c.refusals);
        const std::string listing = LastListing(r);
        EXPECT_NE(listing.find(ui::listed(IDC_ACADPATH, "edit \"") + c.edit + "\"\n"),
                  std::string::npos)
            << listing;
        EXPECT_NE(listing.find(ui::listed(IDC_INSTALL, "button \"开始安装\"") +
                               (c.installEnabled ? "\n" : " disabled\n")),
                  std::string::npos)
            << listing;
        EXPECT_FALSE(fs::exists(host / "acad.rx"));
    }
}

// After a refused choice 开始安装 still installs where the edit box showed
// the accepted choice, never into the folder of the refused file nor where
// text typed into the edit box points.
TEST_F(InstallerChoice, RefusedChoiceDoesNotRedirectTheInstallation) {
    const fs::path other = root / "other";
    fs::create_directories(other);
    const DialogRun r =
        RunInstaller({Click(IDC_BROWSE), "file " + (host / "acad.exe").string(), Click(IDC_BROWSE),
                      "file " + (other / "ACAD.EXE").string(), "ok",
                      Type(IDC_ACADPATH, (other / "acad.exe").string()), Click(IDC_INSTALL), "ok"});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.unusedLines, 0);
    EXPECT_TRUE(r.Shows(Box(kMustChoose)));
    EXPECT_TRUE(r.Shows(Box("安装完毕,第一启动acad2000后输入velmo命令就可以使用本软件!")));
    EXPECT_EQ(ReadBytes(host / "acad.rx"), Entry());
    EXPECT_TRUE(fs::is_empty(other));
}

TEST_F(InstallerDialog, OpensWithItsCaptionAndWindowMenu) {
    const DialogRun r = RunInstaller({"show", Click(IDOK)});
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.Shows(ui::dialog(IDD_TESHIN_DIALOG) + "\"Ductora安装程序\" opens]"));
    EXPECT_TRUE(r.Shows("  " + ui::listed(IDC_BROWSE, "button \"文件选择\"\n")));
    EXPECT_TRUE(r.Shows("  " + ui::listed(IDOK, "default-button \"退出\"\n")));
    EXPECT_TRUE(r.Shows(ui::dialog(IDD_TESHIN_DIALOG) + "closes: OK]"));
    EXPECT_EQ(r.unusedLines, 0);
}

// Enter and Esc do nothing, in the dialog and in the about box; the window
// menu's item opens the about box; each way out ends the program without
// installing anything.
TEST_F(InstallerDialog, EndsOnlyThroughItsButtonsOrCloseBox) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string ending;
    };
    const std::vector<Case> cases = {
        {"退出",
         {"key enter", "key esc", Click(IDOK)},
         ui::dialog(IDD_TESHIN_DIALOG) + "closes: OK]"},
        {"close box", {"key esc", "close"}, ui::dialog(IDD_TESHIN_DIALOG) + "closes: cancelled]"},
        {"about box, then 退出",
         {"menu 关于 Teshin(&A)...", "key enter", "key esc", Click(IDOK), "key enter", Click(IDOK)},
         ui::dialog(IDD_ABOUTBOX) + "closes: OK]\n> key enter\n> " + Click(IDOK) + "\n" +
             ui::dialog(IDD_TESHIN_DIALOG) + "closes: OK]"},
        {"退出 after a valid choice",
         {Click(IDC_BROWSE), "file " + (host / "acad.exe").string(), "key enter", Click(IDOK)},
         ui::dialog(IDD_TESHIN_DIALOG) + "closes: OK]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DialogRun r = RunInstaller(c.lines);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.unusedLines, 0);
        EXPECT_TRUE(r.Shows(c.ending)) << r.transcript;
        EXPECT_EQ(r.Count("closes"), r.Count("opens"));
        EXPECT_EQ(r.Count("[message box"), 0);
        EXPECT_FALSE(fs::exists(host / "acad.rx"));
        EXPECT_FALSE(fs::exists(host / "velmo"));
    }
    const DialogRun about =
        RunInstaller({"menu 关于 Teshin(&A)...", "show", Click(IDOK), Click(IDOK)});
    EXPECT_TRUE(about.Shows(ui::dialog(IDD_ABOUTBOX) + "\"关于 Teshin\" opens]"));
    EXPECT_TRUE(about.Shows("  " + ui::listed(IDOK, "default-button \"确定\"\n")));
}

}  // namespace
}  // namespace teshin::test
