// What stands at a name is not always a file: a device node, a FIFO, a link
// someone else planted. Every writer replaces regular files only, every
// reader reads regular files only and never waits or runs on for ever, and
// the files the host keeps for the user alone are never written through a
// link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>

#include "acad/win32.h"
#include "acdialog/file_read.h"
#include "acdialog/file_replace.h"
#include "acdxf/dxf.h"
#include "dialog_script.h"
#include "resources/resource.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

constexpr unsigned kSeconds = 30;
constexpr std::size_t kMemory = std::size_t{2} << 30;
constexpr int kKilledByAlarm = 128 + SIGALRM;

/// A kind of thing that is no regular file, made at a name.
struct Node {
    const char* kind;  // as messages name it
    std::function<bool(const fs::path&)> make;
    mode_t type;  // S_IFIFO, S_IFCHR
};

bool isRoot() { return ::geteuid() == 0; }

// A FIFO nobody writes to: opening it to read waits for a writer.
const Node kFifo{"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0666) == 0; },
                 S_IFIFO};
// The system's null device (1,3) made in the test's folder, so that a writer
// that replaced it would replace nothing of the system's.
const Node kNullDevice{"a character device",
                       [](const fs::path& p) {
                           return isRoot() &&
                                  ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
                       },
                       S_IFCHR};
// A device that never ends (/dev/zero), through a link: a reader follows it.
const Node kZero{"a character device",
                 [](const fs::path& p) {
                     std::error_code ec;
                     fs::create_symlink("/dev/zero", p, ec);
                     return !ec;
                 },
                 S_IFCHR};

