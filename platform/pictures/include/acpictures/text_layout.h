// Where the characters of a TEXT or MTEXT stand: justification, height,
// width factor and oblique angle of single-line text, and the paragraphs,
// wrapping and inline formatting of multiline text.
#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <vector>

#include "acdrawing/drawing.h"

namespace host::text {

/// A piece of text in one font, drawn at the origin of its font space
/// (font pixels, y down, on the baseline).
struct Piece {
    QString text;
    QFont font;
    QTransform toText;  // font space to text space
    int color = -1;     // colour number of its own, or -1 for the entity's
};

/// A text laid out in its own space (x along the baseline, y up, drawing
/// units); `place` puts that space where the text stands in its block.
struct Layout {
    std::vector<Piece> pieces;
    QRectF box;  // what the characters take up, in text space
    QTransform place;
};

/// Lays out a TEXT or ATTRIB. Without a font database (no QGuiApplication)
/// widths and depths are estimated from the height.
Layout layoutText(const Drawing& drawing, const TextGeom& text);

/// Lays out an MTEXT kept as its group codes.
Layout layoutMtext(const Drawing& drawing, const KeptGeom& mtext);

/// A drawing text with its control codes read: %%c, %%d, %%p and %%% give
/// their characters, the underline and overline toggles go.
QString plainText(const std::string& raw);

/// One line of an MTEXT as laid out, for tests: its characters and where its
/// baseline starts in text space.
struct MtextLine {
    QString text;
    QPointF start;
    double width = 0;
};
std::vector<MtextLine> mtextLines(const Drawing& drawing, const KeptGeom& mtext);

}  // namespace host::text
