// What stands at a name is not always a file: a device node, a FIFO, a link
// someone else planted. Every writer replaces regular files only, every
// reader reads regular files only and never waits or runs on for ever, and
// the files the host keeps for the user alone are never written through a
// link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
