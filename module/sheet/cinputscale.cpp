#include "cinputscale.h"

void CInputScale::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_Text(dx, 17067, m_scale);
    // The lower bound is the single-precision value nearest to 0.1.
    DDV_MinMaxFloat(dx, m_scale, 0.1f, 1000000.0f);
}

BOOL CInputScale::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CAcUiDialog::PreTranslateMessage(msg);
}
