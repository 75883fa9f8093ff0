// The window through a draughtsman's day: slips that must not end it, typed
// input that must arrive whole, one view shared with the host, and what the
// screen shows while a command runs.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "window_run.h"

namespace {

using namespace window_testing;

// Every kind of prompt answers a word that does not fit with the host's
// message and asks again; what follows the slip finishes the command.
TEST(Window, SlipsAreRefusedAndAskedAgain) {
    TempDir tmp;
    WindowRun w(tmp.path());
    struct Slip {
        std::vector<QString> before;  // lines that lead to the prompt
        QString slip;                 // what does not fit
        std::string message;          // the host's refusal
        std::string prompt;           // asked again
        std::vector<QString> after;   // finishes the command
    };
    const std::vector<Slip> slips = {
        {{"ZOOM"}, "foo", "Invalid option keyword \"FOO\".", "[All/Center/Extents", {"E"}},
        {{"ZOOM", "C", "0,0"}, "big", "Invalid option keyword", "Enter magnification", {"2x"}},
        {{"ZOOM", "S"}, "bar", "Invalid option keyword", "Enter a scale factor", {"2x"}},
        {{"ERASE"}, "foo", "*Invalid selection*", "Select objects: ", {""}},
        {{"UNDO"},
         "foo",
         "Requires a positive integer or Mark or Back.",
         "Enter the number of",
         {"1"}},
        {{"SETVAR"}, "nosuch", "Unknown variable name", "Enter variable name", {"CMDECHO", "1"}},
        {{"SETVAR", "PICKBOX"}, "many", "", "Enter new value for PICKBOX", {"3"}},
        {{"ortho"},
         "sideways",
         "Invalid option keyword \"sideways\".",
         "Enter mode [ON/OFF]",
         {"OFF"}},
        {{"color"}, "plaid", "Invalid color \"plaid\".", "Enter default object color", {"1"}},
        {{"-osnap"},
         "sideways",
         "Unknown object snap mode",
         "Enter list of object snap modes",
         {"end"}},
        {{"circle", "0,0"}, "wide", "Requires numeric value.", "Specify radius of circle", {"5"}},
        {{"LINE"}, "nonsense", "Invalid point.", "Specify first point", {"0,0", "10,0", ""}},
        {{"LINE", "_end"},
         "500,500",
         "No object snap point found near",
         "Specify first point",
         {"0,0", "0,10", ""}},
    };
    for (const Slip& s : slips) {
        for (const QString& line : s.before) w.step([&w, line] { w.type(line); });
        w.step([&w, &s] { w.type(s.slip); });
        for (const QString& line : s.after) w.step([&w, line] { w.type(line); });
    }
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    EXPECT_EQ(w.status(), 0);
    const std::string& t = w.session().host().transcript();
    std::size_t at = 0;
    for (const Slip& s : slips) {
        SCOPED_TRACE(s.slip.toStdString());
        const auto slip = t.find(" " + s.slip.toStdString() + "\n", at);
        ASSERT_NE(slip, std::string::npos) << t;
        const auto refused = t.find(s.message, slip);
        ASSERT_NE(refused, std::string::npos) << t.substr(slip);
        const auto again = t.find(s.prompt, refused);
        ASSERT_NE(again, std::string::npos) << t.substr(slip);
        EXPECT_EQ(t.find("Command:", slip), t.find("Command:", again)) << t.substr(slip);
        at = again;
    }
    EXPECT_EQ(t.find("***"), std::string::npos) << t;
    EXPECT_EQ(w.session().host().drawing().entities().size(), 3u) << t;  // circle, two lines
}

// Points typed with a minus sign arrive whole, from the first key on, also
// when the drawing area had the focus.
TEST(Window, TypedNegativeCoordinatesArriveWhole) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.step([&] { w.type("LINE"); });
    w.step([&] {
        w.view().setFocus();
        QTest::keyClicks(&w.view(), "-50,-50");
        QTest::keyClick(&w.view(), Qt::Key_Return);
    });
    w.step([&] { w.type("-40,-50"); });
    w.step([&] { w.type("-40,-45.5"); });
    w.step([&] { w.type(""); });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const auto& es = w.session().host().drawing().entities();
    ASSERT_EQ(es.size(), 2u) << w.session().host().transcript();
    const auto& a = std::get<host::LineGeom>(es[0].geom);
    const auto& b = std::get<host::LineGeom>(es[1].geom);
    EXPECT_EQ(a.a.x, -50);
    EXPECT_EQ(a.a.y, -50);
    EXPECT_EQ(a.b.x, -40);
    EXPECT_EQ(a.b.y, -50);
    EXPECT_EQ(b.b.y, -45.5);
}

