// SVG pictures written as they are painted, readable alike by every SVG
// viewer: the picture's size in pixels, user units of the view box, and
// font families that hold the Chinese glyphs.
#include "svg_output.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>
#include <QTransform>
#include <charconv>
#include <cmath>
#include <map>
#include <string_view>

#include "acdialog/file_replace.h"

namespace host::paint {

namespace {

/// A family with the glyphs of Simplified Chinese: the regular face of one
/// where the font database offers several (a monospaced or bitmap-like one
/// last).
QString chineseFamily() {
    // The list comes in the font database's order. A plain face ends the search at once, while the
    // first Mono, Sharp or Bitmap face is only remembered and is returned if no plain one turns
    // up. With no Chinese font installed the result is empty, which svgFontFamilies() checks for.
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    QString fallback;
    for (const QString& f : families) {
        // A private family is one the system keeps for itself, so its name would be of no use in a
        // font list.
        if (QFontDatabase::isPrivateFamily(f)) continue;
        if (f.contains("Mono", Qt::CaseInsensitive) || f.contains("Sharp", Qt::CaseInsensitive) ||
            f.contains("Bitmap", Qt::CaseInsensitive)) {
            if (fallback.isEmpty()) fallback = f;
            continue;
        }
        return f;
    }
    return fallback;
}

/// What a painter may ask of the engine itself; gradients, which no
/// picture holds, are left to the painter's own emulation.
constexpr QPaintEngine::PaintEngineFeatures kFeatures =
    QPaintEngine::AllFeatures &
    ~(QPaintEngine::PerspectiveTransform | QPaintEngine::LinearGradientFill |
      QPaintEngine::RadialGradientFill | QPaintEngine::ConicalGradientFill |
      QPaintEngine::ObjectBoundingModeGradients | QPaintEngine::PorterDuff |
      QPaintEngine::BlendModes | QPaintEngine::RasterOpModes);

// A threshold, not a limit: out_ is compared with it between elements, or between the lines of
// drawLines(), so it can pass 1,048,576 bytes by the length of the last thing written.
constexpr std::size_t kPiece = 1 << 20;  // bytes gathered before they go to the file

/// The lines of Qt's hatch brushes in a tile of 8 device pixels.
const char* hatchLines(Qt::BrushStyle style) {
    // The coordinates run y downward, as in SVG, so "M0,8 L8,0" rises to the right. The null
    // result for other styles also serves as brushAttributes()'s test of whether a brush is a
    // hatch at all.
    switch (style) {
        case Qt::HorPattern:
            return "M0,4 L8,4";
        case Qt::VerPattern:
            return "M4,0 L4,8";
        case Qt::CrossPattern:
            return "M0,4 L8,4 M4,0 L4,8";
        case Qt::BDiagPattern:
            return "M0,8 L8,0";
        case Qt::FDiagPattern:
            return "M0,0 L8,8";
        case Qt::DiagCrossPattern:
            return "M0,8 L8,0 M0,0 L8,8";
        default:
            return nullptr;
    }
}

/// How much of a tile Qt's dense brushes cover.
double denseCover(Qt::BrushStyle style) {
    // A dense brush is written as an even, partly transparent fill instead of dots.
    // brushAttributes() multiplies this share by the colour's own alpha, so styles without dots
    // must give 1.0 to leave the alpha as it is.
    switch (style) {
        case Qt::Dense1Pattern:
            return 0.94;
        case Qt::Dense2Pattern:
            return 0.88;
        case Qt::Dense3Pattern:
            return 0.63;
        case Qt::Dense4Pattern:
            return 0.5;
        case Qt::Dense5Pattern:
            return 0.37;
        case Qt::Dense6Pattern:
            return 0.12;
        case Qt::Dense7Pattern:
            return 0.06;
        default:
            return 1.0;
    }
}

}  // namespace

QString svgFontFamilies() {
    QStringList list;
    // QFontInfo gives the family the font system really matched, which may differ from the one the
    // default QFont asks for.
    const QString latin = QFontInfo(QFont()).family();
    if (!latin.isEmpty()) list << latin;
    const QString chinese = chineseFamily();
    // One font may serve both Latin and Chinese text; it is then listed once.
    if (!chinese.isEmpty() && !list.contains(chinese)) list << chinese;
    list << "sans-serif";
    return list.join(", ");
}

/// Writes each thing painted as its SVG element; the painter's pen, brush
/// and transform go on a group that stays open while they do not change.
class SvgEngine : public QPaintEngine {
public:
    SvgEngine(FileReplacement& file, const SvgWriter::Page& page)
        : QPaintEngine(kFeatures),
          file_(file),
          page_(page),
          families_(svgFontFamilies()),
          defaultFamily_(QFont().family()) {}

