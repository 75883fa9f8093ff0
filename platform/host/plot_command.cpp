// PLOT: the drawing, its sheet, its view or a window of it, to a PDF at
// scale; PNGOUT and SVGOUT: pictures of the view or of the plot.
#include "achost/plot_command.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>

#include "achost/host.h"
#include "acpictures/pictures_library.h"

namespace host {
namespace {

using V = CommandInput::Value;

/// The pictures library, loaded when a command first needs it; null when it
/// cannot be, with the reason said.
const PicturesLibrary* loadPictures(Host& h) {
    try {
        return &picturesLibrary();
    } catch (const PicturesUnavailable& e) {
        h.message(e.what());
        return nullptr;
    }
}

/// A picture or plot drawn for a person shows its progress, and stops when
/// they ask (a script run shows nothing): what it was told goes when this
/// does.
class ShownProgress {
public:
    ShownProgress(Host& h, const std::string& what, DrawProgress& progress) : input_(h.input()) {
        if (!input_.interactive()) return;
        progress = [this, what](double done) { return input_.progress(what, done); };
    }
    ~ShownProgress() { input_.progressEnded(); }
    ShownProgress(const ShownProgress&) = delete;
    ShownProgress& operator=(const ShownProgress&) = delete;

private:
    UserInput& input_;
};

/// What a picture or plot that failed says; its status.
int drawingFailed(Host& h, const std::string& error) {
    h.message(error);
    return error == kDrawingStopped ? RTCAN : RTERROR;
}

/// Asks for one of the keywords (matched by their leading letters); Enter
/// takes the default. Returns "" when cancelled.
std::string askKeyword(Host& h, CommandInput& in, const std::string& prompt,
                       std::initializer_list<const char*> keywords, const char* fallback) {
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

/// Asks for the area: Window gives its corners. False when cancelled or
/// the input failed (code in status).
bool askArea(Host& h, CommandInput& in, const std::string& prompt,
             std::initializer_list<const char*> keywords, const char* fallback, std::string& area,
             PlotOptions& options, int& status) {
    area = askKeyword(h, in, prompt, keywords, fallback);
    status = RTCAN;
    if (area.empty()) return false;
    if (area == "Window") {
        V a = in.point("Specify first corner: ");
        if (a.kind != V::Point) return status = a.kind == V::Cancel ? RTCAN : RTERROR, false;
        V b = in.point("Specify opposite corner: ", &a.point);
        if (b.kind != V::Point) return status = b.kind == V::Cancel ? RTCAN : RTERROR, false;
        options.area = PlotOptions::Area::Window;
        options.windowA = {a.point.x, a.point.y, 0};
        options.windowB = {b.point.x, b.point.y, 0};
    } else if (area == "Sheet") {
        options.area = PlotOptions::Area::Sheet;
    } else if (area == "Extents") {
        options.area = PlotOptions::Area::Extents;
    } else {
        options.area = PlotOptions::Area::View;
    }
    return true;
}

/// Asks for the paper and its orientation unless the sheet frame gives them.
bool askPaper(Host& h, CommandInput& in, const PicturesLibrary& pictures, PlotOptions& options) {
    if (options.area == PlotOptions::Area::Sheet && !pictures.sheetPaper(h.drawing()).empty())
        return true;
    options.paper = askKeyword(
        h, in, "Paper size [A0/A1/A2/A3/A4] <A3>: ", {"A0", "A1", "A2", "A3", "A4"}, "A3");
    if (options.paper.empty()) return false;
    const std::string orientation = askKeyword(
        h, in, "Orientation [Landscape/Portrait] <Landscape>: ", {"Landscape", "Portrait"},
        "Landscape");
    if (orientation.empty()) return false;
    options.portrait = orientation == "Portrait";
    return true;
}

/// The plot-style table beside the host over the defaults; false with the
/// error reported.
bool readStyles(Host& h, const PicturesLibrary& pictures, PlotOptions& options) {
    std::string error;
    const std::filesystem::path table = std::filesystem::path(h.programDir()) / kPlotStyleFile;
    std::error_code ec;
    // Whatever stands there is read (and refused by name if it is no file).
    if (std::filesystem::exists(std::filesystem::symlink_status(table, ec)) &&
        !pictures.readPlotStyles(table.string(), options.styles, &error)) {
        h.message(error);
        return false;
    }
    return true;
}

int cmdPlot(Host& h, CommandInput& in) {
    const PicturesLibrary* pictures = loadPictures(h);
    if (!pictures) return RTERROR;
    V file = in.text("Enter the PDF file name: ");
    if (file.kind != V::Text || file.text.empty()) return file.kind == V::Cancel ? RTCAN : RTERROR;
    if (!h.replaceAllowed(in, file.text)) return RTNORM;
    PlotOptions options;
    std::string area;
    int status = RTNORM;
    if (!askArea(h, in, "Plot area [Sheet/Extents/View/Window] <Sheet>: ",
                 {"Sheet", "Extents", "View", "Window"}, "Sheet", area, options, status))
        return status;
    if (!askPaper(h, in, *pictures, options)) return RTCAN;
    const std::string style = askKeyword(h, in, "Plot style [Monochrome/Colour] <Monochrome>: ",
                                         {"Monochrome", "Colour", "Color"}, "Monochrome");
    if (style.empty()) return RTCAN;
    options.monochrome = style == "Monochrome";
    if (!readStyles(h, *pictures, options)) return RTERROR;
    std::string error;
    PlotResult result;
    const ShownProgress shown(h, "Plotting " + file.text, options.progress);
    if (!pictures->plotPdf(h.drawing(), file.text, options, &result, &error))
        return drawingFailed(h, error);
    const auto mm = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
    h.message("Plotted " + result.paper + " (" + mm(result.widthMm) + " x " + mm(result.heightMm) +
              " mm) at " + pictures->formatScale(result.scale) + " to " + file.text + ".");
    return RTNORM;
}

/// PNGOUT and SVGOUT: the current view (Display) at a size in pixels as on
/// the screen, or the plot of the sheet, the extents, the view or a window
/// at a resolution or fitted into a size.
int cmdPicture(Host& h, CommandInput& in, bool svg) {
    const PicturesLibrary* pictures = loadPictures(h);
    if (!pictures) return RTERROR;
    V file = in.text(svg ? "Enter SVG file name: " : "Enter PNG file name: ");
    if (file.kind != V::Text || file.text.empty()) return file.kind == V::Cancel ? RTCAN : RTERROR;
    if (!h.replaceAllowed(in, file.text)) return RTNORM;
    PlotOptions options;
    options.monochrome = false;
    std::string area;
    int status = RTNORM;
    if (!askArea(h, in, "Picture area [Display/Extents/Sheet/Window] <Display>: ",
                 {"Display", "Extents", "Sheet", "Window"}, "Display", area, options, status))
        return status;
    PictureSize size;
    // The view as on a screen; a plotted area at a resolution that shows a
    // sheet's fittings.
    const bool display = area == "Display";
    for (;;) {
        V v = in.text(display ? "Resolution in dpi or size in pixels WxH <1600x1200>: "
                              : "Resolution in dpi or size in pixels WxH <150dpi>: ");
        if (v.kind == V::Cancel) return RTCAN;
        if (v.kind == V::Enter || (v.kind == V::Text && v.text.empty())) {
            if (display) {
                size.width = 1600;
                size.height = 1200;
            } else {
                size.dpi = 150;
            }
            break;
        }
        if (v.kind == V::Text && pictures->parsePictureSize(v.text, size)) break;
        if (v.kind != V::Text) return RTERROR;
        h.message(
            "Enter a resolution from 10 to 2400 dpi, or a size such as 1600x1200 "
            "(1 to 20000 pixels a side).");
    }
    size.sideLimit = h.pictureSideLimit();
    std::string error;
    bool ok = false;
    const std::string what = "Drawing " + file.text;
    if (area == "Display" && size.dpi <= 0) {
        RenderOptions o;
        const ShownProgress shown(h, what, o.progress);
        o.width = size.width;
        o.height = size.height;
        pictures->fitPictureSide(o.width, o.height, size.sideLimit);
        ok = svg ? pictures->renderSvg(h.drawing(), file.text, o, &error)
                 : pictures->renderPng(h.drawing(), file.text, o, &error);
    } else {
        if (!askPaper(h, in, *pictures, options)) return RTCAN;
        if (!readStyles(h, *pictures, options)) return RTERROR;
        const ShownProgress shown(h, what, options.progress);
        ok = pictures->plotPicture(h.drawing(), file.text, svg, options, size, nullptr, &error);
    }
    return ok ? RTNORM : drawingFailed(h, error);
}

}  // namespace

void definePlotCommand(Host& host) {
    host.defineCommand("PLOT", cmdPlot);
    host.defineCommand("PNGOUT",
                       [](Host& h, CommandInput& in) { return cmdPicture(h, in, false); });
    host.defineCommand("SVGOUT", [](Host& h, CommandInput& in) { return cmdPicture(h, in, true); });
}

}  // namespace host
