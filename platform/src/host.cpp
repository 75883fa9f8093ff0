#include "host/host.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "acad/mfc.h"
#include "acad/win32.h"
#include "host/dxf.h"
#include "host_state.h"

namespace fs = std::filesystem;

namespace platform {
namespace {
std::string& programPathStorage() {
    static std::string path;
    return path;
}
}  // namespace
const std::string& programPath() { return programPathStorage(); }
void setProgramPath(std::string path) { programPathStorage() = std::move(path); }
}  // namespace platform

namespace host {

namespace {
Host* g_current = nullptr;

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool isEsc(const std::string& s) { return toUpperAscii(trim(s)) == "ESC"; }
}  // namespace

// ------------------------------------------------------------------ script

ScriptInput::ScriptInput(std::string name, std::string text) : name_(std::move(name)) {
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
    }
}

std::unique_ptr<ScriptInput> ScriptInput::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError("cannot open script " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return std::make_unique<ScriptInput>(path, text.str());
}

std::optional<std::string> ScriptInput::nextLine() {
    while (next_ < lines_.size()) {
        const std::string& line = lines_[next_++];
        lastLine_ = next_;
        if (!line.empty() && line[0] == '#') continue;
        return line;
    }
    lastLine_ = lines_.size() + 1;
    return std::nullopt;
}

std::string ScriptInput::where() const { return name_ + " line " + std::to_string(lastLine_); }

// ------------------------------------------------------------------ values

std::optional<double> parseReal(const std::string& text) {
    const std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<ads_point> parsePoint(const std::string& text) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : text) {
        if (c == ',') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    ads_point p;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto v = parseReal(parts[i]);
        if (!v) return std::nullopt;
        p[static_cast<int>(i)] = *v;
    }
    return p;
}

std::string formatReal(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    if (s == "-0.0000") s = "0.0000";
    return s;
}

std::string formatPoint(const ads_point& p) {
    std::string s = "(" + formatReal(p.x) + "," + formatReal(p.y);
    if (std::fabs(p.z) >= 0.00005) s += "," + formatReal(p.z);
    return s + ")";
}

// ------------------------------------------------------------------ host

Host::Host(std::unique_ptr<UserInput> input, Options options)
    : input_(std::move(input)), options_(std::move(options)) {
    previous_ = g_current;
    g_current = this;
    platform::setProgramPath(options_.programPath);
    if (!options_.logPath.empty()) log_.open(options_.logPath, std::ios::binary);
    if (!options_.journalPath.empty()) journalFile_.open(options_.journalPath, std::ios::binary);
    drawing_ = Drawing::createDefault();
    registerHostCommands();
}

Host::~Host() {
    unloadModules();
    if (!atLineStart_) writeTranscript("\n");
    g_current = previous_;
}

Host* Host::current() { return g_current; }

std::string Host::programDir() const {
    fs::path p(options_.programPath);
    return p.parent_path().string();
}

void Host::newDrawing() { drawing_ = Drawing::createDefault(); }

void Host::openDrawing(const std::string& path) {
    std::string actual = ResolvePathNoCase(path);
    if (!fs::exists(actual)) {
        fs::path p(path);
        if (toUpperAscii(p.extension().string()) == ".DWG") {
            p.replace_extension(".dxf");
            actual = ResolvePathNoCase(p.string());
        }
    }
    DxfReadNotes notes;
    auto d = readDxf(actual, &notes);
    d->setPath(fs::absolute(actual).string());
    drawing_ = std::move(d);
    // What was skipped as damaged, and what is kept without being understood.
    for (const auto& line : notes.messages()) message(line);
}

std::string Host::saveDrawing(const std::string& path) {
    fs::path p(path);
    if (toUpperAscii(p.extension().string()) == ".DWG") {
        p.replace_extension(".dxf");
        message("This host writes no DWG files: saving " + p.string() + " instead.");
    } else if (p.extension().empty()) {
        p += ".dxf";
    }
    writeDxf(*drawing_, p.string());
    drawing_->setPath(fs::absolute(p).string());
    return p.string();
}

