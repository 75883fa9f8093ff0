// The main routing dialog, the route start and the routing loop.
#include "KeldaDlg.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bores.h"
#include "data/dimfile.h"
#include "data/takeoff_data.h"
#include "data/teefile.h"
#include "drawing/geometry.h"
#include "drawing/layers.h"
#include "fittings.h"
#include "guanjian.h"
#include "resources/resources.h"

using namespace kelda;

namespace {

constexpr int kBore = IDC_KELDA_BORE, kPressure = IDC_KELDA_PRESSURE, kColor = IDC_KELDA_COLOR;
constexpr int kStartFitting = IDC_KELDA_START_FITTING;
constexpr int kButtWeld = IDC_KELDA_BUTT_WELD, kSocket = IDC_KELDA_SOCKET;
constexpr int kSingle = IDC_KELDA_SINGLE, kDouble = IDC_KELDA_DOUBLE;
constexpr int kFlanged = IDC_KELDA_FLANGED, kSocketWeld = IDC_KELDA_SOCKET_WELD;
constexpr int kStart = IDC_KELDA_START, kScaleButton = IDC_KELDA_SCALE, kQuit = IDC_KELDA_QUIT;

void ShowDataMessage(const std::string& text) { AfxMessageBox(text, MB_OK); }

/// The bores bores.txt in the data folder lists, in its order; false when
/// the dialog's own list applies (no file, no bore in it, or a line that
/// does not read, which is named).
bool BoresOfFile(std::vector<std::string>& bores) {
    return ReadBoreList(DataFolder(), bores, ShowDataMessage) == DataRead::Read && !bores.empty();
}

// The elbows double as start fittings of the main dialog.
constexpr std::string_view kElbowDown = FittingName(FittingDraw::ElbowDown);
constexpr std::string_view kElbowUp = FittingName(FittingDraw::ElbowUp);

}  // namespace

// The routing loop's local state (V, W, P, D and the dimension rows).
struct CKeldaDlg::Route {
    ads_point V, W, P, D;
    DimRowValues row{};
    DimRowValues saved{};
    bool rowHasCapLength = false;  // the row has a column 18
    std::string boreText;
    int boreNumber = 0;
    std::string fittingName;
    int teeType = 0;
    bool started = false;
    int result = RTNORM;
    ads_point scratch;  // a strainer's centre nobody uses
    /// Column k (2 to 18) of the current row; column 2 is half the pipe OD.
    double col(int k) const { return row[static_cast<std::size_t>(k - 2)]; }
    double savedCol(int k) const { return saved[static_cast<std::size_t>(k - 2)]; }
};

CKeldaDlg::CKeldaDlg(CWnd* parent) : CAcUiDialog(IDD, parent) {
    m_startFitting = "";
    m_insertAtStart = 0;
    m_prevFlanged = 0;
    MapCommand(kBore, CBN_SELCHANGE, &CKeldaDlg::OnBoreChanged);
    MapCommand(kBore, CBN_DROPDOWN, &CKeldaDlg::OnBoreDropDown);
    MapClicked(kStart, &CKeldaDlg::OnStart);
    MapClicked(kScaleButton, &CKeldaDlg::OnScale);
    MapClicked(kQuit, &CKeldaDlg::OnQuit);
}

void CKeldaDlg::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_Control(dx, kBore, m_cbBore);
    DDX_Control(dx, kPressure, m_cbPressure);
    DDX_Control(dx, kColor, m_cbColor);
    DDX_Control(dx, kStartFitting, m_cbStartFitting);
    DDX_Control(dx, kButtWeld, m_rbButtWeld);
    DDX_Control(dx, kSocket, m_rbSocket);
    DDX_Control(dx, kSingle, m_rbSingle);
    DDX_Control(dx, kDouble, m_rbDouble);
    DDX_Control(dx, kFlanged, m_rbFlanged);
    DDX_Control(dx, kSocketWeld, m_rbSocketWeld);
    DDX_Control(dx, kStart, m_btnStart);
}

