// How the painter draws each kind of entity: the strokes, dots and fills,
// gathered in batches of one pen where it can.
#include "acdrawing/annotation_links.h"
#include "painter.h"

namespace host::pictures {

/// Measures or strokes a polyline given in block space.
void Painter::stroke(const std::vector<QPointF>& pts, bool closed, const Style& s,
                     const Context& ctx, double worldWidth) {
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
void Painter::strokeOnDevice(const std::vector<QPointF>& pts, bool closed, QPen pen,
                             const Context& ctx) {
    constexpr double kMinStep = 0.1;
    constexpr int kBatch = 4096;
    const QTransform toDevice = ctx.toWorld * view_;
    const std::size_t n = pts.size();
    QPointF last = onDevice(toDevice.map(pts[0]));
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
        const QPointF p = onDevice(toDevice.map(pts[i]));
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
void Painter::applyLinetype(QPen& pen, const std::string& name, double entityScale,
                            const Context& ctx) const {
    const Linetype* lt = d_.findLinetype(name);
    if (!lt || lt->pattern.size() < 2) return;
    const double k = ltscale_ * entityScale;
    const double length = lt->patternLength() * k;
    if (!(length > 0) || !std::isfinite(length)) return;
    // On paper the same dashes at any scale; elsewhere as the drawing says.
    const double px = paper_ ? paper_->linetypeMm * entityScale * paper_->devicePerMm / pen.widthF()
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

void Painter::polylinePoints(const std::vector<PolyVertex>& v, bool closed, const Context& ctx,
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
            arcPoints(arc.cx, arc.cy, arc.radius, arc.startAngle, sweep, curvePxPerUnit(ctx),
                      arcPts);
            pts.insert(pts.end(), arcPts.begin() + 1, arcPts.end());
        } else {
            pts.emplace_back(b.x, b.y);
        }
    }
}

void Painter::usePen(QRgb rgb, double width) {
    if (batch_.open && batch_.rgb == rgb && batch_.width == width) return;
    flushBatch();
    batch_.open = true;
    batch_.rgb = rgb;
    batch_.width = width;
    batch_.side = std::max(1, static_cast<int>(std::lround(width)));
}

/// A square of the pen's width on whole pixels, once per pixel and run.
void Painter::dot(const QPointF& p) {
    const int side = batch_.side;
    // Points are near the screen here: an offset makes truncation floor.
    constexpr double kOffset = 1 << 24;
    const int x = static_cast<int>(p.x() - side / 2.0 + 0.5 + kOffset) - (1 << 24);
    const int y = static_cast<int>(p.y() - side / 2.0 + 0.5 + kOffset) - (1 << 24);
    if (x >= 0 && y >= 0 && x < stampCols_ && y < stampRows_) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(stampCols_) +
                               static_cast<std::size_t>(x);
        if (stamps_[at] == stamp_) return;
        stamps_[at] = stamp_;
    }
    batch_.dots.emplace_back(x, y, side, side);
    if (batch_.dots.size() >= kDrawCall) drawRun();
}

/// Draws what the run of one pen holds: its lines in one call, its dots
/// in another (without antialiasing, which does not show on a pixel).
void Painter::drawRun() {
    if (!batch_.lines.empty()) {
        QPen pen{QColor::fromRgb(batch_.rgb)};
        pen.setWidthF(batch_.width);
        // A pen wider than a pixel with round caps goes through Qt's
        // general stroker, every line outlined and filled as a shape; with
        // square ones Qt rasterises each line as it is (a tenth of the
        // time). On a line a few pixels wide the two ends look alike; a
        // pixel-wide pen is drawn as the window draws it.
        pen.setCapStyle(batch_.width > 1 ? Qt::SquareCap : Qt::RoundCap);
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
void Painter::flushBatch() {
    if (!batch_.open) return;
    batch_.open = false;
    drawRun();
    if (++stamp_ == 0) {  // wrapped: forget every pixel
        std::fill(stamps_.begin(), stamps_.end(), std::uint16_t{0});
        stamp_ = 1;
    }
}

/// Whether lines of this style draw solid (no dashes that show).
bool Painter::solidLinetype(const Style& s, const Context& ctx, double penWidth) {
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

void Painter::draw(const LineGeom& g, const Style& s, const Context& ctx) {
    if (batched_ && !measuring_ && batchLine(QPointF(g.a.x, g.a.y), QPointF(g.b.x, g.b.y), s, ctx))
        return;
    flushBatch();
    stroke({QPointF(g.a.x, g.a.y), QPointF(g.b.x, g.b.y)}, false, s, ctx);
}

/// Whether a circle of radius r draws smaller than a pixel.
bool Painter::belowPixel(double r, const Context& ctx) const {
    return batched_ && !measuring_ && std::fabs(r) * pxPerUnit(ctx) < 0.5;
}

void Painter::draw(const ArcGeom& g, const Style& s, const Context& ctx) {
    if (belowPixel(g.radius, ctx)) return batchDot(QPointF(g.centre.x, g.centre.y), s, ctx);
    flushBatch();
    std::vector<QPointF> pts;
    arcPoints(g.centre.x, g.centre.y, std::fabs(g.radius), g.startAngle,
              ccwSweep(g.startAngle, g.endAngle), curvePxPerUnit(ctx), pts);
    stroke(pts, false, s, ctx);
}

void Painter::draw(const CircleGeom& g, const Style& s, const Context& ctx) {
    if (belowPixel(g.radius, ctx)) return batchDot(QPointF(g.centre.x, g.centre.y), s, ctx);
    flushBatch();
    std::vector<QPointF> pts;
    arcPoints(g.centre.x, g.centre.y, std::fabs(g.radius), 0, 2 * kPi, curvePxPerUnit(ctx), pts);
    stroke(pts, true, s, ctx);
}

void Painter::draw(const LwPolylineGeom& g, const Style& s, const Context& ctx) {
    if (g.vertices.empty()) return;
    std::vector<QPointF> pts;
    polylinePoints(g.vertices, g.closed, ctx, pts);
    if (pts.size() == 1) pts.push_back(pts[0]);
    stroke(pts, g.closed, s, ctx, std::fabs(g.constantWidth));
}

void Painter::draw(const HatchGeom& g, const Style& s, const Context& ctx) {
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
                          curvePxPerUnit(ctx), pts);
            }
        }
        if (pts.size() < 3) continue;
        if (measuring_) {
            for (const auto& p : pts) addPoint(ctx.toWorld.map(p));
            continue;
        }
        path.moveTo(onDevice(view_.map(ctx.toWorld.map(pts[0]))));
        for (std::size_t i = 1; i < pts.size(); ++i)
            path.lineTo(onDevice(view_.map(ctx.toWorld.map(pts[i]))));
        path.closeSubpath();
    }
    if (measuring_ || path.isEmpty()) return;
    const QColor c = color(s.color);
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(g.solid ? QBrush(c) : QBrush(c, Qt::BDiagPattern));
    painter_->drawPath(path);
}

