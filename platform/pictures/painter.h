// What paints a drawing: the painter that walks its entities and draws each
// kind (painter.cpp, painter_entities.cpp), and its colours and styles.
#pragma once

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

namespace host::pictures {

constexpr double kPi = std::numbers::pi;
constexpr int kMaxBlockDepth = 16;
constexpr long kMaxBlockEntitiesDrawn = 1'000'000;

/// Resolved appearance of an entity.
struct Style {
    std::string layer;
    int color = 7;
    std::string linetype = "CONTINUOUS";
    double linetypeScale = 1.0;  // the entity's own
};

struct Context {
    QTransform toWorld;  // block space to world
    Style parent;        // what BYBLOCK resolves to
    bool inBlock = false;
    int depth = 0;
};

/// RGB of an ACI colour index 1..255; 7 is drawn black on white paper and
/// white on a dark screen.
QColor aciColor(int aci, bool dark = false);

/// Segments for a curve `lenPx` pixels long, one every 3 pixels, from lo to
/// hi (a curve far larger than any view, or not finite, gets hi or lo).
int curveSegments(double lenPx, int lo, int hi);

/// Points along an arc from a0 sweeping by `sweep` (negative: clockwise).
void arcPoints(double cx, double cy, double r, double a0, double sweep, double pxPerUnit,
               std::vector<QPointF>& out);

double ccwSweep(double a0, double a1);

/// The drawing scale N of a drawing started at 1:N: the text of the
/// CHANSHU xrecord in the DUZ_DICT dictionary. 0 when there is none.
double drawingScale(const Drawing& d);

class Painter {
public:
    /// On paper: the view is given, pens and linetypes are in paper units.
    Painter(const Drawing& d, double width, double height, const paint::PaperView& paper);

    /// On a screen: the view is given, pens are a pixel wide.
    Painter(const Drawing& d, double width, double height, const paint::ScreenView& screen);

    /// The drawing's extents fitted into width x height less the margins.
    Painter(const Drawing& d, double width, double height, double margin, bool extents);

    std::optional<paint::Extents> extents() const;

    void paint(QPainter& p);

    /// Draw lines in runs of one pen (one draw call per run), lines and
    /// circles smaller than a pixel as a dot each, and, when the view shows
    /// a small part of the drawing, only what the spatial index finds there.
    bool batched_ = false;

    /// Told every few entities of the drawing how far the painting has
    /// come; false stops it (stopped() says so).
    DrawProgress progress_;
    bool stopped() const { return stopped_; }

private:
    /// Tells progress_ how far the walk has come; false when it stops it.
    bool reportProgress();
    /// Paints what the view shows, in the drawing's order.
    void paintBatched();

    double maxPenWidth() const;

    /// Whether lines of this style draw solid (no dashes that show).
    bool solidLinetype(const Style& s, const Context& ctx, double penWidth);

    /// Puts a solid hairline from a to b (block space) into the run of its
    /// pen; false when it must be stroked on its own.
    bool batchLine(const QPointF& a, const QPointF& b, const Style& s, const Context& ctx);

    /// Something smaller than a pixel, centred at c (block space): a dot.
    void batchDot(const QPointF& c, const Style& s, const Context& ctx);

    QRgb rgbOf(int aci);

    /// A view or block transform (never a perspective) applied to a point.
    static QPointF mapAffine(const QTransform& t, const QPointF& p);
    /// Device units per drawing unit by which curves are divided into
    /// segments: on a paper view finer than it needs, as on one of its
    /// curve units.
    double curvePxPerUnit(const Context& ctx) const {
        return paper_ ? pxPerUnit(ctx) * paper_->curveScale : pxPerUnit(ctx);
    }
    /// A device point as it is drawn: rounded to whole units where the
    /// paper view asks for it.
    QPointF onDevice(const QPointF& p) const {
        return paper_ && paper_->wholeUnits ? QPointF(std::round(p.x()), std::round(p.y())) : p;
    }

    void usePen(QRgb rgb, double width);

    /// A square of the pen's width on whole pixels, once per pixel and run.
    void dot(const QPointF& p);

    /// Draws what the run of one pen holds: its lines in one call, its dots
    /// in another (without antialiasing, which does not show on a pixel).
    void drawRun();

    /// Ends the run of one pen.
    void flushBatch();

    template <class List>
    void walk(const List& entities, const Context& ctx);

    const Layer* findLayer(const std::string& name) const;

    Style resolve(const Entity& e, const Context& ctx, bool& visible) const;

    void entity(const Entity& e, const Context& ctx);

    void drawVisible(const Entity& e, const Style& style, const Context& ctx, bool visible);

    /// The style of an entity outside blocks. Entities in a row mostly look
    /// alike: the last one's is kept and used again.
    const Style& topStyle(const Entity& e, bool& visible);

    // Scale of world lengths to pixels, for choosing arc resolution.
    double pxPerUnit(const Context& ctx) const;

    void addPoint(const QPointF& world);

