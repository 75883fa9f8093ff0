#include "acad/appmain.h"

#include "host_state.h"

void SetProgramFileName(const std::string& path) { platform::setProgramPath(path); }
