// The horizontal-vessel dialog: five sizes of a vessel on two saddles,
// drawn in plan from a picked insertion point (the first saddle) and
// direction.
#pragma once

#include "acad/acui.h"
#include "resources/resource.h"

class CWoVessel : public CAcUiDialog {
public:
    enum { IDD = kelda::IDD_WOVESSEL };
    explicit CWoVessel(CWnd* parent = nullptr);

    float m_sizeA = 0.0f;  // left tangent line to the first saddle (the insertion point)
    float m_sizeB = 0.0f;  // first saddle to the second
    float m_sizeC = 0.0f;  // shell length between the tangent lines
    float m_sizeD = 0.0f;  // overall length over both heads
    float m_sizeE = 0.0f;  // outside diameter

    void OnDrawVessel();  // 确定

    /// Draws the vessel with its first saddle at insertion and its axis
    /// along angle.
    void DrawVessel(const ads_point& insertion, double angle);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
};
