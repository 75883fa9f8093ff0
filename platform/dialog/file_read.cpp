#include "acdialog/file_read.h"

#include <fcntl.h>
#include <poll.h>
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

int openStreamFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw FileReadError(path + ": cannot open: " + std::strerror(errno));
    Fd guard{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw FileReadError(path + ": cannot open: " + std::strerror(errno));
    if (S_ISFIFO(st.st_mode)) {
        // Read as it is, waiting for a writer as a script run waits for its
        // input: without one, a read would find the end at once, and
        // opening the name again could miss a writer that came and went.
        // Until a writer has come, poll waits; then reads wait for data.
        if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
            throw FileReadError(path + ": cannot open: " + std::strerror(errno));
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, -1) < 0)
            if (errno != EINTR)
                throw FileReadError(path + ": cannot read: " + std::strerror(errno));
        guard.fd = -1;
        return fd;
    }
    if (!S_ISREG(st.st_mode))
        throw FileReadError(path + ": cannot open: it is " + kindOf(st.st_mode) +
                            ", not a regular file or a FIFO");
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        throw FileReadError(path + ": cannot open: " + std::strerror(errno));
    guard.fd = -1;
    return fd;
}

LineReader::LineReader(int fd, std::string name, std::size_t limit)
    : fd_(fd), name_(std::move(name)), limit_(limit) {}

LineReader::~LineReader() {
    if (fd_ > 0) ::close(fd_);
}

bool LineReader::fill() {
    if (ended_) return false;
    // What was taken goes, so the buffer holds the line being read and a
    // piece after it.
    if (pos_ > 0) {
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kPiece);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data() + had, kPiece);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            buffer_.resize(had);
            throw FileReadError(name_ + " line " + std::to_string(line_ + 1) +
                                ": cannot read: " + std::strerror(errno));
        }
        buffer_.resize(had + static_cast<std::size_t>(n));
        if (n == 0) ended_ = true;
        return n > 0;
    }
}

FileReadError LineReader::tooLong() const {
    return FileReadError(name_ + " line " + std::to_string(line_ + 1) +
                         ": the line is longer than " + megabytes(limit_) +
                         ", more than a line of a script holds");
}

std::optional<std::string> LineReader::next() {
    std::size_t searched = pos_;
    for (;;) {
        const std::size_t nl = buffer_.find('\n', searched);
        const bool atEnd = nl == std::string::npos && ended_;
        if (nl != std::string::npos || atEnd) {
            if (atEnd && pos_ == buffer_.size()) return std::nullopt;
            const std::size_t next = atEnd ? buffer_.size() : nl + 1;
            std::size_t end = atEnd ? buffer_.size() : nl;
            if (end > pos_ && buffer_[end - 1] == '\r') --end;
            if (end - pos_ > limit_) throw tooLong();
            std::string line = buffer_.substr(pos_, end - pos_);
            pos_ = next;
            ++line_;
            return line;
        }
        // Not ended yet: a carriage return may still come before the newline.
        if (buffer_.size() - pos_ > limit_ + 1) throw tooLong();
        searched = buffer_.size() - pos_;  // as an offset: fill() moves the line
        fill();
        searched += pos_;
    }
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
