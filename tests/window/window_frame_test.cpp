// The drawing area keeps its picture of the drawing while the cursor moves,
// and still shows every change at once: an erase, its undo, a move, a
// highlight; a pan with the middle button shows the pixels a fresh painting
// shows.
#include <QPainter>

#include "window_run.h"

using namespace window_testing;
using Made = host::paint::ScreenFrame::Made;

namespace {

/// Whether the kept picture of the drawing has a lit pixel within two of
/// the world point.
bool litAt(host::DrawingView& view, QPointF world) {
    const QImage& image = view.keptFrame().image();
    const QPoint at = view.toPixel(world).toPoint();
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (image.valid(at + QPoint(dx, dy)) &&
                image.pixelColor(at + QPoint(dx, dy)).lightness() > 100)
                return true;
    return false;
}

/// The drawing painted afresh through the area's view.
QImage freshPainting(WindowRun& w) {
    QImage image(w.view().width(), w.view().height(), QImage::Format_RGB32);
    QPainter p(&image);
    host::paint::paintOnScreen(p, w.session().host().drawing(), w.view().width(), w.view().height(),
                               w.view().screenView());
    return image;
}

/// Moves the cursor to a corner of the area and paints the frame.
Made cursorMoved(WindowRun& w, QPoint to = QPoint(4, 4)) {
    QTest::mouseMove(&w.view(), to);
    w.view().repaint();
    return w.view().keptFrame().lastMade();
}

}  // namespace

TEST(Window, DrawingAreaKeepsItsFrameAndShowsEveryChange) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(900, 700);
    QImage before;
    for (const char* line : {"LINE", "0,0", "100,0", "", "CIRCLE", "50,40", "10", "ZOOM", "E"})
        w.step([&w, line] { w.type(line); });
    w.step([&] {
        w.view().repaint();
        EXPECT_EQ(cursorMoved(w), Made::Copied);  // nothing changed: the kept picture
        EXPECT_TRUE(litAt(w.view(), {25, 0}));
        EXPECT_TRUE(litAt(w.view(), {60, 40}));
        before = w.view().keptFrame().image();
        EXPECT_TRUE(before == freshPainting(w));
        w.type("ERASE");
    });
    w.step([&] { w.clickAt(25, 0); });
    w.step([&] { w.type(""); });
    w.step([&] {
        cursorMoved(w, QPoint(6, 4));
        EXPECT_FALSE(litAt(w.view(), {25, 0})) << "the erased line is still shown";
        EXPECT_TRUE(litAt(w.view(), {60, 40}));
        EXPECT_EQ(cursorMoved(w), Made::Copied);
        w.type("U");
    });
    w.step([&] {
        cursorMoved(w, QPoint(6, 4));
        EXPECT_TRUE(w.view().keptFrame().image() == before) << "the undo is not shown";
        w.type("MOVE");
    });
    w.step([&] { w.clickAt(60, 40); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("0,0"); });
    w.step([&] { w.type("0,-30"); });
    w.step([&] {
        cursorMoved(w);
        EXPECT_TRUE(litAt(w.view(), {60, 10}));
        EXPECT_FALSE(litAt(w.view(), {60, 40})) << "the circle is shown where it was";
        w.clickAt(25, 0);  // the line chosen at the Command prompt
    });
    w.step([&] {
        cursorMoved(w);
        EXPECT_EQ(cursorMoved(w, QPoint(6, 4)), Made::Copied);
        // Over the kept picture the chosen line is drawn in the selection colour.
        const QImage shown = w.view().grab().toImage();
        const QPoint at = w.view().toPixel(QPointF(25, 0)).toPoint();
        bool chosen = false;
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor c = shown.pixelColor(at + QPoint(0, dy));
            chosen |= c.blue() > 200 && c.red() < 160;
        }
        EXPECT_TRUE(chosen) << "the highlight is not shown";
        QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_Escape);
    });
    w.step([&] {
        cursorMoved(w);
        // A pan with the middle button shows what a fresh painting shows.
        const QPoint from(300, 300), to(337, 288);
        QTest::mousePress(&w.view(), Qt::MiddleButton, Qt::NoModifier, from);
        QTest::mouseMove(&w.view(), to);
        QTest::mouseRelease(&w.view(), Qt::MiddleButton, Qt::NoModifier, to);
        w.view().repaint();
        EXPECT_EQ(w.view().keptFrame().lastMade(), Made::Painted);
        EXPECT_TRUE(w.view().keptFrame().image() == freshPainting(w));
        EXPECT_TRUE(litAt(w.view(), {25, 0}));
        EXPECT_EQ(cursorMoved(w, QPoint(6, 4)), Made::Copied);
        w.view().grab().save(
            QString::fromStdString((screenshotDir() / "kept-frame-panned.png").string()));
        w.type("ZOOM");
    });
    w.step([&] { w.type("E"); });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
}