void Painter::draw(const TextGeom& g, const Style& s, const Context& ctx) {
    drawText(text::layoutText(d_, g), s, ctx);
}

/// Measures or paints laid-out text: each piece in its font through the
/// text's placement, the block's transform and the view.
void Painter::drawText(const text::Layout& layout, const Style& s, const Context& ctx) {
    if (layout.pieces.empty()) return;
    const QTransform toWorld = layout.place * ctx.toWorld;
    if (measuring_) {
        const QRectF& b = layout.box;
        for (const QPointF& corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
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

void Painter::draw(const InsertGeom& g, const Style& s, const Context& ctx) {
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

/// Points of a kept entity: each x code with its y code (x + 10).
std::vector<QPointF> Painter::keptPoints(const KeptGeom& g, int xCode) {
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

void Painter::draw(const KeptGeom& g, const Style& s, const Context& ctx) {
    const std::string& k = g.kind;
    if (k == "POINT") {
        const QPointF p(g.real(10), g.real(20));
        const double r = 0.5 / std::max(pxPerUnit(ctx), 1e-12);  // a dot of a pixel
        stroke({p - QPointF(r, 0), p + QPointF(r, 0)}, false, s, ctx);
    } else if (k == "SOLID" || k == "TRACE") {
        // Corners 1, 2, 4, 3 in that order around.
        const double x3 = g.real(13, g.real(12)), y3 = g.real(23, g.real(22));
        std::vector<QPointF> pts{
            {g.real(10), g.real(20)}, {g.real(11), g.real(21)}, {x3, y3}, {g.real(12), g.real(22)}};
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
        const int n = curveSegments(sweep * major * curvePxPerUnit(ctx), 8, 2000);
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
        // Through its vertices, straight or (path type 1) as a spline.
        std::vector<QPointF> pts;
        for (const Vec3& p : leaderPath(g, 32)) pts.emplace_back(p.x, p.y);
        stroke(pts, false, s, ctx);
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

void Painter::fill(const std::vector<QPointF>& pts, const Style& s, const Context& ctx) {
    if (measuring_) {
        for (const auto& p : pts) addPoint(ctx.toWorld.map(p));
        return;
    }
    QPainterPath path;
    path.moveTo(onDevice(view_.map(ctx.toWorld.map(pts[0]))));
    for (std::size_t i = 1; i < pts.size(); ++i)
        path.lineTo(onDevice(view_.map(ctx.toWorld.map(pts[i]))));
    path.closeSubpath();
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(QBrush(aciColor(s.color)));
    painter_->drawPath(path);
}

QColor Painter::color(int aci) const {
    return paper_ && paper_->monochrome ? QColor(Qt::black) : aciColor(aci, dark_);
}

double Painter::penOnPaper(int aci) const {
    const double mm =
        aci >= 1 && aci <= 255 ? paper_->penMm[static_cast<std::size_t>(aci)] : paper_->penMm[7];
    return std::max(mm, 0.0) * paper_->devicePerMm;
}

}  // namespace host::pictures
