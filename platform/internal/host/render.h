// Pictures of a drawing as plotted on white paper.
#pragma once

#include <string>

#include "host/drawing.h"

namespace host {

struct RenderOptions {
    int width = 1600;  // pixels of a PNG; the SVG uses the same view box
    int height = 1200;
    double marginFraction = 0.05;
};

/// Renders the drawing fitted to its extents. Return false with an error text
/// when the file cannot be written.
bool renderPng(const Drawing& drawing, const std::string& path, const RenderOptions& options,
               std::string* error);
bool renderSvg(const Drawing& drawing, const std::string& path, const RenderOptions& options,
               std::string* error);

}  // namespace host
