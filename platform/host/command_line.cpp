// The command line: commands typed at the prompt, commands issued by
// modules through acedCommand, and the values host commands consume.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "acad/mfc.h"
#include "achost/host.h"
#include "text_util.h"

namespace host {

namespace {
/// A handle as files and LIST write it.
std::string handleText(std::uint64_t handle) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(handle));
    return hex;
}
}  // namespace

// ---------------------------------------------------------------- commands

void Host::defineCommand(const std::string& name, HostCommand command, bool changesDrawing) {
    commandsSeen_.clear();
    hostCommands_[toUpperAscii(name)] = std::move(command);
    if (changesDrawing)
        unchangingCommands_.erase(toUpperAscii(name));
    else
        unchangingCommands_.insert(toUpperAscii(name));
}

bool Host::isHostCommand(const std::string& name) const {
    std::string n = toUpperAscii(name);
    if (!n.empty() && (n[0] == '_' || n[0] == '.')) n = n.substr(1);
    return hostCommands_.count(n) > 0;
}

namespace {
bool isUndoCommand(const std::string& n) { return n == "U" || n == "UNDO" || n == "REDO"; }
}  // namespace

int Host::runGrouped(const std::string& name, const std::function<int()>& body) {
    // Everything a command changes is one undo step, however it ends.
    struct Step {
        Host& h;
        ~Step() { h.drawing().endCommand(); }
    } step{*this};
    drawing_->beginCommand(name);
    return body();
}

int Host::runHostCommand(const std::string& name, CommandInput& in) {
    const CommandSeen* seen = nullptr;
    for (const auto& c : commandsSeen_)
        if (c.given == name) {
            seen = &c;
            break;
        }
    if (!seen) {
        std::string n = toUpperAscii(name);
        while (!n.empty() && (n[0] == '_' || n[0] == '.')) n = n.substr(1);
        auto it = hostCommands_.find(n);
        if (it == hostCommands_.end() && isSystemVariable(n)) it = hostCommands_.find("SETVAR");
        if (it == hostCommands_.end()) {
            message("Unknown command \"" + name + "\".  Press F1 for help.");
            return RTERROR;
        }
        const bool setvar = it->first == "SETVAR" && n != "SETVAR";
        const bool undo = isUndoCommand(n);
        // Looking at a variable that can only be looked at changes nothing.
        const bool changes =
            unchangingCommands_.count(it->first) == 0 && !(setvar && isReadOnlyVariable(n));
        const bool logged = loggedCommands_.count(it->first) > 0;
        CommandSeen c{name, std::move(n), &it->second, changes, setvar, undo, logged};
        constexpr std::size_t kSeen = 8;
        if (commandsSeen_.size() < kSeen) {
            seen = &commandsSeen_.emplace_back(std::move(c));
        } else {
            commandsSeen_[nextCommandSeen_] = std::move(c);
            seen = &commandsSeen_[nextCommandSeen_];
            nextCommandSeen_ = (nextCommandSeen_ + 1) % kSeen;
        }
    }
    // Copied: the command may define others, which forgets what was seen.
    const std::string n = seen->name;
    const HostCommand& command = *seen->command;
    const bool setvar = seen->setvar, undo = seen->undo;
    ++commandDepth_;
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{commandDepth_};
    // A command that ends in an error may have drawn part of its work.
    struct Changed {
        Host& h;
        bool changes;
        ~Changed() {
            if (changes) h.drawing().markModified();
        }
    } changed{*this, seen->changes};
    if (undo) return command(*this, in);
    if (setvar) {
        // A variable's bare name: SETVAR with the name given.
        std::vector<CommandArg> rest{CommandArg(n)};
        while (const CommandArg* a = in.popQueued()) rest.push_back(*a);
        CommandInput named(*this, std::move(rest), false);
        auto body = [&] { return command(*this, named); };
        return runGrouped(n, std::ref(body));
    }
    // By reference: a command issued from an add-on runs by the hundred
    // thousand in a long route, and a copy of the lambda in the function
    // would be a heap allocation each time.
    if (seen->logged) {
        // Whatever such a command changes is in its undo step: one that
        // only listed something leaves the drawing unchanged.
        auto body = [&] {
            struct Seen {
                Host& h;
                bool& changes;
                ~Seen() { changes = changes && h.drawing().commandChanged(); }
            } logged{*this, changed.changes};
            return command(*this, in);
        };
        return runGrouped(n, std::ref(body));
    }
    auto body = [&] { return command(*this, in); };
    return runGrouped(n, std::ref(body));
}

