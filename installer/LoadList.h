// The host's start-up load list (acad.rx): the modules it loads, one path
// a line.
#pragma once

#include <string>

/// Makes sure the load list at rxPath holds the line entry. A missing file
/// is created holding only entry (no line end); a file that lacks the line
/// gets a line break and entry appended; a file that has it is left as it
/// is. Returns false when the file cannot be created, opened, read or
/// written, or is not a plain file (a folder, a device, a dangling link).
bool AddToLoadList(const std::string& rxPath, const std::string& entry);
