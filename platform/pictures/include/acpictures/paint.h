// What the plot and the window share with the picture painter: painting a
// drawing through a fixed view onto paper or a screen, the drawing's
// extents, and Qt's set-up.
#pragma once

#include <QColor>
#include <QTransform>
#include <array>
#include <optional>

#include "acdrawing/drawing.h"
#include "acpictures/progress.h"

class QPainter;

namespace host::paint {

/// A drawing on paper: where the world lands on the device and how pens look
/// there.
struct PaperView {
    QTransform worldToDevice;
    double devicePerMm = 1.0;         // device units per millimetre of paper
    bool monochrome = false;          // every colour plotted black
    std::array<double, 256> penMm{};  // pen width on paper by colour number
    double linetypeMm = 0.25;         // paper millimetres per linetype pattern unit
    DrawProgress progress;            // told as entities are drawn; null: none
    /// Points go to the device rounded to whole device units (a device fine
    /// enough that the rounding does not show: the PDF's hundredth of a
    /// point), so that a file holds short numbers.
    bool wholeUnits = false;
    /// Curves are divided as on a device of 1 / curveScale times as many
    /// units (so that a finer device draws them with the same segments).
    double curveScale = 1.0;
    /// Lines in runs of one pen, each still stroked on its own (a picture
    /// on pixels; a PDF or SVG keeps one stroke an entity).
    bool batched = false;
};

/// Paints the drawing onto a device of width x height units through the
/// view (a white page first). False when the view's progress stopped it.
bool paintOnPaper(QPainter& painter, const Drawing& drawing, double width, double height,
                  const PaperView& view);

/// A drawing on a screen: the view is given, pens are a pixel wide, and on a
/// dark background colour 7 is white.
struct ScreenView {
    QTransform worldToDevice;
    bool dark = true;
    double extent = 0.0;  // the drawing's size, for linetype scaling (0: the view's)
    /// Lines in runs of one pen, what is below a pixel as a dot, a small
    /// part of the drawing through the spatial index; false draws every
    /// entity on its own (the reference the batched picture is held to).
    bool batched = true;
};

/// Paints the drawing onto a screen of width x height pixels through the view
/// (the background first).
void paintOnScreen(QPainter& painter, const Drawing& drawing, double width, double height,
                   const ScreenView& view);

struct Extents {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};
/// The extents of what the drawing shows; nullopt when it shows nothing.
std::optional<Extents> drawingExtents(const Drawing& drawing);

/// The colour of colour index aci as the screen shows it (7 white on a
/// dark background, black on a light one).
QColor screenColour(int aci, bool dark);

/// A QGuiApplication for the font database; false when another kind of Qt
/// application runs already.
bool ensureGui();

}  // namespace host::paint
