// Installing: the copies into the data and support folders, a file missing
// from the distribution, and host folders that cannot take the add-on.
#include <sys/stat.h>

#include <functional>
#include <optional>

#include "acad/win32.h"
#include "installer_fixture.h"

namespace teshin::test {
namespace {

using InstallerCopy = InstallerFolders;
using InstallerBadHost = InstallerFolders;

const char* const kDone = "安装完毕,第一启动acad2000后输入velmo命令就可以使用本软件!";

TEST_F(InstallerCopy, InstallsModuleDataAndMenuOverOldCopies) {
    fs::create_directories(host / "velmo");
    WriteBytes(host / "velmo" / "kelda.arx", "an older module");
    WriteBytes(host / "velmo" / "notes.txt", "the user's own file");
    for (const char* stale : {"velmo.mnc", "velmo.mnr", "velmo.mns", "velmo.mnu"})
        WriteBytes(host / "support" / stale, "stale");
    WriteBytes(host / "support" / "acad.mnu", "the host's menu");
    const auto outside = Snapshot(root, host);

    const DialogRun r = RunInstaller(InstallInto(host));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.unusedLines, 0);
    EXPECT_EQ(r.Count("[message box"), 1);
    EXPECT_TRUE(r.Shows(Box(kDone) + "\n> ok\n" + ui::dialog(IDD_TESHIN_DIALOG) + "closes: OK]"))
        << r.transcript;

    for (const auto& name : DistributionFiles())
        EXPECT_EQ(ReadBytes(host / "velmo" / name), ReadBytes(dist / name)) << name;
    EXPECT_EQ(ReadBytes(host / "velmo" / "notes.txt"), "the user's own file");
    EXPECT_EQ(ReadBytes(host / "support" / "velmo.mnu"), ReadBytes(dist / "velmo.mnu"));
    for (const char* stale : {"velmo.mnc", "velmo.mnr", "velmo.mns"})
        EXPECT_FALSE(fs::exists(host / "support" / stale)) << stale;
    EXPECT_EQ(ReadBytes(host / "support" / "acad.mnu"), "the host's menu");
    EXPECT_EQ(ReadBytes(host / "acad.rx"), Entry());
    EXPECT_EQ(Snapshot(root, host), outside) << "nothing outside the host folder changes";
}

// A module larger than a file read whole may be (as one built with the
// sanitizers is) is copied all the same: a copy streams it.
TEST_F(InstallerCopy, CopiesAModuleLargerThanAFileReadWhole) {
    const std::string large(static_cast<std::size_t>(kReadFileLimit) + 4096, 'k');
    WriteBytes(dist / "kelda.arx", large);
    const DialogRun r = RunInstaller(InstallInto(host));
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.Shows(Box(kDone))) << r.transcript;
    EXPECT_EQ(ReadBytes(host / "velmo" / "kelda.arx"), large);
}

// The bore list and the material list's tables are copied when they lie
// beside setup.exe; one that is not there is no fault, and a copy the user
// keeps in the data folder stays.
TEST_F(InstallerCopy, CopiesTheOptionalDataFilesThatLieBesideIt) {
    fs::create_directories(host / "velmo");
    WriteBytes(host / "velmo" / "bores.txt", "80\n");
    WriteBytes(dist / "material.txt", "150LB 管子 A106 Gr.B\n");
    WriteBytes(dist / "bolting.txt", "150LB 100 8 5/8 M16 90\n");

    const DialogRun r = RunInstaller(InstallInto(host));
    EXPECT_TRUE(r.Shows(Box(kDone))) << r.transcript;
    EXPECT_EQ(ReadBytes(host / "velmo" / "material.txt"), "150LB 管子 A106 Gr.B\n");
    EXPECT_EQ(ReadBytes(host / "velmo" / "bolting.txt"), "150LB 100 8 5/8 M16 90\n");
    EXPECT_EQ(ReadBytes(host / "velmo" / "bores.txt"), "80\n");  // none beside setup.exe
    EXPECT_FALSE(fs::exists(host / "velmo" / "pipewall.txt"));
}

std::string KeptMessage(const std::vector<std::string>& names) {
    std::string text = "以下数据文件已被修改,未覆盖,新文件另存为同名的.new文件:";
    for (const auto& n : names) text += "\n" + n;
    return text;
}

