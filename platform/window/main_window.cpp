#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>

#include "acdrawing/entity_geom.h"
#include "modify_panels.h"
#include "window_input.h"

namespace host {

namespace {

QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

int intVar(Host& host, const char* name) {
    resbuf rb;
    if (!host.getVar(name, rb)) return 0;
    return rb.restype == RTSHORT || rb.restype == RTLONG ? rb.resval.rint : 0;
}

}  // namespace

// ---------------------------------------------------------------- CommandLine

CommandLine::CommandLine(WindowInput& input, QWidget* parent) : QWidget(parent), input_(input) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    transcript_ = new QPlainTextEdit(this);
    transcript_->setReadOnly(true);
    transcript_->setMaximumBlockCount(2000);
    transcript_->setFocusPolicy(Qt::NoFocus);
    const QFontMetrics fm(transcript_->font());
    transcript_->setFixedHeight(fm.lineSpacing() * 4 + 12);
    v->addWidget(transcript_);
    auto* row = new QHBoxLayout;
    prompt_ = new QLabel(this);
    prompt_->setObjectName("commandPrompt");
    edit_ = new QLineEdit(this);
    edit_->setObjectName("commandInput");
    edit_->installEventFilter(this);
    row->addWidget(prompt_);
    row->addWidget(edit_, 1);
    v->addLayout(row);
}

void CommandLine::append(const std::string& text) {
    whole_ += text;
    pending_ += text;
    const auto nl = pending_.rfind('\n');
    if (nl != std::string::npos) {
        // Whole lines go to the transcript; the rest is the prompt.
        std::string lines = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        transcript_->appendPlainText(qs(lines));
        if (textWindow_) textWindow_->appendPlainText(qs(lines));
    }
    prompt_->setText(qs(pending_));
}

void CommandLine::submit(const std::string& line) {
    if (!input_.takesPersonInput()) return;  // the dialog takes its own input
    if (!line.empty() && line != "ESC" && (history_.empty() || history_.back() != line))
        history_.push_back(line);
    historyAt_ = history_.size();
    edit_->clear();
    input_.submit(line);
}

bool CommandLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const std::string text = edit_->text().trimmed().toUtf8().toStdString();
    const Awaiting::Kind kind = input_.current().kind;
    const bool atCommand = input_.waiting() && kind == Awaiting::Command;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!input_.waiting()) return true;
            if (atCommand && text.empty() && !lastCommand_.empty()) {
                submit(lastCommand_);  // Enter repeats the last command
                return true;
            }
            if (atCommand && !text.empty()) lastCommand_ = text;
            submit(text);
            return true;
        case Qt::Key_Space:
            // Space ends an input except where a text is asked for.
            if (!input_.waiting() || kind == Awaiting::Other || kind == Awaiting::Dialog)
                return false;
            if (atCommand && text.empty() && !lastCommand_.empty()) {
                submit(lastCommand_);
                return true;
            }
            if (atCommand && !text.empty()) lastCommand_ = text;
            submit(text);
            return true;
        case Qt::Key_Escape:
            if (input_.waiting()) submit("ESC");
            return true;
        case Qt::Key_Delete:
            // At the Command prompt with nothing typed: erase what is chosen.
            if (!atCommand || !text.empty()) return false;
            submit("<Delete>");
            return true;
        case Qt::Key_Up:
            if (historyAt_ > 0) edit_->setText(qs(history_[--historyAt_]));
            return true;
        case Qt::Key_Down:
            if (historyAt_ + 1 < history_.size())
                edit_->setText(qs(history_[++historyAt_]));
            else {
                historyAt_ = history_.size();
                edit_->clear();
            }
            return true;
        case Qt::Key_F2:
            showHistory();
            return true;
        default:
            return false;
    }
}

