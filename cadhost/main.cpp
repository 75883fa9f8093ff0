// The host program: opens or starts a drawing, loads the modules listed in
// acad.rx beside itself, runs a script at its command line and saves the
// drawing.
#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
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

/// What the command line asked for.
struct CommandLine {
    std::string programDir, openFile, saveFile, logFile, journalFile, pngFile, svgFile, pdfFile,
        script, recordFile, bomFile, windowText, dpiText, sizeText, paper;
    std::vector<std::string> loads, search, files;
    bool window = false, portrait = false, colour = false, mono = false, extents = false,
         plotView = false, quiet = false;
};

/// Whether a file named on the command line is a drawing rather than a
/// script: by its extension, as a desktop hands a drawing over.
bool isDrawingName(const std::string& name) {
    std::string ext = fs::path(name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".dxf" || ext == ".dwg";
}

constexpr const char* kSynopsis = "Usage: cadhost [OPTIONS] [DRAWING.dxf] [SCRIPT | -]\n";

/// The help as a terminal and help2man read it: the usage, then each option
/// with its value's name and its help wrapped beside it.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App*, std::string) const override {
        return std::string(kSynopsis) + "\n";
    }
    std::string make_description(const CLI::App* app) const override {
        return wrap(app->get_description(), 0, 0) + "\n";
    }
    std::string make_footer(const CLI::App* app) const override {
        return "\n" + wrap(app->get_footer(), 0, 0);
    }
    std::string make_option(const CLI::Option* opt, bool positional) const override {
        std::string name = "  " + (positional ? opt->get_name() : opt->get_name(false, true));
        for (std::size_t at = name.find(','); at != std::string::npos; at = name.find(',', at + 2))
            name.replace(at, 1, ", ");
        if (!positional && opt->get_type_size() != 0) name += " " + opt->get_type_name();
        if (name.size() + 2 > kColumn)
            name += "\n" + std::string(kColumn, ' ');
        else
            name.resize(kColumn, ' ');
        return name + wrap(opt->get_description(), kColumn, kColumn);
    }

private:
    static constexpr std::size_t kColumn = 30, kWidth = 79;
    /// text in lines of at most kWidth, the first starting at column
    /// `first`, the others indented by `indent`.
    static std::string wrap(const std::string& text, std::size_t first, std::size_t indent) {
        std::string out, word;
        std::size_t column = first;
        std::istringstream words(text);
        bool lineStart = true;
        while (words >> word) {
            if (!lineStart && column + 1 + word.size() > kWidth) {
                out += "\n" + std::string(indent, ' ');
                column = indent;
                lineStart = true;
            }
            if (!lineStart) {
                out += ' ';
                ++column;
            }
            out += word;
            column += word.size();
            lineStart = false;
        }
        return out + "\n";
    }
};

/// The drawings and scripts a run reads and writes, and its transcript.
void describeFiles(CLI::App& app, CommandLine& c) {
    const char* files = "Drawings and scripts";
    app.add_option("FILE ...", c.files,
                   "A drawing to open (DRAWING.dxf or .dwg), a script of command lines "
                   "(any other file; - is standard input), or one of each")
        ->expected(0, 2)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--script", c.script,
                   "Run the command lines of FILE (- for standard input), whatever its name")
        ->type_name("FILE")
        ->group(files);
    app.add_option("--open", c.openFile, "Open the drawing FILE before the script runs")
        ->type_name("FILE")
        ->group(files);
    app.add_option("--save", c.saveFile,
                   "Save the drawing to FILE when the run ends (a .dwg name is saved as .dxf)")
        ->type_name("FILE")
        ->group(files);
    app.add_option("--log", c.logFile, "Write the transcript of the command line to FILE")
        ->type_name("FILE")
        ->group(files);
    app.add_option("--journal", c.journalFile,
                   "Write every command list an add-on issues to FILE, one a line")
        ->type_name("FILE")
        ->group(files);
    app.add_flag("-q,--quiet", c.quiet,
                 "Do not show the transcript (it still goes to --log); print a summary at the "
                 "end")
        ->group(files);
    app.add_option("--bom", c.bomFile,
                   "Write material lists to FILE instead of asking (system variable BOMFILE)")
        ->type_name("FILE")
        ->group(files);
}