BOOL CKeldaDlg::OnInitDialog() {
    SetDialogName("AsdkAcUiSample:AsdkAcUiDialog");
    CAcUiDialog::OnInitDialog();
    RegisterHotKey(GetSafeHwnd(), 1001, MOD_ALT | MOD_CONTROL | MOD_SHIFT, 0x70);
    RegisterHotKey(GetSafeHwnd(), 1002, MOD_ALT | MOD_CONTROL | MOD_SHIFT, 0x50);
    SetWindowText(kCaption);
    if (std::vector<std::string> bores; BoresOfFile(bores))
        for (const auto& bore : bores) m_cbBore.AddString(bore);
    else
        for (std::size_t i = 10; i < 12; ++i) m_cbBore.AddString(kStdBores[i]);
    m_rbButtWeld.SetCheck(BST_CHECKED);
    m_rbSingle.SetCheck(BST_CHECKED);
    m_rbFlanged.SetCheck(BST_CHECKED);
    m_cbPressure.SetCurSel(0);
    m_cbColor.SetCurSel(5);
    return TRUE;
}

BOOL CKeldaDlg::PreTranslateMessage(MSG* msg) {
    if (kelda::IsEnterOrEscape(*msg)) return TRUE;  // only the buttons end the dialog
    return CAcUiDialog::PreTranslateMessage(msg);
}

void CKeldaDlg::OnRButtonUp(UINT flags, CPoint point) {
    MessageBox("口径里的数据不是数字!", kCheckCaption, MB_OK);
    CAcUiDialog::OnRButtonUp(flags, point);
}

void CKeldaDlg::OnBoreChanged() { m_btnStart.EnableWindow(TRUE); }

void CKeldaDlg::OnBoreDropDown() {
    m_cbBore.ResetContent();
    if (std::vector<std::string> bores; BoresOfFile(bores)) {
        for (const auto& bore : bores) m_cbBore.AddString(bore);
        return;
    }
    m_cbBore.InsertString(0, "80");
    m_cbBore.InsertString(0, "100");
}

void CKeldaDlg::OnStart() { RouteStart(); }

void CKeldaDlg::OnScale() { SetScaleFromUser(); }

void CKeldaDlg::OnQuit() { EndDialog(IDOK); }

// ------------------------------------------------------------ data files

bool CKeldaDlg::ReadDimRow(const std::string& bore, DimRowValues& dest, bool* hasColumn18) {
    return kelda::ReadDimRow(DataFolder(), m_pressure, bore, dest, ShowDataMessage, hasColumn18);
}

int CKeldaDlg::CopyDimRow(const DimRowValues& from, DimRowValues& to) {
    kelda::CopyDimRow(from, to);
    return 1;
}

bool CKeldaDlg::LookupTee(int boreA, int boreB, double& runValue, double& branchValue) {
    const TeeValues v = kelda::LookupTee(DataFolder(), boreA, boreB, ShowDataMessage);
    runValue = v.run;
    branchValue = v.branch;
    return v.ok;
}

// ------------------------------------------------------------ route start

void CKeldaDlg::RouteStart() {
    MakeLayer("kdpipe");
    MakeLayer("kdcenter");
    SetCurrentLayer("kdcenter");
    SetLayerLinetype("CENTER", "kdcenter");
    SetCurrentLayer("kdpipe");
    SetLayerColor("RED", "kdpipe");

    if (m_rbButtWeld.GetCheck() == BST_CHECKED) m_jointType = 1;
    if (m_rbSocket.GetCheck() == BST_CHECKED) m_jointType = 2;
    if (m_rbSingle.GetCheck() == BST_CHECKED) m_lineType = 1;
    if (m_rbDouble.GetCheck() == BST_CHECKED) m_lineType = 2;
    if (m_rbFlanged.GetCheck() == BST_CHECKED) m_valveJoint = 1;
    if (m_rbSocketWeld.GetCheck() == BST_CHECKED) m_valveJoint = 2;

    m_pressure = m_cbPressure.GetWindowText();
    m_startFitting = m_cbStartFitting.GetWindowText();

    static const char* const kColors[] = {"红色(1号色)", "黄色(2号色)", "绿色(3号色)",
                                          "青色(4号色)", "蓝色(5号色)", "紫色(6号色)",
                                          "白色(7号色)", "灰色(8号色)"};
    const std::string colorText = m_cbColor.GetWindowText();
    for (int i = 0; i < 8; ++i)
        if (colorText == kColors[i]) m_color = std::to_string(i + 1);

    acedCommand({"-osnap", "off"});
    ReadScaleRecord();
    RunRoutingLoop();
}

