// Saving never costs the user a file or a drawing: read-only files are kept,
// links are written through, leftovers of killed saves go, a number that no
// file can hold costs one entity at most, and far-out geometry is refused
// where it is made.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "acdxf/dxf.h"
#include "acpictures/render.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::unique_ptr<host::Drawing> oneLine() {
    auto d = host::Drawing::createDefault();
    d->addEntity(host::LineGeom{{0, 0, 0}, {10, 0, 0}});
    return d;
}

std::vector<std::string> folderNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SaveFile, ReadOnlyFileIsRefusedAndKept) {
    TempDir dir;
    const auto d = oneLine();
    for (const char* name : {"plan.dxf", "plan.png", "plan.svg"}) {
        const fs::path file = dir / name;
        writeFile(file, "previous contents");
        fs::permissions(file,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        std::string error;
        const std::string ext = file.extension().string();
        if (ext == ".dxf") {
            try {
                host::writeDxf(*d, file.string());
                ADD_FAILURE() << "a read-only drawing was replaced";
            } catch (const host::DxfError& e) {
                error = e.what();
            }
        } else {
            const bool ok = ext == ".png" ? host::renderPng(*d, file.string(), {}, &error)
                                          : host::renderSvg(*d, file.string(), {}, &error);
            EXPECT_FALSE(ok) << name;
        }
        EXPECT_NE(error.find("the file is read-only"), std::string::npos) << name << error;
        EXPECT_EQ(readFile(file), "previous contents") << name;
    }
    EXPECT_EQ(folderNames(dir.path()).size(), 3u);  // no temporaries left
}

TEST(SaveFile, SavingThroughALinkReplacesItsTargetAndKeepsTheLink) {
    TempDir dir;
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "links");
    writeFile(dir / "real" / "plan.dxf", "previous contents");
    fs::permissions(dir / "real" / "plan.dxf", fs::perms(0640));
    fs::create_symlink("../real/plan.dxf", dir / "links" / "plan.dxf");
    // A link to a link, and a link whose target does not exist yet.
    fs::create_symlink(dir / "links" / "plan.dxf", dir / "links" / "again.dxf");
    fs::create_symlink(dir / "real" / "fresh.dxf", dir / "links" / "fresh.dxf");

    const auto d = oneLine();
    host::writeDxf(*d, (dir / "links" / "again.dxf").string());
    host::writeDxf(*d, (dir / "links" / "fresh.dxf").string());
    for (const char* link : {"plan.dxf", "again.dxf", "fresh.dxf"})
        EXPECT_TRUE(fs::is_symlink(dir / "links" / link)) << link;
    EXPECT_EQ(host::readDxf((dir / "real" / "plan.dxf").string())->entities().size(), 1u);
    EXPECT_EQ(host::readDxf((dir / "real" / "fresh.dxf").string())->entities().size(), 1u);
    EXPECT_EQ(fs::status(dir / "real" / "plan.dxf").permissions(), fs::perms(0640));
    EXPECT_EQ(folderNames(dir / "links"),
              (std::vector<std::string>{"again.dxf", "fresh.dxf", "plan.dxf"}));
    EXPECT_EQ(folderNames(dir / "real"), (std::vector<std::string>{"fresh.dxf", "plan.dxf"}));

    // Pictures too.
    fs::create_symlink(dir / "real" / "view.png", dir / "links" / "view.png");
    std::string error;
    ASSERT_TRUE(host::renderPng(*d, (dir / "links" / "view.png").string(), {}, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "view.png"));
    EXPECT_TRUE(fs::is_regular_file(dir / "real" / "view.png"));
}

