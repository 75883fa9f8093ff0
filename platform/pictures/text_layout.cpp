// Text as a drawing file describes it: a TEXT's height is the height of its
// capitals, its width factor stretches it along the baseline and its oblique
// angle slants it; justification places it by its alignment point. An MTEXT
// is paragraphs of runs in their own fonts, heights and colours, wrapped to
// its reference rectangle's width and placed by its attachment point.
#include "acpictures/text_layout.h"

#include <QChar>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace host::text {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRefPx = 100.0;            // font pixel size the layout measures with
constexpr double kLineSpacing = 5.0 / 3.0;  // baseline to baseline, in text heights
constexpr double kMaxOblique = 85 * kPi / 180;

bool fontsReady() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QFont makeFont(const QString& family, bool bold, bool italic) {
    QFont f;
    if (!family.isEmpty()) f.setFamilies({family, QFont().family()});
    f.setPixelSize(static_cast<int>(kRefPx));
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

/// A font's measures in font pixels; estimated when there is no font database.
struct Measure {
    explicit Measure(const QFont& font) {
        if (!fontsReady()) return;
        metrics.emplace(font);
        const double c = metrics->capHeight();
        cap = c > 0 ? c : metrics->ascent() * 0.75;
        descent = metrics->descent();
    }
    double advance(const QString& s) const {
        return metrics ? metrics->horizontalAdvance(s) : cap * 0.8 * static_cast<double>(s.size());
    }
    std::optional<QFontMetricsF> metrics;
    double cap = kRefPx * 0.72;
    double descent = kRefPx * 0.2;
};

/// Font space (font pixels, y down) to text space for a run whose capitals
/// are `height` high, stretched by widthFactor and slanted by oblique.
QTransform runTransform(double s, double widthFactor, double oblique, double x, double y) {
    return QTransform(widthFactor * s, 0, -std::tan(oblique) * s, -s, x, y);
}

QTransform placeAt(double x, double y, double rotation) {
    const double c = std::cos(rotation), s = std::sin(rotation);
    return QTransform(c, s, -s, c, x, y);
}

double clampOblique(double a) {
    return std::isfinite(a) ? std::clamp(a, -kMaxOblique, kMaxOblique) : 0.0;
}

/// Width factor and oblique angle (radians) of a text style; 1 and 0 when
/// the drawing has no such style or it gives none.
std::pair<double, double> styleShape(const Drawing& d, const std::string& name) {
    const std::string wanted = name.empty() ? std::string("Standard") : name;
    if (const KeptRecord* r = d.findKeptRecord("STYLE", wanted)) {
        double width = 1, oblique = 0;
        for (const auto& p : r->pairs) {
            char* end = nullptr;
            const double v = std::strtod(p.value.c_str(), &end);
            if (end == p.value.c_str() || !std::isfinite(v)) continue;
            if (p.code == 41 && v > 0) width = v;
            if (p.code == 50) oblique = v * kPi / 180;
        }
        return {width, oblique};
    }
    return {1.0, 0.0};
}

bool isWide(char16_t c) {
    const QChar ch(c);
    const QChar::Script script = ch.script();
    return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
           script == QChar::Script_Katakana || script == QChar::Script_Hangul ||
           (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// ---------------------------------------------------------------------------
// MTEXT

struct Format {
    double height = 2.5;
    double widthFactor = 1.0;
    double oblique = 0.0;
    QString family;
    bool bold = false, italic = false;
    bool underline = false;  // \L ... \l
    int color = -1;
};

struct Run {
    QString text;
    Format format;
};
using Paragraph = std::vector<Run>;

double number(const QString& s, bool* relative = nullptr) {
    QString t = s.trimmed();
    if (relative) *relative = t.endsWith(u'x') || t.endsWith(u'X');
    if (relative && *relative) t.chop(1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : std::nan("");
}

/// Reads MTEXT's inline formatting: text goes into runs of one format, a
/// backslash starts a code, braces keep a format for what they hold.
class MtextParser {
public:
    MtextParser(const QString& raw, const Format& base) : raw_(raw), n_(raw.size()), f_(base) {}

    /// Splits the text into paragraphs of runs.
    std::vector<Paragraph> parse() {
        for (i_ = 0; i_ < n_; ++i_) {
            const QChar c = raw_[i_];
            if (c == u'{') {
                flush();
                stack_.push_back(f_);
            } else if (c == u'}') {
                flush();
                if (!stack_.empty()) {
                    f_ = stack_.back();
                    stack_.pop_back();
                }
            } else if (c != u'\\' || i_ + 1 >= n_) {
                text_ += c;
            } else {
                code(raw_[i_ + 1]);
            }
        }
        flush();
        return std::move(paragraphs_);
    }

private:
    /// The text gathered so far as a run of the format in force.
    void flush() {
        if (text_.isEmpty()) return;
        paragraphs_.back().push_back(Run{text_, f_});
        text_.clear();
    }

    /// The value of a code that runs to a semicolon; false when the text
    /// ends first (what is left is the code's).
    bool valueToSemicolon(QString& value) {
        const qsizetype end = raw_.indexOf(u';', i_ + 2);
        if (end < 0) {
            value = raw_.mid(i_ + 2);
            i_ = n_;
            return false;
        }
        value = raw_.mid(i_ + 2, end - i_ - 2);
        i_ = end;
        return true;
    }

    /// The code `k` after the backslash at i_.
    void code(QChar k) {
        if (characterCode(k) || formatCode(k)) return;
        if (k == u'L' || k == u'l') {
            flush();
            f_.underline = k == u'L';
        }
        ++i_;  // \O \o \K \k toggles and codes not drawn
    }

    /// Codes that break the text or stand for a character; false for others.
    bool characterCode(QChar k) {
        switch (k.unicode()) {
            case u'P':
            case u'N':
            case u'X':
                flush();
                paragraphs_.emplace_back();
                ++i_;
                return true;
            case u'~':
                text_ += QChar(0x00A0);
                ++i_;
                return true;
            case u'\\':
            case u'{':
            case u'}':
                text_ += k;
                ++i_;
                return true;
            case u'U':
                // \U+XXXX: a character by its code.
                if (i_ + 6 < n_ && raw_[i_ + 2] == u'+') {
                    bool ok = false;
                    const uint codePoint = raw_.mid(i_ + 3, 4).toUInt(&ok, 16);
                    if (ok) {
                        text_ += QChar(static_cast<char16_t>(codePoint));
                        i_ += 6;
                        return true;
                    }
                }
                ++i_;
                return true;
            default:
                return false;
        }
    }

    /// Codes with a value up to a semicolon; false for others.
    bool formatCode(QChar k) {
        QString value;
        switch (k.unicode()) {
            case u'f':
            case u'F':
                flush();
                valueToSemicolon(value);
                if (k == u'f') font(value);
                return true;
            case u'H':
            case u'W':
                flush();
                valueToSemicolon(value);
                heightOrWidth(k, value);
                return true;
            case u'Q': {
                flush();
                valueToSemicolon(value);
                const double v = number(value);
                if (std::isfinite(v)) f_.oblique = clampOblique(v * kPi / 180);
                return true;
            }
            case u'C': {
                flush();
                valueToSemicolon(value);
                const double v = number(value);
                f_.color = v >= 1 && v <= 255 ? static_cast<int>(v) : -1;
                return true;
            }
            case u'S':
                // Stacked fractions and tolerances as one line of plain text.
                valueToSemicolon(value);
                for (QChar& ch : value)
                    if (ch == u'^' || ch == u'#') ch = u'/';
                value.replace(QStringLiteral("\\/"), QStringLiteral("/"));
                text_ += value;
                return true;
            case u'c':
            case u'T':
            case u'A':
            case u'p':
                valueToSemicolon(value);
                return true;
            default:
                return false;
        }
    }

    /// \f: the family, bold and italic.
    void font(const QString& value) {
        const QStringList parts = value.split(u'|');
        f_.family = parts.value(0).trimmed();
        f_.bold = parts.contains(QStringLiteral("b1"));
        f_.italic = parts.contains(QStringLiteral("i1"));
    }

    /// \H and \W: a height or width factor, or a multiple of it ("2x").
    void heightOrWidth(QChar k, const QString& value) {
        bool relative = false;
        const double v = number(value, &relative);
        if (!(v > 0) || v > 1e6) return;
        double& target = k == u'H' ? f_.height : f_.widthFactor;
        target = relative ? target * v : v;
    }

    const QString& raw_;
    const qsizetype n_;
    qsizetype i_ = 0;
    std::vector<Paragraph> paragraphs_ = std::vector<Paragraph>(1);
    std::vector<Format> stack_;
    Format f_;
    QString text_;
};

/// Splits MTEXT's inline formatting into paragraphs of runs.
std::vector<Paragraph> parseMtext(const QString& raw, const Format& base) {
    return MtextParser(raw, base).parse();
}

/// A word, a wide character or a space: what a line breaks between.
struct Atom {
    QString text;
    std::size_t run = 0;
    bool space = false;
    bool glued = false;  // to the atom before: no break between them
    double width = 0;
};

struct LaidLine {
    std::vector<Atom> atoms;
    double width = 0;
    double height = 0;
};

struct MtextLayout {
    Layout layout;
    std::vector<MtextLine> lines;
};

/// The format the text starts in: its height, and its style's width factor
/// and oblique angle. nullopt when the height is no size.
std::optional<Format> mtextBase(const Drawing& d, const KeptGeom& g) {
    Format base;
    base.height = g.real(40, 2.5);
    if (!(base.height > 0) || !std::isfinite(base.height)) return std::nullopt;
    const std::string* styleName = g.find(7);
    const auto [styleWidth, styleOblique] = styleShape(d, styleName ? *styleName : "");
    base.widthFactor = styleWidth;
    base.oblique = clampOblique(styleOblique);
    return base;
}

/// The text as written: its pieces (3) and then its last part (1).
std::string mtextRaw(const KeptGeom& g) {
    std::string raw;
    for (const auto& p : g.pairs) {
        if (p.code == 0) break;
        if (p.code == 3) raw += p.value;
    }
    if (const std::string* last = g.find(1)) raw += *last;
    return raw;
}

/// The runs of all paragraphs in one list, with their fonts measured once,
/// and each paragraph's atoms.
struct MeasuredRuns {
    std::vector<Run> runs;
    std::vector<QFont> fonts;
    std::vector<Measure> measures;
    std::vector<std::vector<Atom>> atomsOf;  // per paragraph
};

/// Adds run `r`'s characters to its paragraph's atoms, measured by `m`.
void addAtoms(std::vector<Atom>& atoms, const Run& run, std::size_t r, const Measure& m) {
    const double unit = run.format.height / m.cap * run.format.widthFactor;
    bool continuesWord =
        !atoms.empty() && !atoms.back().space && !isWide(atoms.back().text.back().unicode());
    for (const QChar ch : run.text) {
        const bool space = ch == u' ';
        const bool wide = isWide(ch.unicode());
        if (!space && !wide && continuesWord && !atoms.empty() && atoms.back().run == r) {
            atoms.back().text += ch;
        } else {
            Atom a;
            a.text = ch;
            a.run = r;
            a.space = space;
            a.glued = !space && !wide && continuesWord;
            atoms.push_back(a);
        }
        continuesWord = !space && !wide;
    }
    for (auto& a : atoms)
        if (a.run == r) a.width = m.advance(a.text) * unit;
}

MeasuredRuns measureRuns(const std::vector<Paragraph>& paragraphs) {
    MeasuredRuns out;
    for (const auto& para : paragraphs) {
        std::vector<Atom> atoms;
        for (const auto& run : para) {
            const std::size_t r = out.runs.size();
            out.runs.push_back(run);
            out.fonts.push_back(makeFont(run.format.family, run.format.bold, run.format.italic));
            out.fonts.back().setUnderline(run.format.underline);
            out.measures.emplace_back(out.fonts.back());
            addAtoms(atoms, run, r, out.measures.back());
        }
        out.atomsOf.push_back(std::move(atoms));
    }
    return out;
}

/// One paragraph's atoms in lines no wider than `wrapWidth` (0: one line);
/// an empty line is `emptyHeight` high.
void wrapParagraph(const std::vector<Atom>& atoms, const std::vector<Run>& runs, double emptyHeight,
                   double wrapWidth, std::vector<LaidLine>& lines) {
    LaidLine line;
    double x = 0;  // width up to the last atom that is not a space
    double pending = 0;
    const auto finish = [&] {
        line.width = x;
        while (!line.atoms.empty() && line.atoms.back().space) line.atoms.pop_back();
        for (const auto& a : line.atoms)
            line.height = std::max(line.height, runs[a.run].format.height);
        if (line.height <= 0) line.height = emptyHeight;
        lines.push_back(std::move(line));
        line = LaidLine{};
        x = pending = 0;
    };
    for (std::size_t i = 0; i < atoms.size();) {
        if (atoms[i].space) {
            if (!line.atoms.empty()) {
                pending += atoms[i].width;
                line.atoms.push_back(atoms[i]);
            }
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        double group = atoms[i].width;
        while (j < atoms.size() && atoms[j].glued) group += atoms[j++].width;
        if (wrapWidth > 0 && x > 0 && x + pending + group > wrapWidth * (1 + 1e-9)) finish();
        x += pending + group;
        pending = 0;
        for (; i < j; ++i) line.atoms.push_back(atoms[i]);
    }
    finish();
}

/// Baselines down from the top, by the line spacing factor (44) and type
/// (73): exactly, every line the factor times single spacing at the text's
/// height (40); at least, a line of taller characters further down.
std::vector<double> baselinesOf(const std::vector<LaidLine>& lines, const KeptGeom& g) {
    double spacing = g.real(44, 1.0);
    if (!(spacing > 0) || !std::isfinite(spacing)) spacing = 1.0;
    spacing = std::clamp(spacing, 0.25, 4.0);
    const bool exactly = static_cast<int>(g.real(73, 1)) == 2;
    double base = g.real(40, 0.0);
    if (!(base > 0) || !std::isfinite(base)) base = 0;
    std::vector<double> baselines;
    double y = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double h = exactly && base > 0 ? base : std::max(lines[i].height, base);
        y -= i == 0 ? lines[i].height : kLineSpacing * spacing * h;
        baselines.push_back(y);
    }
    return baselines;
}

/// A laid line's pieces, a run each, starting at (x, baseY); its line box.
QRectF placeLine(const LaidLine& line, const MeasuredRuns& m, double x, double baseY,
                 Layout& layout, MtextLine& info) {
    double lineDescent = 0;
    for (std::size_t a = 0; a < line.atoms.size();) {
        const std::size_t r = line.atoms[a].run;
        QString piece;
        double width = 0;
        for (; a < line.atoms.size() && line.atoms[a].run == r; ++a) {
            piece += line.atoms[a].text;
            width += line.atoms[a].width;
        }
        const Format& f = m.runs[r].format;
        const double s = f.height / m.measures[r].cap;
        layout.pieces.push_back(
            Piece{piece, m.fonts[r], runTransform(s, f.widthFactor, f.oblique, x, baseY), f.color});
        lineDescent = std::max(lineDescent, m.measures[r].descent * s);
        info.text += piece;
        x += width;
    }
    return QRectF(info.start.x(), baseY - lineDescent, line.width, line.height + lineDescent);
}

MtextLayout layOutMtext(const Drawing& d, const KeptGeom& g) {
    MtextLayout out;
    Layout& layout = out.layout;
    const std::optional<Format> base = mtextBase(d, g);
    if (!base) return out;
    const std::vector<Paragraph> paragraphs = parseMtext(plainText(mtextRaw(g)), *base);
    const MeasuredRuns measured = measureRuns(paragraphs);

    const double wrapWidth = std::max(0.0, g.real(41, 0.0));
    std::vector<LaidLine> lines;
    for (std::size_t p = 0; p < measured.atomsOf.size(); ++p) {
        // An empty line keeps the height of the text about it.
        const double emptyHeight =
            paragraphs[p].empty() ? base->height : paragraphs[p].back().format.height;
        wrapParagraph(measured.atomsOf[p], measured.runs, emptyHeight, wrapWidth, lines);
    }

    // Lines justified by the attachment point.
    const int attach = static_cast<int>(std::clamp(g.real(71, 1.0), 1.0, 9.0));
    const double along = ((attach - 1) % 3) / 2.0;  // 0 left, 0.5 centre, 1 right
    const int row = (attach - 1) / 3;               // 0 top, 1 middle, 2 bottom
    const std::vector<double> baselines = baselinesOf(lines, g);
    const double depth = lines.empty() ? 0 : -baselines.back();
    const double shiftY = row == 0 ? 0 : row == 1 ? depth / 2 : depth;

    QRectF box;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LaidLine& line = lines[i];
        const double x = -line.width * along;
        const double base_y = baselines[i] + shiftY;
        MtextLine info;
        info.start = QPointF(x, base_y);
        info.width = line.width;
        const QRectF lineBox = placeLine(line, measured, x, base_y, layout, info);
        box = box.isNull() ? lineBox : box.united(lineBox);
        out.lines.push_back(std::move(info));
    }
    layout.box = box;
    double rotation = g.real(50) * kPi / 180.0;
    if (g.find(11)) rotation = std::atan2(g.real(21), g.real(11));
    layout.place = placeAt(g.real(10), g.real(20), rotation);
    return out;
}

}  // namespace

QString plainText(const std::string& raw) {
    const QString in = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    QString out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == u'%' && i + 2 < in.size() && in[i + 1] == u'%') {
            const QChar c = in[i + 2].toLower();
            const char16_t code = c == u'c'   ? 0x00D8
                                  : c == u'd' ? 0x00B0
                                  : c == u'p' ? 0x00B1
                                  : c == u'%' ? u'%'
                                              : 0;
            if (code) {
                out += QChar(code);
                i += 2;
                continue;
            }
            if (c == u'u' || c == u'o') {
                i += 2;
                continue;
            }
        }
        out += in[i];
    }
    return out;
}

