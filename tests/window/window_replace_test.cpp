// The host's question before a file that is there is replaced, asked in the
// window as a message box, and a record that keeps the answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "acdxf/dxf.h"
#include "window_run.h"

namespace {

using namespace window_testing;

/// Counts the replace questions shown on screen.
class ShownQuestions : public QObject {
public:
    ShownQuestions() { qApp->installEventFilter(this); }
    ~ShownQuestions() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == "replaceQuestion") ++count;
        return false;
    }
};

QMessageBox* replaceQuestion(WindowRun& w) {
    return w.window().findChild<QMessageBox*>("replaceQuestion");
}

void press(QMessageBox* box, QMessageBox::StandardButton which) {
    QAbstractButton* b = box->button(which);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
}

// SAVEAS to a file that is there and not the drawing's own asks in a
// message box, Yes or No, No the default and Esc's answer: No keeps the
// file byte for byte, Yes replaces it. The record keeps each answer, so a
// replay, by a script run or in the window, asks nobody and does the same.
TEST(Window, ReplacingAFileAsksInAMessageBox) {
    const std::string theirs = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n# someone else's\n";
    struct Answer {
        const char* name;
        std::function<void(QMessageBox*)> give;
    };
    const std::vector<Answer> answers = {
        {"Enter", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }},
        {"Esc", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }},
        {"No", [](QMessageBox* b) { press(b, QMessageBox::No); }},
        {"Yes", [](QMessageBox* b) { press(b, QMessageBox::Yes); }},
    };
    struct Session {
        std::vector<std::size_t> answers;
        bool replaced;
    };
    const Session sessions[] = {{{0, 1, 2}, false}, {{3}, true}};
    for (const Session& s : sessions) {
        SCOPED_TRACE(s.replaced ? "answered Yes" : "answered No");
        TempDir tmp;
        const fs::path other = tmp / "other.dxf";
        const fs::path record = tmp / "session.scr";
        writeFile(other, theirs);
        std::vector<std::string> seen;  // what the file held as each question came
        std::vector<bool> defaultIsNo;
        {
            WindowRun w(tmp / "w");
            ASSERT_TRUE(w.session().record(record.string()));
            for (const char* line : {"LINE", "0,0", "10,0", ""})
                w.step([&w, line] { w.type(line); });
            for (const std::size_t a : s.answers) {
                w.step([&] { w.type("SAVEAS"); });
                w.step([&] { w.type(QString::fromStdString(other.string())); });
                w.step([&, a] {
                    QMessageBox* box = replaceQuestion(w);
                    ASSERT_NE(box, nullptr) << w.session().host().transcript();
                    EXPECT_TRUE(box->isVisible());
                    EXPECT_EQ(box->text().toStdString(), host::kReplaceQuestion);
                    EXPECT_EQ(box->informativeText().toStdString(), other.string());
                    defaultIsNo.push_back(static_cast<QAbstractButton*>(box->defaultButton()) ==
                                              box->button(QMessageBox::No) &&
                                          box->escapeButton() == box->button(QMessageBox::No));
                    box->grab().save(QString::fromStdString(
                        (screenshotDir() / "replace-question.png").string()));
                    seen.push_back(readFile(other));
                    answers[a].give(box);
                });
            }
            ASSERT_TRUE(w.run()) << w.session().host().transcript();
            EXPECT_EQ(w.status(), 0);
        }
        ASSERT_EQ(seen.size(), s.answers.size());
        for (const std::string& held : seen) EXPECT_EQ(held, theirs);
        EXPECT_EQ(defaultIsNo, std::vector<bool>(s.answers.size(), true));
        const auto expectOutcome = [&](const std::string& who) {
            if (s.replaced) {
                EXPECT_EQ(host::readDxf(other.string())->entities().size(), 1u) << who;
            } else {
                EXPECT_EQ(readFile(other), theirs) << who;
            }
        };
        expectOutcome("the window");
        const auto lines = readLines(record);
        const int answer = findLine(lines, s.replaced ? "Y" : "N");
        EXPECT_GE(answer, 0) << readFile(record);
        EXPECT_EQ(findLine(lines, s.replaced ? "N" : "Y"), -1) << readFile(record);

        // A script run of the record.
        writeFile(other, theirs);
        {
            ScriptedHost replay(readFile(record),
                                (makeHostFolder(tmp / "r") / "acad.exe").string());
            try {
                replay.host().run();
            } catch (const host::ScriptError& e) {
                FAIL() << e.what() << replay.transcript();
            }
            expectOutcome("a script run");
        }
        // The record played in the window: its answers are given, no box.
        writeFile(other, theirs);
        ShownQuestions shown;
        {
            WindowRun r(tmp / "p");
            r.session().playScript(record.string(), 0);
            ASSERT_TRUE(r.run()) << r.session().host().transcript();
            EXPECT_EQ(r.status(), 0) << r.session().host().transcript();
        }
        EXPECT_EQ(shown.count, 0);
        expectOutcome("the window's replay");
    }
}

}  // namespace
