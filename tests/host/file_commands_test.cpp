// The drawing's file: DBMOD, OPEN, SAVE, SAVEAS, QSAVE, NEW, CLOSE, QUIT and
// SAVETIME, and the recovery files that keep unsaved work when a drawing is
// dropped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "acdxf/dxf.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

/// A host on a script whose recovery files go to a folder of the test and
/// whose clock moves only when the test command TICK says so (a minute and
/// a second at a time).
class FileHost {
public:
    explicit FileHost(const std::string& script) {
        fs::create_directories(recovery());
        host::Host::Options o;
        o.programPath = (dir_ / "acad.exe").string();
        o.recoveryFolder = recovery().string();
        o.clock = [this] { return now_; };
        host_ = std::make_unique<host::Host>(
            std::make_unique<host::ScriptInput>("test script", script), o);
        host_->defineCommand(
            "TICK",
            [this](host::Host&, host::CommandInput&) {
                now_ += std::chrono::seconds(61);
                return RTNORM;
            },
            false);
    }
    host::Host& host() { return *host_; }
    /// The session ends (the host goes, as at the end of the program).
    void endHost() { host_.reset(); }
    fs::path recovery() const { return dir_ / "recovery"; }
    std::vector<fs::path> recoveryFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(recovery())) out.push_back(e.path());
        return out;
    }
    int dbmod() {
        resbuf v;
        EXPECT_TRUE(host_->getVar("DBMOD", v));
        return v.resval.rint;
    }

private:
    TempDir dir_;
    std::chrono::steady_clock::time_point now_{};
    std::unique_ptr<host::Host> host_;
};

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(FileCommands, DrawingKnowsWhetherItChangedSinceTheLastSave) {
    TempDir dir;
    FileHost f("");
    host::Host& h = f.host();
    const std::string plan = (dir / "plan.dwg").string();
    EXPECT_EQ(f.dbmod(), 0);
    h.issueCommand({"LINE", "0,0", "10,0", ""});
    EXPECT_EQ(f.dbmod(), 1);
    // A DWG name is written as DXF, and says so.
    h.issueCommand({"SAVEAS", plan});
    EXPECT_EQ(f.dbmod(), 0);
    EXPECT_TRUE(fs::exists(dir / "plan.dxf"));
    EXPECT_NE(h.transcript().find("saving " + (dir / "plan.dxf").string() + " instead"),
              std::string::npos);
    h.issueCommand({"DIST", "0,0", "3,4"});
    EXPECT_EQ(f.dbmod(), 0);
    h.issueCommand({"CIRCLE", "0,0", "5"});
    EXPECT_EQ(f.dbmod(), 1);
    h.issueCommand({"QSAVE"});
    EXPECT_EQ(f.dbmod(), 0);
    EXPECT_EQ(host::readDxf((dir / "plan.dxf").string())->entities().size(), 2u);

    h.issueCommand({"NEW"});
    EXPECT_TRUE(h.drawing().entities().empty());
    EXPECT_TRUE(h.drawing().path().empty());
    h.issueCommand({"OPEN", plan});
    EXPECT_EQ(h.drawing().entities().size(), 2u);
    EXPECT_EQ(h.drawing().path(), (dir / "plan.dxf").string());
    EXPECT_EQ(f.dbmod(), 0);
    // Nothing unsaved was dropped on the way.
    EXPECT_TRUE(f.recoveryFiles().empty());
}