std::vector<std::string> Host::searchFolders() const {
    std::vector<std::string> folders;
    if (!drawing_->path().empty())
        folders.push_back(fs::path(drawing_->path()).parent_path().string());
    folders.push_back(fs::current_path().string());
    const std::string dir = programDir();
    folders.push_back(dir);
    folders.push_back((fs::path(dir) / "support").string());
    for (const auto& f : options_.searchPath) folders.push_back(f);
    return folders;
}

std::string Host::findOnSearchPath(const std::string& name) const {
    fs::path n(name);
    if (n.has_parent_path()) {
        std::string r = ResolvePathNoCase(name);
        return fs::exists(r) ? r : std::string();
    }
    for (const auto& folder : searchFolders()) {
        std::string r = ResolvePathNoCase((fs::path(folder) / name).string());
        std::error_code ec;
        if (fs::is_regular_file(r, ec)) return r;
    }
    return {};
}

// ------------------------------------------------------------------ output

void Host::writeTranscript(const std::string& text) {
    if (text.empty()) return;
    transcript_ += text;
    if (options_.out) {
        *options_.out << text;
        options_.out->flush();
    }
    if (log_.is_open()) {
        log_ << text;
        log_.flush();
    }
    atLineStart_ = text.back() == '\n';
}

void Host::print(const std::string& text) {
    if (text.empty()) return;
    if (text[0] == '\n' && atLineStart_)
        writeTranscript(text.substr(1));
    else
        writeTranscript(text);
}

void Host::message(const std::string& text) {
    if (!atLineStart_) writeTranscript("\n");
    writeTranscript(text + "\n");
}

void Host::journalCall(const std::vector<CommandArg>& args) {
    if (!options_.keepJournal && !journalFile_.is_open()) return;
    std::string line;
    for (const auto& a : args) {
        if (!line.empty()) line += ' ';
        switch (a.type) {
            case RTSTR:
                line += "\"" + a.text + "\"";
                break;
            case RTREAL:
                line += formatReal(a.real);
                break;
            default:
                line += formatPoint(a.point);
                break;
        }
    }
    if (options_.keepJournal) journal_.push_back(line);
    if (journalFile_.is_open()) {
        journalFile_ << line << '\n';
        journalFile_.flush();
    }
}

// ------------------------------------------------------------------ input

std::string Host::readLine(const std::string& what) {
    auto line = input_->nextLine();
    if (!line)
        throw ScriptError(input_->where() + ": input ran out while the host waited for " + what);
    return *line;
}

Host::Answer Host::readAnswer(const std::string& what) {
    Answer a;
    a.line = readLine(what);
    a.text = trim(a.line);
    writeTranscript(a.text + "\n");
    a.cancelled = isEsc(a.text);
    if (a.cancelled) print("*Cancel*\n");
    return a;
}

void Host::misfit(const std::string& line, const std::string& what) const {
    throw ScriptError(input_->where() + ": \"" + line + "\" does not fit: the host waited for " +
                      what);
}

namespace {

// A cursor pick ("pick x,y"): with ortho on it is pulled onto the horizontal
// or vertical through the base point.
std::optional<ads_point> parsePick(const std::string& line, const ads_point* base, bool ortho) {
    const std::string t = trim(line);
    if (t.rfind("pick ", 0) != 0) return std::nullopt;
    auto p = parsePoint(t.substr(5));
    if (!p) return std::nullopt;
    if (ortho && base) {
        if (std::fabs(p->x - base->x) >= std::fabs(p->y - base->y))
            p->y = base->y;
        else
            p->x = base->x;
    }
    return p;
}
}  // namespace

