// Pictures of a drawing as plotted on white paper.
#pragma once

#include <string>

#include "acdrawing/drawing.h"
#include "acpictures/progress.h"

namespace host {

struct RenderOptions {
    int width = 1600;  // pixels of a PNG; the SVG uses the same view box
    int height = 1200;
    double marginFraction = 0.05;
    /// Fit the picture to everything drawn rather than the active view.
    bool extents = false;
    /// A PNG's lines in runs of one pen and what is below a pixel as a dot;
    /// false draws every entity on its own (the reference).
    bool batched = true;
    /// Told as entities are drawn; stopping it fails the picture with
    /// kDrawingStopped. Null: none.
    DrawProgress progress;
};

/// Renders the drawing's active view, or fitted to its extents when it
/// has none or options.extents is set. Return false with an error text
/// when the file cannot be written.
bool renderPng(const Drawing& drawing, const std::string& path, const RenderOptions& options,
               std::string* error);
/// The extents of what the drawing shows, the contents of inserted blocks
/// and the widths of wide polylines included; false when it shows nothing.
bool shownExtents(const Drawing& drawing, double& minX, double& minY, double& maxX, double& maxY);

bool renderSvg(const Drawing& drawing, const std::string& path, const RenderOptions& options,
               std::string* error);

}  // namespace host
