// The drawing's file: opening, saving, starting anew and closing, and what
// keeps unsaved work from being lost (recovery files, automatic saves).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "acad/win32.h"
#include "acdialog/file_replace.h"
#include "acdxf/dxf.h"
#include "achost/host.h"
#include "user_folders.h"

namespace fs = std::filesystem;

namespace host {

namespace {

using V = CommandInput::Value;

constexpr std::size_t kLeftOutNamed = 10;

const Entity* entityInBlocks(const Drawing& d, std::uint64_t handle) {
    for (const Block& b : d.blocks())
        for (const Entity& e : b.entities)
            if (e.handle == handle) return &e;
    return nullptr;
}

// Tells the user which entities a save of file could not store.
void reportLeftOut(Host& h, const DxfSaveResult& result, const std::string& file) {
    std::size_t named = 0;
    for (std::uint64_t handle : result.leftOut) {
        if (named++ == kLeftOutNamed) {
            h.message("... and " + std::to_string(result.leftOut.size() - kLeftOutNamed) +
                      " more entities left out of " + file + ".");
            break;
        }
        char hex[24];
        std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(handle));
        const Entity* e = h.drawing().findEntity(handle);
        const Entity* any = e ? e : entityInBlocks(h.drawing(), handle);
        const auto* insert = any ? geomIf<InsertGeom>(any->geom) : nullptr;
        const char* why = " holds a text longer than a drawing file holds in one value.";
        if (insert && insert->block.empty())
            why = " names no block.";
        else if (!any || !isFinite(any->geom))
            why = " has a number that is not finite.";
        h.message("Left out of " + file + ": the " +
                  (e ? std::string(entityTypeName(*e)) : std::string("entity")) + " with handle " +
                  hex + why);
    }
    for (const std::string& name : result.leftOutVariables) {
        const auto value = h.drawing().headerVar(name.substr(1));
        const bool text = value && std::holds_alternative<std::string>(*value);
        h.message("Left out of " + file + ": the header variable " + name +
                  (text ? " holds a text longer than a drawing file holds in one value."
                        : " has a number that is not finite."));
    }
    for (std::uint64_t handle : result.leftOutObjects) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(handle));
        const AcDbObject* o = h.drawing().objectAt(handle);
        const std::string kind = dynamic_cast<const AcDbGroup*>(o) ? "group" : "xrecord";
        h.message("Left out of " + file + ": the " + kind + " with handle " + hex +
                  " holds a value no file can store.");
    }
}

// Recovery files and automatic saves: for the user alone, and never written
// through a link someone else planted at their name.
DxfWriteOptions privateFile() {
    DxfWriteOptions o;
    o.privateFile = true;
    return o;
}

std::string drawingStem(const Drawing& d) {
    return d.path().empty() ? std::string("Drawing1") : fs::path(d.path()).stem().string();
}

// A recovery file name of its own: made, empty, so no other save takes it.
std::string reserveRecoveryFile(const fs::path& folder, const std::string& stem) {
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    for (int n = 0; n < 1000; ++n) {
        std::string name = stem + "-recovery-" + stamp;
        if (n) name += "-" + std::to_string(n);
        const fs::path p = folder / (name + ".dxf");
        const int fd =
            ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return p.string();
        }
        if (errno != EEXIST) throw DxfError(p.string() + ": " + std::strerror(errno));
    }
    throw DxfError((folder / stem).string() + "-recovery-*: no free name");
}

int saveAs(Host& h, CommandInput& in, const std::string& path) {
    if (!h.replaceAllowed(in, savedDrawingName(path))) {
        h.message("The drawing was not saved.");
        return RTNORM;
    }
    try {
        h.saveDrawing(path);
    } catch (const DxfError& e) {
        h.message(e.what());
        return RTERROR;
    }
    return RTNORM;
}

