// Teshin: installs the Kelda add-on into a host installation.
#pragma once

#include "acad/mfc.h"

/// The program object: runs the installer's dialog and ends.
class CTeshinApp : public CWinApp {
public:
    CTeshinApp();
    BOOL InitInstance() override;
};
