#include "acad/win32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "acdialog/file_replace.h"
#include "acdialog/host_state.h"

namespace fs = std::filesystem;

namespace {
FilePtr OpenRegularForReading(const std::string& actual, const char* mode, long long limit);
}  // namespace

std::string GetModuleFileName(HMODULE /*module*/) { return platform::programPath(); }

bool CreateDirectory(const std::string& path) {
    std::error_code ec;
    return fs::create_directory(path, ec);
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
    std::error_code ec;
    const std::string src = ResolvePathNoCase(from);
    if (!fs::is_regular_file(src, ec)) return false;
    const std::string dest = ResolvePathNoCase(to);
    if (failIfExists) return fs::copy_file(src, dest, fs::copy_options::none, ec) && !ec;
    try {
        host::FileReplacement file(dest, host::ReplaceMode::ThisName);
        // Any size: a copy goes through a small buffer.
        const FilePtr in = OpenRegularForReading(src, "rb", 0);
        if (!in) return false;
        std::vector<char> buffer(std::size_t{1} << 16);
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0;)
            file.write(buffer.data(), n);
        if (std::ferror(in.get())) return false;
        // The copy keeps the source's permissions, as a copy does.
        struct stat st {};
        if (::fstat(::fileno(in.get()), &st) == 0) file.setPermissions(st.st_mode & 0777);
        file.commit();
        return true;
    } catch (const host::FileWriteError&) {
        return false;
    }
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, LinkAtName links,
                    std::string* error) {
    return host::replaceFileContents(ResolvePathNoCase(path), bytes.data(), bytes.size(), error,
                                     links == LinkAtName::Replace ? host::ReplaceMode::ThisName
                                                                  : host::ReplaceMode::FollowLinks);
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

namespace {

/// A regular file opened for reading, of at most limit bytes (0: any size).
/// Opened without waiting (a FIFO would wait for a writer), then checked on
/// what was opened, not on the name, which may change.
FilePtr OpenRegularForReading(const std::string& actual, const char* mode, long long limit) {
    const int fd = ::open(actual.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        err = ENXIO;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if (limit > 0 && st.st_size > limit)
        err = EFBIG;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        err = errno;
    std::FILE* file = err ? nullptr : ::fdopen(fd, mode);
    if (!file) {
        if (!err) err = errno;
        ::close(fd);
        errno = err;
    }
    return FilePtr(file);
}

}  // namespace

FilePtr OpenFile(const std::string& path, const char* mode) {
    // A folder is no file to read, whatever fopen on this system says.
    const std::string actual = ResolvePathNoCase(path);
    const std::string_view m(mode ? mode : "");
    if (m != "r" && m != "rb") {
        std::error_code ec;
        if (fs::is_directory(actual, ec)) {
            errno = EISDIR;
            return nullptr;
        }
        return FilePtr(std::fopen(actual.c_str(), mode));
    }
    return OpenRegularForReading(actual, mode, kReadFileLimit);
}
