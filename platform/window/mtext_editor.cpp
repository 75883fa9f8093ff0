// The window's editor of multiline text.
#include "mtext_editor.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace host {

MtextEditor::MtextEditor(QWidget* parent) : QDialog(parent) {
    setObjectName("mtextEditor");
    setWindowTitle("Multiline Text");
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("Height", this));
    height_ = new QDoubleSpinBox(this);
    height_->setObjectName("height");
    height_->setDecimals(4);
    height_->setRange(0.0001, 1e6);
    height_->setValue(2.5);
    bar->addWidget(height_);
    auto* setHeight = new QPushButton("Set height", this);
    setHeight->setObjectName("setHeight");
    auto* bold = new QPushButton("Bold", this);
    bold->setObjectName("bold");
    auto* underline = new QPushButton("Underline", this);
    underline->setObjectName("underline");
    auto* stackButton = new QPushButton("Stack", this);
    stackButton->setObjectName("stack");
    for (QPushButton* b : {setHeight, bold, underline, stackButton}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    layout->addLayout(bar);
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName("text");
    edit_->setMinimumSize(420, 160);
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(setHeight, &QPushButton::clicked, this,
            [this] { wrap("{\\H" + QString::number(height_->value(), 'g', 10) + ";", "}"); });
    // Bold in the font the pictures embed, which has the CJK characters.
    connect(bold, &QPushButton::clicked, this, [this] { wrap("{\\fWenQuanYi Zen Hei|b1;", "}"); });
    connect(underline, &QPushButton::clicked, this, [this] { wrap("\\L", "\\l"); });
    connect(stackButton, &QPushButton::clicked, this, [this] { stack(); });
    edit_->setFocus();
}

void MtextEditor::wrap(const QString& before, const QString& after) {
    QTextCursor c = edit_->textCursor();
    if (!c.hasSelection()) c.select(QTextCursor::Document);
    c.insertText(before + c.selectedText() + after);
    edit_->setTextCursor(c);
}

void MtextEditor::stack() {
    QTextCursor c = edit_->textCursor();
    if (!c.hasSelection()) return;  // a fraction is chosen first: 1/2, 1^2, 1#2
    c.insertText("\\S" + c.selectedText() + ";");
}

std::string MtextEditor::contents() const { return mtextFromEditor(edit_->toPlainText()); }

std::string mtextFromEditor(const QString& text) {
    QString out = text;
    out.replace(QChar(0x2029), u'\n');
    out.replace(u'\n', QStringLiteral("\\P"));
    return out.toStdString();
}

}  // namespace host
