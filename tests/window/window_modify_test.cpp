// The modify commands in the window: objects chosen by a click at the
// Command prompt, erased with the Delete key, taken by the next command,
// and a grip dragged by two clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "window_run.h"

namespace {

using namespace window_testing;

TEST(Window, ClicksChooseObjectsForTheNextCommand) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(900, 700);
    w.step([&] {
        w.view().setView(50, 30, 1.0);
        w.type("LINE");
    });
    w.step([&] { w.type("10,10"); });
    w.step([&] { w.type("90,10"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("LINE"); });
    w.step([&] { w.type("10,40"); });
    w.step([&] { w.type("90,40"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("CIRCLE"); });
    w.step([&] { w.type("50,25"); });
    w.step([&] { w.type("5"); });
    // The lower line chosen by a click, then the Delete key.
    w.step([&] { w.clickAt(30, 10); });
    w.step([&] { QTest::keyClick(&w.view(), Qt::Key_Delete); });
    // The upper line chosen, then ROTATE takes it without asking.
    w.step([&] { w.clickAt(70, 40); });
    w.step([&] { w.type("ROTATE"); });
    w.step([&] { w.type("10,40"); });
    w.step([&] { w.type("-90"); });
    // The circle chosen, and its right quadrant's grip dragged out.
    w.step([&] { w.clickAt(45, 25); });
    w.step([&] { w.clickAt(55, 25); });
    w.step([&] {
        w.view().grab().save(
            QString::fromStdString((screenshotDir() / "modify-clicks.png").string()));
        w.clickAt(58, 25);
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const auto& t = w.session().host().transcript();
    const auto& es = w.session().host().drawing().entities();
    ASSERT_EQ(es.size(), 2u) << t;
    const auto& l = std::get<host::LineGeom>(es[0].geom);
    EXPECT_NEAR(l.a.x, 10, 1e-9) << t;
    EXPECT_NEAR(l.a.y, 40, 1e-9);
    EXPECT_NEAR(l.b.x, 10, 1e-9);
    EXPECT_NEAR(l.b.y, -40, 1e-9);
    // The grip went where the click was: snapped nowhere, ortho off.
    EXPECT_NEAR(std::get<host::CircleGeom>(es[1].geom).radius, 8, 0.2) << t;
    EXPECT_EQ(t.find("Select objects:"), std::string::npos) << t;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
