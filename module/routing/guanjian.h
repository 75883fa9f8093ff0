// The fitting selection dialog of the routing loop.
#pragma once

#include <string>

#include "acad/acui.h"
#include "resources/resource.h"

class CGuanjian : public CAcUiDialog {
public:
    enum { IDD = kelda::IDD_GUANJIAN };
    explicit CGuanjian(int bore, CWnd* parent = nullptr);

    std::string m_fitting;        // the chosen name, "退出" or "取消"
    std::string m_otherSizeText;  // the other end's bore
    int m_otherSize = 0;
    int m_teeType = 0;    // 1 to 8
    int m_flowDir = 1;    // 1 same direction, 2 opposite
    int m_handwheel = 1;  // 1 none, 2 left, 3 right
    int m_bore;

    CComboBox m_cbFitting;
    CAcUiNumericComboBox m_cbOtherSize;

    /// The branch value of the tee for the two sizes, 0 when missing.
    double LookupTeeBranch(int bore, const std::string& otherSizeText);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    void OnFittingChanged();
    void OnRunTeeType();
    void OnBranchTeeType();
    void OnSizeDropDown();
    void OnSizeChanged();
    void OnOptionClicked();
    void OnConfirm();
    void OnQuit();
    void OnCancelFitting();
    void Enable(int id, bool enable);
    void FillListA();
    void FillListB();
    void FillListC();
};
