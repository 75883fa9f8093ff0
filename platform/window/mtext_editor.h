// The editor a multiline text's contents are written in at the window: a
// text box with the height, bold, underline and stack buttons, which put
// the MTEXT codes around the selected text.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QDoubleSpinBox;
class QPlainTextEdit;

namespace host {

class MtextEditor : public QDialog {
public:
    explicit MtextEditor(QWidget* parent);
    /// The contents as one line for the "MText:" prompt: paragraphs joined
    /// by \P, with the codes the buttons put in.
    std::string contents() const;
    QPlainTextEdit* edit() const { return edit_; }
    QDoubleSpinBox* height() const { return height_; }

private:
    /// The selected text (or, with nothing selected, all of it) between
    /// before and after.
    void wrap(const QString& before, const QString& after);
    void stack();
    QPlainTextEdit* edit_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
};

/// The editor's text as MTEXT: its lines as paragraphs (\P). The text is
/// MTEXT as it stands: the codes the buttons put in show in it, and codes
/// typed by hand count as codes.
std::string mtextFromEditor(const QString& text);

}  // namespace host
