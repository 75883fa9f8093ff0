// Files the host reads by name: only regular files, opened without waiting
// (a FIFO would wait for a writer for ever) and checked on what was opened,
// not on the name, and read with a bound that fits the kind of file (a
// device such as /dev/zero would never end).
#pragma once

#include <cstddef>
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

/// Opens path for reading: a regular file, else FileReadError ("PATH: cannot
/// open: it is a FIFO, not a regular file"). Returns the descriptor (blocking
/// reads, closed on exec), which the caller closes.
int openRegularFile(const std::string& path);

/// Reads a whole regular file of at most limit bytes; a larger one is
/// refused by name when the limit is reached. Throws FileReadError.
std::string readRegularFile(const std::string& path, std::size_t limit = kSettingsFileLimit);

}  // namespace host
