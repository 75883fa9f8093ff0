// The modify commands in the window: objects chosen by a click at the
// Command prompt, erased with the Delete key, taken by the next command,
// and a grip dragged by two clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cmath>

#include "modify_panels.h"
#include "settings_dialog.h"
#include "window_run.h"

namespace {

using namespace window_testing;

::testing::AssertionResult Near(const host::Vec3& p, double x, double y) {
    if (std::fabs(p.x - x) <= 1e-9 && std::fabs(p.y - y) <= 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << p.x << ", " << p.y << ") is not (" << x << ", " << y << ")";
}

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

// The colour of the drawing area's pixel at a world point, moved by (dx, dy)
// pixels, as the screen shows it now.
QColor pixelAt(WindowRun& w, double x, double y, int dx = 0, int dy = 0) {
    const QImage shot = w.view().grab().toImage();
    const QPoint at = w.view().toPixel(QPointF(x, y)).toPoint() + QPoint(dx, dy);
    return shot.pixelColor(at);
}

// Moves the mouse to a pixel of the drawing area and waits until the
// area shows the cursor there (its crosshair's row beside it): a pointer
// moved through the display server may arrive after the move returns.
void moveMouseTo(WindowRun& w, QPoint at) {
    QTest::mouseMove(&w.view(), at);
    QElapsedTimer waited;
    waited.start();
    const QPoint beside = at + QPoint(40, 0);
    while (waited.elapsed() < 5000) {
        const QColor c = w.view().grab().toImage().pixelColor(beside);
        if (c.red() >= 220 && c.green() >= 220 && c.blue() >= 220) return;
        QTest::qWait(10);
    }
}

// Grips as hosts of this class colour them: cold blue (0, 127, 255), hover
// salmon (255, 127, 127), hot red (255, 0, 0).
::testing::AssertionResult IsColour(const QColor& c, int r, int g, int b) {
    if (std::abs(c.red() - r) <= 2 && std::abs(c.green() - g) <= 2 && std::abs(c.blue() - b) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << c.red() << ", " << c.green() << ", " << c.blue()
                                         << ") is not (" << r << ", " << g << ", " << b << ")";
}

// A click chooses a line: its grips are squares GRIPSIZE pixels each side
// of its end and middle points; the one under the cursor takes the hover
// colour, a press makes it hot (the line drawn as the drag would leave it),
// and released elsewhere the end goes there.
// U puts it back.
TEST(Window, GripsAreDrawnAndDraggedWithTheMouse) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(900, 700);
    struct Sample {
        const char* what;
        QColor got;
        int r, g, b;
    };
    std::vector<Sample> samples;
    std::vector<std::string> hidden;
    host::LineGeom afterDrag{};
    auto shot = [&](const char* name) {
        w.view().grab().save(QString::fromStdString((screenshotDir() / name).string()));
    };
    w.step([&] {
        w.view().setView(30, 20, 4.0);  // four pixels a unit
        w.type("LINE");
    });
    w.step([&] { w.type("10,10"); });
    w.step([&] { w.type("40,10"); });
    w.step([&] { w.type(""); });
    w.step([&] {
        // Nothing chosen: no grip at the line's end.
        if (IsColour(pixelAt(w, 40, 10, 2, 2), 0, 127, 255)) hidden.push_back("before");
        w.clickAt(20, 10);
    });
    w.step([&] {
        moveMouseTo(w, w.view().toPixel(QPointF(30, 30)).toPoint());
        const int s = 5;  // GRIPSIZE
        for (const double x : {10.0, 25.0, 40.0}) {
            samples.push_back({"grip centre", pixelAt(w, x, 10), 0, 127, 255});
            samples.push_back(
                {"inside the square", pixelAt(w, x, 10, s - 1, -(s - 1)), 0, 127, 255});
            if (IsColour(pixelAt(w, x, 10, s + 2, s + 2), 0, 127, 255))
                hidden.push_back("outside the square");
        }
        shot("grips-cold.png");
        // Hovering the end grip.
        moveMouseTo(w, w.view().toPixel(QPointF(40, 10)).toPoint() + QPoint(2, 1));
        samples.push_back({"hovered", pixelAt(w, 40, 10, -2, -2), 255, 127, 127});
        samples.push_back({"not hovered", pixelAt(w, 10, 10), 0, 127, 255});
        shot("grips-hover.png");
        QTest::mousePress(&w.view(), Qt::LeftButton, Qt::NoModifier,
                          w.view().toPixel(QPointF(40, 10)).toPoint() + QPoint(2, 1));
    });
    w.step([&] {
        // The grip is held: hot, at the stretch prompt.
        moveMouseTo(w, w.view().toPixel(QPointF(40, 25)).toPoint());
        samples.push_back({"hot", pixelAt(w, 40, 10, 2, 2), 255, 0, 0});
        // The line as the drag would leave it: through (25, 17.5).
        samples.push_back({"stretched preview", pixelAt(w, 25, 17.5), 120, 170, 255});
        shot("grips-hot.png");
        QTest::mouseRelease(&w.view(), Qt::LeftButton, Qt::NoModifier,
                            w.view().toPixel(QPointF(40, 25)).toPoint());
    });
    w.step([&] {
        afterDrag = std::get<host::LineGeom>(w.session().host().drawing().entities()[0].geom);
        // The grips stand where the line is now.
        samples.push_back({"moved end", pixelAt(w, 40, 25, -2, 2), 0, 127, 255});
        shot("grips-dragged.png");
        w.type("U");
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    for (const auto& s : samples) EXPECT_TRUE(IsColour(s.got, s.r, s.g, s.b)) << s.what;
    EXPECT_TRUE(hidden.empty()) << hidden.front();
    const auto& t = w.session().host().transcript();
    EXPECT_TRUE(Near(afterDrag.b, 40, 25)) << t;
    EXPECT_TRUE(Near(afterDrag.a, 10, 10)) << t;
    const auto& l = std::get<host::LineGeom>(w.session().host().drawing().entities()[0].geom);
    EXPECT_TRUE(Near(l.b, 40, 10)) << t;
}

// A grip held and Enter pressed twice: ROTATE about it, the objects drawn
// turned as far as the cursor is round from the grip; Esc leaves them.
TEST(Window, GripModesShowTheObjectsAsTheyWouldBe) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(900, 700);
    bool previewShown = false, oldPlaceClear = true;
    w.step([&] {
        w.view().setView(30, 10, 4.0);
        w.type("LINE");
    });
    w.step([&] { w.type("10,10"); });
    w.step([&] { w.type("40,10"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.clickAt(20, 10); });
    w.step([&] { w.clickAt(40, 10); });  // the end grip held: STRETCH
    w.step([&] { w.type(""); });         // MOVE
    w.step([&] { w.type(""); });         // ROTATE
    w.step([&] {
        // The cursor at (10, 40) is 135 degrees round from the grip: the
        // line's other end, 30 to its left, turns to (61.2, -11.2).
        moveMouseTo(w, w.view().toPixel(QPointF(10, 40)).toPoint());
        const double c = std::cos(135 * M_PI / 180), s = std::sin(135 * M_PI / 180);
        const QPointF mid(40 - 15 * c, 10 - 15 * s);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                previewShown =
                    previewShown || IsColour(pixelAt(w, mid.x(), mid.y(), dx, dy), 120, 170, 255);
        w.view().grab().save(
            QString::fromStdString((screenshotDir() / "grip-rotate.png").string()));
        QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_Escape);
    });
    w.step([&] {
        const auto& l = std::get<host::LineGeom>(w.session().host().drawing().entities()[0].geom);
        oldPlaceClear = Near(l.a, 10, 10) && Near(l.b, 40, 10);
        w.closeWindow();
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    EXPECT_TRUE(previewShown) << w.session().host().transcript();
    EXPECT_TRUE(oldPlaceClear) << "Esc changed the line";
}

// MATCHPROP's Settings in the window: a dialog of check boxes; Color
// unchecked, the destination takes the source's layer but not its colour,
// and the next MATCHPROP of the session remembers it.
TEST(Window, MatchpropSettingsAreCheckBoxes) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(900, 700);
    bool shown = false;
    w.step([&] {
        w.view().setView(50, 30, 4.0);
        w.type("LINE");
    });
    w.step([&] { w.type("10,10"); });
    w.step([&] { w.type("40,10"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("-LAYER"); });
    w.step([&] { w.type("M"); });
    w.step([&] { w.type("PIPES"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("COLOR"); });
    w.step([&] { w.type("3"); });
    w.step([&] { w.type("LINE"); });
    w.step([&] { w.type("10,30"); });
    w.step([&] { w.type("40,30"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("MATCHPROP"); });
    w.step([&] { w.clickAt(20, 30); });
    w.step([&] { w.type("S"); });
    w.step([&] {
        auto* d = w.window().findChild<host::SettingsDialog*>("propertySettings");
        ASSERT_NE(d, nullptr);
        shown = d->isVisible();
        QCheckBox* colour = d->box("Color");
        ASSERT_NE(colour, nullptr);
        QTest::mouseClick(colour, Qt::LeftButton, Qt::NoModifier, QPoint(8, colour->height() / 2));
        d->grab().save(
            QString::fromStdString((screenshotDir() / "matchprop-settings.png").string()));
        auto* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    w.step([&] { w.clickAt(20, 10); });
    w.step([&] { w.type(""); });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const auto& t = w.session().host().transcript();
    EXPECT_TRUE(shown);
    const auto& e = w.session().host().drawing().entities()[0];
    EXPECT_EQ(e.layer, "PIPES") << t;
    EXPECT_EQ(e.color, host::kColorByLayer) << t;
    EXPECT_EQ(w.session().host().matchPropSettings() & 1u, 0u);
}

// The Layers panel deletes an unused layer (U brings it back) and refuses
// one with objects on it, saying why beside the buttons.
TEST(Window, LayersPanelDeletesUnusedLayersOnly) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(1200, 800);
    host::LayersPanel* layers = w.window().layersPanel();
    std::string refusal;
    bool goneAfterDelete = false;
    auto choose = [&](const char* name) {
        QTableWidget* t = layers->table();
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text() == name) {
                const QRect cell = t->visualItemRect(t->item(r, 0));
                QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            }
    };
    auto press = [&](const char* text) {
        for (auto* b : layers->findChildren<QPushButton*>())
            if (b->text() == text) QTest::mouseClick(b, Qt::LeftButton);
    };
    w.step([&] {
        layers->show();
        w.type("-LAYER");
    });
    w.step([&] { w.type("N"); });
    w.step([&] { w.type("SPARE,PIPES"); });
    w.step([&] { w.type("S"); });
    w.step([&] { w.type("PIPES"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("LINE"); });
    w.step([&] { w.type("0,0"); });
    w.step([&] { w.type("10,0"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("-LAYER"); });
    w.step([&] { w.type("S"); });
    w.step([&] { w.type("0"); });
    w.step([&] { w.type(""); });
    w.step([&] {
        choose("SPARE");
        press("Delete");
    });
    w.step([&] {
        goneAfterDelete = w.session().host().drawing().findLayer("SPARE") == nullptr;
        choose("PIPES");
        press("Delete");
    });
    w.step([&] {
        refusal = layers->note()->text().toStdString();
        w.window().grab().save(
            QString::fromStdString((screenshotDir() / "layers-delete.png").string()));
        w.type("U");
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const auto& t = w.session().host().transcript();
    EXPECT_TRUE(goneAfterDelete) << t;
    EXPECT_EQ(refusal, "Layer \"PIPES\" cannot be deleted: objects are on it.") << t;
    EXPECT_NE(t.find("Layer \"PIPES\" cannot be deleted: objects are on it."), std::string::npos);
    EXPECT_NE(w.session().host().drawing().findLayer("PIPES"), nullptr);
    // U took back the deletion of SPARE (the refusal made no step).
    EXPECT_NE(w.session().host().drawing().findLayer("SPARE"), nullptr) << t;
}

// The Properties panel with a text chosen: its own fields; a height that is
// no number, a colour that is none, are refused beside them and the field
// shows the value again;
// a good one and new contents each go as a -PROPERTIES step, which U takes
// back. A text and a line together show what they share only.
TEST(Window, PropertiesPanelEditsATextsOwnProperties) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(1200, 800);
    host::PropertiesPanel* props = w.window().propertiesPanel();
    std::string note, restored, heightShown, colourBoth, colourNote, colourRestored;
    bool heightWithLine = true;
    auto typeInto = [&](const char* keyword, const char* text) {
        QLineEdit* f = props->field(keyword);
        ASSERT_NE(f, nullptr) << keyword;
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Return);
    };
    w.step([&] {
        props->show();
        w.view().setView(30, 20, 4.0);
        w.type("TEXT");
    });
    w.step([&] { w.type("10,10"); });
    w.step([&] { w.type("2.5"); });
    w.step([&] { w.type("0"); });
    w.step([&] { w.type("HELLO"); });
    w.step([&] { w.type("LINE"); });
    w.step([&] { w.type("10,30"); });
    w.step([&] { w.type("40,30"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.clickAt(10, 10); });
    w.step([&] {
        ASSERT_NE(props->field("Height"), nullptr) << w.session().host().transcript();
        heightShown = props->field("Height")->text().toStdString();
        typeInto("Height", "abc");
        note = props->note()->text().toStdString();
        restored = props->field("Height")->text().toStdString();
        QLineEdit* colour = props->colorEdit();
        colour->setFocus();
        colour->selectAll();
        QTest::keyClicks(colour, "nocolour");
        QTest::keyClick(colour, Qt::Key_Return);
        colourNote = props->note()->text().toStdString();
        colourRestored = colour->text().toStdString();
        typeInto("Height", "5");
    });
    w.step([&] { typeInto("Contents", "NEW"); });
    w.step([&] {
        w.window().grab().save(
            QString::fromStdString((screenshotDir() / "properties-text.png").string()));
        w.type("U");
    });
    w.step([&] { w.clickAt(20, 30); });
    w.step([&] {
        heightWithLine = props->field("Height") != nullptr;
        colourBoth = props->colorEdit()->text().toStdString();
        QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_Escape);
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const auto& t = w.session().host().transcript();
    EXPECT_EQ(heightShown, "2.5000");
    EXPECT_EQ(note, "Requires a positive number.");
    EXPECT_EQ(restored, "2.5000");
    const auto& text =
        host::geomGet<host::TextGeom>(w.session().host().drawing().entities()[0].geom);
    EXPECT_DOUBLE_EQ(text.height, 5) << t;
    EXPECT_EQ(text.text, "HELLO") << t;  // U took back the contents
    EXPECT_FALSE(heightWithLine);
    EXPECT_EQ(colourBoth, "BYLAYER");
    EXPECT_EQ(t.find("abc"), std::string::npos) << t;
    EXPECT_EQ(colourNote, "Invalid color \"nocolour\".");
    EXPECT_EQ(colourRestored, "BYLAYER");
    EXPECT_EQ(t.find("CHPROP"), std::string::npos) << t;
}

// An insert chosen: its block's name is shown and cannot be typed over;
// its rotation is set from the panel.
TEST(Window, PropertiesPanelShowsAnInsertsBlockAndSetsItsRotation) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(1200, 800);
    host::PropertiesPanel* props = w.window().propertiesPanel();
    bool nameReadOnly = false;
    std::string name;
    w.step([&] {
        host::Drawing& d = w.session().host().drawing();
        host::Block& b = d.addBlock("VALVE");
        host::Entity inner;
        inner.geom = host::LineGeom{{-2, 0, 0}, {2, 0, 0}};
        b.entities.push_back(inner);
        host::InsertGeom i;
        i.block = "VALVE";
        i.position = {10, 10, 0};
        host::Entity e;
        e.geom = host::Indirect<host::InsertGeom>(i);
        d.addEntityRaw(e);
        props->show();
        w.view().setView(10, 10, 10.0);
        w.clickAt(10, 10);
    });
    w.step([&] {
        QLineEdit* n = props->field("Name");
        ASSERT_NE(n, nullptr);
        nameReadOnly = n->isReadOnly();
        name = n->text().toStdString();
        QLineEdit* r = props->field("Rotation");
        ASSERT_NE(r, nullptr);
        r->setFocus();
        r->selectAll();
        QTest::keyClicks(r, "90");
        QTest::keyClick(r, Qt::Key_Return);
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    EXPECT_TRUE(nameReadOnly);
    EXPECT_EQ(name, "VALVE");
    const auto& i =
        host::geomGet<host::InsertGeom>(w.session().host().drawing().entities()[0].geom);
    EXPECT_NEAR(i.rotation, M_PI / 2, 1e-12) << w.session().host().transcript();
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
