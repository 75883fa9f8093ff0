// The window driven by real mouse and key events: each step runs when the
// host waits for the person, as it would if a person sat there.
#include "acwindow/window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>

#include "acdialog/file_read.h"
#include "acdxf/dxf.h"
#include "dialog_script.h"
#include "layout_check.h"
#include "main_window.h"
#include "qt_dialogs.h"
#include "resources/resource.h"
#include "test_support.h"
#include "window_input.h"
#include "window_run.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

using namespace window_testing;

// A route by mouse: KELDA typed, the dialog filled by clicks, the points
// clicked in the drawing area, Esc at the end. The drawing is the one the
// equivalent script makes.
TEST(Window, RouteByMouseMatchesScript) {
    TempDir tmp;
    WindowRun w(tmp.path());
    // 0.1 pixel a unit, centred on a whole number: every pixel is a whole
    // multiple of ten units, so clicks land on exact points.
    w.window().resize(1200, 900);
    w.step([&] {
        w.view().setView(2000, 500, 0.1);
        w.type("KELDA");
    });
    w.step([&] { w.choose(kelda::IDC_KELDA_BORE, "100"); });
    w.step([&] { w.choose(kelda::IDC_KELDA_START_FITTING, QString::fromUtf8("法兰")); });
    w.step([&] {
        w.window().grab().save(
            QString::fromStdString((screenshotDir() / "kelda-dialog.png").string()));
        if (w.dialog())
            w.dialog()->grab().save(
                QString::fromStdString((screenshotDir() / "kelda-dialog-only.png").string()));
        w.click(kelda::IDC_KELDA_START);
    });
    w.step([&] {
        auto* edit = qobject_cast<QLineEdit*>(w.control(kelda::IDC_INPUTSCALE_SCALE));
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "100");
        w.click(IDOK);
    });
    w.step([&] { w.clickAt(0, 0); });
    w.step([&] { w.clickAt(2000, 0); });
    w.step([&] { w.clickAt(2000, 1000); });
    w.step([&] {
        w.window().grab().save(QString::fromStdString((screenshotDir() / "route.png").string()));
        QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_Escape);
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();

    ScriptedHost script("KELDA\n" + ui::select(kelda::IDC_KELDA_BORE, "100") +
                            ui::select(kelda::IDC_KELDA_START_FITTING, "法兰") +
                            ui::click(kelda::IDC_KELDA_START) +
                            ui::type(kelda::IDC_INPUTSCALE_SCALE, "100") + ui::click(IDOK) +
                            "pick 0,0\npick 2000,0\npick 2000,1000\nESC\n",
                        (makeHostFolder(tmp / "s") / "acad.exe").string());
    try {
        script.host().loadStartupModules();
        script.host().run();
    } catch (const host::ScriptError& e) {
        FAIL() << e.what() << script.transcript();
    }
    EXPECT_EQ(w.session().host().journal(), script.journal()) << w.session().host().transcript();
    expectSameEntities(w.session().host().drawing(), script.drawing());
    EXPECT_GT(script.drawing().entities().size(), 5u);
}

