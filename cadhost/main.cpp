// The host program: opens or starts a drawing, loads the modules listed in
// acad.rx beside itself, runs a script at its command line and saves the
// drawing.
#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "acdialog/script_dialogs.h"
#include "acdxf/dxf.h"
#include "achost/host.h"
#include "achost/plot_command.h"
#include "acpictures/pictures_library.h"
#include "acpictures/plot.h"
#include "acwindow/window.h"

namespace fs = std::filesystem;

namespace {

void usage() {
    std::cerr << "usage: cadhost [--program-dir DIR] [--open FILE] [--save FILE] [--log FILE]\n"
                 "               [--journal FILE] [--load MODULE] [--png FILE] [--svg FILE]\n"
                 "               [--search DIR] [--pdf FILE] [--paper A0..A4] [--portrait]\n"
                 "               [--colour | --mono] [--plot-window X1,Y1,X2,Y2] [--dpi N]\n"
                 "               [--size WxH] [--plot-view] [--extents] [--window]\n"
                 "               [--record FILE] [--bom FILE] [SCRIPT | -]\n"
                 "  --pdf plots the sheet frame at the drawing's scale, or the extents (or\n"
                 "  the window, or with --plot-view the current view) fitted to the paper,\n"
                 "  monochrome unless --colour; pens from plotstyle.txt beside the host.\n"
                 "  With --dpi, --size, --plot-window or --plot-view the PNG and SVG\n"
                 "  pictures show the same plot (in colour unless --mono). Otherwise\n"
                 "  pictures show the drawing's current view. --extents plots and\n"
                 "  pictures everything drawn instead. --bom names the file add-ons write\n"
                 "  lists to instead of asking (system variable BOMFILE).\n";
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

/// "x1,y1,x2,y2" as the window's corners.
std::optional<std::array<double, 4>> parseWindow(const std::string& text) {
    std::array<double, 4> v{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? text.find(',', start) : text.size();
        if (end == std::string::npos) return std::nullopt;
        const auto number = host::parseReal(text.substr(start, end - start));
        if (!number || !std::isfinite(*number)) return std::nullopt;
        v[i] = *number;
        start = end + 1;
    }
    return v;
}

/// Runs the program in its window, from the window library, loaded now (it
/// brings Qt Widgets, which a script run does without).
int runWindow(host::WindowProgram& program) {
    // Beside the program, named in full (a loader that wraps dlopen, as a
    // sanitizer's does, would search its own run path). Kept loaded to the
    // end: Qt registers handlers that outlive any one object of it.
    std::error_code ec;
    fs::path file = fs::read_symlink("/proc/self/exe", ec).parent_path() / host::kWindowLibrary;
    if (ec || !fs::is_regular_file(file, ec)) file = host::kWindowLibrary;
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    const auto entry =
        library ? reinterpret_cast<host::WindowEntry>(::dlsym(library, host::kWindowEntry))
                : nullptr;
    if (!entry) {
        const char* why = ::dlerror();
        std::cerr << "cadhost: cannot open the window: " << (why ? why : host::kWindowLibrary)
                  << "\n";
        if (library) ::dlclose(library);
        return 2;
    }
    const int status = entry(&program);
    ::dlclose(library);  // stays loaded (RTLD_NODELETE)
    return status;
}

/// Lets the heap's first 64 MB be backed by huge pages where the system
/// offers them on request. A long route or a large drawing fills tens of
/// megabytes of small objects, and on a virtual machine the first touch of
/// each 4 KiB page costs about 10 µs: a fifth of a 10,000-leg route went to
/// them. (The C library does this itself when told by GLIBC_TUNABLES=
/// glibc.malloc.hugetlb=1, which must be set before the program starts.)
/// The heap is grown by that much once, marked, and given back to the
/// allocator, which then hands out small objects from it; nothing is
/// touched here, so the memory a run uses is what it touches.
void heapInHugePages() {
    constexpr std::size_t kBlock = std::size_t{16} << 20, kBlocks = 4;
    // The blocks come from the heap, not from mappings of their own, and
    // stay with it when freed.
    if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kBlock + (std::size_t{1} << 20))) != 1 ||
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kBlock * (kBlocks + 1))) != 1)
        return;
    std::array<void*, kBlocks> blocks{};
    for (auto& b : blocks) b = std::malloc(kBlock);
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (void* b : blocks) {
        if (!b) continue;
        const auto begin = (reinterpret_cast<std::uintptr_t>(b) + page - 1) / page * page;
        const auto end = (reinterpret_cast<std::uintptr_t>(b) + kBlock) / page * page;
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    for (void* b : blocks) std::free(b);
}

}  // namespace