    bool begin(QPaintDevice*) override;
    bool end() override;
    void updateState(const QPaintEngineState& changed) override;
    void drawPath(const QPainterPath& path) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawTextItem(const QPointF& at, const QTextItem& item) override;
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override;
    Type type() const override { return QPaintEngine::SVG; }

    bool finish(std::string* error);

private:
    // These helpers write to out_ and nowhere else. The attribute builders rely on that: they swap
    // their own string into out_, call the helpers, and swap back.
    void put(std::string_view s) { out_ += s; }
    void putText(const QString& s) { out_ += s.toUtf8().toStdString(); }
    void number(double v);
    void point(const QPointF& p) {
        number(p.x());
        out_ += ',';
        number(p.y());
    }
    void colour(const QColor& c);
    void escaped(const QString& text, bool attribute);
    /// Makes the group of the painter's state the open one, then hands
    /// what was gathered to the file when it is a piece's worth.
    void inGroup();
    void flush();
    std::string groupAttributes();
    void penAttributes(std::string& a);
    void brushAttributes(std::string& a);
    /// The id of a hatch pattern of the brush, defined before first use.
    std::string pattern(const QBrush& brush);
    void fontAttributes(const QFont& font);

    // Held by reference, so the file has to outlive the engine and the SvgWriter that owns it.
    FileReplacement& file_;
    SvgWriter::Page page_;
    // Worked out once for the whole picture, so that text items do not search the font database
    // again. defaultFamily_ is the name the default font asks for, which fontAttributes() compares
    // with an item's font.
    QString families_, defaultFamily_;
    // Text not yet handed to the file. While attributes are being built it is swapped for the
    // attribute string, so flush() must not be called between the two swaps.
    std::string out_;
    // The first write failure, or empty. Once it is set, flush() discards what it is given.
    std::string error_;
    bool begun_ = false, ended_ = false;
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    double opacity_ = 1;
    // The painter's state has changed since inGroup() last looked at it. It starts true so that
    // the first element gets a group.
    bool dirty_ = true;
    bool groupOpen_ = false;
    std::string group_;  // the open group's attributes
    // From a pattern's definition, with the placeholder ID in it, to the id it was written under.
    // Equal hatches thus share one definition.
    std::map<std::string, std::string> patterns_;
};

void SvgEngine::number(double v) {
    // XML attributes of SVG take no "nan" or "inf", so these become 0, and negative zero becomes
    // plain 0 instead of "-0".
    if (!std::isfinite(v) || v == 0) v = 0;
    char buf[32];
    // to_chars ignores the locale, so the decimal sign stays a point and cannot be mixed up with
    // the commas between coordinates. Six significant digits are kept: 123.45678 becomes 123.457,
    // and 1234567 becomes 1.23457e+06.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    out_.append(buf, r.ptr);
}

void SvgEngine::colour(const QColor& c) {
    // Exactly enough for '#', six hex digits and the closing zero. Alpha is not part of the text;
    // callers write it as a separate opacity attribute.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.red(), c.green(), c.blue());
    out_ += buf;
}

void SvgEngine::escaped(const QString& text, bool attribute) {
    QString s;
    s.reserve(text.size());
    // The loop looks at UTF-16 units, but the conversion to UTF-8 waits until the whole string is
    // built. Converting unit by unit would break characters made of a surrogate pair.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '&') {
            s += "&amp;";
        } else if (u == '<') {
            s += "&lt;";
        } else if (u == '>') {
            s += "&gt;";
        } else if (u == '"' && attribute) {
            s += "&quot;";
        } else if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xfffe ||
                   u == 0xffff) {
            s += ' ';  // no character XML allows
        } else {
            s += c;
        }
    }
    putText(s);
}

