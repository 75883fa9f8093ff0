// The installer's dialogs on screen: setup.exe's program object run on the
// dialog module it loads at run time, worked with real mouse and key events,
// and setup.exe itself started with --window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <functional>
#include <iostream>

#include "acdialog/screen_dialogs.h"
#include "installer_fixture.h"
#include "layout_check.h"

namespace teshin::test {
namespace {

int g_argc = 1;
char g_program[] = "installer_screen_tests";
char* g_argv[] = {g_program, nullptr};

fs::path ScreenshotDir() {
    fs::path dir = KELDA_SCREENSHOTS;
    fs::create_directories(dir);
    return dir;
}

void Screenshot(QWidget* w, const std::string& name) {
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(w->grab().save(QString::fromStdString((ScreenshotDir() / name).string()))) << name;
}

/// The visible top-level widget of type T (with the object name, if given).
template <typename T>
T* Shown(const QString& name = {}) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w);
            t && t->isVisible() && (name.isEmpty() || t->objectName() == name))
            return t;
    return nullptr;
}

QWidget* Dialog(int templateId) { return Shown<QDialog>(QString("dialog%1").arg(templateId)); }

QWidget* Control(QWidget* dialog, int id) {
    return dialog ? dialog->findChild<QWidget*>(QString("control%1").arg(id)) : nullptr;
}

void ClickOn(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

/// The installer's program object on the screen dialogs, worked by steps:
/// each runs once the dialogs wait for the person.
class ScreenInstaller : public InstallerFolders {
protected:
    void step(std::function<void()> f) { steps_.push_back(std::move(f)); }

    /// Runs the program object started as dist/setup.exe; the transcript is
    /// what a script run would print.
    std::string Run() {
        std::string transcript;
        host::ScreenDialogsLoad screen =
            host::LoadScreenDialogs((dist / "setup.exe").string(), g_argc, g_argv,
                                    [&transcript](const std::string& t) { transcript += t; });
        if (!screen.dialogs) {
            ADD_FAILURE() << screen.error;
            return {};
        }
        screen.dialogs->setOnWaiting([this] {
            if (steps_.empty()) {
                ADD_FAILURE() << "the dialogs wait, and no step is left";
                return;
            }
            auto f = std::move(steps_.front());
            steps_.pop_front();
            QTimer::singleShot(0, [f = std::move(f)] { f(); });
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&transcript] {
            std::fflush(stdout);
            std::cerr << "the installer's dialogs stalled:\n" << transcript << std::endl;
            std::_Exit(1);
        });
        watchdog.start(60000);
        SetDialogBackend(&screen.dialogs->backend());
        SetProgramFileName((dist / "setup.exe").string());
        {
            CTeshinApp app;
            try {
                app.InitInstance();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what() << "\n" << transcript;
            }
        }
        SetDialogBackend(nullptr);
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps were not taken\n" << transcript;
        return transcript;
    }

    /// The transcript of the same lines answered from a script, in a host
    /// folder of its own, with that folder's name changed to host's.
    std::string ScriptTranscript(const std::vector<std::string>& lines, const fs::path& other) {
        const DialogRun run = RunInstaller(lines);
        EXPECT_EQ(run.error, "");
        std::string t = run.transcript;
        for (auto at = t.find(other.string()); at != std::string::npos;
             at = t.find(other.string(), at + 1))
            t.replace(at, other.string().size(), host.string());
        return t;
    }

private:
    std::deque<std::function<void()>> steps_;
};

// A whole installation by mouse: 文件选择, the path typed into the file
// dialog, 开始安装, OK on the message. The host folder ends up as a script
// run leaves it, and the transcript is the script run's.
TEST_F(ScreenInstaller, InstallsByMouseAsTheScriptDoes) {
    const std::string acad = (host / "acad.exe").string();
    step([] {
        QWidget* d = Dialog(IDD_TESHIN_DIALOG);
        ASSERT_NE(d, nullptr);
        Screenshot(d, "installer-setup.png");
        testing_support::ExpectLaidOut(d);
        // The program's colours: yellow text on blue.
        EXPECT_EQ(d->palette().color(QPalette::Window), QColor(0, 0, 255));
        EXPECT_EQ(d->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        EXPECT_FALSE(Control(d, IDC_INSTALL)->isEnabled());
        ClickOn(Control(d, IDC_BROWSE));
    });
    step([acad] {
        auto* fd = Shown<QFileDialog>();
        ASSERT_NE(fd, nullptr);
        Screenshot(fd, "installer-file-dialog.png");
        auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // The dialog opens in the host folder, as it would where the person
        // last looked; the file's name typed, then Enter.
        fd->setDirectory(QString::fromStdString(fs::path(acad).parent_path().string()));
        QTest::keyClicks(name, "acad.exe");
        QTest::keyClick(name, Qt::Key_Return);
    });
    step([acad] {
        QWidget* d = Dialog(IDD_TESHIN_DIALOG);
        ASSERT_NE(d, nullptr);
        auto* path = qobject_cast<QLineEdit*>(Control(d, IDC_ACADPATH));
        ASSERT_NE(path, nullptr);
        if (path->text().toStdString() != acad) {
            // Not the scratch host folder: nothing is installed anywhere else.
            ADD_FAILURE() << "chose " << path->text().toStdString() << ", not " << acad;
            ClickOn(Control(d, IDOK));
            return;
        }
        EXPECT_TRUE(Control(d, IDC_INSTALL)->isEnabled());
        Screenshot(d, "installer-setup-chosen.png");
        testing_support::ExpectLaidOut(d);
        ClickOn(Control(d, IDC_INSTALL));
    });
    step([] {
        auto* box = Shown<QMessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Ductora");
        EXPECT_EQ(box->text(),
                  QString::fromUtf8("安装完毕,第一启动acad2000后输入velmo命令就可以使用本软件!"));
        Screenshot(box, "installer-installed-message.png");
        testing_support::ExpectLaidOut(box);
        ClickOn(box->button(QMessageBox::Ok));
    });
    const std::string transcript = Run();
    EXPECT_EQ(Dialog(IDD_TESHIN_DIALOG), nullptr);

    const fs::path other = root / "other-host";
    MakeHost(other);
    EXPECT_EQ(transcript, ScriptTranscript(InstallInto(other), other));
    auto expected = Snapshot(other);
    expected["acad.rx"] = "file " + Entry();
    EXPECT_EQ(Snapshot(host), expected);
}

// A cancelled file dialog is refused with the message; Esc does not end the
// installer; the window menu opens the about box, which 确定 closes; 退出
// ends the program with nothing installed. As the script run does.
TEST_F(ScreenInstaller, RefusalAboutBoxAndExitAsTheScriptDoes) {
    step([] { ClickOn(Control(Dialog(IDD_TESHIN_DIALOG), IDC_BROWSE)); });
    step([] {
        auto* fd = Shown<QFileDialog>();
        ASSERT_NE(fd, nullptr);
        QTest::keyClick(fd, Qt::Key_Escape);
    });
    step([] {
        auto* box = Shown<QMessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromUtf8("必须选择acad.exe文件!"));
        Screenshot(box, "installer-refusal-message.png");
        testing_support::ExpectLaidOut(box);
        ClickOn(box->button(QMessageBox::Ok));
    });
    step([] {
        QWidget* d = Dialog(IDD_TESHIN_DIALOG);
        ASSERT_NE(d, nullptr);
        QTest::keyClick(d, Qt::Key_Escape);  // swallowed
    });
    step([] {
        QWidget* d = Dialog(IDD_TESHIN_DIALOG);
        ASSERT_NE(d, nullptr) << "Esc ended the installer";
        auto* more = d->findChild<QToolButton*>();
        ASSERT_NE(more, nullptr);
        ASSERT_NE(more->menu(), nullptr);
        QAction* about = nullptr;
        for (QAction* a : more->menu()->actions())
            if (a->text() == QString::fromUtf8("关于 Teshin(&A)...")) about = a;
        ASSERT_NE(about, nullptr);
        about->trigger();
    });
    step([] {
        QWidget* about = Dialog(IDD_ABOUTBOX);
        ASSERT_NE(about, nullptr);
        Screenshot(about, "installer-about.png");
        testing_support::ExpectLaidOut(about);
        QTest::keyClick(about, Qt::Key_Return);  // swallowed too
    });
    step([] {
        QWidget* about = Dialog(IDD_ABOUTBOX);
        ASSERT_NE(about, nullptr) << "Enter closed the about box";
        ClickOn(Control(about, IDOK));
    });
    step([] { ClickOn(Control(Dialog(IDD_TESHIN_DIALOG), IDOK)); });
    const std::string transcript = Run();
    EXPECT_EQ(transcript,
              ScriptTranscript({Click(IDC_BROWSE), "cancel", "ok", "key esc",
                                "menu 关于 Teshin(&A)...", "key enter", Click(IDOK), Click(IDOK)},
                               host));
    EXPECT_FALSE(fs::exists(host / "acad.rx"));
    EXPECT_FALSE(fs::exists(host / "velmo"));
}

/// A copy of the built distribution in folder, without the files named.
void CopyDistribution(const fs::path& folder, const std::vector<std::string>& leaveOut = {}) {
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(TESHIN_DIST_DIR)) {
        const std::string name = entry.path().filename().string();
        if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end())
            fs::copy(entry.path(), folder / name, fs::copy_options::overwrite_existing);
    }
}

