// The drawing area: the drawing's view, its painting (the kept picture,
// the chosen objects, bands, grips, the snap's mark and the cursor) and
// what the mouse and keys do there.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>

#include "acdrawing/entity_geom.h"
#include "main_window.h"
#include "window_input.h"

namespace host {

namespace {

/// A point as the script writes it, with enough digits to come back the same.
std::string pointText(QPointF p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.6f,%.6f", p.x(), p.y());
    return buf;
}

constexpr int kPickBox = 5;  // half the pick box, in pixels

}  // namespace

// ---------------------------------------------------------------- DrawingView

DrawingView::DrawingView(Host& host, WindowInput& input, QWidget* parent)
    : QWidget(parent), host_(host), input_(input) {
    setMouseTracking(true);
    setCursor(Qt::BlankCursor);  // the crosshair is drawn
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 240);
}

View DrawingView::shown() const {
    if (const auto& v = host_.drawing().view()) return *v;
    return extentsView();
}

View DrawingView::extentsView() const {
    // An empty drawing shows an A3 sheet's worth.
    const paint::Extents e =
        paint::drawingExtents(host_.drawing()).value_or(paint::Extents{0, 0, 420, 297});
    const double w = std::max(e.maxX - e.minX, 1e-9), h = std::max(e.maxY - e.minY, 1e-9);
    const double aspect = std::max(1, width()) / static_cast<double>(std::max(1, height()));
    View v;
    v.centre = {e.minX / 2 + e.maxX / 2, e.minY / 2 + e.maxY / 2, 0};
    v.height = std::max(h, w / aspect) / 0.95;
    v.aspect = aspect;
    return v;
}

bool DrawingView::show(const View& v, Step step) {
    if (!std::isfinite(v.centre.x) || !std::isfinite(v.centre.y) || !std::isfinite(v.height) ||
        !(v.height > 1e-12) || v.height > 1e15)
        return false;
    View next = v;
    next.aspect = std::max(1, width()) / static_cast<double>(std::max(1, height()));
    if (host_.drawing().view() == next) return false;
    if (step == Step::Begin) host_.rememberView();
    host_.drawing().setView(next);
    // A replay sees the view the person saw, and so snaps and picks alike,
    // and goes back as far with ZOOM Previous.
    char word[200];
    std::snprintf(word, sizeof word, "<view%s %.17g,%.17g,%.17g,%.17g,%d>",
                  step == Step::Begin ? "+" : "", next.centre.x, next.centre.y, next.height,
                  next.aspect, std::max(1, height()));
    input_.recordLine(word);
    update();
    return true;
}

double DrawingView::pxPerUnit() const { return std::max(1, height()) / shown().height; }

QTransform DrawingView::worldToPixel() const {
    const View v = shown();
    const double s = std::max(1, height()) / v.height;
    // The centre on a whole pixel: a view centred on a whole number at a
    // whole number of pixels a unit puts whole numbers on pixels.
    const double cx = width() / 2, cy = height() / 2;
    return QTransform(s, 0, 0, -s, cx - v.centre.x * s, cy + v.centre.y * s);
}

QPointF DrawingView::toWorld(QPointF px) const { return worldToPixel().inverted().map(px); }

QPointF DrawingView::toPixel(QPointF w) const { return worldToPixel().map(w); }

void DrawingView::drawingChanged() {
    const auto e = paint::drawingExtents(host_.drawing());
    extent_ = e ? std::max(e->maxX - e->minX, e->maxY - e->minY) : 0.0;
    ++revision_;
    host_.setScreenHeight(height());
    update();
}

void DrawingView::zoomExtents(Step step) { show(extentsView(), step); }

void DrawingView::setView(double cx, double cy, double pxPerUnit) {
    if (!(pxPerUnit > 0) || !std::isfinite(pxPerUnit)) return;
    show(View{{cx, cy, 0}, std::max(1, height()) / pxPerUnit, 1.0});
}

bool DrawingView::zoomAt(QPointF pixel, double factor, Step step) {
    if (!(factor > 0) || !std::isfinite(factor)) return false;
    const QPointF at = toWorld(pixel);
    View v = shown();
    // The world point under the pixel stays there.
    v.centre.x = at.x() + (v.centre.x - at.x()) / factor;
    v.centre.y = at.y() + (v.centre.y - at.y()) / factor;
    v.height /= factor;
    return show(v, step);
}

