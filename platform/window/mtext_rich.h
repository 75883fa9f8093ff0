// MTEXT contents as the editor shows them: a rich text document with the
// formatting the codes give (bold and italic fonts, underline, overline,
// heights, stacked fractions) and back. Codes the editor has no format for
// (colours, widths, tracking, alignment, ...) stay in the document as
// their own text, greyed, and are written back as they were.
#pragma once

#include <QString>
#include <string>

class QTextDocument;

namespace host {

/// Fills the document with the MTEXT's paragraphs; heights are shown
/// relative to `height`, the MTEXT's own.
void mtextToDocument(const std::string& mtext, double height, QTextDocument& doc);

/// The document as MTEXT: paragraphs joined by \P, each run's format as
/// codes, the kept codes as they were.
std::string mtextFromDocument(const QTextDocument& doc, double height);

/// How the editor marks a run (QTextFormat properties).
namespace mtext_format {
constexpr int kRaw = 0x100000 + 1;       // a code kept as its text
constexpr int kHeight = 0x100000 + 2;    // the run's height, drawing units
constexpr int kFontCode = 0x100000 + 3;  // the \f code's argument it came with
constexpr int kStack = 0x100000 + 4;     // a stacked fraction (\S...;)
}  // namespace mtext_format

/// Point size the editor shows a height at, for text of `base` height.
double editorPointSize(double height, double base);

}  // namespace host
