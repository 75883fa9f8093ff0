#include "cexchange.h"

#include "drawing/geometry.h"
#include "drawing/layers.h"
#include "equipment_setup.h"
#include "resources/resources.h"
#include "takeoff/items.h"

using namespace kelda;

namespace {

constexpr int kType1 = IDC_EXCHANGE_TYPE1, kType2 = IDC_EXCHANGE_TYPE2, kType3 = IDC_EXCHANGE_TYPE3;
constexpr int kSizeA = IDC_EXCHANGE_SIZE_A, kSizeB = IDC_EXCHANGE_SIZE_B,
              kSizeC = IDC_EXCHANGE_SIZE_C, kSizeD = IDC_EXCHANGE_SIZE_D,
              kSizeE = IDC_EXCHANGE_SIZE_E;
constexpr int kConfirm = IDC_EXCHANGE_OK;

}  // namespace

CExchange::CExchange(CWnd* parent) : CAcUiDialog(IDD, parent) {
    MapClicked(kConfirm, &CExchange::OnDrawExchanger);
}

void CExchange::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_Control(dx, kType1, m_rbType1);
    DDX_Control(dx, kType2, m_rbType2);
    DDX_Control(dx, kType3, m_rbType3);
    DDX_Text(dx, kSizeA, m_sizeA);
    DDX_Text(dx, kSizeB, m_sizeB);
    DDX_Text(dx, kSizeC, m_sizeC);
    DDX_Text(dx, kSizeD, m_sizeD);
    DDX_Text(dx, kSizeE, m_sizeE);
}

BOOL CExchange::PreTranslateMessage(MSG* msg) {
    if (kelda::IsEnterOrEscape(*msg)) return TRUE;  // only the buttons end the dialog
    return CAcUiDialog::PreTranslateMessage(msg);
}

void CExchange::OnDrawExchanger() {
    // A size that is not a number has been reported by the exchange and
    // keeps its old value, which the checks below then judge.
    UpdateData(TRUE);
    BeginEditorCommand();

    const int form = m_rbType3.GetCheck() == BST_CHECKED   ? 3
                     : m_rbType2.GetCheck() == BST_CHECKED ? 2
                     : m_rbType1.GetCheck() == BST_CHECKED ? 1
                                                           : 0;
    const char* problem = form == 0
                              ? "\n必须选择冷换设备类型!"
                              : EquipmentSizesProblem(m_sizeA, m_sizeB, m_sizeC, m_sizeD, m_sizeE);
    const auto place = PlaceEquipment(*this, problem);
    if (!place) return;
    SetColor("white");
    acedCommand({"-osnap", "off"});

    {
        kelda::ItemRecorder items;
        const kelda::ItemScope item(items, kelda::EquipmentItem("换热器"));
        DrawExchanger(form, place->insertion, place->angle);
    }

    SetCurrentLayer("kdpipe");
    SetLayerLinetype("continuous", "kdpipe");
    SetColor("white");
    CancelEditorCommand();
}

void CExchange::DrawExchanger(int form, const ads_point& insertion, double angle) {
    const double A = m_sizeA, B = m_sizeB, C = m_sizeC, D = m_sizeD, E = m_sizeE;
    ads_point leftEnd;
    acutPolar(insertion, angle + 3.1416, A, leftEnd);
    const Axes at(leftEnd, angle);
    auto P = [&](double u, double v) { return at.At(u, v); };

    // Two plates E/8 thick and 1.2E wide with a gap of E/8, from u on.
    auto flangePair = [&](double u) {
        Line(P(u, 0.6 * E), P(u, -0.6 * E));
        Line(P(u, 0.6 * E), P(u + E / 8, 0.6 * E));
        Line(P(u, -0.6 * E), P(u + E / 8, -0.6 * E));
        Line(P(u + E / 8, 0.6 * E), P(u + E / 8, -0.6 * E));
        Line(P(u + E / 4, 0.6 * E), P(u + E / 4, -0.6 * E));
        Line(P(u + E / 4, 0.6 * E), P(u + 3 * E / 8, 0.6 * E));
        Line(P(u + E / 4, -0.6 * E), P(u + 3 * E / 8, -0.6 * E));
        Line(P(u + 3 * E / 8, 0.6 * E), P(u + 3 * E / 8, -0.6 * E));
    };
    // Both walls from u on, as runs of length along the axis.
    auto walls = [&](double u, double length) {
        const ads_point top = P(u, E / 2), bottom = P(u, -E / 2);
        Line(top, at.Along(top, length));
        Line(bottom, at.Along(bottom, length));
    };

    // Left end, up to where the left flange pair begins: its gap starts D
    // before the insertion point.
    const double u0 = A - D - E / 8;
    if (form == 3) {
        // The flat cover, two plates like a flange pair, and the channel.
        flangePair(0);
        walls(3 * E / 8, A - D - 4 * E / 8);
    } else {
        acedCommand({"arc", P(E / 4, E / 2), P(0, 0), P(E / 4, -E / 2)});
        walls(E / 4, A - D - E / 8 - E / 4);
    }
    flangePair(u0);
    const double u1 = u0 + 3 * E / 8;

    // Forms 2 and 3: the shell up to a second flange pair a quarter of E
    // before the middle between the second saddle and the right head.
    double u3 = u1;
    if (form != 1) {
        walls(u1, (D - E / 4 + B) + (C - B - A - E / 4) / 2 - E / 4);
        const double u2 = A + B + (C - A - B - E / 4) / 2 - E / 4;
        flangePair(u2);
        u3 = u2 + 3 * E / 8;
    }

    // Right end: straight to the tangent line, then the dished head.
    Line(P(u3, E / 2), P(C - E / 4, E / 2));
    Line(P(u3, -E / 2), P(C - E / 4, -E / 2));
    acedCommand({"arc", P(C - E / 4, -E / 2), P(C, 0), P(C - E / 4, E / 2)});

    for (const double uc : {A, A + B}) DrawSaddle(at, uc, E / 8, 0.4 * E);

    MakeLayer("kdcenter");
    SetCurrentLayer("kdcenter");
    SetLayerLinetype("center", "kdcenter");
    Line(P(-0.1 * A, 0), P(C + 0.1 * A, 0));
    Line(P(A, 0.6 * E), P(A, -0.6 * E));
    Line(P(A + B, 0.6 * E), P(A + B, -0.6 * E));
}
