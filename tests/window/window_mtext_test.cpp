// MTEXT at the window: the corners typed, the text written in the editor
// with its buttons, and the entity holding the MTEXT codes they put in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "acdrawing/drawing.h"
#include "mtext_editor.h"
#include "mtext_rich.h"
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
            auto* edit = editor->findChild<QTextEdit*>("text");
            ASSERT_NE(edit, nullptr);
            // Three lines written, then each chosen and given its format.
            QTest::keyClicks(edit, "Note");
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, "1/2");
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, "under");
            const auto chooseLine = [&](int down) {
                QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
                for (int i = 0; i < down; ++i) QTest::keyClick(edit, Qt::Key_Down);
                QTest::keyClick(edit, Qt::Key_Home);
                QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
            };
            chooseLine(0);
            press(button(editor, "bold"));
            chooseLine(1);
            press(button(editor, "stack"));
            chooseLine(2);
            press(button(editor, "underline"));
            // What the editor shows: the formats, not the codes.
            const QTextDocument* doc = edit->document();
            EXPECT_EQ(doc->toPlainText().toStdString(), "Note\n1/2\nunder");
            EXPECT_EQ(doc->findBlockByNumber(0).begin().fragment().charFormat().fontWeight(),
                      QFont::Bold);
            EXPECT_TRUE(doc->findBlockByNumber(2).begin().fragment().charFormat().fontUnderline());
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

// A format button clicked with nothing chosen leaves the keyboard in the
// text and gives its format to what is typed next, not to what is there.
TEST(Window, MtextFormatButtonsGoOnWithTheTyping) {
    TempDir tmp;
    std::vector<std::string> texts;
    {
        WindowRun w(tmp / "host");
        w.step([&] { w.type("MTEXT"); });
        w.step([&] { w.type("0,100"); });
        w.step([&] { w.type("200,0"); });
        w.step([&] {
            QWidget* editor = editorOnScreen();
            ASSERT_NE(editor, nullptr);
            auto* edit = editor->findChild<QTextEdit*>("text");
            ASSERT_NE(edit, nullptr);
            // Clicked into the text, typed, Bold clicked: the editor's
            // keyboard stays in the text.
            QTest::mouseClick(edit->viewport(), Qt::LeftButton);
            QTest::keyClicks(edit, "Plain ");
            QPushButton* bold = button(editor, "bold");
            ASSERT_NE(bold, nullptr);
            QTest::mouseClick(bold, Qt::LeftButton, Qt::NoModifier, bold->rect().center());
            EXPECT_EQ(editor->focusWidget(), edit);
            QTest::keyClicks(edit, "bold");
            QTest::mouseClick(bold, Qt::LeftButton, Qt::NoModifier, bold->rect().center());
            EXPECT_EQ(editor->focusWidget(), edit);
            QTest::keyClicks(edit, " plain");
            auto* box = editor->findChild<QDialogButtonBox*>();
            ASSERT_NE(box, nullptr);
            press(box->button(QDialogButtonBox::Ok));
        });
        w.step([&] {
            for (const auto& e : w.session().host().drawing().entities())
                if (const auto* k = host::geomIf<host::KeptGeom>(e.geom); k && k->kind == "MTEXT")
                    texts.push_back(*k->find(1));
            w.closeWindow();
        });
        EXPECT_TRUE(w.run()) << w.session().host().transcript();
    }
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Plain {\\fWenQuanYi Zen Hei|b1;bold} plain");
}