/// The host folder, the add-ons loaded and the folders searched.
void describeHost(CLI::App& app, CommandLine& c) {
    const char* host = "Host folder and add-ons";
    app.add_option("--program-dir", c.programDir,
                   "Use DIR as the host folder (acad.rx, velmo/, support/) instead of the "
                   "program's own")
        ->type_name("DIR")
        ->group(host);
    app.add_option("--load", c.loads, "Load the add-on MODULE too (may be repeated)")
        ->type_name("MODULE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(host);
    app.add_option("--search", c.search,
                   "Search DIR for frames, menus and inserted drawings (may be repeated)")
        ->type_name("DIR")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(host);
}

/// The plot, the pictures, and what of the drawing they show.
void describePlotting(CLI::App& app, CommandLine& c) {
    const char* plotting = "Plots and pictures";
    app.add_option("--pdf", c.pdfFile,
                   "Plot to FILE: the sheet at the drawing's scale, or the extents, window or "
                   "view fitted to --paper; monochrome unless --colour")
        ->type_name("FILE")
        ->group(plotting);
    app.add_option("--png", c.pngFile,
                   "Picture the drawing as a PNG: a drawing on a sheet as its plot at 150 dpi, "
                   "any other as its current view (1600x1200)")
        ->type_name("FILE")
        ->group(plotting);
    app.add_option("--svg", c.svgFile, "Picture the drawing as an SVG, as --png does")
        ->type_name("FILE")
        ->group(plotting);
    app.add_option("--paper", c.paper,
                   "Paper for a plot of the extents, a window or the view: A0 to A4 (default "
                   "A3; a sheet plots on its own paper)")
        ->type_name("SIZE")
        ->group(plotting);
    app.add_flag("--portrait", c.portrait, "Turn that paper upright")->group(plotting);
    auto* colour =
        app.add_flag("--colour,--color", c.colour, "Plot and picture in colour")->group(plotting);
    auto* mono =
        app.add_flag("--mono", c.mono, "Plot and picture in black and white")->group(plotting);
    colour->excludes(mono);
    auto* window = app.add_option("--plot-window", c.windowText,
                                  "Plot and picture the window X1,Y1,X2,Y2 of the drawing")
                       ->type_name("X1,Y1,X2,Y2")
                       ->group(plotting);
    auto* view =
        app.add_flag("--plot-view", c.plotView, "Plot and picture the drawing's current view")
            ->group(plotting);
    auto* extents = app.add_flag("--extents", c.extents,
                                 "Plot and picture everything drawn instead of the sheet or "
                                 "the view")
                        ->group(plotting);
    window->excludes(view)->excludes(extents);
    view->excludes(extents);
    auto* dpi = app.add_option("--dpi", c.dpiText,
                               "Picture the plot at N dots per inch (10 to 2400; default 150)")
                    ->type_name("N")
                    ->group(plotting);
    auto* size = app.add_option("--size", c.sizeText, "Picture the plot fitted into WxH pixels")
                     ->type_name("WxH")
                     ->group(plotting);
    dpi->excludes(size);
}

/// The window, and the record of a session in it.
void describeWindow(CLI::App& app, CommandLine& c) {
    const char* screen = "The window";
    app.add_flag("--window", c.window,
                 "Open the window (with a script: play it there a line at a time)")
        ->group(screen);
    app.add_option("--record", c.recordFile,
                   "Write every input of the window session to FILE as a script")
        ->type_name("FILE")
        ->group(screen);
}

/// The options, their values and a line of help each (cadhost --help, and
/// the manual page made from it).
void describe(CLI::App& app, CommandLine& c) {
    app.description(
        "cadhost: a CAD host in miniature. It opens or starts a drawing, loads the add-ons "
        "listed in acad.rx in its folder, runs a script of command lines (or opens its "
        "window, where there is a display and no script), then saves, plots and pictures "
        "the drawing as asked.");
    app.set_version_flag("--version", std::string("cadhost (Kelda) ") + KELDA_VERSION,
                         "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.formatter(std::make_shared<HelpFormatter>());
    app.name("cadhost");
    // An option given twice takes its last value, as in most programs.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    describeFiles(app, c);
    describeHost(app, c);
    describePlotting(app, c);
    describeWindow(app, c);
    app.footer(
        "Pens come from plotstyle.txt in the host folder. Aliases of commands come from "
        "support/acad.pgp in the host folder and from acad.pgp in the user's configuration "
        "folder ($XDG_CONFIG_HOME/cadhost, by default ~/.config/cadhost), which overrides "
        "them. Exit status: 0 when the run ended well, 1 when the script or a file failed, "
        "2 when the command line was wrong.");
}

/// Resolution of a plotted picture when no size is given: a sheet's
/// fittings are still told apart.
constexpr double kPictureDpi = 150;

/// What a quiet run did, in a line, in place of its transcript.
void summarise(host::Host& h, const CommandLine& c) {
    h.flushOutput();
    const auto& d = h.drawing();
    std::cout << "cadhost: the drawing holds " << d.entities().size() << " entities on "
              << d.layers().size() << (d.layers().size() == 1 ? " layer" : " layers");
    if (!c.saveFile.empty()) std::cout << ", saved to " << c.saveFile;
    if (!c.logFile.empty()) std::cout << "; transcript in " << c.logFile;
    std::cout << "\n";
}

/// A command line that cannot be run: said on standard error, with the
/// usage; the program ends with 2.
int refuse(const std::string& why) {
    std::cerr << "cadhost: " << why << "\n"
              << kSynopsis << "Try cadhost --help for every option.\n";
    return 2;
}

/// Reads the command line into `c` and hands each file named without an
/// option to the drawing or the script; the program's exit status when it
/// ends here (help, version or a command line refused).
std::optional<int> readCommandLine(int argc, char** argv, CommandLine& c) {
    {
        CLI::App app;
        describe(app, c);
        try {
            app.parse(argc, argv);
        } catch (const CLI::ParseError& e) {
            // Help and version go to standard output and end well; any other
            // failure is the caller's.
            if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
                app.exit(e, std::cout, std::cerr);
                return 0;
            }
            return refuse(e.what());
        }
    }
    for (const auto& f : c.files) {
        std::string& slot = isDrawingName(f) ? c.openFile : c.script;
        if (!slot.empty())
            return refuse(isDrawingName(f) ? "more than one drawing to open: " + f
                                           : "more than one script: " + f);
        slot = f;
    }
    return std::nullopt;
}

/// What the plot and the pictures are to show, and how, as the command
/// line asks.
struct Output {
    host::PlotOptions plot;
    std::optional<bool> monochrome;
    host::PictureSize pictureSize;
    bool pictures = false;
    // A window, the view, a resolution or a size pictures the plot.
    bool plotAsked = false;
};

/// The paper, the pens and the part of the drawing plotted: why they
/// cannot be used, or "".
std::string readPlot(const CommandLine& c, Output& out) {
    host::PlotOptions& plot = out.plot;
    plot.portrait = c.portrait;
    if (!c.paper.empty()) {
        std::string p = c.paper;
        std::transform(p.begin(), p.end(), p.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        if (p.size() != 2 || p[0] != 'A' || p[1] < '0' || p[1] > '4')
            return "--paper takes A0 to A4, not \"" + c.paper + "\"";
        plot.paper = p;
    }
    if (c.colour) out.monochrome = false;
    if (c.mono) out.monochrome = true;
    if (c.plotView) plot.area = host::PlotOptions::Area::View;
    if (c.extents) plot.area = host::PlotOptions::Area::Extents;
    if (!c.windowText.empty()) {
        const auto w = parseWindow(c.windowText);
        if (!w) return "--plot-window needs X1,Y1,X2,Y2, not \"" + c.windowText + "\"";
        plot.area = host::PlotOptions::Area::Window;
        plot.windowA = {(*w)[0], (*w)[1], 0};
        plot.windowB = {(*w)[2], (*w)[3], 0};
    }
    return {};
}

/// The resolution or the size in pixels of a plotted picture: why it
/// cannot be used, or "".
std::string readPictureSize(const CommandLine& c, host::PictureSize& pictureSize) {
    if (!c.dpiText.empty()) {
        const auto dpi = host::parseReal(c.dpiText);
        if (!dpi || !(*dpi >= 10 && *dpi <= 2400))
            return "--dpi needs a resolution from 10 to 2400, not \"" + c.dpiText + "\"";
        pictureSize.dpi = *dpi;
    } else if (!c.sizeText.empty()) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        if (std::sscanf(c.sizeText.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 ||
            (x != 'x' && x != 'X') || w < 1 || h < 1 || w > 20000 || h > 20000)
            return "--size needs WIDTHxHEIGHT in pixels (1 to 20000), not \"" + c.sizeText + "\"";
        pictureSize.width = w;
        pictureSize.height = h;
    }
    return {};
}

/// Options that have nothing to act on are refused rather than ignored:
/// why, or "".
std::string optionWithoutEffect(const CommandLine& c, const Output& out) {
    const bool pictures = out.pictures, plotAsked = out.plotAsked;
    if ((!c.paper.empty() || c.portrait) && c.pdfFile.empty() && !(pictures && plotAsked))
        return std::string(c.paper.empty() ? "--portrait" : "--paper") +
               " applies to a plot: give --pdf, or --png or --svg with --extents, "
               "--plot-window, --plot-view, --dpi or --size";
    if ((c.colour || c.mono) && c.pdfFile.empty() && !pictures)
        return std::string(c.colour ? "--colour" : "--mono") + " applies to --pdf, --png and --svg";
    if ((plotAsked || c.extents) && c.pdfFile.empty() && !pictures)
        return "--plot-window, --plot-view, --extents, --dpi and --size apply to --pdf, "
               "--png and --svg";
    if (!c.recordFile.empty() && !c.window && !c.script.empty())
        return "--record records a window session: give --window too";
    return {};
}

/// The host as the command line sets it up.
host::Host::Options hostOptions(const CommandLine& c, const char* argv0) {
    host::Host::Options options;
    options.programPath = c.programDir.empty() ? programFile(argv0)
                                               : (fs::absolute(c.programDir) / "acad.exe").string();
    options.logPath = c.logFile;
    options.journalPath = c.journalFile;
    options.searchPath = c.search;
    options.bomPath = c.bomFile.empty() ? std::string() : fs::absolute(c.bomFile).string();
    // Nobody reads the transcript or the journal back from memory here: the
    // transcript goes to the terminal and the log, the journal to its file.
    options.keepTranscript = false;
    options.keepJournal = false;
    options.keepProfile = true;
    return options;
}

/// An error on stderr after the transcript so far: the host hands its
/// output on in blocks.
void complain(host::Host& h, const std::string& text) {
    h.flushOutput();
    std::cerr << "cadhost: " << text << "\n";
}

/// What a session does before the command line and after it, in the
/// window or for a script.
class Session {
public:
    Session(const CommandLine& c, const Output& out) : c_(c), out_(out), plot_(out.plot) {}

    /// Set when a command-line option turned out not to apply to the drawing.
    bool refused() const { return refused_; }

    /// Before the command line: the drawing to open and the modules to load.
    bool start(host::Host& h) {
        h.keepAutosavesOfEndedSessions();
        if (!c_.openFile.empty()) {
            try {
                h.openDrawing(c_.openFile);
            } catch (const host::DxfError& e) {
                complain(h, e.what());
                return false;
            }
            if (const std::string sheet = paperRefused(h); !sheet.empty()) {
                sayPaperRefused(h, sheet);
                refused_ = true;
                return false;
            }
        }
        h.restoreMenus();
        h.loadStartupModules();
        for (const auto& m : c_.loads) h.loadModule(m);
        return true;
    }

    /// After it: the drawing is kept, pictured and plotted as asked.
    int finish(host::Host& h) {
        Ending end;
        keepDrawing(h, end);
        openPicturesLibrary(h, end);
        choosePictures(h, end);
        readPlotStyles(h, end);
        picture(h, end, c_.pngFile, false);
        picture(h, end, c_.svgFile, true);
        plotPdf(h, end);
        if (c_.quiet) summarise(h, c_);
        h.unloadModules();
        return end.status;
    }

private:
    /// The state of the end of a session, from one step to the next.
    struct Ending {
        int status = 0;
        const host::PicturesLibrary* library = nullptr;
        bool plotted = false;
        host::PictureSize size;
        std::string error;
        bool stylesRead = true;
    };

    /// A paper or an upright page does not apply to a drawing on a sheet,
    /// which plots on its own paper: the sheet's paper, or "" when the
    /// options can be used.
    std::string paperRefused(host::Host& h) const {
        if (!paperAsked() || plot_.area != host::PlotOptions::Area::Sheet) return {};
        try {
            return host::picturesLibrary().sheetPaper(h.drawing());
        } catch (const host::PicturesUnavailable&) {
            return {};  // said when the plot is made
        }
    }
    bool paperAsked() const { return !c_.paper.empty() || c_.portrait; }
    void sayPaperRefused(host::Host& h, const std::string& sheet) const {
        complain(h, std::string(c_.paper.empty() ? "--portrait" : "--paper " + c_.paper) +
                        " does not apply: the drawing is on its " + sheet +
                        " sheet, which plots on " + sheet +
                        " paper (--extents fits the drawing to another paper)");
    }

    /// The drawing so far is kept whatever happened to the script: in the
    /// file asked for, or, when there is none or it cannot be written and
    /// the drawing has unsaved changes, in a recovery file.
    void keepDrawing(host::Host& h, Ending& end) const {
        bool saved = false;
        if (!c_.saveFile.empty()) {
            try {
                h.saveDrawing(c_.saveFile);
                saved = true;
            } catch (const std::exception& e) {
                h.message(e.what());
                complain(h, e.what());
                end.status = 1;
            }
        }
        if (!saved && !h.keepUnsavedChangesAtEnd()) end.status = 1;
    }

    /// Pictures and plots come from the pictures library, loaded now.
    void openPicturesLibrary(host::Host& h, Ending& end) const {
        if (out_.pictures || !c_.pdfFile.empty()) {
            try {
                end.library = &host::picturesLibrary();
            } catch (const host::PicturesUnavailable& e) {
                complain(h, e.what());
                end.status = 1;
            }
        }
        // A sheet the script drew: the paper asked for cannot be used.
        if (end.library) {
            if (const std::string sheet = paperRefused(h); !sheet.empty()) {
                sayPaperRefused(h, sheet);
                end.library = nullptr;
                end.status = 2;
            }
        }
    }

    /// Pictures of a sheet show its plot at a resolution that shows the
    /// fittings; of anything else, the current view.
    void choosePictures(host::Host& h, Ending& end) const {
        end.plotted = out_.plotAsked;
        end.size = out_.pictureSize;
        if (end.library && out_.pictures && !out_.plotAsked && !c_.extents &&
            !end.library->sheetPaper(h.drawing()).empty())
            end.plotted = true;
        if (end.plotted && end.size.dpi <= 0 && end.size.width <= 0) end.size.dpi = kPictureDpi;
    }

    /// The pens of the host folder, for a plot or a plotted picture.
    void readPlotStyles(host::Host& h, Ending& end) {
        if (end.library && (!c_.pdfFile.empty() || (out_.pictures && end.plotted))) {
            const fs::path table = fs::path(h.programDir()) / host::kPlotStyleFile;
            std::error_code ec;
            // Whatever stands there is read (and refused by name if it is
            // no file).
            if (fs::exists(fs::symlink_status(table, ec)) &&
                !end.library->readPlotStyles(table.string(), plot_.styles, &end.error)) {
                complain(h, end.error);
                end.status = 1;
                end.stylesRead = false;
            }
        }
    }

    /// The picture `file` of the drawing, as SVG or PNG, when one is asked.
    void picture(host::Host& h, Ending& end, const std::string& file, bool svg) const {
        if (file.empty() || !end.library) return;
        bool ok = true;
        if (end.plotted) {
            if (!end.stylesRead) return;
            host::PlotOptions o = plot_;
            o.monochrome = out_.monochrome.value_or(false);
            ok = end.library->plotPicture(h.drawing(), file, svg, o, end.size, nullptr, &end.error);
        } else {
            host::RenderOptions shown;
            shown.extents = c_.extents;
            ok = svg ? end.library->renderSvg(h.drawing(), file, shown, &end.error)
                     : end.library->renderPng(h.drawing(), file, shown, &end.error);
        }
        if (!ok) {
            complain(h, end.error);
            end.status = std::max(end.status, 1);
        }
    }

    /// The plot to PDF, when one is asked.
    void plotPdf(host::Host& h, Ending& end) const {
        if (end.library && !c_.pdfFile.empty() && end.stylesRead) {
            host::PlotOptions o = plot_;
            o.monochrome = out_.monochrome.value_or(true);
            if (!end.library->plotPdf(h.drawing(), c_.pdfFile, o, nullptr, &end.error)) {
                complain(h, end.error);
                end.status = std::max(end.status, 1);
            }
        }
    }

    const CommandLine& c_;
    const Output& out_;
    // The plot as asked, and the pens read for it from the host folder.
    host::PlotOptions plot_;
    bool refused_ = false;
};

/// No script and a screen: the window, as when it is asked for.
bool windowWanted(const CommandLine& c) {
    struct stat in {};
    const bool inputIsData = ::fstat(0, &in) == 0 && (S_ISFIFO(in.st_mode) || S_ISREG(in.st_mode));
    const bool screen = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    return c.window || (c.script.empty() && screen && !inputIsData);
}

/// The session in the window, the script (if any) played there.
int runInWindow(int& argc, char** argv, const host::Host::Options& options, const CommandLine& c,
                Session& session) {
    host::WindowProgram program;
    program.argc = &argc;
    program.argv = argv;
    program.options = options;
    program.script = c.script;
    program.recordFile = c.recordFile;
    program.start = [&session](host::Host& h) { return session.start(h); };
    program.finish = [&session](host::Host& h) { return session.finish(h); };
    const int status = runWindow(program);
    return session.refused() ? 2 : status;
}

/// The script's command lines, read a line at a time as the run asks for
/// them: from its file (a regular file or a FIFO), or from standard input;
/// null (said on standard error) when it cannot be opened.
std::unique_ptr<host::UserInput> readScript(const std::string& script) {
    try {
        if (script.empty() || script == "-") return host::ScriptInput::fromStandardInput();
        return host::ScriptInput::fromFile(script);
    } catch (const std::exception& e) {
        std::cerr << "cadhost: " << e.what() << "\n";
        return nullptr;
    }
}

/// The script run in the host, its transcript on standard output.
int runScript(std::unique_ptr<host::UserInput> input, host::Host::Options options,
              const CommandLine& c, Session& session) {
    // The transcript goes out in large blocks: a script is not a
    // conversation, so nobody waits at the terminal for a prompt before the
    // run ends. The host gathers them itself, so the C library writes each as it
    // comes rather than copying it into a buffer of its own first.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!c.quiet) options.out = &std::cout;
    options.programEndsWithHost = true;
    int status = 0;
    {
        host::Host h(std::move(input), options);
        host::HostConsole console(h);
        host::ScriptDialogBackend dialogs(console);
        SetDialogBackend(&dialogs);
        if (!session.start(h)) {
            SetDialogBackend(nullptr);
            return session.refused() ? 2 : 1;
        }
        try {
            h.run();
        } catch (const host::ScriptError& e) {
            h.message(std::string("*** ") + e.what());
            complain(h, e.what());
            status = 1;
        }
        status = std::max(status, session.finish(h));
        SetDialogBackend(nullptr);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    heapInHugePages();
    CommandLine c;
    if (const auto ended = readCommandLine(argc, argv, c)) return *ended;

    Output out;
    if (std::string why = readPlot(c, out); !why.empty()) return refuse(why);
    if (std::string why = readPictureSize(c, out.pictureSize); !why.empty()) return refuse(why);
    out.pictures = !c.pngFile.empty() || !c.svgFile.empty();
    out.plotAsked =
        !c.windowText.empty() || c.plotView || out.pictureSize.dpi > 0 || out.pictureSize.width > 0;
    if (std::string why = optionWithoutEffect(c, out); !why.empty()) return refuse(why);

    const host::Host::Options options = hostOptions(c, argv[0]);
    Session session(c, out);
    if (windowWanted(c)) return runInWindow(argc, argv, options, c, session);
    if (!c.recordFile.empty())
        return refuse("--record records a window session, and no window opens here");

    std::unique_ptr<host::UserInput> input = readScript(c.script);
    if (!input) return 2;
    return runScript(std::move(input), options, c, session);
}
