// Helpers shared by the tests: temporary folders, running the host program,
// and an in-process host driven by a script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "acdialog/script_dialogs.h"
#include "achost/host.h"

namespace testing_support {

/// A fresh folder removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::string& text);
std::string readFile(const std::filesystem::path& path);
std::vector<std::string> readLines(const std::filesystem::path& path);

/// A host running in this process with its input from a script text and a
/// script dialog back end; the transcript is collected, not printed.
class ScriptedHost {
public:
    explicit ScriptedHost(const std::string& script, const std::string& programPath = "");
    ~ScriptedHost();
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;
    host::Host& host() { return *host_; }
    host::Drawing& drawing() { return host_->drawing(); }
    const std::string& transcript() const { return host_->transcript(); }
    const std::vector<std::string>& journal() const { return host_->journal(); }

private:
    std::unique_ptr<host::Host> host_;
    std::unique_ptr<host::HostConsole> console_;
    std::unique_ptr<host::ScriptDialogBackend> dialogs_;
};

/// Result of running the host program.
struct RunResult {
    int exitCode = -1;
    std::string output;                // standard output and error
    std::vector<std::string> journal;  // the command journal
};

/// What a run of the host program may take: it is killed after `seconds`
/// (a host that waits for ever ends the test, not the suite), and with
/// `memory` set its address space is limited to so many bytes (not under
/// AddressSanitizer, whose shadow memory needs the room).
struct RunLimits {
    unsigned seconds = 120;
    std::size_t memory = 0;
    /// "NAME=VALUE" set for the run over the usual ones ("NAME=" unsets).
    std::vector<std::string> environment = {};
};
/// The folder a run in workDir keeps its recovery files and automatic saves
/// in (made when first needed).
inline std::filesystem::path stateFolder(const std::filesystem::path& workDir) {
    return workDir / "state" / "cadhost";
}
/// Whether memory limits are applied in this build.
bool memoryLimitsApply();

/// Runs the host program with a script and extra arguments, in workDir,
/// which is also its temporary folder, and with workDir/state as its state
/// folder (XDG_STATE_HOME) and workDir/config as its configuration folder
/// (XDG_CONFIG_HOME).
RunResult runCadhost(const std::string& script, const std::vector<std::string>& args,
                     const std::filesystem::path& workDir, const RunLimits& limits = {});

/// What a program run said: its exit status, standard output and error.
struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

/// Runs a program (argv[0] its path) in workDir with `input` on its
/// standard input, without a display (so that no window opens) and with
/// its temporary and configuration folders in workDir; env holds further
/// NAME=VALUE settings.
ProgramRun runProgram(const std::vector<std::string>& argv, const std::filesystem::path& workDir,
                      const std::string& input = "", const std::vector<std::string>& env = {});

/// Path of the built host program, module and source tree.
std::string cadhostPath();
std::string moduleBuildPath();
std::string sourceDir();

/// A host folder for the add-on: acad.rx listing the built module, velmo/
/// with the data files (the shipped ones unless replaced), support/ with the
/// menu and the sheet frames. Returns the folder.
std::filesystem::path makeHostFolder(const std::filesystem::path& root);

/// Index of the first line equal to what at or after from; -1 if none.
int findLine(const std::vector<std::string>& lines, const std::string& what, int from = 0);

/// A test with a host folder for the add-on in a fresh folder, running the
/// host program there.
class HostFolderTest : public ::testing::Test {
protected:
    HostFolderTest() : hostDir_(makeHostFolder(dir_.path())) {}

    /// Runs the host program on the host folder with further arguments.
    RunResult run(const std::string& script, const std::vector<std::string>& extra = {},
                  const RunLimits& limits = {}) {
        std::vector<std::string> args{"--program-dir", hostDir_.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runCadhost(script, args, dir_.path(), limits);
    }

    TempDir dir_;
    std::filesystem::path hostDir_;
};

}  // namespace testing_support
