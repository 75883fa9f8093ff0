#include "Teshin.h"

#include <iostream>

#include "TeshinDlg.h"
#include "TeshinResources.h"

namespace {

/// The installer's resources are the current ones while it runs.
class ResourceScope {
public:
    ResourceScope() : previous_(AfxGetResourceHandle()) {
        AfxRegisterModuleResources(TeshinInstance(), &TeshinResources());
        AfxSetResourceHandle(TeshinInstance());
    }
    ~ResourceScope() {
        AfxUnregisterModuleResources(TeshinInstance());
        AfxSetResourceHandle(previous_);
    }
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;

private:
    HINSTANCE previous_;
};

/// m_pMainWnd points at the dialog only while the dialog lives.
class MainWindowScope {
public:
    MainWindowScope(CWnd*& slot, CWnd& window) : slot_(slot) { slot_ = &window; }
    ~MainWindowScope() { slot_ = nullptr; }
    MainWindowScope(const MainWindowScope&) = delete;
    MainWindowScope& operator=(const MainWindowScope&) = delete;

private:
    CWnd*& slot_;
};

}  // namespace

CTeshinApp::CTeshinApp() : CWinApp("Teshin") {}

BOOL CTeshinApp::InitInstance() {
    ResourceScope resources;
    AfxEnableControlContainer();
    SetDialogBkColor(RGB(0, 0, 255), RGB(255, 255, 0));  // yellow text on blue
    Enable3dControls();

    CTeshinDlg dlg;
    MainWindowScope mainWindow(m_pMainWnd, dlg);
    if (dlg.DoModal() == -1) {
        std::cerr << "Teshin: the installer's dialog cannot be shown\n";
        setExitCode(1);
    }
    // The dialog has ended: so has the program.
    return FALSE;
}
