// The host in a window: the same host, modules and dialogs as a script run,
// worked with the mouse and the keyboard.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "achost/host.h"

namespace host {

class MainWindow;
class WindowInput;
class QtDialogBackend;

/// One window session: a host whose input is the window, dialogs on screen.
/// A QApplication must exist.
class WindowSession {
public:
    explicit WindowSession(Host::Options options);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    Host& host();
    MainWindow& window();
    WindowInput& input();
    QtDialogBackend& dialogs();

    /// Plays a script in the window before the person's own input, a line
    /// every delayMs.
    void playScript(const std::string& path, int delayMs);
    /// Records every line of the session as a script; false if the file
    /// cannot be written.
    bool record(const std::string& path);
    /// Shows the window and runs the command line until the window closes.
    /// Returns 0, or 1 when the run stopped on an error.
    int run();
    /// Called each time the host waits for the person (tests drive the
    /// window from here).
    std::function<void()> onWaiting;

private:
    /// Opens the editor of a multiline text's contents.
    void editMtext();
    /// Asks in a message box whether a file that exists is to be replaced.
    void askReplace();
    void editToggles();
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

/// The host program in its window, from start to end, as cadhost runs it
/// when the window is asked for: a QApplication, a session playing the
/// script first (a line every quarter second) and recording every line
/// when asked, start before the command line (false ends the run with 1)
/// and finish after it. Returns the program's exit status.
struct WindowProgram {
    int* argc = nullptr;
    char** argv = nullptr;
    Host::Options options;
    std::string script;      // none when empty
    std::string recordFile;  // none when empty
    std::function<bool(Host&)> start;
    std::function<int(Host&)> finish;
};
int runWindowProgram(WindowProgram& program);

/// The window library's file and its entry point, for the host program,
/// which loads it only when the window is asked for.
constexpr const char* kWindowLibrary = "libacwindow.so";
constexpr const char* kWindowEntry = "acwindow_run_v1";
using WindowEntry = int (*)(WindowProgram* program);

}  // namespace host