bool SvgEngine::begin(QPaintDevice*) {
    // The engine writes one document to one file, so a second painter is refused, even after the
    // first has ended.
    if (begun_) return false;
    begun_ = true;
    put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<svg width=\"");
    number(page_.width);
    put("\" height=\"");
    number(page_.height);
    put("\"\n viewBox=\"");
    number(page_.viewBox.x());
    out_ += ' ';
    number(page_.viewBox.y());
    out_ += ' ';
    number(page_.viewBox.width());
    out_ += ' ';
    number(page_.viewBox.height());
    put("\"\n xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "version=\"1.1\">\n<title>");
    escaped(page_.title, false);
    put("</title>\n<desc>Drawn by cadhost</desc>\n");
    return true;
}

// Runs when the painter ends. The open group has to be closed before the root element, and the
// rest is flushed here because no later drawing call would do it. A failed write at any earlier
// point also makes this return false.
bool SvgEngine::end() {
    if (groupOpen_) put("</g>\n");
    groupOpen_ = false;
    put("</svg>\n");
    ended_ = true;
    flush();
    return error_.empty();
}

bool SvgEngine::finish(std::string* error) {
    // Reached when no painter began on the device or the painter has not ended yet; the closing
    // tag is then missing and the picture must not pass as complete.
    if (error_.empty() && !ended_) error_ = "the picture was not finished";
    if (error_.empty() && !out_.empty()) flush();
    // The caller may pass null when it needs only the result.
    if (!error_.empty() && error) *error = error_;
    return error_.empty();
}

void SvgEngine::flush() {
    // After a failure nothing more is written, yet the buffer is still emptied below, so painting
    // can run to its end without gathering the rest of the picture in memory.
    if (error_.empty() && !out_.empty()) {
        try {
            file_.write(out_.data(), out_.size());
        } catch (const FileWriteError& e) {
            error_ = e.what();  // nothing more goes out; finish() says why
        }
    }
    out_.clear();
}

void SvgEngine::updateState(const QPaintEngineState& changed) {
    // Only copies the state; no text is written until the next element calls inGroup(). Several
    // changes between two elements therefore cost at most one new group. Changes of other kinds,
    // such as the font, leave the group alone, since fonts are written on each text element.
    const DirtyFlags flags = changed.state();
    if (flags & DirtyPen) pen_ = changed.pen();
    if (flags & DirtyBrush) brush_ = changed.brush();
    if (flags & DirtyTransform) transform_ = changed.transform();
    if (flags & DirtyOpacity) opacity_ = changed.opacity();
    if (flags & (DirtyPen | DirtyBrush | DirtyTransform | DirtyOpacity)) dirty_ = true;
}

void SvgEngine::penAttributes(std::string& a) {
    // Puts the caller's string in place of the output so that put(), number() and colour() append
    // to it. Each way out has to swap back, the early return for NoPen included, or the document
    // and the attributes would change places.
    std::swap(a, out_);
    if (pen_.style() == Qt::NoPen) {
        put(" stroke=\"none\"");
        std::swap(a, out_);
        return;
    }
    const QColor c = pen_.color();
    put(" stroke=\"");
    colour(c);
    put("\"");
    if (c.alphaF() < 1) {
        put(" stroke-opacity=\"");
        number(c.alphaF());
        put("\"");
    }
    const double width = pen_.widthF();
    put(" stroke-width=\"");
    // A width of 0 is Qt's one-pixel pen. It also counts as cosmetic, so it gets width 1 together
    // with non-scaling-stroke and stays one pixel wide under any transform.
    number(width > 0 ? width : 1);
    put("\"");
    if (pen_.isCosmetic()) put(" vector-effect=\"non-scaling-stroke\"");
    if (pen_.style() != Qt::SolidLine) {
        // Qt gives dashes in pen widths.
        const double unit = width > 0 ? width : 1;
        put(" stroke-dasharray=\"");
        // SVG measures dashes in user units, so each length is multiplied by the width: a pattern
        // of 4,2 with a pen 0.5 wide becomes 2,1. The built-in styles give their lengths through
        // this list too.
        const QList<qreal> dashes = pen_.dashPattern();
        for (qsizetype i = 0; i < dashes.size(); ++i) {
            if (i) out_ += ',';
            number(dashes[i] * unit);
        }
        put("\"");
        if (pen_.dashOffset() != 0) {
            put(" stroke-dashoffset=\"");
            number(pen_.dashOffset() * unit);
            put("\"");
        }
    }
    switch (pen_.capStyle()) {
        case Qt::FlatCap:
            put(" stroke-linecap=\"butt\"");
            break;
        case Qt::RoundCap:
            put(" stroke-linecap=\"round\"");
            break;
        default:
            put(" stroke-linecap=\"square\"");
            break;
    }
    switch (pen_.joinStyle()) {
        case Qt::MiterJoin:
        case Qt::SvgMiterJoin:
            put(" stroke-linejoin=\"miter\" stroke-miterlimit=\"");
            number(pen_.miterLimit());
            put("\"");
            break;
        case Qt::RoundJoin:
            put(" stroke-linejoin=\"round\"");
            break;
        default:
            put(" stroke-linejoin=\"bevel\"");
            break;
    }
    std::swap(a, out_);
}

