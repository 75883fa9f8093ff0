#include "user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace host {

namespace {

// A folder of this user's at path, made (with its parents) for the user
// alone when it is not there.
bool ownFolder(const fs::path& path, bool make) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || !make) return false;
        if (path.has_parent_path() && path.parent_path() != path &&
            !ownFolder(path.parent_path(), true)) {
            // A parent that exists but is not ours (the home folder under
            // another name, /): it is enough that it is a folder.
            std::error_code ec;
            if (!fs::is_directory(path.parent_path(), ec)) return false;
        }
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (::lstat(path.c_str(), &st) != 0) return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// An XDG base folder: the variable when it holds an absolute path (a relative
// one does not count), else the fallback under the home folder.
fs::path baseFolder(const char* variable, const char* underHome) {
    const char* v = std::getenv(variable);
    if (v && v[0] == '/') return v;
    const std::string home = homeFolder();
    return home.empty() ? fs::path() : fs::path(home) / underHome;
}

std::string folderFor(const char* variable, const char* underHome, bool make) {
    const fs::path base = baseFolder(variable, underHome);
    if (base.empty()) return {};
    const fs::path folder = base / "cadhost";
    return ownFolder(folder, make) ? folder.string() : std::string();
}

}  // namespace

std::string homeFolder() {
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') return h;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

std::string userStateFolder() { return folderFor("XDG_STATE_HOME", ".local/state", true); }

std::string temporaryFolder() {
    // TMPDIR as set, even when it names no folder (a save there fails and
    // says so), else /tmp.
    if (const char* t = std::getenv("TMPDIR"); t && *t) return t;
    return "/tmp";
}

}  // namespace host
