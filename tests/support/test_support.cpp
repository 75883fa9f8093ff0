#include "test_support.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <random>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = fs::temp_directory_path() / ("kelda-test-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> readLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

ScriptedHost::ScriptedHost(const std::string& script, const std::string& programPath) {
    host::Host::Options options;
    options.programPath =
        programPath.empty() ? (fs::temp_directory_path() / "acad.exe").string() : programPath;
    host_ = std::make_unique<host::Host>(std::make_unique<host::ScriptInput>("test script", script),
                                         options);
    console_ = std::make_unique<host::HostConsole>(*host_);
    dialogs_ = std::make_unique<host::ScriptDialogBackend>(*console_);
    SetDialogBackend(dialogs_.get());
}

ScriptedHost::~ScriptedHost() {
    host_->unloadModules();
    SetDialogBackend(nullptr);
}

std::string cadhostPath() { return KELDA_CADHOST; }
std::string moduleBuildPath() { return KELDA_MODULE; }
std::string sourceDir() { return KELDA_SOURCE_DIR; }

bool memoryLimitsApply() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

RunResult runCadhost(const std::string& script, const std::vector<std::string>& args,
                     const fs::path& workDir, const RunLimits& limits) {
    RunResult result;
    const fs::path scriptPath = workDir / "run.scr";
    const fs::path journalPath = workDir / "run.jnl";
    const fs::path outputPath = workDir / "run.out";
    writeFile(scriptPath, script);
    std::error_code ec;
    fs::remove(journalPath, ec);
    std::vector<std::string> argv{cadhostPath(), "--journal", journalPath.string()};
    for (const auto& a : args) argv.push_back(a);
    argv.push_back(scriptPath.string());

    const pid_t pid = fork();
    if (pid == 0) {
        std::FILE* out = std::freopen(outputPath.c_str(), "w", stdout);
        (void)out;
        dup2(fileno(stdout), fileno(stderr));
        if (chdir(workDir.c_str()) != 0) _exit(126);
        // Recovery files of runs that end with unsaved changes stay with the test.
        setenv("TMPDIR", workDir.c_str(), 1);
        setenv("XDG_STATE_HOME", (workDir / "state").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (workDir / "config").c_str(), 1);
        for (const auto& e : limits.environment) {
            const std::size_t eq = e.find('=');
            if (eq + 1 == e.size())
                unsetenv(e.substr(0, eq).c_str());
            else
                setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        // The alarm outlives exec: a host that waits for ever is ended.
        if (limits.seconds) ::alarm(limits.seconds);
        if (limits.memory && memoryLimitsApply()) {
            const rlimit room{limits.memory, limits.memory};
            ::setrlimit(RLIMIT_AS, &room);
        }
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.output = readFile(outputPath);
    result.journal = readLines(journalPath);
    return result;
}

ProgramRun runProgram(const std::vector<std::string>& argv, const fs::path& workDir,
                      const std::string& input, const std::vector<std::string>& env) {
    ProgramRun result;
    const fs::path in = workDir / "program.in", out = workDir / "program.out",
                   err = workDir / "program.err";
    writeFile(in, input);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(in.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout) ||
            !std::freopen(err.c_str(), "w", stderr) || chdir(workDir.c_str()) != 0)
            _exit(126);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("TMPDIR", workDir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (workDir / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (workDir / "state").c_str(), 1);
        for (const auto& e : env) {
            const auto eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        std::vector<std::string> args = argv;
        std::vector<char*> cargv;
        for (auto& a : args) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

fs::path makeHostFolder(const fs::path& root) {
    const fs::path dir = root / "host";
    fs::create_directories(dir / "velmo");
    fs::create_directories(dir / "support");
    writeFile(dir / "acad.rx", moduleBuildPath() + "\n");
    const fs::path data = fs::path(sourceDir()) / "data";
    for (const char* f : {"150lb.txt", "300lb.txt", "600lb.txt", "tee.txt", "pipewall.txt",
                          "bolting.txt", "material.txt", "bores.txt"})
        if (fs::exists(data / f)) fs::copy_file(data / f, dir / "velmo" / f);
    fs::copy_file(data / "velmo.mnu", dir / "support" / "velmo.mnu");
    for (const char* f : {"a0.dxf", "a1.dxf", "a2.dxf", "a3.dxf", "a4.dxf"})
        if (fs::exists(fs::path(KELDA_FRAMES_DIR) / f))
            fs::copy_file(fs::path(KELDA_FRAMES_DIR) / f, dir / "support" / f);
    return dir;
}

int findLine(const std::vector<std::string>& lines, const std::string& what, int from) {
    for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i)
        if (lines[i] == what) return static_cast<int>(i);
    return -1;
}

}  // namespace testing_support
