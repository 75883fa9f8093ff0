#include "qt_dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include "window_input.h"

namespace host {

namespace {

QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string us(const QString& s) { return s.toUtf8().toStdString(); }

bool isList(ControlKind k) {
    return k == ControlKind::DropDownList || k == ControlKind::DropDownCombo;
}
bool isInput(ControlKind k) { return isList(k) || k == ControlKind::Edit; }
bool isButton(ControlKind k) {
    return k == ControlKind::PushButton || k == ControlKind::DefPushButton;
}
bool isChoice(ControlKind k) { return k == ControlKind::RadioButton || k == ControlKind::CheckBox; }
/// Kinds that a template's row hint places.
bool inRow(ControlKind k) {
    return k == ControlKind::Static || k == ControlKind::Picture || isInput(k) || isButton(k);
}

/// The colours a dialog program chose for its dialogs (SetDialogBkColor), if
/// it chose any: the window and its texts take them, fields and buttons keep
/// their own.
void applyProgramColours(QWidget* w) {
    const CWinApp* app = AfxGetApp();
    if (!app) return;
    const COLORREF bk = app->dialogBackground();
    const COLORREF text = app->dialogText();
    if (bk == RGB(240, 240, 240) && text == RGB(0, 0, 0)) return;
    const auto colour = [](COLORREF c) {
        return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                      static_cast<int>((c >> 16) & 0xFF));
    };
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, colour(bk));
    palette.setColor(QPalette::WindowText, colour(text));
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

/// A list box that asks its dialog before it opens: the dialog's drop-down
/// handler may fill it first.
class DropDown : public QComboBox {
public:
    std::function<void()> beforePopup;
    bool opening = false;
    void showPopup() override {
        if (beforePopup && !opening) {
            beforePopup();  // the popup opens once the dialog has answered
            return;
        }
        opening = false;
        QComboBox::showPopup();
    }
};

QPixmap bitmapPixmap(int bitmap) {
    const std::string* svg = AfxFindBitmap(bitmap);
    if (!svg) return {};
    QSvgRenderer renderer(QByteArray(svg->data(), static_cast<qsizetype>(svg->size())));
    if (!renderer.isValid()) return {};
    QSize size = renderer.defaultSize();
    if (size.isEmpty()) size = QSize(64, 64);
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    renderer.render(&p);
    return pixmap;
}

}  // namespace

// ------------------------------------------------------------ TemplateDialog

TemplateDialog::TemplateDialog(CDialog& dialog, WindowInput& input, QWidget* parent)
    : QDialog(parent), dialog_(dialog), input_(input) {
    setWindowTitle(qs(dialog.GetWindowText()));
    setObjectName(QString("dialog%1").arg(dialog.TemplateId()));
    // Dialogs without a window menu have no close box either.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dialog.HasCloseBox()) flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    setWindowFlags(flags);
    setWindowModality(Qt::WindowModal);
    applyProgramColours(this);
    build();
    sync();
}

TemplateDialog::~TemplateDialog() {
    // The controls go with the QDialog part, after this part: a field losing
    // the focus then must not reach a dialog that is no longer there.
    for (QWidget* w : widgets_) {
        if (!w) continue;
        QObject::disconnect(w, nullptr, this, nullptr);
        if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit())
            QObject::disconnect(box->lineEdit(), nullptr, this, nullptr);
    }
}

void TemplateDialog::send(const std::string& line) {
    if (syncing_) return;
    if (line.rfind("type ", 0) != 0) {
        // Text typed into a field counts before whatever is done next, even
        // if the field never lost the focus.
        for (std::size_t i = 0; i < widgets_.size(); ++i) commitField(i);
    }
    input_.submit(line);
}

void TemplateDialog::commitField(std::size_t i) {
    if (syncing_ || i >= widgets_.size()) return;
    QLineEdit* e = qobject_cast<QLineEdit*>(widgets_[i]);
    if (!e)
        if (auto* box = qobject_cast<QComboBox*>(widgets_[i]); box && box->isEditable())
            e = box->lineEdit();
    if (!e || !e->isEnabled()) return;
    const ControlState& c = dialog_.Controls()[i];
    const std::string text = us(e->text());
    // Sent already and not yet taken by the dialog: once is enough.
    if (text == c.text || (sent_.count(c.id) && sent_[c.id] == text)) return;
    sent_[c.id] = text;
    input_.submit("type " + std::to_string(c.id) + " " + text);
}

QWidget* TemplateDialog::control(int id) const {
    const auto& cs = dialog_.Controls();
    for (std::size_t i = 0; i < cs.size() && i < widgets_.size(); ++i)
        if (cs[i].id == id) return widgets_[i];
    return nullptr;
}

