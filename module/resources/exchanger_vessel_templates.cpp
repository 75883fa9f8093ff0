// Dialog templates of the heat exchanger and horizontal vessel (to come).
#include "resources.h"

namespace kelda {
void AddExchangerVesselTemplates(ModuleResources&) {}
}  // namespace kelda
