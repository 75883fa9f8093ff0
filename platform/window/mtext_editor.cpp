// The window's editor of multiline text.
#include "mtext_editor.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "mtext_rich.h"

namespace host {

using namespace mtext_format;

MtextEditor::MtextEditor(QWidget* parent) : QDialog(parent) {
    setObjectName("mtextEditor");
    setWindowTitle("Multiline Text");
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("Height", this));
    height_ = new QDoubleSpinBox(this);
    height_->setObjectName("height");
    height_->setDecimals(4);
    // The lowest value is the smallest that four decimals can show, which keeps the height above
    // zero as \H needs it.
    height_->setRange(0.0001, 1e6);
    height_->setValue(base_);
    bar->addWidget(height_);
    auto* setHeightButton = new QPushButton("Set height", this);
    setHeightButton->setObjectName("setHeight");
    auto* bold = new QPushButton("Bold", this);
    bold->setObjectName("bold");
    auto* underline = new QPushButton("Underline", this);
    underline->setObjectName("underline");
    auto* stackButton = new QPushButton("Stack", this);
    stackButton->setObjectName("stack");
    for (QPushButton* b : {setHeightButton, bold, underline, stackButton}) {
        // Buttons in a dialog are auto-default unless told otherwise, and Enter in the height box
        // could then press one of these.
        b->setAutoDefault(false);
        // Clicked, the text keeps the keyboard: what is typed next goes on.
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
    }
    bar->addStretch();
    layout->addLayout(bar);
    edit_ = new QTextEdit(this);
    edit_->setObjectName("text");
    edit_->setAcceptRichText(false);  // pasted text comes as text, not as markup
    edit_->setMinimumSize(420, 160);
    QFont font = edit_->font();
    // Equal height and base give the plain 12 points, so text without a size of its own matches
    // text at the MTEXT's height.
    font.setPointSizeF(editorPointSize(1, 1));
    edit_->document()->setDefaultFont(font);
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(setHeightButton, &QPushButton::clicked, this, [this] { setHeight(); });
    connect(bold, &QPushButton::clicked, this, [this] { toggleBold(); });
    connect(underline, &QPushButton::clicked, this, [this] { toggleUnderline(); });
    connect(stackButton, &QPushButton::clicked, this, [this] { stack(); });
    edit_->setFocus();
}

// Call this before setContents(), which reads relative heights against base_. Zero, negative and
// NaN heights are ignored. The box rounds to four decimals while base_ keeps the full value.
void MtextEditor::setTextHeight(double height) {
    if (!(height > 0)) return;
    base_ = height;
    height_->setValue(height);
}

// mtextToDocument() leaves the document marked unmodified; contents() relies on that to know
// whether given_ still holds.
void MtextEditor::setContents(const std::string& mtext) {
    mtextToDocument(mtext, base_, *edit_->document());
    given_ = mtext;
    edit_->moveCursor(QTextCursor::End);
}

// Returning the given text avoids rewriting it needlessly: at height 2.5, "\H2.5;Text" would come
// back from the document as "Text".
std::string MtextEditor::contents() const {
    if (given_ && !edit_->document()->isModified()) return *given_;
    return mtextFromDocument(*edit_->document(), base_);
}

/// Gives the chosen text the format; with nothing chosen, what is typed
/// next at the cursor takes it.
void MtextEditor::apply(const QTextCharFormat& f) {
    // A merge changes just the properties set in f, so making text bold keeps its height and
    // underline.
    if (edit_->textCursor().hasSelection())
        edit_->textCursor().mergeCharFormat(f);
    else
        edit_->mergeCurrentCharFormat(f);
    edit_->setFocus();
}

/// The selection's format (or, with nothing selected, the cursor's).
static QTextCharFormat selectedFormat(QTextEdit* edit) {
    // For a selection of mixed formats Qt reports the character by the cursor, and the toggles
    // then give the whole selection one state.
    const QTextCursor c = edit->textCursor();
    return c.hasSelection() ? c.charFormat() : edit->currentCharFormat();
}

void MtextEditor::toggleBold() {
    QTextCharFormat f;
    f.setFontWeight(selectedFormat(edit_).fontWeight() >= QFont::Bold ? QFont::Normal
                                                                      : QFont::Bold);
    apply(f);
}

void MtextEditor::toggleUnderline() {
    QTextCharFormat f;
    f.setFontUnderline(!selectedFormat(edit_).fontUnderline());
    apply(f);
}

// The true height goes into kHeight, which is what is written back as \H. The point size is for
// the screen: with base 2.5, height 5 shows at 24 points, while 50 is held to 96 but still written
// as 50.
void MtextEditor::setHeight() {
    QTextCharFormat f;
    f.setProperty(kHeight, height_->value());
    f.setFontPointSize(editorPointSize(height_->value(), base_));
    apply(f);
}

void MtextEditor::stack() {
    QTextCursor c = edit_->textCursor();
    if (!c.hasSelection()) return;  // a fraction is chosen first: 1/2, 1^2, 1#2
    QTextCharFormat f;
    // Qt joins neighbouring text of equal format, so two fractions need different numbers to stay
    // apart. Loaded stacks count from 1, and the offset keeps new ones clear of them.
    f.setProperty(kStack, ++stacks_ + 1000000);  // a run of its own
    f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    // Smaller, as a fraction's figures stand (its height stays the text's).
    const double size = c.charFormat().fontPointSize();
    // The size is 0 when the text has none set, and the plain 12 points stand in: the fraction
    // then shows at 9.
    f.setFontPointSize((size > 0 ? size : editorPointSize(1, 1)) * 0.75);
    c.mergeCharFormat(f);
}

}  // namespace host