// Reinstalling over a data file installed before: one that differs from the
// file shipped (the user may have edited it) stays, the new one goes beside
// it as NAME.new and a message names it; one that is the file shipped byte
// for byte is simply the new one.
TEST_F(InstallerCopy, KeepsAnEditedDataFileAndPutsTheNewOneBesideIt) {
    const std::string shipped = "150LB 管子 A106 Gr.B\n";
    struct Case {
        const char* what;
        std::optional<std::string> installed;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"none installed", std::nullopt, false},
        {"the one shipped", shipped, false},
        {"edited", "150LB 管子 20#\n", true},
        {"a byte more at the end", shipped + "\n", true},
        {"emptied", "", true},
    };
    for (const char* name : CTeshinDlg::kOptionalFiles)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            TearDown();
            SetUp();
            const fs::path installed = host / "velmo" / name;
            const fs::path beside = host / "velmo" / (std::string(name) + ".new");
            WriteBytes(dist / name, shipped);
            fs::create_directories(host / "velmo");
            if (c.installed) WriteBytes(installed, *c.installed);

            auto lines = InstallInto(host);
            if (c.kept) lines.push_back("ok");  // the message before the last one
            const DialogRun r = RunInstaller(lines);
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(r.unusedLines, 0);
            EXPECT_TRUE(r.Shows(Box(kDone))) << r.transcript;
            EXPECT_EQ(r.Shows(Box(KeptMessage({name}))), c.kept) << r.transcript;
            EXPECT_EQ(ReadBytes(installed), c.kept ? *c.installed : shipped);
            EXPECT_EQ(fs::exists(beside), c.kept);
            if (c.kept) {
                EXPECT_EQ(ReadBytes(beside), shipped);
            }
        }

    // Several kept at once are named in one message, in the order copied;
    // a NAME.new left by an earlier reinstall is replaced by the new one.
    TearDown();
    SetUp();
    fs::create_directories(host / "velmo");
    for (const char* name : CTeshinDlg::kOptionalFiles) {
        WriteBytes(dist / name, shipped);
        WriteBytes(host / "velmo" / name, "edited\n");
        WriteBytes(host / "velmo" / (std::string(name) + ".new"), "an older new file\n");
    }
    auto lines = InstallInto(host);
    lines.push_back("ok");
    const DialogRun r = RunInstaller(lines);
    EXPECT_TRUE(r.Shows(Box(KeptMessage({std::begin(CTeshinDlg::kOptionalFiles),
                                         std::end(CTeshinDlg::kOptionalFiles)})) +
                        "\n> ok\n" + Box(kDone)))
        << r.transcript;
    for (const char* name : CTeshinDlg::kOptionalFiles) {
        EXPECT_EQ(ReadBytes(host / "velmo" / name), "edited\n") << name;
        EXPECT_EQ(ReadBytes(host / "velmo" / (std::string(name) + ".new")), shipped) << name;
    }
}

// Hard links in the host folder to files outside it (a check by name cannot
// tell them from files of the folder's own): every file is replaced by a new
// one renamed over its name, so the files outside keep what they held.
TEST_F(InstallerCopy, WritesNoFileThroughAHardLinkToOneOutside) {
    fs::create_directories(host / "velmo");
    fs::create_directories(root / "elsewhere");
    // material.txt differs from the one shipped, so it stays and the new
    // one goes to material.txt.new.
    const std::vector<fs::path> places = {
        host / "velmo" / "tee.txt",      host / "velmo" / "kelda.arx",
        host / "support" / "velmo.mnu",  host / "acad.rx",
        host / "velmo" / "material.txt", host / "velmo" / "material.txt.new"};
    WriteBytes(dist / "material.txt", "150LB 管子 A106 Gr.B\n");
    for (std::size_t i = 0; i < places.size(); ++i) {
        const fs::path outside = root / "elsewhere" / ("file" + std::to_string(i));
        WriteBytes(outside, "a file outside the host folder");
        fs::create_hard_link(outside, places[i]);
    }
    const auto outside = Snapshot(root, host);

    auto lines = InstallInto(host);
    lines.push_back("ok");
    const DialogRun r = RunInstaller(lines);
    EXPECT_TRUE(r.Shows(Box(KeptMessage({"material.txt"})))) << r.transcript;
    EXPECT_TRUE(r.Shows(Box(kDone))) << r.transcript;
    EXPECT_EQ(Snapshot(root, host), outside) << "nothing outside the host folder changes";
    EXPECT_EQ(ReadBytes(host / "velmo" / "material.txt.new"), "150LB 管子 A106 Gr.B\n");
    for (std::size_t i = 0; i < places.size(); ++i)
        EXPECT_EQ(ReadBytes(root / "elsewhere" / ("file" + std::to_string(i))),
                  "a file outside the host folder")
            << places[i];
    EXPECT_EQ(ReadBytes(host / "velmo" / "tee.txt"), ReadBytes(dist / "tee.txt"));
    EXPECT_EQ(ReadBytes(host / "support" / "velmo.mnu"), ReadBytes(dist / "velmo.mnu"));
    EXPECT_EQ(ReadBytes(host / "acad.rx"), "a file outside the host folder\n" + Entry());
}

