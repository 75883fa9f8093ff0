// Commands that draw equipment symbols.
#pragma once

namespace kelda {

void ExchangerCommand();  // exchange
void VesselCommand();     // wvessel
void NozzleCommand();     // nozzledlg
void HandwheelCommand();  // shoulun

/// Says on the command line that a command cannot be used in this version.
void NotYetAvailable(const char* command);

}  // namespace kelda