int Host::getPoint(const ads_point* base, const std::string& prompt, ads_point& result) {
    print(prompt);
    const std::string what = "a point (x,y, pick x,y, an empty line for Enter, or ESC)";
    for (;;) {
        const Answer answer = readAnswer(what);
        if (answer.cancelled) return RTCAN;
        const std::string& line = answer.line;
        const std::string& t = answer.text;
        if (t.empty()) return RTNONE;
        if (auto p = parsePick(t, base, orthoOn())) {
            result = *p;
            return RTNORM;
        }
        if (auto p = parsePoint(t)) {
            result = *p;
            return RTNORM;
        }
        if (!keywords_.empty()) {
            for (const auto& k : keywords_)
                if (equalsNoCase(k, t)) return RTKWORD;
        }
        misfit(line, what);
    }
}

void Host::initGet(int flags, const std::string& keywords) {
    initGetFlags_ = flags;
    keywords_.clear();
    std::istringstream in(keywords);
    std::string k;
    while (in >> k) keywords_.push_back(k);
}

int Host::getKword(const std::string& prompt, std::string& result) {
    const auto keywords = keywords_;
    const int flags = initGetFlags_;
    keywords_.clear();
    initGetFlags_ = 0;
    print(prompt);
    std::string list;
    for (const auto& k : keywords) list += (list.empty() ? "" : " ") + k;
    const std::string what = "a keyword (" + list + ") or ESC";
    for (;;) {
        const Answer answer = readAnswer(what);
        if (answer.cancelled) return RTCAN;
        const std::string& line = answer.line;
        const std::string& t = answer.text;
        if (t.empty()) {
            if (flags & RSG_NONULL) {
                print("\nPlease enter one of the keywords: ");
                continue;
            }
            result.clear();
            return RTNONE;
        }
        // The whole keyword, or a prefix that picks one keyword only.
        std::string match;
        int count = 0;
        for (const auto& k : keywords) {
            if (equalsNoCase(k, t)) {
                match = k;
                count = 1;
                break;
            }
            if (k.size() > t.size() && equalsNoCase(k.substr(0, t.size()), t)) {
                match = k;
                ++count;
            }
        }
        if (count == 1) {
            result = match;
            return RTNORM;
        }
        misfit(line, what);
    }
}

namespace {
double pointSegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}
bool angleOnArc(double a, double start, double end) {
    const double twoPi = 2 * M_PI;
    auto norm = [&](double x) {
        x = std::fmod(x, twoPi);
        return x < 0 ? x + twoPi : x;
    };
    const double s = norm(start), e = norm(end), t = norm(a);
    return s <= e ? (t >= s && t <= e) : (t >= s || t <= e);
}
double entityDistance(const Entity& e, const Vec3& p) {
    return std::visit(
        [&](const auto& g) -> double {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, LineGeom>) {
                return pointSegmentDistance(p, g.a, g.b);
            } else if constexpr (std::is_same_v<G, CircleGeom>) {
                return std::fabs(std::hypot(p.x - g.centre.x, p.y - g.centre.y) - g.radius);
            } else if constexpr (std::is_same_v<G, ArcGeom>) {
                const double a = std::atan2(p.y - g.centre.y, p.x - g.centre.x);
                if (angleOnArc(a, g.startAngle, g.endAngle))
                    return std::fabs(std::hypot(p.x - g.centre.x, p.y - g.centre.y) - g.radius);
                auto at = [&](double ang) {
                    return Vec3{g.centre.x + g.radius * std::cos(ang),
                                g.centre.y + g.radius * std::sin(ang), 0};
                };
                const Vec3 s = at(g.startAngle), f = at(g.endAngle);
                return std::min(std::hypot(p.x - s.x, p.y - s.y), std::hypot(p.x - f.x, p.y - f.y));
            } else if constexpr (std::is_same_v<G, LwPolylineGeom>) {
                double best = 1e300;
                const auto& v = g.vertices;
                for (std::size_t i = 0; i + 1 < v.size() + (g.closed ? 1 : 0); ++i) {
                    const auto& a = v[i];
                    const auto& b = v[(i + 1) % v.size()];
                    best = std::min(best, pointSegmentDistance(p, {a.x, a.y, 0}, {b.x, b.y, 0}));
                }
                if (v.size() == 1) best = std::hypot(p.x - v[0].x, p.y - v[0].y);
                return best;
            } else if constexpr (std::is_same_v<G, TextGeom>) {
                return std::hypot(p.x - g.position.x, p.y - g.position.y);
            } else if constexpr (std::is_same_v<G, InsertGeom>) {
                return std::hypot(p.x - g.position.x, p.y - g.position.y);
            } else {
                return 1e300;  // hatches are picked by their boundary curves
            }
        },
        e.geom);
}
}  // namespace

