// PLOT: the drawing, its sheet or a window of it, to a PDF at scale.
#include "host/plot_command.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>

#include "host/host.h"
#include "host/plot.h"

namespace host {
namespace {

using V = CommandInput::Value;

/// Asks for one of the keywords (matched by their leading letters); Enter
/// takes the default. Returns "" when cancelled.
std::string askKeyword(Host& h, CommandInput& in, const std::string& prompt,
                       std::initializer_list<const char*> keywords, const char* fallback) {
    // Repeats until the answer fits, is Enter or is cancelled. The answer must be the start of a
    // keyword, so "w" gives "Window", and the first fit in list order wins: "a" gives "A0". The
    // keyword is returned in the spelling of the list, which the callers compare against.
    for (;;) {
        V v = in.text(prompt);
        if (v.kind == V::Cancel) return "";
        if (v.kind == V::Enter || (v.kind == V::Text && v.text.empty())) return fallback;
        const std::string t = toUpperAscii(v.text);
        for (const char* k : keywords)
            if (toUpperAscii(k).rfind(t, 0) == 0) return k;
        h.message("Invalid option keyword \"" + v.text + "\".");
    }
}

// Cancelling any question returns RTCAN; an unusable file name or corner, a bad style table or a
// failed plot returns RTERROR. Nothing is plotted until all the answers are in.
int cmdPlot(Host& h, CommandInput& in) {
    V file = in.text("Enter the PDF file name: ");
    if (file.kind != V::Text || file.text.empty()) return file.kind == V::Cancel ? RTCAN : RTERROR;
    PlotOptions options;
    const std::string area = askKeyword(h, in, "Plot area [Sheet/Extents/Window] <Sheet>: ",
                                        {"Sheet", "Extents", "Window"}, "Sheet");
    if (area.empty()) return RTCAN;
    if (area == "Window") {
        V a = in.point("Specify first corner: ");
        if (a.kind != V::Point) return a.kind == V::Cancel ? RTCAN : RTERROR;
        V b = in.point("Specify opposite corner: ", &a.point);
        if (b.kind != V::Point) return b.kind == V::Cancel ? RTCAN : RTERROR;
        options.area = PlotOptions::Area::Window;
        // The window is flat, so the height of the picked points is dropped. The corners stay in
        // the order they were picked.
        options.windowA = {a.point.x, a.point.y, 0};
        options.windowB = {b.point.x, b.point.y, 0};
    } else {
        options.area = area == "Sheet" ? PlotOptions::Area::Sheet : PlotOptions::Area::Extents;
    }
    // A sheet that names its own paper skips both questions, leaving paper and orientation in the
    // options at their defaults. Extents and Window always ask.
    if (options.area != PlotOptions::Area::Sheet || sheetPaper(h.drawing()).empty()) {
        options.paper = askKeyword(
            h, in, "Paper size [A0/A1/A2/A3/A4] <A3>: ", {"A0", "A1", "A2", "A3", "A4"}, "A3");
        if (options.paper.empty()) return RTCAN;
        const std::string orientation = askKeyword(
            h, in, "Orientation [Landscape/Portrait] <Landscape>: ", {"Landscape", "Portrait"},
            "Landscape");
        if (orientation.empty()) return RTCAN;
        options.portrait = orientation == "Portrait";
    }
    // Both spellings are in the list because "Color" is not the start of "Colour"; either one
    // turns monochrome off below.
    const std::string style = askKeyword(h, in, "Plot style [Monochrome/Colour] <Monochrome>: ",
                                         {"Monochrome", "Colour", "Color"}, "Monochrome");
    if (style.empty()) return RTCAN;
    options.monochrome = style == "Monochrome";

    std::string error;
    // The style table beside the program is optional: without it the default styles stand. One
    // that exists but cannot be read stops the command before any plotting.
    const std::filesystem::path table = std::filesystem::path(h.programDir()) / kPlotStyleFile;
    std::error_code ec;
    if (std::filesystem::is_regular_file(table, ec) &&
        !readPlotStyles(table.string(), options.styles, &error)) {
        h.message(error);
        return RTERROR;
    }
    PlotResult result;
    if (!plotPdf(h.drawing(), file.text, options, &result, &error)) {
        h.message(error);
        return RTERROR;
    }
    // Rounds to whole millimetres for the message only, so 296.9 shows as 297.
    const auto mm = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
    h.message("Plotted " + result.paper + " (" + mm(result.widthMm) + " x " + mm(result.heightMm) +
              " mm) at " + formatScale(result.scale) + " to " + file.text + ".");
    return RTNORM;
}

}  // namespace

void definePlotCommand(Host& host) { host.defineCommand("PLOT", cmdPlot); }

}  // namespace host
