// Small command handlers: dialog commands, menu commands and the two short
// forms of host commands.
#include "commands.h"

#include "acad/ads.h"
#include "acad/mfc.h"
#include "equipment/equipment_commands.h"
#include "routing/KeldaDlg.h"
#include "sheet/csetup.h"

namespace kelda {

namespace {

template <class Dialog>
void RunDialog() {
    CWnd* parent = CWnd::FromHandle(adsw_acadMainWnd());
    Dialog dialog(parent);
    dialog.DoModal();
}

// Sets CMDECHO to 0 and gives the user's own value back at the end.
class QuietCommands {
public:
    QuietCommands() {
        resbuf value;
        if (acedGetVar("CMDECHO", &value) == RTNORM && value.restype == RTSHORT)
            saved_ = value.resval.rint;
        Set(0);
    }
    ~QuietCommands() { Set(saved_); }
    QuietCommands(const QuietCommands&) = delete;
    QuietCommands& operator=(const QuietCommands&) = delete;

private:
    static void Set(short v) {
        resbuf value;
        value.restype = RTSHORT;
        value.resval.rint = v;
        acedSetVar("CMDECHO", &value);
    }
    short saved_ = 1;
};

}  // namespace

void CmdKelda() { RunDialog<CKeldaDlg>(); }

void CmdEditText() { acedCommand({"ddedit"}); }

void CmdDistance() { acedCommand({"dist"}); }

void CmdHandwheel() { HandwheelCommand(); }
void CmdNozzle() { NozzleCommand(); }
void CmdVessel() { VesselCommand(); }
void CmdExchange() { ExchangerCommand(); }
void CmdNewDrawing() { RunDialog<CSetup>(); }

void CmdMenuLoad() {
    QuietCommands quiet;
    acedCommand({"MENULOAD", "velmo"});
    acedMenuCmd("P22=+velmo.pop1");
    acedMenuCmd("P23=+velmo.pop2");
}

void CmdMenuGrey() {
    QuietCommands quiet;
    acedMenuCmd("ID_Velmo.ID_Pipe=~");
    acedMenuCmd("ID_Velmo.ID_Handwheel=~");
    acedMenuCmd("ID_Velmo.ID_Nozzle=~");
    acedMenuCmd("ID_Velmo.ID_Wvessel=~");
    acedMenuCmd("ID_Velmo.ID_Exchange=~");
}

}  // namespace kelda