int Host::issueCommand(std::vector<CommandArg> args) {
    return issueCommand(std::span<const CommandArg>(args));
}

int Host::issueCommand(std::span<const CommandArg> args) {
    journalCall(args);
    // Objects chosen at the Command prompt are for the command the user
    // types; what an add-on issues selects what its own answers name (an
    // ERASE of a pipe's lines never takes the user's choice instead).
    struct SetAside {
        Host& h;
        std::vector<std::uint64_t> kept;
        ~SetAside() {
            if (kept.empty()) return;
            h.pickFirst_ = std::move(kept);
            h.setHighlighted(h.pickFirst_);
        }
    } setAside{*this, std::exchange(pickFirst_, {})};
    CommandInput in(*this, args, cmdecho_ != 0);
    int result = RTNORM;
    while (const CommandArg* a = in.popQueued()) {
        if (a->type != RTSTR) {
            message("Point or number given where a command name was expected.");
            return RTERROR;
        }
        if (a->text.empty()) continue;  // Enter at the command prompt
        if (cmdecho_) {
            std::string& shown = echoLine_;
            shown.assign("\nCommand: ");
            shown += a->text;
            shown += '\n';
            print(shown);
        }
        result = runHostCommand(a->text, in);
        if (result == RTCAN) return RTCAN;
    }
    return result;
}

void Host::runCommandLine(const std::string& rawLine) {
    const std::string line = trim(rawLine);
    if (line.empty()) return;
    if (commandPromptWord(line)) return;
    for (const auto& c : commands_) {
        if (equalsNoCase(c.globalName, line) || equalsNoCase(c.localName, line)) {
            // The command runs with its module's resources current.
            struct Resources {
                HINSTANCE saved = AfxGetResourceHandle();
                ~Resources() { AfxSetResourceHandle(saved); }
            } resources;
            AfxSetResourceHandle(c.resource);
            // An add-on command may change the drawing without host commands:
            // the drawing is changed when its undo step holds anything (a
            // dialog opened and closed, a menu loaded, is no change).
            struct Changed {
                Host& h;
                bool changed = false;
                ~Changed() {
                    if (changed) h.drawing().markModified();
                }
            } changed{*this};
            runGrouped(c.globalName, [&] {
                struct Seen {
                    Host& h;
                    bool& changed;
                    ~Seen() { changed = h.drawing().commandChanged(); }
                } seen{*this, changed.changed};
                try {
                    c.handler();
                } catch (const ScriptError&) {
                    throw;
                } catch (const std::bad_alloc&) {
                    message("Command " + c.globalName + " failed: not enough memory.");
                } catch (const std::exception& e) {
                    // A module's failure ends its command, not the host.
                    message("Command " + c.globalName + " failed: " + e.what());
                }
                return RTNORM;
            });
            return;
        }
    }
    // A short name (acad.pgp) where no command or variable has the name
    // typed; an alias of a command that is not there is an unknown command.
    if (!isHostCommand(line) && !isSystemVariable(line)) {
        if (const auto command = aliases_.command(line)) {
            const bool known =
                isHostCommand(*command) || isSystemVariable(*command) ||
                std::any_of(commands_.begin(), commands_.end(), [&](const RegisteredCommand& c) {
                    return equalsNoCase(c.globalName, *command) ||
                           equalsNoCase(c.localName, *command);
                });
            if (!known) {
                message("Unknown command \"" + line + "\".  Press F1 for help.");
                return;
            }
            runCommandLine(*command);
            return;
        }
    }
    CommandInput in(*this, std::span<const CommandArg>(), true);
    runHostCommand(line, in);
}

