// Input of a person at the window: every action (a typed line, a click in the
// drawing area, a pick in a dialog) becomes one line in the script's words,
// so the host runs exactly as it does from a script, and a session can be
// recorded and played back.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "acdialog/script_input.h"

namespace host {

class WindowProgress;

class WindowInput : public UserInput {
public:
    WindowInput();
    ~WindowInput() override;

    std::optional<std::string> nextLine() override;
    std::string where() const override;
    bool interactive() const override { return true; }
    void awaiting(const Awaiting& what) override { awaiting_ = what; }
    /// Work that lasts shows a progress dialog, modal, whose Cancel (or
    /// Esc) stops it.
    bool progress(const std::string& what, double done) override;
    void progressEnded() override;

    /// What the host waits for now (valid while it waits).
    const Awaiting& current() const { return awaiting_; }
    bool waiting() const { return waiting_; }

    /// A line from the person: typed, clicked, or chosen from a menu.
    void submit(const std::string& line);
    /// How many lines were submitted so far.
    std::size_t linesSubmitted() const { return submitted_; }
    /// The window closes: input runs out.
    void close();
    bool closed() const { return closed_; }
    /// A script is being played in the window.
    bool playing() const { return script_ != nullptr; }
    /// Whether a person's line (typed, clicked, a menu) can go to the host
    /// now: not while a dialog or the replace question waits for its own.
    bool takesPersonInput() const {
        return !(waiting_ &&
                 (awaiting_.kind == Awaiting::Dialog || awaiting_.kind == Awaiting::Replace));
    }

    /// Lines played before the person's own, one every delayMs.
    void playScript(std::unique_ptr<UserInput> script, int delayMs);
    /// Writes every line the host takes to path; false when it cannot.
    bool record(const std::string& path);
    /// A line answered somewhere else (a dialog's own loop) that belongs in
    /// the record.
    void recordLine(const std::string& line);
    /// Waits in a nested event loop until a line is submitted or the window
    /// closes; true when a line is there.
    bool waitForLine();
    /// Takes the next submitted line, if any.
    std::optional<std::string> takeLine();

    /// Called when the host starts waiting for a line (the window repaints
    /// and shows the prompt).
    std::function<void()> onWaiting;
    /// Called before each line of a script played in the window.
    std::function<void()> onPause;
    /// Called when a line of the script played cannot be read (the script
    /// ends there and the window goes on).
    std::function<void(const std::string&)> onScriptError;

private:
    std::deque<std::string> queue_;
    std::size_t submitted_ = 0;
    QEventLoop* loop_ = nullptr;
    bool closed_ = false;
    bool waiting_ = false;
    Awaiting awaiting_;
    std::unique_ptr<UserInput> script_;
    int delayMs_ = 0;
    std::ofstream record_;
    std::unique_ptr<WindowProgress> progress_;
};

}  // namespace host
