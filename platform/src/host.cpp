// The host core: the current drawing, files on the search path and what
// the command line shows.
#include "host/host.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "acad/mfc.h"
#include "acad/win32.h"
#include "host/dxf.h"
#include "host_state.h"
#include "text_util.h"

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
}  // namespace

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

namespace {
// A drawing replaced in the middle of a command: the command goes on in
// the new one, and what it changes there is one undo step.
void carryCommand(const Drawing& from, Drawing& to) {
    for (int i = 0; i < from.commandDepth(); ++i) to.beginCommand("NEW");
}
}  // namespace

void Host::newDrawing() {
    auto d = Drawing::createDefault();
    carryCommand(*drawing_, *d);
    drawing_ = std::move(d);
    lastErased_.clear();
    previousSelection_.clear();
    viewHistory_.clear();
}

void Host::openDrawing(const std::string& path) {
    std::string actual = ResolvePathNoCase(path);
    if (!fs::exists(actual)) {
        fs::path p(path);
        if (toUpperAscii(p.extension().string()) == ".DWG") {
            p.replace_extension(".dxf");
            actual = ResolvePathNoCase(p.string());
        }
    }
    auto d = readDxf(actual);
    d->setPath(fs::absolute(actual).string());
    carryCommand(*drawing_, *d);
    drawing_ = std::move(d);
    lastErased_.clear();
    previousSelection_.clear();
    viewHistory_.clear();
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

}  // namespace host
