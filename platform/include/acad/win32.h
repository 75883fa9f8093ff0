// Operating-system services: the program's own file name, files and folders.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "acad/rx.h"

using HMODULE = HINSTANCE;

/// Folder separator of this platform's paths.
constexpr char kPathSeparator = '/';

/// Full path of the program file the process was started as (for a module,
/// the host program). Not resolved through symbolic links.
std::string GetModuleFileName(HMODULE module = nullptr);

bool CreateDirectory(const std::string& path);
/// Copies a file; failIfExists false replaces what is at the name: the copy
/// is made beside it and renamed over it, so a link at the name (symbolic
/// or hard) is replaced, never written through. Returns false on failure.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
bool DeleteFile(const std::string& path);
bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);

/// The host's file system matches names without regard to case: returns the
/// existing path whose components match path's case-insensitively, or path
/// itself when none does.
std::string ResolvePathNoCase(const std::string& path);

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
/// Opens a file by name, matching names without regard to case. Opened for
/// reading alone ("r", "rb"), it must be a regular file of at most
/// kReadFileLimit bytes (a device, a FIFO or a folder gives EINVAL, ENXIO
/// or EISDIR, a larger file EFBIG): what is read this way is settings and
/// data, and a FIFO would block the program and a device never end.
FilePtr OpenFile(const std::string& path, const char* mode);
inline constexpr long long kReadFileLimit = 16LL << 20;

/// What happens to a symbolic link at the name a whole file is written to.
enum class LinkAtName {
    WriteThrough,  // its target is replaced, as the host's saves do
    Replace,       // the link itself is replaced by the file
};
/// Writes a whole file: the bytes go to a new file beside it, synced, which
/// then takes the name, so the previous file stays whole whatever happens;
/// a folder, a read-only file, a device or a FIFO at the name is refused.
/// False on failure, with *error naming the file and the reason.
bool WriteWholeFile(const std::string& path, std::string_view bytes, LinkAtName links,
                    std::string* error);
