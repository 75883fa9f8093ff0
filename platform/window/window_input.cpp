#include "window_input.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QTimer>
#include <cmath>
#include <exception>

namespace host {

/// The progress of work that lasts: a modal dialog, shown once the work
/// has taken a moment and updated a few times a second (the window's
/// events are handled then, so that it is drawn and its Cancel and Esc
/// are seen).
class WindowProgress {
public:
    WindowProgress() { clock_.start(); }
    bool update(const std::string& what, double done);

private:
    static constexpr qint64 kShowAfterMs = 300;
    static constexpr qint64 kEveryMs = 50;
    QElapsedTimer clock_;
    qint64 updated_ = 0;
    std::unique_ptr<QProgressDialog> dialog_;
    bool stopped_ = false;
};

bool WindowProgress::update(const std::string& what, double done) {
    if (stopped_) return false;
    const qint64 now = clock_.elapsed();
    if (now < kShowAfterMs || (dialog_ && now - updated_ < kEveryMs)) return true;
    updated_ = now;
    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(QString::fromStdString(what),
                                                    QStringLiteral("Cancel"), 0, 1000,
                                                    QApplication::activeWindow());
        dialog_->setWindowTitle(QStringLiteral("cadhost"));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoReset(false);
        dialog_->setAutoClose(false);
        dialog_->setMinimumDuration(0);
        QObject::connect(dialog_.get(), &QProgressDialog::canceled, [this] { stopped_ = true; });
        QObject::connect(dialog_.get(), &QDialog::rejected, [this] { stopped_ = true; });
        dialog_->show();
    }
    dialog_->setLabelText(QString::fromStdString(what));
    dialog_->setValue(static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * 1000)));
    QCoreApplication::processEvents();
    return !stopped_;
}

WindowInput::WindowInput() = default;

WindowInput::~WindowInput() {
    if (loop_) loop_->quit();
}

bool WindowInput::progress(const std::string& what, double done) {
    if (!progress_) progress_ = std::make_unique<WindowProgress>();
    return progress_->update(what, done);
}

void WindowInput::progressEnded() { progress_.reset(); }

std::string WindowInput::where() const {
    return script_ ? script_->where() : std::string("the window");
}

void WindowInput::submit(const std::string& line) {
    queue_.push_back(line);
    ++submitted_;
    if (loop_) loop_->quit();
}

void WindowInput::close() {
    closed_ = true;
    script_.reset();
    if (loop_) loop_->quit();
}

void WindowInput::playScript(std::unique_ptr<UserInput> script, int delayMs) {
    script_ = std::move(script);
    delayMs_ = delayMs;
}

bool WindowInput::record(const std::string& path) {
    record_.open(path, std::ios::binary | std::ios::trunc);
    if (!record_) return false;
    record_ << "# recorded in the window\n";
    record_.flush();
    return true;
}

void WindowInput::recordLine(const std::string& line) {
    if (!record_.is_open()) return;
    record_ << line << '\n';
    record_.flush();
}

bool WindowInput::waitForLine() {
    while (queue_.empty() && !closed_) {
        QEventLoop loop;
        loop_ = &loop;
        loop.exec();
        loop_ = nullptr;
    }
    return !queue_.empty();
}

std::optional<std::string> WindowInput::takeLine() {
    if (queue_.empty()) return std::nullopt;
    std::string line = std::move(queue_.front());
    queue_.pop_front();
    return line;
}

std::optional<std::string> WindowInput::nextLine() {
    if (closed_) return std::nullopt;
    waiting_ = true;
    // Told only when the host really waits: lines given ahead (a field's
    // text and the click after it) are taken without a pause.
    if (onWaiting && queue_.empty() && !script_) onWaiting();
    // A script played in the window goes first, a line at a time, so that
    // it can be watched; anything the person types meanwhile waits its turn.
    while (script_ && queue_.empty() && !closed_) {
        if (onPause) onPause();
        if (delayMs_ > 0) {
            QEventLoop pause;
            loop_ = &pause;
            QTimer::singleShot(delayMs_, &pause, &QEventLoop::quit);
            pause.exec();
            loop_ = nullptr;
            if (closed_) break;
        }
        if (!queue_.empty()) break;
        std::optional<std::string> line;
        try {
            line = script_->nextLine();
        } catch (const std::exception& e) {
            // A line the script cannot hold ends the script, not the window.
            if (onScriptError) onScriptError(e.what());
        }
        if (line) {
            waiting_ = false;
            recordLine(*line);
            return line;
        }
        script_.reset();
        if (onWaiting && queue_.empty()) onWaiting();
    }
    std::optional<std::string> line;
    if (waitForLine()) line = takeLine();
    waiting_ = false;
    if (line) recordLine(*line);
    return line;
}

}  // namespace host
