#include "cnozzledlg.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "acad/ads.h"
#include "drawing/geometry.h"
#include "drawing/layers.h"
#include "handwheel.h"
#include "resources/resources.h"
#include "routing/bores.h"
#include "takeoff/items.h"

using namespace kelda;

namespace {

constexpr int kNozzle = IDC_NOZZLE_NOZZLE, kVessel = IDC_NOZZLE_VESSEL, kBore = IDC_NOZZLE_BORE;
constexpr int kDimA = IDC_NOZZLE_DIM_A, kPressure = IDC_NOZZLE_PRESSURE, kConfirm = IDC_NOZZLE_OK;

constexpr double kQuarterTurn = 1.5708;
constexpr double kHalfTurn = 3.1416;
constexpr double kThreeQuarterTurn = 4.7124;
constexpr double kCentreLineOverhang = 1.05;  // centre lines reach past the shell

constexpr long kMaxDimA = 100000;

void ShowDataMessage(const std::string& text) { AfxMessageBox(text, MB_OK); }

void SnapsOff() { acedCommand({"-osnap", "off"}); }

}  // namespace

CNozzleDlg::CNozzleDlg(CWnd* parent) : CAcUiDialog(IDD, parent) {
    MapClicked(kNozzle, &CNozzleDlg::OnNozzleMode);
    MapClicked(kVessel, &CNozzleDlg::OnVesselMode);
    MapCommand(kBore, CBN_SELCHANGE, &CNozzleDlg::OnSelNozzleBore);
    MapCommand(kDimA, EN_CHANGE, &CNozzleDlg::OnChangeDimA);
    MapCommand(kPressure, CBN_SELCHANGE, &CNozzleDlg::OnSelFlangePressure);
    MapClicked(kConfirm, &CNozzleDlg::OnDrawNozzle);
}

void CNozzleDlg::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_Control(dx, kNozzle, m_rbNozzle);
    DDX_Control(dx, kVessel, m_rbVessel);
    DDX_Control(dx, kBore, m_cbNozzleBore);
    DDX_Control(dx, kPressure, m_cbFlangePressure);
    DDX_Text(dx, kDimA, m_dimA);
    // A of 0 or less is left to the confirm handler, whose own check names
    // it and ends the dialog; the framework refuses only a larger A.
    if (m_dimA > 0) DDV_MinMaxLong(dx, m_dimA, 0, kMaxDimA);
    DDX_Text(dx, kPressure, m_pressureText);
}

BOOL CNozzleDlg::OnInitDialog() {
    CAcUiDialog::OnInitDialog();
    for (const char* bore : kStdBores) m_cbNozzleBore.InsertString(-1, bore);
    return TRUE;
}

BOOL CNozzleDlg::PreTranslateMessage(MSG* msg) {
    if (kelda::IsEnterOrEscape(*msg)) return TRUE;  // only the buttons end the dialog
    return CAcUiDialog::PreTranslateMessage(msg);
}

bool CNozzleDlg::ReadNozzleDimRow(const std::string& pressure, const std::string& bore,
                                  DimValues& dest) {
    return kelda::ReadNozzleDimRow(DataFolder(), pressure, bore, dest, ShowDataMessage);
}

bool CNozzleDlg::IsNumericText(std::string_view token) { return kelda::IsNumericText(token); }

// ------------------------------------------------------------- enabling

void CNozzleDlg::OnNozzleMode() {
    m_cbNozzleBore.SetWindowText("");
    m_cbNozzleBore.EnableWindow(TRUE);
    GetDlgItem(kDimA)->EnableWindow(FALSE);
    m_cbFlangePressure.EnableWindow(FALSE);
}

void CNozzleDlg::OnVesselMode() {
    SetDlgItemText(kDimA, "0");
    SendCommand(kDimA, EN_CHANGE);  // a new text is a change of A, as if typed
    GetDlgItem(kDimA)->EnableWindow(TRUE);
    m_cbNozzleBore.EnableWindow(FALSE);
    m_cbFlangePressure.EnableWindow(FALSE);
}

void CNozzleDlg::OnSelNozzleBore() { GetDlgItem(kDimA)->EnableWindow(TRUE); }

void CNozzleDlg::OnChangeDimA() {
    if (m_rbNozzle.GetCheck() == BST_CHECKED) m_cbFlangePressure.EnableWindow(TRUE);
    if (m_rbVessel.GetCheck() == BST_CHECKED) GetDlgItem(kConfirm)->EnableWindow(TRUE);
}

void CNozzleDlg::OnSelFlangePressure() { GetDlgItem(kConfirm)->EnableWindow(TRUE); }

// -------------------------------------------------------------- drawing

void CNozzleDlg::OnDrawNozzle() {
    // A that cannot be read as a whole number, or lies above the range, has
    // been reported by the data exchange; the dialog stays open for it to be
    // corrected. A readable A of 0 or less reaches the check below.
    if (!UpdateData(TRUE)) return;
    if (m_dimA <= 0) {
        MessageBox("尺寸A不应<=0!", kCheckCaption, MB_OK);
        CancelEditorCommand();
        return;
    }
    if (m_rbNozzle.GetCheck() == BST_CHECKED)
        DrawNozzle();
    else
        DrawVessel();
}

