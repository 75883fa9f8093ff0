// The editor a multiline text's contents are written in at the window: a
// rich text box that shows what the MTEXT codes do (bold, underline,
// heights, stacked fractions), with the height, bold, underline and stack
// buttons setting them on the selected text; what it holds goes back as
// MTEXT codes, the codes it has no format for kept as they were.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

class QDoubleSpinBox;
class QTextCharFormat;
class QTextEdit;

namespace host {

class MtextEditor : public QDialog {
public:
    explicit MtextEditor(QWidget* parent);
    /// The MTEXT's own height: the one heights are shown relative to, and
    /// what the height box starts at.
    void setTextHeight(double height);
    /// Contents to edit (an MTEXT's, with its codes).
    void setContents(const std::string& mtext);
    /// The contents as one line for the "MText:" prompt: paragraphs joined
    /// by \P, formatting as MTEXT codes. Unchanged contents come back as
    /// they were given.
    std::string contents() const;
    QTextEdit* edit() const { return edit_; }
    QDoubleSpinBox* height() const { return height_; }

private:
    /// Merges f into the selected text (or, with nothing selected, all of it).
    void apply(const QTextCharFormat& f);
    void toggleBold();
    void toggleUnderline();
    void setHeight();
    void stack();
    QTextEdit* edit_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    double base_ = 2.5;
    std::optional<std::string> given_;
    int stacks_ = 0;
};

}  // namespace host
