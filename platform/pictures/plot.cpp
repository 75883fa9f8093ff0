// Plots to scale: the drawing on a sheet of paper as a vector PDF written
// with QPdfWriter.
#include "acpictures/plot.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "acdialog/file_read.h"
#include "acdialog/file_replace.h"
#include "acpictures/paint.h"
#include "png_output.h"
#include "svg_output.h"

namespace host {
namespace {

/// Device units per inch of a PDF plot: the dot of a 1200 dpi plotter
/// (21 micrometres on paper), finer than any pen it draws. Finer units
/// only lengthen the numbers deflate has to pack (bench/plot_bench).
constexpr int kPdfResolution = 1200;
/// Device units per inch by which a PDF plot's curves are divided.
constexpr double kCurveResolution = 1200;

struct Paper {
    const char* name;
    double width, height;  // as the sheet frame lies: A4 upright, the others across
};
constexpr Paper kPapers[] = {
    {"A0", 1189, 841}, {"A1", 841, 594}, {"A2", 594, 420}, {"A3", 420, 297}, {"A4", 210, 297},
};
constexpr double kFitMarginMm = 10;
constexpr double kScaleTextMm = 3.5;

const Paper* findPaper(const std::string& name) {
    for (const auto& p : kPapers)
        if (equalsNoCase(name, p.name)) return &p;
    return nullptr;
}

/// The inserted sheet frame: an insert of a block named A0 to A4.
struct Sheet {
    const Paper* paper = nullptr;
    double originX = 0, originY = 0;  // world position of the sheet's lower left corner
    double insertScale = 1;
};

std::optional<Sheet> findSheet(const Drawing& d) {
    for (const auto& e : d.entities()) {
        const auto* g = geomIf<InsertGeom>(e.geom);
        if (!g) continue;
        const Paper* paper = findPaper(g->block);
        const Block* block = d.findBlock(g->block);
        if (!paper || !block) continue;
        const double s = g->xScale;
        if (!(s > 0) || !std::isfinite(s) || std::fabs(g->yScale - s) > 1e-9 * s) continue;
        Sheet sheet;
        sheet.paper = paper;
        sheet.insertScale = s;
        sheet.originX = g->position.x - block->base.x * s;
        sheet.originY = g->position.y - block->base.y * s;
        return sheet;
    }
    return std::nullopt;
}

/// The smallest of 1, 2, 2.5 and 5 times a power of ten that is at least n.
double niceScale(double n) {
    if (!(n > 0) || !std::isfinite(n)) return 1;
    double decade = std::pow(10.0, std::floor(std::log10(n)));
    for (;;) {
        for (double step : {1.0, 2.0, 2.5, 5.0})
            if (step * decade >= n * (1 - 1e-12)) return step * decade;
        decade *= 10;
    }
}

// A plot replaces the previous one as a whole, as drawings do.
bool writeReplacing(const std::string& path, const QByteArray& bytes, std::string* error) {
    return replaceFileContents(path, bytes.constData(), static_cast<std::size_t>(bytes.size()),
                               error);
}

}  // namespace

bool readPlotStyles(const std::string& path, PlotStyles& styles, std::string* error) {
    std::istringstream in;
    try {
        in.str(readRegularFile(path));
    } catch (const FileReadError& e) {
        if (error) *error = std::string(e.what()) + ": the plot-style table was not read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string key, value, extra;
        if (!(words >> key)) continue;
        const auto bad = [&](const std::string& why) {
            if (error) *error = path + " line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (!(words >> value) || (words >> extra)) return bad("expected a name and one value");
        std::size_t used = 0;
        double v = 0;
        try {
            v = std::stod(value, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != value.size() || !std::isfinite(v) || v < 0 || v > 10)
            return bad("\"" + value + "\" is not a width between 0 and 10 mm");
        if (equalsNoCase(key, "default")) {
            styles.penMm.fill(v);
        } else if (equalsNoCase(key, "linetype")) {
            if (v <= 0) return bad("the linetype scale must be above 0");
            styles.linetypeMm = v;
        } else {
            int colour = 0;
            std::size_t end = 0;
            try {
                colour = std::stoi(key, &end);
            } catch (const std::exception&) {
                end = 0;
            }
            if (end != key.size() || colour < 1 || colour > 255)
                return bad("\"" + key + "\" is not a colour number 1 to 255, default or linetype");
            styles.penMm[static_cast<std::size_t>(colour)] = v;
        }
    }
    return true;
}

std::string sheetPaper(const Drawing& drawing) {
    const auto sheet = findSheet(drawing);
    return sheet ? sheet->paper->name : "";
}

double drawingScale(const Drawing& d) {
    const auto& objects = d.objects();
    const auto find = [&](std::uint64_t handle) -> const AcDbObject* {
        const auto it = objects.find(handle);
        return it == objects.end() ? nullptr : it->second.get();
    };
    const auto* root = dynamic_cast<const AcDbDictionary*>(find(d.namedObjectsHandle()));
    AcDbObjectId id;
    if (!root || root->getAt("DUZ_DICT", id) != Acad::eOk) return 0;
    const auto* dict = dynamic_cast<const AcDbDictionary*>(find(id.handle()));
    if (!dict || dict->getAt("CHANSHU", id) != Acad::eOk) return 0;
    const auto* record = dynamic_cast<const AcDbXrecord*>(find(id.handle()));
    if (!record) return 0;
    for (const auto& item : record->items()) {
        double n = 0;
        if (item.kind == XrecordItem::kReal) {
            n = item.real;
        } else if (item.kind == XrecordItem::kText) {
            try {
                n = std::stod(item.text);
            } catch (const std::exception&) {
                n = 0;
            }
        } else {
            continue;
        }
        return n > 0 && std::isfinite(n) ? n : 0;
    }
    return 0;
}

std::string formatScale(double n) {
    const auto number = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", v);
        return std::string(buf);
    };
    return n >= 1 ? "1:" + number(n) : number(1 / n) + ":1";
}

namespace {

/// Where the plot lies: the paper and the world point at its lower left corner.
struct Layout {
    PlotResult result;
    double originX = 0, originY = 0;
};

bool layOut(const Drawing& drawing, const PlotOptions& options, Layout& layout,
            std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    PlotResult& r = layout.result;
    std::optional<Sheet> sheet;
    if (options.area == PlotOptions::Area::Sheet) sheet = findSheet(drawing);
    if (sheet) {
        r.sheet = true;
        r.paper = sheet->paper->name;
        r.widthMm = sheet->paper->width;
        r.heightMm = sheet->paper->height;
        const double recorded = drawingScale(drawing);
        r.scale = recorded > 0 ? recorded : sheet->insertScale;
        layout.originX = sheet->originX;
        layout.originY = sheet->originY;
    } else {
        const Paper* paper = findPaper(options.paper);
        if (!paper) return fail("\"" + options.paper + "\" is not a paper size (A0 to A4)");
        r.paper = paper->name;
        const double longSide = std::max(paper->width, paper->height);
        const double shortSide = std::min(paper->width, paper->height);
        r.widthMm = options.portrait ? shortSide : longSide;
        r.heightMm = options.portrait ? longSide : shortSide;
        paint::Extents area;
        if (options.area == PlotOptions::Area::Window) {
            area = {std::min(options.windowA.x, options.windowB.x),
                    std::min(options.windowA.y, options.windowB.y),
                    std::max(options.windowA.x, options.windowB.x),
                    std::max(options.windowA.y, options.windowB.y)};
            if (!(area.maxX > area.minX) || !(area.maxY > area.minY) ||
                !std::isfinite(area.maxX - area.minX) || !std::isfinite(area.maxY - area.minY))
                return fail("the window has no area");
        } else if (const auto& v = drawing.view(); options.area == PlotOptions::Area::View && v &&
                                                   v->height > 0 && v->aspect > 0 &&
                                                   std::isfinite(v->height * v->aspect)) {
            const double halfW = v->height * v->aspect / 2, halfH = v->height / 2;
            area = {v->centre.x - halfW, v->centre.y - halfH, v->centre.x + halfW,
                    v->centre.y + halfH};
        } else {
            const auto extents = paint::drawingExtents(drawing);
            if (!extents) return fail("the drawing is empty: nothing to plot");
            area = *extents;
        }
        const double w = area.maxX - area.minX, h = area.maxY - area.minY;
        const double usableW = r.widthMm - 2 * kFitMarginMm;
        const double usableH = r.heightMm - 2 * kFitMarginMm - 2 * kScaleTextMm;
        r.scale = niceScale(std::max(w / usableW, h / usableH));
        layout.originX = (area.minX + area.maxX) / 2 - r.widthMm / 2 * r.scale;
        layout.originY = (area.minY + area.maxY) / 2 - r.heightMm / 2 * r.scale;
    }
    if (!(r.scale > 0) || !std::isfinite(r.scale)) return fail("the plot scale is not valid");
    return true;
}

/// Paints the plot onto a device of perMm units per paper millimetre; false
/// when its progress stopped it.
bool paintPlot(QPainter& painter, const Drawing& drawing, const Layout& layout,
               const PlotOptions& options, double perMm, bool wholeUnits = false,
               bool batched = false) {
    const PlotResult& r = layout.result;
    const double pageW = r.widthMm * perMm, pageH = r.heightMm * perMm;
    paint::PaperView view;
    const double k = perMm / r.scale;  // device units per drawing unit
    view.worldToDevice = QTransform(k, 0, 0, -k, -layout.originX * k, pageH + layout.originY * k);
    view.devicePerMm = perMm;
    view.monochrome = options.monochrome;
    view.penMm = options.styles.penMm;
    view.linetypeMm = options.styles.linetypeMm;
    view.wholeUnits = wholeUnits;
    view.batched = batched;
    view.progress = options.progress;
    // Curves divided as they were at the resolution pictures and plots
    // have long been drawn at.
    if (wholeUnits) view.curveScale = kCurveResolution / (perMm * 25.4);
    if (!paint::paintOnPaper(painter, drawing, pageW, pageH, view)) return false;
    if (!r.sheet) {
        // Without a sheet frame the scale is written in the lower right corner.
        QFont font;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(kScaleTextMm * perMm / 0.72))));
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString text = QString::fromStdString(formatScale(r.scale));
        const QRectF box(0, 0, pageW - kFitMarginMm * perMm, pageH - kFitMarginMm * perMm / 2);
        painter.drawText(box, Qt::AlignRight | Qt::AlignBottom, text);
    }
    return true;
}

}  // namespace

