// The heat-exchanger dialog: one of three forms of a horizontal
// shell-and-tube exchanger and its five sizes, drawn in plan from a picked
// insertion point (the first saddle) and direction.
#pragma once

#include "acad/acui.h"
#include "resources/resource.h"

class CExchange : public CAcUiDialog {
public:
    enum { IDD = kelda::IDD_EXCHANGE };
    explicit CExchange(CWnd* parent = nullptr);

    CButton m_rbType1;     // 型式1: dished head at both ends
    CButton m_rbType2;     // 型式2: dished heads, two flange pairs
    CButton m_rbType3;     // 型式3: flat cover and channel, two flange pairs
    float m_sizeA = 0.0f;  // left end to the first saddle (the insertion point)
    float m_sizeB = 0.0f;  // first saddle to the second
    float m_sizeC = 0.0f;  // overall length, left end to the right head's apex
    float m_sizeD = 0.0f;  // left flange pair's gap to the insertion point
    float m_sizeE = 0.0f;  // shell outside diameter

    void OnDrawExchanger();  // 确定

    /// Draws the chosen form (1 to 3) with its first saddle at insertion and
    /// its axis along angle.
    void DrawExchanger(int form, const ads_point& insertion, double angle);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
};
