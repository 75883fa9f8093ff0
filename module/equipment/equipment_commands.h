// Commands that draw equipment symbols.
#pragma once

namespace kelda {

void ExchangerCommand();  // exchange
void VesselCommand();     // wvessel
void NozzleCommand();     // nozzledlg
void HandwheelCommand();  // shoulun

}  // namespace kelda
