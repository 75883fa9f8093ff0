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
#include <vector>

namespace host {

/// A file could not be written; what() names it and the reason.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The file a save of path really writes: the final target of a symbolic
/// link (or chain of links), or path itself.
std::string resolveSaveTarget(const std::string& path);

/// How a replacement treats the name it is given.
enum class ReplaceMode {
    /// A file the user named: a symbolic link is written through to its
    /// target, and the new file keeps the old one's permissions.
    FollowLinks,
    /// The name itself is replaced, a symbolic link there included (what
    /// it pointed to stays as it was), so that no link in a folder makes a
    /// write reach outside it; the new file keeps the old one's
    /// permissions.
    ThisName,
    /// A file the host keeps for the user alone (automatic saves, recovery
    /// files), often in a folder others can write to: only a regular file
    /// of the user's own at that very name is replaced (a link, or a file
    /// of another user, is refused, never followed), and the new file is
    /// readable by its owner alone.
    Private,
};

/// What kind of thing stands at path, for messages ("a FIFO", "a character
/// device"); empty when it is a regular file or nothing is there.
std::string nonRegularKind(const std::string& path);

/// Removes the temporaries of interrupted replacements in folder (those whose
/// process has ended) and returns their names.
std::vector<std::string> removeStaleTemporaries(const std::string& folder);

/// One replacement of a file. The constructor refuses a target that is a
/// folder, a read-only file or anything else that is no regular file (a
/// device, a FIFO, a socket: replacing those would put a file where the
/// system keeps them), and creates the temporary file, whose name holds
/// this process's id; commit() syncs it, gives it the old file's
/// permissions and renames it over the target, then removes temporaries
/// that earlier, interrupted saves of the same file left behind (those of
/// processes that have ended: another process's save may be under way).
/// Without commit() the temporary file is removed and the target is
/// untouched. Both throw FileWriteError.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path, ReplaceMode mode = ReplaceMode::FollowLinks);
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
    /// The new file's permissions, instead of the old file's.
    void setPermissions(unsigned perms) { perms_ = static_cast<int>(perms & 07777); }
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
    ReplaceMode mode_;
    int perms_ = -1;  // set by setPermissions
};

/// Writes a whole file through FileReplacement; false with *error set (the
/// file and the system's reason) on failure.
bool replaceFileContents(const std::string& path, const void* data, std::size_t size,
                         std::string* error, ReplaceMode mode = ReplaceMode::FollowLinks);

}  // namespace host
