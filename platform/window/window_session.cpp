#include <QApplication>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <iostream>

#include "acdialog/script_dialogs.h"
#include "acwindow/window.h"
#include "main_window.h"
#include "mtext_editor.h"
#include "qt_dialogs.h"
#include "settings_dialog.h"
#include "window_input.h"

namespace host {

namespace {

/// The dialogs' console in the window: the dialogs are on screen, so the
/// lines that tell a script's reader what they do ("[dialog 17002 closes:
/// OK]", "> click 17055", "[message box ...]") stay off the command line.
class WindowConsole final : public Console {
public:
    explicit WindowConsole(Host& host) : host_(host) {}
    std::string readLine(const std::string& what) override { return host_.readLine(what); }
    void show(const std::string&) override {}
    [[noreturn]] void misfit(const std::string& line, const std::string& what) override {
        host_.misfit(line, what);
    }

private:
    HostConsole host_;
};

}  // namespace

struct WindowSession::Parts {
    CommandLine* commandLine = nullptr;
    CommandLineBuf buf{commandLine};
    std::ostream out{&buf};
    WindowInput* input = nullptr;  // owned by the host
    std::unique_ptr<Host> host;
    std::unique_ptr<WindowConsole> console;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QtDialogBackend> dialogs;
};

WindowSession::WindowSession(Host::Options options) : parts_(std::make_unique<Parts>()) {
    auto input = std::make_unique<WindowInput>();
    parts_->input = input.get();
    options.out = &parts_->out;
    parts_->host = std::make_unique<Host>(std::move(input), options);
    parts_->console = std::make_unique<WindowConsole>(*parts_->host);
    parts_->window = std::make_unique<MainWindow>(*parts_->host, *parts_->input);
    parts_->commandLine = parts_->window->commandLine();
    parts_->dialogs =
        std::make_unique<QtDialogBackend>(parts_->window.get(), *parts_->input, *parts_->console);
    SetDialogBackend(parts_->dialogs.get());
    parts_->input->onWaiting = [this] {
        parts_->host->flushOutput();
        parts_->window->refresh();
        if (parts_->input->current().kind == Awaiting::MText) editMtext();
        if (parts_->input->current().kind == Awaiting::Replace) askReplace();
        if (parts_->input->current().kind == Awaiting::Toggles) editToggles();
        if (onWaiting) onWaiting();
    };
    parts_->input->onPause = [this] {
        parts_->host->flushOutput();
        parts_->window->refresh();
    };
    parts_->input->onScriptError = [this](const std::string& why) {
        parts_->host->message("*** " + why + "; the rest of the script is not played.");
    };
}

// A multiline text's contents are written in the editor; what it gives
// goes to the host as the lines a script would give ("MText:" lines: the
// text as one, then an empty line), Cancel as Esc.
void WindowSession::editMtext() {
    auto* editor = new MtextEditor(parts_->window.get());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // An MTEXT edited starts from its contents, at its height; a new one
    // at the text height last used.
    const Awaiting& awaited = parts_->input->current();
    resbuf size;
    if (awaited.mtextHeight > 0)
        editor->setTextHeight(awaited.mtextHeight);
    else if (parts_->host->getVar("TEXTSIZE", size) && size.restype == RTREAL)
        editor->setTextHeight(size.resval.rreal);
    if (!awaited.mtext.empty()) editor->setContents(awaited.mtext);
    WindowInput* input = parts_->input;
    QObject::connect(editor, &QDialog::finished, editor, [editor, input](int result) {
        if (result == QDialog::Accepted) {
            const std::string text = editor->contents();
            if (!text.empty()) input->submit(text);
            input->submit("");
        } else {
            input->submit("ESC");
        }
    });
    editor->open();
}

// The host's replace question in a message box: Yes or No, No the default
// and Esc's; the answer goes to the host as a script gives it (Y or N), so
// a record keeps it.
void WindowSession::askReplace() {
    const std::string& file = parts_->input->current().file;
    auto* box =
        new QMessageBox(QMessageBox::Warning, "cadhost", QString::fromUtf8(kReplaceQuestion),
                        QMessageBox::Yes | QMessageBox::No, parts_->window.get());
    box->setObjectName("replaceQuestion");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size())));
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    WindowInput* input = parts_->input;
    QObject::connect(box, &QMessageBox::finished, box, [input](int result) {
        input->submit(result == QMessageBox::Yes ? "Y" : "N");
    });
    box->open();
}

// Settings to toggle are chosen in check boxes; the host is told the ones
// changed, as a script would toggle them, then Enter (Cancel: Enter alone).
void WindowSession::editToggles() {
    auto* dialog = new SettingsDialog(parts_->input->current().toggles, parts_->window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    WindowInput* input = parts_->input;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, input](int result) {
        if (result == QDialog::Accepted)
            for (const auto& k : dialog->changed()) input->submit(k);
        input->submit("");
    });
    dialog->open();
}

WindowSession::~WindowSession() {
    if (GetDialogBackend() == parts_->dialogs.get()) SetDialogBackend(nullptr);
    parts_->host->flushOutput();
    parts_->commandLine = nullptr;
    parts_->dialogs.reset();
    parts_->host.reset();  // unloads modules while the window still exists
    parts_->window.reset();
}

Host& WindowSession::host() { return *parts_->host; }
MainWindow& WindowSession::window() { return *parts_->window; }
WindowInput& WindowSession::input() { return *parts_->input; }
QtDialogBackend& WindowSession::dialogs() { return *parts_->dialogs; }

void WindowSession::playScript(const std::string& path, int delayMs) {
    // Regular files only: the window must not stop to wait for a FIFO.
    parts_->input->playScript(ScriptInput::fromFile(path, ScriptInput::Fifo::kRefused), delayMs);
}

bool WindowSession::record(const std::string& path) { return parts_->input->record(path); }

int WindowSession::run() {
    parts_->window->show();
    // The drawing's own view, or its extents when it has none.
    if (!parts_->host->drawing().view()) parts_->window->view()->zoomExtents();
    int status = 0;
    // Nothing a person does ends the window: whatever gets past a prompt's
    // own refusal ends the command it happened in, with the reason on the
    // command line, and the Command prompt comes back. A script played in
    // the window stops at its line as a script run does.
    for (;;) {
        try {
            parts_->host->run();
            break;
        } catch (const ScriptError& e) {
            parts_->host->message(std::string("*** ") + e.what());
            if (parts_->input->closed()) break;
            if (parts_->input->playing()) {
                status = 1;
                break;
            }
        } catch (const std::exception& e) {
            parts_->host->message(std::string("*** ") + e.what());
            if (parts_->input->closed()) break;
        }
    }
    parts_->host->flushOutput();
    return status;
}

}  // namespace host
