// SVG pictures written to their file as they are painted: a paint device
// whose engine turns each path, line, rectangle and text into its element
// at once, so that a picture of millions of lines never stands whole in
// memory.
#pragma once

#include <QPaintDevice>
#include <QRectF>
#include <QString>
#include <memory>
#include <string>

namespace host {
class FileReplacement;
}

namespace host::paint {

/// The font families an SVG names for the picture's text: the family Qt
/// draws Latin text in, then one that has the Chinese glyphs (the fonts
/// the PDF embeds), then the generic sans-serif. "DejaVu Sans, WenQuanYi
/// Zen Hei, sans-serif" where fonts-wqy-zenhei is installed.
QString svgFontFamilies();

class SvgEngine;

/// An SVG document on a file: width x height pixels showing the view box
/// (the user units painted in). What is painted goes out in pieces of a
/// megabyte; finish() writes the end of the document.
class SvgWriter : public QPaintDevice {
public:
    struct Page {
        int width = 0, height = 0;  // pixels
        QRectF viewBox;
        int resolution = 72;  // dots per inch: how point sizes of fonts are taken
        QString title;
    };
    SvgWriter(FileReplacement& file, const Page& page);
    ~SvgWriter() override;
    SvgWriter(const SvgWriter&) = delete;
    SvgWriter& operator=(const SvgWriter&) = delete;

    QPaintEngine* paintEngine() const override;
    /// Ends the document (after the painter has ended) and writes what is
    /// left; false with *error when any of it could not be written.
    bool finish(std::string* error);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    Page page_;
    std::unique_ptr<SvgEngine> engine_;
};

}  // namespace host::paint
