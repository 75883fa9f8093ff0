// Pictures of a drawing as plotted on white paper, painted with QPainter into
// a QImage (PNG) or a QSvgGenerator (SVG).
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
#include <QSvgGenerator>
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

namespace host {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMaxBlockDepth = 16;
constexpr long kMaxBlockEntitiesDrawn = 1'000'000;

// ---------------------------------------------------------------------------
// Colours

/// RGB of an ACI colour index 1..255; 7 is drawn black on white paper and
/// white on a dark screen.
QColor aciColor(int aci, bool dark = false) {
    static const unsigned kBase[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                       0x0000FF, 0xFF00FF, 0x000000, 0x808080, 0xC0C0C0};
    static const unsigned kGrays[6] = {0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0xFFFFFF};
    aci = std::abs(aci);
    if (dark && (aci == 7 || aci < 1 || aci > 255)) return QColor(255, 255, 255);
    if (aci < 1 || aci > 255) return QColor(0, 0, 0);
    if (aci < 10) return QColor::fromRgb(kBase[aci]);
    if (aci >= 250) return QColor::fromRgb(kGrays[aci - 250]);
    // 10..249: 24 hues 15 degrees apart, each in five shades, full and pale.
    static const double kValue[5] = {255, 165, 127, 76, 38};
    const int hue = (aci - 10) / 10 * 15;
    const int k = aci % 10;
    const double v = kValue[k / 2];
    const double lo = (k % 2) ? v / 2 : 0.0;
    const double h = hue / 60.0;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double rise = lo + (v - lo) * f, fall = lo + (v - lo) * (1 - f);
    double r = 0, g = 0, b = 0;
    switch (sector) {
        case 0:
            r = v, g = rise, b = lo;
            break;
        case 1:
            r = fall, g = v, b = lo;
            break;
        case 2:
            r = lo, g = v, b = rise;
            break;
        case 3:
            r = lo, g = fall, b = v;
            break;
        case 4:
            r = rise, g = lo, b = v;
            break;
        default:
            r = v, g = lo, b = fall;
            break;
    }
    return QColor(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
}

// ---------------------------------------------------------------------------
// Geometry in world space

/// Segments for a curve `lenPx` pixels long, one every 3 pixels, from lo to
/// hi (a curve far larger than any view, or not finite, gets hi or lo).
int curveSegments(double lenPx, int lo, int hi) {
    const double n = std::ceil(lenPx / 3.0);
    if (!(n > lo)) return lo;
    return n < hi ? static_cast<int>(n) : hi;
}

/// Points along an arc from a0 sweeping by `sweep` (negative: clockwise).
void arcPoints(double cx, double cy, double r, double a0, double sweep, double pxPerUnit,
               std::vector<QPointF>& out) {
    const int n = curveSegments(std::fabs(sweep) * r * pxPerUnit, 4, 2000);
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + sweep * i / n;
        out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
}

double ccwSweep(double a0, double a1) {
    double s = std::fmod(a1 - a0, 2 * kPi);
    if (s <= 0) s += 2 * kPi;
    return s;
}

/// Resolved appearance of an entity.
struct Style {
    std::string layer;
    int color = 7;
    std::string linetype = "CONTINUOUS";
    double linetypeScale = 1.0;  // the entity's own
};

/// The drawing scale N of a drawing started at 1:N: the text of the
/// CHANSHU xrecord in the DUZ_DICT dictionary. 0 when there is none.
double drawingScale(const Drawing& d) {
    const auto object = [&d](std::uint64_t h) -> const AcDbObject* {
        auto it = d.objects().find(h);
        return it == d.objects().end() ? nullptr : it->second.get();
    };
    const auto entry = [&](const AcDbObject* dictObject, const char* name) -> const AcDbObject* {
        const auto* dict = dynamic_cast<const AcDbDictionary*>(dictObject);
        if (!dict) return nullptr;
        for (const auto& [key, id] : dict->entries())
            if (equalsNoCase(key, name)) return object(id.handle());
        return nullptr;
    };
    const auto* x = dynamic_cast<const AcDbXrecord*>(
        entry(entry(object(d.namedObjectsHandle()), "DUZ_DICT"), "CHANSHU"));
    if (!x) return 0;
    for (const auto& item : x->items()) {
        double v = 0;
        if (item.kind == XrecordItem::kText)
            v = std::strtod(item.text.c_str(), nullptr);
        else if (item.kind == XrecordItem::kReal)
            v = item.real;
        if (v > 0 && std::isfinite(v)) return v;
    }
    return 0;
}

struct Context {
    QTransform toWorld;  // block space to world
    Style parent;        // what BYBLOCK resolves to
    bool inBlock = false;
    int depth = 0;
};

class Painter {
public:
    /// On paper: the view is given, pens and linetypes are in paper units.
    Painter(const Drawing& d, double width, double height, const paint::PaperView& paper)
        : d_(d), w_(width), h_(height), paper_(&paper) {
        view_ = paper.worldToDevice;
        scale_ = std::sqrt(std::fabs(view_.determinant()));
        any_ = std::isfinite(scale_) && scale_ > 0;
    }

    /// On a screen: the view is given, pens are a pixel wide.
    Painter(const Drawing& d, double width, double height, const paint::ScreenView& screen)
        : d_(d), w_(width), h_(height), dark_(screen.dark) {
        if (const auto lts = d.headerVar("LTSCALE"))
            if (const double* v = std::get_if<double>(&*lts); v && *v > 0 && std::isfinite(*v))
                ltscale_ = *v;
        if (ltscale_ == 1.0)
            if (const double n = drawingScale(d); n > 0) ltscale_ = n;
        view_ = screen.worldToDevice;
        scale_ = std::sqrt(std::fabs(view_.determinant()));
        any_ = std::isfinite(scale_) && scale_ > 0;
        extent_ = screen.extent > 0 ? screen.extent : std::max(w_, h_) / scale_;
        lineWidth_ = 1.0;
    }

    /// The drawing's extents fitted into width x height less the margins.
    Painter(const Drawing& d, double width, double height, double margin, bool extents)
        : d_(d), w_(width), h_(height) {
        if (const auto lts = d.headerVar("LTSCALE"))
            if (const double* v = std::get_if<double>(&*lts); v && *v > 0 && std::isfinite(*v))
                ltscale_ = *v;
        // A drawing started at 1:N whose LTSCALE was left at 1 draws its
        // linetypes N times larger, as it will once LTSCALE is set.
        if (ltscale_ == 1.0)
            if (const double n = drawingScale(d); n > 0) ltscale_ = n;
        // First pass: extents.
        measuring_ = true;
        blockBudget_ = kMaxBlockEntitiesDrawn;
        walk(d.entities(), Context{});
        measuring_ = false;
        if (!any_) return;
        double ew = maxX_ - minX_, eh = maxY_ - minY_;
        if (!std::isfinite(ew) || !std::isfinite(eh)) {
            any_ = false;
            return;
        }
        const double availW = w_ * (1 - 2 * margin), availH = h_ * (1 - 2 * margin);
        if (ew <= 0 && eh <= 0) {
            ew = eh = 1;
        }
        scale_ = std::min(ew > 0 ? availW / ew : 1e300, eh > 0 ? availH / eh : 1e300);
        if (!std::isfinite(scale_) || scale_ <= 0) {
            any_ = false;
            return;
        }
        extent_ = std::max(ew, eh);
        // Halves first: the sum of two coordinates near the largest double
        // overflows.
        double cx = minX_ / 2 + maxX_ / 2, cy = minY_ / 2 + maxY_ / 2;
        if (const auto& v = d.view(); v && !extents && v->height > 0 && v->aspect > 0) {
            // The drawing's active view fills the picture.
            const double vs = std::min(w_ / (v->height * v->aspect), h_ / v->height);
            if (std::isfinite(vs) && vs > 0) {
                scale_ = vs;
                cx = v->centre.x;
                cy = v->centre.y;
            }
        }
        view_ = QTransform(scale_, 0, 0, -scale_, w_ / 2 - cx * scale_, h_ / 2 + cy * scale_);
        lineWidth_ = std::max(1.0, std::min(w_, h_) / 600.0);
    }

    std::optional<paint::Extents> extents() const {
        if (!any_) return std::nullopt;
        return paint::Extents{minX_, minY_, maxX_, maxY_};
    }

    void paint(QPainter& p) {
        p.fillRect(QRectF(0, 0, w_, h_), dark_ ? QColor(33, 40, 48) : QColor(Qt::white));
        if (!any_) return;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        painter_ = &p;
        blockBudget_ = kMaxBlockEntitiesDrawn;
        if (batched_)
            paintBatched();
        else
            walk(d_.entities(), Context{});
        painter_ = nullptr;
    }

    /// Draw lines in runs of one pen (one draw call per run), lines and
    /// circles smaller than a pixel as a dot each, and, when the view shows
    /// a small part of the drawing, only what the spatial index finds there.
    bool batched_ = false;

private:
    /// Paints what the view shows, in the drawing's order.
    void paintBatched() {
        const double margin = 2.0 + maxPenWidth();
        cull_ = QRectF(-margin, -margin, w_ + 2 * margin, h_ + 2 * margin);
        if (!(std::fabs(view_.m13()) + std::fabs(view_.m23()) == 0 && view_.m33() == 1)) {
            batched_ = false;  // a perspective: drawn as the reference draws
            walk(d_.entities(), Context{});
            return;
        }
        const double pixels = std::ceil(w_) * std::ceil(h_);
        if (pixels <= kMaxStampedPixels) {
            stampCols_ = static_cast<int>(std::ceil(w_));
            stampRows_ = static_cast<int>(std::ceil(h_));
            stamps_.assign(static_cast<std::size_t>(pixels), 0);
        }
        const EntityList& all = d_.entities();
        bool invertible = false;
        const QTransform toWorld = view_.inverted(&invertible);
        double bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        const bool bounded = d_.extents(bx0, by0, bx1, by1);
        const QRectF seen = toWorld.mapRect(cull_);
        // A view of most of the drawing goes through every entity; a view
        // of a small part asks the index what is there.
        const double boundsArea = (bx1 - bx0) * (by1 - by0);
        const double overlap =
            std::max(0.0, std::min(bx1, seen.right()) - std::max(bx0, seen.left())) *
            std::max(0.0, std::min(by1, seen.bottom()) - std::max(by0, seen.top()));
        if (!invertible || !bounded || !(boundsArea > 0) || !std::isfinite(boundsArea) ||
            !(overlap < boundsArea / 4)) {
            walk(all, Context{});
        } else {
            std::vector<std::uint64_t> handles =
                d_.entitiesNear(seen.left(), seen.top(), seen.right(), seen.bottom());
            const std::vector<std::uint64_t> loose = d_.entitiesDrawnBeyondBoxes();
            handles.insert(handles.end(), loose.begin(), loose.end());
            std::vector<std::size_t> order;
            order.reserve(handles.size());
            for (const std::uint64_t h : handles)
                if (const std::size_t i = d_.entityIndex(h); i != Drawing::npos) order.push_back(i);
            std::sort(order.begin(), order.end());
            order.erase(std::unique(order.begin(), order.end()), order.end());
            const Context top;
            for (const std::size_t i : order) entity(all[i], top);
        }
        flushBatch();
    }

    double maxPenWidth() const {
        if (!paper_) return lineWidth_;
        double widest = 0;
        for (const double mm : paper_->penMm) widest = std::max(widest, mm);
        return widest * paper_->devicePerMm;
    }

    /// Whether lines of this style draw solid (no dashes that show).
    bool solidLinetype(const Style& s, const Context& ctx, double penWidth) {
        const double det = ctx.inBlock ? ctx.toWorld.determinant() : 1.0;
        if (solidKnown_ && s.linetype == solidName_ && s.linetypeScale == solidScale_ &&
            det == solidDet_ && penWidth == solidPen_)
            return solid_;
        QPen pen;
        pen.setWidthF(penWidth);
        applyLinetype(pen, s.linetype, s.linetypeScale, ctx);
        solidKnown_ = true;
        solidName_ = s.linetype;
        solidScale_ = s.linetypeScale;
        solidDet_ = det;
        solidPen_ = penWidth;
        solid_ = pen.style() == Qt::SolidLine;
        return solid_;
    }

    /// Puts a solid hairline from a to b (block space) into the run of its
    /// pen; false when it must be stroked on its own.
    bool batchLine(const QPointF& a, const QPointF& b, const Style& s, const Context& ctx) {
        const double penWidth = paper_ ? penOnPaper(s.color) : lineWidth_;
        if (!solidLinetype(s, ctx, penWidth)) return false;
        const QTransform toDevice = ctx.inBlock ? ctx.toWorld * view_ : view_;
        const QPointF p = mapAffine(toDevice, a), q = mapAffine(toDevice, b);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(q.x()) ||
            !std::isfinite(q.y()))
            return true;
        if (std::max(p.x(), q.x()) < cull_.left() || std::min(p.x(), q.x()) > cull_.right() ||
            std::max(p.y(), q.y()) < cull_.top() || std::min(p.y(), q.y()) > cull_.bottom())
            return true;  // off the screen
        usePen(rgbOf(s.color), penWidth);
        if (std::fabs(q.x() - p.x()) + std::fabs(q.y() - p.y()) < 1.0) {
            dot((p + q) / 2);
        } else {
            batch_.lines.emplace_back(p, q);
            if (batch_.lines.size() >= kDrawCall) drawRun();
        }
        return true;
    }

    /// Something smaller than a pixel, centred at c (block space): a dot.
    void batchDot(const QPointF& c, const Style& s, const Context& ctx) {
        const double penWidth = paper_ ? penOnPaper(s.color) : lineWidth_;
        const QPointF p = ctx.inBlock ? (ctx.toWorld * view_).map(c) : view_.map(c);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !cull_.contains(p)) return;
        usePen(rgbOf(s.color), penWidth);
        dot(p);
    }