// The editor reads MTEXT codes as formats and writes them back: the codes
// it has formats for come back in their own form (a relative height as the
// height it gives), the others as they were, and what comes back reads the
// same again.
TEST(Window, MtextCodesBecomeFormatsAndComeBack) {
    struct Case {
        const char* given;
        const char* back;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"one\\Ptwo\\P\\Pfour", "one\\Ptwo\\P\\Pfour"},
        {"{\\fSimHei|b1|i0|c134|p2;粗体}正文", "{\\fSimHei|b1|i0|c134|p2;粗体}正文"},
        {"{\\H2x;big} small", "{\\H20;big} small"},
        {"\\H15;all", "{\\H15;all}"},
        {"\\Lunder\\l and \\Oover\\o", "\\Lunder\\l and \\Oover\\o"},
        {"\\C1;red{\\C3;green}back", "\\C1;red{\\C3;green}back"},
        {"{\\W0.8;\\H2x;narrow}", "{\\W0.8;{\\H20;narrow}}"},
        {"1\\S1/2; in \\S+0.1^-0.1;", "1\\S1/2; in \\S+0.1^-0.1;"},
        {"\\{literal\\} back\\\\slash a\\~b", "\\{literal\\} back\\\\slash a\\~b"},
        {"\\U+4E2D\\U+6587", "中文"},
        {"unterminated \\H2.5", "unterminated \\H2.5"},
        {"\\pi-3,l3;\\A1;indent", "\\pi-3,l3;\\A1;indent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        QTextDocument doc;
        host::mtextToDocument(c.given, 10, doc);
        const std::string back = host::mtextFromDocument(doc, 10);
        EXPECT_EQ(back, c.back);
        QTextDocument again;
        host::mtextToDocument(back, 10, again);
        EXPECT_EQ(host::mtextFromDocument(again, 10), back);
    }
    // What the codes show as: a bold run, a height twice the text's, a
    // stacked fraction, an underline, a kept code greyed.
    QTextDocument doc;
    host::mtextToDocument("{\\fSimHei|b1;B}{\\H20;T}\\S1/2;\\LU\\l\\C1;", 10, doc);
    std::vector<QTextCharFormat> runs;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        runs.push_back(it.fragment().charFormat());
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(runs[1].fontPointSize(), 2 * runs[0].fontPointSize());
    EXPECT_GT(runs[2].property(host::mtext_format::kStack).toInt(), 0);
    EXPECT_TRUE(runs[3].fontUnderline());
    EXPECT_TRUE(runs[4].property(host::mtext_format::kRaw).toBool());
}

// DDEDIT of an MTEXT at the window opens the editor on its contents, shown
// formatted; a change writes them back with every code kept.
TEST(Window, DdeditOpensTheEditorOnAnMtextsCodes) {
    TempDir tmp;
    const std::string codes =
        "{\\fSimHei|b1|i0|c134|p2;粗体}正文 {\\H2x;big} \\C1;red\\C256; 1\\S1/2; \\Lunder\\l "
        "\\W0.8;narrow";
    std::vector<std::string> made, edited;
    std::string shown;
    const auto mtexts = [](WindowRun& w) {
        std::vector<std::string> out;
        for (const auto& e : w.session().host().drawing().entities())
            if (const auto* k = host::geomIf<host::KeptGeom>(e.geom); k && k->kind == "MTEXT")
                out.push_back(*k->find(1));
        return out;
    };
    {
        WindowRun w(tmp / "host");
        w.step([&] { w.type("MTEXT"); });
        w.step([&] { w.type("0,100"); });
        w.step([&] { w.type("200,0"); });
        w.step([&] {
            auto* editor = static_cast<host::MtextEditor*>(editorOnScreen());
            ASSERT_NE(editor, nullptr);
            editor->setContents(codes);  // given, and left as it is
            press(editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        });
        w.step([&] {
            made = mtexts(w);
            w.type("DDEDIT");
        });
        w.step([&] { w.type("20,99"); });
        w.step([&] {
            QWidget* editor = editorOnScreen();
            ASSERT_NE(editor, nullptr);
            auto* edit = editor->findChild<QTextEdit*>("text");
            ASSERT_NE(edit, nullptr);
            shown = edit->toPlainText().toStdString();
            const QTextCharFormat first = edit->document()->begin().begin().fragment().charFormat();
            EXPECT_EQ(first.fontWeight(), QFont::Bold);
            editor->grab().save(
                QString::fromStdString((screenshotDir() / "mtext-editor-codes.png").string()));
            QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(edit, "!");
            press(editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        });
        w.step([&] {
            edited = mtexts(w);
            w.closeWindow();
        });
        EXPECT_TRUE(w.run()) << w.session().host().transcript();
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], codes);
    EXPECT_EQ(shown, "粗体正文 big \\C1;red\\C256; 11/2 under \\W0.8;narrow");
    ASSERT_EQ(edited.size(), 1u);
    // The height twice the text's (2.5) written as the height it gives.
    EXPECT_EQ(edited[0],
              "{\\fSimHei|b1|i0|c134|p2;粗体}正文 {\\H5;big} \\C1;red\\C256; 1\\S1/2; \\Lunder\\l "
              "\\W0.8;narrow!");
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
            QTest::keyClicks(editor->findChild<QTextEdit*>("text"), "dropped");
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
