// Input lines for the host's command line and for dialogs driven from a
// script.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace host {

/// What the host waits for when it asks for the next line, so that a person's
/// front end can answer it with the mouse (a pick for a point, Enter for the
/// right button) and draw a rubber band from the base point.
struct Awaiting {
    /// Dialog: a dialog, message box or file dialog of the script back end.
    /// MText: the contents of a multiline text (a window opens its editor).
    /// Replace: whether a file that exists is to be replaced, Y or N (a
    /// window asks it in a message box); `file` names it.
    /// Toggles: settings to toggle by their keywords, Enter when done (a
    /// window shows them as check boxes).
    enum Kind { Command, Point, Entity, Other, Dialog, MText, Replace, Toggles } kind = Other;
    bool hasBase = false;
    double baseX = 0.0, baseY = 0.0;
    /// What the point makes with the base point: the next point of a line
    /// (ortho applies), or the opposite corner of a rectangle: a plain one
    /// (ZOOM's window), a selection window, a crossing, or either as the
    /// cursor goes right or left of the base. Ortho never bends a corner.
    enum Band { Line, Corner, Window, Crossing, WindowOrCrossing } band = Line;
    bool ortho = false;  // ortho applies to the point (with a base, a line's point)
    bool snap = true;    // a pick snaps to objects (not where objects are picked)
    std::string file;    // Replace: the file asked about
    /// Toggles: each setting's keyword and whether it is on.
    std::vector<std::pair<std::string, bool>> toggles{};
    /// MText: contents to start from (an MTEXT edited) and their height.
    std::string mtext{};
    double mtextHeight = 0.0;
};

/// Where user input comes from: a script or a person at the window. One
/// input a line.
class UserInput {
public:
    virtual ~UserInput() = default;
    /// The next line, or nullopt when input has run out.
    virtual std::optional<std::string> nextLine() = 0;
    /// Where the last line came from, for messages ("route.scr line 12").
    virtual std::string where() const = 0;
    /// A person answers: a line that does not fit is refused with the host's
    /// message and the prompt again instead of stopping the run.
    virtual bool interactive() const { return false; }
    /// Told before each nextLine what the host waits for.
    virtual void awaiting(const Awaiting& what) { (void)what; }
    /// Long work under way (a picture, a plot) has done this part of
    /// itself, 0 to 1: a person's front end shows it and offers to stop it
    /// (false: stop). A script shows nothing and never stops.
    virtual bool progress(const std::string& what, double done) {
        (void)what;
        (void)done;
        return true;
    }
    /// The long work has ended: what showed its progress goes.
    virtual void progressEnded() {}
};

class LineReader;

/// Lines of a script; lines starting with '#' are comments.
class ScriptInput : public UserInput {
public:
    /// name is used in messages; text is the whole script.
    ScriptInput(std::string name, std::string text);
    /// The lines of a file or stream, read as they are asked for.
    ScriptInput(std::string name, std::unique_ptr<LineReader> lines);
    ~ScriptInput() override;

    /// What a script file may be besides a regular file: a FIFO, which a
    /// script run waits for as it waits for standard input (a window, which
    /// must not stop, takes regular files only).
    enum class Fifo { kAllowed, kRefused };
    /// A script file by name, read a line at a time (see LineReader);
    /// throws ScriptError naming the file and what was wrong.
    static std::unique_ptr<ScriptInput> fromFile(const std::string& path,
                                                 Fifo fifo = Fifo::kAllowed);
    /// Standard input, read a line at a time.
    static std::unique_ptr<ScriptInput> fromStandardInput();

    /// Throws ScriptError when a line cannot be read (longer than a
    /// script's line may be, a failed read).
    std::optional<std::string> nextLine() override;
    std::string where() const override;

private:
    std::optional<std::string> rawLine();

    std::string name_;
    std::vector<std::string> lines_;
    std::unique_ptr<LineReader> stream_;
    std::size_t next_ = 0;
    std::size_t lastLine_ = 0;
};

/// The run cannot go on: a line did not fit what was awaited, or input ran
/// out while the host still waited.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host