    QRgb rgbOf(int aci) {
        if (aci != lastAci_) {
            lastAci_ = aci;
            lastRgb_ = color(aci).rgb();
        }
        return lastRgb_;
    }

    /// A view or block transform (never a perspective) applied to a point.
    static QPointF mapAffine(const QTransform& t, const QPointF& p) {
        return {t.m11() * p.x() + t.m21() * p.y() + t.dx(),
                t.m12() * p.x() + t.m22() * p.y() + t.dy()};
    }

    void usePen(QRgb rgb, double width) {
        if (batch_.open && batch_.rgb == rgb && batch_.width == width) return;
        flushBatch();
        batch_.open = true;
        batch_.rgb = rgb;
        batch_.width = width;
        batch_.side = std::max(1, static_cast<int>(std::lround(width)));
    }

    /// A square of the pen's width on whole pixels, once per pixel and run.
    void dot(const QPointF& p) {
        const int side = batch_.side;
        // Points are near the screen here: an offset makes truncation floor.
        constexpr double kOffset = 1 << 24;
        const int x = static_cast<int>(p.x() - side / 2.0 + 0.5 + kOffset) - (1 << 24);
        const int y = static_cast<int>(p.y() - side / 2.0 + 0.5 + kOffset) - (1 << 24);
        if (x >= 0 && y >= 0 && x < stampCols_ && y < stampRows_) {
            const std::size_t at =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(stampCols_) +
                static_cast<std::size_t>(x);
            if (stamps_[at] == stamp_) return;
            stamps_[at] = stamp_;
        }
        batch_.dots.emplace_back(x, y, side, side);
        if (batch_.dots.size() >= kDrawCall) drawRun();
    }