host::View hostView(host::Host& h) {
    resbuf c, size;
    EXPECT_TRUE(h.getVar("VIEWCTR", c));
    EXPECT_TRUE(h.getVar("VIEWSIZE", size));
    return host::View{{c.resval.rpoint.x, c.resval.rpoint.y, 0}, size.resval.rreal, 1.5};
}

// The window shows the drawing's active view: typed ZOOM and PAN move it,
// the wheel changes VIEWCTR and VIEWSIZE, and the object snap aperture is
// ten of the window's pixels.
TEST(Window, OneViewForTheHostAndTheWindow) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(900, 700);
    QImage zoomed;
    QPointF circleEdge;
    host::View afterWheel, hostAfterWheel;
    QPointF anchor;
    w.step([&] { w.type("circle"); });
    w.step([&] { w.type("1000,1000"); });
    w.step([&] { w.type("5"); });
    w.step([&] { w.type("LINE"); });
    w.step([&] { w.type("0,0"); });
    w.step([&] { w.type("100,0"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("ZOOM"); });
    w.step([&] { w.type("C"); });
    w.step([&] { w.type("1000,1000"); });
    w.step([&] { w.type("20"); });
    w.step([&] {
        // The circle fills half the area's height about its centre.
        EXPECT_NEAR(w.view().pxPerUnit(), w.view().height() / 20.0, 1e-9);
        const QPointF centre = w.view().toPixel(QPointF(1000, 1000));
        EXPECT_NEAR(centre.x(), w.view().width() / 2.0, 0.5);  // on the middle pixel
        EXPECT_NEAR(centre.y(), w.view().height() / 2.0, 0.5);
        zoomed = w.view().grab().toImage();
        zoomed.save(QString::fromStdString((screenshotDir() / "typed-zoom.png").string()));
        circleEdge = w.view().toPixel(QPointF(1005, 1000));
        // The wheel: the host's view is the window's.
        const QPoint at = w.view().toPixel(QPointF(1002, 1001)).toPoint();
        QWheelEvent wheel(at, w.view().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        anchor = w.view().toWorld(at);
        QApplication::sendEvent(&w.view(), &wheel);
        hostAfterWheel = hostView(w.session().host());
        afterWheel = *w.session().host().drawing().view();
        w.type("PAN");
    });
    w.step([&] { w.type("0,0"); });
    w.step([&] { w.type("100,50"); });
    w.step([&] {
        const host::View v = hostView(w.session().host());
        EXPECT_NEAR(w.view().toWorld(QPointF(w.view().width() / 2, w.view().height() / 2)).x(),
                    v.centre.x, 1e-6);
        EXPECT_NEAR(v.centre.x, afterWheel.centre.x - 100, 1e-6);
        EXPECT_NEAR(v.centre.y, afterWheel.centre.y - 50, 1e-6);
        // A view 1000 units high on the area: the aperture is ten pixels,
        // more units than ten pixels of a 1200-pixel picture.
        w.type("ZOOM");
    });
    w.step([&] { w.type("C"); });
    w.step([&] { w.type("0,0"); });
    w.step([&] { w.type("1000"); });
    w.step([&] { w.type("LINE"); });
    w.step([&] { w.type("_end"); });
    w.step([&] {
        const double unitsPerPx = 1000.0 / w.view().height();
        w.clickAt(6 * unitsPerPx, 4 * unitsPerPx);  // seven pixels from the end 0,0
    });
    w.step([&] { w.type("0,-300"); });
    w.step([&] { w.type(""); });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    // Before the wheel the window showed the typed ZOOM: the circle's
    // edge is drawn where the view puts it.
    ASSERT_FALSE(zoomed.isNull());
    bool lit = false;
    for (int dx = -2; dx <= 2; ++dx)
        lit |= zoomed.pixelColor(circleEdge.toPoint() + QPoint(dx, 0)).lightness() > 100;
    EXPECT_TRUE(lit);
    // The wheel zoomed out about the cursor, and the host knew it.
    EXPECT_NEAR(hostAfterWheel.height, 20 * 1.25, 1e-9);
    EXPECT_NEAR(hostAfterWheel.centre.x, afterWheel.centre.x, 1e-9);
    EXPECT_NEAR(afterWheel.centre.x, anchor.x() + (1000 - anchor.x()) * 1.25, 1e-9);
    EXPECT_NEAR(afterWheel.centre.y, anchor.y() + (1000 - anchor.y()) * 1.25, 1e-9);
    const auto& es = w.session().host().drawing().entities();
    ASSERT_EQ(es.size(), 3u) << w.session().host().transcript();
    const auto& snapped = std::get<host::LineGeom>(es[2].geom);
    EXPECT_EQ(snapped.a.x, 0) << w.session().host().transcript();
    EXPECT_EQ(snapped.a.y, 0);
}

// Ortho bends the next point of a line or a move, never the opposite corner
// of a selection window or crossing, or of ZOOM's window.
TEST(Window, OrthoLeavesRectanglesAlone) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(900, 700);
    host::View zoomedTo;
    w.step([&] {
        w.view().setView(40, 30, 2.0);
        w.type("ortho");
    });
    w.step([&] { w.type("ON"); });
    w.step([&] { w.type("LINE"); });
    w.step([&] { w.type("10,10"); });
    w.step([&] { w.type("60,40"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("LINE"); });
    w.step([&] { w.type("100,100"); });
    w.step([&] { w.type("110,130"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("MOVE"); });
    w.step([&] { w.clickAt(0, 0); });    // a window from the empty
    w.step([&] { w.clickAt(70, 50); });  // left to right: around the first line
    w.step([&] { w.type(""); });
    w.step([&] { w.clickAt(10, 10); });  // base point
    w.step([&] { w.clickAt(40, 13); });  // ortho: 30 to the right
    w.step([&] { w.type("ERASE"); });
    w.step([&] { w.clickAt(115, 125); });  // right to left: a crossing
    w.step([&] { w.clickAt(105, 120); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("ZOOM"); });
    w.step([&] { w.type("W"); });
    w.step([&] { w.clickAt(0, 0); });
    w.step([&] { w.clickAt(60, 20); });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    zoomedTo = *w.session().host().drawing().view();
    const std::string& t = w.session().host().transcript();
    EXPECT_EQ(t.find("0 found"), std::string::npos) << t;
    const auto& es = w.session().host().drawing().entities();
    ASSERT_EQ(es.size(), 1u) << t;  // the second line crossed and erased
    const auto& moved = std::get<host::LineGeom>(es[0].geom);
    EXPECT_EQ(moved.a.x, 40) << t;
    EXPECT_EQ(moved.a.y, 10);
    EXPECT_EQ(moved.b.x, 90);
    EXPECT_EQ(moved.b.y, 40);
    EXPECT_NEAR(zoomedTo.centre.x, 30, 1e-9);
    EXPECT_NEAR(zoomedTo.centre.y, 10, 1e-9);
}

std::string history(WindowRun& w) {
    return w.window().commandLine()->transcript()->toPlainText().toStdString();
}

// The command line holds the prompts, what was typed and the host's
// messages, never the lines a script's reader gets about dialogs; the
// prompt label shows the prompt awaited; the add-on's own commands echo as
// CMDECHO says.
TEST(Window, CommandLineShowsWhatAUserReads) {
    TempDir tmp;
    WindowRun w(tmp.path());
    std::string label;
    w.step([&] { w.type("LINE"); });
    w.step([&] {
        label = w.window().findChild<QLabel*>("commandPrompt")->text().toStdString();
        w.type("0,0");
    });
    w.step([&] { w.type("10,0"); });
    w.step([&] { w.type(""); });
    w.step([&] { w.type("KELDA"); });
    w.step([&] { w.click(kelda::IDC_KELDA_QUIT); });
    w.step([&] { w.type("CMDECHO"); });
    w.step([&] { w.type("0"); });
    w.step([&] { w.type("dd"); });  // the add-on's distance: the host's dist, quietly
    w.step([&] { w.type("0,0"); });
    w.step([&] { w.type("3,4"); });
    w.step([&] { w.type("CMDECHO"); });
    w.step([&] { w.type("1"); });
    w.step([&] { w.type("dd"); });
    w.step([&] { w.type("0,0"); });
    w.step([&] { w.type("6,8"); });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const std::string h = history(w);
    EXPECT_EQ(label, "Specify first point: ") << h;
    EXPECT_NE(h.find("Command: LINE\nSpecify first point: 0,0\nSpecify next point or [Undo]: "
                     "10,0\n"),
              std::string::npos)
        << h;
    for (const char* marker : {"[dialog", "> click", "[message box", "[file dialog"})
        EXPECT_EQ(h.find(marker), std::string::npos) << marker << "\n" << h;
    // Quiet: the distance without the command's echo; then with it.
    const auto quiet = h.find("Command: dd\n");
    const auto loud = h.find("Command: dd\n", quiet + 1);
    ASSERT_NE(loud, std::string::npos) << h;
    EXPECT_EQ(h.substr(quiet, loud - quiet).find("Command: dist"), std::string::npos) << h;
    EXPECT_NE(h.find("Command: dist", loud), std::string::npos) << h;
    EXPECT_NE(h.find("5.0000"), std::string::npos) << h;
    EXPECT_NE(h.find("10.0000"), std::string::npos) << h;
}

// F2's text window holds the whole transcript and goes on showing what
// the host prints while it stays open; F2 again brings the same one up.
TEST(Window, TheTextWindowFollowsTheCommandLine) {
    TempDir tmp;
    WindowRun w(tmp.path());
    QLineEdit* edit = w.window().commandLine()->edit();
    QString shown;
    QPlainTextEdit* first = nullptr;
    bool same = false;
    w.step([&] { w.type("CIRCLE"); });
    w.step([&] { w.type("0,0"); });
    w.step([&] { w.type("5"); });
    w.step([&] {
        QTest::keyClick(edit, Qt::Key_F2);
        first = w.window().commandLine()->textWindow();
        w.type("LINE");
    });
    w.step([&] { w.type("0,0"); });
    w.step([&] { w.type("10,0"); });
    w.step([&] { w.type(""); });
    w.step([&] {
        QTest::keyClick(edit, Qt::Key_F2);
        same = first && w.window().commandLine()->textWindow() == first;
        if (first) shown = first->toPlainText();
        w.closeWindow();
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(same);
    EXPECT_TRUE(shown.contains("Specify radius of circle"));
    EXPECT_TRUE(shown.contains("Specify next point or [Undo]: 10,0")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("\n\n")) << shown.toStdString();
}

// The keys and habits of a host: Esc at the Command prompt cancels,
// Ctrl+Z and Ctrl+Y undo and redo at an empty command line (and edit a
// line with text), F1 asks for help, the file keys act, and
// the right button at the Command prompt opens its menu.
TEST(Window, KeysAndHabitsOfAHost) {
    TempDir tmp;
    WindowRun w(tmp.path());
    QLineEdit* edit = w.window().commandLine()->edit();
    std::size_t afterUndo = 99, afterRedo = 99, afterEditUndo = 99, afterMenuUndo = 99;
    QString textAfterEditUndo;
    QStringList menuItems;
    bool saveAsAsked = false;
    w.step([&] { QTest::keyClick(edit, Qt::Key_Escape); });
    w.step([&] { w.type("LINE"); });
    w.step([&] { w.type("0,0"); });
    w.step([&] { w.type("10,0"); });
    w.step([&] { w.type(""); });
    w.step([&] { QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier); });
    w.step([&] {
        afterUndo = w.session().host().drawing().entities().size();
        QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    });
    w.step([&] {
        afterRedo = w.session().host().drawing().entities().size();
        QTest::keyClicks(edit, "ab");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);  // the line's own undo
        afterEditUndo = w.session().host().drawing().entities().size();
        textAfterEditUndo = edit->text();
        edit->clear();
        QTest::keyClick(edit, Qt::Key_F1);
    });
    w.step([&] { QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier); });
    w.step([&] { QTest::keyClick(edit, Qt::Key_Escape); });
    w.step([&] {
        const QPoint at = w.view().rect().center();
        QTest::mouseClick(&w.view(), Qt::RightButton, Qt::NoModifier, at);
        QTimer::singleShot(100, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) menuItems << a->text();
            for (QAction* a : menu->actions())
                if (a->text() == "Undo") {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                }
        });
    });
    w.step([&] {
        afterMenuUndo = w.session().host().drawing().entities().size();
        // Save As: the file dialog (closed unanswered, nothing saved).
        QTimer::singleShot(200, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            saveAsAsked = modal && modal->windowTitle() == "Save As";
            if (modal) modal->close();
        });
        QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        w.type("REDRAW");
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const std::string h = history(w);
    EXPECT_NE(h.find("Command: ESC\n*Cancel*"), std::string::npos) << h;
    EXPECT_EQ(h.find("Unknown command \"ESC\""), std::string::npos) << h;
    EXPECT_EQ(afterUndo, 0u) << h;
    EXPECT_EQ(afterRedo, 1u) << h;
    EXPECT_EQ(afterEditUndo, 1u) << h;
    EXPECT_EQ(textAfterEditUndo, "") << h;
    EXPECT_NE(h.find("Command: HELP"), std::string::npos) << h;
    EXPECT_NE(h.find("Command: PLOT"), std::string::npos) << h;
    EXPECT_EQ(menuItems, (QStringList{"Repeat PLOT", "Undo", "Redo", "Pan", "Zoom"}));
    EXPECT_EQ(afterMenuUndo, 0u) << h;
    EXPECT_TRUE(saveAsAsked);
}

