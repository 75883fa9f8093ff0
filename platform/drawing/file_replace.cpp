#include "acdrawing/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace host {

namespace {

constexpr int kMaxLinks = 40;

std::string tempPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

// Temporaries of interrupted saves of target: ".NAME.tmp-" and the six
// characters mkstemp put there.
void removeStaleTemporaries(const fs::path& target, const std::string& keep) {
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = tempPrefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (it->path().string() == keep) continue;
        std::error_code rc;
        if (it->is_regular_file(rc) && !it->is_symlink(rc)) fs::remove(it->path(), rc);
    }
}

}  // namespace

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

FileReplacement::FileReplacement(const std::string& path) : path_(path) {
    if (path.empty()) throw FileWriteError("cannot save without a file name");
    target_ = resolveSaveTarget(path);
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw FileWriteError(path_ + ": cannot save: it is a folder");
        // Checked by the permission bits as well, since a privileged user
        // may write anything.
        if ((st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0)
            throw FileWriteError(path_ + ": cannot save: the file is read-only");
    }
    const fs::path t(target_);
    const fs::path dir = t.parent_path().empty() ? fs::path(".") : t.parent_path();
    temp_ = (dir / (tempPrefix(t) + "XXXXXX")).string();
    fd_ = ::mkstemp(temp_.data());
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
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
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
    removeStaleTemporaries(t, temp_);
}

bool replaceFileContents(const std::string& path, const void* data, std::size_t size,
                         std::string* error) {
    try {
        FileReplacement file(path);
        file.write(data, size);
        file.commit();
        return true;
    } catch (const FileWriteError& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace host
