// main() of a dialog program. The program object (a CWinApp defined by the
// program) runs with its dialogs answered from a script, or on screen:
//
//   PROGRAM SCRIPT [--log FILE]      SCRIPT "-" reads standard input
//   PROGRAM [--window [SCRIPT]] [--log FILE]
//
// With no script, a display, and standard input not a file or pipe, or with
// --window, the dialogs appear on screen through the dialog module
// (acdialog_qt.so beside the program or the dialog library); --window
// SCRIPT plays the script there a line at a time. Without the module or a
// display the program says so and answers from the script as before.
//
// The transcript of the dialogs goes to standard output and, with --log, to
// FILE as well. A script that runs out or holds a line that does not fit
// what a dialog awaits stops the program with a message naming the line.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "acad/appmain.h"
#include "acad/mfc.h"
#include "acdialog/screen_dialogs.h"
#include "acdialog/script_dialogs.h"
#include "acdialog/script_input.h"

namespace fs = std::filesystem;

namespace {

std::string programName(const char* argv0) {
    const std::string a = argv0 ? argv0 : "";
    const auto slash = a.find_last_of('/');
    return slash == std::string::npos ? a : a.substr(slash + 1);
}

// The program file as started: argv[0] made absolute, symbolic links kept.
std::string programFile(const char* argv0) {
    const std::string a = argv0 ? argv0 : "";
    if (a.empty()) return {};
    if (a.find('/') == std::string::npos) {
        if (const char* path = std::getenv("PATH")) {
            const std::string p = path;
            std::size_t start = 0;
            while (start <= p.size()) {
                std::size_t end = p.find(':', start);
                if (end == std::string::npos) end = p.size();
                const fs::path candidate = fs::path(p.substr(start, end - start)) / a;
                if (::access(candidate.c_str(), X_OK) == 0)
                    return fs::absolute(candidate).lexically_normal().string();
                start = end + 1;
            }
        }
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(a, ec);
    return ec ? a : absolute.lexically_normal().string();
}

/// The script as the dialogs' console: lines come from the script, what the
/// dialogs show goes to the transcript.
class ScriptConsole final : public host::Console {
public:
    ScriptConsole(host::UserInput& input, std::ostream& out, std::ostream* log)
        : input_(input), out_(out), log_(log) {}

    std::string readLine(const std::string& what) override {
        auto line = input_.nextLine();
        if (!line)
            throw host::ScriptError(input_.where() +
                                    ": input ran out while the program waited for " + what);
        return *line;
    }

    void show(const std::string& text) override {
        out_ << text << std::flush;
        if (log_) *log_ << text << std::flush;
    }

    [[noreturn]] void misfit(const std::string& line, const std::string& what) override {
        throw host::ScriptError(input_.where() + ": \"" + line +
                                "\" does not fit: the program waited for " + what);
    }

private:
    host::UserInput& input_;
    std::ostream& out_;
    std::ostream* log_;
};

/// Keeps the script back end installed for as long as it lives.
class BackendScope {
public:
    explicit BackendScope(DialogBackend& backend) { SetDialogBackend(&backend); }
    ~BackendScope() { SetDialogBackend(nullptr); }
    BackendScope(const BackendScope&) = delete;
    BackendScope& operator=(const BackendScope&) = delete;
};

void usage(const std::string& name) {
    std::cerr << "usage: " << name << " SCRIPT [--log FILE]\n"
              << "       " << name << " [--window [SCRIPT]] [--log FILE]\n"
              << "  SCRIPT    the lines that answer the dialogs (\"-\": standard input)\n"
              << "  --window  the dialogs on screen (with SCRIPT: played there a line at a\n"
              << "            time); with no script and a display they are on screen anyway\n";
}

/// Runs the program object with its dialogs on backend; a script error (or
/// any other) ends it with a message. Returns the exit status.
int runProgram(CWinApp& app, DialogBackend& backend, const std::string& name,
               const std::function<void(const std::string&)>& show) {
    BackendScope scope(backend);
    try {
        app.InitInstance();
        return app.ExitInstance();
    } catch (const std::exception& e) {
        show(std::string("*** ") + e.what() + "\n");
        std::cerr << name << ": " << e.what() << "\n";
        return 1;
    }
}

/// What the command line asks for.
struct Arguments {
    std::string script, logFile;
    bool haveScript = false;
    bool window = false;
};

/// Reads the command line into args; the exit status when the program ends
/// there (help, or a command line it does not take).
std::optional<int> readArguments(int argc, char** argv, const std::string& name, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--window") {
            args.window = true;
        } else if (arg == "--log") {
            if (i + 1 >= argc) {
                std::cerr << name << ": --log needs a file\n";
                usage(name);
                return 2;
            }
            args.logFile = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage(name);
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::cerr << name << ": unknown option " << arg << "\n";
            usage(name);
            return 2;
        } else if (!args.haveScript) {
            args.script = arg;
            args.haveScript = true;
        } else {
            std::cerr << name << ": more than one script given\n";
            usage(name);
            return 2;
        }
    }
    if (args.haveScript && args.script.empty()) {
        usage(name);
        return 2;
    }
    return std::nullopt;
}