// SAVE and SAVEAS: a file name, Enter for the drawing's own.
int cmdSaveAs(Host& h, CommandInput& in) {
    V v = in.text("Save drawing as <" + h.drawing().path() + ">: ");
    if (v.kind == V::Cancel) return RTCAN;
    const std::string path = v.kind == V::Text ? v.text : h.drawing().path();
    if (path.empty()) {
        h.message("No file name given: the drawing was not saved.");
        return RTERROR;
    }
    return saveAs(h, in, path);
}

// QSAVE: the drawing's own file; a drawing without one is asked for a name.
int cmdQsave(Host& h, CommandInput& in) {
    if (h.drawing().path().empty()) return cmdSaveAs(h, in);
    return saveAs(h, in, h.drawing().path());
}

int cmdOpen(Host& h, CommandInput& in) {
    V v = in.text("Enter name of drawing to open: ");
    if (v.kind == V::Cancel) return RTCAN;
    if (v.kind != V::Text) {
        h.message("No file name given: no drawing was opened.");
        return RTERROR;
    }
    try {
        h.openDrawing(v.text);
    } catch (const DxfError& e) {
        h.message(e.what());
        return RTERROR;
    }
    return RTNORM;
}

int cmdNew(Host& h, CommandInput&) {
    if (!h.keepUnsavedChanges()) return RTERROR;
    h.newDrawing();
    return RTNORM;
}

// CLOSE: this host always has a drawing, so an empty one takes its place.
int cmdClose(Host& h, CommandInput&) {
    if (!h.keepUnsavedChanges()) return RTERROR;
    h.newDrawing();
    return RTNORM;
}

int cmdQuit(Host& h, CommandInput&) {
    h.requestQuit();
    return RTNORM;
}

int cmdSavetime(Host& h, CommandInput& in) {
    V v = in.real("Enter new value for SAVETIME <" + std::to_string(h.saveTime()) + ">: ");
    if (v.kind == V::Cancel) return RTCAN;
    if (v.kind == V::Enter) return RTNORM;
    if (v.kind != V::Real || v.real < 0 || v.real > 600 || v.real != std::floor(v.real)) {
        h.message("Requires an integer between 0 and 600.");
        return RTERROR;
    }
    h.setSaveTime(static_cast<int>(v.real));
    return RTNORM;
}

}  // namespace

void Host::registerFileCommands() {
    defineCommand("NEW", cmdNew, false);
    defineCommand("OPEN", cmdOpen, false);
    defineCommand("SAVE", cmdSaveAs, false);
    defineCommand("SAVEAS", cmdSaveAs, false);
    defineCommand("QSAVE", cmdQsave, false);
    defineCommand("CLOSE", cmdClose, false);
    defineCommand("QUIT", cmdQuit, false);
    defineCommand("EXIT", cmdQuit, false);
    defineCommand("SAVETIME", cmdSavetime, false);
    // Host commands that only look at the drawing or write other files.
    for (const char* name : {"DIST", "PNGOUT", "SVGOUT", "MENULOAD", "MENUUNLOAD"})
        unchangingCommands_.insert(name);
    // Commands that may only show something or look at the drawing.
    for (const char* name : {"LIST", "ID", "LAYER", "-LAYER", "ZOOM", "PAN", "-PAN", "PLOT"})
        loggedCommands_.insert(name);
}

std::chrono::steady_clock::time_point Host::now() const {
    return options_.clock ? options_.clock() : std::chrono::steady_clock::now();
}

std::string Host::recoveryFolder() const {
    if (!options_.recoveryFolder.empty()) return options_.recoveryFolder;
    const std::string state = userStateFolder();
    if (!state.empty()) return state;
    return temporaryFolder();
}

void Host::adoptDrawing(std::unique_ptr<Drawing> d) {
    // A drawing replaced in the middle of a command: the command goes on in
    // the new one, and what it changes there is one undo step.
    for (int i = 0; i < drawing_->commandDepth(); ++i) d->beginCommand("NEW");
    drawing_ = std::move(d);
    lastErased_.clear();
    previousSelection_.clear();
    viewHistory_.clear();
    lastSave_ = now();
    dropAutosave();
}

