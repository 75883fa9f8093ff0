// State of the running process shared by the platform's parts.
#pragma once

#include <string>

namespace platform {

/// Full path of the program file as the process (and its modules) see it.
const std::string& programPath();
void setProgramPath(std::string path);

}  // namespace platform