void SvgEngine::brushAttributes(std::string& a) {
    const Qt::BrushStyle style = brush_.style();
    if (style == Qt::NoBrush) {
        a += " fill=\"none\"";
        return;
    }
    if (hatchLines(style)) {
        // This must stay ahead of the swap below: pattern() may write a definition into the
        // document itself, and with the strings swapped it would land among the attributes.
        a += " fill=\"url(#" + pattern(brush_) + ")\"";
        return;
    }
    std::swap(a, out_);
    const QColor c = brush_.color();
    put(" fill=\"");
    colour(c);
    put("\"");
    // Half-transparent colour in a Dense4Pattern brush gives 0.5 * 0.5 = 0.25.
    const double cover = c.alphaF() * denseCover(style);
    if (cover < 1) {
        put(" fill-opacity=\"");
        number(cover);
        put("\"");
    }
    std::swap(a, out_);
}

std::string SvgEngine::pattern(const QBrush& brush) {
    // A tile of 8 device pixels, in the user units of the group's transform.
    const double perUnit = page_.viewBox.width() > 0 ? page_.width / page_.viewBox.width() : 1;
    // The square root of the determinant is the transform's mean scale. Example: a page 800 pixels
    // wide over a view box of 400 gives perUnit 2; a transform that doubles both axes has
    // determinant 4, so scale is 4 and the tile is 8 / 4 = 2 units, which again shows as 8 pixels.
    // A transform that flattens everything has scale 0 and falls back to 8.
    const double scale = perUnit * std::sqrt(std::fabs(transform_.determinant()));
    const double tile = scale > 0 && std::isfinite(scale) ? 8 / scale : 8;
    std::string definition;
    std::swap(definition, out_);
    // The text is built with a fixed placeholder for the id, so that two brushes with the same
    // style, colour and tile size give the same map key. The transform counts through the tile
    // size: the same hatch at another zoom is another pattern.
    put("<pattern id=\"ID\" patternUnits=\"userSpaceOnUse\" width=\"");
    number(tile);
    put("\" height=\"");
    number(tile);
    put("\"><path d=\"");
    put(hatchLines(brush.style()));
    put("\" transform=\"scale(");
    number(tile / 8);
    put(")\" fill=\"none\" stroke=\"");
    colour(brush.color());
    put("\" stroke-width=\"1\"/></pattern>");
    std::swap(definition, out_);
    auto [it, added] = patterns_.try_emplace(definition);
    if (added) {
        // The size already includes the new entry, so the first id is hatch1.
        it->second = "hatch" + std::to_string(patterns_.size());
        std::string withId = definition;
        withId.replace(withId.find("\"ID\""), 4, "\"" + it->second + "\"");
        // The definition goes between groups, so the open one is closed first. With groupOpen_
        // false, inGroup() cannot take the old group for a match and opens a new one after the
        // definition.
        if (groupOpen_) put("</g>\n");
        groupOpen_ = false;
        put("<defs>" + withId + "</defs>\n");
    }
    return it->second;
}