// ------------------------------------------------------------ routing loop

namespace {

void SnapOff() { acedCommand({"-osnap", "off"}); }

/// A bend by the angle it turns the route through: "90度弯头", "45度弯头" ...
std::string BendName(double arriving, double leaving) {
    double turn = std::fabs(arriving - leaving) * 180.0 / 3.14159265358979;
    if (turn > 180.0) turn = 360.0 - turn;
    const long degrees = std::lround(180.0 - turn);
    return std::to_string(degrees) + "度弯头";
}

}  // namespace

void CKeldaDlg::CloseRoute() {
    m_takeoff.Items().Flush();
    SetCurrentLayer("kdpipe");
    SetColor("7");
    CancelEditorCommand();
}

void CKeldaDlg::RunRoutingLoop() {
    Route r;
    m_takeoff.BeginRoute();
    m_runAngle = 0;
    m_lastElbow = 0;
    m_turnDone = 0;
    r.V = ads_point{0, 0, 0};
    r.started = false;

    m_cbBore.Convert();
    r.boreText = m_cbBore.GetWindowText();
    r.boreNumber = std::atoi(r.boreText.c_str());
    if (!ReadDimRow(r.boreText, r.row, &r.rowHasCapLength)) return;  // the dialog stays open
    m_takeoff.SetBore(r.col(2), r.boreNumber);

    BeginEditorCommand();
    acedCommand({"ortho", "on"});
    r.result = RTNORM;
    if (m_startFitting == kElbowDown) m_lastElbow = 1;
    if (m_startFitting == kElbowUp) m_lastElbow = 4;

    if (acedGetPoint(nullptr, "\n请选择起点: ", r.V) != RTNORM) {
        CloseRoute();
        return;
    }
    SnapOff();
    m_curPt = r.V;

    bool prompt = true;  // false: dispatch a result a fitting's own prompt gave
    for (;;) {
        if (prompt) {
            if (r.result != RTNORM) {
                CloseRoute();
                return;
            }
            m_atCurrent = 0;
            r.result = acedGetPoint(&r.V, "\n请选择下一管件(右键选择管件)或下一点: ", r.P);
            if (r.result == RTCAN) {
                CloseRoute();
                return;
            }
            SnapOff();
        }
        prompt = true;

        if (r.result == RTNONE) {
            switch (RequestFitting(r)) {
                case FittingRequest::Quit:
                    CloseRoute();
                    return;
                case FittingRequest::Cancelled:
                    continue;  // nothing drawn; back to the next-point prompt
                case FittingRequest::Chosen:
                    break;
            }
            if (!AskInsertionPoint(r)) return;
            m_runAngle = acutAngle(r.V, r.P);
            m_takeoff.SetHeading(m_runAngle);
            if (m_turnDone == 0) {
                if (r.started)
                    CompleteTurnForFitting(r);
                else
                    DrawStartFitting(r, true);
            }
            m_takeoff.Items().EndPending();
            if (!InsertFitting(r)) return;
            prompt = false;  // dispatch the result of the fitting's next-point prompt
            continue;
        }

        if (!DrawLegAndTurn(r)) return;
    }
}

// ------------------------------------------------------ fitting request