int Host::entSel(const std::string& prompt, ads_name& entity, ads_point& picked) {
    const std::string what = "an entity pick (x,y) or ESC";
    print(prompt);
    for (;;) {
        const Answer answer = readAnswer(what);
        if (answer.cancelled) return RTCAN;
        const std::string& line = answer.line;
        const std::string& t = answer.text;
        if (t.empty()) return RTNONE;
        auto p = parsePoint(t);
        if (!p) misfit(line, what);
        // Pick box: a hundredth of the drawing's size, at least one unit.
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const auto& e : drawing_->entities()) {
            if (const auto* l = std::get_if<LineGeom>(&e.geom)) {
                for (const auto& q : {l->a, l->b}) {
                    minX = std::min(minX, q.x);
                    maxX = std::max(maxX, q.x);
                    minY = std::min(minY, q.y);
                    maxY = std::max(maxY, q.y);
                }
            }
        }
        double box = 1.0;
        if (maxX >= minX) box = std::max(1.0, 0.01 * std::hypot(maxX - minX, maxY - minY));
        const Entity* best = nullptr;
        double bestD = box;
        const Vec3 q{p->x, p->y, 0};
        for (const auto& e : drawing_->entities()) {
            const double d = entityDistance(e, q);
            if (d <= bestD) {
                bestD = d;
                best = &e;
            }
        }
        if (!best) {
            print("Nothing found.\n");
            print(prompt);
            continue;
        }
        entity.handle = best->handle;
        entity.drawing = reinterpret_cast<std::uintptr_t>(drawing_.get());
        picked = *p;
        return RTNORM;
    }
}

// ---------------------------------------------------------------- variables

int Host::cmdecho() const { return cmdecho_; }

bool Host::orthoOn() const {
    auto v = drawing_->headerVar("ORTHOMODE");
    return v && std::holds_alternative<int>(*v) && std::get<int>(*v) != 0;
}

bool Host::getVar(const std::string& name, resbuf& value) {
    const std::string n = toUpperAscii(name);
    value.rbnext = nullptr;
    if (n == "CMDECHO") {
        value.restype = RTSHORT;
        value.resval.rint = static_cast<short>(cmdecho_);
        return true;
    }
    if (n == "DWGNAME" || n == "DWGPREFIX") {
        value.restype = RTSTR;
        fs::path p = drawing_->path().empty() ? fs::current_path() / "Drawing1.dwg"
                                              : fs::path(drawing_->path());
        if (n == "DWGNAME")
            value.resval.rstring = p.filename().string();
        else
            value.resval.rstring = p.parent_path().string() + std::string(1, kPathSeparator);
        return true;
    }
    if (n == "CLAYER") {
        value.restype = RTSTR;
        value.resval.rstring = drawing_->currentLayer();
        return true;
    }
    if (n == "CECOLOR") {
        value.restype = RTSTR;
        const int c = drawing_->currentColor();
        value.resval.rstring = c == kColorByLayer   ? "BYLAYER"
                               : c == kColorByBlock ? "BYBLOCK"
                                                    : std::to_string(c);
        return true;
    }
    auto v = drawing_->headerVar(n);
    if (!v) return false;
    if (std::holds_alternative<int>(*v)) {
        value.restype = RTSHORT;
        value.resval.rint = static_cast<short>(std::get<int>(*v));
    } else if (std::holds_alternative<double>(*v)) {
        value.restype = RTREAL;
        value.resval.rreal = std::get<double>(*v);
    } else if (std::holds_alternative<std::string>(*v)) {
        value.restype = RTSTR;
        value.resval.rstring = std::get<std::string>(*v);
    } else {
        value.restype = RT3DPOINT;
        const Vec3& p = std::get<Vec3>(*v);
        value.resval.rpoint = ads_point{p.x, p.y, p.z};
    }
    return true;
}