std::string SvgEngine::groupAttributes() {
    std::string a;
    // The brush goes first, while out_ is still the document, because a hatch may write its
    // definition there. The order of attributes is also fixed so that inGroup() can compare states
    // as plain strings.
    brushAttributes(a);
    penAttributes(a);
    if (!transform_.isIdentity()) {
        std::swap(a, out_);
        put(" transform=\"matrix(");
        // Qt and SVG list the six numbers in the same order. Doubling with a shift of 10,5 gives
        // matrix(2,0,0,2,10,5).
        const double m[] = {transform_.m11(), transform_.m12(), transform_.m21(),
                            transform_.m22(), transform_.dx(),  transform_.dy()};
        for (int i = 0; i < 6; ++i) {
            if (i) out_ += ',';
            number(m[i]);
        }
        put(")\"");
        std::swap(a, out_);
    }
    if (opacity_ < 1) {
        std::swap(a, out_);
        put(" opacity=\"");
        number(opacity_);
        put("\"");
        std::swap(a, out_);
    }
    return a;
}

// Each draw function calls this before writing its element. Flushing comes first, when out_ ends
// with a finished element and no attribute string is swapped in.
void SvgEngine::inGroup() {
    if (out_.size() >= kPiece) flush();
    if (!dirty_ && groupOpen_) return;
    dirty_ = false;
    std::string a = groupAttributes();
    // A state that was changed and then set back, or set to equal values, gives the same text, and
    // the open group goes on being used.
    if (groupOpen_ && a == group_) return;
    if (groupOpen_) put("</g>\n");
    put("<g");
    put(a);
    put(">\n");
    group_ = std::move(a);
    groupOpen_ = true;
}

void SvgEngine::drawPath(const QPainterPath& path) {
    inGroup();
    put(path.fillRule() == Qt::OddEvenFill ? "<path fill-rule=\"evenodd\" d=\""
                                           : "<path fill-rule=\"nonzero\" d=\"");
    // A cubic curve comes as one CurveTo element followed by two CurveToData elements: the first
    // writes " C" and its point, the others a space and theirs, giving " C1,2 3,4 5,6". The path
    // is gathered whole, however long it is.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                out_ += i ? " M" : "M";
                break;
            case QPainterPath::LineToElement:
                out_ += " L";
                break;
            case QPainterPath::CurveToElement:
                out_ += " C";
                break;
            case QPainterPath::CurveToDataElement:
                out_ += ' ';
                break;
        }
        point(e);
    }
    put("\"/>\n");
}

void SvgEngine::drawLines(const QLineF* lines, int count) {
    if (count <= 0) return;
    inGroup();
    put("<path d=\"");
    for (int i = 0; i < count; ++i) {
        out_ += i ? " M" : "M";
        point(lines[i].p1());
        out_ += " L";
        point(lines[i].p2());
        // One call may bring a very large number of lines, so the path is cut here and a new one
        // begun. Each line starts with its own M, so nothing joins across the cut. If the cut
        // falls after the last line, the new path has no data and draws nothing.
        if (out_.size() >= kPiece) {
            put("\"/>\n<path d=\"");
            flush();
        }
    }
    put("\"/>\n");
}

void SvgEngine::drawRects(const QRectF* rects, int count) {
    inGroup();
    for (int i = 0; i < count; ++i) {
        const QRectF r = rects[i].normalized();
        put("<rect x=\"");
        number(r.x());
        put("\" y=\"");
        number(r.y());
        put("\" width=\"");
        number(r.width());
        put("\" height=\"");
        number(r.height());
        put("\"/>\n");
        if (out_.size() >= kPiece) flush();
    }
}

void SvgEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
    if (count <= 0) return;
    inGroup();
    // The group may carry the brush's fill, which SVG would apply to an open polyline as well; the
    // element's own fill="none" overrides it.
    if (mode == PolylineMode)
        put("<polyline fill=\"none\" points=\"");
    else
        put(mode == OddEvenMode ? "<polygon fill-rule=\"evenodd\" points=\""
                                : "<polygon fill-rule=\"nonzero\" points=\"");
    for (int i = 0; i < count; ++i) {
        if (i) out_ += ' ';
        point(points[i]);
    }
    put("\"/>\n");
}