// setup.exe --window SCRIPT plays the script in the dialogs on screen and
// installs as the script run does; without the module beside it (nor beside
// its dialog library) it says so and the script answers the dialogs.
TEST_F(InstallerFolders, SetupExeWithWindowInstallsAsTheScriptRunDoes) {
    if (!host::ScreenDialogsHaveDisplay()) GTEST_SKIP() << "no display";
    struct Case {
        const char* what;
        std::vector<std::string> leaveOut;
        std::string stderrHolds;
    };
    const Case cases[] = {
        {"with the module", {}, ""},
        {"without the module", {host::kScreenDialogsModule}, "acdialog_qt.so was not found"},
    };
    const fs::path script = root / "install.scr";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path copy = root / "dist-copy";
        const fs::path into = root / "into";
        fs::remove_all(copy);
        fs::remove_all(into);
        CopyDistribution(copy, c.leaveOut);
        MakeHost(into);
        WriteScript(script, InstallInto(into));
        const ProcessResult r =
            RunProgram({(copy / "setup.exe").string(), "--window", script.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        if (c.stderrHolds.empty())
            EXPECT_EQ(r.err.find("cannot be shown"), std::string::npos) << r.err;
        else
            EXPECT_NE(r.err.find(c.stderrHolds), std::string::npos) << r.err;
        EXPECT_NE(r.out.find(Box("安装完毕,第一启动acad2000后输入velmo命令就可以使用本软件!")),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(ReadBytes(into / "acad.rx"), EntryFor(into));
        for (const auto& name : DistributionFiles())
            EXPECT_EQ(ReadBytes(into / "velmo" / name), ReadBytes(copy / name)) << name;
        EXPECT_EQ(ReadBytes(into / "support" / "velmo.mnu"), ReadBytes(copy / "velmo.mnu"));
    }
}

}  // namespace
}  // namespace teshin::test

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