/// Whether some pixel within `radius` of `at` is close to `colour`.
bool shows(const QImage& image, QPointF at, const QColor& colour, int radius = 3) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            if (!image.rect().contains(p)) continue;
            const QColor c = image.pixelColor(p);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                60)
                return true;
        }
    return false;
}

QImage shot(WindowRun& w, const char* name) {
    QImage image = w.view().grab().toImage();
    image.save(QString::fromStdString((screenshotDir() / name).string()));
    return image;
}

/// The mouse moved over the drawing area to a world point, delivered at
/// once (the server's own pointer warp arrives whenever it does).
void moveTo(WindowRun& w, double x, double y) {
    const QPointF at = w.view().toPixel(QPointF(x, y)).toPoint();
    QMouseEvent move(QEvent::MouseMove, at, w.view().mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w.view(), &move);
}

// What a draughtsman reads off the drawing area while a command runs: the
// selection window solid and the crossing dashed, each lightly filled; the
// objects chosen highlighted; the snap point under the cursor marked with
// its glyph and named, and the click takes it; the rubber band and MOVE's
// drag follow what ortho makes of the cursor.
TEST(Window, SelectionSnapsAndDragsAreShown) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.window().resize(900, 700);
    const QColor windowBlue(90, 140, 255), crossingGreen(90, 220, 120);
    const QColor chosen(120, 170, 255), marker(255, 200, 0), ink(230, 230, 230);
    QImage window, highlighted, crossing, endMark, midMark, drag;
    QPointF windowInside, crossingInside, lineMiddle, endAt, midAt, dragEdge, bandPoint;
    w.step([&] {
        w.view().setView(0, 0, 1.0);
        w.type("LINE");
    });
    for (const char* line : {"-100,-50", "100,-50", "", "circle", "0,60", "30"})
        w.step([&w, line] { w.type(line); });
    w.step([&] { w.type("ERASE"); });
    w.step([&] { w.clickAt(-150, -100); });
    w.step([&] {
        moveTo(w, 150, 0);
        window = shot(w, "selection-window.png");
        windowInside = w.view().toPixel(QPointF(120, -20));
        w.clickAt(150, 0);
    });
    w.step([&] {
        moveTo(w, 0, -150);
        highlighted = shot(w, "selection-highlighted.png");
        lineMiddle = w.view().toPixel(QPointF(0, -50));
        w.clickAt(150, 100);
    });
    w.step([&] {
        moveTo(w, -10, 40);
        crossing = shot(w, "selection-crossing.png");
        crossingInside = w.view().toPixel(QPointF(140, 95));
        w.clickAt(-10, 40);
    });
    w.step([&] { QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_Escape); });
    w.step([&] { w.type("-osnap"); });
    w.step([&] { w.type("end,mid,cen"); });
    w.step([&] { w.type("LINE"); });
    w.step([&] {
        moveTo(w, 97, -47);
        endMark = shot(w, "snap-endpoint.png");
        endAt = w.view().toPixel(QPointF(100, -50));
        w.clickAt(97, -47);  // taken as the end 100,-50
    });
    w.step([&] {
        moveTo(w, 3, -47);
        midMark = shot(w, "snap-midpoint.png");
        midAt = w.view().toPixel(QPointF(0, -50));
        QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_Escape);
    });
    w.step([&] { w.type("-osnap"); });
    w.step([&] { w.type("off"); });
    w.step([&] { w.type("ortho"); });
    w.step([&] { w.type("ON"); });
    w.step([&] { w.type("MOVE"); });
    w.step([&] { w.clickAt(30, 60); });  // on the circle
    w.step([&] { w.type(""); });
    w.step([&] { w.clickAt(0, 60); });  // base point
    w.step([&] {
        moveTo(w, 50, 75);  // ortho: 50 to the right
        drag = shot(w, "move-drag.png");
        dragEdge = w.view().toPixel(QPointF(80, 60));
        bandPoint = w.view().toPixel(QPointF(25, 60));
        w.clickAt(50, 75);
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const std::string& t = w.session().host().transcript();
    EXPECT_GT(window.pixelColor(windowInside.toPoint()).blue(),
              window.pixelColor(windowInside.toPoint()).red() + 15)
        << "the window is filled blue";
    EXPECT_TRUE(shows(window, w.view().toPixel(QPointF(0, -100)), windowBlue, 1));  // its edge
    EXPECT_TRUE(shows(highlighted, lineMiddle, chosen, 4));
    EXPECT_GT(crossing.pixelColor(crossingInside.toPoint()).green(),
              crossing.pixelColor(crossingInside.toPoint()).red() + 15)
        << "the crossing is filled green";
    EXPECT_TRUE(shows(endMark, endAt + QPointF(6, 0), marker, 2)) << "the end's square";
    EXPECT_TRUE(shows(midMark, midAt + QPointF(0, 6), marker, 2)) << "the middle's triangle";
    EXPECT_NE(t.find("1 found"), std::string::npos) << t;
    EXPECT_NE(t.find("1 found, 2 total"), std::string::npos) << t;
    EXPECT_TRUE(shows(drag, dragEdge, ink, 2)) << "the circle dragged";
    EXPECT_TRUE(shows(drag, bandPoint, ink, 1)) << "the rubber band on the horizontal";
    const auto& es = w.session().host().drawing().entities();
    ASSERT_EQ(es.size(), 2u) << t;
    const auto& circle = std::get<host::CircleGeom>(es[1].geom);
    EXPECT_EQ(circle.centre.x, 50) << t;
    EXPECT_EQ(circle.centre.y, 60) << t;
}

/// Chooses the item with the text from a drop-down of the status bar with
/// the keyboard, as a person does after opening it.
void chooseFrom(QComboBox* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    QTimer::singleShot(100, [box, index] {
        QAbstractItemView* list = box->view();
        QTest::keyClick(list, Qt::Key_Home);
        for (int k = 0; k < index; ++k) QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
}

// The status bar and the title: ORTHO and OSNAP show their state as the
// keys and the commands change it; the current layer, with its colour, and
// the current colour are shown and chosen from drop-downs; the title names
// the drawing's file, with * while it has unsaved changes.
TEST(Window, StatusAndTitleShowTheDrawingsState) {
    TempDir tmp;
    WindowRun w(tmp.path());
    auto* ortho = w.window().findChild<QToolButton*>("ortho");
    auto* osnap = w.window().findChild<QToolButton*>("osnap");
    auto* layer = w.window().findChild<QComboBox*>("layer");
    auto* colour = w.window().findChild<QComboBox*>("colour");
    ASSERT_TRUE(ortho && osnap && layer && colour);
    QLineEdit* edit = w.window().commandLine()->edit();
    const auto title = [&] { return w.window().windowHandle()->title().toStdString(); };
    std::vector<std::string> titles;
    std::vector<bool> orthoShown, osnapShown;
    QString layerShown, colourShown;
    const std::string saved = (tmp / "pipes.dxf").string();
    w.step([&] {
        titles.push_back(title());
        QTest::keyClick(edit, Qt::Key_F8);
        orthoShown.push_back(ortho->isChecked());
        w.type("ortho");
    });
    w.step([&] { w.type("OFF"); });
    w.step([&] {
        orthoShown.push_back(ortho->isChecked());
        w.type("-osnap");
    });
    w.step([&] { w.type("end"); });
    w.step([&] {
        osnapShown.push_back(osnap->isChecked());
        QTest::keyClick(edit, Qt::Key_F3);
        osnapShown.push_back(osnap->isChecked());
        w.type("LAYER");
    });
    for (const char* line : {"M", "pipes", "C", "1", "pipes", ""})
        w.step([&w, line] { w.type(line); });
    w.step([&] {
        layerShown = layer->currentText();
        w.window().grab().save(
            QString::fromStdString((screenshotDir() / "status-bar.png").string()));
        chooseFrom(layer, "0");
    });
    w.step([&] { chooseFrom(colour, "Red"); });
    w.step([&] {
        colourShown = colour->currentText();
        titles.push_back(title());
        w.type("SAVEAS");
    });
    w.step([&] { w.type(QString::fromStdString(saved)); });
    w.step([&] {
        titles.push_back(title());
        w.type("REDRAW");
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const std::string& t = w.session().host().transcript();
    EXPECT_EQ(orthoShown, (std::vector<bool>{true, false})) << t;
    EXPECT_EQ(osnapShown, (std::vector<bool>{true, false})) << t;
    EXPECT_EQ(layerShown, "pipes") << t;
    EXPECT_EQ(w.session().host().drawing().currentLayer(), "0") << t;
    EXPECT_EQ(w.session().host().drawing().currentColor(), 1) << t;
    EXPECT_EQ(colourShown, "Red") << t;
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0], "Drawing1.dwg - cadhost");
    EXPECT_EQ(titles[1], "Drawing1.dwg* - cadhost");  // a layer made
    EXPECT_EQ(titles[2], "pipes.dxf - cadhost");
}

// A session with the wheel and a snap found in the window's pixels replays
// through the script back end to the same drawing: the record has the view
// the person saw.
TEST(Window, RecordedViewsReplayTheSameSnaps) {
    TempDir tmp;
    WindowRun w(tmp / "w");
    w.window().resize(900, 700);
    const fs::path record = tmp / "session.scr";
    ASSERT_TRUE(w.session().record(record.string()));
    w.step([&] {
        w.view().setView(0, 0, 2.0);
        w.type("LINE");
    });
    for (const char* line : {"0,0", "100,0", ""}) w.step([&w, line] { w.type(line); });
    w.step([&] {
        // Zoomed out three steps about the end: eight pixels are many units.
        const QPoint at = w.view().toPixel(QPointF(100, 0)).toPoint();
        for (int i = 0; i < 3; ++i) {
            QWheelEvent wheel(at, w.view().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&w.view(), &wheel);
        }
        w.type("LINE");
    });
    w.step([&] { w.type("_end"); });
    w.step([&] {
        const double unitsPerPx = 1.0 / w.view().pxPerUnit();
        w.clickAt(100 + 5 * unitsPerPx, 6 * unitsPerPx);
    });
    w.step([&] { w.type("100,80"); });
    w.step([&] { w.type(""); });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const auto& es = w.session().host().drawing().entities();
    ASSERT_EQ(es.size(), 2u) << w.session().host().transcript();
    EXPECT_EQ(std::get<host::LineGeom>(es[1].geom).a.x, 100);
    EXPECT_EQ(std::get<host::LineGeom>(es[1].geom).a.y, 0);
    ScriptedHost replay(readFile(record), (makeHostFolder(tmp / "r") / "acad.exe").string());
    try {
        replay.host().run();
    } catch (const host::ScriptError& e) {
        FAIL() << e.what() << replay.transcript() << readFile(record);
    }
    expectSameEntities(w.session().host().drawing(), replay.drawing());
    ASSERT_TRUE(replay.drawing().view());
    EXPECT_EQ(*replay.drawing().view(), *w.session().host().drawing().view());
}

// Random keys, words and clicks for a bounded number of events: the window
// never ends, and nothing gets past the prompts' own refusals.
TEST(Window, RandomInputNeverEndsTheWindow) {
    TempDir tmp;
    WindowRun w(tmp.path());
    QRandomGenerator random(20270104);
    const std::vector<QString> words = {
        "LINE",   "ZOOM", "PAN",  "ERASE", "MOVE",   "COPY",  "UNDO",  "U",      "REDO",
        "circle", "arc",  "LIST", "ID",    "SETVAR", "ortho", "color", "-osnap", "OOPS",
        "LAYER",  "W",    "C",    "ALL",   "E",      "P",     "S",     "2x",     "_end",
        "_mid",   "_cen", "_int", "end",   "foo",    "-",     "-5,-5", "10,10",  "1e400,2",
        ",",      "x,y",  "M",    "B",     "HATCH",  "TEXT",  "dist",  "DONUT",  "insert"};
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Space,    Qt::Key_Escape, Qt::Key_Backspace,
                            Qt::Key_Up,     Qt::Key_Down,     Qt::Key_F8,     Qt::Key_F3,
                            Qt::Key_Minus,  Qt::Key_Comma,    Qt::Key_5,      Qt::Key_Period,
                            Qt::Key_Delete, Qt::Key_PageDown, Qt::Key_Tab};
    int events = 0;
    std::size_t beforeClosing = 0;
    constexpr int kEvents = 5000;
    QTimer fuzz;
    QObject::connect(&fuzz, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            QTest::keyClick(modal, Qt::Key_Escape);  // a box or dialog: away with it
            return;
        }
        if (++events > kEvents) {
            fuzz.stop();
            beforeClosing = w.session().host().transcript().size();
            w.closeWindow();
            return;
        }
        QLineEdit* edit = w.window().commandLine()->edit();
        const QPoint at(static_cast<int>(random.bounded(w.view().width())),
                        static_cast<int>(random.bounded(w.view().height())));
        switch (random.bounded(6)) {
            case 0:
                w.type(words[random.bounded(static_cast<int>(words.size()))]);
                break;
            case 1:
                QTest::keyClick(edit, keys[random.bounded(static_cast<int>(std::size(keys)))]);
                break;
            case 2:
                QTest::keyClick(&w.view(), keys[random.bounded(static_cast<int>(std::size(keys)))]);
                break;
            case 3: {
                const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton,
                                                   Qt::MiddleButton};
                QTest::mouseMove(&w.view(), at);
                QTest::mouseClick(&w.view(), buttons[random.bounded(4)], Qt::NoModifier, at);
                break;
            }
            case 4: {
                QWheelEvent wheel(at, w.view().mapToGlobal(at), QPoint(),
                                  QPoint(0, random.bounded(2) ? 120 : -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(&w.view(), &wheel);
                break;
            }
            default:
                QTest::mouseDClick(&w.view(), Qt::MiddleButton, Qt::NoModifier, at);
                break;
        }
    });
    w.step([&] { fuzz.start(0); });
    const int status = w.session().run();
    const std::string& t = w.session().host().transcript();
    EXPECT_EQ(status, 0) << t.substr(t.size() > 4000 ? t.size() - 4000 : 0);
    EXPECT_GT(events, kEvents) << "the window ended early";
    // The end of input as the window closes is the only way out.
    const std::string before = t.substr(0, beforeClosing);
    const auto escaped = before.find("***");
    EXPECT_EQ(escaped, std::string::npos)
        << before.substr(escaped > 3000 ? escaped - 3000 : 0, 4000);
}

}  // namespace
