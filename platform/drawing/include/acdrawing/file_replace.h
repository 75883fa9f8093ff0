// Files written as a whole: drawings, pictures and anything else the host
// saves. The new contents go to a temporary file beside the target, are
// synced to disk and renamed over the target, so the previous file stays
// intact whatever happens to the save (a full disk, a killed process).
#pragma once

#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host {

/// A file could not be written; what() names it and the reason.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The file a save of path really writes: the final target of a symbolic
/// link (or chain of links), or path itself.
std::string resolveSaveTarget(const std::string& path);

/// One replacement of a file. The constructor refuses a target that is a
/// folder or a read-only file and creates the temporary file; commit()
/// syncs it, gives it the old file's permissions and renames it over the
/// target, then removes temporaries that earlier, interrupted saves of the
/// same file left behind. Without commit() the temporary file is removed
/// and the target is untouched. Both throw FileWriteError.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    std::FILE* file() const { return file_; }
    /// The file written in the end (the target of a link).
    const std::string& target() const { return target_; }
    /// Writes bytes, throwing on failure. Every few megabytes the disk is
    /// set to work on what was written, so that the sync of a long file
    /// at the end waits for little more than its last part.
    void write(const void* data, std::size_t size);
    /// Writes the parts one after the other, in as few writes as can be.
    void write(std::span<const std::string_view> parts);
    void commit();

private:
    [[noreturn]] void fail(const std::string& what, int err) const;
    void wrote(std::size_t size);
    std::size_t written_ = 0;   // bytes written
    std::size_t handedOn_ = 0;  // of them, those the disk was set to work on
    std::string path_;          // as given, for messages
    std::string target_;        // the file replaced
    std::string temp_;
    int fd_ = -1;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

/// Writes a whole file through FileReplacement; false with *error set (the
/// file and the system's reason) on failure.
bool replaceFileContents(const std::string& path, const void* data, std::size_t size,
                         std::string* error);

}  // namespace host