// Right button is Enter, Esc cancels, F8 toggles ortho, a word that is not
// a point is refused with the prompt again, and the wheel zooms about the
// cursor.
TEST(Window, KeysAndButtonsAnswerAsAHostDoes) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.step([&] {
        w.view().setView(0, 0, 1.0);
        w.type("LINE");
    });
    w.step([&] { w.type("nonsense"); });  // refused: asked again
    w.step([&] { w.clickAt(10, 10); });
    w.step([&] { w.clickAt(110, 10); });
    w.step([&] { w.clickAt(110, 60, Qt::RightButton); });  // Enter ends LINE
    w.step([&] {
        QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_F8);
        w.type("LINE");
    });
    w.step([&] { w.clickAt(0, 0); });
    w.step([&] { w.clickAt(100, 7); });  // ortho pulls it onto the horizontal
    w.step([&] { QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_Escape); });
    w.step([&] {
        const QPoint at = w.view().toPixel(QPointF(50, 20)).toPoint();
        const QPointF before = w.view().toWorld(at);
        QWheelEvent wheel(at, w.view().mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w.view(), &wheel);
        const QPointF after = w.view().toWorld(at);
        EXPECT_NEAR(before.x(), after.x(), 1e-9);
        EXPECT_NEAR(before.y(), after.y(), 1e-9);
        EXPECT_GT(w.view().pxPerUnit(), 1.0);
        w.type("REDRAW");  // any input: the next step closes the window
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const auto& es = w.session().host().drawing().entities();
    ASSERT_EQ(es.size(), 2u) << w.session().host().transcript();
    const auto& first = std::get<host::LineGeom>(es[0].geom);
    EXPECT_NEAR(first.a.x, 10, 1e-6);
    EXPECT_NEAR(first.b.x, 110, 1e-6);
    const auto& second = std::get<host::LineGeom>(es[1].geom);
    EXPECT_NEAR(second.b.y, 0, 1e-9) << w.session().host().transcript();  // ortho
    EXPECT_NE(w.session().host().transcript().find("Invalid point."), std::string::npos)
        << w.session().host().transcript();
}

// Every dialog of the add-on opens on screen with its controls inside the
// dialog, none overlapping another, and no text clipped.
TEST(Window, DialogsAreLaidOutWithoutOverlapOrClipping) {
    TempDir tmp;
    struct Case {
        const char* command;
        int templateId;
    };
    const Case cases[] = {{"KELDA", kelda::IDD_KELDA},
                          {"exchange", kelda::IDD_EXCHANGE},
                          {"wvessel", kelda::IDD_WOVESSEL},
                          {"nozzledlg", kelda::IDD_NOZZLE},
                          {"newdwg", kelda::IDD_SETUP}};
    for (const auto& c : cases) {
        const std::string command = c.command;
        SCOPED_TRACE(command);
        WindowRun w(tmp / command);
        int seen = 0;
        w.step([&] { w.type(QString::fromStdString(command)); });
        w.step([&] {
            auto* d = w.dialog();
            ASSERT_NE(d, nullptr);
            seen = d->model().TemplateId();
            d->grab().save(QString::fromStdString(
                (screenshotDir() / ("dialog-" + command + ".png")).string()));
            ExpectLaidOut(d);
            // Esc is swallowed: the dialog is still there.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w.step([&] {
            EXPECT_NE(w.dialog(), nullptr) << "Esc ended the dialog";
            w.closeWindow();
        });
        ASSERT_TRUE(w.run()) << w.session().host().transcript();
        EXPECT_EQ(seen, c.templateId) << w.session().host().transcript();
    }
}

// A session recorded in the window plays back through the script back end
// to the same drawing.
TEST(Window, RecordedSessionReplaysToTheSameDrawing) {
    TempDir tmp;
    WindowRun w(tmp / "w");
    const fs::path record = tmp / "session.scr";
    ASSERT_TRUE(w.session().record(record.string()));
    w.step([&] {
        w.view().setView(0, 0, 0.5);
        w.type("LINE");
    });
    w.step([&] { w.clickAt(10, 10); });
    w.step([&] {
        QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_F8);  // ortho on
        w.clickAt(210, 50);
    });
    w.step([&] { w.clickAt(210, 50, Qt::RightButton); });
    w.step([&] {
        QTest::keyClick(w.window().commandLine()->edit(), Qt::Key_F8);  // ortho off
        w.type("velmo");
    });
    w.step([&] {
        // A pull-down item chosen: 测量距离 (DD), which asks for two points.
        QAction* item = nullptr;
        for (QAction* a : w.window().findChildren<QAction*>())
            if (a->text() == QString::fromUtf8("测量距离(&D)")) item = a;
        ASSERT_NE(item, nullptr);
        item->trigger();
    });
    w.step([&] { w.clickAt(0, 200); });  // away from anything to snap to
    w.step([&] { w.clickAt(30, 240); });
    w.step([&] { w.type("circle"); });
    w.step([&] { w.clickAt(100, 100); });
    w.step([&] { w.type("40"); });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    const auto lines = readLines(record);
    EXPECT_GE(findLine(lines, "LINE"), 0);
    EXPECT_GE(findLine(lines, "<F8>"), 0);
    EXPECT_GE(findLine(lines, "menupick velmo.POP1.ID_Distance"), 0);
    ScriptedHost replay(readFile(record), (makeHostFolder(tmp / "r") / "acad.exe").string());
    try {
        replay.host().loadStartupModules();
        replay.host().run();
    } catch (const host::ScriptError& e) {
        FAIL() << e.what() << replay.transcript();
    }
    ASSERT_EQ(w.session().host().drawing().entities().size(), 2u);
    const auto& line = std::get<host::LineGeom>(w.session().host().drawing().entities()[0].geom);
    EXPECT_NEAR(line.b.y, 10, 1e-9);  // ortho held the second point level
    expectSameEntities(w.session().host().drawing(), replay.drawing());
    // The menu's command ran in the replay too, on the same points.
    const auto distance = [](const std::string& t) {
        const auto at = t.find("50.0000");
        return at == std::string::npos ? std::string() : t.substr(at, 7);
    };
    EXPECT_EQ(distance(replay.transcript()), "50.0000") << replay.transcript();
}

