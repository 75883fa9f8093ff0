// Heat exchanger and horizontal vessel commands: each runs its dialog, whose
// 确定 draws the equipment.
#include "cexchange.h"
#include "cwovessel.h"
#include "equipment_commands.h"

namespace kelda {

void ExchangerCommand() {
    CExchange dlg(CWnd::FromHandle(adsw_acadMainWnd()));
    dlg.DoModal();
}

void VesselCommand() {
    CWoVessel dlg(CWnd::FromHandle(adsw_acadMainWnd()));
    dlg.DoModal();
}

}  // namespace kelda
