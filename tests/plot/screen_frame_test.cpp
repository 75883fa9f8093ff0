// The window's kept frame: a frame whose view and drawing did not change is
// the kept picture; any change to either paints afresh; each shows the very
// pixels a fresh painting shows.
#include "acpictures/screen_frame.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <string>

#include "acpictures/paint.h"

using namespace host;
using Made = paint::ScreenFrame::Made;

namespace {

constexpr int kW = 320, kH = 200;

/// Lines in every direction, circles and a text across a 100 x 60 area.
std::unique_ptr<Drawing> busyDrawing() {
    auto d = Drawing::createDefault();
    for (int i = 0; i < 60; ++i) {
        const double a = i * 0.37, x = (i * 7) % 100, y = (i * 11) % 60;
        d->addEntity(LineGeom{{x, y, 0},
                              {x + 30 * std::cos(a) * (std::getenv("SHORT") ? 0.1 : 1),
                               y + 30 * std::sin(a) * (std::getenv("SHORT") ? 0.1 : 1), 0}});
    }
    for (int i = 0; i < 8; ++i) d->addEntity(CircleGeom{{12.5 * i, 30, 0}, 4.0 + i});
    d->addEntity(LineGeom{{0, 0, 0}, {0.2, 0.1, 0}});  // below a pixel: a dot
    TextGeom t;
    t.position = {40, 20, 0};
    t.height = 5;
    t.text = "A1-B2";
    d->addEntity(t);
    return d;
}

paint::ScreenView viewAt(double dx, double dy) {
    paint::ScreenView v;
    v.worldToDevice = QTransform(3, 0, 0, -3, 10 + dx, 190 + dy);
    v.extent = 100;
    return v;
}

QImage fresh(const Drawing& d, const paint::ScreenView& v) {
    QImage image(kW, kH, QImage::Format_RGB32);
    QPainter p(&image);
    paint::paintOnScreen(p, d, kW, kH, v);
    return image;
}

Made frameAt(paint::ScreenFrame& kept, const Drawing& d, const paint::ScreenView& v,
             std::uint64_t revision) {
    QImage screen(kW, kH, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&screen);
    kept.paint(p, d, kW, kH, v, revision);
    return kept.lastMade();
}

}  // namespace

TEST(ScreenFrame, KeptFramesShowWhatAFreshPaintingShows) {
    ASSERT_TRUE(paint::ensureGui());
    const auto d = busyDrawing();
    struct Case {
        const char* what;
        double dx, dy;
        std::uint64_t revision;
        Made made;
    } const cases[] = {
        {"nothing changed", 0, 0, 1, Made::Copied},      {"a pan right", 40, 0, 1, Made::Painted},
        {"a pan of a pixel", 1, 1, 1, Made::Painted},    {"half a pixel", 0.5, 0, 1, Made::Painted},
        {"the drawing changed", 0, 0, 2, Made::Painted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paint::ScreenFrame kept;
        ASSERT_EQ(frameAt(kept, *d, viewAt(0, 0), 1), Made::Painted);
        const paint::ScreenView moved = viewAt(c.dx, c.dy);
        EXPECT_EQ(frameAt(kept, *d, moved, c.revision), c.made);
        EXPECT_TRUE(kept.image() == fresh(*d, moved));
        if (std::getenv("DUMP")) {
            kept.image().save(QString("/tmp/speed/k-%1.png").arg(c.dx));
            fresh(*d, moved).save(QString("/tmp/speed/f-%1.png").arg(c.dx));
        }
    }
    // Pans one after another show the drawing's pixels.
    paint::ScreenFrame kept;
    frameAt(kept, *d, viewAt(0, 0), 1);
    double x = 0, y = 0;
    for (int k = 0; k < 12; ++k) {
        x += (k % 3) * 7 - 6;
        y += (k % 4) * 5 - 8;
        frameAt(kept, *d, viewAt(x, y), 1);
        EXPECT_TRUE(kept.image() == fresh(*d, viewAt(x, y)));
        EXPECT_EQ(frameAt(kept, *d, viewAt(x, y), 1), Made::Copied);
    }
    // Another view's scale or the background paint afresh.
    paint::ScreenView zoomed = viewAt(x, y);
    zoomed.worldToDevice.scale(1.25, 1.25);
    EXPECT_EQ(frameAt(kept, *d, zoomed, 1), Made::Painted);
    paint::ScreenView light = zoomed;
    light.dark = false;
    EXPECT_EQ(frameAt(kept, *d, light, 1), Made::Painted);
    EXPECT_TRUE(kept.image() == fresh(*d, light));
}
