// The installer's about box.
#pragma once

#include "acad/mfc.h"

class CTeshinAboutDlg : public CDialog {
public:
    explicit CTeshinAboutDlg(CWnd* parent = nullptr);
    BOOL PreTranslateMessage(MSG* msg) override;
};
