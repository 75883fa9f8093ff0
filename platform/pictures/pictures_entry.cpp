// The pictures library's entry point for the host, which loads it at run
// time (see acpictures/pictures_library.h).
#include "acpictures/pictures_library.h"

extern "C" const host::PicturesLibrary* acpictures_library_v1() {
    static const host::PicturesLibrary functions{
        &host::renderPng,  &host::renderSvg,   &host::shownExtents,     &host::readPlotStyles,
        &host::plotPdf,    &host::plotPicture, &host::parsePictureSize, &host::fitPictureSide,
        &host::sheetPaper, &host::formatScale};
    return &functions;
}
