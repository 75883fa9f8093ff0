// The host's dialog library: dialogs that can hand input to the drawing,
// the numeric combo box and the pick button.
#pragma once

#include "acad/mfc.h"

/// Dialog base of the host's library: keeps its position under a name.
class CAdUiBaseDialog : public CDialog {
public:
    using CDialog::CDialog;
    void SetDialogName(const char* name) { setDialogName(name ? name : ""); }
};

/// Dialog that can hide itself while the user works in the drawing.
class CAcUiDialog : public CAdUiBaseDialog {
public:
    using CAdUiBaseDialog::CAdUiBaseDialog;
    /// Hides the dialog and gives input to the drawing.
    void BeginEditorCommand();
    /// Shows the dialog again after editor input.
    void CompleteEditorCommand(BOOL restoreDialog = TRUE);
    /// Ends the modal dialog (as cancelled) after editor input.
    void CancelEditorCommand();
    bool InEditorCommand() const { return editing_; }

private:
    bool editing_ = false;
};

/// Combo box holding numbers; Convert normalises the typed text
/// ("100.0" becomes "100", " 80 " becomes "80").
class CAcUiNumericComboBox : public CComboBox {
public:
    /// Normalises the control's text when it reads as a number; returns
    /// false (text unchanged) otherwise.
    bool Convert();
    static std::string Normalize(const std::string& text, bool* isNumber = nullptr);
};

/// Push button showing the pick-point icon.
class CAcUiPickButton : public CButton {
public:
    BOOL AutoLoad() { return TRUE; }
};
