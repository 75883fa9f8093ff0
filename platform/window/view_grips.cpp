// The grips of the pick-first selection in the drawing area: small filled
// squares at the points a pick takes hold of, blue while cold, in the
// hover colour under the cursor, red while an edit holds one.
#include <QPainter>
#include <cmath>

#include "achost/grips.h"
#include "main_window.h"
#include "window_input.h"

namespace host {

namespace {

// The colours hosts of this class give grips by default (GRIPCOLOR 150,
// GRIPHOVER 11, and red for the hot one).
QColor coldColour() { return paint::screenColour(150, true); }
QColor hoverColour() { return paint::screenColour(11, true); }
QColor hotColour() { return paint::screenColour(1, true); }

/// Beyond this many chosen objects no grips are shown (hosts' GRIPOBJLIMIT):
/// a window round a whole drawing would draw them by the hundred thousand.
constexpr std::size_t kGripObjectLimit = 100;

bool sameGrip(const QPointF& a, const Vec3& b) {
    return std::fabs(a.x() - b.x) <= 1e-9 * std::max(1.0, std::fabs(b.x)) &&
           std::fabs(a.y() - b.y) <= 1e-9 * std::max(1.0, std::fabs(b.y));
}

}  // namespace

std::optional<QPointF> DrawingView::gripUnder(QPointF pixel) const {
    const auto& chosen = host_.pickFirst();
    if (chosen.empty() || chosen.size() > kGripObjectLimit) return std::nullopt;
    const double half = host_.gripSize() + 0.5;
    const Drawing& d = host_.drawing();
    std::optional<QPointF> found;
    for (const auto h : chosen)
        if (const Entity* e = d.findEntity(h))
            for (const Vec3& g : gripPoints(*e)) {
                const QPointF at = toPixel(QPointF(g.x, g.y));
                if (std::fabs(at.x() - pixel.x()) <= half && std::fabs(at.y() - pixel.y()) <= half)
                    found = QPointF(g.x, g.y);  // the last, as the host takes it
            }
    return found;
}

void DrawingView::paintGrips(QPainter& p) {
    const auto& chosen = host_.pickFirst();
    if (chosen.empty() || chosen.size() > kGripObjectLimit) return;
    const int s = host_.gripSize();
    const Drawing& d = host_.drawing();
    const std::optional<Vec3>& hot = host_.hotGrip();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // A grip edit under way (stretch, move, rotate, scale or mirror): the
    // objects as the point a click takes now would leave them.
    const Awaiting& a = input_.current();
    const bool atPoint = input_.waiting() && a.kind == Awaiting::Point;
    std::optional<Host::SnapMark> mark;
    const std::optional<QPointF> taken =
        hot && atPoint ? takenPoint(a, atPoint, mark) : std::nullopt;
    if (taken) {
        p.setPen(QPen(dark_ ? QColor(120, 170, 255) : QColor(0, 90, 220), 1));
        for (const Entity& moved : host_.gripPreview({taken->x(), taken->y(), 0}))
            drawPieces(p, worldToPixel(), moved, 0, 0);
    }
    for (const auto h : chosen) {
        const Entity* e = d.findEntity(h);
        if (!e) continue;
        for (const Vec3& g : gripPoints(*e)) {
            const QPointF at = toPixel(QPointF(g.x, g.y));
            if (!std::isfinite(at.x()) || !std::isfinite(at.y())) continue;
            const QColor fill = hot && sameGrip(QPointF(hot->x, hot->y), g) ? hotColour()
                                : hoverGrip_ && sameGrip(*hoverGrip_, g)    ? hoverColour()
                                                                            : coldColour();
            // Whole pixels: the square's centre on the grip's pixel, s on
            // each side, outlined in a darker shade.
            const QPoint c(static_cast<int>(std::lround(at.x())),
                           static_cast<int>(std::lround(at.y())));
            const QRect box(c.x() - s, c.y() - s, 2 * s + 1, 2 * s + 1);
            p.fillRect(box, fill);
            p.setPen(QPen(fill.darker(170), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box.adjusted(0, 0, -1, -1));
        }
    }
    p.restore();
}

}  // namespace host
