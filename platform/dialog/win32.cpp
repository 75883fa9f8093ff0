#include "acad/win32.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "acdialog/host_state.h"

namespace fs = std::filesystem;

std::string GetModuleFileName(HMODULE /*module*/) { return platform::programPath(); }

bool CreateDirectory(const std::string& path) {
    std::error_code ec;
    return fs::create_directory(path, ec);
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
    std::error_code ec;
    const std::string src = ResolvePathNoCase(from);
    if (!fs::is_regular_file(src, ec)) return false;
    const auto opts = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    return fs::copy_file(src, ResolvePathNoCase(to), opts, ec) && !ec;
}

bool DeleteFile(const std::string& path) {
    std::error_code ec;
    const std::string p = ResolvePathNoCase(path);
    if (fs::is_directory(p, ec)) return false;
    return fs::remove(p, ec);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(ResolvePathNoCase(path), ec);
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(ResolvePathNoCase(path), ec);
}

namespace {
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool sameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}
}  // namespace

std::string ResolvePathNoCase(const std::string& path) {
    std::error_code ec;
    if (path.empty() || fs::exists(path, ec)) return path;
    // Walk the components, replacing each missing one by an entry of its
    // folder whose name matches without regard to case.
    fs::path p(path);
    fs::path built = p.root_path();
    bool first = true;
    for (const auto& part : p.relative_path()) {
        fs::path next = built.empty() && first ? part : built / part;
        first = false;
        if (part == "." || part == ".." || fs::exists(next, ec)) {
            built = next;
            continue;
        }
        const fs::path folder = built.empty() ? fs::path(".") : built;
        bool found = false;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (sameNoCase(name, part.string())) {
                built = built.empty() ? fs::path(name) : built / name;
                found = true;
                break;
            }
        }
        if (!found) return path;
    }
    return built.string();
}

FilePtr OpenFile(const std::string& path, const char* mode) {
    // A folder is no file to read, whatever fopen on this system says.
    const std::string actual = ResolvePathNoCase(path);
    std::error_code ec;
    if (fs::is_directory(actual, ec)) {
        errno = EISDIR;
        return nullptr;
    }
    return FilePtr(std::fopen(actual.c_str(), mode));
}