    /// Draws what the run of one pen holds: its lines in one call, its dots
    /// in another (without antialiasing, which does not show on a pixel).
    void drawRun() {
        if (!batch_.lines.empty()) {
            QPen pen{QColor::fromRgb(batch_.rgb)};
            pen.setWidthF(batch_.width);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter_->setPen(pen);
            painter_->setBrush(Qt::NoBrush);
            painter_->drawLines(batch_.lines.data(), static_cast<int>(batch_.lines.size()));
            batch_.lines.clear();
        }
        if (!batch_.dots.empty()) {
            const bool smooth = painter_->testRenderHint(QPainter::Antialiasing);
            painter_->setRenderHint(QPainter::Antialiasing, false);
            painter_->setPen(Qt::NoPen);
            painter_->setBrush(QColor::fromRgb(batch_.rgb));
            painter_->drawRects(batch_.dots.data(), static_cast<int>(batch_.dots.size()));
            painter_->setRenderHint(QPainter::Antialiasing, smooth);
            batch_.dots.clear();
        }
    }

    /// Ends the run of one pen.
    void flushBatch() {
        if (!batch_.open) return;
        batch_.open = false;
        drawRun();
        if (++stamp_ == 0) {  // wrapped: forget every pixel
            std::fill(stamps_.begin(), stamps_.end(), std::uint16_t{0});
            stamp_ = 1;
        }
    }