void CommandLine::showHistory() {
    if (textWindow_) {  // open already: brought to the front
        textWindow_->window()->raise();
        textWindow_->window()->activateWindow();
        return;
    }
    auto* d = new QDialog(window());
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle("Text Window");
    auto* v = new QVBoxLayout(d);
    auto* t = new QPlainTextEdit(d);
    t->setReadOnly(true);
    // The whole lines so far; the rest (the prompt) follows as its line ends.
    std::string lines = whole_.substr(0, whole_.size() - pending_.size());
    if (!lines.empty() && lines.back() == '\n') lines.pop_back();
    t->setPlainText(qs(lines));
    t->moveCursor(QTextCursor::End);
    v->addWidget(t);
    textWindow_ = t;
    d->resize(720, 480);
    d->show();
}

int CommandLineBuf::overflow(int c) {
    if (c != traits_type::eof()) buffer_ += static_cast<char>(c);
    return c;
}

std::streamsize CommandLineBuf::xsputn(const char* s, std::streamsize n) {
    buffer_.append(s, static_cast<std::size_t>(n));
    if (buffer_.find('\n') != std::string::npos) sync();
    return n;
}

int CommandLineBuf::sync() {
    if (target_ && !buffer_.empty()) target_->append(buffer_);
    if (target_) buffer_.clear();
    return 0;
}

// ---------------------------------------------------------------- MainWindow

MainWindow::MainWindow(Host& host, WindowInput& input) : host_(host), input_(input) {
    setWindowTitle("cadhost");
    view_ = new DrawingView(host, input, this);
    setCentralWidget(view_);
    auto* dock = new QDockWidget("Command line", this);
    dock->setObjectName("commandLineDock");
    dock->setFeatures(QDockWidget::DockWidgetMovable);
    commandLine_ = new CommandLine(input, dock);
    dock->setWidget(commandLine_);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    layersPanel_ = new LayersPanel(host, input, this);
    addDockWidget(Qt::RightDockWidgetArea, layersPanel_);
    propertiesPanel_ = new PropertiesPanel(host, input, this);
    addDockWidget(Qt::RightDockWidgetArea, propertiesPanel_);
    // Shown from the View menu: the drawing keeps the width until then.
    layersPanel_->hide();
    propertiesPanel_->hide();
    view_->setFocusProxy(commandLine_->edit());
    view_->setKeyTarget(commandLine_->edit());
    view_->onCommandMenu = [this](QPoint global) { showCommandMenu(global); };
    setFocusProxy(commandLine_->edit());

    coords_ = new QLabel(this);
    coords_->setMinimumWidth(220);
    statusBar()->addWidget(coords_);
    ortho_ = new QToolButton(this);
    ortho_->setText("ORTHO");
    ortho_->setObjectName("ortho");
    ortho_->setCheckable(true);
    snap_ = new QToolButton(this);
    snap_->setText("OSNAP");
    snap_->setObjectName("osnap");
    snap_->setCheckable(true);
    layer_ = new QComboBox(this);
    layer_->setObjectName("layer");
    layer_->setToolTip("Current layer");
    layer_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    colour_ = new QComboBox(this);
    colour_->setObjectName("colour");
    colour_->setToolTip("Current colour");
    colour_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    statusBar()->addPermanentWidget(layer_);
    statusBar()->addPermanentWidget(colour_);
    statusBar()->addPermanentWidget(snap_);
    statusBar()->addPermanentWidget(ortho_);
    // Chosen from a list: the commands a person would type, so that a
    // recorded session replays the change.
    connect(layer_, &QComboBox::activated, this, [this](int index) {
        const std::string name = layer_->itemData(index).toString().toUtf8().toStdString();
        if (name.empty() || name == host_.drawing().currentLayer() || !runCommand("LAYER")) return;
        input_.submit("S");
        input_.submit(name);
        input_.submit("");
    });
    connect(colour_, &QComboBox::activated, this, [this](int index) {
        const std::string value = colour_->itemData(index).toString().toUtf8().toStdString();
        if (!value.empty() && runCommand("color")) input_.submit(value);
    });
    connect(ortho_, &QToolButton::clicked, this, [this] { toggleOrtho(); });
    connect(snap_, &QToolButton::clicked, this, [this] { toggleSnap(); });
    view_->onCursor = [this](QPointF w) {
        coords_->setText(QString::asprintf("%.4f, %.4f", w.x(), w.y()));
    };
    // F8 and F3 act wherever the focus is in the window.
    qApp->installEventFilter(this);
    buildMenus();
    resize(1200, 820);
    // SAVETIME counts while a person thinks at a prompt, not only between
    // commands.
    auto* autosave = new QTimer(this);
    connect(autosave, &QTimer::timeout, this, [this] {
        if (input_.waiting()) host_.autosaveIfDue();
    });
    autosave->start(30'000);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && windowKey(*static_cast<QKeyEvent*>(event))) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::windowKey(const QKeyEvent& event) {
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && key == Qt::Key_F8) {
        toggleOrtho();
        return true;
    }
    if (mods == Qt::NoModifier && key == Qt::Key_F3) {
        toggleSnap();
        return true;
    }
    if (mods == Qt::NoModifier && key == Qt::Key_F1) {
        runCommand("HELP");
        return true;
    }
    // The file keys, also where the shortcuts of the menu do not reach
    // (a window the window manager has not activated).
    for (QAction* action : fileKeys_)
        for (const QKeySequence& k : action->shortcuts())
            if (k.count() == 1 && k[0].key() == key && k[0].keyboardModifiers() == mods) {
                action->trigger();
                return true;
            }
    // With text on the command line these keys edit it.
    if (!commandLine_->edit()->text().isEmpty()) return false;
    if (mods == Qt::ControlModifier && key == Qt::Key_Z) {
        runCommand("U");
        return true;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_Y) {
        runCommand("REDO");
        return true;
    }
    return false;
}

