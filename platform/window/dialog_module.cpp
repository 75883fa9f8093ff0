// acdialog_qt.so: the dialogs of a dialog program (the installer) on screen.
// The program links only the dialog framework and loads this module when it
// runs with a display; the dialogs are the host window's (qt_dialogs), with
// no main window behind them.
#include <dlfcn.h>

#include <QApplication>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "acdialog/screen_dialogs.h"
#include "qt_dialogs.h"
#include "window_input.h"

namespace host {
namespace {

bool nonEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

/// Why an X display cannot be had, or "" when it can (or when the window
/// system is not X, which Qt then opens and checks itself). Qt stops the
/// program outright when it cannot open its display; asked first, the
/// program can still say so and go on without the module.
std::string displayProblem() {
    const std::string platform = nonEmpty("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    const bool x11 =
        platform.empty() ? !nonEmpty("WAYLAND_DISPLAY") : platform.rfind("xcb", 0) == 0;
    if (!x11) return {};
    if (!nonEmpty("DISPLAY")) return "no display to show the dialogs on (DISPLAY is not set)";
    // The X library Qt's own X support uses; without it Qt reports itself.
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb) return {};
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    std::string problem;
    if (connect && hasError && disconnect) {
        void* connection = connect(nullptr, nullptr);
        if (hasError(connection) != 0)
            problem = std::string("cannot open the display ") + std::getenv("DISPLAY");
        disconnect(connection);
    }
    dlclose(xcb);
    return problem;
}

/// The person at the dialogs as their console: lines come from the
/// widgets (or a script played first), what the dialogs show goes to the
/// program's transcript.
class PersonConsole final : public Console {
public:
    PersonConsole(WindowInput& input, ScreenTranscript transcript)
        : input_(input), transcript_(std::move(transcript)) {}

    std::string readLine(const std::string& what) override {
        Awaiting awaiting;
        awaiting.kind = Awaiting::Dialog;
        input_.awaiting(awaiting);
        auto line = input_.nextLine();
        if (!line)
            throw ScriptError(input_.where() + ": input ran out while the program waited for " +
                              what);
        return *line;
    }
    void show(const std::string& text) override {
        if (transcript_) transcript_(text);
    }
    [[noreturn]] void misfit(const std::string& line, const std::string& what) override {
        throw ScriptError(input_.where() + ": \"" + line +
                          "\" does not fit: the program waited for " + what);
    }

private:
    WindowInput& input_;
    ScreenTranscript transcript_;
};

class QtScreenDialogs final : public ScreenDialogs {
public:
    QtScreenDialogs(int* argc, char** argv, ScreenTranscript transcript) {
        if (!QApplication::instance()) {
            app_ = std::make_unique<QApplication>(*argc, argv);
            // No main loop runs: the dialogs wait in loops of their own.
            QApplication::setQuitOnLastWindowClosed(false);
        }
        input_ = std::make_unique<WindowInput>();
        console_ = std::make_unique<PersonConsole>(*input_, std::move(transcript));
        backend_ = std::make_unique<QtDialogBackend>(nullptr, *input_, *console_);
        input_->onWaiting = [this] {
            if (onWaiting_) onWaiting_();
        };
    }
    ~QtScreenDialogs() override {
        backend_.reset();
        console_.reset();
        input_.reset();
    }
    QtScreenDialogs(const QtScreenDialogs&) = delete;
    QtScreenDialogs& operator=(const QtScreenDialogs&) = delete;

    DialogBackend& backend() override { return *backend_; }
    void playScript(std::unique_ptr<UserInput> script, int delayMs) override {
        input_->playScript(std::move(script), delayMs);
    }
    void setOnWaiting(std::function<void()> onWaiting) override {
        onWaiting_ = std::move(onWaiting);
    }

private:
    std::unique_ptr<QApplication> app_;  // the program's, unless it has one
    std::unique_ptr<WindowInput> input_;
    std::unique_ptr<PersonConsole> console_;
    std::unique_ptr<QtDialogBackend> backend_;
    std::function<void()> onWaiting_;
};

}  // namespace
}  // namespace host

extern "C" __attribute__((visibility("default"))) host::ScreenDialogs* acdialog_qt_create_v1(
    int* argc, char** argv, const host::ScreenTranscript* transcript, std::string* error) {
    try {
        if (!QApplication::instance()) {
            const std::string problem = host::displayProblem();
            if (!problem.empty()) {
                if (error) *error = problem;
                return nullptr;
            }
        }
        return new host::QtScreenDialogs(argc, argv,
                                         transcript ? *transcript : host::ScreenTranscript());
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}