bool Host::setVar(const std::string& name, const resbuf& value) {
    const std::string n = toUpperAscii(name);
    auto asInt = [&]() -> std::optional<int> {
        if (value.restype == RTSHORT) return value.resval.rint;
        if (value.restype == RTLONG) return value.resval.rlong;
        if (value.restype == RTREAL) return static_cast<int>(value.resval.rreal);
        return std::nullopt;
    };
    if (n == "CMDECHO") {
        auto v = asInt();
        if (!v || (*v != 0 && *v != 1)) return false;
        cmdecho_ = *v;
        return true;
    }
    if (n == "ORTHOMODE" || n == "OSMODE") {
        auto v = asInt();
        if (!v) return false;
        drawing_->setHeaderVar(n, *v);
        return true;
    }
    if (n == "DIMSCALE") {
        double v = value.restype == RTREAL ? value.resval.rreal : asInt().value_or(-1);
        if (v < 0) return false;
        drawing_->setHeaderVar(n, v);
        return true;
    }
    if (n == "CLAYER") {
        if (value.restype != RTSTR || !drawing_->findLayer(value.resval.rstring)) return false;
        drawing_->setCurrentLayer(drawing_->findLayer(value.resval.rstring)->name);
        return true;
    }
    return false;  // read-only or unknown
}

// ---------------------------------------------------------------- commands

void Host::defineCommand(const std::string& name, HostCommand command) {
    hostCommands_[toUpperAscii(name)] = std::move(command);
}

bool Host::isHostCommand(const std::string& name) const {
    std::string n = toUpperAscii(name);
    if (!n.empty() && (n[0] == '_' || n[0] == '.')) n = n.substr(1);
    return hostCommands_.count(n) > 0;
}

int Host::runHostCommand(const std::string& name, CommandInput& in) {
    std::string n = toUpperAscii(name);
    while (!n.empty() && (n[0] == '_' || n[0] == '.')) n = n.substr(1);
    auto it = hostCommands_.find(n);
    if (it == hostCommands_.end()) {
        message("Unknown command \"" + name + "\".  Press F1 for help.");
        return RTERROR;
    }
    ++commandDepth_;
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{commandDepth_};
    return it->second(*this, in);
}

int Host::issueCommand(const std::vector<CommandArg>& args) {
    journalCall(args);
    std::deque<CommandArg> queue(args.begin(), args.end());
    CommandInput in(*this, std::move(queue), cmdecho_ != 0);
    int result = RTNORM;
    while (auto a = in.popQueued()) {
        if (a->type != RTSTR) {
            message("Point or number given where a command name was expected.");
            return RTERROR;
        }
        if (a->text.empty()) continue;  // Enter at the command prompt
        if (cmdecho_) print("\nCommand: " + a->text + "\n");
        result = runHostCommand(a->text, in);
        if (result == RTCAN) return RTCAN;
    }
    return result;
}

void Host::runCommandLine(const std::string& rawLine) {
    const std::string line = trim(rawLine);
    if (line.empty()) return;
    for (const auto& c : commands_) {
        if (equalsNoCase(c.globalName, line) || equalsNoCase(c.localName, line)) {
            // The command runs with its module's resources current.
            struct Resources {
                HINSTANCE saved = AfxGetResourceHandle();
                ~Resources() { AfxSetResourceHandle(saved); }
            } resources;
            AfxSetResourceHandle(c.resource);
            try {
                c.handler();
            } catch (const ScriptError&) {
                throw;
            } catch (const std::exception& e) {
                // A module's failure ends its command, not the host.
                message("Command " + c.globalName + " failed: " + e.what());
            }
            return;
        }
    }
    CommandInput in(*this, {}, true);
    runHostCommand(line, in);
}

