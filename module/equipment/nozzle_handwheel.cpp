// The nozzle / vertical-vessel command and the handwheel command.
#include "acad/mfc.h"
#include "cnozzledlg.h"
#include "equipment_commands.h"
#include "handwheel.h"

namespace kelda {

void NozzleCommand() {
    CNozzleDlg dlg(CWnd::FromHandle(adsw_acadMainWnd()));
    dlg.DoModal();
}

void HandwheelCommand() { DrawHandwheel(); }

}  // namespace kelda