Layout layoutText(const Drawing& /*d*/, const TextGeom& g) {
    Layout layout;
    double height = g.height;
    if (!(height > 0) || !std::isfinite(height)) return layout;
    // A text's own width factor and oblique angle are what it is drawn
    // with (the style's are only what a new text starts from).
    double widthFactor = g.widthFactor > 0 && std::isfinite(g.widthFactor) ? g.widthFactor : 1.0;
    const double oblique = clampOblique(std::isfinite(g.oblique) ? g.oblique * kPi / 180 : 0.0);
    const QString text = plainText(g.text);
    const QFont font = makeFont({}, false, false);
    const Measure m(font);
    double s = height / m.cap;  // drawing units per font pixel
    const double advance = m.advance(text);
    double width = advance * s * widthFactor;

    double rotation = g.rotation;
    Vec3 reference = g.position;
    double x = 0, y = 0;  // the baseline's start relative to the reference point
    if (g.hAlign == 3 || g.hAlign == 5) {
        // Aligned and fit: the baseline runs from the first point to the
        // second; aligned keeps the text's proportions, fit its height.
        const double dx = g.alignPoint.x - g.position.x, dy = g.alignPoint.y - g.position.y;
        const double span = std::hypot(dx, dy);
        if (span > 0 && std::isfinite(span) && width > 0) {
            rotation = std::atan2(dy, dx);
            if (g.hAlign == 3) {
                s *= span / width;
                height *= span / width;
            } else {
                widthFactor *= span / width;
            }
            width = span;
        }
    } else if (g.hAlign != 0 || g.vAlign != 0) {
        reference = g.alignPoint;
        const double along[] = {0, 0.5, 1, 0, 0.5, 0};
        x = -width * along[std::clamp(g.hAlign, 0, 5)];
        if (g.hAlign == 4 || g.vAlign == 2)
            y = -height / 2;
        else if (g.vAlign == 1)
            y = m.descent * s;
        else if (g.vAlign == 3)
            y = -height;
    }
    layout.pieces.push_back(Piece{text, font, runTransform(s, widthFactor, oblique, x, y), -1});
    const double slant = std::tan(oblique) * height;
    layout.box = QRectF(x + std::min(0.0, slant), y - m.descent * s, width + std::fabs(slant),
                        height + m.descent * s);
    layout.place = placeAt(reference.x, reference.y, rotation);
    // Backward and upside-down letters: the text space mirrored about the
    // reference point (an aligned or fit text about its baseline's middle,
    // so that it stays between its points).
    const bool backward = (g.generation & TextGeom::kBackward) != 0;
    const bool upsideDown = (g.generation & TextGeom::kUpsideDown) != 0;
    if (backward || upsideDown) {
        const bool between = g.hAlign == 3 || g.hAlign == 5;
        const QTransform flip(backward ? -1 : 1, 0, 0, upsideDown ? -1 : 1,
                              backward && between ? width : 0, 0);
        layout.place = flip * layout.place;
    }
    return layout;
}

Layout layoutMtext(const Drawing& d, const KeptGeom& g) { return layOutMtext(d, g).layout; }

std::vector<MtextLine> mtextLines(const Drawing& d, const KeptGeom& g) {
    return layOutMtext(d, g).lines;
}

}  // namespace host::text