bool DrawingView::panPixels(QPointF delta, Step step) {
    View v = shown();
    const double unitsPerPx = v.height / std::max(1, height());
    v.centre.x -= delta.x() * unitsPerPx;
    v.centre.y += delta.y() * unitsPerPx;
    return show(v, step);
}

void DrawingView::setDarkBackground(bool dark) {
    dark_ = dark;
    update();
}

void DrawingView::resizeEvent(QResizeEvent* event) {
    host_.setScreenHeight(height());
    // The view keeps its centre and, on screen, its scale: a larger area
    // shows more of the drawing (VIEWSIZE grows with it).
    if (const auto& v = host_.drawing().view()) {
        View next = *v;
        const int before = event->oldSize().height();
        if (isVisible() && before > 0 && height() > 0) next.height = v->height * height() / before;
        show(next);
    }
}

void drawPieces(QPainter& p, const QTransform& t, const Entity& e, double dx, double dy) {
    std::vector<Segment> segments;
    std::vector<ArcPiece> arcs;
    entityPieces(e, segments, arcs);
    const auto at = [&](const Vec3& v) { return t.map(QPointF(v.x + dx, v.y + dy)); };
    if (const auto* text = geomIf<TextGeom>(e.geom)) {  // its letters' outline
        const auto q = textCorners(*text);
        const QPointF outline[4] = {at(q[0]), at(q[1]), at(q[2]), at(q[3])};
        p.drawPolygon(outline, 4);
        return;
    }
    if (segments.empty() && arcs.empty()) {
        const Box b = entityBox(e);
        if (!(b.maxX >= b.minX)) return;
        p.drawRect(QRectF(at({b.minX, b.minY, 0}), at({b.maxX, b.maxY, 0})).normalized());
        return;
    }
    for (const Segment& s : segments) p.drawLine(at(s.a), at(s.b));
    const double scale = std::hypot(t.m11(), t.m12());
    for (const ArcPiece& a : arcs) {
        const QPointF c = at(a.centre);
        const double r = a.radius * scale;
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        if (a.full) {
            p.drawEllipse(box);
            continue;
        }
        double sweep = std::fmod(a.end - a.start, 2 * M_PI);
        if (sweep <= 0) sweep += 2 * M_PI;
        p.drawArc(box, static_cast<int>(std::lround(a.start * 180 / M_PI * 16)),
                  static_cast<int>(std::lround(sweep * 180 / M_PI * 16)));
    }
}

namespace {

/// The glyph hosts mark a snap point with, about c.
void drawSnapGlyph(QPainter& p, QPointF c, Host::SnapMark::Glyph g) {
    constexpr double r = 6;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    switch (g) {
        case Host::SnapMark::Square:
            p.drawRect(box);
            break;
        case Host::SnapMark::Triangle:
            p.drawPolygon(
                QPolygonF{{c.x() - r, c.y() + r}, {c.x() + r, c.y() + r}, {c.x(), c.y() - r}});
            break;
        case Host::SnapMark::Circle:
            p.drawEllipse(box);
            break;
        case Host::SnapMark::Node:
            p.drawEllipse(box);
            p.drawLine(box.topLeft(), box.bottomRight());
            p.drawLine(box.topRight(), box.bottomLeft());
            break;
        case Host::SnapMark::Diamond:
            p.drawPolygon(QPolygonF{
                {c.x(), c.y() - r}, {c.x() + r, c.y()}, {c.x(), c.y() + r}, {c.x() - r, c.y()}});
            break;
        case Host::SnapMark::Cross:
            p.drawLine(box.topLeft(), box.bottomRight());
            p.drawLine(box.topRight(), box.bottomLeft());
            break;
        case Host::SnapMark::Insertion:
            p.drawRect(box);
            p.drawRect(QRectF(c.x() - r / 2, c.y() - r / 2, r, r));
            break;
        case Host::SnapMark::Perpendicular:
            p.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() + r));
            p.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() - r, c.y() - r));
            p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x(), c.y()));
            p.drawLine(QPointF(c.x(), c.y()), QPointF(c.x(), c.y() + r));
            break;
        case Host::SnapMark::Tangent:
            p.drawEllipse(box);
            p.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() - r));
            break;
        case Host::SnapMark::Hourglass:
            p.drawPolygon(QPolygonF{{c.x() - r, c.y() - r},
                                    {c.x() + r, c.y() - r},
                                    {c.x() - r, c.y() + r},
                                    {c.x() + r, c.y() + r}});
            break;
    }
}

}  // namespace

