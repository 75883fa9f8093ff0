// Plots: a drawing on paper at a scale, as a vector PDF.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>

#include "acdrawing/drawing.h"
#include "acpictures/progress.h"

namespace host {

/// Pens on paper by colour number, as a plot-style table gives them.
struct PlotStyles {
    std::array<double, 256> penMm{};  // pen width in millimetres by colour 1..255
    double linetypeMm = 0.25;         // paper millimetres per linetype pattern unit
    /// The defaults: the colours the add-on draws pipe walls and fittings
    /// in plot heavy; its centre lines (cyan) and greys thin; the frame and
    /// text (white) medium.
    PlotStyles() {
        penMm.fill(0.25);
        for (std::size_t c : {1, 2, 3, 5, 6}) penMm[c] = 0.5;
        penMm[4] = 0.18;
        penMm[7] = 0.35;
        penMm[8] = penMm[9] = 0.18;
    }
};

/// Reads a plot-style table over the defaults. Lines (# starts a comment):
///   COLOUR WIDTH     pen width in mm for colour number 1..255
///   default WIDTH    pen width in mm for every colour not named
///   linetype MM      paper millimetres per unit of a linetype's pattern
/// Returns false with an error naming the file and line.
bool readPlotStyles(const std::string& path, PlotStyles& styles, std::string* error);

struct PlotOptions {
    enum class Area { Sheet, Extents, Window, View };
    /// Sheet: the inserted sheet frame (A0 to A4) fills the page at the
    /// drawing's scale; without one the extents are plotted. View: the
    /// drawing's current view (its extents when it has none).
    Area area = Area::Sheet;
    std::string paper = "A3";  // for the extents, the view and a window: A0 to A4
    bool portrait = false;
    bool monochrome = true;
    Vec3 windowA, windowB;  // the window's corners
    PlotStyles styles;
    /// Told as entities are drawn; stopping it fails the plot or picture
    /// with kDrawingStopped. Null: none.
    DrawProgress progress;
    /// A PNG's lines in runs of one pen, each line still stroked on its own
    /// (square ends, where Qt strokes a round one as a shape: invisible at a
    /// plot's pen widths); false strokes every entity on its own (the
    /// reference).
    bool batched = true;
};

/// What was plotted, for the command line.
struct PlotResult {
    std::string paper;  // "A1"
    double widthMm = 0, heightMm = 0;
    double scale = 1;  // drawing units per millimetre of paper (1:N)
    bool sheet = false;
};

/// Writes the plot as a one-page vector PDF; text stays text in an embedded
/// font. The file is replaced only once the whole plot is written. Returns
/// false with an error text.
bool plotPdf(const Drawing& drawing, const std::string& path, const PlotOptions& options,
             PlotResult* result, std::string* error);

/// A picture's size: dpi > 0 gives the paper at that resolution, else
/// width x height pixels with the paper fitted.
struct PictureSize {
    double dpi = 0;
    int width = 0, height = 0;
    int sideLimit = 0;  // a picture larger than this a side is drawn scaled to fit; 0: none
};

/// Scales width and height down, keeping their ratio, so that neither
/// exceeds limit (when limit > 0); returns the factor applied.
double fitPictureSide(int& width, int& height, int limit);

/// Reads a picture's size as typed: "300" or "300dpi" a resolution (10 to
/// 2400 dpi), "1600x1200" a size in pixels (1 to 20000 a side).
bool parsePictureSize(const std::string& text, PictureSize& size);

/// Writes the plot as a PNG picture, or as an SVG one (its user units are
/// drawing units). Returns false with an error text.
bool plotPicture(const Drawing& drawing, const std::string& path, bool svg,
                 const PlotOptions& options, const PictureSize& size, PlotResult* result,
                 std::string* error);

/// The paper of the inserted sheet frame ("A1"), or "" when there is none.
std::string sheetPaper(const Drawing& drawing);

/// N of a 1:N drawing from its scale record, or 0 when it has none.
double drawingScale(const Drawing& drawing);

/// "1:50", "2:1".
std::string formatScale(double n);

}  // namespace host