/// A process id no process has now: a child that has ended.
pid_t endedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A temporary names the process that made it: one whose process has ended
// goes, one of a process still running belongs to a save under way.
TEST(SaveFile, TemporariesOfAKilledSaveGoWithTheNextSave) {
    TempDir dir;
    const std::string ended = std::to_string(endedPid());
    const std::string running = std::to_string(::getppid());
    const std::vector<std::string> stale = {".plan.dxf.tmp-a1B2c3", ".plan.dxf.tmp-ZZZZZZ",
                                            ".plan.dxf.tmp-" + ended + "-a1B2c3"};
    const std::vector<std::string> others = {".plan.dxf.tmp-short",
                                             ".other.dxf.tmp-a1B2c3",
                                             "plan.dxf.tmp-a1B2c3",
                                             ".plan.dxf.tmp-" + running + "-a1B2c3",
                                             ".plan.dxf.tmp-" + ended + "-ab",
                                             ".other.dxf.tmp-" + ended + "-a1B2c3"};
    for (const auto& n : stale) writeFile(dir / n, "half a drawing");
    for (const auto& n : others) writeFile(dir / n, "not ours");
    host::writeDxf(*oneLine(), (dir / "plan.dxf").string());
    std::vector<std::string> expected = others;
    expected.push_back("plan.dxf");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderNames(dir.path()), expected);
}

// Two processes saving one file over and over: neither's sweep of stale
// temporaries takes the other's live one, so every save succeeds and the
// file is always a whole drawing.
TEST(SaveFile, TwoProcessesSavingOneFileNeverFailEachOther) {
    TempDir dir;
    const fs::path file = dir / "plan.dxf";
    constexpr int kSaves = 300;
    std::vector<pid_t> children;
    for (int c = 0; c < 2; ++c) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int failed = 0;
            const auto d = oneLine();
            for (int i = 0; i < kSaves; ++i) try {
                    host::writeDxf(*d, file.string());
                } catch (const host::DxfError&) {
                    ++failed;
                }
            ::_exit(std::min(failed, 255));
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed";
    }
    EXPECT_EQ(host::readDxf(file.string())->entities().size(), 1u);
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"plan.dxf"});
}

TEST(SaveFile, AnEntityNoFileCanHoldIsLeftOutAndNamed) {
    TempDir dir;
    ScriptedHost h("");
    host::Drawing& d = h.drawing();
    d.addEntity(host::LineGeom{{0, 0, 0}, {10, 0, 0}});
    const auto bad1 = d.addEntity(host::CircleGeom{{1, 1, 0}, kInf}).handle;
    const auto bad2 = d.addEntity(host::LineGeom{{kNaN, 0, 0}, {1, 1, 0}}).handle;
    host::Block& b = d.addBlock("B");
    host::Entity inBlock;
    inBlock.handle = d.newHandle();
    inBlock.geom = host::TextGeom{{0, 0, 0}, kInf, 0, "x"};
    b.entities.push_back(inBlock);
    b.entities.push_back(host::Entity{.handle = d.newHandle(),
                                      .layer = "0",
                                      .linetype = "BYLAYER",
                                      .color = 7,
                                      .geom = host::LineGeom{}});
    d.addEntity(host::InsertGeom{"B", {0, 0, 0}, 1, 1, 0});

    const std::string file = (dir / "plan.dxf").string();
    ASSERT_NO_THROW(h.host().saveDrawing(file));
    auto back = host::readDxf(file);
    EXPECT_EQ(back->entities().size(), 2u);
    ASSERT_NE(back->findBlock("B"), nullptr);
    EXPECT_EQ(back->findBlock("B")->entities.size(), 1u);
    char hex[24];
    for (auto [handle, type] : {std::pair{bad1, "CIRCLE"}, std::pair{bad2, "LINE"},
                                std::pair{inBlock.handle, "entity"}}) {
        std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(handle));
        EXPECT_NE(h.transcript().find(std::string("Left out of ") + file + ": the " + type +
                                      " with handle " + hex + " has a number that is not finite."),
                  std::string::npos)
            << h.transcript();
    }
    EXPECT_FALSE(h.drawing().isModified());
}