// The copies stop at the first file missing from the distribution: those
// before it are in place, it and those after are not, and the menu steps
// are not reached. The entry in acad.rx stays.
TEST_F(InstallerCopy, StopsAtTheFirstFileMissingFromTheDistribution) {
    const auto names = DistributionFiles();
    for (std::size_t missing = 0; missing < names.size(); ++missing) {
        SCOPED_TRACE("missing " + names[missing]);
        TearDown();
        SetUp();
        WriteBytes(host / "support" / "velmo.mnc", "stale");
        fs::remove(dist / names[missing]);

        const DialogRun r = RunInstaller(InstallInto(host, true));
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.unusedLines, 0) << "the dialog stays open after the message";
        EXPECT_EQ(r.Count("[message box"), 1);
        EXPECT_TRUE(r.Shows(Box("无法复制文件" + names[missing]))) << r.transcript;
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(fs::exists(host / "velmo" / names[i]), i < missing) << names[i];
        EXPECT_FALSE(fs::exists(host / "support" / "velmo.mnu"));
        EXPECT_TRUE(fs::exists(host / "support" / "velmo.mnc"));
        EXPECT_EQ(ReadBytes(host / "acad.rx"), Entry());
    }
}

std::string LinkMessage(const std::string& link) {
    return "无法安装:" + link + "是指向AUTOCAD目录以外的链接,未写入任何文件";
}

// Links inside the host folder that lead out of it: the installer names the
// link, writes nothing (through it or elsewhere) and does not report
// success.
TEST_F(InstallerBadHost, RefusesLinksLeadingOutOfTheHostFolder) {
    struct Case {
        const char* link;  // inside the host folder
        const char* to;    // outside, under root
        bool folder;
    };
    const std::vector<Case> cases = {
        {"velmo/tee.txt", "outside/tee.txt", false},
        {"velmo/kelda.arx", "outside/kelda.arx", false},
        {"support/velmo.mnu", "outside/velmo.mnu", false},
        {"acad.rx", "outside/acad.rx", false},
        // Where the new material.txt goes, beside the one the user edited.
        {"velmo/material.txt.new", "outside/material.txt.new", false},
        {"velmo", "outside/data", true},
        {"support", "outside/support", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        TearDown();
        SetUp();
        const fs::path target = root / c.to;
        fs::create_directories(target.parent_path());
        if (c.folder) {
            fs::create_directories(target);
            WriteBytes(target / "mine.txt", "the user's own file");
        } else {
            WriteBytes(target, "the user's own file");
        }
        fs::create_directories((host / c.link).parent_path());
        if (std::string(c.link) == "support") fs::remove_all(host / "support");
        fs::create_symlink(target, host / c.link);
        WriteBytes(dist / "material.txt", "150LB 管子 A106 Gr.B\n");
        if (fs::is_directory(host / "velmo") && !fs::is_symlink(host / "velmo"))
            WriteBytes(host / "velmo" / "material.txt", "edited\n");
        const auto before = Snapshot(root, "");

        const DialogRun r = RunInstaller(InstallInto(host, true));
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.Count("[message box"), 1);
        EXPECT_TRUE(r.Shows(Box(LinkMessage((host / c.link).string())))) << r.transcript;
        EXPECT_FALSE(r.Shows(kDone));
        EXPECT_EQ(Snapshot(root, ""), before);
    }
}

