// Operating-system services: the program's own file name, files and folders.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "acad/rx.h"

using HMODULE = HINSTANCE;

/// Folder separator of this platform's paths.
constexpr char kPathSeparator = '/';

/// Full path of the program file the process was started as (for a module,
/// the host program). Not resolved through symbolic links.
std::string GetModuleFileName(HMODULE module = nullptr);

bool CreateDirectory(const std::string& path);
/// Copies a file; failIfExists false overwrites. Returns false on failure.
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
/// Opens a file by name, matching names without regard to case.
FilePtr OpenFile(const std::string& path, const char* mode);
