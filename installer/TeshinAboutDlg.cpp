#include "TeshinAboutDlg.h"

#include "resource.h"

CTeshinAboutDlg::CTeshinAboutDlg(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}

BOOL CTeshinAboutDlg::PreTranslateMessage(MSG* msg) {
    // The box closes through 确定 or its close box only.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}
