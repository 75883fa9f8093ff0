// What Qt's SVG generator writes, made readable alike by every SVG viewer.
#pragma once

#include <QByteArray>
#include <QString>

namespace host::paint {

/// The font families an SVG names for the picture's text: the family Qt
/// draws Latin text in, then one that has the Chinese glyphs (the fonts
/// the PDF embeds), then the generic sans-serif. "DejaVu Sans, WenQuanYi
/// Zen Hei, sans-serif" where fonts-wqy-zenhei is installed.
QString svgFontFamilies();

/// Rewrites an SVG as Qt's generator wrote it: its width and height the
/// picture's own size in pixels (not millimetres at a guessed
/// resolution), and every font family followed by the families above, so
/// that a viewer without Qt's fallback fonts still shows Chinese text.
void makeSvgPortable(QByteArray& svg, int width, int height);

}  // namespace host::paint
