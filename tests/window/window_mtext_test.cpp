// MTEXT at the window: the corners typed, the text written in the editor
// with its buttons, and the entity holding the MTEXT codes they put in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "acdrawing/drawing.h"
#include "window_run.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace window_testing;

namespace {

/// The editor on screen (the window's modal dialog of that name).
QWidget* editorOnScreen() {
    QWidget* w = QApplication::activeModalWidget();
    return w && w->objectName() == "mtextEditor" ? w : nullptr;
}

QPushButton* button(QWidget* editor, const char* name) {
    return editor->findChild<QPushButton*>(name);
}

void press(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

TEST(Window, MtextIsWrittenInItsEditor) {
    TempDir tmp;
    std::vector<std::string> texts;
    std::string offered;
    {
        WindowRun w(tmp / "host");
        w.step([&] { w.type("TEXTSIZE"); });
        w.step([&] { w.type("3.5"); });
        w.step([&] { w.type("MTEXT"); });
        w.step([&] { w.type("0,100"); });
        w.step([&] { w.type("200,0"); });
        w.step([&] {
            QWidget* editor = editorOnScreen();
            ASSERT_NE(editor, nullptr);
            auto* height = editor->findChild<QDoubleSpinBox*>("height");
            ASSERT_NE(height, nullptr);
            offered = QString::number(height->value()).toStdString();
            auto* edit = editor->findChild<QPlainTextEdit*>("text");
            ASSERT_NE(edit, nullptr);
            QTest::keyClicks(edit, "Note");
            press(button(editor, "bold"));  // nothing selected: all of it
            QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, "1/2");
            QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
            press(button(editor, "stack"));
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, "under");
            QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
            press(button(editor, "underline"));
            editor->grab().save(
                QString::fromStdString((screenshotDir() / "mtext-editor.png").string()));
            auto* box = editor->findChild<QDialogButtonBox*>();
            ASSERT_NE(box, nullptr);
            press(box->button(QDialogButtonBox::Ok));
        });
        w.step([&] {
            for (const auto& e : w.session().host().drawing().entities())
                if (const auto* k = host::geomIf<host::KeptGeom>(e.geom); k && k->kind == "MTEXT")
                    texts.push_back(*k->find(1));
            w.window().grab().save(
                QString::fromStdString((screenshotDir() / "mtext-window.png").string()));
            w.closeWindow();
        });
        EXPECT_TRUE(w.run()) << w.session().host().transcript();
    }
    EXPECT_EQ(offered, "3.5");  // the text height last used
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "{\\fWenQuanYi Zen Hei|b1;Note}\\P\\S1/2;\\P\\Lunder\\l");
}

// Cancel in the editor cancels the command, as Esc does: nothing is drawn.
TEST(Window, MtextEditorCancelDrawsNothing) {
    TempDir tmp;
    std::size_t count = 1;
    {
        WindowRun w(tmp / "host");
        w.step([&] { w.type("MTEXT"); });
        w.step([&] { w.type("0,100"); });
        w.step([&] { w.type("200,0"); });
        w.step([&] {
            QWidget* editor = editorOnScreen();
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor->findChild<QPlainTextEdit*>("text"), "dropped");
            auto* box = editor->findChild<QDialogButtonBox*>();
            ASSERT_NE(box, nullptr);
            press(box->button(QDialogButtonBox::Cancel));
        });
        w.step([&] {
            count = w.session().host().drawing().entities().size();
            w.closeWindow();
        });
        EXPECT_TRUE(w.run()) << w.session().host().transcript();
    }
    EXPECT_EQ(count, 0u);
}

}  // namespace
