// Pictures of a drawing as plotted on white paper, painted with QPainter into
// a QImage (PNG) or onto an SVG file as it is drawn.
#include "acpictures/render.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <unordered_map>

#include "acdialog/file_replace.h"
#include "acdrawing/dxf_geom.h"
#include "acpictures/paint.h"
#include "acpictures/text_layout.h"
#include "painter.h"
#include "png_output.h"
#include "svg_output.h"

namespace host {

using pictures::Painter;

namespace paint {
bool paintOnPaper(QPainter& painter, const Drawing& drawing, double width, double height,
                  const PaperView& view) {
    Painter p(drawing, width, height, view);
    p.fontsAvailable_ = ensureGui();
    p.batched_ = view.batched;
    p.progress_ = view.progress;
    p.paint(painter);
    return !p.stopped();
}

void paintOnScreen(QPainter& painter, const Drawing& drawing, double width, double height,
                   const ScreenView& view) {
    Painter p(drawing, width, height, view);
    p.fontsAvailable_ = ensureGui();
    p.batched_ = view.batched;
    p.paint(painter);
}

std::optional<Extents> drawingExtents(const Drawing& drawing) {
    return Painter(drawing, 1000, 1000, 0, true).extents();
}

/// Text needs Qt's font database, which needs a QGuiApplication. Programs
/// that have none get one here, on the offscreen platform unless told else.
bool ensureGui() {
    if (QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    static int argc = 1;
    static char name[] = "kelda-render";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static std::unique_ptr<QGuiApplication> app(new QGuiApplication(argc, argv));
    return true;
}
}  // namespace paint

namespace {
using paint::ensureGui;

// Pictures replace the previous one as a whole, as drawings do.
bool writeFile(const std::string& path, const QByteArray& bytes, std::string* error) {
    return replaceFileContents(path, bytes.constData(), static_cast<std::size_t>(bytes.size()),
                               error);
}

bool badSize(const RenderOptions& o, std::string* error) {
    if (o.width < 1 || o.height < 1 || o.width > 20000 || o.height > 20000 ||
        !(o.marginFraction >= 0) || o.marginFraction >= 0.5) {
        if (error) *error = "picture size or margin out of range";
        return true;
    }
    return false;
}

}  // namespace

bool shownExtents(const Drawing& drawing, double& minX, double& minY, double& maxX, double& maxY) {
    // The drawing's own extents are exact but hold an insert as its point;
    // what inserted blocks bring in is measured as they are painted.
    bool any = drawing.extents(minX, minY, maxX, maxY);
    const bool inserts = std::any_of(drawing.entities().begin(), drawing.entities().end(),
                                     [](const Entity& e) { return holds<InsertGeom>(e.geom); });
    if (!inserts) return any;
    const auto e = paint::drawingExtents(drawing);
    if (!e) return any;
    if (!any) {
        minX = e->minX, minY = e->minY, maxX = e->maxX, maxY = e->maxY;
        return true;
    }
    minX = std::min(minX, e->minX);
    minY = std::min(minY, e->minY);
    maxX = std::max(maxX, e->maxX);
    maxY = std::max(maxY, e->maxY);
    return true;
}

bool renderPng(const Drawing& drawing, const std::string& path, const RenderOptions& options,
               std::string* error) {
    if (badSize(options, error)) return false;
    const bool fonts = ensureGui();
    QImage image(options.width, options.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        Painter painter(drawing, options.width, options.height, options.marginFraction,
                        options.extents);
        painter.fontsAvailable_ = fonts;
        painter.batched_ = options.batched;
        painter.progress_ = options.progress;
        QPainter p(&image);
        painter.paint(p);
        if (painter.stopped()) {
            if (error) *error = kDrawingStopped;
            return false;
        }
    }
    QByteArray bytes;
    bool stopped = false;
    if (!paint::encodePng(image, bytes, options.progress, &stopped)) {
        if (error) *error = stopped ? kDrawingStopped : path + ": cannot encode the picture as PNG";
        return false;
    }
    return writeFile(path, bytes, error);
}

bool renderSvg(const Drawing& drawing, const std::string& path, const RenderOptions& options,
               std::string* error) {
    if (badSize(options, error)) return false;
    const bool fonts = ensureGui();
    try {
        FileReplacement file(path);
        paint::SvgWriter::Page page;
        page.width = options.width;
        page.height = options.height;
        page.viewBox = QRectF(0, 0, options.width, options.height);
        page.title = QString::fromStdString(std::filesystem::path(path).filename().string());
        paint::SvgWriter svg(file, page);
        Painter painter(drawing, options.width, options.height, options.marginFraction,
                        options.extents);
        painter.fontsAvailable_ = fonts;
        painter.progress_ = options.progress;
        {
            QPainter p(&svg);
            painter.paint(p);
        }
        if (painter.stopped()) {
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

}  // namespace host