TEST(SaveFile, AHeaderVariableOrObjectNoFileCanHoldIsLeftOutAndNamed) {
    TempDir dir;
    ScriptedHost h("");
    host::Drawing& d = h.drawing();
    d.addEntity(host::LineGeom{{0, 0, 0}, {10, 0, 0}});
    d.setHeaderVar("DIMSCALE", kInf);
    d.setHeaderVar("INSBASE", host::Vec3{0, kNaN, 0});
    d.setHeaderVar("LTSCALE", 2.0);

    AcDbDictionary* root = nullptr;
    ASSERT_EQ(d.getNamedObjectsDictionary(root, AcDb::kForWrite), Acad::eOk);
    const auto addXrecord = [&](const char* name, std::vector<XrecordItem> items) {
        auto* x = new AcDbXrecord;
        AcDbObjectId id;
        root->setAt(name, x, id);
        x->setItems(std::move(items));
        x->close();
        return id.handle();
    };
    XrecordItem good;
    good.code = 40;
    good.kind = XrecordItem::kReal;
    good.real = 1.5;
    XrecordItem bad = good;
    bad.real = kInf;
    XrecordItem badCode = good;
    badCode.code = 5;
    addXrecord("KEPT", {good});
    const auto badX = addXrecord("INFINITE", {good, bad});
    const auto badC = addXrecord("BADCODE", {badCode});
    // Groups whose extended data holds an infinite number, and one whose
    // data was infinite and is finite now.
    auto* groups = new AcDbDictionary;
    AcDbObjectId groupsId;
    ASSERT_EQ(root->setAt("ACAD_GROUP", groups, groupsId), Acad::eOk);
    root->close();
    const auto line = d.entities().front().handle;
    const auto addGroup = [&](const char* name, std::vector<double> reals) {
        auto* g = new AcDbGroup("g");
        g->append(AcDbObjectId(&d, line));
        AcDbObjectId id;
        groups->setAt(name, g, id);
        for (const double r : reals) {
            resbuf app, value;
            app.restype = 1001;
            app.resval.rstring = "ACAD";
            app.rbnext = &value;
            value.restype = 1040;
            value.resval.rreal = r;
            value.rbnext = nullptr;
            EXPECT_EQ(g->setXData(&app), Acad::eOk);
        }
        g->close();
        return id.handle();
    };
    const auto badG = addGroup("INFINITE", {kNaN});
    addGroup("MENDED", {kInf, 2.5});
    addGroup("FINITE", {1.0});
    groups->close();

    const std::string file = (dir / "plan.dxf").string();
    ASSERT_NO_THROW(h.host().saveDrawing(file));
    auto back = host::readDxf(file);
    EXPECT_EQ(back->entities().size(), 1u);
    EXPECT_FALSE(back->headerVar("DIMSCALE"));
    EXPECT_FALSE(back->headerVar("INSBASE"));
    ASSERT_TRUE(back->headerVar("LTSCALE"));
    EXPECT_EQ(std::get<double>(*back->headerVar("LTSCALE")), 2.0);
    AcDbDictionary* backRoot = nullptr;
    ASSERT_EQ(back->getNamedObjectsDictionary(backRoot, AcDb::kForRead), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(backRoot->getAt("KEPT", id), Acad::eOk);
    EXPECT_NE(backRoot->getAt("INFINITE", id), Acad::eOk);
    EXPECT_NE(backRoot->getAt("BADCODE", id), Acad::eOk);
    AcDbObject* backGroups = nullptr;
    ASSERT_EQ(backRoot->getAt("ACAD_GROUP", backGroups, AcDb::kForRead), Acad::eOk);
    const auto* backGroupDict = dynamic_cast<AcDbDictionary*>(backGroups);
    ASSERT_NE(backGroupDict, nullptr);
    EXPECT_NE(backGroupDict->getAt("INFINITE", id), Acad::eOk);
    EXPECT_EQ(backGroupDict->getAt("MENDED", id), Acad::eOk);
    EXPECT_EQ(backGroupDict->getAt("FINITE", id), Acad::eOk);
    backGroups->close();

    const std::string& t = h.transcript();
    for (const char* name : {"$DIMSCALE", "$INSBASE"})
        EXPECT_NE(t.find("Left out of " + file + ": the header variable " + name +
                         " has a number that is not finite."),
                  std::string::npos)
            << t;
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(badG));
    EXPECT_NE(t.find("Left out of " + file + ": the group with handle " + hex +
                     " holds a value no file can store."),
              std::string::npos)
        << t;
    for (auto handle : {badX, badC}) {
        std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(handle));
        EXPECT_NE(t.find("Left out of " + file + ": the xrecord with handle " + hex +
                         " holds a value no file can store."),
                  std::string::npos)
            << t;
    }
}

