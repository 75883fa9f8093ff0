// The small dialog asking for the drawing scale 1:N.
#pragma once

#include "acad/acui.h"
#include "resources/resource.h"

class CInputScale : public CAcUiDialog {
public:
    enum { IDD = kelda::IDD_INPUTSCALE };
    explicit CInputScale(CWnd* parent = nullptr) : CAcUiDialog(IDD, parent) {}
    float m_scale = 0.0f;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
};
