// The installer's entry in the host's load list acad.rx: added once, never
// doubled, nothing else of the file changed.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>

#include "installer_fixture.h"

namespace teshin::test {
namespace {

using InstallerLoadList = InstallerFolders;

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

/// {E} stands for the module path, {U} for it in capitals.
std::string Fill(std::string text, const std::string& entry) {
    for (const auto& [mark, value] : {std::pair{"{E}", entry}, std::pair{"{U}", Upper(entry)}})
        for (auto at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + value.size()))
            text.replace(at, 3, value);
    return text;
}

TEST_F(InstallerLoadList, EntryIsAddedOnceWhateverTheListHeld) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::optional<std::string> before;  // nullopt: no acad.rx
        std::string after;                  // after one install and after a second
    };
    const std::string longLine(1200, 'y');
    const std::string pieceFiller(499, 'x');  // the next bytes start a new 499-byte piece
    const std::vector<Case> cases = {
        {"absent: created with the path alone", std::nullopt, "{E}"},
        {"empty", "", "\n{E}"},
        {"other modules, no final line end", "a.arx", "a.arx\n{E}"},
        {"other modules, final line end", "a.arx\nb.arx\n", "a.arx\nb.arx\n\n{E}"},
        {"only blank lines", "\n\n", "\n\n\n{E}"},
        {"entry on a middle line", "a.arx\n{E}\nb.arx", "a.arx\n{E}\nb.arx"},
        {"entry on the last line, no line end", "a.arx\n{E}", "a.arx\n{E}"},
        {"entry on the first line", "{E}\n", "{E}\n"},
        {"entry on CR LF lines", "a.arx\r\n{E}\r\nb.arx\r\n", "a.arx\r\n{E}\r\nb.arx\r\n"},
        {"entry in other letter case only", "{U}\n", "{U}\n\n{E}"},
        {"entry as the start of a longer line", "{E}.old\n", "{E}.old\n\n{E}"},
        {"entry as the last piece of a long line", pieceFiller + "{E}\n",
         pieceFiller + "{E}\n\n{E}"},
        {"entry after a line longer than the buffer", longLine + "\n{E}\n", longLine + "\n{E}\n"},
        {"binary bytes before the entry", "\x01\xff\x7f"s + "\0\0zz\n"s + "{E}\n",
         "\x01\xff\x7f"s + "\0\0zz\n"s + "{E}\n"},
        {"entry followed by a zero byte", "{E}\0tail\n"s, "{E}\0tail\n\n{E}"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path rx = host / "acad.rx";
        std::error_code ec;
        fs::remove(rx, ec);
        if (c.before) WriteBytes(rx, Fill(*c.before, Entry()));
        const std::string expected = Fill(c.after, Entry());

        DialogRun first = RunInstaller(InstallInto(host));
        EXPECT_EQ(first.error, "");
        EXPECT_TRUE(first.Shows(Box("安装完毕,第一启动acad2000后输入velmo命令就可以使用本软件!")));
        EXPECT_EQ(ReadBytes(rx), expected);

        DialogRun second = RunInstaller(InstallInto(host));
        EXPECT_EQ(second.error, "");
        EXPECT_EQ(ReadBytes(rx), expected) << "a second install must not change it";
    }
}

// A host folder deep enough that the module path is longer than both the
// old 260-byte path buffers and the 500-byte read buffer.
TEST_F(InstallerLoadList, LongHostPathIsInstalledAndListedOnce) {
    fs::path deep = root;
    for (int i = 0; i < 12; ++i) deep /= std::string(60, static_cast<char>('a' + i));
    MakeHost(deep);
    ASSERT_GT(EntryFor(deep).size(), 700u);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first install" : "second install");
        const DialogRun r = RunInstaller(InstallInto(deep));
        EXPECT_EQ(r.error, "");
        EXPECT_TRUE(r.Shows(Box("安装完毕,第一启动acad2000后输入velmo命令就可以使用本软件!")));
        EXPECT_EQ(ReadBytes(deep / "acad.rx"), EntryFor(deep));
    }
    for (const auto& name : DistributionFiles())
        EXPECT_EQ(ReadBytes(deep / "velmo" / name), ReadBytes(dist / name)) << name;
    EXPECT_EQ(ReadBytes(deep / "support" / "velmo.mnu"), ReadBytes(dist / "velmo.mnu"));
}

/// Files may grow to limit bytes while it lives (the installer's writes
/// beyond fail instead of ending the process).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit l = saved_;
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

// A list that cannot take the entry (the disk is full) must not be
// reported as installed.
TEST_F(InstallerLoadList, ListThatCannotBeWrittenStopsTheInstallation) {
    std::string list;
    while (list.size() < 1024) list += "a.arx\n";
    list.resize(1024);
    WriteBytes(host / "acad.rx", list);

    DialogRun r;
    {
        FileSizeLimit full(1024);
        r = RunInstaller(InstallInto(host, true));
    }
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.unusedLines, 0);
    EXPECT_TRUE(r.Shows(Box("无法打开acad.rx文件")));
    EXPECT_FALSE(r.Shows("安装完毕"));
    EXPECT_EQ(ReadBytes(host / "acad.rx"), list);
    EXPECT_FALSE(fs::exists(host / "velmo" / "kelda.arx"));
}

}  // namespace
}  // namespace teshin::test
