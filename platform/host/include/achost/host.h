// The host program's core: the current drawing, the command line, user
// input, loaded modules, registered commands, menus and what the user sees.
#pragma once

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "acad/ads.h"
#include "acad/rx.h"
#include "acdialog/script_dialogs.h"
#include "acdialog/script_input.h"
#include "acdrawing/drawing.h"
#include "acdrawing/string_hash.h"
#include "achost/aliases.h"
#include "achost/menus.h"

namespace host {

/// The question asked before a file that exists is replaced; the prompt
/// adds " <N> ", the answer when Enter is pressed.
inline constexpr const char* kReplaceQuestion =
    "A drawing with this name already exists.\nDo you want to replace it?";

/// An add-on command registered on the command stack.
struct RegisteredCommand {
    std::string group;
    std::string globalName;
    std::string localName;
    int flags = 0;
    AcRxFunctionPtr handler = nullptr;
    HINSTANCE resource = nullptr;
};

struct LoadedModule {
    std::string path;
    void* handle = nullptr;
    bool locked = true;
    bool mdiAware = false;
};

/// Kinds of value a host command asks for.
enum class InputKind { Point, Real, Text, Keyword, Entity };

class CommandInput;

class Host {
public:
    struct Options {
        std::string programPath;              // as the add-on sees it
        std::ostream* out = nullptr;          // transcript; null: none
        std::string logPath;                  // transcript copy
        std::string journalPath;              // acedCommand journal
        std::vector<std::string> searchPath;  // extra folders for insert and menus
        std::string bomPath;                  // BOMFILE: where lists go in batch runs
        bool keepJournal = true;              // keep the journal in memory too
        bool keepTranscript = true;           // keep the transcript in memory
        std::string recoveryFolder;           // recovery and autosave files; empty: the
                                              // system's temporary folder
        std::function<std::chrono::steady_clock::time_point()> clock;  // autosave; null: real
        int pictureSideLimit = 0;  // PNGOUT draws larger pictures scaled to fit this many
                                   // pixels a side (a fuzz run's budget); 0: as asked
        /// The program ends when this host goes: the drawing is left to the
        /// system, which takes a process's memory back whole, instead of
        /// being freed object by object (a tenth of a long route's run).
        bool programEndsWithHost = false;
        /// The user's configuration folder (their acad.pgp); empty: the
        /// XDG one (userConfigFolder).
        std::string configFolder;
        /// Loaded menus are kept in the user's profile (the configuration
        /// folder) and loaded again by restoreMenus(); a host program's
        /// setting, off for hosts made in-process.
        bool keepProfile = false;
    };

