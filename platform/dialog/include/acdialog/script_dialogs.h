// Dialogs driven from a script: the same lines a user would type to work
// the dialogs (select, click, type, key ...).
#pragma once

#include <functional>
#include <string>

#include "acad/mfc.h"

namespace host {

/// Where the script back end reads its lines and shows what happens.
class Console {
public:
    virtual ~Console() = default;
    /// The next input line; throws when input has run out.
    virtual std::string readLine(const std::string& what) = 0;
    virtual void show(const std::string& text) = 0;
    /// The line does not fit what was awaited: stops the run (throws).
    [[noreturn]] virtual void misfit(const std::string& line, const std::string& what) = 0;
};

/// Dialog back end reading script lines:
///   select ID TEXT   choose a list item          dropdown ID   open a list
///   check ID         toggle a check box          click ID      press a button or radio
///   type ID TEXT     type into an edit field     rclick        right button on the dialog
///   key enter|esc    press a key                 menu TEXT     window-menu item
///   close            the close box               show          print the controls
/// At a message box: ok, yes, no, cancel. At a file dialog: file PATH, cancel.
class ScriptDialogBackend : public DialogBackend {
public:
    explicit ScriptDialogBackend(Console& console) : console_(console) {}
    int RunModal(CDialog& dialog) override;
    int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) override;
    bool ShowFileDialog(CFileDialog& dialog, const std::string& title) override;
    void DialogVisibility(CDialog& dialog, bool visible) override;
    /// A text listing the dialog's controls and their states.
    static std::string describe(const CDialog& dialog);
    /// Works the dialog with one line of the words above; a line that does
    /// not fit goes to console.misfit. Every front end drives dialogs so.
    static void apply(CDialog& dialog, const std::string& line, Console& console);
    /// Called after every line applied to a running dialog (a window shows
    /// the dialog's new state).
    std::function<void(CDialog&)> afterLine;

private:
    Console& console_;
};

}  // namespace host
