// Dialog templates of the nozzle and vertical vessel (to come).
#include "resources.h"

namespace kelda {
void AddNozzleTemplates(ModuleResources&) {}
}  // namespace kelda
