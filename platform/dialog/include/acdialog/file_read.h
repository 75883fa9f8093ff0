// Files the host reads by name: only regular files, opened without waiting
// (a FIFO would wait for a writer for ever) and checked on what was opened,
// not on the name, and read with a bound that fits the kind of file (a
// device such as /dev/zero would never end).
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace host {

/// A file could not be read; what() names it and what was wrong.
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Bounds for the kinds of file the host reads whole.
inline constexpr std::size_t kSettingsFileLimit = std::size_t{16} << 20;  // menus, acad.rx, ...
/// Scripts are read a line at a time, whatever their length (a generated
/// one may run to gigabytes); one line holds at most this (a command with a
/// list of a million names, a text of a megabyte, fit easily).
inline constexpr std::size_t kScriptLineLimit = std::size_t{64} << 20;

/// Opens path for reading: a regular file, else FileReadError ("PATH: cannot
/// open: it is a FIFO, not a regular file"). Returns the descriptor (blocking
/// reads, closed on exec), which the caller closes.
int openRegularFile(const std::string& path);

/// Opens path for reading as a stream of lines: a regular file, or a FIFO
/// (a named pipe, or a shell's <(program)), which is waited for as a
/// script run waits for its standard input; anything else is refused as
/// openRegularFile refuses it. Returns the descriptor, which the caller
/// closes.
int openStreamFile(const std::string& path);

/// The lines of an open file, read as they are asked for: only the line
/// being read is held, and a line longer than the limit is refused when
/// the limit is reached.
class LineReader {
public:
    /// Takes the descriptor (closed on destruction unless it is standard
    /// input); name is used in messages.
    LineReader(int fd, std::string name, std::size_t limit = kScriptLineLimit);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    /// The next line without its line end (a carriage return before the
    /// newline dropped); nullopt at the end. Throws FileReadError ("NAME
    /// line N: ...") for a line over the limit or a failed read.
    std::optional<std::string> next();

private:
    /// More bytes after what is held; false at the end of the file.
    bool fill();
    FileReadError tooLong() const;

    int fd_;
    std::string name_;
    std::size_t limit_;
    std::string buffer_;
    std::size_t pos_ = 0;  // where the next line begins in buffer_
    std::size_t line_ = 0;
    bool ended_ = false;
};

/// Reads a whole regular file of at most limit bytes; a larger one is
/// refused by name when the limit is reached. Throws FileReadError.
std::string readRegularFile(const std::string& path, std::size_t limit = kSettingsFileLimit);

}  // namespace host
