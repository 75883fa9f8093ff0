#include "cexchange.h"

#include "drawing/geometry.h"
#include "drawing/layers.h"
#include "resources/resources.h"
#include "takeoff/items.h"

using namespace kelda;

namespace {

constexpr int kType1 = IDC_EXCHANGE_TYPE1, kType2 = IDC_EXCHANGE_TYPE2, kType3 = IDC_EXCHANGE_TYPE3;
constexpr int kSizeA = IDC_EXCHANGE_SIZE_A, kSizeB = IDC_EXCHANGE_SIZE_B,
              kSizeC = IDC_EXCHANGE_SIZE_C, kSizeD = IDC_EXCHANGE_SIZE_D,
              kSizeE = IDC_EXCHANGE_SIZE_E;
constexpr int kConfirm = IDC_EXCHANGE_OK;

// Points of the symbol in its own axes: u along the axis from the origin,
// v to its left (negative: to its right).
class Axes {
public:
    Axes(const ads_point& origin, double angle) : origin_(origin), angle_(angle) {}

    ads_point At(double u, double v) const {
        ads_point onAxis, p;
        acutPolar(origin_, angle_, u, onAxis);
        if (v >= 0)
            acutPolar(onAxis, angle_ + 1.5708, v, p);
        else
            acutPolar(onAxis, angle_ + 4.7124, -v, p);
        return p;
    }
    /// The point length further along the axis than from.
    ads_point Along(const ads_point& from, double length) const {
        ads_point p;
        acutPolar(from, angle_, length, p);
        return p;
    }

private:
    ads_point origin_;
    double angle_;
};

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
    const double a = m_sizeA, b = m_sizeB, c = m_sizeC, d = m_sizeD, e = m_sizeE;
    const char* problem = form == 0      ? "\n必须选择冷换设备类型!"
                          : !(a > 0)     ? "\n尺寸A不应<=0!"
                          : !(b > 0)     ? "\n尺寸B不应<=0!"
                          : !(c > 0)     ? "\n尺寸C不应<=0!"
                          : !(d > 0)     ? "\n尺寸D不应<=0!"
                          : !(e > 0)     ? "\n尺寸E不应<=0!"
                          : !(a + b < c) ? "\n尺寸A+B应小于C!"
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
    SetColor("white");
    acedCommand({"-osnap", "off"});

    {
        kelda::ItemRecorder items;
        const kelda::ItemScope item(items, kelda::EquipmentItem("换热器"));
        DrawExchanger(form, insertion, acutAngle(insertion, direction));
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

    for (const double uc : {A, A + B}) {
        Line(P(uc - E / 8, 0.4 * E), P(uc - E / 8, -0.4 * E));
        Line(P(uc + E / 8, 0.4 * E), P(uc + E / 8, -0.4 * E));
        Line(P(uc - E / 8, 0.4 * E), P(uc + E / 8, 0.4 * E));
        Line(P(uc - E / 8, -0.4 * E), P(uc + E / 8, -0.4 * E));
    }

    MakeLayer("kdcenter");
    SetCurrentLayer("kdcenter");
    SetLayerLinetype("center", "kdcenter");
    Line(P(-0.1 * A, 0), P(C + 0.1 * A, 0));
    Line(P(A, 0.6 * E), P(A, -0.6 * E));
    Line(P(A + B, 0.6 * E), P(A + B, -0.6 * E));
}