// Commands that may only show something change the drawing only when they
// do change it: listing something leaves DBMOD at 0 (and so no recovery
// file is written at the end).
TEST(FileCommands, CommandsThatOnlyShowSomethingLeaveTheDrawingUnchanged) {
    struct Case {
        std::vector<std::string> command;
        int dbmod;
    };
    const Case cases[] = {
        {{"LIST", "ALL", ""}, 0},
        {{"ID", "3,4"}, 0},
        {{"LAYER", "?", "", ""}, 0},
        {{"-LAYER", "?", "*", ""}, 0},
        {{"LAYER", "S", "0", ""}, 0},  // the current layer already
        {{"LAYER", "M", "PIPES", ""}, 1},
        {{"LAYER", "C", "3", "0", ""}, 1},
        {{"ZOOM", "2X"}, 1},
        {{"PAN", "0,0", "10,0"}, 1},
    };
    for (const Case& c : cases) {
        FileHost f("");
        host::Host& h = f.host();
        h.issueCommand({"LINE", "0,0", "10,0", ""});
        h.drawing().markSaved();
        std::vector<CommandArg> args(c.command.begin(), c.command.end());
        h.issueCommand(args);
        EXPECT_EQ(f.dbmod(), c.dbmod) << c.command[0] << " " << c.command[1];
    }
}

TEST(FileCommands, QsaveOfADrawingWithoutANameAsksForOne) {
    TempDir dir;
    FileHost f((dir / "named").string() + "\n");
    f.host().issueCommand({"LINE", "0,0", "10,0", ""});
    f.host().issueCommand({"QSAVE"});
    EXPECT_TRUE(fs::exists(dir / "named.dxf"));
    EXPECT_EQ(f.dbmod(), 0);
}

TEST(FileCommands, ReplacingADrawingWithUnsavedChangesKeepsThemInARecoveryFile) {
    TempDir dir;
    {
        FileHost other("");
        other.host().issueCommand({"CIRCLE", "0,0", "5"});
        other.host().saveDrawing((dir / "other.dxf").string());
    }
    struct Case {
        std::vector<CommandArg> command;
        std::size_t entitiesAfter;
    };
    for (const Case& c :
         {Case{{"NEW"}, 0}, Case{{"CLOSE"}, 0}, Case{{"OPEN", (dir / "other.dxf").string()}, 1}}) {
        FileHost f("");
        f.host().issueCommand({"LINE", "0,0", "10,0", ""});
        f.host().issueCommand(c.command);
        const std::string what = c.command[0].text;
        EXPECT_EQ(f.host().drawing().entities().size(), c.entitiesAfter) << what;
        const auto files = f.recoveryFiles();
        ASSERT_EQ(files.size(), 1u) << what;
        EXPECT_NE(f.host().transcript().find("Unsaved changes to Drawing1.dwg were saved to " +
                                             files[0].string() + "."),
                  std::string::npos)
            << what << f.host().transcript();
        auto kept = host::readDxf(files[0].string());
        ASSERT_EQ(kept->entities().size(), 1u) << what;
        EXPECT_TRUE(std::holds_alternative<host::LineGeom>(kept->entities()[0].geom)) << what;
    }
}

TEST(FileCommands, OpenThatFailsKeepsTheDrawingInHand) {
    TempDir dir;
    testing_support::writeFile(dir / "broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n");
    // A name longer than the system takes (the .dxf of a .dwg is looked for
    // too) is reported like any file that cannot be opened.
    for (const std::string& name :
         std::vector<std::string>{"missing.dxf", "broken.dxf", std::string(300, 'n') + ".dwg"}) {
        FileHost f("");
        f.host().issueCommand({"LINE", "0,0", "10,0", ""});
        EXPECT_EQ(f.host().issueCommand({"OPEN", (dir / name).string()}), RTERROR) << name;
        if (name.size() > 255) {
            EXPECT_NE(f.host().transcript().find("cannot open"), std::string::npos)
                << f.host().transcript();
        }
        EXPECT_EQ(f.host().drawing().entities().size(), 1u) << name;
        EXPECT_EQ(f.dbmod(), 1);
        EXPECT_TRUE(f.recoveryFiles().empty()) << name;
    }
}

TEST(FileCommands, QuitEndsTheRunAfterItsLine) {
    FileHost f("LINE\n0,0\n1,1\n\nQUIT\nLINE\n5,5\n6,6\n\n");
    f.host().run();
    EXPECT_TRUE(f.host().quitRequested());
    EXPECT_EQ(f.host().drawing().entities().size(), 1u);
}