std::vector<std::string> Host::hostCommandNames() const {
    std::vector<std::string> names;
    names.reserve(hostCommands_.size());
    for (const auto& [name, command] : hostCommands_) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

void Host::run() {
    Awaiting atCommand;
    atCommand.kind = Awaiting::Command;
    for (;;) {
        print("\nCommand: ");
        auto line = nextInput(atCommand);
        if (!line) {
            writeTranscript("\n");
            return;
        }
        writeTranscript(trim(*line) + "\n");
        if (isEsc(trim(*line))) {
            commandPromptWord(trim(*line));  // the objects chosen before a command go
            print("*Cancel*\n");
            continue;
        }
        // Memory running out ends the command, not the session: what it
        // drew so far is its undo step, and the drawing stays to be saved
        // (or kept in a recovery file at the end).
        try {
            runCommandLine(*line);
        } catch (const std::bad_alloc&) {
            message(trim(*line) + ": not enough memory. The command was ended; the drawing stays.");
        }
        try {
            autosaveIfDue();
        } catch (const std::bad_alloc&) {
            message("Automatic save failed: not enough memory.");
        }
        if (quitRequested_) return;
    }
}

int Host::addCommand(RegisteredCommand command) {
    for (const auto& c : commands_)
        if (equalsNoCase(c.globalName, command.globalName)) return 0;
    commands_.push_back(std::move(command));
    return 1;
}

int Host::removeGroup(const std::string& group) {
    const auto before = commands_.size();
    std::erase_if(commands_,
                  [&](const RegisteredCommand& c) { return equalsNoCase(c.group, group); });
    return before != commands_.size() ? 1 : 0;
}

// ------------------------------------------------------------ command input

CommandInput::CommandInput(Host& host, std::vector<CommandArg> queued, bool echo)
    : host_(host), owned_(std::move(queued)), queue_(owned_), echo_(echo) {}

CommandInput::CommandInput(Host& host, std::span<const CommandArg> queued, bool echo)
    : host_(host), queue_(queued), echo_(echo) {}

const CommandArg* CommandInput::popQueued() {
    if (!hasQueued()) return nullptr;
    return &queue_[next_++];
}

CommandInput::Value CommandInput::next(std::string_view prompt, InputKind kind,
                                       const ads_point* base, bool allowText, bool snap,
                                       Awaiting::Band band) {
    if (hasQueued()) {
        lastQueued_ = true;
        Value v = queuedValue(queue_[next_++], kind);
        if (echo_) echoQueued(prompt, v);
        return v;
    }
    // Asked of the user.
    lastQueued_ = false;
    if (kind == InputKind::Point) return askPoint(prompt, base, allowText, snap, band);
    return askRealOrText(prompt, kind);
}

// An argument of the list as the value a prompt of this kind takes.
CommandInput::Value CommandInput::queuedValue(const CommandArg& a, InputKind kind) const {
    Value v;
    if (a.type == RTSTR) {
        std::optional<ads_point> point;
        std::optional<double> real;
        if (a.text.empty()) {
            v.kind = Value::Enter;
        } else if (kind == InputKind::Point && (point = parsePoint(a.text))) {
            v.kind = Value::Point;
            v.point = *point;
        } else if (kind == InputKind::Real && (real = parseReal(a.text))) {
            v.kind = Value::Real;
            v.real = *real;
        } else {
            v.kind = Value::Text;
            v.text = a.text;
        }
    } else if (a.type == RTREAL || a.type == RTSHORT) {
        v.kind = Value::Real;
        v.real = a.real;
    } else if (a.type == RTENAME) {
        // An entity of another drawing names nothing here.
        v.kind = Value::Entity;
        if (a.entity.drawing == reinterpret_cast<std::uintptr_t>(host_.drawing_.get()))
            v.entity = a.entity.handle;
        v.text = "<Entity " + handleText(a.entity.handle) + ">";
    } else {
        v.kind = Value::Point;
        v.point = a.point;
    }
    return v;
}

// The prompt and the value taken from the list, as one line.
void CommandInput::echoQueued(std::string_view prompt, const Value& v) {
    // Put together here when that is quick: a route echoes hundreds of
    // thousands.
    char quick[256];
    char* end = nullptr;
    if (prompt.size() + std::max(kQuickPoint, v.text.size()) + 1 <= sizeof quick) {
        if (!prompt.empty()) std::memcpy(quick, prompt.data(), prompt.size());
        char* at = quick + prompt.size();
        if (v.kind == Value::Point) {
            end = putQuickPoint(at, v.point);
        } else if (v.kind == Value::Real) {
            end = putQuickReal(at, v.real);
        } else {
            std::memcpy(at, v.text.data(), v.text.size());
            end = at + v.text.size();
        }
    }
    if (end) {
        *end++ = '\n';
        host_.print(std::string_view(quick, static_cast<std::size_t>(end - quick)));
        return;
    }
    std::string& shown = host_.echoLine_;
    shown.assign(prompt);
    if (v.kind == Value::Point)
        appendPoint(shown, v.point);
    else if (v.kind == Value::Real)
        appendReal(shown, v.real);
    else
        shown += v.text;
    shown += '\n';
    host_.print(shown);
}

// A point asked of the user: a point, an option (when allowText), Enter or
// ESC; an object snap override alone or a refused point asks again.
CommandInput::Value CommandInput::askPoint(std::string_view prompt, const ads_point* base,
                                           bool allowText, bool snap, Awaiting::Band band) {
    Value v;
    host_.initGet(0, "");
    host_.print(prompt);
    const std::string what = "a point (x,y), an option, an empty line or ESC";
    for (;;) {
        host_.expect(Awaiting::Point, base, band);
        host_.awaiting_.snap = snap;
        const Host::Answer answer = host_.readAnswer(what);
        const std::string& t = answer.text;
        if (answer.cancelled) {
            v.kind = Value::Cancel;
            return v;
        }
        if (t.empty()) {
            v.kind = Value::Enter;
            return v;
        }
        ads_point p;
        switch (host_.interpretPoint(t, base, snap, p, band == Awaiting::Line)) {
            case Host::PointText::Point:
                v.kind = Value::Point;
                v.point = p;
                return v;
            case Host::PointText::OverrideOnly:
                host_.print("of ");
                continue;
            case Host::PointText::Refused:
                host_.print(prompt);
                continue;
            case Host::PointText::NotAPoint:
                break;
        }
        // A person is told and asked again (point() repeats the prompt).
        if (!allowText) host_.rejectLine(answer.line, "a point (x,y), an empty line or ESC", "");
        v.kind = Value::Text;
        v.text = t;
        return v;
    }
}

// A number or a text asked of the user; a number prompt also takes a point.
CommandInput::Value CommandInput::askRealOrText(std::string_view prompt, InputKind kind) {
    Value v;
    host_.print(prompt);
    const Host::Answer answer =
        host_.readAnswer(kind == InputKind::Real ? "a number, an empty line or ESC"
                                                 : "a text, an empty line or ESC");
    const std::string& line = answer.line;
    const std::string& t = answer.text;
    if (answer.cancelled) {
        v.kind = Value::Cancel;
    } else if (t.empty()) {
        v.kind = Value::Enter;
    } else if (kind == InputKind::Real && parseReal(t)) {
        v.kind = Value::Real;
        v.real = *parseReal(t);
    } else if (kind == InputKind::Real && parsePoint(t)) {
        v.kind = Value::Point;
        v.point = *parsePoint(t);
    } else if (kind == InputKind::Real) {
        host_.rejectLine(line, "a number, an empty line or ESC", "Requires numeric value.");
        v.kind = Value::Text;
        v.text = t;
    } else {
        v.kind = Value::Text;
        v.text = t;
    }
    return v;
}

CommandInput::Value CommandInput::point(std::string_view prompt, const ads_point* base) {
    for (;;) {
        Value v = next(prompt, InputKind::Point, base, false);
        if (v.kind != Value::Text && v.kind != Value::Real && v.kind != Value::Entity) return v;
        host_.print("Invalid point.\n");
        if (hasQueued()) {
            v.kind = Value::Cancel;  // a bad value in an argument list ends the command
            return v;
        }
    }
}

CommandInput::Value CommandInput::corner(std::string_view prompt, const ads_point& first,
                                         Awaiting::Band band, bool snap) {
    for (;;) {
        Value v = next(prompt, InputKind::Point, &first, false, snap, band);
        if (v.kind != Value::Text && v.kind != Value::Real) return v;
        host_.print("Invalid point.\n");
        if (hasQueued()) {
            v.kind = Value::Cancel;
            return v;
        }
    }
}

CommandInput::Value CommandInput::pointOrText(std::string_view prompt, const ads_point* base,
                                              bool snap) {
    return next(prompt, InputKind::Point, base, true, snap);
}

CommandInput::Value CommandInput::real(std::string_view prompt) {
    for (;;) {
        const bool fromUser = !hasQueued();
        Value v = next(prompt, InputKind::Real, nullptr, false);
        // Text a person typed comes back only after they were told it is not
        // a number: asked again.
        if (v.kind != Value::Text || !fromUser) return v;
    }
}

CommandInput::Value CommandInput::text(std::string_view prompt) {
    Value v = next(prompt, InputKind::Text, nullptr, true);
    if (v.kind == Value::Real) {
        v.kind = Value::Text;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", v.real);
        v.text = buf;
    }
    return v;
}

}  // namespace host
