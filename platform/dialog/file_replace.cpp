#include "acdialog/file_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#include "file_kind.h"

namespace fs = std::filesystem;

namespace host {

namespace {

constexpr int kMaxLinks = 40;
constexpr std::size_t kRandomChars = 6;

std::string tempPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

bool isAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The process that made a temporary whose name ends in tail ("PID-XXXXXX"
// after ".tmp-"), or 0 when tail is not of that form.
pid_t temporaryOwner(std::string_view tail) {
    const std::size_t dash = tail.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9) return 0;
    if (tail.size() != dash + 1 + kRandomChars) return 0;
    long pid = 0;
    for (char c : tail.substr(0, dash)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    for (char c : tail.substr(dash + 1))
        if (!isAlnum(c)) return 0;
    return static_cast<pid_t>(pid);
}

// Whether the process that made a temporary may still be writing it: this
// one, or one that is running (a process of another user among them).
bool ownerMayBeWriting(pid_t pid) {
    if (pid <= 0 || pid == ::getpid()) return true;
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// A temporary of this user's that may go: a regular file, not a link.
bool removable(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Temporaries of interrupted saves of target: ".NAME.tmp-" then the id of
// the process that made them and six characters of its choosing (older
// saves put only the six characters there). One whose process is still
// running belongs to a save under way and stays.
void removeStaleTemporariesOf(const fs::path& target, const std::string& keep) {
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = tempPrefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (it->path().string() == keep) continue;
        const std::string_view tail = std::string_view(name).substr(prefix.size());
        const bool older =
            tail.size() == kRandomChars && std::all_of(tail.begin(), tail.end(), isAlnum);
        if (!older && (temporaryOwner(tail) == 0 || ownerMayBeWriting(temporaryOwner(tail))))
            continue;
        std::error_code rc;
        if (removable(it->path())) fs::remove(it->path(), rc);
    }
}

// A new file of this process's only, created at a name nobody has taken
// (never through a link at that name), readable by its owner alone.
int createTemporary(const fs::path& dir, const std::string& prefix, std::string& name) {
    static constexpr char kChars[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tail = std::to_string(::getpid()) + "-";
        for (std::size_t i = 0; i < kRandomChars; ++i)
            tail += kChars[random() % (sizeof kChars - 1)];
        name = (dir / (prefix + tail)).string();
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::string nonRegularKind(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return kindOf(st.st_mode);
}

std::vector<std::string> removeStaleTemporaries(const std::string& folder) {
    std::vector<std::string> removed;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t tmp = name.rfind(".tmp-");
        if (name.empty() || name[0] != '.' || tmp == std::string::npos || tmp == 0) continue;
        const pid_t pid = temporaryOwner(std::string_view(name).substr(tmp + 5));
        if (pid == 0 || ownerMayBeWriting(pid) || !removable(it->path())) continue;
        std::error_code rc;
        if (fs::remove(it->path(), rc)) removed.push_back(it->path().string());
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

std::string resolveSaveTarget(const std::string& path) {
    fs::path p(path);
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return p.string();
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    throw FileWriteError(path + ": cannot save: " + std::strerror(ELOOP));
}

FileReplacement::FileReplacement(const std::string& path, ReplaceMode mode)
    : path_(path), mode_(mode) {
    if (path.empty()) throw FileWriteError("cannot save without a file name");
    target_ = mode == ReplaceMode::FollowLinks ? resolveSaveTarget(path) : path;
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw FileWriteError(path_ + ": cannot save: it is a folder");
        if (S_ISLNK(st.st_mode) && mode == ReplaceMode::Private)
            throw FileWriteError(path_ +
                                 ": cannot save: it is a symbolic link, which is not "
                                 "followed for this file");
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            throw FileWriteError(path_ + ": cannot save: it is " + kindOf(st.st_mode) +
                                 ", not a regular file");
        if (mode == ReplaceMode::Private && st.st_uid != ::geteuid())
            throw FileWriteError(path_ + ": cannot save: it belongs to another user");
        // Checked by the permission bits as well, since a privileged user
        // may write anything.
        if (S_ISREG(st.st_mode) &&
            ((st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0))
            throw FileWriteError(path_ + ": cannot save: the file is read-only");
    }
    const fs::path t(target_);
    const fs::path dir = t.parent_path().empty() ? fs::path(".") : t.parent_path();
    fd_ = createTemporary(dir, tempPrefix(t), temp_);
    if (fd_ < 0) {
        const int err = errno;
        throw FileWriteError(path_ + ": cannot create a file beside it: " + std::strerror(err));
    }
    file_ = ::fdopen(fd_, "wb");
    if (!file_) {
        const int err = errno;
        ::close(fd_);
        ::unlink(temp_.c_str());
        throw FileWriteError(path_ + ": cannot write: " + std::strerror(err));
    }
}

FileReplacement::~FileReplacement() {
    if (file_) std::fclose(file_);
    if (!committed_) ::unlink(temp_.c_str());
}

void FileReplacement::fail(const std::string& what, int err) const {
    throw FileWriteError(path_ + ": " + what + ": " + std::strerror(err));
}

void FileReplacement::write(const void* data, std::size_t size) {
    if (size && std::fwrite(data, 1, size, file_) != size) fail("cannot write", errno);
    wrote(size);
}

void FileReplacement::write(std::span<const std::string_view> parts) {
    if (std::fflush(file_) != 0) fail("cannot write", errno);  // what went before first
    std::vector<iovec> io;
    std::size_t size = 0;
    for (const auto p : parts)
        if (!p.empty()) {
            io.push_back({const_cast<char*>(p.data()), p.size()});
            size += p.size();
        }
    for (std::size_t first = 0; first < io.size();) {
        const int count = static_cast<int>(std::min<std::size_t>(io.size() - first, IOV_MAX));
        const ssize_t n = ::writev(fd_, io.data() + first, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", errno);
        }
        if (n == 0) fail("cannot write", EIO);
        // Past what went out; a part written in part goes on from there.
        for (auto left = static_cast<std::size_t>(n); left > 0;) {
            iovec& v = io[first];
            const std::size_t k = std::min(left, v.iov_len);
            v.iov_base = static_cast<char*>(v.iov_base) + k;
            v.iov_len -= k;
            left -= k;
            if (v.iov_len == 0) ++first;
        }
    }
    wrote(size);
}

void FileReplacement::wrote(std::size_t size) {
    written_ += size;
    constexpr std::size_t kStep = std::size_t{2} << 20;
    if (written_ - handedOn_ < kStep) return;
    if (std::fflush(file_) != 0) fail("cannot write", errno);
    // Only a start: whatever it meets is for the sync in commit() to report.
    ::sync_file_range(fd_, static_cast<off_t>(handedOn_), static_cast<off_t>(written_ - handedOn_),
                      SYNC_FILE_RANGE_WRITE);
    handedOn_ = written_;
}

void FileReplacement::commit() {
    if (std::fflush(file_) != 0 || std::ferror(file_)) fail("cannot write", errno ? errno : EIO);
    // The new file gets the old one's permissions, or the usual ones.
    struct stat st {};
    const mode_t mode = mode_ == ReplaceMode::Private ? 0600
                        : perms_ >= 0                 ? static_cast<mode_t>(perms_)
                        : ::lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                            ? (st.st_mode & 07777)
                            : 0644;
    ::fchmod(fd_, mode);
    if (::fsync(fd_) != 0) fail("cannot write", errno);
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0) fail("cannot write", errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) fail("cannot replace it", errno);
    committed_ = true;
    const fs::path t(target_);
    const std::string dir = t.parent_path().empty() ? "." : t.parent_path().string();
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    removeStaleTemporariesOf(t, temp_);
}

bool replaceFileContents(const std::string& path, const void* data, std::size_t size,
                         std::string* error, ReplaceMode mode) {
    try {
        FileReplacement file(path, mode);
        file.write(data, size);
        file.commit();
        return true;
    } catch (const FileWriteError& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace host
