#include "cinputscale.h"

#include "resources/resources.h"

void CInputScale::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_Text(dx, kelda::IDC_INPUTSCALE_SCALE, m_scale);
    // The lower bound is the single-precision value nearest to 0.1.
    DDV_MinMaxFloat(dx, m_scale, 0.1f, 1000000.0f);
}

BOOL CInputScale::PreTranslateMessage(MSG* msg) {
    if (kelda::IsEnterOrEscape(*msg)) return TRUE;  // only the buttons end the dialog
    return CAcUiDialog::PreTranslateMessage(msg);
}