int main(int argc, char** argv) {
    heapInHugePages();
    std::string programDir, openFile, saveFile, logFile, journalFile, pngFile, svgFile, script,
        recordFile, bomFile;
    bool window = false;
    std::vector<std::string> loads, search;
    std::string pdfFile, windowText, dpiText, sizeText;
    host::PlotOptions plot;
    std::optional<bool> monochrome;
    bool extents = false;
    bool plotView = false;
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
        else if (arg == "--pdf")
            value(pdfFile);
        else if (arg == "--paper")
            value(plot.paper);
        else if (arg == "--portrait")
            plot.portrait = true;
        else if (arg == "--colour" || arg == "--color")
            monochrome = false;
        else if (arg == "--mono")
            monochrome = true;
        else if (arg == "--dpi")
            value(dpiText);
        else if (arg == "--size")
            value(sizeText);
        else if (arg == "--plot-window")
            value(windowText);
        else if (arg == "--plot-view")
            plotView = true;
        else if (arg == "--window")
            window = true;
        else if (arg == "--record")
            value(recordFile);
        else if (arg == "--bom")
            value(bomFile);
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

    if ((!windowText.empty()) + plotView + extents > 1) {
        std::cerr << "cadhost: give one of --plot-window, --plot-view and --extents\n";
        return 2;
    }
    if (plotView) plot.area = host::PlotOptions::Area::View;
    if (extents) plot.area = host::PlotOptions::Area::Extents;
    if (!windowText.empty()) {
        const auto w = parseWindow(windowText);
        if (!w) {
            std::cerr << "cadhost: --plot-window needs X1,Y1,X2,Y2, not \"" << windowText << "\"\n";
            return 2;
        }
        plot.area = host::PlotOptions::Area::Window;
        plot.windowA = {(*w)[0], (*w)[1], 0};
        plot.windowB = {(*w)[2], (*w)[3], 0};
    }

    host::PictureSize pictureSize;
    if (!dpiText.empty()) {
        const auto dpi = host::parseReal(dpiText);
        if (!dpi || !(*dpi >= 10 && *dpi <= 2400)) {
            std::cerr << "cadhost: --dpi needs a resolution from 10 to 2400, not \"" << dpiText
                      << "\"\n";
            return 2;
        }
        pictureSize.dpi = *dpi;
    } else if (!sizeText.empty()) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        if (std::sscanf(sizeText.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 ||
            (x != 'x' && x != 'X') || w < 1 || h < 1 || w > 20000 || h > 20000) {
            std::cerr << "cadhost: --size needs WIDTHxHEIGHT in pixels (1 to 20000), not \""
                      << sizeText << "\"\n";
            return 2;
        }
        pictureSize.width = w;
        pictureSize.height = h;
    }
    // A window, a resolution or a size pictures the plot; 1600 x 1200 pixels
    // unless told.
    const bool plottedPictures =
        pictureSize.dpi > 0 || pictureSize.width > 0 || !windowText.empty() || plotView;
    if (plottedPictures && pictureSize.dpi <= 0 && pictureSize.width <= 0) {
        pictureSize.width = 1600;
        pictureSize.height = 1200;
    }

    host::Host::Options options;
    options.programPath = programDir.empty() ? programFile(argv[0])
                                             : (fs::absolute(programDir) / "acad.exe").string();
    options.logPath = logFile;
    options.journalPath = journalFile;
    options.searchPath = search;
    options.bomPath = bomFile.empty() ? std::string() : fs::absolute(bomFile).string();
    // Nobody reads the transcript or the journal back from memory here: the
    // transcript goes to the terminal and the log, the journal to its file.
    options.keepTranscript = false;
    options.keepJournal = false;

    // An error on stderr after the transcript so far: the host hands its
    // output on in blocks.
    const auto complain = [](host::Host& h, const std::string& text) {
        h.flushOutput();
        std::cerr << "cadhost: " << text << "\n";
    };
    // Before the command line: the drawing to open and the modules to load.
    auto start = [&](host::Host& h) {
        h.keepAutosavesOfEndedSessions();
        if (!openFile.empty()) {
            try {
                h.openDrawing(openFile);
            } catch (const host::DxfError& e) {
                complain(h, e.what());
                return false;
            }
        }
        h.loadStartupModules();
        for (const auto& m : loads) h.loadModule(m);
        return true;
    };
    // After it: the drawing is kept, pictured and plotted as asked.
    auto finish = [&](host::Host& h) {
        // The drawing so far is kept whatever happened to the script: in the
        // file asked for, or, when there is none or it cannot be written
        // and the drawing has unsaved changes, in a recovery file.
        int status = 0;
        bool saved = false;
        if (!saveFile.empty()) {
            try {
                h.saveDrawing(saveFile);
                saved = true;
            } catch (const std::exception& e) {
                h.message(e.what());
                complain(h, e.what());
                status = 1;
            }
        }
        if (!saved && !h.keepUnsavedChanges()) status = 1;
        // Pictures and plots come from the pictures library, loaded now.
        const host::PicturesLibrary* pictures = nullptr;
        if (!pngFile.empty() || !svgFile.empty() || !pdfFile.empty()) {
            try {
                pictures = &host::picturesLibrary();
            } catch (const host::PicturesUnavailable& e) {
                complain(h, e.what());
                status = 1;
            }
        }
        std::string error;
        bool stylesRead = true;
        if (pictures && (!pdfFile.empty() || plottedPictures)) {
            const fs::path table = fs::path(h.programDir()) / host::kPlotStyleFile;
            std::error_code ec;
            // Whatever stands there is read (and refused by name if it is
            // no file).
            if (fs::exists(fs::symlink_status(table, ec)) &&
                !pictures->readPlotStyles(table.string(), plot.styles, &error)) {
                complain(h, error);
                status = 1;
                stylesRead = false;
            }
        }
        const auto picture = [&](const std::string& file, bool svg) {
            if (file.empty() || !pictures) return;
            bool ok = true;
            if (plottedPictures) {
                if (!stylesRead) return;
                host::PlotOptions o = plot;
                o.monochrome = monochrome.value_or(false);
                ok = pictures->plotPicture(h.drawing(), file, svg, o, pictureSize, nullptr, &error);
            } else {
                host::RenderOptions shown;
                shown.extents = extents;
                ok = svg ? pictures->renderSvg(h.drawing(), file, shown, &error)
                         : pictures->renderPng(h.drawing(), file, shown, &error);
            }
            if (!ok) {
                complain(h, error);
                status = 1;
            }
        };
        picture(pngFile, false);
        picture(svgFile, true);
        if (pictures && !pdfFile.empty() && stylesRead) {
            host::PlotOptions o = plot;
            o.monochrome = monochrome.value_or(true);
            if (!pictures->plotPdf(h.drawing(), pdfFile, o, nullptr, &error)) {
                complain(h, error);
                status = 1;
            }
        }
        h.unloadModules();
        return status;
    };

    // No script and a screen: the window, as when it is asked for.
    struct stat in {};
    const bool inputIsData = ::fstat(0, &in) == 0 && (S_ISFIFO(in.st_mode) || S_ISREG(in.st_mode));
    const bool screen = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (window || (script.empty() && screen && !inputIsData)) {
        host::WindowProgram program;
        program.argc = &argc;
        program.argv = argv;
        program.options = options;
        program.script = script;
        program.recordFile = recordFile;
        program.start = start;
        program.finish = finish;
        return runWindow(program);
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

    // The transcript goes out in large blocks: input was read in full above,
    // so nobody waits at the terminal for a prompt before the run ends. The
    // host gathers them itself, so the C library writes each as it comes
    // rather than copying it into a buffer of its own first.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    options.out = &std::cout;
    options.programEndsWithHost = true;
    int status = 0;
    {
        host::Host h(std::move(input), options);
        host::HostConsole console(h);
        host::ScriptDialogBackend dialogs(console);
        SetDialogBackend(&dialogs);
        if (!start(h)) {
            SetDialogBackend(nullptr);
            return 1;
        }
        try {
            h.run();
        } catch (const host::ScriptError& e) {
            h.message(std::string("*** ") + e.what());
            complain(h, e.what());
            status = 1;
        }
        status = std::max(status, finish(h));
        SetDialogBackend(nullptr);
    }
    return status;
}