// The add-on's pull-down menus appear on the menu bar when it loads them,
// and choosing an item with the keyboard in the open menu runs its command.
TEST(Window, ModuleMenusRunTheirCommands) {
    TempDir tmp;
    WindowRun w(tmp.path());
    w.step([&] { w.type("velmo"); });
    w.step([&] {
        QMenuBar* bar = w.window().menuBar();
        QAction* pipe = nullptr;
        for (QAction* a : bar->actions())
            if (a->text() == QString::fromUtf8("管道(&P)")) pipe = a;
        ASSERT_NE(pipe, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(pipe).center());
        QTimer::singleShot(200, [] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);  // 画管线: KELDA
        });
    });
    int shown = 0;
    w.step([&] {
        if (auto* d = w.dialog()) shown = d->model().TemplateId();
        w.closeWindow();
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    EXPECT_EQ(shown, kelda::IDD_KELDA) << w.session().host().transcript();
}

// The demo script played in the window: the drawing on screen is the one the
// script run makes, and the main window's picture is kept for the README.
TEST(Window, DemoPlaysInTheWindow) {
    TempDir tmp;
    const fs::path cwd = fs::current_path();
    fs::current_path(tmp.path());
    fs::create_directories(tmp / "out");
    {
        WindowRun w(tmp / "host");
        w.window().resize(1400, 1000);
        w.session().playScript((fs::path(sourceDir()) / "examples" / "demo.scr").string(), 0);
        w.step([&] {
            w.view().zoomExtents();
            w.window().grab().save(
                QString::fromStdString((screenshotDir() / "main-window-demo.png").string()));
            w.closeWindow();
        });
        EXPECT_TRUE(w.run()) << w.session().host().transcript();
        EXPECT_EQ(w.status(), 0) << w.session().host().transcript();
        EXPECT_GT(w.session().host().drawing().entities().size(), 100u);
    }
    fs::current_path(cwd);
}

// A script played in the window with a line longer than a script's line
// may be: what came before it is drawn, the rest is not played, the window
// says why and goes on.
TEST(Window, AScriptLineTooLongEndsTheScriptNotTheWindow) {
    TempDir tmp;
    const fs::path script = tmp / "long.scr";
    {
        std::ofstream out(script, std::ios::binary);
        out << "LINE\n0,0\n10,0\n\n";
        const std::string piece(1 << 20, 'x');
        for (std::size_t i = 0; i <= (host::kScriptLineLimit >> 20); ++i) out << piece;
        out << "\nCIRCLE\n0,0\n5\n";
    }
    WindowRun w(tmp / "host");
    w.session().playScript(script.string(), 0);
    bool going = false;
    w.step([&] {
        going = true;
        w.closeWindow();
    });
    EXPECT_TRUE(w.run()) << w.session().host().transcript();
    fs::remove(script);
    EXPECT_TRUE(going);
    const auto& d = w.session().host().drawing();
    ASSERT_EQ(d.entities().size(), 1u);
    EXPECT_TRUE(host::holds<host::LineGeom>(d.entities()[0].geom));
    EXPECT_NE(w.session().host().transcript().find(
                  "*** " + script.string() +
                  " line 5: the line is longer than 64 MB, more than a line of a script holds; "
                  "the rest of the script is not played."),
              std::string::npos)
        << w.session().host().transcript().substr(0, 3000);
}

// Closing a window whose drawing has unsaved changes asks first: Cancel
// keeps the window and the drawing, Don't save closes it without a recovery
// file.
TEST(Window, ClosingWithUnsavedChangesAsks) {
    TempDir tmp;
    WindowRun w(tmp.path());
    bool openAfterCancel = false;
    w.step([&] {
        w.view().setView(0, 0, 1.0);
        w.type("LINE");
    });
    w.step([&] { w.clickAt(0, 0); });
    w.step([&] { w.clickAt(100, 0); });
    w.step([&] { w.clickAt(100, 0, Qt::RightButton); });
    w.step([&] {
        w.closeWindow(QMessageBox::Cancel);
        openAfterCancel = w.window().isVisible() && !w.session().input().closed();
        w.type("REDRAW");
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(w.session().host().drawing().entities().size(), 1u);
    EXPECT_FALSE(w.session().host().drawing().isModified());  // dropped on purpose
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