TEST(FileCommands, SavetimeSavesAChangedDrawingWhenItIsDue) {
    // TICK moves the clock on by more than a minute.
    FileHost f("SAVETIME\n1\nTICK\nLINE\n0,0\n1,1\n\nTICK\nTICK\nSAVETIME\n0\nTICK\n");
    f.host().run();
    const std::string& t = f.host().transcript();
    // Not for the unchanged drawing; after the line (a minute after the
    // start) and at each later minute; never once SAVETIME is 0.
    EXPECT_EQ(count(t, "Automatic save to "), 3u) << t;
    const auto files = f.recoveryFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(t.find("Automatic save to " + files[0].string()), std::string::npos);
    EXPECT_EQ(host::readDxf(files[0].string())->entities().size(), 1u);
    // An automatic save is no save of the drawing itself.
    EXPECT_EQ(f.dbmod(), 1);
    EXPECT_TRUE(f.host().drawing().path().empty());
    EXPECT_EQ(f.host().saveTime(), 0);
}

/// A process id no process has now: a child that has ended.
pid_t endedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(FileCommands, AnAutosaveOfASessionThatEndedUncleanIsKeptAndToldOfOnce) {
    FileHost f("");
    // What a session that crashed left, one of a session still running,
    // and a file that only looks like an autosave.
    const fs::path left = f.recovery() / ("plan_" + std::to_string(endedPid()) + ".autosave.dxf");
    const fs::path running =
        f.recovery() / ("plan_" + std::to_string(::getppid()) + ".autosave.dxf");
    const fs::path other = f.recovery() / "plan_x1.autosave.dxf";
    {
        auto d = host::Drawing::createDefault();
        d->addEntity(host::LineGeom{{0, 0, 0}, {5, 5, 0}});
        for (const auto& p : {left, running, other}) host::writeDxf(*d, p.string());
    }
    f.host().keepAutosavesOfEndedSessions();
    const std::string& t = f.host().transcript();
    fs::path kept;
    for (const auto& p : f.recoveryFiles())
        if (p.filename().string().rfind("plan-recovery-", 0) == 0) kept = p;
    ASSERT_FALSE(kept.empty()) << t;
    EXPECT_NE(
        t.find("The drawing plan was not closed properly: its last automatic save is kept as " +
               kept.string()),
        std::string::npos)
        << t;
    EXPECT_EQ(host::readDxf(kept.string())->entities().size(), 1u);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
    // Told once: the next start finds nothing new.
    const std::size_t before = t.size();
    f.host().keepAutosavesOfEndedSessions();
    EXPECT_EQ(f.host().transcript().size(), before);
}

TEST(FileCommands, ASessionsAutosaveGoesOnceItsWorkIsKeptElsewhere) {
    const std::string change = "SAVETIME\n1\nLINE\n0,0\n1,1\n\nTICK\nDIST\n0,0\n1,1\n";
    const auto autosaves = [](const FileHost& f) {
        std::size_t n = 0;
        for (const auto& p : f.recoveryFiles())
            n += p.filename().string().find(".autosave.dxf") != std::string::npos ? 1 : 0;
        return n;
    };
    TempDir out;
    const struct {
        std::string keptBy;
        std::size_t left;  // autosaves once the session has ended
    } cases[] = {
        {"", 1},  // unsaved work at the end, as after a crash: the autosave stays
        {"SAVEAS\n" + (out / "saved.dxf").string() + "\n", 0},
        {"NEW\n", 0},  // kept in a recovery file first
    };
    for (const auto& c : cases) {
        FileHost f(change + c.keptBy);
        f.host().run();
        EXPECT_EQ(autosaves(f), c.keptBy.empty() ? 1u : 0u) << c.keptBy << f.host().transcript();
        f.endHost();
        EXPECT_EQ(autosaves(f), c.left) << c.keptBy;
    }
}