// A link that stays inside the host folder is a folder like any other.
TEST_F(InstallerCopy, FollowsLinksThatStayInsideTheHostFolder) {
    fs::create_directories(host / "data");
    fs::create_directory_symlink("data", host / "velmo");
    const DialogRun r = RunInstaller(InstallInto(host));
    EXPECT_TRUE(r.Shows(Box(kDone))) << r.transcript;
    EXPECT_EQ(ReadBytes(host / "data" / "kelda.arx"), ReadBytes(dist / "kelda.arx"));
}

// Host folders that cannot take the add-on: the installer says so, stops,
// does not crash and changes nothing outside the host folder. Everything
// here fails even for the superuser.
TEST_F(InstallerBadHost, ReportsStopsAndStaysInsideTheHostFolder) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& root, const fs::path& host)> arrange;
        std::string message;
        std::function<void(const fs::path& host)> check;
    };
    auto noModuleCopied = [](const fs::path& h) {
        EXPECT_FALSE(fs::exists(h / "velmo" / "kelda.arx"));
    };
    const std::vector<Case> cases = {
        {"acad.rx is a folder",
         [](const fs::path&, const fs::path& h) {
             fs::create_directory(h / "acad.rx");
             WriteBytes(h / "acad.rx" / "inside", "kept");
         },
         "无法打开acad.rx文件",
         [&](const fs::path& h) {
             noModuleCopied(h);
             EXPECT_EQ(ReadBytes(h / "acad.rx" / "inside"), "kept");
         }},
        {"acad.rx is a link to a file that does not exist, outside",
         [](const fs::path& r, const fs::path& h) {
             fs::create_directory(r / "elsewhere");
             fs::create_symlink(r / "elsewhere" / "acad.rx", h / "acad.rx");
         },
         "",  // the link's own message
         [&](const fs::path& h) {
             noModuleCopied(h);
             EXPECT_TRUE(fs::is_symlink(h / "acad.rx"));
         }},
        {"acad.rx is a named pipe",
         [](const fs::path&, const fs::path& h) {
             ASSERT_EQ(mkfifo((h / "acad.rx").c_str(), 0644), 0);
         },
         "无法打开acad.rx文件", noModuleCopied},
        {"the data folder's name is taken by a file",
         [](const fs::path&, const fs::path& h) { WriteBytes(h / "velmo", "not a folder"); },
         "无法复制文件kelda.arx",
         [](const fs::path& h) {
             EXPECT_EQ(ReadBytes(h / "velmo"), "not a folder");
             EXPECT_FALSE(fs::exists(h / "support" / "velmo.mnu"));
         }},
        {"the module's place is taken by a folder",
         [](const fs::path&, const fs::path& h) {
             fs::create_directories(h / "velmo" / "kelda.arx");
         },
         "无法复制文件kelda.arx",
         [](const fs::path& h) {
             EXPECT_TRUE(fs::is_directory(h / "velmo" / "kelda.arx"));
             EXPECT_FALSE(fs::exists(h / "velmo" / "setup.exe"));
         }},
        {"no support folder",
         [](const fs::path&, const fs::path& h) { fs::remove_all(h / "support"); },
         "无法复制文件velmo.mnu",
         [](const fs::path& h) {
             EXPECT_TRUE(fs::exists(h / "velmo" / "velmo.mnu"));
             EXPECT_FALSE(fs::exists(h / "support"));
         }},
        {"the menu's place in support is taken by a folder",
         [](const fs::path&, const fs::path& h) {
             fs::create_directories(h / "support" / "velmo.mnu");
         },
         "无法复制文件velmo.mnu",
         [](const fs::path& h) { EXPECT_TRUE(fs::is_directory(h / "support" / "velmo.mnu")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.arrange(root, host);
        const auto outside = Snapshot(root, host);

        const DialogRun r = RunInstaller(InstallInto(host, true));
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.unusedLines, 0) << "the dialog stays open after the message";
        EXPECT_EQ(r.Count("[message box"), 1);
        const std::string message =
            c.message.empty() ? LinkMessage((host / "acad.rx").string()) : c.message;
        EXPECT_TRUE(r.Shows(Box(message))) << r.transcript;
        c.check(host);
        EXPECT_EQ(Snapshot(root, host), outside);
    }
}

}  // namespace
}  // namespace teshin::test