/// Where build() puts the controls: a form of labelled rows, the group
/// boxes side by side, the pictures, and the buttons at the bottom.
struct TemplateDialog::Layouts {
    QGridLayout* form = nullptr;
    QHBoxLayout* groups = nullptr;
    QHBoxLayout* pictures = nullptr;
    QHBoxLayout* buttons = nullptr;
    int formRow = 0;
};

void TemplateDialog::build() {
    const auto& cs = dialog_.Controls();
    widgets_.assign(cs.size(), nullptr);
    auto* outer = new QVBoxLayout(this);
    Layouts l;
    l.form = new QGridLayout;
    l.form->setColumnStretch(1, 1);
    outer->addLayout(l.form);
    l.groups = new QHBoxLayout;
    outer->addLayout(l.groups);
    l.pictures = new QHBoxLayout;
    outer->addLayout(l.pictures);
    outer->addStretch(1);
    l.buttons = new QHBoxLayout;
    l.buttons->addStretch(1);
    outer->addLayout(l.buttons);

    for (std::size_t i = 0; i < cs.size();) {
        const ControlState& c = cs[i];
        if (c.row != 0 && inRow(c.kind)) {
            i = addRow(i, l);
        } else if (c.kind == ControlKind::Static) {
            i = addLabel(i, l);
        } else if (isInput(c.kind)) {
            widgets_[i] = makeInput(i);
            l.form->addWidget(widgets_[i], l.formRow++, 1);
            ++i;
        } else if (c.kind == ControlKind::GroupBox || isChoice(c.kind)) {
            i = addGroup(i, l);
        } else if (c.kind == ControlKind::Picture) {
            widgets_[i] = makePicture(i);
            l.pictures->addWidget(widgets_[i]);
            ++i;
        } else if (isButton(c.kind)) {
            widgets_[i] = makeButton(i);
            l.buttons->addWidget(widgets_[i]);
            ++i;
        } else {
            ++i;
        }
    }
    l.pictures->addStretch(1);
    // Controls go by their resource numbers, for tools and tests that look
    // a control up in the widget tree.
    for (std::size_t k = 0; k < widgets_.size(); ++k)
        if (widgets_[k] && cs[k].id > 0)
            widgets_[k]->setObjectName(QString("control%1").arg(cs[k].id));
    if (!dialog_.SystemMenu().empty()) addSystemMenu(l);
}

QWidget* TemplateDialog::makeInput(std::size_t i) {
    const ControlState& c = dialog_.Controls()[i];
    const std::string id = std::to_string(c.id);
    if (c.kind == ControlKind::Edit) {
        auto* e = new QLineEdit(this);
        connect(e, &QLineEdit::editingFinished, this, [this, i] { commitField(i); });
        return e;
    }
    auto* box = new DropDown;
    box->setParent(this);
    box->setEditable(c.kind == ControlKind::DropDownCombo);
    box->setMinimumContentsLength(8);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->beforePopup = [this, box, id] {
        box->opening = true;
        send("dropdown " + id);
    };
    connect(box, &QComboBox::activated, this,
            [this, box, id](int index) { send("select " + id + " " + us(box->itemText(index))); });
    if (box->isEditable())
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, i] { commitField(i); });
    return box;
}

QLabel* TemplateDialog::makePicture(std::size_t k) {
    auto* label = new QLabel(this);
    label->setPixmap(bitmapPixmap(dialog_.Controls()[k].bitmap));
    label->setFrameShape(QFrame::Box);
    return label;
}

QPushButton* TemplateDialog::makeButton(std::size_t k) {
    const ControlState& c = dialog_.Controls()[k];
    const std::string id = std::to_string(c.id);
    auto* b = new QPushButton(this);
    b->setAutoDefault(false);  // Enter goes to the dialog's own handling
    b->setDefault(c.kind == ControlKind::DefPushButton);
    connect(b, &QPushButton::clicked, this, [this, id] { send("click " + id); });
    return b;
}

