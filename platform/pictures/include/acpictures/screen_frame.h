// The drawing as a window last showed it, kept so that a frame in which
// neither the drawing nor the view changed (the cursor moved, a band is
// dragged) is one copy of it.
#pragma once

#include <QImage>
#include <QTransform>
#include <cstdint>

#include "acdrawing/drawing.h"
#include "acpictures/paint.h"

class QPainter;

namespace host::paint {

class ScreenFrame {
public:
    /// How the last frame came about.
    enum class Made { Painted, Copied };

    /// Paints the drawing through the view onto the painter's device of
    /// width x height pixels, as paintOnScreen does, from the kept picture
    /// while it holds. `revision` names the state of the drawing: any other
    /// value than the last one's paints afresh, as does any other view.
    void paint(QPainter& painter, const Drawing& drawing, int width, int height,
               const ScreenView& view, std::uint64_t revision);

    /// Forgets the kept picture.
    void clear() { kept_ = false; }

    Made lastMade() const { return made_; }
    /// The picture of the drawing alone, as last painted.
    const QImage& image() const { return image_; }

private:
    bool holds(const ScreenView& view, int width, int height, std::uint64_t revision) const;

    QImage image_;
    ScreenView view_;
    std::uint64_t revision_ = 0;
    bool kept_ = false;
    Made made_ = Made::Painted;
};

}  // namespace host::paint