    Host(std::unique_ptr<UserInput> input, Options options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// The host the add-on's calls go to.
    static Host* current();

    // ------------------------------------------------------------ drawing
    Drawing& drawing() { return *drawing_; }
    void newDrawing();
    /// Opens a drawing file (a .dwg name that does not exist opens the .dxf
    /// of the same name). Throws DxfError.
    void openDrawing(const std::string& path);
    /// Saves the drawing; a .dwg name is written as .dxf. Returns the path
    /// written. Throws DxfError. Entities that cannot be stored are left
    /// out and named in a message.
    std::string saveDrawing(const std::string& path);
    /// Before the drawing is dropped (NEW, OPEN, CLOSE, the end of a run):
    /// unsaved changes are written to a recovery file, and the user told
    /// where. False (with a message) when that could not be done and the
    /// drawing must be kept.
    bool keepUnsavedChanges();
    /// The same at the end of a session, when the drawing cannot be kept
    /// open: the recovery file goes to the first folder that takes it (the
    /// recovery folder, the temporary folder, the current folder, the home
    /// folder). False, with a message naming every failure, when none did.
    bool keepUnsavedChangesAtEnd();
    /// Before a command replaces file (SAVEAS, PLOT, PNGOUT, the add-on's
    /// lists through acedConfirmReplace): a regular file there that is not
    /// the drawing's own is replaced only when the user answers Yes to
    /// kReplaceQuestion (Enter is No; a window asks it in a message box).
    /// What is no file is left to the save, which refuses it. False: leave
    /// it (cancelled set when the answer was Esc).
    bool replaceAllowed(CommandInput& in, const std::string& file, bool* cancelled = nullptr);
    /// QUIT: the run ends after the current command line.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    /// Minutes between automatic saves of a changed drawing (SAVETIME); 0
    /// turns them off.
    int saveTime() const { return saveTime_; }
    void setSaveTime(int minutes) { saveTime_ = minutes; }
    /// Where recovery and autosave files go.
    std::string recoveryFolder() const;
    /// At the start of a session: the automatic saves that sessions which
    /// ended without closing their drawing (a crash, a kill) left in the
    /// recovery folder are kept as recovery files, and the user is told
    /// where. Each is told once.
    void keepAutosavesOfEndedSessions();
    /// An automatic save when SAVETIME says so (after each command line, and
    /// from a window's timer while it waits).
    void autosaveIfDue();
    /// Folders searched for files named without a folder.
    std::vector<std::string> searchFolders() const;
    std::string findOnSearchPath(const std::string& name) const;

    // --------------------------------------------------------- command line
    /// Runs the command line until input runs out. Throws ScriptError.
    void run();
    /// Runs one line typed at the command prompt.
    void runCommandLine(const std::string& line);
    /// acedCommand: runs the host commands in the argument list.
    int issueCommand(std::vector<CommandArg> args);
    /// The same, the arguments the caller's for the command's whole run
    /// (acedCommand: a route issues a hundred thousand lists).
    int issueCommand(std::span<const CommandArg> args);
    bool isHostCommand(const std::string& name) const;
    bool commandActive() const { return commandDepth_ > 0; }

    // ------------------------------------------------------------ input
    /// How a line at a point prompt reads: "x,y" (never snapped), "pick
    /// x,y" (a cursor pick: running object snap, then ortho), either one
    /// after an object snap override ("_end pick 5,5"), or an override
    /// alone, which then holds for the next point.
    /// Refused: an override found no snap point; a person was told and is
    /// asked again (a script run stops).
    enum class PointText { NotAPoint, Point, OverrideOnly, Refused };
    /// ortho false: the point is a rectangle's opposite corner, never bent
    /// by ortho.
    PointText interpretPoint(const std::string& text, const ads_point* base, bool snap,
                             ads_point& out, bool ortho = true);
    int getPoint(const ads_point* base, std::string_view prompt, ads_point& result);
    int getKword(const std::string& prompt, std::string& result);
    /// A text typed at the prompt (Enter: an empty text, RTNORM).
    int getString(const std::string& prompt, std::string& result);
    /// A number; Enter is RTNONE; anything else is refused and asked again.
    int getReal(const std::string& prompt, double& result);
    void initGet(int flags, const std::string& keywords);
    int entSel(const std::string& prompt, ads_name& entity, ads_point& picked);
    /// A line awaited for "what"; throws ScriptError when input ran out.
    std::string readLine(const std::string& what);
    /// The next line of input for what the host awaits, nullopt when input
    /// ran out. Words that act at any prompt are done here and not handed
    /// on: "<F8>" toggles ortho, "<F3>" running object snap, and "menupick
    /// NAME" chooses a pull-down menu item (MenuModel::pickable) and types
    /// its macro, after an Esc when a command is going on (not in a
    /// dialog).
    std::optional<std::string> nextInput(const Awaiting& what);
    /// "<view X,Y,HEIGHT,ASPECT,PIXELS>": the view a window showed, PIXELS
    /// high (the window records it as it changes, so that its aperture and
    /// pick box are the same in a replay); "<view+ ...>" the first view of
    /// a gesture (a burst of the wheel, a drag, a double click), which
    /// leaves the view before to ZOOM Previous (remember). False, with
    /// why, when the numbers are not a view.
    bool showView(const std::string& numbers, std::string& error, bool remember = false);
    /// F8 and F3: ortho, and running object snap (suspended, not lost).
    void toggleOrtho();
    void toggleSnap();
    /// An answer at a prompt: the line, its trimmed text (echoed on the
    /// command line), and whether it was Esc (echoed as *Cancel*).
    struct Answer {
        std::string line;
        std::string text;
        bool cancelled = false;
    };
    Answer readAnswer(const std::string& what);
    /// Stops the run: line does not fit what was awaited.
    [[noreturn]] void misfit(const std::string& line, const std::string& what) const;
    /// A line that does not fit the prompt: a script run stops (misfit); a
    /// person is told `message` and the caller asks again.
    void rejectLine(const std::string& line, const std::string& what, const std::string& message);
    /// What the next line read answers (a front end's hint).
    void expect(Awaiting::Kind kind, const ads_point* base = nullptr,
                Awaiting::Band band = Awaiting::Line);
    /// The next line answers a prompt of settings to toggle: a front end
    /// may show them as check boxes (each one's keyword and whether it is
    /// on).
    void expectToggles(std::vector<std::pair<std::string, bool>> toggles) {
        expect(Awaiting::Toggles);
        awaiting_.toggles = std::move(toggles);
    }
    /// The next line is an MTEXT's new contents, these its present ones
    /// (a front end may open its editor on them).
    void expectMtext(std::string contents, double height) {
        expect(Awaiting::MText);
        awaiting_.mtext = std::move(contents);
        awaiting_.mtextHeight = height;
    }
    UserInput& input() { return *input_; }

    // ------------------------------------------------------------ output
    /// Text on the command line (prompts, messages). A leading newline at
    /// the start of a line is not doubled.
    void print(std::string_view text);
    /// A message of the host itself, on its own line.
    void message(const std::string& text);
    /// What the command line showed; empty unless Options::keepTranscript.
    const std::string& transcript() const { return transcript_; }
    const std::vector<std::string>& journal() const { return journal_; }
    /// Hands what was written so far to the transcript stream, the log and
    /// the journal file. Output is buffered in between: it is flushed when
    /// the host waits for a person and when it ends. Whoever writes to the
    /// same terminal or file meanwhile flushes first to keep the order.
    void flushOutput();

    // ------------------------------------------------------- variables
    bool getVar(const std::string& name, resbuf& value);
    bool setVar(const std::string& name, const resbuf& value);
    /// Whether the host knows a system variable of this name.
    static bool isSystemVariable(const std::string& name);
    /// Whether it can only be looked at (DBMOD, DWGNAME, ...).
    static bool isReadOnlyVariable(const std::string& name);
    static std::vector<std::string> systemVariableNames();
    /// The value as the command line shows it.
    std::string variableText(const std::string& name);
    /// Sets a variable from typed text; false with a message on failure.
    bool setVariableFromText(const std::string& name, const std::string& text, std::string& error);
    int cmdecho() const;
    bool orthoOn() const;
    /// Running object snap modes in force (0 when off or suspended).
    int runningOsnap() const;
    /// What a pick at x,y would snap to at the point prompt awaited now
    /// (running object snap, or an override typed before it), for a
    /// screen's marker: the point, the glyph hosts mark it with, and the
    /// snap's name. base: the prompt's base point, if any.
    struct SnapMark {
        enum Glyph {
            Square,
            Triangle,
            Circle,
            Node,
            Diamond,
            Cross,
            Insertion,
            Perpendicular,
            Tangent,
            Hourglass
        };
        double x = 0, y = 0;
        Glyph glyph = Square;
        std::string name;
    };
    std::optional<SnapMark> snapMark(double x, double y, const ads_point* base);
    /// Drawing units one pixel of the current view covers.
    double unitsPerPixel() const;
    /// A screen shows the current view this many pixels high (VIEWSIZE
    /// fills it): the aperture and the pick box are measured in its
    /// pixels. 0, without a screen: 1200 pixels.
    void setScreenHeight(int pixels) { screenHeight_ = pixels; }
    /// The objects a front end shows highlighted (the selection being
    /// made, the objects MOVE and COPY drag); dragged: they follow the
    /// cursor from the base point of the point awaited.
    const std::vector<std::uint64_t>& highlighted() const { return highlighted_; }
    bool dragged() const { return dragged_; }
    void setHighlighted(std::vector<std::uint64_t> objects, bool dragged = false) {
        highlighted_ = std::move(objects);
        dragged_ = dragged;
    }

    // --------------------------------------------------------- editing
    /// Asks "Select objects:" until Enter; nullopt when cancelled.
    std::optional<std::vector<std::uint64_t>> selectObjects(CommandInput& in);
    const std::vector<std::uint64_t>& previousSelection() const { return previousSelection_; }
    /// The pick-first selection: objects chosen at the Command prompt (a
    /// pick or a window), which the next command that takes objects uses
    /// without asking. Esc at the Command prompt clears it.
    std::vector<std::uint64_t>& pickFirst() { return pickFirst_; }
    /// While a grip edit runs: the grip it took hold of (a screen shows it
    /// hot).
    const std::optional<Vec3>& hotGrip() const { return hotGrip_; }
    /// Whether that edit stretches the grip now (rather than moving,
    /// rotating, scaling or mirroring about it).
    bool gripStretching() const { return gripStretching_; }
    /// The chosen objects as the grip edit under way would leave them were
    /// its point given at `to` (in every mode: a screen draws them as the
    /// cursor moves); none while no grip edit waits for its point.
    std::vector<Entity> gripPreview(const Vec3& to) const;
    /// Half the side of a grip's square in pixels (GRIPSIZE).
    int gripSize() const { return gripSize_; }
    /// A point given at the Command prompt: the object in the pick box
    /// joins the pick-first selection, or in the empty the point is a
    /// window's first corner (the next line the other).
    void pickAtCommandPrompt(const ads_point& p);
    /// The entity nearest to p within the pick box, or 0.
    std::uint64_t pickEntity(const ads_point& p, double box) const;
    /// What MATCHPROP gives its destinations, for the session (bits of
    /// MatchSetting, in property_commands).
    unsigned& matchPropSettings() { return matchPropSettings_; }
    /// Entities erased last (for OOPS).
    std::vector<Entity>& lastErased() { return lastErased_; }
    /// Views ZOOM Previous goes back to, latest last.
    std::vector<View>& viewHistory() { return viewHistory_; }
    /// The view now (the drawing's, else its extents) is left for another
    /// (a ZOOM, a PAN, a window's wheel gesture, drag or double click): it
    /// joins the views ZOOM Previous goes back to, of which the latest
    /// kViewHistory are kept.
    void rememberView();
    static constexpr std::size_t kViewHistory = 10;

    // --------------------------------------------------- modules, commands
    bool loadModule(const std::string& path);
    void unloadModules();
    /// Loads the modules listed in acad.rx beside the program file.
    void loadStartupModules();
    const std::vector<LoadedModule>& modules() const { return modules_; }
    LoadedModule* findModule(void* appId);
    int addCommand(RegisteredCommand command);
    int removeGroup(const std::string& group);
    const std::vector<RegisteredCommand>& commands() const { return commands_; }

    MenuModel& menus() { return menus_; }
    /// Writes the loaded menus and their places on the menu bar to the
    /// user's profile (after MENULOAD, MENUUNLOAD and a menu bar change).
    void rememberMenus();
    /// At the start of a session: the menus of the profile are loaded again.
    void restoreMenus();
    /// The profile file of the loaded menus ("" when the user has no
    /// configuration folder).
    std::string menuProfile() const;
    /// Whether group was loaded by restoreMenus and not loaded again since;
    /// it no longer counts as restored after this.
    bool takeRestoredMenu(const std::string& group) {
        return restoredMenus_.erase(toUpperAscii(group)) > 0;
    }
    /// A setting a command keeps for the rest of the session, not with the
    /// drawing (RECTANG's corner modes), or fallback when never set.
    double sessionSetting(const std::string& name, double fallback) const {
        const auto it = sessionSettings_.find(name);
        return it == sessionSettings_.end() ? fallback : it->second;
    }
    void setSessionSetting(const std::string& name, double value) {
        sessionSettings_[name] = value;
    }
    /// Short names of commands (acad.pgp), typed at the command prompt.
    CommandAliases& aliases() { return aliases_; }
    /// Reads the alias files: support/acad.pgp in the host folder, then the
    /// user's acad.pgp in the configuration folder, which overrides it.
    void loadAliases();
    /// The host's commands by their upper-case names.
    std::vector<std::string> hostCommandNames() const;
    const std::string& programPath() const { return options_.programPath; }
    int pictureSideLimit() const { return options_.pictureSideLimit; }
    std::string programDir() const;

    // ------------------------------------------------------- host commands
    using HostCommand = std::function<int(Host&, CommandInput&)>;
    /// changesDrawing false: the command leaves the drawing as it is (it
    /// does not count as a change since the last save).
    void defineCommand(const std::string& name, HostCommand command, bool changesDrawing = true);

private:
    struct Selecting;  // the objects being chosen at "Select objects:"
    bool getSessionVar(const std::string& n, resbuf& value);
    void writeTranscript(std::string_view text);
    /// The next line of input; output is flushed first when a person answers.
    std::optional<std::string> nextInputLine(const Awaiting& what);
    void journalCall(std::span<const CommandArg> args);
    int runHostCommand(const std::string& name, CommandInput& in);
    void registerHostCommands();
    void registerFileCommands();
    /// The drawing's unsaved work is kept elsewhere now: its automatic save
    /// goes.
    void dropAutosave();
    /// Writes the drawing to a new recovery file in folder and says so; the
    /// file, or nullopt with error set.
    std::optional<std::string> writeRecoveryFile(const std::string& folder, std::string& error);
    std::chrono::steady_clock::time_point now() const;
    void registerEditCommands();
    /// A line at the Command prompt that is not a command: a pick or
    /// window of the pick-first selection, Esc, Delete. False when it is
    /// none of them.
    bool commandPromptWord(const std::string& line);
    /// A pick at the Command prompt on a grip of the pick-first selection:
    /// the grip edit it starts, run as one undo step. False when the pick
    /// is on no grip.
    bool gripEdit(const ads_point& at);
    void registerViewCommands();
    /// Makes d the drawing in hand: a command under way goes on in it, and
    /// what belonged to the old drawing (erased objects, selection, views)
    /// is forgotten.
    void adoptDrawing(std::unique_ptr<Drawing> d);
    int runGrouped(const std::string& name, const std::function<int()>& body);

    std::unique_ptr<UserInput> input_;
    Options options_;
    std::unique_ptr<Drawing> drawing_;
    std::ofstream log_;
    std::ofstream journalFile_;
    std::string transcript_;
    /// Transcript text not yet written to the stream and the log (when
    /// there is either: streaming_), outUsed_ bytes of kOutBlock.
    std::unique_ptr<char[]> outBlock_;
    std::size_t outUsed_ = 0;
    bool streaming_ = false;
    void writeOut(const char* data, std::size_t size);
    friend class CommandInput;
    /// One line's buffer for every echo of a value taken from an argument
    /// list: an add-on drawing a route passes hundreds of thousands.
    std::string echoLine_;
    static constexpr std::size_t kOutBlock = std::size_t{1} << 16;
    void writeOutBlock();
    std::vector<std::string> journal_;
    bool atLineStart_ = true;
    // Looked up for every command an add-on issues (a long route issues a
    // hundred thousand): hashed.
    std::unordered_map<std::string, HostCommand, StringHash, std::equal_to<>>
        hostCommands_;  // upper-case names
    std::unordered_set<std::string, StringHash, std::equal_to<>>
        unchangingCommands_;  // upper-case names
    /// Host commands all of whose changes go through the undo log (some of
    /// their options only show something): the drawing is changed when
    /// their undo step holds anything.
    std::unordered_set<std::string, StringHash, std::equal_to<>> loggedCommands_;
    /// The last few host commands looked up, by the name as given (an
    /// add-on issues the same handful again and again): the command, its
    /// upper-case name and whether it changes the drawing. Forgotten
    /// whenever a command is defined.
    struct CommandSeen {
        std::string given, name;
        const HostCommand* command = nullptr;
        bool changes = true;
        bool setvar = false;  // a variable's bare name, run by SETVAR
        bool undo = false;    // U, UNDO or REDO: outside the undo steps
        bool logged = false;  // changes the drawing only through its undo step
    };
    std::vector<CommandSeen> commandsSeen_;
    std::size_t nextCommandSeen_ = 0;
    std::vector<RegisteredCommand> commands_;
    std::vector<LoadedModule> modules_;
    MenuModel menus_;
    std::set<std::string> restoredMenus_;  // upper-case group names
    CommandAliases aliases_;
    int commandDepth_ = 0;
    Awaiting awaiting_;
    std::deque<std::string> typedByMenu_;  // lines of a chosen menu item's macro
    int initGetFlags_ = 0;
    std::vector<std::string> keywords_;
    int cmdecho_ = 1;
    int aperture_ = 10;
    int pickbox_ = 3;
    int screenHeight_ = 0;
    std::vector<std::uint64_t> highlighted_;
    bool dragged_ = false;
    int overrideSnap_ = 0;
    std::vector<std::uint64_t> previousSelection_;
    std::vector<std::uint64_t> pickFirst_;
    unsigned matchPropSettings_ = ~0u;
    std::optional<Vec3> hotGrip_;
    bool gripStretching_ = false;
    int gripMode_ = 0;  // of the grip edit under way: STRETCH, MOVE, ROTATE, SCALE, MIRROR
    Vec3 gripBase_{};
    int gripSize_ = 5;
    std::vector<Entity> lastErased_;
    std::vector<View> viewHistory_;
    Host* previous_ = nullptr;
    bool quitRequested_ = false;
    int saveTime_ = 10;
    std::map<std::string, double> sessionSettings_;
    std::chrono::steady_clock::time_point lastSave_;  // or last autosave
    std::string autosaveFile_;                        // written by this session
};

/// Values a host command consumes: first from the acedCommand argument
/// list, then, when that runs out, from the user with the command's prompt.
class CommandInput {
public:
    /// queued: the arguments the command was issued with, taken in order
    /// (kept by the input, or, as a span, by the caller for the command's
    /// whole run).
    CommandInput(Host& host, std::vector<CommandArg> queued, bool echo);
    CommandInput(Host& host, std::span<const CommandArg> queued, bool echo);
    CommandInput(const CommandInput&) = delete;  // the span may be of its own list
    CommandInput& operator=(const CommandInput&) = delete;