void Host::run() {
    for (;;) {
        print("\nCommand: ");
        auto line = input_->nextLine();
        if (!line) {
            writeTranscript("\n");
            return;
        }
        writeTranscript(trim(*line) + "\n");
        runCommandLine(*line);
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

CommandInput::CommandInput(Host& host, std::deque<CommandArg> queued, bool echo)
    : host_(host), queue_(std::move(queued)), echo_(echo) {}

std::optional<CommandArg> CommandInput::popQueued() {
    if (queue_.empty()) return std::nullopt;
    CommandArg a = std::move(queue_.front());
    queue_.pop_front();
    return a;
}

CommandInput::Value CommandInput::next(const std::string& prompt, InputKind kind,
                                       const ads_point* base, bool allowText) {
    if (!queue_.empty()) {
        CommandArg a = std::move(queue_.front());
        queue_.pop_front();
        Value v;
        if (a.type == RTSTR) {
            if (a.text.empty()) {
                v.kind = Value::Enter;
            } else if (kind == InputKind::Point && parsePoint(a.text)) {
                v.kind = Value::Point;
                v.point = *parsePoint(a.text);
            } else if (kind == InputKind::Real && parseReal(a.text)) {
                v.kind = Value::Real;
                v.real = *parseReal(a.text);
            } else {
                v.kind = Value::Text;
                v.text = a.text;
            }
        } else if (a.type == RTREAL || a.type == RTSHORT) {
            v.kind = Value::Real;
            v.real = a.real;
        } else {
            v.kind = Value::Point;
            v.point = a.point;
        }
        if (echo_) {
            std::string shown = v.kind == Value::Point  ? formatPoint(v.point)
                                : v.kind == Value::Real ? formatReal(v.real)
                                                        : v.text;
            host_.print(prompt + shown + "\n");
        }
        return v;
    }
    // Asked of the user.
    Value v;
    if (kind == InputKind::Point) {
        ads_point p;
        host_.initGet(0, "");
        host_.print(prompt);
        const std::string what = "a point (x,y), an option, an empty line or ESC";
        const Host::Answer answer = host_.readAnswer(what);
        const std::string& line = answer.line;
        const std::string& t = answer.text;
        if (answer.cancelled) {
            v.kind = Value::Cancel;
        } else if (t.empty()) {
            v.kind = Value::Enter;
        } else if (auto pk = parsePick(t, base, host_.orthoOn())) {
            v.kind = Value::Point;
            v.point = *pk;
        } else if (auto pp = parsePoint(t)) {
            v.kind = Value::Point;
            v.point = *pp;
        } else if (allowText) {
            v.kind = Value::Text;
            v.text = t;
        } else {
            host_.misfit(line, "a point (x,y), an empty line or ESC");
        }
        (void)p;
        return v;
    }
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
        host_.misfit(line, "a number, an empty line or ESC");
    } else {
        v.kind = Value::Text;
        v.text = t;
    }
    return v;
}

CommandInput::Value CommandInput::point(const std::string& prompt, const ads_point* base) {
    for (;;) {
        Value v = next(prompt, InputKind::Point, base, false);
        if (v.kind != Value::Text && v.kind != Value::Real) return v;
        host_.print("Invalid point.\n");
        if (!queue_.empty()) {
            v.kind = Value::Cancel;  // a bad value in an argument list ends the command
            return v;
        }
    }
}

CommandInput::Value CommandInput::pointOrText(const std::string& prompt, const ads_point* base) {
    return next(prompt, InputKind::Point, base, true);
}

CommandInput::Value CommandInput::real(const std::string& prompt) {
    return next(prompt, InputKind::Real, nullptr, false);
}

CommandInput::Value CommandInput::text(const std::string& prompt) {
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