// In a folder others can write to, another user may plant a link at the name
// of the next automatic save, or a file of their own: neither is written
// through or replaced, and what the host writes there is for the user alone.
TEST(FileCommands, AutomaticSavesAndRecoveryFilesAreTheUsersAloneAndFollowNoLink) {
    TempDir victimDir;
    const fs::path victim = victimDir / "mine.dxf";
    const std::string script = "SAVETIME\n1\nLINE\n0,0\n1,1\n\nTICK\nDIST\n0,0\n1,1\n";
    const std::string autosaveName = "Drawing1_" + std::to_string(::getpid()) + ".autosave.dxf";
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> plant;  // at the autosave's name; false: cannot
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a link to a file of the user's",
         [&](const fs::path& p) {
             fs::create_symlink(victim, p);
             return true;
         },
         "it is a symbolic link, which is not followed"},
        {"a dangling link",
         [&](const fs::path& p) {
             fs::create_symlink(victimDir / "new.dxf", p);
             return true;
         },
         "it is a symbolic link, which is not followed"},
        {"another user's file",
         [&](const fs::path& p) {
             writeFile(p, "theirs");
             return ::chown(p.c_str(), 65534, 65534) == 0;  // as root only
         },
         "it belongs to another user"},
    };
    for (const auto& c : cases) {
        writeFile(victim, "the user's own drawing");
        std::error_code ec;
        fs::remove(victimDir / "new.dxf", ec);
        FileHost f(script);
        if (!c.plant(f.recovery() / autosaveName)) continue;
        f.host().run();
        const std::string& t = f.host().transcript();
        EXPECT_NE(t.find("Automatic save failed: "), std::string::npos) << c.name << t;
        EXPECT_NE(t.find(c.says), std::string::npos) << c.name << t;
        EXPECT_EQ(readFile(victim), "the user's own drawing") << c.name;
        EXPECT_FALSE(fs::exists(victimDir / "new.dxf")) << c.name;
        // The drawing is still kept at its end, in a recovery file of its own.
        EXPECT_TRUE(f.host().keepUnsavedChanges()) << c.name;
    }
    // Written where nothing was planted: readable by the user alone.
    FileHost f(script);
    f.host().run();
    ASSERT_TRUE(f.host().keepUnsavedChanges());
    std::size_t files = 0;
    for (const auto& p : f.recoveryFiles()) {
        ++files;
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << p;
    }
    EXPECT_EQ(files, 1u);  // the recovery file (its automatic save gone)
}

// Recovery files and automatic saves go to the user's state folder, which a
// reboot does not empty, made for the user alone when it is not there.
TEST(FileCommands, RecoveryFilesGoToTheUsersStateFolder) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* xdgStateHome;  // null: unset
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"XDG_STATE_HOME", "STATE", dir / "xdg" / "cadhost"},
        {"no XDG_STATE_HOME", nullptr, dir / "home" / ".local" / "state" / "cadhost"},
        {"a relative XDG_STATE_HOME is ignored", "relative/state",
         dir / "home" / ".local" / "state" / "cadhost"},
    };
    const char* savedHome = std::getenv("HOME");
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const std::string home = savedHome ? savedHome : "", state = savedState ? savedState : "";
    for (const auto& c : cases) {
        ::setenv("HOME", (dir / "home").c_str(), 1);
        if (!c.xdgStateHome)
            ::unsetenv("XDG_STATE_HOME");
        else if (std::string(c.xdgStateHome) == "STATE")
            ::setenv("XDG_STATE_HOME", (dir / "xdg").c_str(), 1);
        else
            ::setenv("XDG_STATE_HOME", c.xdgStateHome, 1);
        host::Host h(std::make_unique<host::ScriptInput>("test script", ""), host::Host::Options{});
        EXPECT_EQ(h.recoveryFolder(), c.expected.string()) << c.name;
        EXPECT_EQ(fs::status(c.expected).permissions() & fs::perms::all, fs::perms::owner_all)
            << c.name;
    }
    if (savedHome) ::setenv("HOME", home.c_str(), 1);
    if (savedState)
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

