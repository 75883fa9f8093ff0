// Scratch folders for the installer's tests: a distribution folder with
// setup.exe and the files it copies, a host folder with acad.exe and its
// support folder, and a way to run the installer's dialogs from script
// lines, in-process or as the program itself.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Teshin.h"
#include "TeshinDlg.h"
#include "acad/appmain.h"
#include "acdialog/script_dialogs.h"
#include "acdialog/script_input.h"
#include "dialog_script.h"
#include "resource.h"

namespace teshin::test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

/// Everything below root as text: kind, link target or content per entry,
/// leaving out the folder skip.
inline std::map<std::string, std::string> Snapshot(const fs::path& root,
                                                   const fs::path& skip = {}) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path p = it->path();
        if (!skip.empty() && (p == skip)) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string key = fs::relative(p, root).string();
        if (it->is_symlink())
            entries[key] = "link " + fs::read_symlink(p).string();
        else if (it->is_directory())
            entries[key] = "folder";
        else if (it->is_regular_file())
            entries[key] = "file " + ReadBytes(p);
        else
            entries[key] = "other";
    }
    return entries;
}

/// What one run of the installer's dialogs left.
struct DialogRun {
    std::string transcript;
    std::string error;  // a script error: the run stopped
    int unusedLines = 0;

    bool Shows(const std::string& text) const { return transcript.find(text) != std::string::npos; }
    int Count(const std::string& text) const {
        int n = 0;
        for (auto at = transcript.find(text); at != std::string::npos;
             at = transcript.find(text, at + 1))
            ++n;
        return n;
    }
};

/// Script lines, one to an element, working a dialog's controls by id.
inline std::string Click(int id) { return "click " + std::to_string(id); }
inline std::string Select(int id, const std::string& item) {
    return "select " + std::to_string(id) + " " + item;
}
inline std::string Type(int id, const std::string& text) {
    return "type " + std::to_string(id) + " " + text;
}

/// A message box of the installer as the transcript shows it.
inline std::string Box(const std::string& text) {
    return "[message box \"Ductora\": " + text + "]";
}

/// Script lines as the dialogs' console, keeping the transcript.
class LinesConsole final : public host::Console {
public:
    explicit LinesConsole(const std::vector<std::string>& lines) : input_("script", Join(lines)) {}

    std::string readLine(const std::string& what) override {
        auto line = input_.nextLine();
        if (!line) throw host::ScriptError(input_.where() + ": input ran out, awaited " + what);
        return *line;
    }
    void show(const std::string& text) override { transcript += text; }
    [[noreturn]] void misfit(const std::string& line, const std::string& what) override {
        throw host::ScriptError(input_.where() + ": \"" + line + "\" does not fit " + what);
    }
    int UnusedLines() {
        int n = 0;
        while (input_.nextLine()) ++n;
        return n;
    }

    std::string transcript;

private:
    static std::string Join(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        return text;
    }
    host::ScriptInput input_;
};

/// Names of the files setup.exe copies, in order.
inline std::vector<std::string> DistributionFiles() {
    return {std::begin(CTeshinDlg::kDistributionFiles), std::end(CTeshinDlg::kDistributionFiles)};
}

/// A scratch folder root/ with dist/ (setup.exe and the files it copies,
/// each holding its own name) and host/ (acad.exe and support/).
class InstallerFolders : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "teshin-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        dist = root / "dist";
        host = root / "host";
        fs::create_directories(dist);
        for (const auto& name : DistributionFiles())
            WriteBytes(dist / name, "content of " + name + "\n");
        MakeHost(host);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    static void MakeHost(const fs::path& folder) {
        fs::create_directories(folder / "support");
        WriteBytes(folder / "acad.exe", "host program\n");
    }

    /// The line the installer puts into acad.rx of a host folder.
    static std::string EntryFor(const fs::path& hostFolder) {
        return (hostFolder / "velmo" / "kelda.arx").string();
    }
    std::string Entry() const { return EntryFor(host); }

    /// Choose hostFolder/acad.exe and install; the success message ends
    /// the program, a failure message leaves the dialog to 退出.
    std::vector<std::string> InstallInto(const fs::path& hostFolder,
                                         bool expectFailure = false) const {
        std::vector<std::string> lines{Click(IDC_BROWSE),
                                       "file " + (hostFolder / "acad.exe").string(),
                                       Click(IDC_INSTALL), "ok"};
        if (expectFailure) lines.push_back(Click(IDOK));
        return lines;
    }

    /// Runs the installer's program object in-process, started as
    /// dist/setup.exe, its dialogs answered by lines.
    DialogRun RunInstaller(const std::vector<std::string>& lines) const {
        DialogRun run;
        LinesConsole console(lines);
        host::ScriptDialogBackend backend(console);
        SetDialogBackend(&backend);
        SetProgramFileName((dist / "setup.exe").string());
        {
            CTeshinApp app;
            try {
                app.InitInstance();
            } catch (const host::ScriptError& e) {
                run.error = e.what();
            }
        }
        SetDialogBackend(nullptr);
        run.transcript = console.transcript;
        run.unusedLines = console.UnusedLines();
        return run;
    }

    fs::path root, dist, host;
};

/// What a program run left: exit status and its output.
struct ProcessResult {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

/// Runs a program with the arguments, standard input from stdinText, in
/// the folder cwd (empty: the current one).
inline ProcessResult RunProgram(const std::vector<std::string>& argv,
                                const std::string& stdinText = {}, const fs::path& cwd = {}) {
    ProcessResult result;
    std::string pattern = (fs::temp_directory_path() / "teshin-run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return result;
    const fs::path io = pattern;
    WriteBytes(io / "in", stdinText);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        // The user's state and settings stay with the test.
        setenv("XDG_STATE_HOME", (io / "state").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (io / "config").c_str(), 1);
        const int in = open((io / "in").c_str(), O_RDONLY);
        const int out = open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = ReadBytes(io / "out");
    result.err = ReadBytes(io / "err");
    std::error_code ec;
    fs::remove_all(io, ec);
    return result;
}

/// Writes script lines into a file for a program run.
inline fs::path WriteScript(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    WriteBytes(path, text);
    return path;
}

/// Creates a fresh host folder with the helper script: the host program as
/// acad.exe, the platform libraries beside it, support/, no acad.rx.
inline bool MakeRealHost(const fs::path& folder) {
    std::vector<std::string> args{"/bin/sh", TESHIN_MAKE_HOST, folder.string(), KELDA_CADHOST};
    const std::string libs = KELDA_PLATFORM_LIBS;
    for (std::size_t start = 0; start < libs.size();) {
        const std::size_t end = std::min(libs.find(':', start), libs.size());
        args.push_back(libs.substr(start, end - start));
        start = end + 1;
    }
    const ProcessResult r = RunProgram(args);
    if (r.status != 0) ADD_FAILURE() << "make_host_folder.sh: " << r.err;
    return r.status == 0;
}

}  // namespace teshin::test
