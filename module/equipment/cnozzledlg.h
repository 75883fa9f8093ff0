// The nozzle / vertical-vessel dialog: a flanged nozzle on a picked equipment
// outline, or a vertical vessel seen from above, from size A and, for the
// nozzle, the bore and flange pressure class.
#pragma once

#include <string>
#include <string_view>

#include "acad/acui.h"
#include "data/dimfile.h"
#include "resources/resource.h"

class CNozzleDlg : public CAcUiDialog {
public:
    enum { IDD = kelda::IDD_NOZZLE };
    explicit CNozzleDlg(CWnd* parent = nullptr);

    CButton m_rbNozzle;            // 管嘴
    CButton m_rbVessel;            // 立式容器
    CComboBox m_cbNozzleBore;      // 嘴子口径
    long m_dimA = 0;               // 尺寸A(mm): flange face or vessel radius from the centre
    CComboBox m_cbFlangePressure;  // 法兰压力
    std::string m_pressureText;

    /// The nozzle's dimension row from the file of pressure; one message box
    /// on failure.
    bool ReadNozzleDimRow(const std::string& pressure, const std::string& bore,
                          kelda::DimValues& dest);
    static bool IsNumericText(std::string_view token);

    void OnNozzleMode();  // 管嘴 clicked
    void OnVesselMode();  // 立式容器 clicked
    void OnSelNozzleBore();
    void OnChangeDimA();
    void OnSelFlangePressure();
    void OnDrawNozzle();  // 确定

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    void DrawNozzle();
    void DrawVessel();
};
