// The host program: opens or starts a drawing, loads the modules listed in
// acad.rx beside itself, runs a script at its command line and saves the
// drawing.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/dxf.h"
#include "host/host.h"
#include "host/render.h"
#include "host/script_dialogs.h"

namespace fs = std::filesystem;

namespace {

void usage() {
    std::cerr << "usage: cadhost [--program-dir DIR] [--open FILE] [--save FILE] [--log FILE]\n"
                 "               [--journal FILE] [--load MODULE] [--png FILE] [--svg FILE]\n"
                 "               [--search DIR] [--extents] [SCRIPT | -]\n"
                 "  Pictures show the drawing's current view; --extents fits them to\n"
                 "  everything drawn instead.\n";
}

// The program file as started: argv[0] made absolute, symbolic links kept.
std::string programFile(const char* argv0) {
    std::string a = argv0 ? argv0 : "cadhost";
    if (a.find('/') == std::string::npos) {
        if (const char* path = std::getenv("PATH")) {
            std::string p = path;
            std::size_t start = 0;
            while (start <= p.size()) {
                std::size_t end = p.find(':', start);
                if (end == std::string::npos) end = p.size();
                fs::path candidate = fs::path(p.substr(start, end - start)) / a;
                if (::access(candidate.c_str(), X_OK) == 0) return fs::absolute(candidate).string();
                start = end + 1;
            }
        }
    }
    return fs::absolute(a).lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
    std::string programDir, openFile, saveFile, logFile, journalFile, pngFile, svgFile, script;
    std::vector<std::string> loads, search;
    bool extents = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::cerr << "cadhost: " << arg << " needs a value\n";
                usage();
                std::exit(2);
            }
            out = argv[++i];
        };
        if (arg == "--program-dir")
            value(programDir);
        else if (arg == "--open")
            value(openFile);
        else if (arg == "--save")
            value(saveFile);
        else if (arg == "--log")
            value(logFile);
        else if (arg == "--journal")
            value(journalFile);
        else if (arg == "--png")
            value(pngFile);
        else if (arg == "--svg")
            value(svgFile);
        else if (arg == "--extents")
            extents = true;
        else if (arg == "--load") {
            loads.emplace_back();
            value(loads.back());
        } else if (arg == "--search") {
            search.emplace_back();
            value(search.back());
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::cerr << "cadhost: unknown option " << arg << "\n";
            usage();
            return 2;
        } else if (script.empty())
            script = arg;
        else {
            std::cerr << "cadhost: more than one script given\n";
            return 2;
        }
    }

    std::unique_ptr<host::UserInput> input;
    try {
        if (script.empty() || script == "-") {
            std::string text, line;
            while (std::getline(std::cin, line)) text += line + "\n";
            input = std::make_unique<host::ScriptInput>("standard input", text);
        } else {
            input = host::ScriptInput::fromFile(script);
        }
    } catch (const std::exception& e) {
        std::cerr << "cadhost: " << e.what() << "\n";
        return 2;
    }

    host::Host::Options options;
    options.programPath = programDir.empty() ? programFile(argv[0])
                                             : (fs::absolute(programDir) / "acad.exe").string();
    options.out = &std::cout;
    options.logPath = logFile;
    options.journalPath = journalFile;
    options.searchPath = search;

    int status = 0;
    {
        host::Host h(std::move(input), options);
        host::HostConsole console(h);
        host::ScriptDialogBackend dialogs(console);
        SetDialogBackend(&dialogs);

        if (!openFile.empty()) {
            try {
                h.openDrawing(openFile);
            } catch (const host::DxfError& e) {
                std::cerr << "cadhost: " << e.what() << "\n";
                SetDialogBackend(nullptr);
                return 1;
            }
        }
        try {
            h.loadStartupModules();
            for (const auto& m : loads) h.loadModule(m);
            h.run();
        } catch (const host::ScriptError& e) {
            h.message(std::string("*** ") + e.what());
            std::cerr << "cadhost: " << e.what() << "\n";
            status = 1;
        }
        // The drawing so far is kept whatever happened to the script.
        if (!saveFile.empty()) {
            try {
                h.saveDrawing(saveFile);
            } catch (const std::exception& e) {
                std::cerr << "cadhost: " << e.what() << "\n";
                status = 1;
            }
        }
        std::string error;
        host::RenderOptions pictures;
        pictures.extents = extents;
        if (!pngFile.empty() && !host::renderPng(h.drawing(), pngFile, pictures, &error)) {
            std::cerr << "cadhost: " << error << "\n";
            status = 1;
        }
        if (!svgFile.empty() && !host::renderSvg(h.drawing(), svgFile, pictures, &error)) {
            std::cerr << "cadhost: " << error << "\n";
            status = 1;
        }
        h.unloadModules();
        SetDialogBackend(nullptr);
    }
    return status;
}