    struct Value {
        enum Kind { Enter, Cancel, Text, Point, Real, Entity } kind = Enter;
        std::string text;
        ads_point point;
        double real = 0.0;
        std::uint64_t entity = 0;  // Entity: its handle (0: not of this drawing)
    };
    /// A point; Enter and Cancel come back as such. A text that reads as
    /// "x,y" is a point; anything else is reported and asked again.
    Value point(std::string_view prompt, const ads_point* base = nullptr);
    /// The opposite corner of a rectangle from first (band: how a screen
    /// draws it); never bent by ortho, snapped only when snap says so.
    Value corner(std::string_view prompt, const ads_point& first,
                 Awaiting::Band band = Awaiting::Corner, bool snap = true);
    Value real(std::string_view prompt);
    /// A text; Enter is an empty text.
    Value text(std::string_view prompt);
    /// A point or a text (option keywords at a point prompt).
    Value pointOrText(std::string_view prompt, const ads_point* base = nullptr, bool snap = true);
    /// Whether the last value came from the argument list.
    bool lastQueued() const { return lastQueued_; }
    /// The last value does not fit and the caller has said why: true when
    /// a person typed it (the window), who is asked the same prompt again;
    /// false in a script run or for a value from the argument list, where
    /// the caller goes on as it always has (a script run stops at the line
    /// through Host::misfit, a command issued with a bad argument fails).
    bool askAgain() const { return !lastQueued_ && host_.input().interactive(); }
    bool hasQueued() const { return next_ < queue_.size(); }
    /// The next argument of the list (kept as long as the input), or null.
    const CommandArg* popQueued();
    Host& host() { return host_; }

private:
    Value next(std::string_view prompt, InputKind kind, const ads_point* base, bool allowText,
               bool snap = true, Awaiting::Band band = Awaiting::Line);
    Value queuedValue(const CommandArg& a, InputKind kind) const;
    void echoQueued(std::string_view prompt, const Value& v);
    Value askPoint(std::string_view prompt, const ads_point* base, bool allowText, bool snap,
                   Awaiting::Band band);
    Value askRealOrText(std::string_view prompt, InputKind kind);
    Host& host_;
    std::vector<CommandArg> owned_;
    std::span<const CommandArg> queue_;
    std::size_t next_ = 0;  // the first argument not yet taken
    bool echo_;
    bool lastQueued_ = false;
};

/// The file a save of a drawing under path writes: a .dwg name as .dxf
/// (this host writes no DWG files), a name without extension with .dxf.
std::string savedDrawingName(const std::string& path);

/// Parses "x,y" or "x,y,z".
std::optional<ads_point> parsePoint(const std::string& text);
std::optional<double> parseReal(const std::string& text);
/// A point written to four decimals for journals: "(x,y)".
std::string formatPoint(const ads_point& p);
std::string formatReal(double v);
/// The same, appended to out.
void appendPoint(std::string& out, const ads_point& p);
void appendReal(std::string& out, double v);
/// The same written at `at`, which has room for kQuickPoint bytes, where
/// that is quick (numbers below 10^8 in size, not near a half of their
/// last place): the end, or nullptr when appendPoint/appendReal must write
/// it.
inline constexpr std::size_t kQuickPoint = 3 * 16 + 4;
char* putQuickPoint(char* at, const ads_point& p);
char* putQuickReal(char* at, double v);

/// The host's command line as the console of dialogs.
class HostConsole : public Console {
public:
    explicit HostConsole(Host& host) : host_(host) {}
    std::string readLine(const std::string& what) override;
    void show(const std::string& text) override;
    [[noreturn]] void misfit(const std::string& line, const std::string& what) override;

private:
    Host& host_;
};

}  // namespace host
