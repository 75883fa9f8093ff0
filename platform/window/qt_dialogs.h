// Dialogs of modules and programs on screen: each dialog template becomes a
// Qt dialog laid out from its controls. What the person does in it becomes
// the script's dialog words ("click 17000", "select 17003 100", ...), applied
// by the same code as a script's, so every handler runs as it does there.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "acad/mfc.h"
#include "acdialog/script_dialogs.h"

class QWidget;

class QLabel;
class QPushButton;

namespace host {

class WindowInput;
class TemplateDialog;

class QtDialogBackend : public DialogBackend {
public:
    /// parent: the main window; lines go through input, read back through
    /// console (the host's command line).
    QtDialogBackend(QWidget* parent, WindowInput& input, Console& console);
    ~QtDialogBackend() override;

    int RunModal(CDialog& dialog) override;
    int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) override;
    bool ShowFileDialog(CFileDialog& dialog, const std::string& title) override;
    void DialogVisibility(CDialog& dialog, bool visible) override;

    /// The Qt dialog showing the innermost running dialog, if any.
    QDialog* currentDialog() const;
    /// Called when a dialog, message box or file dialog appears (tests and
    /// screenshots).
    std::function<void(QWidget*)> onShown;

private:
    QWidget* parent_;
    WindowInput& input_;
    ScriptDialogBackend script_;
    std::vector<TemplateDialog*> running_;
};

/// The Qt dialog of one running CDialog.
class TemplateDialog : public QDialog {
public:
    TemplateDialog(CDialog& dialog, WindowInput& input, QWidget* parent);
    ~TemplateDialog() override;
    /// Shows every control's state (text, list, checked, enabled, visible).
    void sync();
    /// The widget of control `id` (tests).
    QWidget* control(int id) const;
    CDialog& model() { return dialog_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void reject() override;

private:
    struct Layouts;
    /// The widgets of the template's controls, laid out in their order.
    void build();
    QWidget* makeInput(std::size_t i);
    QLabel* makePicture(std::size_t k);
    QPushButton* makeButton(std::size_t k);
    /// Each adds the controls from i on that go together; returns the
    /// index after them.
    std::size_t addRow(std::size_t i, Layouts& l);
    std::size_t addLabel(std::size_t i, Layouts& l);
    std::size_t addGroup(std::size_t i, Layouts& l);
    void addSystemMenu(Layouts& l);
    void send(const std::string& line);
    /// Sends a field's typed text if the dialog does not have it yet.
    void commitField(std::size_t index);
    CDialog& dialog_;
    WindowInput& input_;
    std::vector<QWidget*> widgets_;  // one per control, in template order
    std::vector<QWidget*> groupTitles_;
    std::map<int, std::string> sent_;
    bool syncing_ = false;
};

}  // namespace host