CKeldaDlg::FittingRequest CKeldaDlg::RequestFitting(Route& r) {
    std::string name, otherSize;
    int teeType = 0;
    {
        CGuanjian dialog(r.boreNumber, CWnd::FromHandle(adsw_acadMainWnd()));
        dialog.DoModal();
        name = dialog.m_fitting;
        otherSize = dialog.m_otherSizeText;
        teeType = dialog.m_teeType;
        if (name != "退出" && name != "取消") {
            m_flowDir = dialog.m_flowDir;
            m_handwheel = dialog.m_handwheel;
        }
    }
    if (name == "退出") return FittingRequest::Quit;
    r.fittingName = name;
    if (name == "取消") {
        r.result = RTNORM;
        r.fittingName.clear();
        return FittingRequest::Cancelled;
    }
    if (const FittingKind* f = FindFitting(name)) {
        if (f->secondBore) r.boreText = otherSize;
        if (f->draw == FittingDraw::Tee) r.teeType = teeType;
    }
    return FittingRequest::Chosen;
}

bool CKeldaDlg::AskInsertionPoint(Route& r) {
    r.result = acedGetPoint(&r.V, "\n请请选择管件插入点: ", r.P);
    if (r.result == RTCAN) {
        CloseRoute();
        return false;
    }
    SnapOff();
    if (r.result != RTNONE) return true;

    // Enter: the fitting goes at the current point, in a direction asked
    // for when the last turn is still open.
    m_atCurrent = 1;
    if (m_turnDone == 0 && m_lastElbow != 3) {
        if (!AskPoint(&r.V, "\n请选择管道走向: ", r.P)) {
            CloseRoute();
            return false;
        }
        SnapOff();
        const double dir = acutAngle(r.V, r.P);
        if (r.started && m_lastElbow == 1) {
            m_curPt = Polar(r.V, dir, r.col(2));
        } else if (!r.started && m_lastElbow == 1) {
            m_curPt = r.V;
        } else if (m_lastElbow == 4) {
            m_curPt = Polar(r.V, dir, r.col(5));
        } else if (!r.started) {
            m_curPt = r.V;
            m_insertAtStart = 1;
        }
    }
    m_runAngle = acutAngle(r.V, r.P);
    if (m_lastElbow == 1 || m_lastElbow == 2) {
        r.P = Polar(r.V, m_runAngle, r.col(3));
    } else if (m_lastElbow == 4) {
        r.P = Polar(r.V, m_runAngle, r.col(5));
    } else if (m_startFitting == kStartFlange) {
        r.P = Polar(r.V, m_runAngle, r.col(7));
    } else if (acutDistance(m_curPt, r.V) >= 0.001) {
        r.P = m_curPt;
    }
    return true;
}

// ------------------------------------------------------------ legs and turns

bool CKeldaDlg::DrawLegAndTurn(Route& r) {
    // A picked point: the leg from V to P.
    m_takeoff.SetHeading(acutAngle(r.V, r.P));
    if (m_turnDone == 0) CompleteTurnForLeg(r);
    m_takeoff.Items().EndPending();
    if (!r.started) DrawStartFitting(r, false);

    if (m_prevFlanged == 1) {
        ads_point q = Polar(m_curPt, acutAngle(r.V, r.P), r.col(7));
        DrawFlange(q, r.col(2), r.col(6), r.col(7), r.col(8), r.col(9) / 2,
                   acutAngle(r.V, m_curPt) + 3.1416);
        m_curPt = Polar(m_curPt, acutAngle(r.V, r.P), r.col(7));
        m_prevFlanged = 0;
    }
    const double legDir = acutAngle(r.V, r.P);
    if (!SameDirection(legDir, acutAngle(m_curPt, r.P))) {
        r.P = Polar(m_curPt, legDir, r.col(3));  // behind C or off the leg
    } else if (acutDistance(m_curPt, r.P) < r.col(3)) {
        r.P = Polar(m_curPt, legDir, r.col(3));  // room for the elbow
    }
    const ads_point elbowStart = Polar(r.P, acutAngle(r.P, r.V), r.col(3));
    if (acutDistance(elbowStart, m_curPt) > 0) DrawPipeRun(m_curPt, elbowStart, r.col(2));

    // The turn at P, from the direction of the next leg.
    if (!AskPoint(&r.P, "\n请选择方向: ", r.D)) {
        CloseRoute();
        return false;
    }
    r.result = RTNORM;
    SnapOff();
    ClassifyTurn(r);
    r.W = r.V;
    r.V = r.P;
    r.started = true;
    return true;
}

