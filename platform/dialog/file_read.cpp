#include "acdialog/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_kind.h"

namespace host {

namespace {

std::string megabytes(std::size_t n) {
    return n >= (std::size_t{1} << 20) ? std::to_string(n >> 20) + " MB"
                                       : std::to_string(n) + " bytes";
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

int openRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw FileReadError(path + ": cannot open: " + std::strerror(errno));
    Fd guard{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw FileReadError(path + ": cannot open: " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw FileReadError(path + ": cannot open: it is " + kindOf(st.st_mode) +
                            ", not a regular file");
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        throw FileReadError(path + ": cannot open: " + std::strerror(errno));
    guard.fd = -1;
    return fd;
}

std::string readRegularFile(const std::string& path, std::size_t limit) {
    Fd fd{openRegularFile(path)};
    const auto tooLarge = [&] {
        return FileReadError(path + ": cannot read: it is larger than " + megabytes(limit) +
                             ", more than a file of its kind holds");
    };
    struct stat st {};
    if (::fstat(fd.fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > limit)
        throw tooLarge();
    std::string text;
    text.resize(std::min<std::size_t>(limit, static_cast<std::size_t>(st.st_size)) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == text.size()) {
            // The file grew while it was read: up to the limit and a byte.
            if (text.size() > limit) throw tooLarge();
            text.resize(std::min(limit + 1, text.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd.fd, text.data() + used, text.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileReadError(path + ": cannot read: " + std::strerror(errno));
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
        if (used > limit) throw tooLarge();
    }
    text.resize(used);
    return text;
}

}  // namespace host