// A kill during an automatic save leaves its temporary (a whole drawing):
// the next start reports and removes it; a save still under way in another
// process keeps its own.
TEST(FileCommands, TemporariesOfSavesKilledMidwayGoAtTheNextStart) {
    FileHost f("");
    const fs::path stale =
        f.recovery() / (".plan_77.autosave.dxf.tmp-" + std::to_string(endedPid()) + "-a1B2c3");
    const fs::path live =
        f.recovery() / (".plan_78.autosave.dxf.tmp-" + std::to_string(::getppid()) + "-a1B2c3");
    const fs::path other = f.recovery() / ".notes.tmp-x";
    for (const auto& p : {stale, live, other}) writeFile(p, "half a drawing");
    f.host().keepAutosavesOfEndedSessions();
    const std::string& t = f.host().transcript();
    EXPECT_NE(t.find("Removed " + stale.string() + ", left by a save that was interrupted."),
              std::string::npos)
        << t;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
}

// Memory that runs out in a command ends that command with a word, not the
// session: the drawing stays, the next command runs, and a recovery file
// still keeps the work at the end.
TEST(FileCommands, ACommandThatRunsOutOfMemoryFailsAndTheDrawingStays) {
    FileHost f("LINE\n0,0\n10,0\n\nGREEDY\nLINE\n0,5\n10,5\n\n");
    f.host().defineCommand(
        "GREEDY",
        [](host::Host& h, host::CommandInput&) -> int {
            h.drawing().addEntity(host::LineGeom{{0, 0, 0}, {1, 1, 0}});  // half its work
            throw std::bad_alloc();
        },
        true);
    f.host().run();
    const std::string& t = f.host().transcript();
    EXPECT_NE(t.find("GREEDY: not enough memory. The command was ended; the drawing stays."),
              std::string::npos)
        << t;
    EXPECT_EQ(f.host().drawing().entities().size(), 3u) << t;
    ASSERT_TRUE(f.host().keepUnsavedChanges());
    ASSERT_EQ(f.recoveryFiles().size(), 1u);
    EXPECT_EQ(host::readDxf(f.recoveryFiles()[0].string())->entities().size(), 3u);
}

// Opening and closing a dialog, loading a menu, ORTHO and OSNAP are no
// changes to the drawing: DBMOD stays 0 and no recovery file is written for
// it; a change made through the add-on still is one.
TEST(AddOnRun, SessionSettingsAndDialogsLeaveTheDrawingUnchanged) {
    TempDir dir;
    const fs::path hostDir = makeHostFolder(dir.path());
    const std::vector<std::string> args{"--program-dir", hostDir.string()};
    const auto recovered = [&] {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(stateFolder(dir.path()), ec))
            n += e.path().filename().string().find("-recovery-") != std::string::npos;
        return n;
    };
    const RunResult untouched = runCadhost(
        "velmo\nORTHO\nON\n-OSNAP\nend\nOSNAP\nint\nKELDA\nclick 17064\nDBMOD\n", args, dir.path());
    EXPECT_EQ(untouched.exitCode, 0) << untouched.output;
    EXPECT_NE(untouched.output.find("DBMOD = 0"), std::string::npos) << untouched.output;
    EXPECT_EQ(untouched.output.find("Unsaved changes"), std::string::npos) << untouched.output;
    EXPECT_EQ(recovered(), 0u);
    const RunResult drawn = runCadhost(
        "KELDA\nselect 17003 100\nclick 17000\ntype 17067 50\nclick 1\n0,0\n1000,0\nESC\n", args,
        dir.path());
    EXPECT_NE(drawn.output.find("Unsaved changes to Drawing1.dwg were saved to "),
              std::string::npos)
        << drawn.output;
    EXPECT_EQ(recovered(), 1u);
}

// --------------------------------------------------------------- the program