namespace {

// The sizes of a nozzle's dimension row that its outline is drawn from.
struct NozzleSizes {
    double h = 0.0;  // half the nozzle pipe's outside diameter
    double flangeDia = 0.0;
    double ringThick = 0.0;
};

// Asks for the equipment outline the nozzle goes on: its centre and radius.
// False when nothing was picked or the pick is no arc or circle (said in a
// message box).
bool PickOutline(CWnd& dlg, ads_point& o, double& rho) {
    ads_name outline;
    ads_point picked;
    const int rc = acedEntSel("\n请选择设备外缘:", outline, picked);
    SnapsOff();
    if (rc != RTNORM) return false;
    if (GetArcOrCircle(outline, o, rho) != RTNORM) {
        dlg.MessageBox("选中的实体不是圆弧!", kCheckCaption, MB_OK);
        return false;
    }
    return true;
}

// Whether a nozzle with A from the centre fits on an outline of radius rho;
// a message box names what does not.
bool NozzleFits(CWnd& dlg, const NozzleSizes& n, double a, double rho) {
    if (!(a - n.ringThick > rho)) {
        dlg.MessageBox("尺寸A不应小于半径!", kCheckCaption, MB_OK);
        return false;
    }
    // A neck wider than the outline has no place on it.
    if (n.h > rho) {
        dlg.MessageBox("嘴子外径不应大于设备直径!", kCheckCaption, MB_OK);
        return false;
    }
    return true;
}

kelda::ItemData NozzleItem(const std::string& bore, const std::string& pressure) {
    kelda::ItemData nozzle = kelda::EquipmentItem("管嘴");
    nozzle.kind = kelda::ItemKind::Nozzle;
    nozzle.bore = std::atoi(bore.c_str());
    nozzle.pressure = pressure;
    nozzle.joint = 1;
    return nozzle;
}

// The neck and flange ring of a nozzle on the outline about o, toward theta,
// its flange face A from o.
void DrawNozzleOutline(const ads_point& o, double rho, double theta, double a,
                       const NozzleSizes& n) {
    const double phi = std::asin(n.h / rho);
    // Neck walls from the outline to the flange's inner face.
    const ads_point n1 = Polar(o, theta + phi, rho);
    const ads_point n2 = Polar(o, theta - phi, rho);
    const double neck = a - n.ringThick - rho;
    const ads_point e1 = Polar(n1, theta, neck);
    const ads_point e2 = Polar(n2, theta, neck);
    Line(n1, e1);
    Line(n2, e2);

    // Flange ring.
    const ads_point g1 = Polar(e1, theta + kQuarterTurn, n.flangeDia / 2 - n.h);
    const ads_point g2 = Polar(e2, theta - kQuarterTurn, n.flangeDia / 2 - n.h);
    Line(g1, g2);
    const ads_point k1 = Polar(g1, theta, n.ringThick);
    const ads_point k2 = Polar(g2, theta, n.ringThick);
    Line(g1, k1);
    Line(g2, k2);
    Line(k1, k2);
}

}  // namespace

void CNozzleDlg::DrawNozzle() {
    const std::string bore = m_cbNozzleBore.GetWindowText();
    m_pressureText = m_cbFlangePressure.GetWindowText();
    DimValues row{};
    if (!ReadNozzleDimRow(m_pressureText, bore, row)) return;  // open for correction
    const NozzleSizes sizes{row[0], row[4], row[6]};

    BeginEditorCommand();
    acedCommand({"ortho", "on"});

    ads_point o;
    double rho = 0.0;
    const double a = static_cast<double>(m_dimA);
    if (!PickOutline(*this, o, rho) || !NozzleFits(*this, sizes, a, rho)) {
        CancelEditorCommand();
        return;
    }

    ads_point direction;
    if (!AskPoint(&o, "\n请选择嘴子方向: ", direction)) {
        CancelEditorCommand();
        return;
    }
    SnapsOff();

    const double theta = acutAngle(o, direction);
    kelda::ItemRecorder items;
    std::optional<kelda::ItemScope> item(std::in_place, items, NozzleItem(bore, m_pressureText));
    DrawNozzleOutline(o, rho, theta, a, sizes);
    item.reset();
    items.Flush();

    CancelEditorCommand();
}

void CNozzleDlg::DrawVessel() {
    BeginEditorCommand();
    acedCommand({"ortho", "on"});

    ads_point centre;
    if (!AskPoint(nullptr, "\n请选择设备中心点: ", centre)) {
        CancelEditorCommand();
        return;
    }
    SnapsOff();

    const double radius = static_cast<double>(m_dimA);
    const double c = kCentreLineOverhang * radius;
    kelda::ItemRecorder items;
    std::optional<kelda::ItemScope> item(std::in_place, items, kelda::EquipmentItem("立式容器"));
    MakeLayer("kdcenter");
    SetCurrentLayer("kdcenter");
    SetLayerLinetype("CENTER", "kdcenter");
    Line(Polar(centre, 0, c), Polar(centre, kHalfTurn, c));
    Line(Polar(centre, kQuarterTurn, c), Polar(centre, kThreeQuarterTurn, c));

    MakeLayer("kdpipe");
    SetCurrentLayer("kdpipe");
    SetLayerLinetype("continuous", "kdpipe");
    acedCommand({"circle", centre, radius});
    item.reset();
    items.Flush();

    CancelEditorCommand();
}