void Host::newDrawing() { adoptDrawing(Drawing::createDefault()); }

void Host::openDrawing(const std::string& path) {
    std::string actual = ResolvePathNoCase(path);
    std::error_code ec;  // a name the system refuses (too long, say) is read and reported
    if (!fs::exists(actual, ec)) {
        fs::path p(path);
        if (toUpperAscii(p.extension().string()) == ".DWG") {
            p.replace_extension(".dxf");
            actual = ResolvePathNoCase(p.string());
        }
    }
    DxfReadNotes notes;
    auto d = readDxf(actual, &notes);
    // The first pick or snap need not wait for the spatial index.
    d->prepareIndex();
    d->setPath(fs::absolute(actual).string());
    // What was skipped as damaged, and what is kept without being understood.
    for (const auto& line : notes.messages()) message(line);
    if (!keepUnsavedChanges())
        throw DxfError(actual + ": not opened: the drawing in hand was kept");
    adoptDrawing(std::move(d));
}

std::string savedDrawingName(const std::string& path) {
    fs::path p(path);
    std::error_code ec;
    if (path.empty() || fs::is_directory(path, ec)) return path;
    // Something that is no file at that very name (/dev/null, a FIFO) is
    // what the save was given, and refuses it, rather than a new file
    // beside it.
    if (!nonRegularKind(path).empty()) return path;
    if (toUpperAscii(p.extension().string()) == ".DWG")
        p.replace_extension(".dxf");
    else if (p.extension().empty())
        p += ".dxf";
    return p.string();
}

std::string Host::saveDrawing(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw DxfError(path + ": cannot save: it is a folder");
    const fs::path p = savedDrawingName(path);
    if (toUpperAscii(fs::path(path).extension().string()) == ".DWG")
        message("This host writes no DWG files: saving " + p.string() + " instead.");
    const DxfSaveResult result = writeDxf(*drawing_, p.string());
    reportLeftOut(*this, result, p.string());
    drawing_->setPath(fs::absolute(p).string());
    drawing_->markSaved();
    lastSave_ = now();
    dropAutosave();
    return p.string();
}

namespace {

std::string drawingName(const Drawing& d) {
    return d.path().empty() ? std::string("Drawing1.dwg") : d.path();
}

}  // namespace

std::optional<std::string> Host::writeRecoveryFile(const std::string& folder, std::string& error) {
    std::string file;
    try {
        file = reserveRecoveryFile(folder, drawingStem(*drawing_));
        reportLeftOut(*this, writeDxf(*drawing_, file, privateFile()), file);
    } catch (const DxfError& e) {
        if (!file.empty()) ::unlink(file.c_str());
        error = e.what();
        return std::nullopt;
    }
    message("Unsaved changes to " + drawingName(*drawing_) + " were saved to " + file + ".");
    dropAutosave();
    return file;
}

bool Host::replaceAllowed(CommandInput& in, const std::string& file, bool* cancelled) {
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec)) return true;
    if (!drawing_->path().empty() && fs::equivalent(file, drawing_->path(), ec)) return true;
    const std::string prompt = std::string(kReplaceQuestion) + " <N> ";
    for (;;) {
        // Asked of the user, who may see it as a message box.
        if (!in.hasQueued()) {
            expect(Awaiting::Replace);
            awaiting_.file = file;
        }
        const V v = in.text(prompt);
        if (v.kind == V::Cancel) {
            if (cancelled) *cancelled = true;
            return false;
        }
        const std::string answer = toUpperAscii(v.text);
        if (answer.empty() || answer == "N" || answer == "NO") return false;
        if (answer == "Y" || answer == "YES") return true;
        rejectLine(v.text, "Yes or No", "Requires Yes or No.");
    }
}

bool Host::keepUnsavedChanges() {
    if (!drawing_->isModified()) return true;
    std::string error;
    if (writeRecoveryFile(recoveryFolder(), error)) return true;
    message("Unsaved changes to " + drawingName(*drawing_) + " could not be kept: " + error +
            ". The drawing stays open.");
    return false;
}