class ProgramEnd : public ::testing::Test {
protected:
    std::vector<fs::path> recoveryFiles() const {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(stateFolder(dir_.path()), ec))
            if (e.path().filename().string().find("-recovery-") != std::string::npos)
                out.push_back(e.path());
        return out;
    }
    TempDir dir_;  // the run's working and temporary folder
};

TEST_F(ProgramEnd, UnsavedChangesAtTheEndOfARunGoToARecoveryFile) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> args;
        int exitCode;
        std::size_t recovered;  // entities in the recovery file; 0: none
    };
    const std::string line = "LINE\n0,0\n10,0\n\n";
    const std::vector<Case> cases = {
        {"input runs out", line, {}, 0, 1},
        {"quit", line + "QUIT\nLINE\n5,5\n6,6\n\n", {}, 0, 1},
        {"script stops", line + "LINE\n0,0\nbanana\n", {}, 1, 1},
        {"saved with --save", line, {"--save", (dir_ / "out.dxf").string()}, 0, 0},
        {"saved by the script", line + "SAVEAS\n" + (dir_ / "s.dxf").string() + "\n", {}, 0, 0},
        {"nothing drawn", "DIST\n0,0\n1,1\n", {}, 0, 0},
    };
    for (const auto& c : cases) {
        for (const auto& f : recoveryFiles()) fs::remove(f);
        const RunResult r = runCadhost(c.script, c.args, dir_.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << r.output;
        const auto files = recoveryFiles();
        if (c.recovered == 0) {
            EXPECT_TRUE(files.empty()) << c.name << r.output;
            EXPECT_EQ(r.output.find("Unsaved changes"), std::string::npos) << c.name;
            continue;
        }
        ASSERT_EQ(files.size(), 1u) << c.name << r.output;
        EXPECT_NE(r.output.find("were saved to " + files[0].string()), std::string::npos)
            << c.name << r.output;
        EXPECT_EQ(host::readDxf(files[0].string())->entities().size(), c.recovered) << c.name;
    }
}

// When the recovery folder cannot take the file, the end of a run tries the
// temporary folder, the current folder and the home folder in turn.
TEST_F(ProgramEnd, UnsavedChangesGoWhereverAFileCanStillBeWritten) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        fs::path expected;  // the folder the recovery file goes to
    };
    // A file where the state folder would be made: no folder there.
    writeFile(dir_ / "blocked", "not a folder");
    fs::create_directories(dir_ / "tmp");
    fs::create_directories(dir_ / "home");
    const std::string blocked = "XDG_STATE_HOME=" + (dir_ / "blocked").string();
    const std::string home = "HOME=" + (dir_ / "home").string();
    const std::vector<Case> cases = {
        {"the state folder", {home}, stateFolder(dir_.path())},
        {"the temporary folder",
         {blocked, home, "TMPDIR=" + (dir_ / "tmp").string()},
         dir_ / "tmp"},
        {"the current folder",
         {blocked, home, "TMPDIR=" + (dir_ / "missing").string()},
         dir_.path()},
    };
    for (const auto& c : cases) {
        const RunResult r =
            runCadhost("LINE\n0,0\n10,0\n\n", {}, dir_.path(), {60, 0, c.environment});
        EXPECT_EQ(r.exitCode, 0) << c.name << r.output;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(c.expected))
            if (e.path().filename().string().find("-recovery-") != std::string::npos)
                files.push_back(e.path());
        ASSERT_EQ(files.size(), 1u) << c.name << r.output;
        EXPECT_NE(r.output.find("were saved to " + files[0].string()), std::string::npos)
            << c.name << r.output;
        fs::remove(files[0]);
    }
}

