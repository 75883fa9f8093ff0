// Heat exchanger and horizontal vessel commands (to come).
#include "equipment_commands.h"

namespace kelda {
void ExchangerCommand() { NotYetAvailable("exchange"); }
void VesselCommand() { NotYetAvailable("wvessel"); }
}  // namespace kelda