bool plotPdf(const Drawing& drawing, const std::string& path, const PlotOptions& options,
             PlotResult* result, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    Layout layout;
    if (!layOut(drawing, options, layout, error)) return false;
    const PlotResult& r = layout.result;
    if (!paint::ensureGui()) return fail("no font database for the plot's text");
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("cadhost"));
        writer.setTitle(QString::fromStdString(std::filesystem::path(path).filename().string()));
        const bool landscape = r.widthMm > r.heightMm;
        writer.setPageLayout(QPageLayout(
            QPageSize(QSizeF(std::min(r.widthMm, r.heightMm), std::max(r.widthMm, r.heightMm)),
                      QPageSize::Millimeter, QString::fromStdString(r.paper),
                      QPageSize::ExactMatch),
            landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
            QPageLayout::Millimeter));
        // Points rounded to the device unit: the file holds short whole
        // numbers.
        writer.setResolution(kPdfResolution);
        QPainter painter;
        if (!painter.begin(&writer)) return fail(path + ": cannot start the plot");
        if (!paintPlot(painter, drawing, layout, options, writer.resolution() / 25.4, true))
            return fail(kDrawingStopped);
        if (!painter.end()) return fail(path + ": cannot finish the plot");
    }
    if (!writeReplacing(path, bytes, error)) return false;
    if (result) *result = r;
    return true;
}