TEST(SaveFile, GeometryNearTheLargestDoubleIsSavedAndPictured) {
    TempDir dir;
    auto d = host::Drawing::createDefault();
    const double big = DBL_MAX * 0.99;
    d->addEntity(host::LineGeom{{big, big, 0}, {big, big * 0.999, 0}});
    const std::string file = (dir / "far.dxf").string();
    ASSERT_NO_THROW(host::writeDxf(*d, file));
    auto back = host::readDxf(file);
    ASSERT_EQ(back->entities().size(), 1u);
    EXPECT_EQ(std::get<host::LineGeom>(back->entities()[0].geom).a.x, big);
    std::string error;
    EXPECT_TRUE(host::renderPng(*d, (dir / "far.png").string(), {}, &error)) << error;
}

TEST(SaveFile, FarOutGeometryIsRefusedWhereItIsMade) {
    struct Case {
        const char* name;
        std::vector<CommandArg> command;
        const char* message;
    };
    const ads_point nanPoint{kNaN, 0, 0};
    const std::vector<Case> cases = {
        // Three points on one line far out: the centre used to overflow.
        {"arc on a line", {"ARC", "1e160,0", "1e160,44.5", "1e160,152"}, "Invalid arc"},
        {"arc overflowing", {"ARC", "0,0", "1e300,1e289", "-1e300,0"}, "not finite"},
        {"arc too wide", {"ARC", "-1.7e308,0", "0,1", "1.7e308,0"}, "not finite"},
        {"donut", {"DONUT", 1.7e308, 1.6e308, "0,0", ""}, "not finite"},
        {"circle", {"CIRCLE", "0,0", kInf}, "not finite"},
        {"line", {"LINE", "0,0", nanPoint, ""}, "not finite"},
        {"text", {"TEXT", nanPoint, 2.5, 0.0, "x"}, "not finite"},
        {"dimension scale", {"DIMSCALE", kInf}, "Requires a number"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        ScriptedHost h("");
        h.host().issueCommand(c.command);
        EXPECT_TRUE(h.drawing().entities().empty()) << c.name;
        EXPECT_NE(h.transcript().find(c.message), std::string::npos) << c.name << h.transcript();
        EXPECT_NO_THROW(h.host().saveDrawing((dir / "after.dxf").string())) << c.name;
    }
}

// The host program made to fail writing after the first kilobyte, as on a
// full disk: the previous picture and drawing stay as they were and the
// message names the system's reason.
TEST(SaveFile, FailedWritesLeaveThePreviousFilesAndSayWhy) {
    TempDir dir;
    std::string script = "LINE\n";
    for (int i = 0; i < 200; ++i) script += std::to_string(i) + "," + std::to_string(i % 7) + "\n";
    script += "\n";
    writeFile(dir / "run.scr", script);
    for (const char* f : {"view.png", "view.svg", "plan.dxf"}) writeFile(dir / f, "previous");

    // The output goes through a pipe, which the file size limit leaves alone.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        setenv("TMPDIR", dir.path().c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        setenv("HOME", (dir / "home").c_str(), 1);
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string host = cadhostPath();
        execl(host.c_str(), host.c_str(), "--png", (dir / "view.png").c_str(), "--svg",
              (dir / "view.svg").c_str(), "--save", (dir / "plan.dxf").c_str(),
              (dir / "run.scr").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        output.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    // Nowhere could the drawing be kept: every folder tried is named, and
    // nothing says the drawing stays open when the program ends.
    EXPECT_NE(output.find("Unsaved changes to Drawing1.dwg could not be kept anywhere: "),
              std::string::npos)
        << output;
    for (const fs::path& folder : {dir / "state" / "cadhost", dir.path(), dir / "home"})
        EXPECT_NE(output.find((folder / "Drawing1-recovery-").string()), std::string::npos)
            << folder << output;
    EXPECT_EQ(output.find("The drawing stays open"), std::string::npos) << output;
    for (const char* f : {"view.png", "view.svg", "plan.dxf"}) {
        EXPECT_EQ(readFile(dir / f), "previous") << f;
        EXPECT_NE(output.find((dir / f).string() + ": cannot write: File too large"),
                  std::string::npos)
            << f << output;
    }
}

}  // namespace
