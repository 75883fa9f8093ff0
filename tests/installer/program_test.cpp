// setup.exe as a program: started from the distribution the build
// assembles, its dialogs answered from a script.
#include "installer_fixture.h"

namespace teshin::test {
namespace {

using InstallerProgram = InstallerFolders;

const fs::path kDist = TESHIN_DIST_DIR;

/// A copy of the built distribution in folder, with a stand-in for every
/// file the installer copies that the build has not produced (yet).
void CopyDistribution(const fs::path& folder) {
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(kDist))
        fs::copy(entry.path(), folder / entry.path().filename(),
                 fs::copy_options::overwrite_existing);
    for (const auto& name : DistributionFiles())
        if (!fs::exists(folder / name)) WriteBytes(folder / name, "stand-in for " + name + "\n");
}

TEST_F(InstallerProgram, InstallsIntoAFreshHostFolderTwice) {
    const fs::path copy = root / "dist-copy";
    CopyDistribution(copy);
    const fs::path real = root / "real-host";
    ASSERT_TRUE(MakeRealHost(real));
    const auto outside = Snapshot(root, real);
    const std::string entry = EntryFor(real);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first install" : "second install");
        const fs::path script = WriteScript(root / "install.scr", InstallInto(real));
        const ProcessResult r = RunProgram({(copy / "setup.exe").string(), script.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find(Box("安装完毕,第一启动acad2000后输入velmo命令就可以使用本软件!")),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(ReadBytes(real / "acad.rx"), entry);
    }
    for (const auto& name : DistributionFiles())
        EXPECT_EQ(ReadBytes(real / "velmo" / name), ReadBytes(copy / name)) << name;
    EXPECT_EQ(ReadBytes(real / "support" / "velmo.mnu"), ReadBytes(copy / "velmo.mnu"));
    fs::remove(root / "install.scr");
    EXPECT_EQ(Snapshot(root, real), outside);
}

// The installer copies its own folder: started under another name, with no
// setup.exe beside it, it copies kelda.arx and then stops at setup.exe.
// Started through a relative path it still finds its folder.
TEST_F(InstallerProgram, RenamedInstallerStopsAtTheMissingSetupExe) {
    const fs::path copy = root / "dist-copy";
    CopyDistribution(copy);
    fs::rename(copy / "setup.exe", copy / "install-teshin");
    const fs::path script = WriteScript(root / "install.scr", InstallInto(host, true));

    const ProcessResult r = RunProgram({"./install-teshin", script.string()}, {}, copy);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(Box("无法复制文件setup.exe")), std::string::npos) << r.out;
    EXPECT_EQ(ReadBytes(host / "velmo" / "kelda.arx"), ReadBytes(copy / "kelda.arx"));
    for (const char* later : {"setup.exe", "150lb.txt", "tee.txt", "velmo.mnu"})
        EXPECT_FALSE(fs::exists(host / "velmo" / later)) << later;
    EXPECT_FALSE(fs::exists(host / "support" / "velmo.mnu"));
}

// A script that does not match what the dialogs await stops the program
// with a message naming the line; bad arguments are refused.
TEST_F(InstallerProgram, ScriptAndArgumentErrorsStopTheProgram) {
    const std::string setup = (kDist / "setup.exe").string();
    struct Case {
        const char* what;
        std::vector<std::string> script;  // empty: arguments only
        std::vector<std::string> args;
        int status;
        std::string stderrHolds;
    };
    const std::vector<Case> cases = {
        {"input runs out", {Click(IDC_BROWSE)}, {}, 1, "line 2: input ran out"},
        {"a disabled button",
         {"show", Click(IDC_INSTALL)},
         {},
         1,
         "line 2: \"" + Click(IDC_INSTALL) + "\" does not fit"},
        {"a wrong answer to a message box",
         {Click(IDC_BROWSE), "cancel", "yes"},
         {},
         1,
         "line 3: \"yes\" does not fit"},
        {"no script", {}, {}, 2, "usage"},
        {"a script that cannot be read",
         {},
         {"/nonexistent/install.scr"},
         2,
         "/nonexistent/install.scr"},
        {"--log without a file", {}, {"-", "--log"}, 2, "--log"},
        {"an unknown option", {}, {"-", "--fast"}, 2, "--fast"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv{setup};
        if (!c.script.empty()) argv.push_back(WriteScript(root / "s.scr", c.script).string());
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult r = RunProgram(argv);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE(r.err.find(c.stderrHolds), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(host / "acad.rx"));
    }
}

TEST_F(InstallerProgram, ReadsStandardInputAndKeepsALog) {
    const std::vector<std::string> lines = {Click(IDC_BROWSE),
                                            "file " + (host / "acad.exe").string(), Click(IDOK)};
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    const fs::path log = root / "setup.log";

    const ProcessResult r =
        RunProgram({(kDist / "setup.exe").string(), "-", "--log", log.string()}, text);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("> file " + (host / "acad.exe").string()), std::string::npos) << r.out;
    EXPECT_EQ(ReadBytes(log), r.out);
}

}  // namespace
}  // namespace teshin::test