double fitPictureSide(int& width, int& height, int limit) {
    const int side = std::max(width, height);
    if (limit <= 0 || side <= limit) return 1;
    const double factor = static_cast<double>(limit) / side;
    width = std::clamp(static_cast<int>(std::lround(width * factor)), 1, limit);
    height = std::clamp(static_cast<int>(std::lround(height * factor)), 1, limit);
    return factor;
}

bool parsePictureSize(const std::string& text, PictureSize& size) {
    std::string t;
    for (const char c : text)
        if (c != ' ' && c != '\t')
            t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto whole = [](const std::string& s, int& out) {
        if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::stoi(s);
        return true;
    };
    if (const auto x = t.find('x'); x != std::string::npos) {
        int w = 0, h = 0;
        if (!whole(t.substr(0, x), w) || !whole(t.substr(x + 1), h) || w < 1 || h < 1 ||
            w > 20000 || h > 20000)
            return false;
        size = PictureSize{0, w, h};
        return true;
    }
    if (t.size() > 3 && t.compare(t.size() - 3, 3, "dpi") == 0) t.resize(t.size() - 3);
    std::size_t used = 0;
    double dpi = 0;
    try {
        dpi = std::stod(t, &used);
    } catch (const std::exception&) {
        return false;
    }
    if (used != t.size() || !(dpi >= 10 && dpi <= 2400)) return false;
    size = PictureSize{dpi, 0, 0};
    return true;
}