void CKeldaDlg::ClassifyTurn(Route& r) {
    const double alpha = acutAngle(r.V, r.P);
    const double beta = acutAngle(r.P, r.D);
    const double gamma = acutAngle(r.P, r.V);
    const double c2 = r.col(2), c3 = r.col(3);
    if (SameDirection(beta, alpha)) {
        // Straight on: the pipe turns down at P; the elbow is done with
        // the next leg.
        m_takeoff.Items().BeginPending(
            RouteItem(ItemSettings(), ItemKind::Elbow, "90度弯头", r.boreNumber));
        DrawPipeRun(r.P, Polar(r.P, gamma, c3), c2);
        DrawDownTurnMark(Polar(r.P, alpha + 2.355, c2), Polar(r.P, alpha, c2),
                         Polar(r.P, alpha - 2.355, c2), r.P, c2, alpha);
        DrawJointMark(c2, Polar(r.P, gamma, c3), gamma);
        m_lastElbow = 1;
        m_turnDone = 0;
    } else if (SameDirection(beta, gamma)) {
        // Back: the pipe turns up at P; drawn once the next leg is known.
        m_takeoff.Items().BeginPending(
            RouteItem(ItemSettings(), ItemKind::Elbow, "90度弯头", r.boreNumber));
        m_turnDone = 0;
        DrawJointMark(c2, Polar(r.P, gamma, c3), gamma);
        m_lastElbow = 2;
        m_curPt = r.P;
    } else {
        // A bend in the drawing plane toward D.
        const ItemScope bend(m_takeoff.Items(), RouteItem(ItemSettings(), ItemKind::Elbow,
                                                          BendName(gamma, beta), r.boreNumber));
        m_curPt = Polar(r.P, beta, c3);
        const ads_point b1 = Polar(r.P, gamma, c3);
        DrawJointMark(c2, b1, gamma);
        const ads_point b2 = Polar(r.P, beta, c3);
        DrawJointMark(c2, b2, beta);
        const double h = std::abs(gamma - beta) / 2;
        const double t = c3 / std::cos(h) - std::tan(h) * c3;
        const ads_point mid = Polar(r.P, (gamma + beta) / 2, t);
        DrawBend(b1, mid, b2, gamma, beta, c2);
        m_lastElbow = 3;
    }
}

// ------------------------------------------------------ turn completion

// A turn up whose symbol is drawn already: the next leg begins col 5 from V.
void CKeldaDlg::CompleteTurnUpDrawn(Route& r, double alpha) {
    const double c2 = r.col(2);
    const ads_point b = Polar(r.V, alpha, r.col(5));
    const ads_point a = Polar(r.V, alpha, c2);
    DrawJointMark(c2, b, alpha);
    DrawPipeRun(b, a, c2);
    m_turnDone = 1;
    m_curPt = b;
}

