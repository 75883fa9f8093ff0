// Start-up of a dialog program: what its main() tells the platform before
// the program object runs.
#pragma once

#include <string>

/// Sets the full path of the program file, as GetModuleFileName reports it.
void SetProgramFileName(const std::string& path);