void SvgEngine::fontAttributes(const QFont& font) {
    // The family asked for (when it is not the default the picture was
    // drawn with) is known to the machine that drew the picture, not
    // always to the one showing it: the families with Chinese glyphs follow.
    const QStringList asked = font.families();
    // Of several families asked for, only the first is named; the common list follows it.
    const QString given = asked.isEmpty() ? font.family() : asked.front();
    put(" font-family=\"");
    if (!given.isEmpty() && given != defaultFamily_ && !families_.startsWith(given)) {
        escaped(given, true);
        put(", ");
    }
    escaped(families_, true);
    put("\" font-size=\"");
    // pixelSize() is -1 for a font set in points, which is then converted by the page's
    // resolution: 12 points at 96 dots per inch make 16.
    const double size =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * page_.resolution / 72.0;
    number(size);
    put("\" font-weight=\"");
    number(font.weight());
    put(font.style() == QFont::StyleNormal ? "\" font-style=\"normal\""
                                           : "\" font-style=\"italic\"");
}

void SvgEngine::drawTextItem(const QPointF& at, const QTextItem& item) {
    inGroup();
    // Text takes the pen's colour as its fill and has no outline, the reverse of the group's
    // attributes, so both are set again on the element. The group still supplies the transform and
    // opacity.
    put("<text fill=\"");
    colour(pen_.color());
    put("\"");
    if (pen_.color().alphaF() < 1) {
        put(" fill-opacity=\"");
        number(pen_.color().alphaF());
        put("\"");
    }
    // Without xml:space="preserve" a viewer would merge runs of spaces and drop those at the ends.
    put(" stroke=\"none\" xml:space=\"preserve\" x=\"");
    number(at.x());
    put("\" y=\"");
    number(at.y());
    put("\"");
    fontAttributes(item.font());
    put(">");
    escaped(item.text(), false);
    put("</text>\n");
}

void SvgEngine::drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) {
    drawImage(r, pixmap.toImage(), source, Qt::AutoColor);
}

void SvgEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& source,
                          Qt::ImageConversionFlags) {
    inGroup();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Only the source part is embedded, rounded to whole pixels; the copy is skipped when the
    // source is the entire image.
    const QImage part = source == QRectF(image.rect()) ? image : image.copy(source.toRect());
    // A part that cannot be encoded, such as an empty one, leaves no element, and no error is
    // recorded for it.
    if (!part.save(&buffer, "PNG")) return;
    // The picture has to fill the target rectangle even when its proportions differ, so SVG's
    // default of keeping the aspect ratio is turned off.
    put("<image preserveAspectRatio=\"none\" x=\"");
    number(r.x());
    put("\" y=\"");
    number(r.y());
    put("\" width=\"");
    number(r.width());
    put("\" height=\"");
    number(r.height());
    put("\" xlink:href=\"data:image/png;base64,");
    out_ += png.toBase64().toStdString();
    put("\"/>\n");
}

SvgWriter::SvgWriter(FileReplacement& file, const Page& page)
    : page_(page), engine_(std::make_unique<SvgEngine>(file, page)) {}

// Defined here, where SvgEngine is a complete type; the header only declares it, and unique_ptr
// could not delete it from there.
SvgWriter::~SvgWriter() = default;

QPaintEngine* SvgWriter::paintEngine() const { return engine_.get(); }

bool SvgWriter::finish(std::string* error) { return engine_->finish(error); }

int SvgWriter::metric(PaintDeviceMetric metric) const {
    // An inch is 25.4 mm, so 720 pixels at 72 dots per inch are reported as 254 mm.
    const double mmPerPixel = 25.4 / page_.resolution;
    switch (metric) {
        case PdmWidth:
            return page_.width;
        case PdmHeight:
            return page_.height;
        case PdmWidthMM:
            return static_cast<int>(std::lround(page_.width * mmPerPixel));
        case PdmHeightMM:
            return static_cast<int>(std::lround(page_.height * mmPerPixel));
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // Qt turns point sizes into pixels by this value, and fontAttributes() uses the same
            // resolution, so the text is laid out and written at one size.
            return page_.resolution;
        case PdmNumColors:
            return 0xffffff;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
    }
}

}  // namespace host::paint