void CKeldaDlg::CompleteTurnForLeg(Route& r) {
    const double alpha = acutAngle(r.V, r.P);
    const double c2 = r.col(2), c3 = r.col(3);
    switch (m_lastElbow) {
        case 4:
            CompleteTurnUpDrawn(r, alpha);
            break;
        case 2: {
            const double beta = acutAngle(r.V, r.W);
            const ads_point s = Polar(r.V, beta, c3);
            const ads_point a = m_lineType == 2 ? r.V : Polar(r.V, beta, c2);
            const bool upElbow = r.fittingName == kElbowUp;
            if (!upElbow) DrawPipeRun(s, a, c2);
            m_turnDone = 0;
            const double back = acutAngle(r.P, r.V);
            DrawDownTurnMark(Polar(r.V, alpha + 0.785, c2), Polar(r.V, back, c2),
                             Polar(r.V, alpha - 0.785, c2), r.V, c2, back);
            DrawJointMark(c2, Polar(r.V, alpha, c3), alpha);
            if (upElbow) {
                m_curPt = Polar(r.V, alpha, c2);
                r.fittingName.clear();
            }
            break;
        }
        case 1:
            if (m_startFitting != kElbowDown) {
                const ads_point j = Polar(r.V, alpha, c3);
                DrawJointMark(c2, j, alpha);
                m_turnDone = 0;
                const ads_point a = m_lineType == 2 ? r.V : Polar(r.V, alpha, c2);
                m_curPt = j;
                DrawPipeRun(a, m_curPt, c2);
            }
            break;
        case 3:
            DrawJointMark(c2, Polar(r.V, alpha, c3), alpha);
            m_turnDone = 0;
            break;
        default:
            break;
    }
}

void CKeldaDlg::CompleteTurnForFitting(Route& r) {
    const double alpha = acutAngle(r.V, r.P);
    const double c2 = r.col(2), c3 = r.col(3);
    switch (m_lastElbow) {
        case 4:
            CompleteTurnUpDrawn(r, alpha);
            break;
        case 2: {
            const double beta = acutAngle(r.V, r.W);
            const ads_point s = Polar(r.V, beta, c3);
            DrawJointMark(c2, s, beta);
            DrawPipeRun(s, Polar(r.V, beta, c2), c2);
            m_turnDone = 0;
            const ads_point j = Polar(r.V, alpha, c3);
            DrawJointMark(c2, j, alpha);
            DrawPipeRun(r.V, j, c2);
            m_curPt = j;
            DrawDownTurnMark(Polar(r.V, alpha + 0.785, c2), Polar(r.V, acutAngle(r.P, r.V), c2),
                             Polar(r.V, alpha - 0.785, c2), r.V, c2, alpha);
            break;
        }
        case 1: {
            const ads_point j = Polar(r.V, alpha, c3);
            m_curPt = j;
            DrawJointMark(c2, j, alpha);
            DrawPipeRun(Polar(r.V, alpha, c2), j, c2);
            m_turnDone = 0;
            break;
        }
        case 3:
            m_curPt = Polar(r.V, alpha, c3);
            m_turnDone = 0;
            break;
        default:
            break;
    }
}

void CKeldaDlg::DrawStartFitting(Route& r, bool forFitting) {
    const double alpha = acutAngle(r.V, r.P);
    if (m_startFitting == kStartFlange) {
        ads_point f = Polar(r.V, alpha, r.col(7));
        m_curPt = f;
        const double back = forFitting ? acutAngle(r.P, r.V) : acutAngle(r.P, f);
        DrawFlange(f, r.col(2), r.col(6), r.col(7), r.col(8), r.col(9) / 2, back);
    } else if (m_startFitting == kElbowDown) {
        DrawStartElbowDown(Polar(r.V, alpha, r.col(3)), r.col(2), r.col(3), r.V, alpha);
    } else if (m_startFitting == kElbowUp) {
        DrawStartElbowUp(Polar(r.V, alpha, r.col(5)), r.col(2), r.V);
    }
    m_startFitting.clear();
}

// ------------------------------------------------------ fitting insertion

bool CKeldaDlg::InsertFitting(Route& r) {
    // A name no row has draws nothing and the route goes on.
    static constexpr FittingKind kUnknown{};
    const FittingKind* found = FindFitting(r.fittingName);
    const FittingKind& fitting = found ? *found : kUnknown;
    const double alpha = PlaceFitting(r, fitting);

    // Reducers, tees and safety valves change to the other end's bore.
    const int runBore = r.boreNumber;
    if (fitting.secondBore && !ReadSecondBoreRow(r)) return false;
    const int otherBore = std::atoi(r.boreText.c_str());
    if (fitting.secondBore) m_takeoff.SetBores(r.savedCol(2), runBore, r.col(2), otherBore);
    const int result = RecordAndDrawFitting(r, fitting, alpha, runBore, otherBore);
    if (fitting.endsRoute || result == 0) {
        CloseRoute();
        return false;
    }
    return AskPastFitting(r, fitting, runBore, result);
}

