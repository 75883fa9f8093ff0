// Dialogs on screen for a program that links only the dialog framework: a
// back end in a module of its own (acdialog_qt.so), loaded when the program
// runs, so that the program itself needs no window system to start.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "acad/mfc.h"
#include "acdialog/script_input.h"

namespace host {

/// The dialogs of a program on screen: a person works them with the mouse
/// and keyboard, and what they do reaches the dialogs as the script's
/// dialog words, so every handler runs as it does from a script.
class ScreenDialogs {
public:
    virtual ~ScreenDialogs() = default;
    /// The back end to install with SetDialogBackend while the program runs.
    virtual DialogBackend& backend() = 0;
    /// Plays script lines before the person's own, one every delayMs.
    virtual void playScript(std::unique_ptr<UserInput> script, int delayMs) = 0;
    /// Called each time the dialogs wait for the person (tests drive them
    /// from here).
    virtual void setOnWaiting(std::function<void()> onWaiting) = 0;
};

/// What the dialogs show goes to this (the transcript a script run prints).
using ScreenTranscript = std::function<void(const std::string&)>;

/// The result of looking for the module.
struct ScreenDialogsLoad {
    std::unique_ptr<ScreenDialogs> dialogs;  // null when it could not be had
    std::string module;                      // the module's file, when found
    std::string error;                       // why not, for the person
};

/// The module's file name.
constexpr const char* kScreenDialogsModule = "acdialog_qt.so";

/// Whether the environment names a display the dialogs can appear on
/// (DISPLAY, WAYLAND_DISPLAY, or a Qt platform chosen with QT_QPA_PLATFORM).
bool ScreenDialogsHaveDisplay();

/// Loads the module from the folder of programFile, else from the folder of
/// the dialog library, and starts it: argc and argv are the program's (the
/// window system may take options from them and keeps them for as long as
/// the program runs). Lines the person answers with fail the run through
/// ScriptError as a script's do when they do not fit.
ScreenDialogsLoad LoadScreenDialogs(const std::string& programFile, int& argc, char** argv,
                                    ScreenTranscript transcript);

/// Entry point of the module, looked up by this name.
using ScreenDialogsEntry = ScreenDialogs* (*)(int* argc, char** argv,
                                              const ScreenTranscript* transcript,
                                              std::string* error);
constexpr const char* kScreenDialogsEntry = "acdialog_qt_create_v1";

}  // namespace host