    template <class List>
    void walk(const List& entities, const Context& ctx) {
        for (const auto& e : entities) {
            // Blocks inserting blocks many times over multiply without bound:
            // what they bring in is drawn up to a limit.
            if (ctx.inBlock) {
                if (blockBudget_ == 0) return;
                --blockBudget_;
            }
            entity(e, ctx);
        }
    }

    const Layer* findLayer(const std::string& name) const {
        if (lastLayerKnown_ && name == lastLayerName_) return lastLayer_;
        auto it = layers_.find(name);
        if (it == layers_.end()) it = layers_.emplace(name, d_.findLayer(name)).first;
        lastLayerKnown_ = true;
        lastLayerName_ = name;
        lastLayer_ = it->second;
        return it->second;
    }

    Style resolve(const Entity& e, const Context& ctx, bool& visible) const {
        Style s;
        s.layer = (ctx.inBlock && e.layer == "0") ? ctx.parent.layer : e.layer.str();
        const Layer* layer = findLayer(s.layer);
        const int layerColor = layer ? layer->color : 7;
        visible = layerColor >= 0;
        if (e.color == kColorByLayer)
            s.color = layerColor == 0 ? 7 : std::abs(layerColor);
        else if (e.color == kColorByBlock)
            s.color = ctx.inBlock ? ctx.parent.color : 7;
        else
            s.color = e.color;
        if (equalsNoCase(e.linetype.str(), "BYLAYER") || e.linetype.empty())
            // A layer given ByLayer or ByBlock by its writer is drawn solid.
            s.linetype = layer && !equalsNoCase(layer->linetype, "BYLAYER") &&
                                 !equalsNoCase(layer->linetype, "BYBLOCK")
                             ? layer->linetype
                             : "CONTINUOUS";
        else if (equalsNoCase(e.linetype.str(), "BYBLOCK"))
            s.linetype = ctx.inBlock ? ctx.parent.linetype : "CONTINUOUS";
        else
            s.linetype = e.linetype;
        const double scale = e.linetypeScale();
        s.linetypeScale = scale > 0 && std::isfinite(scale)
                              ? scale * (ctx.inBlock ? ctx.parent.linetypeScale : 1.0)
                              : 1.0;
        return s;
    }

    void entity(const Entity& e, const Context& ctx) {
        if (measuring_) {
            if (const auto* l = std::get_if<LineGeom>(&e.geom)) {  // as stroke() measures
                addPoint(ctx.toWorld.map(QPointF(l->a.x, l->a.y)));
                addPoint(ctx.toWorld.map(QPointF(l->b.x, l->b.y)));
                return;
            }
        }
        bool visible = true;
        if (ctx.inBlock) {
            const Style style = resolve(e, ctx, visible);
            drawVisible(e, style, ctx, visible);
        } else {
            const Style& style = topStyle(e, visible);
            drawVisible(e, style, ctx, visible);
        }
    }

    void drawVisible(const Entity& e, const Style& style, const Context& ctx, bool visible) {
        if (!visible && !measuring_) return;
        if (batched_ && !std::holds_alternative<LineGeom>(e.geom) &&
            !std::holds_alternative<ArcGeom>(e.geom) && !std::holds_alternative<CircleGeom>(e.geom))
            flushBatch();  // what is drawn on its own keeps its place in the order
        visitGeom([&](const auto& g) { draw(g, style, ctx); }, e.geom);
    }