mode_t typeAt(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

std::string replaced(std::string text, const std::string& what, const std::string& by) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

// ------------------------------------------------------------------ writers

TEST(SpecialFiles, WritersReplaceRegularFilesOnlyAndSayWhatStandsThere) {
    struct Writer {
        const char* name;
        const char* file;  // the target's name in the test's folder
        std::string script;
        std::vector<std::string> args;
    };
    const std::string line = "LINE\n0,0\n10,10\n\n";
    const std::vector<Writer> writers = {
        {"SAVEAS", "node.dxf", line + "SAVEAS\nTARGET\n", {}},
        {"SAVEAS without extension", "node", line + "SAVEAS\nTARGET\n", {}},
        {"--save", "node.dxf", line, {"--save", "TARGET"}},
        {"--png", "node.png", line, {"--png", "TARGET"}},
        {"--svg", "node.svg", line, {"--svg", "TARGET"}},
        {"--pdf", "node.pdf", line, {"--pdf", "TARGET"}},
        {"PLOT", "node.pdf", line + "PLOT\nTARGET\n\n\n\n\n", {}},
        {"PNGOUT", "node.png", line + "PNGOUT\nTARGET\n\n\n", {}},
        {"SVGOUT", "node.svg", line + "SVGOUT\nTARGET\n\n\n", {}},
        {"PNGOUT of a plot", "node.png", line + "PNGOUT\nTARGET\nE\n300\nA4\n\n", {}},
    };
    std::size_t made = 0;
    for (const Node& node : {kFifo, kNullDevice})
        for (const auto& w : writers) {
            TempDir dir;
            const fs::path target = dir / w.file;
            if (!node.make(target)) continue;
            ++made;
            std::vector<std::string> args;
            for (const auto& a : w.args) args.push_back(replaced(a, "TARGET", target.string()));
            const RunResult r = runCadhost(replaced(w.script, "TARGET", target.string()), args,
                                           dir.path(), {kSeconds, 0});
            const std::string what = std::string(w.name) + " to " + node.kind;
            EXPECT_NE(r.exitCode, kKilledByAlarm) << what << r.output;
            EXPECT_EQ(typeAt(target), node.type) << what << r.output;
            EXPECT_NE(r.output.find(target.string() + ": cannot save: it is " + node.kind +
                                    ", not a regular file"),
                      std::string::npos)
                << what << r.output;
            // Nothing was made beside it either.
            for (const auto& e : fs::directory_iterator(dir.path()))
                EXPECT_TRUE(e.path() == target || e.path().stem() == "run" ||
                            e.path().filename() == "state" ||
                            e.path().filename().string().rfind("runtime-", 0) == 0)  // Qt's
                    << what << ": " << e.path();
        }
    EXPECT_GT(made, 0u);
    if (!isRoot()) GTEST_SKIP() << "device nodes are made as root only; FIFOs were tried";
}

// ------------------------------------------------------------------ readers

// Every reader of the host and the add-on, given a FIFO nobody writes to and
// a device that never ends, under a memory and a time limit: each refuses it
// at once, by name, and the run goes on to its end.
class SpecialFilesRead : public HostFolderTest {};

TEST_F(SpecialFilesRead, ReadersTakeRegularFilesOnlyAndNeverWaitOrRunOn) {
    struct Reader {
        const char* name;
        fs::path file;  // where the node goes
        std::string script;
        std::vector<std::string> args;
        std::string says;  // the reader's message, beside the node's kind for the host's
    };
    const fs::path h = hostDir_;
    const std::vector<Reader> readers = {
        {"OPEN", dir_ / "node.dxf", "OPEN\nTARGET\n", {}, ""},
        {"--open", dir_ / "node.dxf", "", {"--open", "TARGET"}, ""},
        {"INSERT", dir_ / "node.dxf", "INSERT\nTARGET\n0,0\n1\n1\n0\n", {}, ""},
        {"MENULOAD", dir_ / "node.mnu", "MENULOAD\nTARGET\n", {}, "Menu not loaded: "},
        {"acad.rx", h / "acad.rx", "", {}, "The modules to load were not read: "},
        {"plotstyle.txt",
         h / "plotstyle.txt",
         "LINE\n0,0\n10,10\n\n",
         {"--pdf", (dir_ / "out.pdf").string()},
         ""},
        {"a dimension file",
         h / "velmo" / "150lb.txt",
         "KELDA\n" + ui::select(kelda::IDC_KELDA_BORE, "100") + ui::click(kelda::IDC_KELDA_START) +
             "type 17067 50\nclick 1\n0,0\n1000,0\n",
         {},
         "无法打开该口径该压力对应的文件"},
        {"the sheet frame",
         h / "support" / "a3.dxf",
         "newdwg\n" + ui::click(kelda::IDC_SETUP_FILE) + "file " + (dir_ / "sheet.dxf").string() +
             "\n" + ui::type(kelda::IDC_SETUP_SCALE, "50") +
             ui::select(kelda::IDC_SETUP_SHEET, "A3") + ui::click(kelda::IDC_SETUP_OK),
         {},
         ""},
    };
    for (const Node& node : {kFifo, kZero})
        for (const auto& rd : readers) {
            std::error_code ec;
            const fs::path shipped = dir_ / "shipped";
            fs::remove(shipped, ec);
            fs::remove(dir_ / "sheet.dxf", ec);
            if (fs::exists(rd.file)) fs::rename(rd.file, shipped);
            ASSERT_TRUE(node.make(rd.file)) << rd.name;
            std::vector<std::string> args;
            for (const auto& a : rd.args) args.push_back(replaced(a, "TARGET", rd.file.string()));
            const RunResult r =
                run(replaced(rd.script, "TARGET", rd.file.string()), args, {kSeconds, kMemory});
            const std::string what = std::string(rd.name) + " reading " + node.kind;
            EXPECT_NE(r.exitCode, kKilledByAlarm) << what << ": it waited" << r.output;
            EXPECT_LT(r.exitCode, 128) << what << r.output;
            if (!rd.says.empty()) {
                EXPECT_NE(r.output.find(rd.says), std::string::npos) << what << r.output;
            }
            if (rd.says.empty() || rd.says.back() == ' ') {
                EXPECT_NE(r.output.find(rd.file.string() + ": cannot open: it is " + node.kind +
                                        ", not a regular file"),
                          std::string::npos)
                    << what << r.output;
            }
            fs::remove(rd.file, ec);
            if (fs::exists(shipped)) fs::rename(shipped, rd.file);  // for the next reader
        }
}

TEST(SettingsFiles, OneLargerThanItsKindHoldsIsRefusedAtTheLimit) {
    TempDir dir;
    const fs::path big = dir / "big.mnu";
    {
        std::ofstream out(big, std::ios::binary);
        const std::string block(1 << 20, 'x');  // one line, no line feed
        for (std::size_t i = 0; i <= (host::kSettingsFileLimit >> 20); ++i) out << block;
    }
    try {
        host::readRegularFile(big.string());
        ADD_FAILURE() << "read";
    } catch (const host::FileReadError& e) {
        EXPECT_NE(std::string(e.what()).find("it is larger than 16 MB"), std::string::npos)
            << e.what();
    }
    writeFile(dir / "small.mnu", "***MENUGROUP=small\n");
    EXPECT_EQ(host::readRegularFile((dir / "small.mnu").string()), "***MENUGROUP=small\n");
}

TEST(SettingsFiles, CopiesAreNotBoundByTheLimitOfWhatIsRead) {
    // A module larger than any settings file (a sanitizer build of the
    // add-on is) is copied whole by the installer, while reading it as
    // settings is refused.
    TempDir dir;
    const fs::path big = dir / "kelda.arx";
    {
        std::ofstream out(big, std::ios::binary);
        const std::string block(1 << 20, 'm');
        for (long long i = 0; i <= (kReadFileLimit >> 20); ++i) out << block;
    }
    EXPECT_EQ(OpenFile(big.string(), "rb"), nullptr);
    EXPECT_EQ(errno, EFBIG);
    const fs::path copy = dir / "velmo" / "kelda.arx";
    fs::create_directories(copy.parent_path());
    ASSERT_TRUE(CopyFile(big.string(), copy.string(), false));
    EXPECT_EQ(fs::file_size(copy), fs::file_size(big));
    // Still regular files only.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(CopyFile((dir / "fifo").string(), (dir / "out").string(), false));
}

}  // namespace