namespace {

/// A plotted picture's pixels and where the page lies in them.
struct PictureFrame {
    int width = 0, height = 0;
    double perMm = 0;  // pixels per paper millimetre
    double offsetX = 0, offsetY = 0;
};

/// Writes the plot as an SVG picture as it is drawn. Its user units are
/// drawing units, so strokes keep the plot's widths as it is enlarged.
bool writeSvgPlot(const Drawing& drawing, const std::string& path, const Layout& layout,
                  const PlotOptions& options, const PictureFrame& frame, std::string* error) {
    const double unitsPerPx = layout.result.scale / frame.perMm;
    try {
        FileReplacement file(path);
        paint::SvgWriter::Page page;
        page.width = frame.width;
        page.height = frame.height;
        page.viewBox = QRectF(0, 0, frame.width * unitsPerPx, frame.height * unitsPerPx);
        page.resolution = static_cast<int>(std::lround(frame.perMm * 25.4));
        page.title = QString::fromStdString(std::filesystem::path(path).filename().string());
        paint::SvgWriter svg(file, page);
        bool drawn = false;
        {
            QPainter painter(&svg);
            painter.translate(frame.offsetX * unitsPerPx, frame.offsetY * unitsPerPx);
            drawn = paintPlot(painter, drawing, layout, options, layout.result.scale);
        }
        if (!drawn) {
            if (error) *error = kDrawingStopped;
            return false;
        }
        if (!svg.finish(error)) return false;
        file.commit();
        return true;
    } catch (const FileWriteError& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace

bool plotPicture(const Drawing& drawing, const std::string& path, bool svgFile,
                 const PlotOptions& options, const PictureSize& size, PlotResult* result,
                 std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    Layout layout;
    if (!layOut(drawing, options, layout, error)) return false;
    const PlotResult& r = layout.result;
    double perMm = 0;
    int width = 0, height = 0;
    if (size.dpi > 0) {
        perMm = size.dpi / 25.4;
        width = static_cast<int>(std::ceil(r.widthMm * perMm));
        height = static_cast<int>(std::ceil(r.heightMm * perMm));
    } else {
        width = size.width;
        height = size.height;
        perMm = std::min(width / r.widthMm, height / r.heightMm);
    }
    constexpr int kMaxSide = 20000;
    if (!(perMm > 0) || !std::isfinite(perMm) || width < 1 || height < 1 || width > kMaxSide ||
        height > kMaxSide)
        return fail("picture size out of range: " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels (1 to " + std::to_string(kMaxSide) + ")");
    perMm *= fitPictureSide(width, height, size.sideLimit);
    if (!paint::ensureGui()) return fail("no font database for the picture's text");
    // The page centred in the picture when the size's sides are not the paper's.
    const double offsetX = (width - r.widthMm * perMm) / 2;
    const double offsetY = (height - r.heightMm * perMm) / 2;
    if (svgFile) {
        if (!writeSvgPlot(drawing, path, layout, options, {width, height, perMm, offsetX, offsetY},
                          error))
            return false;
        if (result) *result = r;
        return true;
    }
    // A monochrome plot is grey: a quarter of the memory, and written out
    // three times as fast.
    QImage image(width, height,
                 options.monochrome ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull()) return fail("not enough memory for a picture of that size");
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.translate(offsetX, offsetY);
        if (!paintPlot(painter, drawing, layout, options, perMm, false, options.batched))
            return fail(kDrawingStopped);
    }
    QByteArray bytes;
    bool stopped = false;
    if (!paint::encodePng(image, bytes, options.progress, &stopped))
        return fail(stopped ? kDrawingStopped : path + ": cannot encode the picture as PNG");
    if (!writeReplacing(path, bytes, error)) return false;
    if (result) *result = r;
    return true;
}

}  // namespace host
