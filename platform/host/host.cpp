// The host core: the current drawing, files on the search path and what
// the command line shows.
#include "achost/host.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "acad/appmain.h"
#include "acad/mfc.h"
#include "acad/win32.h"
#include "acdialog/host_state.h"
#include "acdxf/dxf.h"
#include "help_command.h"
#include "text_util.h"

namespace fs = std::filesystem;

namespace host {

namespace {
Host* g_current = nullptr;
}  // namespace

// ------------------------------------------------------------------ host

Host::Host(std::unique_ptr<UserInput> input, Options options)
    : input_(std::move(input)), options_(std::move(options)) {
    previous_ = g_current;
    g_current = this;
    SetProgramFileName(options_.programPath);
    // Whatever is said from here on goes to the stream, and to the log
    // once it is open.
    outBlock_ = std::make_unique_for_overwrite<char[]>(kOutBlock);
    streaming_ = options_.out != nullptr;
    const auto openOrSay = [this](std::ofstream& file, const std::string& path, const char* what) {
        if (path.empty()) return;
        errno = 0;
        file.open(path, std::ios::binary);
        if (!file.is_open())
            message(std::string("Cannot write the ") + what + " \"" + path +
                    "\": " + std::strerror(errno ? errno : EIO) + ".");
    };
    openOrSay(log_, options_.logPath, "log file");
    streaming_ = streaming_ || log_.is_open();
    openOrSay(journalFile_, options_.journalPath, "journal file");
    drawing_ = Drawing::createDefault();
    lastSave_ = now();
    registerHostCommands();
    registerFileCommands();
    defineHelpCommand(*this);
    loadAliases();
}

void Host::loadAliases() {
    std::vector<std::string> problems;
    if (!options_.programPath.empty())
        aliases_.read((fs::path(programDir()) / "support" / kAliasFile).string(), problems);
    const std::string user =
        options_.configFolder.empty() ? userConfigFolder() : options_.configFolder;
    if (!user.empty()) aliases_.read((fs::path(user) / kAliasFile).string(), problems);
    for (const auto& p : problems) message(p);
}

/// The drawing of a host whose program ends with it (Options::
/// programEndsWithHost): reachable from here until the end, so not a leak
/// to a leak checker, and never freed.
Drawing* drawingLeftToTheSystem = nullptr;

Host::~Host() {
    unloadModules();
    // A session that ends with its drawing saved leaves no automatic save;
    // one that ends with unsaved work not kept elsewhere leaves it, to be
    // found at the next start.
    if (!drawing_->isModified()) dropAutosave();
    if (!atLineStart_) writeTranscript("\n");
    flushOutput();
    g_current = previous_;
    if (options_.programEndsWithHost) drawingLeftToTheSystem = drawing_.release();
}

Host* Host::current() { return g_current; }

std::string Host::programDir() const {
    fs::path p(options_.programPath);
    return p.parent_path().string();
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
        std::error_code ec;
        return fs::exists(r, ec) ? r : std::string();
    }
    for (const auto& folder : searchFolders()) {
        std::string r = ResolvePathNoCase((fs::path(folder) / name).string());
        // Anything there but a folder is found: what is no file (a FIFO,
        // a device) is refused by name when it is read.
        std::error_code ec;
        const fs::file_status st = fs::status(r, ec);
        if (fs::exists(st) && !fs::is_directory(st)) return r;
    }
    return {};
}

// ------------------------------------------------------------------ output

void Host::writeTranscript(std::string_view text) {
    if (text.empty()) return;
    if (options_.keepTranscript) transcript_ += text;
    // Gathered here and handed on in blocks: a long route prints a million
    // pieces, and each write to a stream costs far more than a copy.
    if (streaming_) {
        // Whole blocks go out; a piece that runs past the end of one goes
        // on in the next.
        std::string_view rest = text;
        while (rest.size() >= kOutBlock - outUsed_) {
            const std::size_t n = kOutBlock - outUsed_;
            std::memcpy(outBlock_.get() + outUsed_, rest.data(), n);
            outUsed_ = kOutBlock;
            writeOutBlock();
            rest.remove_prefix(n);
        }
        if (!rest.empty()) std::memcpy(outBlock_.get() + outUsed_, rest.data(), rest.size());
        outUsed_ += rest.size();
    }
    atLineStart_ = text.back() == '\n';
}

void Host::writeOut(const char* data, std::size_t size) {
    const auto n = static_cast<std::streamsize>(size);
    if (options_.out) options_.out->write(data, n);
    if (log_.is_open()) log_.write(data, n);
}

void Host::writeOutBlock() {
    if (outUsed_ == 0) return;
    writeOut(outBlock_.get(), outUsed_);
    outUsed_ = 0;
}

void Host::flushOutput() {
    writeOutBlock();
    if (options_.out) options_.out->flush();
    if (log_.is_open()) log_.flush();
    if (journalFile_.is_open()) journalFile_.flush();
}

std::optional<std::string> Host::nextInputLine(const Awaiting& what) {
    if (input_->interactive()) flushOutput();
    input_->awaiting(what);
    return input_->nextLine();
}

void Host::print(std::string_view text) {
    if (text.empty()) return;
    if (text[0] == '\n' && atLineStart_)
        writeTranscript(text.substr(1));
    else
        writeTranscript(text);
}

void Host::message(const std::string& text) {
    if (!atLineStart_) writeTranscript("\n");
    writeTranscript(text);
    writeTranscript("\n");
}

void Host::journalCall(std::span<const CommandArg> args) {
    if (!options_.keepJournal && !journalFile_.is_open()) return;
    std::string line;
    for (const auto& a : args) {
        if (!line.empty()) line += ' ';
        switch (a.type) {
            case RTSTR:
                line.append(1, '"').append(a.text) += '"';
                break;
            case RTREAL:
                appendReal(line, a.real);
                break;
            case RTENAME: {
                char hex[32];
                std::snprintf(hex, sizeof hex, "<Entity %llX>",
                              static_cast<unsigned long long>(a.entity.handle));
                line += hex;
                break;
            }
            default:
                appendPoint(line, a.point);
                break;
        }
    }
    if (options_.keepJournal) journal_.push_back(line);
    if (journalFile_.is_open()) journalFile_ << line << '\n';
}

}  // namespace host