bool Host::keepUnsavedChangesAtEnd() {
    if (!drawing_->isModified()) return true;
    // Wherever a file can still be written: the user's state folder, the
    // temporary folder, the current folder, the home folder.
    std::vector<std::string> folders{recoveryFolder(), temporaryFolder()};
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (!ec) folders.push_back(here.string());
    folders.push_back(homeFolder());
    std::vector<std::string> tried;
    std::string failures;
    for (const std::string& folder : folders) {
        if (folder.empty() || std::find(tried.begin(), tried.end(), folder) != tried.end())
            continue;
        tried.push_back(folder);
        std::string error;
        if (writeRecoveryFile(folder, error)) return true;
        failures += (failures.empty() ? "" : "; ") + error;
    }
    message("Unsaved changes to " + drawingName(*drawing_) +
            " could not be kept anywhere: " + failures + "." +
            (autosaveFile_.empty() ? std::string(" They are lost.")
                                   : " Its last automatic save stays: " + autosaveFile_ + "."));
    return false;
}

void Host::autosaveIfDue() {
    if (saveTime_ <= 0 || !drawing_->isModified()) return;
    const auto t = now();
    if (t - lastSave_ < std::chrono::minutes(saveTime_)) return;
    lastSave_ = t;
    const std::string file =
        (fs::path(recoveryFolder()) /
         (drawingStem(*drawing_) + "_" + std::to_string(::getpid()) + ".autosave.dxf"))
            .string();
    try {
        reportLeftOut(*this, writeDxf(*drawing_, file, privateFile()), file);
        if (!autosaveFile_.empty() && autosaveFile_ != file) ::unlink(autosaveFile_.c_str());
        autosaveFile_ = file;
        message("Automatic save to " + file + ".");
    } catch (const DxfError& e) {
        message(std::string("Automatic save failed: ") + e.what());
    }
}

void Host::dropAutosave() {
    if (autosaveFile_.empty()) return;
    ::unlink(autosaveFile_.c_str());
    autosaveFile_.clear();
}

void Host::keepAutosavesOfEndedSessions() {
    constexpr std::string_view kSuffix = ".autosave.dxf";
    const fs::path folder = recoveryFolder();
    // What a save killed midway left (an automatic save's temporary holds
    // a whole drawing): the process that wrote it has ended.
    for (const std::string& stale : removeStaleTemporaries(folder.string()))
        message("Removed " + stale + ", left by a save that was interrupted.");
    std::error_code ec;
    std::vector<fs::path> left;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= kSuffix.size() ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        // STEM_PID.autosave.dxf: the session that wrote it must have ended.
        const std::string base = name.substr(0, name.size() - kSuffix.size());
        const std::size_t underscore = base.rfind('_');
        if (underscore == std::string::npos || underscore + 1 == base.size()) continue;
        const std::string digits = base.substr(underscore + 1);
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running, or not ours
        // Only a file of this user's own: a link or another user's file
        // planted in a shared folder is no automatic save of ours.
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        left.push_back(it->path());
    }
    std::sort(left.begin(), left.end());
    for (const auto& autosave : left) {
        const std::string stem =
            autosave.filename().string().substr(0, autosave.filename().string().rfind('_'));
        std::string file;
        try {
            file = reserveRecoveryFile(folder, stem);
        } catch (const DxfError& e) {
            message(std::string("A drawing was not closed properly; its automatic save ") +
                    autosave.string() + " could not be kept: " + e.what() + ".");
            continue;
        }
        std::error_code renamed;
        fs::rename(autosave, file, renamed);
        if (renamed) {
            ::unlink(file.c_str());
            message("A drawing was not closed properly; its automatic save is " +
                    autosave.string() + ".");
            continue;
        }
        message("The drawing " + stem +
                " was not closed properly: its last automatic save is kept as " + file +
                ". Open it to recover the work.");
    }
}

}  // namespace host
