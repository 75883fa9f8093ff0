// The one piece of host state win32.cpp needs, for fuzzing the readers
// without the whole host stand-in.
#include <string>
#include <utility>

#include "host_state.h"

namespace platform {
namespace {
std::string& Storage() {
    static std::string path = "/fuzz/cadhost";
    return path;
}
}  // namespace
const std::string& programPath() { return Storage(); }
void setProgramPath(std::string path) { Storage() = std::move(path); }
}  // namespace platform
