// The kept picture of a window's drawing area: copied while nothing changed,
// painted afresh after any change to the drawing or the view.
//
// A pan does not shift the kept picture: Qt rasterises a line that leaves
// the device from the point where it is cut at the device's edge, so the
// pixels of such a line depend on where the frame lies, and a shifted
// picture with its uncovered strips painted differs from a fresh painting
// near the old edges.
#include "acpictures/screen_frame.h"

#include <QPainter>

namespace host::paint {

bool ScreenFrame::holds(const ScreenView& view, int width, int height,
                        std::uint64_t revision) const {
    return kept_ && revision == revision_ && image_.width() == width && image_.height() == height &&
           view.dark == view_.dark && view.extent == view_.extent &&
           view.batched == view_.batched && view.worldToDevice == view_.worldToDevice;
}

void ScreenFrame::paint(QPainter& painter, const Drawing& drawing, int width, int height,
                        const ScreenView& view, std::uint64_t revision) {
    if (holds(view, width, height, revision)) {
        made_ = Made::Copied;
    } else {
        made_ = Made::Painted;
        kept_ = false;
        if (image_.width() != width || image_.height() != height)
            image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
        QPainter p(&image_);
        paintOnScreen(p, drawing, width, height, view);
        p.end();
        view_ = view;
        revision_ = revision;
        kept_ = !image_.isNull() && image_.width() == width && image_.height() == height;
    }
    painter.drawImage(0, 0, image_);
}

}  // namespace host::paint
