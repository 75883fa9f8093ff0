// What stands at a name that is not a regular file, as messages name it.
#pragma once

#include <sys/stat.h>

#include <string>

namespace host {

/// "a folder", "a character device", ... for a file's mode.
inline std::string kindOf(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISSOCK(m)) return "a socket";
    if (S_ISLNK(m)) return "a symbolic link";
    return "no regular file";
}

}  // namespace host
