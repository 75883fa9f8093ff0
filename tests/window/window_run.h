// A window session worked by steps, as a person works it: each step runs
// once the host waits for the next input.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include "acwindow/window.h"
#include "main_window.h"
#include "qt_dialogs.h"
#include "test_support.h"
#include "window_input.h"

namespace window_testing {

namespace fs = std::filesystem;
using namespace testing_support;

/// A window session over a host folder with the add-on, worked by steps:
/// each step runs once the host waits for the next input.
class WindowRun {
public:
    /// recoveryFolder: where recovery files and automatic saves go (empty:
    /// the user's state folder).
    explicit WindowRun(const fs::path& root, const fs::path& recoveryFolder = {})
        : hostDir_(makeHostFolder(root)) {
        host::Host::Options o;
        o.programPath = (hostDir_ / "acad.exe").string();
        o.recoveryFolder = recoveryFolder.string();
        session_ = std::make_unique<host::WindowSession>(o);
        session_->onWaiting = [this] { next(); };
        session_->host().loadStartupModules();
    }
    host::WindowSession& session() { return *session_; }
    host::MainWindow& window() { return session_->window(); }
    host::DrawingView& view() { return *session_->window().view(); }

    void step(std::function<void()> f) { steps_.push_back(std::move(f)); }
    /// Closes the window; asked about unsaved changes, answers `answer`.
    void closeWindow(QMessageBox::StandardButton answer = QMessageBox::Discard) {
        QTimer::singleShot(50, [answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                if (QAbstractButton* b = box->button(answer))
                    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        });
        session_->window().close();
    }
    /// Runs until the steps are done and the window closed; false on a
    /// stall (a step that gave the host nothing).
    bool run() {
        step([this] { closeWindow(); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            stalled_ = true;
            closeWindow();
        });
        watchdog.start(60000);
        status_ = session_->run();
        return !stalled_;
    }
    int status() const { return status_; }

    // What a person does.
    void type(const QString& text) {
        QLineEdit* edit = window().commandLine()->edit();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    /// A left click at a world point of the drawing area.
    void clickAt(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF px = view().toPixel(QPointF(x, y));
        QTest::mouseMove(&view(), px.toPoint());
        QTest::mouseClick(&view(), button, Qt::NoModifier, px.toPoint());
    }
    host::TemplateDialog* dialog() {
        return dynamic_cast<host::TemplateDialog*>(session_->dialogs().currentDialog());
    }
    QWidget* control(int id) {
        auto* d = dialog();
        return d ? d->control(id) : nullptr;
    }
    void click(int id) {
        QWidget* w = control(id);
        ASSERT_NE(w, nullptr) << id;
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
    /// Opens a list with the mouse and chooses the item.
    void choose(int id, const QString& item) {
        auto* box = qobject_cast<QComboBox*>(control(id));
        ASSERT_NE(box, nullptr) << id;
        pendingItem_ = item;
        pendingBox_ = box;
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    }

private:
    void next() {
        // A list that was opened: its popup is up now; click the item.
        if (pendingBox_) {
            QComboBox* box = pendingBox_;
            pendingBox_ = nullptr;
            const QString item = pendingItem_;
            QTimer::singleShot(0, [box, item] {
                const int index = box->findText(item);
                QAbstractItemView* list = box->view();
                if (index < 0 || !list) return;
                // Keys in the open list: a click right after it opened is
                // taken for the end of the press that opened it.
                QTest::keyClick(list, Qt::Key_Home);
                for (int k = 0; k < index; ++k) QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Return);
            });
            return;
        }
        if (steps_.empty()) return;
        auto f = std::move(steps_.front());
        steps_.pop_front();
        QTimer::singleShot(0, [f = std::move(f)] { f(); });
    }

    fs::path hostDir_;
    std::unique_ptr<host::WindowSession> session_;
    std::deque<std::function<void()>> steps_;
    QComboBox* pendingBox_ = nullptr;
    QString pendingItem_;
    bool stalled_ = false;
    int status_ = -1;
};

inline void expectSameEntities(const host::Drawing& a, const host::Drawing& b) {
    ASSERT_EQ(a.entities().size(), b.entities().size());
    for (std::size_t i = 0; i < a.entities().size(); ++i) {
        const auto& x = a.entities()[i];
        const auto& y = b.entities()[i];
        EXPECT_EQ(host::entityTypeName(x), std::string(host::entityTypeName(y))) << i;
        EXPECT_EQ(x.layer, y.layer) << i;
        EXPECT_EQ(x.color, y.color) << i;
        if (const auto* l = std::get_if<host::LineGeom>(&x.geom)) {
            const auto* m = std::get_if<host::LineGeom>(&y.geom);
            ASSERT_NE(m, nullptr) << i;
            EXPECT_NEAR(l->a.x, m->a.x, 1e-6) << i;
            EXPECT_NEAR(l->a.y, m->a.y, 1e-6) << i;
            EXPECT_NEAR(l->b.x, m->b.x, 1e-6) << i;
            EXPECT_NEAR(l->b.y, m->b.y, 1e-6) << i;
        }
    }
}

inline fs::path screenshotDir() {
    fs::path dir = KELDA_SCREENSHOTS;
    fs::create_directories(dir);
    return dir;
}

}  // namespace window_testing
