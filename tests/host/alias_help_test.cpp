// Short names from acad.pgp (the host's, then the user's), HELP, and the
// variables that can only be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "achost/host.h"
#include "test_support.h"

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::ScriptedHost;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

/// A host folder with the shipped acad.pgp, the user's configuration folder
/// beside it, and a host run on a script there.
class Aliases : public ::testing::Test {
protected:
    Aliases() {
        fs::create_directories(dir_ / "host" / "support");
        fs::copy_file(fs::path(testing_support::sourceDir()) / "cadhost" / "support" / "acad.pgp",
                      dir_ / "host" / "support" / "acad.pgp");
        const char* was = std::getenv("XDG_CONFIG_HOME");
        if (was) savedConfig_ = was;
        hadConfig_ = was != nullptr;
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    ~Aliases() override {
        if (hadConfig_)
            setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    void userFile(const std::string& text) {
        fs::create_directories(dir_ / "config" / "cadhost");
        writeFile(dir_ / "config" / "cadhost" / "acad.pgp", text);
    }
    std::unique_ptr<ScriptedHost> run(const std::string& script) {
        auto h = std::make_unique<ScriptedHost>(script, (dir_ / "host" / "acad.exe").string());
        h->host().run();
        return h;
    }
    static std::size_t count(const host::Drawing& d, const std::string& kind) {
        std::size_t n = 0;
        for (const auto& e : d.entities()) n += host::entityTypeName(e) == kind;
        return n;
    }

    TempDir dir_;
    std::string savedConfig_;
    bool hadConfig_ = false;
};

TEST_F(Aliases, TheShippedFileNamesTheCommandsCadUsersTypeThemFor) {
    const std::vector<std::pair<std::string, std::string>> expected{
        {"L", "LINE"},         {"C", "CIRCLE"},        {"A", "ARC"},
        {"E", "ERASE"},        {"M", "MOVE"},          {"CO", "COPY"},
        {"CP", "COPY"},        {"Z", "ZOOM"},          {"P", "PAN"},
        {"LA", "LAYER"},       {"PL", "PLINE"},        {"REC", "RECTANG"},
        {"O", "OFFSET"},       {"TR", "TRIM"},         {"EX", "EXTEND"},
        {"RO", "ROTATE"},      {"MI", "MIRROR"},       {"SC", "SCALE"},
        {"S", "STRETCH"},      {"F", "FILLET"},        {"CHA", "CHAMFER"},
        {"BR", "BREAK"},       {"X", "EXPLODE"},       {"T", "MTEXT"},
        {"MT", "MTEXT"},       {"DT", "TEXT"},         {"DLI", "DIMLINEAR"},
        {"DAL", "DIMALIGNED"}, {"DCO", "DIMCONTINUE"}, {"DBA", "DIMBASELINE"},
        {"DRA", "DIMRADIUS"},  {"DDI", "DIMDIAMETER"}, {"DAN", "DIMANGULAR"},
        {"LE", "LEADER"},      {"MA", "MATCHPROP"},    {"LI", "LIST"},
        {"DI", "DIST"},        {"H", "HATCH"},
    };
    host::CommandAliases aliases;
    std::vector<std::string> problems;
    aliases.read((dir_ / "host" / "support" / "acad.pgp").string(), problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    for (const auto& [alias, command] : expected)
        EXPECT_EQ(aliases.command(alias).value_or("(none)"), command) << alias;
    // U is a command of its own, not a short name of UNDO.
    EXPECT_FALSE(aliases.command("U"));
}

TEST_F(Aliases, ShortNamesRunTheirCommandsInAnyCase) {
    const auto h = run("L\n0,0\n10,0\n\nc\n0,0\n5\nCO\nL\n\n0,0\n0,20\n\nE\nl\n\n");
    // The line, its copy erased again (the last object), and the circle.
    EXPECT_EQ(count(h->drawing(), "LINE"), 1u) << h->transcript();
    EXPECT_EQ(count(h->drawing(), "CIRCLE"), 1u);
    EXPECT_EQ(h->transcript().find("Unknown command"), std::string::npos) << h->transcript();
}

TEST_F(Aliases, AShortNameOfACommandThatIsNotThereIsAnUnknownCommand) {
    userFile("QQ, *NOSUCHCOMMAND\n");
    const auto h = run("QQ\n");
    EXPECT_NE(h->transcript().find("Unknown command \"QQ\".  Press F1 for help."),
              std::string::npos)
        << h->transcript();
}

TEST_F(Aliases, TheUsersFileOverridesAndAdds) {
    userFile(
        "; mine\n"
        "L,  *CIRCLE\n"
        "  LL ,*LINE  \r\n"
        "NOTEPAD, START NOTEPAD, 1,*File to edit: ,\n"  // an external command: left alone
        "BAD *LINE\n");
    const auto h = run("L\n0,0\n5\nLL\n0,0\n1,0\n\nLINE\n0,0\n0,1\n\n");
    EXPECT_EQ(count(h->drawing(), "CIRCLE"), 1u) << h->transcript();
    // A command's own name is never taken for a short name.
    EXPECT_EQ(count(h->drawing(), "LINE"), 2u);
    EXPECT_NE(h->transcript().find("acad.pgp line 5: not an alias (ALIAS, *COMMAND): BAD *LINE"),
              std::string::npos)
        << h->transcript();
    EXPECT_EQ(h->transcript().find("NOTEPAD"), std::string::npos);
    // The shipped names the user did not change stay.
    EXPECT_EQ(h->host().aliases().command("E").value_or(""), "ERASE");
}

TEST_F(Aliases, HelpListsEveryCommandWithALineAndItsShortNames) {
    const auto h = run("HELP\n");
    const std::string& t = h->transcript();
    for (const auto& name : h->host().hostCommandNames()) {
        // "  NAME (SHORT, ...)   A line of help."
        const auto at = t.find("\n  " + name + " ");
        ASSERT_NE(at, std::string::npos) << name << " is not in\n" << t;
        const std::string line = t.substr(at + 1, t.find('\n', at + 1) - at - 1);
        EXPECT_TRUE(std::regex_match(line, std::regex("  \\S+( \\([^)]*\\))? +\\S.+")))
            << name << " has no line of help: " << line;
    }
    EXPECT_NE(t.find("\n  LINE (L) "), std::string::npos);
    EXPECT_NE(t.find("\n  COPY (CO, CP) "), std::string::npos);
    EXPECT_NE(t.find("DBMOD"), std::string::npos);  // the variables too
    // HELP changes nothing in the drawing.
    EXPECT_FALSE(h->drawing().isModified());
}

TEST(ReadOnlyVariables, TypingOneShowsItsValueAndAsksNothing) {
    // Each is followed by a command line: had a new value been asked for,
    // LINE would have been taken for it.
    for (const char* name : {"DBMOD", "dbmod", "DWGNAME", "BOMFILE", "VIEWSIZE"}) {
        ScriptedHost h(std::string(name) + "\nLINE\n0,0\n1,0\n\n" + name + "\nSETVAR\n" + name +
                       "\n");
        h.host().run();
        const std::string& t = h.transcript();
        EXPECT_EQ(t.find("Enter new value"), std::string::npos) << t;
        EXPECT_NE(t.find("(read only)"), std::string::npos) << t;
        EXPECT_EQ(h.drawing().entities().size(), 1u) << name;
    }
    // Looking at DBMOD does not change it.
    ScriptedHost h("DBMOD\nDBMOD\nLINE\n0,0\n1,0\n\nDBMOD\n");
    h.host().run();
    const std::string& t = h.transcript();
    const auto first = t.find("DBMOD = 0 (read only)");
    ASSERT_NE(first, std::string::npos) << t;
    EXPECT_NE(t.find("DBMOD = 0 (read only)", first + 1), std::string::npos) << t;
    EXPECT_NE(t.find("DBMOD = 1 (read only)"), std::string::npos) << t;
}

}  // namespace
