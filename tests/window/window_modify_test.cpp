// The modify commands in the window: objects chosen by a click at the
// Command prompt, erased with the Delete key, taken by the next command,
// and a grip dragged by two clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "modify_panels.h"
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

// The Layers panel makes a layer and locks it; the Properties panel shows
// the chosen line and moves it onto that layer. Each is a command in the
// transcript, and one U takes the last back.
TEST(Window, PanelsShowAndChangeLayersAndProperties) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(1200, 800);
    host::LayersPanel* layers = w.window().layersPanel();
    host::PropertiesPanel* props = w.window().propertiesPanel();
    std::string shownGeometry;
    w.step([&] {
        layers->show();
        props->show();
        w.view().setView(50, 30, 1.0);
        w.type("LINE");
    });
    w.step([&] { w.type("10,10"); });
    w.step([&] { w.type("90,10"); });
    w.step([&] { w.type(""); });
    w.step([&] {
        QTest::keyClicks(layers->nameEdit(), "PIPES");
        for (auto* b : layers->findChildren<QPushButton*>())
            if (b->text() == "New") QTest::mouseClick(b, Qt::LeftButton);
    });
    w.step([&] {
        // The new layer's row: its Locked box clicked.
        QTableWidget* t = layers->table();
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text() == "PIPES") {
                const QRect cell = t->visualItemRect(t->item(r, 4));
                QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint(cell.left() + 10, cell.center().y()));
            }
    });
    w.step([&] { w.clickAt(50, 10); });
    // The end typed into the panel: the line's end grip dragged there.
    w.step([&] {
        QLineEdit* end = props->secondEdit();
        end->setFocus();
        end->selectAll();
        QTest::keyClicks(end, "90,30");
        QTest::keyClick(end, Qt::Key_Return);
    });
    w.step([&] {
        shownGeometry = props->geometryLabel()->text().toStdString();
        w.window().grab().save(
            QString::fromStdString((screenshotDir() / "modify-panels.png").string()));
        QComboBox* box = props->layerBox();
        box->setFocus();
        const int index = box->findText("PIPES");
        box->setCurrentIndex(index);
        emit box->activated(index);
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const auto& t = w.session().host().transcript();
    const host::Drawing& d = w.session().host().drawing();
    const host::Layer* pipes = d.findLayer("PIPES");
    ASSERT_NE(pipes, nullptr) << t;
    EXPECT_TRUE(pipes->locked) << t;
    ASSERT_EQ(d.entities().size(), 1u);
    EXPECT_EQ(d.entities()[0].layer, "PIPES") << t;
    const auto& l = std::get<host::LineGeom>(d.entities()[0].geom);
    EXPECT_EQ(l.b, (host::Vec3{90, 30, 0})) << t;
    EXPECT_EQ(l.a, (host::Vec3{10, 10, 0}));
    EXPECT_NE(shownGeometry.find("Start 10.0000, 10.0000"), std::string::npos) << shownGeometry;
    EXPECT_NE(t.find("CHPROP"), std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
