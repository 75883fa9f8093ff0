// The views a person makes with the mouse are views ZOOM Previous goes back
// to, as typed ones are.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "window_run.h"

namespace {

using namespace window_testing;

void wheel(WindowRun& w, QPoint at, int delta) {
    QWheelEvent e(at, w.view().mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w.view(), &e);
}

/// A drag with the middle button from `from` by `by` pixels, in three moves.
void drag(WindowRun& w, QPoint from, QPoint by) {
    QTest::mousePress(&w.view(), Qt::MiddleButton, Qt::NoModifier, from);
    for (int k = 1; k <= 3; ++k) {
        const QPoint at = from + by * k / 3;
        QMouseEvent move(QEvent::MouseMove, at, w.view().mapToGlobal(at), Qt::NoButton,
                         Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(&w.view(), &move);
    }
    QTest::mouseRelease(&w.view(), Qt::MiddleButton, Qt::NoModifier, from + by);
}

// A burst of the wheel (ticks less than a moment apart) is one view for
// ZOOM Previous, a wheel after a pause another; a drag is one, a double
// click one, and a typed ZOOM one. ZOOM Previous goes back through them,
// latest first, ten at most. The record goes back the same way in a replay.
TEST(Window, MouseViewsGoBackWithZoomPrevious) {
    TempDir tmp;
    WindowRun w(tmp / "w");
    w.window().resize(900, 700);
    const fs::path record = tmp / "session.scr";
    ASSERT_TRUE(w.session().record(record.string()));
    const auto now = [&w] { return *w.session().host().drawing().view(); };
    std::vector<host::View> left;  // the view before each gesture
    std::vector<host::View> back;  // after each ZOOM Previous
    w.step([&] {
        w.view().setView(0, 0, 1.0);
        w.type("LINE");
    });
    for (const char* line : {"-100,-50", "300,200", ""}) w.step([&w, line] { w.type(line); });
    w.step([&] {
        const QPoint at = w.view().rect().center() + QPoint(40, 30);
        left.push_back(now());
        for (int i = 0; i < 3; ++i) wheel(w, at, 120);  // a burst
        QTest::qWait(host::DrawingView::kWheelBurstMs + 200);
        left.push_back(now());
        wheel(w, at, -120);
        left.push_back(now());
        drag(w, at, QPoint(60, -20));
        left.push_back(now());
        QTest::mouseDClick(&w.view(), Qt::MiddleButton, Qt::NoModifier, at);
        left.push_back(now());
        w.type("ZOOM");
    });
    w.step([&] { w.type("2x"); });
    const std::size_t made = 5;
    // ZOOM Previous n times; the view after each is taken as the next
    // step begins.
    const auto zoomBack = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            w.step([&, i] {
                if (i > 0) back.push_back(now());
                w.type("ZOOM");
            });
            w.step([&] { w.type("P"); });
        }
    };
    zoomBack(made + 1);
    // Twelve drags: the ten latest are kept.
    w.step([&] {
        back.push_back(now());
        for (int i = 0; i < 12; ++i) {
            left.push_back(now());
            drag(w, w.view().rect().center(), QPoint(10 + i, 5));
        }
        w.type("REDRAW");
    });
    zoomBack(11);
    w.step([&] {
        back.push_back(now());
        w.type("REDRAW");
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const std::string& t = w.session().host().transcript();
    ASSERT_EQ(left.size(), made + 12);
    ASSERT_EQ(back.size(), made + 1 + 11) << t;
    for (std::size_t i = 0; i < made; ++i) EXPECT_EQ(back[i], left[made - 1 - i]) << i;
    EXPECT_EQ(back[made], left[0]) << "nothing before the first";
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(back[made + 1 + i], left[made + 11 - i]) << i;
    EXPECT_EQ(back.back(), left[made + 2]) << "nothing before the tenth";
    std::size_t noMore = 0;
    for (auto at = t.find("No previous view saved."); at != std::string::npos;
         at = t.find("No previous view saved.", at + 1))
        ++noMore;
    EXPECT_EQ(noMore, 2u) << t;  // once at the end of each

    ScriptedHost replay(readFile(record), (makeHostFolder(tmp / "r") / "acad.exe").string());
    try {
        replay.host().run();
    } catch (const host::ScriptError& e) {
        FAIL() << e.what() << replay.transcript();
    }
    ASSERT_TRUE(replay.drawing().view());
    EXPECT_EQ(*replay.drawing().view(), back.back());
    EXPECT_EQ(replay.host().viewHistory(), w.session().host().viewHistory());
}

}  // namespace