    /// The style of an entity outside blocks. Entities in a row mostly look
    /// alike: the last one's is kept and used again.
    const Style& topStyle(const Entity& e, bool& visible) {
        if (!top_.known || e.color != top_.color || e.linetypeScale() != top_.linetypeScale ||
            e.layer != top_.style.layer || e.linetype != top_.linetype) {
            top_.style = resolve(e, Context{}, top_.visible);
            top_.known = true;
            top_.color = e.color;
            top_.linetypeScale = e.linetypeScale();
            top_.linetype = e.linetype;
        }
        visible = top_.visible;
        return top_.style;
    }

    // Scale of world lengths to pixels, for choosing arc resolution.
    double pxPerUnit(const Context& ctx) const {
        const double det = std::sqrt(std::fabs(ctx.toWorld.determinant()));
        return (measuring_ ? 1.0 : scale_) * std::max(det, 1e-12);
    }

    void addPoint(const QPointF& world) {
        const double x = world.x(), y = world.y();
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        if (!any_) {
            minX_ = maxX_ = x;
            minY_ = maxY_ = y;
            any_ = true;
        } else {
            minX_ = std::min(minX_, x);
            maxX_ = std::max(maxX_, x);
            minY_ = std::min(minY_, y);
            maxY_ = std::max(maxY_, y);
        }
    }

    /// Measures or strokes a polyline given in block space.
    void stroke(const std::vector<QPointF>& pts, bool closed, const Style& s, const Context& ctx,
                double worldWidth = 0) {
        if (pts.size() < 2) return;
        if (measuring_) {
            const double halfW = worldWidth / 2;
            for (const auto& p : pts) {
                const QPointF w = ctx.toWorld.map(p);
                addPoint(w + QPointF(halfW, halfW));
                addPoint(w - QPointF(halfW, halfW));
            }
            return;
        }
        QPen pen(color(s.color));
        const double widthPx = worldWidth * pxPerUnit(ctx);
        const double penWidth = paper_ ? penOnPaper(s.color) : lineWidth_;
        if (worldWidth > 0 && widthPx > penWidth) {
            pen.setWidthF(widthPx);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
        } else {
            pen.setWidthF(penWidth);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            applyLinetype(pen, s.linetype, s.linetypeScale, ctx);
        }
        painter_->setBrush(Qt::NoBrush);
        strokeOnDevice(pts, closed, pen, ctx);
    }

    /// Strokes the polyline on the device in bounded time and memory: points
    /// closer than a tenth of a device unit to the last one drawn are skipped,
    /// and long polylines go out in batches that carry the dash pattern on.
    void strokeOnDevice(const std::vector<QPointF>& pts, bool closed, QPen pen,
                        const Context& ctx) {
        constexpr double kMinStep = 0.1;
        constexpr int kBatch = 4096;
        const QTransform toDevice = ctx.toWorld * view_;
        const std::size_t n = pts.size();
        QPointF last = toDevice.map(pts[0]);
        const QPointF first = last;
        QPainterPath path;
        path.moveTo(last);
        double dashOffset = 0;  // length drawn by earlier batches, in pen widths
        double batchLength = 0;
        const auto flush = [&] {
            pen.setDashOffset(dashOffset);
            painter_->setPen(pen);
            painter_->drawPath(path);
            dashOffset += batchLength / std::max(pen.widthF(), 1e-9);
            batchLength = 0;
            path.clear();
            path.moveTo(last);
        };
        bool batched = false;
        for (std::size_t i = 1; i < n; ++i) {
            const QPointF p = toDevice.map(pts[i]);
            const QPointF step = p - last;
            if (i + 1 < n && std::fabs(step.x()) + std::fabs(step.y()) < kMinStep) continue;
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
            path.lineTo(p);
            batchLength += std::hypot(step.x(), step.y());
            last = p;
            if (path.elementCount() >= kBatch) {
                flush();
                batched = true;
            }
        }
        if (closed) {
            if (batched)
                path.lineTo(first);
            else
                path.closeSubpath();
        }
        if (path.elementCount() > 1) flush();
    }

