// Painting a drawing onto any Qt paint device with a view the caller chooses
// (the window's drawing area); pictures and plots use the same painter.
#pragma once

#include "host/drawing.h"

class QPainter;

namespace host {

struct PaintView {
    double centreX = 0.0;  // world point at the device's centre
    double centreY = 0.0;
    double pxPerUnit = 1.0;  // device units a drawing unit
    double width = 1.0;      // device size
    double height = 1.0;
    bool dark = false;    // dark screen: colour 7 is white
    double extent = 0.0;  // the drawing's size, for linetype scaling (0: the view's)
};

void paintDrawing(QPainter& painter, const Drawing& drawing, const PaintView& view);
/// The drawing's extents; false when it has nothing to show.
bool drawingExtents(const Drawing& drawing, double& minX, double& minY, double& maxX, double& maxY);

}  // namespace host