/// Where the dialogs are to go.
struct Placement {
    bool display = false;   // there is a display to show them on
    bool onScreen = false;  // they are wanted on screen
    std::string fallback;   // what happens when they cannot be shown
};

/// Decides whether the dialogs go on screen (with no script, and a person
/// at a display, they do); the exit status when there is neither a screen
/// nor a script.
std::optional<int> placeDialogs(const Arguments& args, const std::string& name, Placement& where) {
    struct stat in {};
    const bool inputIsData = ::fstat(0, &in) == 0 && (S_ISFIFO(in.st_mode) || S_ISREG(in.st_mode));
    where.display = host::ScreenDialogsHaveDisplay();
    where.onScreen = args.window || (!args.haveScript && !inputIsData && where.display);
    where.fallback =
        args.haveScript ? "the script answers them instead" : "give a script that answers them";
    if (where.onScreen && !where.display) {
        std::cerr << name
                  << ": no display to show the dialogs on (neither DISPLAY nor WAYLAND_DISPLAY is "
                     "set); "
                  << where.fallback << "\n";
    }
    if (!where.onScreen && !args.haveScript) {
        if (!inputIsData && !where.display)
            std::cerr << name << ": no display to show the dialogs on, and no script\n";
        usage(name);
        return 2;
    }
    return std::nullopt;
}

/// The script's lines ("-": standard input) into input; false, said, when
/// it cannot be read.
bool readScript(const std::string& script, const std::string& name, bool onScreen,
                std::unique_ptr<host::UserInput>& input) {
    try {
        // Dialogs on screen must not stop to wait for a FIFO.
        using Fifo = host::ScriptInput::Fifo;
        input = script == "-" ? host::ScriptInput::fromStandardInput()
                              : host::ScriptInput::fromFile(
                                    script, onScreen ? Fifo::kRefused : Fifo::kAllowed);
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return false;
    }
    return true;
}

/// Runs the program with its dialogs answered from the script; lines left
/// over when it ends well are reported.
int runFromScript(CWinApp& app, host::UserInput& input, std::ofstream* log,
                  const std::string& name) {
    ScriptConsole console(input, std::cout, log);
    host::ScriptDialogBackend dialogs(console);
    const int status =
        runProgram(app, dialogs, name, [&console](const std::string& t) { console.show(t); });
    if (status == 0) {
        // Lines the program never asked for point at a script that does not
        // match what happened.
        if (auto extra = input.nextLine())
            std::cerr << name << ": " << input.where() << ": \"" << *extra
                      << "\" was not used: the program had ended\n";
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string name = programName(argc > 0 ? argv[0] : nullptr);
    Arguments args;
    if (const auto status = readArguments(argc, argv, name, args)) return *status;

    Placement where;
    if (const auto status = placeDialogs(args, name, where)) return *status;

    std::unique_ptr<host::UserInput> input;
    if (args.haveScript && !readScript(args.script, name, where.onScreen && where.display, input))
        return 2;

    std::ofstream log;
    if (!args.logFile.empty()) {
        log.open(args.logFile, std::ios::binary | std::ios::trunc);
        if (!log) {
            std::cerr << name << ": cannot write the log " << args.logFile << "\n";
            return 2;
        }
    }
    const auto show = [&log](const std::string& text) {
        std::cout << text << std::flush;
        if (log.is_open()) log << text << std::flush;
    };

    const std::string program = programFile(argc > 0 ? argv[0] : nullptr);
    SetProgramFileName(program);

    CWinApp* app = AfxGetApp();
    if (!app) {
        std::cerr << name << ": the program has no program object\n";
        return 2;
    }

    if (where.onScreen && where.display) {
        host::ScreenDialogsLoad screen = host::LoadScreenDialogs(program, argc, argv, show);
        if (screen.dialogs) {
            // Played first, a line every quarter second, so it can be watched.
            if (input) screen.dialogs->playScript(std::move(input), 250);
            return runProgram(*app, screen.dialogs->backend(), name, show);
        }
        std::cerr << name << ": the dialogs cannot be shown on screen: " << screen.error << "; "
                  << where.fallback << "\n";
    }
    if (!input) {
        usage(name);
        return 2;
    }
    return runFromScript(*app, *input, args.logFile.empty() ? nullptr : &log, name);
}