    /// Measures or strokes a polyline given in block space.
    void stroke(const std::vector<QPointF>& pts, bool closed, const Style& s, const Context& ctx,
                double worldWidth = 0);

    /// Strokes the polyline on the device in bounded time and memory: points
    /// closer than a tenth of a device unit to the last one drawn are skipped,
    /// and long polylines go out in batches that carry the dash pattern on.
    void strokeOnDevice(const std::vector<QPointF>& pts, bool closed, QPen pen, const Context& ctx);

    /// Dash pattern of a linetype, in pen widths: the pattern as the file
    /// gives it times LTSCALE times the entity's linetype scale. A pattern
    /// too fine to show on the picture is drawn solid.
    void applyLinetype(QPen& pen, const std::string& name, double entityScale,
                       const Context& ctx) const;

    void draw(const LineGeom& g, const Style& s, const Context& ctx);
    /// Whether a circle of radius r draws smaller than a pixel.
    bool belowPixel(double r, const Context& ctx) const;
    void draw(const ArcGeom& g, const Style& s, const Context& ctx);
    void draw(const CircleGeom& g, const Style& s, const Context& ctx);
    void polylinePoints(const std::vector<PolyVertex>& v, bool closed, const Context& ctx,
                        std::vector<QPointF>& pts);
    void draw(const LwPolylineGeom& g, const Style& s, const Context& ctx);
    void draw(const HatchGeom& g, const Style& s, const Context& ctx);

    void draw(const TextGeom& g, const Style& s, const Context& ctx);

    /// Measures or paints laid-out text: each piece in its font through the
    /// text's placement, the block's transform and the view.
    void drawText(const text::Layout& layout, const Style& s, const Context& ctx);

    void draw(const InsertGeom& g, const Style& s, const Context& ctx);

    // --- kinds kept as their group codes -----------------------------------

    /// Points of a kept entity: each x code with its y code (x + 10).
    static std::vector<QPointF> keptPoints(const KeptGeom& g, int xCode);

    void draw(const KeptGeom& g, const Style& s, const Context& ctx);
    void leaderArrow(const Entity& e, const KeptGeom& g, const Style& s, const Context& ctx);

    void fill(const std::vector<QPointF>& pts, const Style& s, const Context& ctx);

    QColor color(int aci) const;
    double penOnPaper(int aci) const;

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
    std::size_t walked_ = 0;  // entities of the drawing reached
    bool stopped_ = false;

    // Batched drawing: the open run of one pen, the device area kept, and
    // the pixels that have a dot in this run.
    static constexpr std::size_t kDrawCall = 1 << 16;  // lines or dots a call
    /// Lines a call while progress is told: drawn soon after they are
    /// reached, so that the progress is what was drawn.
    static constexpr std::size_t kDrawCallTold = 1 << 10;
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

template <class List>
inline void Painter::walk(const List& entities, const Context& ctx) {
    for (const auto& e : entities) {
        // Blocks inserting blocks many times over multiply without bound:
        // what they bring in is drawn up to a limit.
        if (ctx.inBlock) {
            if (blockBudget_ == 0) return;
            --blockBudget_;
        } else if (progress_ && ++walked_ % 64 == 0 && !reportProgress()) {
            return;
        }
        entity(e, ctx);
    }
}

// What every stroke and dot goes through, kept where the callers can
// inline it.
inline void Painter::addPoint(const QPointF& world) {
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

/// Puts a solid hairline from a to b (block space) into the run of its
/// pen; false when it must be stroked on its own.
inline bool Painter::batchLine(const QPointF& a, const QPointF& b, const Style& s,
                               const Context& ctx) {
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
        if (batch_.lines.size() >= (progress_ ? kDrawCallTold : kDrawCall)) drawRun();
    }
    return true;
}

/// Something smaller than a pixel, centred at c (block space): a dot.
inline void Painter::batchDot(const QPointF& c, const Style& s, const Context& ctx) {
    const double penWidth = paper_ ? penOnPaper(s.color) : lineWidth_;
    const QPointF p = ctx.inBlock ? (ctx.toWorld * view_).map(c) : view_.map(c);
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !cull_.contains(p)) return;
    usePen(rgbOf(s.color), penWidth);
    dot(p);
}

/// A view or block transform (never a perspective) applied to a point.
inline QPointF Painter::mapAffine(const QTransform& t, const QPointF& p) {
    return {t.m11() * p.x() + t.m21() * p.y() + t.dx(), t.m12() * p.x() + t.m22() * p.y() + t.dy()};
}

inline double Painter::pxPerUnit(const Context& ctx) const {
    const double det = std::sqrt(std::fabs(ctx.toWorld.determinant()));
    return (measuring_ ? 1.0 : scale_) * std::max(det, 1e-12);
}

inline QRgb Painter::rgbOf(int aci) {
    if (aci != lastAci_) {
        lastAci_ = aci;
        lastRgb_ = color(aci).rgb();
    }
    return lastRgb_;
}

}  // namespace host::pictures
