// The painter: views, batching, walking the entities and their styles.
#include "painter.h"

#include "acdrawing/dimension.h"

namespace host::pictures {

/// Points along an arc from a0 sweeping by `sweep` (negative: clockwise).
void arcPoints(double cx, double cy, double r, double a0, double sweep, double pxPerUnit,
               std::vector<QPointF>& out) {
    const int n = curveSegments(std::fabs(sweep) * r * pxPerUnit, 4, 2000);
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + sweep * i / n;
        out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
}

/// RGB of an ACI colour index 1..255; 7 is drawn black on white paper and
/// white on a dark screen.
QColor aciColor(int aci, bool dark) {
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

/// Segments for a curve `lenPx` pixels long, one every 3 pixels, from lo to
/// hi (a curve far larger than any view, or not finite, gets hi or lo).
int curveSegments(double lenPx, int lo, int hi) {
    const double n = std::ceil(lenPx / 3.0);
    if (!(n > lo)) return lo;
    return n < hi ? static_cast<int>(n) : hi;
}

double ccwSweep(double a0, double a1) {
    double s = std::fmod(a1 - a0, 2 * kPi);
    if (s <= 0) s += 2 * kPi;
    return s;
}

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

/// On paper: the view is given, pens and linetypes are in paper units.
Painter::Painter(const Drawing& d, double width, double height, const paint::PaperView& paper)
    : d_(d), w_(width), h_(height), paper_(&paper) {
    view_ = paper.worldToDevice;
    scale_ = std::sqrt(std::fabs(view_.determinant()));
    any_ = std::isfinite(scale_) && scale_ > 0;
}

/// On a screen: the view is given, pens are a pixel wide.
Painter::Painter(const Drawing& d, double width, double height, const paint::ScreenView& screen)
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
Painter::Painter(const Drawing& d, double width, double height, double margin, bool extents)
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

std::optional<paint::Extents> Painter::extents() const {
    if (!any_) return std::nullopt;
    return paint::Extents{minX_, minY_, maxX_, maxY_};
}

void Painter::paint(QPainter& p) {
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

bool Painter::reportProgress() {
    const double all = static_cast<double>(std::max<std::size_t>(d_.entities().size(), 1));
    stopped_ = !progress_(std::min(1.0, static_cast<double>(walked_) / all));
    return !stopped_;
}

/// Paints what the view shows, in the drawing's order.
void Painter::paintBatched() {
    const double margin = 2.0 + maxPenWidth();
    cull_ = QRectF(-margin, -margin, w_ + 2 * margin, h_ + 2 * margin);
    if (!painter_->transform().isIdentity()) {
        // A picture larger than its page also shows what lies beside it.
        bool invertible = false;
        const QTransform back = painter_->transform().inverted(&invertible);
        if (const QPaintDevice* device = painter_->device(); device && invertible)
            cull_ = cull_.united(back.mapRect(QRectF(0, 0, device->width(), device->height()))
                                     .adjusted(-margin, -margin, margin, margin));
    }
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
    const double overlap = std::max(0.0, std::min(bx1, seen.right()) - std::max(bx0, seen.left())) *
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

double Painter::maxPenWidth() const {
    if (!paper_) return lineWidth_;
    double widest = 0;
    for (const double mm : paper_->penMm) widest = std::max(widest, mm);
    return widest * paper_->devicePerMm;
}

const Layer* Painter::findLayer(const std::string& name) const {
    if (lastLayerKnown_ && name == lastLayerName_) return lastLayer_;
    auto it = layers_.find(name);
    if (it == layers_.end()) it = layers_.emplace(name, d_.findLayer(name)).first;
    lastLayerKnown_ = true;
    lastLayerName_ = name;
    lastLayer_ = it->second;
    return it->second;
}

Style Painter::resolve(const Entity& e, const Context& ctx, bool& visible) const {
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

void Painter::entity(const Entity& e, const Context& ctx) {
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

void Painter::drawVisible(const Entity& e, const Style& style, const Context& ctx, bool visible) {
    if (!visible && !measuring_) return;
    if (batched_ && !std::holds_alternative<LineGeom>(e.geom) &&
        !std::holds_alternative<ArcGeom>(e.geom) && !std::holds_alternative<CircleGeom>(e.geom))
        flushBatch();  // what is drawn on its own keeps its place in the order
    visitGeom([&](const auto& g) { draw(g, style, ctx); }, e.geom);
    if (const auto* k = geomIf<KeptGeom>(e.geom); k && k->kind == "LEADER")
        leaderArrow(e, *k, style, ctx);
}

/// A leader's closed filled arrowhead at its first point, sized by its
/// style (DIMASZ times DIMSCALE), unless it has none (71 = 0).
void Painter::leaderArrow(const Entity& e, const KeptGeom& g, const Style& s, const Context& ctx) {
    if (g.real(71, 1) == 0) return;
    const std::vector<QPointF> pts = keptPoints(g, 10);
    if (pts.size() < 2) return;
    const DimStyle ds = entityDimStyle(d_, e);
    const double size = ds.asz * (ds.scale > 0 ? ds.scale : 1.0);
    const QPointF tip = pts[0], d = pts[1] - pts[0];
    const double l = std::hypot(d.x(), d.y());
    if (!(l > 0) || !(size > 0) || !std::isfinite(size)) return;
    const QPointF back = d / l, side(-back.y() * size / 6, back.x() * size / 6);
    fill({tip, tip + back * size + side, tip + back * size - side}, s, ctx);
}

/// The style of an entity outside blocks. Entities in a row mostly look
/// alike: the last one's is kept and used again.
const Style& Painter::topStyle(const Entity& e, bool& visible) {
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

}  // namespace host::pictures

namespace host::paint {
QColor screenColour(int aci, bool dark) { return pictures::aciColor(aci, dark); }
}  // namespace host::paint