// A file that is there and not the drawing's own is replaced only when the
// user says Yes; Enter is No. A replayed session does what the user did.
TEST_F(ProgramEnd, ACommandAsksBeforeItReplacesAFileThatIsNotTheDrawingsOwn) {
    const std::string line = "LINE\n0,0\n10,0\n\n";
    struct Case {
        const char* name;
        const char* file;
        std::string command;  // then the file's name
        std::string answer;   // after the question; empty: Enter
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"SAVEAS, No", "other.dxf", "SAVEAS", "N", false},
        {"SAVEAS, Enter", "other.dxf", "SAVEAS", "", false},
        {"SAVEAS, Yes", "other.dxf", "SAVEAS", "Y", true},
        {"SAVE, yes", "other.dxf", "SAVE", "yes", true},
        {"PLOT, No", "other.pdf", "PLOT", "N", false},
        {"PNGOUT, No", "other.png", "PNGOUT", "no", false},
        {"SVGOUT, Yes", "other.svg", "SVGOUT", "Y", true},
    };
    const std::string question =
        "A drawing with this name already exists.\nDo you want to replace it? <N> ";
    for (const auto& c : cases) {
        const fs::path file = dir_ / c.file;
        writeFile(file, "someone else's file");
        const std::string rest = c.command == "PLOT"                              ? "\n\n\n\n"
                                 : c.command == "PNGOUT" || c.command == "SVGOUT" ? "\n\n"
                                                                                  : "";
        const RunResult r = runCadhost(line + c.command + "\n" + file.string() + "\n" + c.answer +
                                           "\n" + (c.replaced ? rest : ""),
                                       {"--save", (dir_ / "kept.dxf").string()}, dir_.path());
        EXPECT_EQ(r.exitCode, 0) << c.name << r.output;
        EXPECT_NE(r.output.find(question), std::string::npos) << c.name << r.output;
        EXPECT_EQ(readFile(file) != "someone else's file", c.replaced) << c.name << r.output;
    }
    // The drawing's own file is saved again without a question; a new name
    // is not asked about.
    fs::remove(dir_ / "own.dxf");
    const RunResult own =
        runCadhost(line + "SAVEAS\n" + (dir_ / "own.dxf").string() + "\n" + line + "SAVE\n\n", {},
                   dir_.path());
    EXPECT_EQ(own.exitCode, 0) << own.output;
    EXPECT_EQ(own.output.find("already exists"), std::string::npos) << own.output;
    EXPECT_EQ(host::readDxf((dir_ / "own.dxf").string())->entities().size(), 2u);
    // A word that is neither stops a script at its line.
    writeFile(dir_ / "other.dxf", "someone else's file");
    const RunResult odd = runCadhost(
        line + "SAVEAS\n" + (dir_ / "other.dxf").string() + "\nmaybe\n", {}, dir_.path());
    EXPECT_EQ(odd.exitCode, 1) << odd.output;
    EXPECT_NE(odd.output.find("\"maybe\" does not fit"), std::string::npos) << odd.output;
    EXPECT_EQ(readFile(dir_ / "other.dxf"), "someone else's file");
}

TEST_F(ProgramEnd, SaveNamingAFolderIsAnErrorAndTheDrawingIsKept) {
    fs::create_directory(dir_ / "plans");
    const RunResult r =
        runCadhost("LINE\n0,0\n10,0\n\n", {"--save", (dir_ / "plans").string()}, dir_.path());
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("plans: cannot save: it is a folder"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir_ / "plans.dxf"));
    EXPECT_EQ(recoveryFiles().size(), 1u) << r.output;
}

TEST_F(ProgramEnd, UnwritableLogAndJournalAreReported) {
    const fs::path missing = dir_ / "no such folder";
    const RunResult r = runCadhost(
        "DIST\n0,0\n1,1\n",
        {"--log", (missing / "run.log").string(), "--journal", (missing / "run.jnl").string()},
        dir_.path());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char* what : {"log file", "journal file"})
        EXPECT_NE(r.output.find(std::string("Cannot write the ") + what + " \"" + missing.string()),
                  std::string::npos)
            << what << r.output;
    EXPECT_NE(r.output.find("No such file or directory"), std::string::npos) << r.output;
}

}  // namespace
