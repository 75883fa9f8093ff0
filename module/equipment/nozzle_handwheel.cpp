// Nozzle, vertical vessel and handwheel commands (to come).
#include "equipment_commands.h"

namespace kelda {
void NozzleCommand() { NotYetAvailable("nozzledlg"); }
void HandwheelCommand() { NotYetAvailable("shoulun"); }
}  // namespace kelda
