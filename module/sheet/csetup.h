// The new-drawing dialog: file name, sheet size and scale of a new drawing.
#pragma once

#include <string>

#include "acad/acui.h"
#include "resources/resource.h"

class CSetup : public CAcUiDialog {
public:
    enum { IDD = kelda::IDD_SETUP };
    explicit CSetup(CWnd* parent = nullptr);

    std::string m_path;
    CComboBox m_cbSheet;
    float m_scale = 0.0f;

    void OnSelectFile();   // 文件选择
    void OnOK() override;  // 确定
    bool SaveScaleRecord();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
};