std::size_t TemplateDialog::addRow(std::size_t i, Layouts& l) {
    // The template's row. Led by a label, a button or a picture with more
    // after it: the first stands as the row's label and the others beside
    // each other after it. Otherwise (a row of one, or one led by a field)
    // the controls share the whole row.
    const auto& cs = dialog_.Controls();
    const int row = cs[i].row;
    std::size_t end = i;
    while (end < cs.size() && cs[end].row == row && inRow(cs[end].kind)) ++end;
    const bool labelled = end - i > 1 && !isInput(cs[i].kind);
    auto* rest = new QHBoxLayout;
    for (std::size_t k = i; k < end; ++k) {
        QWidget* w = cs[k].kind == ControlKind::Static    ? new QLabel(this)
                     : cs[k].kind == ControlKind::Picture ? makePicture(k)
                     : isInput(cs[k].kind)                ? makeInput(k)
                                                          : makeButton(k);
        widgets_[k] = w;
        if (labelled && k == i) {
            l.form->addWidget(w, l.formRow, 0);
            continue;
        }
        // Fields take the room; labels and buttons what they need.
        rest->addWidget(w, isInput(cs[k].kind) ? 1 : 0);
    }
    if (labelled) {
        l.form->addLayout(rest, l.formRow, 1);
    } else {
        // Without a field to take the room, the controls keep left.
        bool field = false;
        for (std::size_t k = i; k < end; ++k) field = field || isInput(cs[k].kind);
        if (!field) rest->addStretch(1);
        l.form->addLayout(rest, l.formRow, 0, 1, 2);
    }
    ++l.formRow;
    return end;
}

std::size_t TemplateDialog::addLabel(std::size_t i, Layouts& l) {
    const auto& cs = dialog_.Controls();
    auto* label = new QLabel(this);
    widgets_[i] = label;
    if (i + 1 < cs.size() && isInput(cs[i + 1].kind)) {
        // A label and the field it names, side by side.
        l.form->addWidget(label, l.formRow, 0);
        widgets_[i + 1] = makeInput(i + 1);
        l.form->addWidget(widgets_[i + 1], l.formRow++, 1);
        return i + 2;
    }
    l.form->addWidget(label, l.formRow++, 0, 1, 2);
    return i + 1;
}

std::size_t TemplateDialog::addGroup(std::size_t i, Layouts& l) {
    // A group box and the radio buttons and check boxes after it.
    const auto& cs = dialog_.Controls();
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(frame);
    if (cs[i].kind == ControlKind::GroupBox) {
        auto* title = new QLabel(frame);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        v->addWidget(title);
        widgets_[i] = title;
        ++i;
    }
    while (i < cs.size() && isChoice(cs[i].kind)) {
        const std::string cid = std::to_string(cs[i].id);
        QAbstractButton* b = nullptr;
        if (cs[i].kind == ControlKind::RadioButton) {
            auto* r = new QRadioButton(frame);
            r->setAutoExclusive(false);  // the dialog decides
            b = r;
            connect(b, &QAbstractButton::clicked, this, [this, cid] { send("click " + cid); });
        } else {
            b = new QCheckBox(frame);
            connect(b, &QAbstractButton::clicked, this, [this, cid] { send("check " + cid); });
        }
        v->addWidget(b);
        widgets_[i] = b;
        ++i;
    }
    v->addStretch(1);
    l.groups->addWidget(frame);
    return i;
}

void TemplateDialog::addSystemMenu(Layouts& l) {
    // The window menu's items, which a title bar here cannot carry.
    auto* more = new QToolButton(this);
    more->setText(QString::fromUtf8("\xe2\x80\xa6"));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    for (const auto& [text, command] : dialog_.SystemMenu()) {
        if (text.empty()) {
            menu->addSeparator();
            continue;
        }
        const std::string t = text;
        menu->addAction(qs(text), this, [this, t] { send("menu " + t); });
    }
    more->setMenu(menu);
    l.buttons->insertWidget(0, more);
}

void TemplateDialog::sync() {
    syncing_ = true;
    sent_.clear();
    setWindowTitle(qs(dialog_.GetWindowText()));
    const auto& cs = dialog_.Controls();
    for (std::size_t i = 0; i < cs.size() && i < widgets_.size(); ++i) {
        QWidget* w = widgets_[i];
        if (!w) continue;
        const ControlState& c = cs[i];
        w->setEnabled(c.enabled);
        w->setVisible(c.visible);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (c.kind != ControlKind::Picture) label->setText(qs(c.text));
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setText(qs(c.text));
            if (b->isCheckable() || isChoice(c.kind)) b->setChecked(c.checked);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (us(e->text()) != c.text) e->setText(qs(c.text));
        } else if (auto* box = dynamic_cast<DropDown*>(w)) {
            QStringList items;
            for (const auto& it : c.items) items << qs(it);
            QStringList now;
            for (int k = 0; k < box->count(); ++k) now << box->itemText(k);
            if (now != items) {
                box->clear();
                box->addItems(items);
            }
            box->setCurrentIndex(c.curSel);
            if (box->isEditable() && us(box->currentText()) != c.text) box->setEditText(qs(c.text));
            if (box->opening && c.enabled) box->showPopup();
            box->opening = false;
        }
    }
    syncing_ = false;
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc go to the dialog, which may swallow them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        send("key enter");  // a field's own Enter has already sent its text
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        send("key esc");
        return;
    }
    QDialog::keyPressEvent(event);
}

