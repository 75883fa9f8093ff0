#include "cwovessel.h"

#include "drawing/geometry.h"
#include "drawing/layers.h"
#include "resources/resources.h"
#include "takeoff/items.h"

using namespace kelda;

namespace {

constexpr int kSizeA = IDC_WOVESSEL_SIZE_A, kSizeB = IDC_WOVESSEL_SIZE_B,
              kSizeC = IDC_WOVESSEL_SIZE_C, kSizeD = IDC_WOVESSEL_SIZE_D,
              kSizeE = IDC_WOVESSEL_SIZE_E;
constexpr int kConfirm = IDC_WOVESSEL_OK;

}  // namespace

CWoVessel::CWoVessel(CWnd* parent) : CAcUiDialog(IDD, parent) {
    MapClicked(kConfirm, &CWoVessel::OnDrawVessel);
}

void CWoVessel::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_Text(dx, kSizeA, m_sizeA);
    DDX_Text(dx, kSizeB, m_sizeB);
    DDX_Text(dx, kSizeC, m_sizeC);
    DDX_Text(dx, kSizeD, m_sizeD);
    DDX_Text(dx, kSizeE, m_sizeE);
}

BOOL CWoVessel::PreTranslateMessage(MSG* msg) {
    if (kelda::IsEnterOrEscape(*msg)) return TRUE;  // only the buttons end the dialog
    return CAcUiDialog::PreTranslateMessage(msg);
}

void CWoVessel::OnDrawVessel() {
    // A size that is not a number has been reported by the exchange and
    // keeps its old value, which the checks below then judge.
    UpdateData(TRUE);
    BeginEditorCommand();

    const double a = m_sizeA, b = m_sizeB, c = m_sizeC, d = m_sizeD, e = m_sizeE;
    const char* problem = !(a > 0)       ? "\n尺寸A不应<=0!"
                          : !(b > 0)     ? "\n尺寸B不应<=0!"
                          : !(c > 0)     ? "\n尺寸C不应<=0!"
                          : !(d > 0)     ? "\n尺寸D不应<=0!"
                          : !(e > 0)     ? "\n尺寸E不应<=0!"
                          : !(a + b < c) ? "\n尺寸A+B应小于C!"
                          : !(c < d)     ? "\n尺寸C应小于D!"
                                         : nullptr;
    if (problem) {
        acutPrintf(problem);
        CancelEditorCommand();
        return;
    }

    acedCommand({"ortho", "on"});
    ads_point insertion, direction;
    if (!AskPoint(nullptr, "\n请选择设备插入点: ", insertion)) {
        CancelEditorCommand();
        return;
    }
    acedCommand({"-osnap", "off"});
    if (!AskPoint(&insertion, "\n请选择角度: ", direction)) {
        CancelEditorCommand();
        return;
    }

    MakeLayer("kdpipe");
    SetCurrentLayer("kdpipe");
    SetLayerLinetype("continuous", "kdpipe");
    acedCommand({"-osnap", "off"});

    {
        kelda::ItemRecorder items;
        const kelda::ItemScope item(items, kelda::EquipmentItem("卧式容器"));
        DrawVessel(insertion, acutAngle(insertion, direction));
    }
    CancelEditorCommand();  // kdcenter stays current
}

void CWoVessel::DrawVessel(const ads_point& insertion, double angle) {
    const double A = m_sizeA, B = m_sizeB, C = m_sizeC, D = m_sizeD, E = m_sizeE;
    ads_point leftTangent;
    acutPolar(insertion, angle + 3.1416, A, leftTangent);
    // (u, v): u along the axis from the left tangent line, v to its left
    // (negative: to its right).
    auto P = [&](double u, double v) {
        ads_point onAxis, p;
        acutPolar(leftTangent, angle, u, onAxis);
        if (v >= 0)
            acutPolar(onAxis, angle + 1.5708, v, p);
        else
            acutPolar(onAxis, angle + 4.7124, -v, p);
        return p;
    };
    const double h = (D - C) / 2;  // depth of each head

    acedCommand({"arc", P(0, E / 2), P(-h, 0), P(0, -E / 2)});
    acedCommand({"arc", P(C, -E / 2), P(C + h, 0), P(C, E / 2)});
    Line(P(0, E / 2), P(C, E / 2));
    Line(P(0, -E / 2), P(C, -E / 2));

    // Saddles A/3 long and 0.8E wide.
    for (const double uc : {A, A + B}) {
        Line(P(uc - A / 6, 0.4 * E), P(uc - A / 6, -0.4 * E));
        Line(P(uc + A / 6, 0.4 * E), P(uc + A / 6, -0.4 * E));
        Line(P(uc - A / 6, 0.4 * E), P(uc + A / 6, 0.4 * E));
        Line(P(uc - A / 6, -0.4 * E), P(uc + A / 6, -0.4 * E));
    }

    MakeLayer("kdcenter");
    SetCurrentLayer("kdcenter");
    SetLayerLinetype("center", "kdcenter");
    Line(P(-h - A / 8, 0), P(C + h + A / 8, 0));
    Line(P(A, E / 2 + A / 6), P(A, -(E / 2 + A / 6)));
    Line(P(A + B, E / 2 + A / 6), P(A + B, -(E / 2 + A / 6)));
}