    /// Dash pattern of a linetype, in pen widths: the pattern as the file
    /// gives it times LTSCALE times the entity's linetype scale. A pattern
    /// too fine to show on the picture is drawn solid.
    void applyLinetype(QPen& pen, const std::string& name, double entityScale,
                       const Context& ctx) const {
        const Linetype* lt = d_.findLinetype(name);
        if (!lt || lt->pattern.size() < 2) return;
        const double k = ltscale_ * entityScale;
        const double length = lt->patternLength() * k;
        if (!(length > 0) || !std::isfinite(length)) return;
        // On paper the same dashes at any scale; elsewhere as the drawing says.
        const double px =
            paper_ ? paper_->linetypeMm * entityScale * paper_->devicePerMm / pen.widthF()
                   : k * pxPerUnit(ctx) / pen.widthF();
        // Qt wants dash, gap, dash, gap...; dots become short dashes.
        QVector<qreal> dashes;
        for (double v : lt->pattern) {
            const bool isDash = v >= 0;
            const double len = std::max(std::fabs(v) * px, isDash ? 0.5 : 1.0);
            const bool dashNext = dashes.size() % 2 == 0;
            if (isDash == dashNext) {
                dashes.push_back(len);
            } else if (dashes.isEmpty()) {  // starts with a gap
                dashes.push_back(0.01);
                dashes.push_back(len);
            } else {  // two dashes or two gaps in a row
                dashes.back() += len;
            }
        }
        if (dashes.size() % 2) dashes.push_back(1.0);
        double total = 0;
        for (double v : dashes) total += v;
        if (total * pen.widthF() < 4.0) return;  // too fine to show: solid
        pen.setDashPattern(dashes);
    }

