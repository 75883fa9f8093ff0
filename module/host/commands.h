// Handlers of the add-on's commands.
#pragma once

namespace kelda {

void CmdKelda();
void CmdEditText();
void CmdDistance();
void CmdHandwheel();
void CmdNozzle();
void CmdVessel();
void CmdExchange();
void CmdMenuLoad();
void CmdMenuGrey();
void CmdNewDrawing();

}  // namespace kelda
