#include "cwovessel.h"

#include "drawing/geometry.h"
#include "drawing/layers.h"
#include "equipment_setup.h"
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

    const char* problem = EquipmentSizesProblem(m_sizeA, m_sizeB, m_sizeC, m_sizeD, m_sizeE);
    if (!problem && !(m_sizeC < m_sizeD)) problem = "\n尺寸C应小于D!";
    const auto place = PlaceEquipment(*this, problem);
    if (!place) return;
    acedCommand({"-osnap", "off"});

    {
        kelda::ItemRecorder items;
        const kelda::ItemScope item(items, kelda::EquipmentItem("卧式容器"));
        DrawVessel(place->insertion, place->angle);
    }
    CancelEditorCommand();  // kdcenter stays current
}

void CWoVessel::DrawVessel(const ads_point& insertion, double angle) {
    const double A = m_sizeA, B = m_sizeB, C = m_sizeC, D = m_sizeD, E = m_sizeE;
    ads_point leftTangent;
    acutPolar(insertion, angle + 3.1416, A, leftTangent);
    // u along the axis from the left tangent line.
    const Axes at(leftTangent, angle);
    auto P = [&at](double u, double v) { return at.At(u, v); };
    const double h = (D - C) / 2;  // depth of each head

    acedCommand({"arc", P(0, E / 2), P(-h, 0), P(0, -E / 2)});
    acedCommand({"arc", P(C, -E / 2), P(C + h, 0), P(C, E / 2)});
    Line(P(0, E / 2), P(C, E / 2));
    Line(P(0, -E / 2), P(C, -E / 2));

    // Saddles A/3 long and 0.8E wide.
    for (const double uc : {A, A + B}) DrawSaddle(at, uc, A / 6, 0.4 * E);

    MakeLayer("kdcenter");
    SetCurrentLayer("kdcenter");
    SetLayerLinetype("center", "kdcenter");
    Line(P(-h - A / 8, 0), P(C + h + A / 8, 0));
    Line(P(A, E / 2 + A / 6), P(A, -(E / 2 + A / 6)));
    Line(P(A + B, E / 2 + A / 6), P(A + B, -(E / 2 + A / 6)));
}
