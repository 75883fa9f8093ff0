#include "acad/appmain.h"

#include <utility>

#include "acdialog/host_state.h"

namespace platform {
namespace {
std::string& programPathStorage() {
    static std::string path;
    return path;
}
}  // namespace
const std::string& programPath() { return programPathStorage(); }
void setProgramPath(std::string path) { programPathStorage() = std::move(path); }
}  // namespace platform

void SetProgramFileName(const std::string& path) { platform::setProgramPath(path); }