void TemplateDialog::reject() {
    // Qt's own Esc handling ends up here; the dialog decides instead.
}

void TemplateDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (dialog_.HasCloseBox()) send("close");
}

void TemplateDialog::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    send("rclick");
}

// ------------------------------------------------------------ QtDialogBackend

QtDialogBackend::QtDialogBackend(QWidget* parent, WindowInput& input, Console& console)
    : parent_(parent), input_(input), script_(console) {
    script_.afterLine = [this](CDialog&) {
        if (!running_.empty()) running_.back()->sync();
    };
}

QtDialogBackend::~QtDialogBackend() = default;

QDialog* QtDialogBackend::currentDialog() const {
    return running_.empty() ? nullptr : running_.back();
}

int QtDialogBackend::RunModal(CDialog& dialog) {
    QWidget* owner = running_.empty() ? parent_ : running_.back();
    auto view = std::make_unique<TemplateDialog>(dialog, input_, owner);
    running_.push_back(view.get());
    struct Pop {
        std::vector<TemplateDialog*>& v;
        ~Pop() { v.pop_back(); }
    } pop{running_};
    view->show();
    view->raise();
    view->activateWindow();
    if (onShown) onShown(view.get());
    return script_.RunModal(dialog);
}

void QtDialogBackend::DialogVisibility(CDialog& dialog, bool visible) {
    for (TemplateDialog* d : running_)
        if (&d->model() == &dialog) {
            d->setVisible(visible);
            if (visible) {
                d->sync();
                if (onShown) onShown(d);
            }
        }
    script_.DialogVisibility(dialog, visible);
}

int QtDialogBackend::ShowMessageBox(const std::string& text, const std::string& caption,
                                    UINT type) {
    QWidget* owner = running_.empty() ? parent_ : static_cast<QWidget*>(running_.back());
    if (owner && !owner->isVisible()) owner = parent_;
    auto box = std::make_unique<QMessageBox>(owner);
    box->setWindowTitle(qs(caption));
    box->setText(qs(text));
    const UINT buttons = type & 0xF;
    const UINT icon = type & 0xF0;
    box->setIcon(icon == MB_ICONQUESTION      ? QMessageBox::Question
                 : icon == MB_ICONWARNING     ? QMessageBox::Warning
                 : icon == MB_ICONINFORMATION ? QMessageBox::Information
                 : icon == MB_ICONERROR       ? QMessageBox::Critical
                                              : QMessageBox::NoIcon);
    if (buttons == MB_YESNO)
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else if (buttons == MB_OKCANCEL)
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    else
        box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::WindowModal);
    applyProgramColours(box.get());
    QObject::connect(box.get(), &QMessageBox::finished, box.get(), [this, b = box.get()](int) {
        const auto clicked = b->standardButton(b->clickedButton());
        input_.submit(clicked == QMessageBox::Yes      ? "yes"
                      : clicked == QMessageBox::No     ? "no"
                      : clicked == QMessageBox::Cancel ? "cancel"
                                                       : "ok");
    });
    box->open();
    if (onShown) onShown(box.get());
    return script_.ShowMessageBox(text, caption, type);
}

bool QtDialogBackend::ShowFileDialog(CFileDialog& dialog, const std::string& title) {
    QWidget* owner = running_.empty() ? parent_ : static_cast<QWidget*>(running_.back());
    if (owner && !owner->isVisible()) owner = parent_;
    auto fd = std::make_unique<QFileDialog>(owner, qs(title));
    fd->setAcceptMode(dialog.openDialog() ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Without a must-exist flag an open dialog also takes a new name.
    fd->setFileMode(QFileDialog::AnyFile);
    fd->setOption(QFileDialog::DontConfirmOverwrite, true);  // the module asks itself
    // Filters come as "Name (*.ext)|*.ext|...|"; Qt wants "Name (*.ext);;...".
    QStringList filters;
    const QStringList parts = qs(dialog.filter()).split('|', Qt::SkipEmptyParts);
    for (qsizetype k = 0; k + 1 < parts.size(); k += 2)
        filters << parts[k] + " (" + parts[k + 1] + ")";
    if (!filters.isEmpty()) fd->setNameFilters(filters);
    if (!dialog.defaultExt().empty()) fd->setDefaultSuffix(qs(dialog.defaultExt()));
    fd->setWindowModality(Qt::WindowModal);
    QObject::connect(fd.get(), &QFileDialog::finished, fd.get(), [this, f = fd.get()](int result) {
        const QStringList files = f->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            input_.submit("file " + us(files.front()));
        else
            input_.submit("cancel");
    });
    fd->open();
    if (onShown) onShown(fd.get());
    return script_.ShowFileDialog(dialog, title);
}

}  // namespace host