void MainWindow::showCommandMenu(QPoint global) {
    auto* menu = new QMenu(this);
    menu->setObjectName("commandMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::string last = commandLine_->lastCommand();
    if (!last.empty())
        menu->addAction("Repeat " + qs(last), this, [this, last] { runCommand(last); });
    menu->addAction("Undo", this, [this] { runCommand("U"); });
    menu->addAction("Redo", this, [this] { runCommand("REDO"); });
    menu->addSeparator();
    menu->addAction("Pan", this, [this] { runCommand("PAN"); });
    menu->addAction("Zoom", this, [this] { runCommand("ZOOM"); });
    menu->popup(global);
}

// The toggles act at once, whatever the host is doing; the record gets
// the words a script toggles them with.
void MainWindow::toggleOrtho() {
    host_.toggleOrtho();
    input_.recordLine("<F8>");
    refresh();
}

void MainWindow::toggleSnap() {
    host_.toggleSnap();
    input_.recordLine("<F3>");
    refresh();
}

namespace {
/// The drawing's file name as the window names it.
QString drawingFileName(Host& host) {
    const std::string& path = host.drawing().path();
    return path.empty() ? QString("Drawing1.dwg")
                        : qs(std::filesystem::path(path).filename().string());
}

QIcon swatch(const QColor& c) {
    QPixmap pixmap(12, 12);
    pixmap.fill(c);
    return QIcon(pixmap);
}
}  // namespace

void MainWindow::refreshLayerAndColour() {
    const Drawing& d = host_.drawing();
    std::string state = d.currentLayer() + "|" + std::to_string(d.currentColor());
    for (const Layer& l : d.layers()) state += "|" + l.name + ":" + std::to_string(l.color);
    if (state == layersShown_) return;
    layersShown_ = state;
    const QSignalBlocker quietLayer(layer_), quietColour(colour_);
    layer_->clear();
    for (const Layer& l : d.layers()) {
        layer_->addItem(swatch(paint::screenColour(l.color, false)), qs(l.name), qs(l.name));
        if (equalsNoCase(l.name, d.currentLayer())) layer_->setCurrentIndex(layer_->count() - 1);
    }
    colour_->clear();
    struct Choice {
        int aci;
        const char* label;
        const char* typed;
    };
    static const Choice kChoices[] = {{kColorByLayer, "ByLayer", "BYLAYER"},
                                      {kColorByBlock, "ByBlock", "BYBLOCK"},
                                      {1, "Red", "1"},
                                      {2, "Yellow", "2"},
                                      {3, "Green", "3"},
                                      {4, "Cyan", "4"},
                                      {5, "Blue", "5"},
                                      {6, "Magenta", "6"},
                                      {7, "White", "7"}};
    const int current = d.currentColor();
    bool listed = false;
    for (const Choice& c : kChoices) {
        // ByLayer in the current layer's colour, ByBlock in white.
        const Layer* own = d.findLayer(d.currentLayer());
        const int aci = c.aci == kColorByLayer   ? (own ? own->color : 7)
                        : c.aci == kColorByBlock ? 7
                                                 : c.aci;
        const QColor shown = paint::screenColour(aci, false);
        colour_->addItem(swatch(shown), c.label, c.typed);
        if (c.aci == current) {
            colour_->setCurrentIndex(colour_->count() - 1);
            listed = true;
        }
    }
    if (!listed) {
        colour_->addItem(swatch(paint::screenColour(current, false)),
                         "Color " + QString::number(current), QString::number(current));
        colour_->setCurrentIndex(colour_->count() - 1);
    }
}

void MainWindow::refresh() {
    // The title names the drawing's file, with * while it has changes.
    setWindowTitle(drawingFileName(host_) + "[*] - cadhost");
    setWindowModified(host_.drawing().isModified());
    refreshLayerAndColour();
    ortho_->setChecked(intVar(host_, "ORTHOMODE") != 0);
    const int osmode = intVar(host_, "OSMODE");
    snap_->setChecked(osmode != 0 && !(osmode & 16384));
    std::string state;
    for (const auto& g : host_.menus().groups()) {
        state += g.name + "|";
        for (const auto& pop : g.pops)
            for (const auto& item : pop.items) state += item.greyed ? "1" : "0";
    }
    for (const auto& b : host_.menus().bar())
        state += std::to_string(b.position) + b.group + b.section;
    if (state != menuState_) {
        menuState_ = state;
        rebuildModuleMenus();
    }
    // A drawing opened or started without a view shows its extents, and
    // that is its view from then on.
    if (!host_.drawing().view()) view_->zoomExtents();
    view_->drawingChanged();
    layersPanel_->refresh();
    propertiesPanel_->refresh();
}

bool MainWindow::runCommand(const std::string& line) {
    if (!input_.takesPersonInput()) return false;
    if (line != "U" && line != "REDO") commandLine_->setLastCommand(line);
    if (input_.waiting() && input_.current().kind == Awaiting::Command) {
        input_.submit(line);
        return true;
    }
    // Something else is going on: cancel it first, as a menu pick does.
    input_.submit("ESC");
    input_.submit(line);
    return true;
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    fileKeys_.push_back(file->addAction("&New", QKeySequence::New, this, [this] {
        if (keepOrDropChanges()) runCommand("NEW");
    }));
    fileKeys_.push_back(file->addAction("&Open...", QKeySequence::Open, this, [this] {
        if (!keepOrDropChanges()) return;
        const QString path =
            QFileDialog::getOpenFileName(this, "Open", QString(), "Drawings (*.dxf *.dwg)");
        if (!path.isEmpty()) {
            if (runCommand("OPEN")) input_.submit(path.toUtf8().toStdString());
        }
    }));
    const auto saveAs = [this] {
        // The host asks before a file is replaced (and a record keeps the
        // answer): the dialog does not ask too.
        const QString path =
            QFileDialog::getSaveFileName(this, "Save As", QString(), "Drawings (*.dxf)", nullptr,
                                         QFileDialog::DontConfirmOverwrite);
        if (!path.isEmpty()) {
            if (runCommand("SAVEAS")) input_.submit(path.toUtf8().toStdString());
        }
    };
    // A drawing without a file yet is saved as the person names it.
    fileKeys_.push_back(file->addAction("&Save", QKeySequence::Save, this, [this, saveAs] {
        if (host_.drawing().path().empty())
            saveAs();
        else
            runCommand("QSAVE");
    }));
    fileKeys_.push_back(file->addAction(
        "Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, saveAs));
    file->addAction("Export &picture...", this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, "Export picture", QString(),
                                                          "PNG (*.png);;SVG (*.svg)", nullptr,
                                                          QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty()) return;
        if (!runCommand(path.endsWith(".svg", Qt::CaseInsensitive) ? "SVGOUT" : "PNGOUT")) return;
        input_.submit(path.toUtf8().toStdString());
        input_.submit("");  // the view as shown
        input_.submit("");  // at the default size
    });
    fileKeys_.push_back(
        file->addAction("&Plot...", QKeySequence::Print, this, [this] { runCommand("PLOT"); }));
    file->addSeparator();
    file->addAction("E&xit", this, [this] { close(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    // Ctrl+Z and Ctrl+Y are the window's keys (they edit a command line
    // that has text): shown here, not bound.
    edit->addAction("&Undo\tCtrl+Z", this, [this] { runCommand("U"); });
    edit->addAction("&Redo\tCtrl+Y", this, [this] { runCommand("REDO"); });
    edit->addAction("&Erase\tDel", this, [this] { runCommand("ERASE"); });

    QMenu* viewMenu = menuBar()->addMenu("&View");
    viewMenu->addAction("Zoom &extents", this,
                        [this] { view_->zoomExtents(DrawingView::Step::Begin); });
    viewMenu->addAction("Zoom &window", this, [this] {
        if (runCommand("ZOOM")) input_.submit("W");
    });
    viewMenu->addAction("&Pan", this, [this] { runCommand("PAN"); });
    QAction* paper = viewMenu->addAction("White &background");
    paper->setCheckable(true);
    connect(paper, &QAction::toggled, this, [this](bool on) { view_->setDarkBackground(!on); });
    viewMenu->addAction(layersPanel_->toggleViewAction());
    viewMenu->addAction(propertiesPanel_->toggleViewAction());
}

void MainWindow::rebuildModuleMenus() {
    for (QAction* a : moduleMenus_) {
        menuBar()->removeAction(a);
        delete a->menu();
    }
    moduleMenus_.clear();
    for (const auto& entry : host_.menus().bar()) {
        const PopMenu* pop = host_.menus().findPop(entry.group, entry.section);
        if (!pop) continue;
        auto* menu = new QMenu(qs(pop->title), this);
        for (const auto& item : pop->items) {
            if (item.separator) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(qs(item.label));
            a->setEnabled(!item.greyed);
            // The host runs the item's macro, as a script's menu pick.
            const MenuGroup* group = nullptr;
            for (const auto& g : host_.menus().groups())
                if (equalsNoCase(g.name, entry.group)) group = &g;
            if (!group) continue;
            const std::string pick = "menupick " + MenuModel::pickName(*group, *pop, item);
            connect(a, &QAction::triggered, this, [this, pick] {
                if (input_.takesPersonInput()) input_.submit(pick);
            });
        }
        moduleMenus_.push_back(menuBar()->addMenu(menu));
    }
}

bool MainWindow::keepOrDropChanges() {
    if (!host_.drawing().isModified()) return true;
    const std::string path = host_.drawing().path();
    QMessageBox box(QMessageBox::Warning, "cadhost",
                    "Save changes to " + drawingFileName(host_) + "?",
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Save);
    const int answer = box.exec();
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Discard) {
        host_.drawing().markSaved();  // dropped on purpose: nothing to recover
        return true;
    }
    std::string target = path;
    if (target.empty()) {
        const QString chosen =
            QFileDialog::getSaveFileName(this, "Save As", QString(), "Drawings (*.dxf)");
        if (chosen.isEmpty()) return false;
        target = chosen.toUtf8().toStdString();
    }
    try {
        host_.saveDrawing(target);
    } catch (const std::exception& e) {
        QMessageBox::critical(this, "cadhost", qs(e.what()));
        return false;
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!keepOrDropChanges()) {
        event->ignore();  // the window and the drawing stay
        return;
    }
    input_.close();
    event->accept();
}

}  // namespace host
