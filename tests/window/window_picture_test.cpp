// A long picture in the window: its progress shows as it is drawn, and Esc
// stops it without touching the drawing or the file of that name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <vector>

#include "window_run.h"

namespace {

using namespace window_testing;

TEST(Window, LongPicturesShowProgressAndStopAtEsc) {
    TempDir tmp;
    WindowRun w(tmp.path());
    // Long lines across the whole picture: many seconds of drawing at 4000
    // pixels a side.
    host::Drawing& d = w.session().host().drawing();
    constexpr int kLines = 100'000;
    for (int i = 0; i < kLines; ++i) {
        const double a = i * 3.14159 / kLines;
        d.addEntity(host::LineGeom{{-1000 * std::cos(a), -1000 * std::sin(a), 0},
                                   {1000 * std::cos(a), 1000 * std::sin(a), 0}});
    }
    const fs::path file = tmp.path() / "long.png";
    writeFile(file, "earlier");

    // What the progress dialog shows, looked at often; Esc once it has
    // moved on.
    std::vector<int> shown;
    QString label;
    bool pressed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || pressed) return;
        shown.push_back(dialog->value());
        label = dialog->labelText();
        if (shown.back() <= shown.front()) return;
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        if (shot.isNull() || shot.size().isEmpty()) shot = dialog->grab();
        shot.save(QString::fromStdString((screenshotDir() / "picture-progress.png").string()));
        pressed = true;
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    bool afterwards = false;
    w.step([&] { w.type("PNGOUT"); });
    w.step([&] { w.type(QString::fromStdString(file.string())); });
    w.step([&] {  // replace the earlier file
        auto* box = w.window().findChild<QMessageBox*>("replaceQuestion");
        ASSERT_TRUE(box && box->isVisible()) << w.session().host().transcript();
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QTest::mouseClick(yes, Qt::LeftButton, Qt::NoModifier, yes->rect().center());
    });
    w.step([&] { w.type(""); });  // the view
    w.step([&] {
        watch.start(40);
        w.type("4000x4000");
    });
    w.step([&] {
        watch.stop();
        afterwards = w.window().isVisible();
        w.type("REDRAW");
    });
    ASSERT_TRUE(w.run()) << w.session().host().transcript();
    EXPECT_TRUE(afterwards);
    EXPECT_TRUE(pressed);  // it moved on as lines were drawn
    ASSERT_GE(shown.size(), 2u);
    EXPECT_LT(shown.back(), 1000);
    EXPECT_NE(label.indexOf("long.png"), -1) << label.toStdString();
    const std::string& transcript = w.session().host().transcript();
    EXPECT_NE(transcript.find("*Cancel*", transcript.find("4000x4000")), std::string::npos)
        << transcript;
    EXPECT_EQ(readFile(file), "earlier");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(tmp.path()))
        if (e.path().filename().string().find("long") != std::string::npos)
            left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"long.png"});  // no temporary
    EXPECT_EQ(d.entities().size(), static_cast<std::size_t>(kLines));
}

}  // namespace