namespace {

// ------------------------------------------------------------------ scripts

/// The host program run with argv after its path, its standard input from
/// `input`, under the readers' time and memory limits; its output and error
/// together.
RunResult runWithInput(const std::vector<std::string>& args, const fs::path& input,
                       const fs::path& dir, const std::vector<std::string>& env = {}) {
    const fs::path out = dir / "script-run.out";
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(input.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout) ||
            ::dup2(fileno(stdout), fileno(stderr)) < 0 || ::chdir(dir.c_str()) != 0)
            _exit(126);
        setenv("TMPDIR", dir.c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        for (const auto& e : env) {
            const auto eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        ::alarm(kSeconds);
        if (memoryLimitsApply()) {
            const rlimit room{kMemory, kMemory};
            ::setrlimit(RLIMIT_AS, &room);
        }
        std::vector<std::string> argv{cadhostPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.output = readFile(out);
    return r;
}

/// A process that writes `text` into the FIFO at path and then, when
/// `endless`, zeros until the reader goes; its id, for waiting.
pid_t feedFifo(const fs::path& path, std::string text, bool endless) {
    const pid_t pid = fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        ::alarm(kSeconds);
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0) _exit(1);
        if (::write(fd, text.data(), text.size()) < 0) _exit(1);
        const std::string zeros(1 << 16, '\0');
        while (endless)
            if (::write(fd, zeros.data(), zeros.size()) < 0) break;
        _exit(0);
    }
    return pid;
}

// Scripts are read a line at a time: a device is refused at once, a line that
// never ends is refused at the limit of a line, and a FIFO is read as a
// script run reads its standard input (a window, which must not stop, takes
// none).
TEST(ScriptFiles, AreReadALineAtATimeFromRegularFilesAndFifosOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // TARGET: the script's name
        enum { kNoNode, kDeviceNode, kFifoNode } node;
        enum { kNothing, kScript, kEndless } fed;
        bool fromZero;  // standard input from /dev/zero
        int exitCode;
        std::string says;
    };
    const std::string lineScript = "LINE\n0,0\n10,0\n\n";
    const std::vector<Case> cases = {
        {"a device as the script",
         {"TARGET"},
         Case::kDeviceNode,
         Case::kNothing,
         false,
         2,
         "TARGET: cannot open: it is a character device, not a regular file or a FIFO"},
        {"a device after --script",
         {"--script", "TARGET"},
         Case::kDeviceNode,
         Case::kNothing,
         false,
         2,
         "TARGET: cannot open: it is a character device, not a regular file or a FIFO"},
        {"standard input that never ends",
         {"-"},
         Case::kNoNode,
         Case::kNothing,
         true,
         1,
         "standard input line 1: the line is longer than 64 MB"},
        {"a FIFO that never ends",
         {"--script", "TARGET"},
         Case::kFifoNode,
         Case::kEndless,
         false,
         1,
         "TARGET line 5: the line is longer than 64 MB"},
        {"a FIFO with a script",
         {"--script", "TARGET", "--save", "out.dxf"},
         Case::kFifoNode,
         Case::kScript,
         false,
         0,
         "Command: LINE"},
        {"a FIFO in the window",
         {"--window", "--script", "TARGET"},
         Case::kFifoNode,
         Case::kNothing,
         false,
         2,
         "TARGET: cannot open: it is a FIFO, not a regular file"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path target = dir / "script.scr";
        const Node* node = c.node == Case::kDeviceNode ? &kZero
                           : c.node == Case::kFifoNode ? &kFifo
                                                       : nullptr;
        if (node) {
            ASSERT_TRUE(node->make(target)) << c.name;
        }
        const pid_t writer =
            c.fed == Case::kNothing ? 0 : feedFifo(target, lineScript, c.fed == Case::kEndless);
        std::vector<std::string> args;
        for (const auto& a : c.args) args.push_back(replaced(a, "TARGET", target.string()));
        writeFile(dir / "empty", "");
        const RunResult r = runWithInput(args, c.fromZero ? fs::path("/dev/zero") : dir / "empty",
                                         dir.path(), {"QT_QPA_PLATFORM=offscreen"});
        if (writer > 0) {
            ::kill(writer, SIGKILL);
            ::waitpid(writer, nullptr, 0);
        }
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << r.output;
        EXPECT_NE(r.output.find(replaced(c.says, "TARGET", target.string())), std::string::npos)
            << c.name << r.output;
        if (c.fed == Case::kScript) {
            const auto saved = host::readDxf((dir / "out.dxf").string());
            EXPECT_EQ(saved->entities().size(), 1u) << c.name;
        }
    }
}

// A line is given whole, however the reads fall, or refused at the limit
// with the number of its line.
TEST(ScriptFiles, ALineIsGivenWholeOrRefusedAtTheLimit) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
        std::string refused;  // the error after those lines, or nothing
    };
    const std::string longer(200'000, 'y');  // over several reads
    const std::vector<Case> cases = {
        {"lines with their ends", "a\r\nbb\n\nccc", {"a", "bb", "", "ccc"}, ""},
        {"a last line end", "a\n", {"a"}, ""},
        {"nothing", "", {}, ""},
        {"at the limit", "12345678\n87654321", {"12345678", "87654321"}, ""},
        {"a carriage return beyond the limit", "12345678\r\n", {"12345678"}, ""},
        {"over the limit",
         "ok\n123456789\nnever",
         {"ok"},
         "line 2: the line is longer than 8 bytes"},
        {"over the limit without a line end",
         "ok\n" + longer,
         {"ok"},
         "line 2: the line is longer"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeFile(dir / "s.scr", c.text);
        const std::string name = (dir / "s.scr").string();
        // At the limit, a line over several reads too.
        const std::size_t limit = c.text.size() > 100'000 ? 100'000 : 8;
        host::LineReader reader(host::openRegularFile(name), "s.scr", limit);
        std::vector<std::string> got;
        std::string error;
        try {
            while (auto line = reader.next()) got.push_back(*line);
        } catch (const host::FileReadError& e) {
            error = e.what();
        }
        EXPECT_EQ(got, c.lines) << c.name;
        if (c.refused.empty())
            EXPECT_EQ(error, "") << c.name;
        else
            EXPECT_EQ(error.rfind("s.scr " + c.refused, 0), 0u) << c.name << ": " << error;
    }
}

}  // namespace