paint::ScreenView DrawingView::screenView() const {
    paint::ScreenView v;
    v.worldToDevice = worldToPixel();
    v.dark = dark_;
    v.extent = extent_;
    return v;
}

void DrawingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const paint::ScreenView v = screenView();
    const QTransform& t = v.worldToDevice;
    frame_.paint(p, host_.drawing(), width(), height(), v, revision_);
    const QColor ink = dark_ ? QColor(230, 230, 230) : QColor(20, 20, 20);
    p.setRenderHint(QPainter::Antialiasing, false);
    const Awaiting& a = input_.current();
    const bool atPoint = input_.waiting() && a.kind == Awaiting::Point;
    std::optional<Host::SnapMark> mark;
    const std::optional<QPointF> taken = takenPoint(a, atPoint, mark);
    paintChosen(p, t, a, atPoint, taken, ink);
    paintGrips(p);
    if (!cursor_) return;
    if (atPoint && a.hasBase && taken) paintBand(p, a, *taken, ink);
    const QPointF c = *cursor_;
    p.setPen(QPen(ink, 1));
    p.drawLine(QPointF(0, c.y()), QPointF(width(), c.y()));
    p.drawLine(QPointF(c.x(), 0), QPointF(c.x(), height()));
    p.drawRect(QRectF(c.x() - kPickBox, c.y() - kPickBox, 2 * kPickBox, 2 * kPickBox));
    if (mark) paintSnapMark(p, *mark);
}

std::optional<QPointF> DrawingView::takenPoint(const Awaiting& a, bool atPoint,
                                               std::optional<Host::SnapMark>& mark) const {
    // The point a click takes: the snap marked, else the cursor's, bent by
    // ortho for the next point of a line.
    if (!cursor_) return std::nullopt;
    const ads_point base{a.baseX, a.baseY, 0};
    QPointF taken = toWorld(*cursor_);
    if (atPoint && a.snap) mark = host_.snapMark(taken.x(), taken.y(), a.hasBase ? &base : nullptr);
    if (mark) {
        taken = QPointF(mark->x, mark->y);
    } else if (atPoint && a.hasBase && a.ortho && host_.orthoOn()) {
        if (std::fabs(taken.x() - a.baseX) >= std::fabs(taken.y() - a.baseY))
            taken.setY(a.baseY);
        else
            taken.setX(a.baseX);
    }
    return taken;
}

void DrawingView::paintChosen(QPainter& p, const QTransform& t, const Awaiting& a, bool atPoint,
                              const std::optional<QPointF>& taken, const QColor& ink) {
    // The objects chosen: dashed in the selection colour; dragged, they
    // follow the cursor from the base point.
    if (host_.highlighted().empty()) return;
    const QColor chosen = dark_ ? QColor(120, 170, 255) : QColor(0, 90, 220);
    QPen dashed(chosen, 1, Qt::DashLine);
    p.setPen(dashed);
    const Drawing& d = host_.drawing();
    for (const auto h : host_.highlighted())
        if (const Entity* e = d.findEntity(h)) drawPieces(p, t, *e, 0, 0);
    if (host_.dragged() && atPoint && a.hasBase && taken) {
        p.setPen(QPen(ink, 1));
        const double dx = taken->x() - a.baseX, dy = taken->y() - a.baseY;
        for (const auto h : host_.highlighted())
            if (const Entity* e = d.findEntity(h)) drawPieces(p, t, *e, dx, dy);
    }
}

void DrawingView::paintBand(QPainter& p, const Awaiting& a, const QPointF& taken,
                            const QColor& ink) {
    const QPointF from = toPixel(QPointF(a.baseX, a.baseY));
    const QPointF to = toPixel(taken);
    if (a.band == Awaiting::Line) {
        // Rubber band from the base point to the point a click takes.
        p.setPen(QPen(ink, 1, Qt::DashLine));
        p.drawLine(from, to);
        return;
    }
    // A window is outlined solid, a crossing dashed, each lightly filled;
    // ZOOM's window is outlined only.
    const bool crossing = a.band == Awaiting::Crossing ||
                          (a.band == Awaiting::WindowOrCrossing && taken.x() < a.baseX);
    const QRectF r = QRectF(from, to).normalized();
    if (a.band == Awaiting::Corner) {
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
    } else if (crossing) {
        p.setPen(QPen(QColor(90, 220, 120), 1, Qt::DashLine));
        p.setBrush(QColor(90, 220, 120, 48));
    } else {
        p.setPen(QPen(QColor(90, 140, 255), 1, Qt::SolidLine));
        p.setBrush(QColor(90, 140, 255, 48));
    }
    p.drawRect(r);
    p.setBrush(Qt::NoBrush);
}