double CKeldaDlg::PlaceFitting(Route& r, const FittingKind& fitting) {
    double alpha = acutAngle(r.V, r.P);
    if (m_insertAtStart == 1) {
        r.P = m_curPt;
        m_insertAtStart = 0;
    }
    // An in-line fitting picked off the leg goes at the current point and
    // lies along the leg there, not toward the pick. (C lies off V whenever
    // the two directions differ, so the leg's direction is defined.)
    const bool offLeg = fitting.inLine && OffRun(acutAngle(r.V, r.P), acutAngle(m_curPt, r.P));
    if (offLeg) alpha = acutAngle(r.V, m_curPt);
    m_takeoff.SetHeading(alpha);
    // A fitting after a flanged outlet either bolts to it or gets a mating flange.
    if (m_prevFlanged == 1 && (m_atCurrent == 0 || !fitting.boltsDirectly)) {
        ads_point f = Polar(m_curPt, alpha, r.col(7));
        DrawFlange(f, r.col(2), r.col(6), r.col(7), r.col(8), r.col(9) / 2, alpha + 3.1416);
        m_prevFlanged = 0;
        m_curPt = Polar(m_curPt, alpha, r.col(7));
    }
    if (offLeg) {
        r.P = m_curPt;
        m_runAngle = alpha;
        m_atCurrent = 1;  // no run up to it
    }
    return alpha;
}

bool CKeldaDlg::ReadSecondBoreRow(Route& r) {
    CopyDimRow(r.row, r.saved);
    if (!ReadDimRow(r.boreText, r.row, &r.rowHasCapLength)) {
        CloseRoute();
        return false;
    }
    return true;
}

int CKeldaDlg::RecordAndDrawFitting(Route& r, const FittingKind& fitting, double alpha, int runBore,
                                    int otherBore) {
    // A flanged valve or strainer put straight onto the flanged outlet
    // before it bolts to it: a joint of its own, with no flange drawn.
    const bool boltsToOutlet =
        m_prevFlanged == 1 && m_valveJoint == 1 &&
        (fitting.draw == FittingDraw::Valve || fitting.draw == FittingDraw::Strainer);
    std::optional<ItemScope> item;
    if (fitting.draw != FittingDraw::None) {
        const ItemKind kind = KindOfFitting(fitting.draw);
        ItemData made = RouteItem(ItemSettings(), kind,
                                  kind == ItemKind::Elbow ? "90度弯头" : std::string(fitting.name),
                                  runBore, fitting.secondBore ? otherBore : 0);
        if (boltsToOutlet) made.flangedJoints = 1;
        item.emplace(m_takeoff.Items(), std::move(made));
    }
    return DrawFitting(r, fitting, alpha, runBore, otherBore);
}

bool CKeldaDlg::AskPastFitting(Route& r, const FittingKind& fitting, int runBore, int result) {
    const bool tee = fitting.draw == FittingDraw::Tee;
    const double delta = acutAngle(r.V, r.P);
    if (tee) {
        r.V = r.P;
        m_turnDone = 1;
    }

    r.result = acedGetPoint(&r.V, "\n请选择下一管件(右键选择管件)或下一点: ", r.P);
    SnapOff();
    if (r.result == RTCAN) {
        CloseRoute();
        return false;
    }
    // Straight on through a tee's run: back to the run's bore.
    if (tee && r.teeType >= 1 && r.teeType <= 5 && acutAngle(r.V, r.P) == delta) {
        r.boreText = std::to_string(runBore);
        if (!ReadDimRow(r.boreText, r.row, &r.rowHasCapLength)) {
            CloseRoute();
            return false;
        }
    }
    r.boreNumber = std::atoi(r.boreText.c_str());
    m_takeoff.SetBore(r.col(2), r.boreNumber);
    const bool safetyOutlet = fitting.draw == FittingDraw::SafetyValve && result == 1;
    m_turnDone = (fitting.elbow || safetyOutlet) ? 0 : 1;
    r.started = true;
    m_atCurrent = 0;
    return true;
}