    void draw(const LineGeom& g, const Style& s, const Context& ctx) {
        if (batched_ && !measuring_ &&
            batchLine(QPointF(g.a.x, g.a.y), QPointF(g.b.x, g.b.y), s, ctx))
            return;
        flushBatch();
        stroke({QPointF(g.a.x, g.a.y), QPointF(g.b.x, g.b.y)}, false, s, ctx);
    }
    /// Whether a circle of radius r draws smaller than a pixel.
    bool belowPixel(double r, const Context& ctx) const {
        return batched_ && !measuring_ && std::fabs(r) * pxPerUnit(ctx) < 0.5;
    }
    void draw(const ArcGeom& g, const Style& s, const Context& ctx) {
        if (belowPixel(g.radius, ctx)) return batchDot(QPointF(g.centre.x, g.centre.y), s, ctx);
        flushBatch();
        std::vector<QPointF> pts;
        arcPoints(g.centre.x, g.centre.y, std::fabs(g.radius), g.startAngle,
                  ccwSweep(g.startAngle, g.endAngle), pxPerUnit(ctx), pts);
        stroke(pts, false, s, ctx);
    }
    void draw(const CircleGeom& g, const Style& s, const Context& ctx) {
        if (belowPixel(g.radius, ctx)) return batchDot(QPointF(g.centre.x, g.centre.y), s, ctx);
        flushBatch();
        std::vector<QPointF> pts;
        arcPoints(g.centre.x, g.centre.y, std::fabs(g.radius), 0, 2 * kPi, pxPerUnit(ctx), pts);
        stroke(pts, true, s, ctx);
    }
    void polylinePoints(const std::vector<PolyVertex>& v, bool closed, const Context& ctx,
                        std::vector<QPointF>& pts) {
        const std::size_t n = v.size();
        const std::size_t segments = closed ? n : n - 1;
        pts.emplace_back(v[0].x, v[0].y);
        for (std::size_t i = 0; i < segments && n >= 2; ++i) {
            const PolyVertex& a = v[i];
            const PolyVertex& b = v[(i + 1) % n];
            dxf::BulgeArc arc;
            if (dxf::bulgeToArc(a.x, a.y, b.x, b.y, a.bulge, arc)) {
                const double sweep = arc.ccw ? ccwSweep(arc.startAngle, arc.endAngle)
                                             : -ccwSweep(arc.endAngle, arc.startAngle);
                std::vector<QPointF> arcPts;
                arcPoints(arc.cx, arc.cy, arc.radius, arc.startAngle, sweep, pxPerUnit(ctx),
                          arcPts);
                pts.insert(pts.end(), arcPts.begin() + 1, arcPts.end());
            } else {
                pts.emplace_back(b.x, b.y);
            }
        }
    }
    void draw(const LwPolylineGeom& g, const Style& s, const Context& ctx) {
        if (g.vertices.empty()) return;
        std::vector<QPointF> pts;
        polylinePoints(g.vertices, g.closed, ctx, pts);
        if (pts.size() == 1) pts.push_back(pts[0]);
        stroke(pts, g.closed, s, ctx, std::fabs(g.constantWidth));
    }
    void draw(const HatchGeom& g, const Style& s, const Context& ctx) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (const auto& loop : g.loops) {
            std::vector<QPointF> pts;
            for (const auto& edge : loop) {
                if (const auto* l = std::get_if<HatchLineEdge>(&edge)) {
                    pts.emplace_back(l->a.x, l->a.y);
                    pts.emplace_back(l->b.x, l->b.y);
                } else {
                    const auto& a = std::get<HatchArcEdge>(edge);
                    const double sweep = a.counterClockwise ? ccwSweep(a.startAngle, a.endAngle)
                                                            : -ccwSweep(a.endAngle, a.startAngle);
                    arcPoints(a.centre.x, a.centre.y, std::fabs(a.radius), a.startAngle, sweep,
                              pxPerUnit(ctx), pts);
                }
            }
            if (pts.size() < 3) continue;
            if (measuring_) {
                for (const auto& p : pts) addPoint(ctx.toWorld.map(p));
                continue;
            }
            path.moveTo(view_.map(ctx.toWorld.map(pts[0])));
            for (std::size_t i = 1; i < pts.size(); ++i)
                path.lineTo(view_.map(ctx.toWorld.map(pts[i])));
            path.closeSubpath();
        }
        if (measuring_ || path.isEmpty()) return;
        const QColor c = color(s.color);
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(g.solid ? QBrush(c) : QBrush(c, Qt::BDiagPattern));
        painter_->drawPath(path);
    }

    void draw(const TextGeom& g, const Style& s, const Context& ctx) {
        drawText(text::layoutText(d_, g), s, ctx);
    }

    /// Measures or paints laid-out text: each piece in its font through the
    /// text's placement, the block's transform and the view.
    void drawText(const text::Layout& layout, const Style& s, const Context& ctx) {
        if (layout.pieces.empty()) return;
        const QTransform toWorld = layout.place * ctx.toWorld;
        if (measuring_) {
            const QRectF& b = layout.box;
            for (const QPointF& corner :
                 {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
                addPoint(toWorld.map(corner));
            return;
        }
        if (!fontsAvailable_) return;
        const QTransform toDevice = toWorld * view_;
        for (const auto& piece : layout.pieces) {
            const QTransform t = piece.toText * toDevice;
            // Text less than a device unit tall is not drawn; nor is text
            // whose transform has no size or overflows.
            const double em = std::sqrt(std::fabs(t.determinant())) * piece.font.pixelSize();
            if (!(em >= 1.4) || !std::isfinite(em) || em > 1e5) continue;
            painter_->save();
            painter_->setTransform(t, true);
            painter_->setFont(piece.font);
            painter_->setPen(color(piece.color >= 0 ? piece.color : s.color));
            painter_->drawText(QPointF(0, 0), piece.text);
            painter_->restore();
        }
    }

    void draw(const InsertGeom& g, const Style& s, const Context& ctx) {
        if (ctx.depth >= kMaxBlockDepth) return;  // a block that contains itself
        const Block* b = d_.findBlock(g.block);
        if (!b) return;
        QTransform local;
        local.translate(g.position.x, g.position.y);
        local.rotateRadians(g.rotation);
        local.scale(g.xScale, g.yScale);
        local.translate(-b->base.x, -b->base.y);
        Context inner;
        inner.toWorld = local * ctx.toWorld;
        inner.parent = s;
        inner.inBlock = true;
        inner.depth = ctx.depth + 1;
        walk(b->entities, inner);
        flushBatch();
        // Attributes stand where the file puts them, outside the block.
        for (const auto& a : g.attribs) {
            if (a.flags & 1) continue;  // invisible
            Style as = s;
            if (a.color != kColorByLayer && a.color != kColorByBlock) as.color = a.color;
            draw(a.text, as, ctx);
        }
    }

    // --- kinds kept as their group codes -----------------------------------

    /// Points of a kept entity: each x code with its y code (x + 10).
    static std::vector<QPointF> keptPoints(const KeptGeom& g, int xCode) {
        std::vector<QPointF> pts;
        for (std::size_t i = 0; i < g.pairs.size(); ++i) {
            const auto& p = g.pairs[i];
            if (p.code == 0) break;
            if (p.code != xCode) continue;
            const double x = std::strtod(p.value.c_str(), nullptr);
            double y = 0;
            if (i + 1 < g.pairs.size() && g.pairs[i + 1].code == xCode + 10)
                y = std::strtod(g.pairs[i + 1].value.c_str(), nullptr);
            pts.emplace_back(x, y);
        }
        return pts;
    }

    void draw(const KeptGeom& g, const Style& s, const Context& ctx) {
        const std::string& k = g.kind;
        if (k == "POINT") {
            const QPointF p(g.real(10), g.real(20));
            const double r = 0.5 / std::max(pxPerUnit(ctx), 1e-12);  // a dot of a pixel
            stroke({p - QPointF(r, 0), p + QPointF(r, 0)}, false, s, ctx);
        } else if (k == "SOLID" || k == "TRACE") {
            // Corners 1, 2, 4, 3 in that order around.
            const double x3 = g.real(13, g.real(12)), y3 = g.real(23, g.real(22));
            std::vector<QPointF> pts{{g.real(10), g.real(20)},
                                     {g.real(11), g.real(21)},
                                     {x3, y3},
                                     {g.real(12), g.real(22)}};
            fill(pts, s, ctx);
        } else if (k == "ELLIPSE") {
            const double cx = g.real(10), cy = g.real(20), mx = g.real(11), my = g.real(21);
            const double ratio = g.real(40, 1.0);
            const double t0 = g.real(41, 0.0), t1 = g.real(42, 2 * kPi);
            const double major = std::hypot(mx, my);
            if (!(major > 0) || !std::isfinite(major)) return;
            const double rot = std::atan2(my, mx);
            double sweep = std::fmod(t1 - t0, 2 * kPi);
            if (sweep <= 1e-12) sweep += 2 * kPi;
            const int n = curveSegments(sweep * major * pxPerUnit(ctx), 8, 2000);
            std::vector<QPointF> pts;
            for (int i = 0; i <= n; ++i) {
                const double t = t0 + sweep * i / n;
                const double x = major * std::cos(t), y = major * ratio * std::sin(t);
                pts.emplace_back(cx + x * std::cos(rot) - y * std::sin(rot),
                                 cy + x * std::sin(rot) + y * std::cos(rot));
            }
            stroke(pts, false, s, ctx);
        } else if (k == "SPLINE") {
            // Through the fit points where the file has them, else along
            // the control polygon.
            std::vector<QPointF> pts = keptPoints(g, 11);
            if (pts.size() < 2) pts = keptPoints(g, 10);
            stroke(pts, false, s, ctx);
        } else if (k == "LEADER") {
            stroke(keptPoints(g, 10), false, s, ctx);
        } else if (k == "DIMENSION") {
            // Drawn by its block, which holds the lines, arrows and text.
            const std::string* block = g.find(2);
            if (!block || block->empty()) return;
            InsertGeom ins;
            ins.block = *block;
            const Block* b = d_.findBlock(*block);
            if (b) ins.position = b->base;
            draw(ins, s, ctx);
        } else if (k == "MTEXT") {
            drawText(text::layoutMtext(d_, g), s, ctx);
        }
    }

    void fill(const std::vector<QPointF>& pts, const Style& s, const Context& ctx) {
        if (measuring_) {
            for (const auto& p : pts) addPoint(ctx.toWorld.map(p));
            return;
        }
        QPainterPath path;
        path.moveTo(view_.map(ctx.toWorld.map(pts[0])));
        for (std::size_t i = 1; i < pts.size(); ++i)
            path.lineTo(view_.map(ctx.toWorld.map(pts[i])));
        path.closeSubpath();
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(QBrush(aciColor(s.color)));
        painter_->drawPath(path);
    }

    QColor color(int aci) const {
        return paper_ && paper_->monochrome ? QColor(Qt::black) : aciColor(aci, dark_);
    }
    double penOnPaper(int aci) const {
        const double mm = aci >= 1 && aci <= 255 ? paper_->penMm[static_cast<std::size_t>(aci)]
                                                 : paper_->penMm[7];
        return std::max(mm, 0.0) * paper_->devicePerMm;
    }

    const Drawing& d_;
    double w_, h_;
    const paint::PaperView* paper_ = nullptr;
    bool dark_ = false;
    double ltscale_ = 1.0;
    bool measuring_ = false;
    bool any_ = false;
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    double scale_ = 1.0;
    double extent_ = 1.0;
    double lineWidth_ = 1.0;
    QTransform view_;
    QPainter* painter_ = nullptr;
    mutable std::unordered_map<std::string, const Layer*> layers_;
    mutable bool lastLayerKnown_ = false;
    mutable std::string lastLayerName_;
    mutable const Layer* lastLayer_ = nullptr;
    long blockBudget_ = 0;

    // Batched drawing: the open run of one pen, the device area kept, and
    // the pixels that have a dot in this run.
    static constexpr std::size_t kDrawCall = 1 << 16;  // lines or dots a call
    static constexpr double kMaxStampedPixels = 64.0 * 1024 * 1024;
    struct Batch {
        bool open = false;
        QRgb rgb = 0;
        double width = 1.0;
        std::vector<QLineF> lines;
        std::vector<QRect> dots;
        int side = 1;  // of a dot, in pixels
    } batch_;
    int stampCols_ = 0, stampRows_ = 0;  // 0: no pixel is remembered
    QRectF cull_;
    std::vector<std::uint16_t> stamps_;
    std::uint16_t stamp_ = 1;
    bool solidKnown_ = false, solid_ = true;
    int lastAci_ = -1;
    QRgb lastRgb_ = 0;
    struct TopStyle {
        bool known = false;
        bool visible = true;
        int color = 0;
        double linetypeScale = 1.0;
        std::string linetype;  // as the entity gives it
        Style style;
    } top_;
    std::string solidName_;
    double solidScale_ = 1.0, solidDet_ = 1.0, solidPen_ = 1.0;

public:
    bool fontsAvailable_ = true;
};

}  // namespace

namespace paint {
void paintOnPaper(QPainter& painter, const Drawing& drawing, double width, double height,
                  const PaperView& view) {
    Painter p(drawing, width, height, view);
    p.fontsAvailable_ = ensureGui();
    p.paint(painter);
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
        QPainter p(&image);
        painter.paint(p);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        if (error) *error = path + ": cannot encode the picture as PNG";
        return false;
    }
    return writeFile(path, bytes, error);
}

bool renderSvg(const Drawing& drawing, const std::string& path, const RenderOptions& options,
               std::string* error) {
    if (badSize(options, error)) return false;
    const bool fonts = ensureGui();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(options.width, options.height));
        svg.setViewBox(QRect(0, 0, options.width, options.height));
        svg.setTitle(QString::fromUtf8(std::filesystem::path(path).filename().string().c_str()));
        Painter painter(drawing, options.width, options.height, options.marginFraction,
                        options.extents);
        painter.fontsAvailable_ = fonts;
        QPainter p(&svg);
        painter.paint(p);
    }
    return writeFile(path, bytes, error);
}

}  // namespace host
