// Pictures and plots of a drawing come from the pictures library, which
// brings Qt and the window system's libraries with it: the host loads it
// the first time a picture, a plot or the extents of what is shown are
// asked for, so that a script run that makes none starts without them.
#pragma once

#include <stdexcept>
#include <string>

#include "acpictures/plot.h"
#include "acpictures/render.h"

namespace host {

/// The pictures library's functions, as plot.h and render.h declare them.
struct PicturesLibrary {
    decltype(&host::renderPng) renderPng;
    decltype(&host::renderSvg) renderSvg;
    decltype(&host::shownExtents) shownExtents;
    decltype(&host::readPlotStyles) readPlotStyles;
    decltype(&host::plotPdf) plotPdf;
    decltype(&host::plotPicture) plotPicture;
    decltype(&host::parsePictureSize) parsePictureSize;
    decltype(&host::fitPictureSide) fitPictureSide;
    decltype(&host::sheetPaper) sheetPaper;
    decltype(&host::formatScale) formatScale;
};

/// The library cannot be loaded; what() says why.
class PicturesUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The library's functions, loaded on first use (it is found as the
/// platform's other libraries are) and kept to the end. Throws
/// PicturesUnavailable.
const PicturesLibrary& picturesLibrary();

/// The library's file, and its entry point, looked up by this name.
constexpr const char* kPicturesLibrary = "libacpictures.so";
constexpr const char* kPicturesEntry = "acpictures_library_v1";
using PicturesEntry = const PicturesLibrary* (*)();

}  // namespace host