// Draws the fitting at r.P (or where it goes along the run); returns 0 when
// the drawing ended the route, the safety valve's outlet kind for a safety
// valve, 1 otherwise.
int CKeldaDlg::DrawFitting(Route& r, const FittingKind& fitting, double alpha, int runBore,
                           int otherBore) {
    auto c = [&r](int k) { return r.col(k); };
    auto sc = [&r](int k) { return r.savedCol(k); };
    const int len = fitting.dimColumn;
    ads_point q = r.P;
    const double dirVP = acutAngle(r.V, r.P);
    int result = 1;
    switch (fitting.draw) {
        case FittingDraw::None:
            break;
        case FittingDraw::Valve:
            DrawValve(q, m_curPt, c(2), c(6), c(7), c(8), c(9) / 2, c(len), alpha, fitting.kind);
            break;
        case FittingDraw::SafetyValve:
            // Pipe sizes from the smaller bore's row, flange sizes from the larger's.
            if (runBore < otherBore)
                result = DrawSafetyValve(q, m_curPt, sc(2), c(6), c(7), c(8), c(9) / 2, c(len),
                                         alpha, r.V, sc(3), 1);
            else if (runBore == otherBore)
                result = DrawSafetyValve(q, m_curPt, sc(2), c(6), c(7), c(8), c(9) / 2, c(len),
                                         alpha, r.V, sc(3), 2);
            else
                result = DrawSafetyValve(q, m_curPt, c(2), sc(6), sc(7), sc(8), sc(9) / 2, sc(len),
                                         alpha, r.V, c(3), 3);
            break;
        case FittingDraw::ElbowUp:
            DrawElbowUp(q, c(2), c(len), r.V, dirVP);
            break;
        case FittingDraw::ElbowDown:
            DrawElbowDown(q, c(2), c(len), r.V, dirVP);
            break;
        case FittingDraw::ElbowHorizontal:
            result = DrawElbowHorizontal(q, c(2), c(len), r.V, dirVP);
            break;
        case FittingDraw::RouteEnd:
            DrawRouteEnd(q, m_curPt, c(2));
            break;
        case FittingDraw::Strainer:
            // The side-outlet strainer hands the route on from its middle.
            result = DrawStrainer(q, m_curPt, c(2), c(6), c(7), c(8), c(9) / 2, c(len), alpha,
                                  fitting.kind, fitting.kind == 3 ? r.V : r.scratch);
            break;
        case FittingDraw::Cap:
            // A row without a cap length gives a cap about half its diameter long.
            DrawPipeCap(q, c(2), r.rowHasCapLength ? c(len) : c(2), alpha);
            break;
        case FittingDraw::BreakLine:
            result = DrawBreakLine(q, c(2), alpha, r.V);
            break;
        case FittingDraw::Tee:
            DrawTee(c(2), runBore, otherBore, r.P, r.teeType,
                    runBore >= otherBore ? c(len) : sc(len));
            break;
        case FittingDraw::Reducer: {
            double dir = alpha;
            if (OffRun(acutAngle(r.V, r.P), acutAngle(m_curPt, r.P))) {
                // Off the run: the reducer goes at the current point, and lies
                // along the leg there like its outline, not toward the pick.
                r.P = m_curPt;
                dir = acutAngle(r.V, r.P);
            } else if (m_atCurrent != 1) {
                DrawPipeRun(m_curPt, r.P, sc(2));
            }
            DrawJointMark(sc(2), r.P, dir);
            const double length = otherBore >= runBore ? c(len) : sc(len);
            DrawReducer(r.V, r.P, sc(2), c(2), length);
            m_curPt = Polar(r.P, dir, length);
            DrawJointMark(c(2), m_curPt, dir);
            break;
        }
    }
    return result;
}