void DrawingView::paintSnapMark(QPainter& p, const Host::SnapMark& mark) {
    // The snap's glyph, and its name beside it.
    const QPointF at = toPixel(QPointF(mark.x, mark.y));
    p.setPen(QPen(QColor(255, 200, 0), 2));
    drawSnapGlyph(p, at, mark.glyph);
    const QString name = QString::fromStdString(mark.name);
    const QFontMetrics fm(font());
    const QRectF tip(at.x() + 12, at.y() + 12, fm.horizontalAdvance(name) + 8, fm.height() + 4);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(255, 255, 225));
    p.drawRect(tip);
    p.setPen(QColor(20, 20, 20));
    p.drawText(tip, Qt::AlignCenter, name);
    p.setBrush(Qt::NoBrush);
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        panFrom_ = event->position();
        panBegun_ = false;
        return;
    }
    if (!input_.waiting() || !input_.takesPersonInput()) return;
    const Awaiting& a = input_.current();
    if (event->button() == Qt::RightButton) {
        if (a.kind == Awaiting::Command && onCommandMenu) {
            onCommandMenu(event->globalPosition().toPoint());
            return;
        }
        input_.submit("");  // the right button is Enter
        return;
    }
    if (event->button() == Qt::LeftButton &&
        (a.kind == Awaiting::Point || a.kind == Awaiting::Entity || a.kind == Awaiting::Command)) {
        const QPointF w = toWorld(event->position());
        // A press on a grip takes hold of it: released elsewhere, the grip
        // goes there (as a second click would take it).
        if (a.kind == Awaiting::Command && gripUnder(event->position()))
            gripPress_ = event->position();
        // A point prompt takes a cursor pick (snap and ortho apply); an
        // entity prompt the point picked; the Command prompt a pick of the
        // objects the next command takes.
        input_.submit(a.kind == Awaiting::Entity ? pointText(w) : "pick " + pointText(w));
    }
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) panFrom_.reset();
    if (event->button() != Qt::LeftButton || !gripPress_) return;
    const QPointF from = *gripPress_;
    gripPress_.reset();
    // A click leaves the grip hot for the next click; a drag puts it down.
    const QPointF moved = event->position() - from;
    if (std::fabs(moved.x()) + std::fabs(moved.y()) <= 3 || !input_.takesPersonInput()) return;
    input_.submit("pick " + pointText(toWorld(event->position())));
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) zoomExtents(Step::Begin);
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
    cursor_ = event->position();
    hoverGrip_ = gripUnder(event->position());
    if (panFrom_) {
        if (panPixels(event->position() - *panFrom_, panBegun_ ? Step::Continue : Step::Begin))
            panBegun_ = true;
        panFrom_ = event->position();
    }
    if (onCursor) onCursor(toWorld(event->position()));
    update();
}

void DrawingView::keyPressEvent(QKeyEvent* event) {
    if (!keysTo_) return QWidget::keyPressEvent(event);
    // The command line takes the key, and the focus from here on.
    keysTo_->setFocus(Qt::OtherFocusReason);
    QApplication::sendEvent(keysTo_, event);
}

void DrawingView::keyReleaseEvent(QKeyEvent* event) {
    if (!keysTo_) return QWidget::keyReleaseEvent(event);
    QApplication::sendEvent(keysTo_, event);
}

void DrawingView::leaveEvent(QEvent*) {
    cursor_.reset();
    update();
}

void DrawingView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    // A burst of the wheel is one gesture, one view for ZOOM Previous: ticks
    // less than a moment apart with nothing else done in between (no line
    // given, the view as the last tick left it).
    if (!wheelClock_.isValid() || wheelClock_.elapsed() >= kWheelBurstMs ||
        input_.linesSubmitted() != wheelLines_ || host_.drawing().view() != wheelView_)
        wheelBegun_ = false;
    wheelClock_.start();
    if (zoomAt(event->position(), std::pow(1.25, steps),
               wheelBegun_ ? Step::Continue : Step::Begin))
        wheelBegun_ = true;
    wheelLines_ = input_.linesSubmitted();
    wheelView_ = host_.drawing().view();
}

}  // namespace host
