#include "guanjian.h"

#include <cstdlib>
#include <string_view>

#include "bores.h"
#include "data/dimfile.h"
#include "data/teefile.h"
#include "resources/resources.h"

namespace {

constexpr int kOk = 17004, kCancelFitting = 17059, kQuit = 17058;
constexpr int kFittingList = 17003, kSizeList = 17011, kSizeLabel = 17012;
constexpr int kFlowGroup = 17035, kFlowSame = 17033, kFlowOpposite = 17034;
constexpr int kWheelGroup = 17057, kWheelNone = 17054, kWheelLeft = 17055, kWheelRight = 17056;
constexpr int kTeeGroup = 17046;
constexpr int kTeeTypes[8] = {17036, 17037, 17038, 17039, 17040, 17041, 17042, 17045};

}  // namespace

CGuanjian::CGuanjian(int bore, CWnd* parent) : CAcUiDialog(IDD, parent), m_bore(bore) {
    MapCommand(kFittingList, CBN_SELCHANGE, &CGuanjian::OnFittingChanged);
    for (int i = 0; i < 5; ++i) MapClicked(kTeeTypes[i], &CGuanjian::OnRunTeeType);
    for (int i = 5; i < 8; ++i) MapClicked(kTeeTypes[i], &CGuanjian::OnBranchTeeType);
    MapCommand(kSizeList, CBN_DROPDOWN, &CGuanjian::OnSizeDropDown);
    MapCommand(kSizeList, CBN_SELCHANGE, &CGuanjian::OnSizeChanged);
    for (int id : {kFlowSame, kFlowOpposite, kWheelNone, kWheelLeft, kWheelRight})
        MapClicked(id, &CGuanjian::OnOptionClicked);
    MapClicked(kOk, &CGuanjian::OnConfirm);
    MapClicked(kQuit, &CGuanjian::OnQuit);
    MapClicked(kCancelFitting, &CGuanjian::OnCancelFitting);
}

void CGuanjian::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_Control(dx, kFittingList, m_cbFitting);
    DDX_Control(dx, kSizeList, m_cbOtherSize);
}

BOOL CGuanjian::OnInitDialog() {
    CAcUiDialog::OnInitDialog();
    CheckDlgButton(kWheelNone, BST_CHECKED);
    return TRUE;
}

BOOL CGuanjian::PreTranslateMessage(MSG* msg) {
    if (kelda::IsEnterOrEscape(*msg)) return TRUE;  // only the buttons end the dialog
    return CAcUiDialog::PreTranslateMessage(msg);
}

void CGuanjian::Enable(int id, bool enable) {
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable ? TRUE : FALSE);
}

void CGuanjian::OnFittingChanged() {
    m_fitting = m_cbFitting.GetWindowText();
    const std::string& f = m_fitting;
    auto flow = [&](bool e) {
        for (int id : {kFlowGroup, kFlowSame, kFlowOpposite}) Enable(id, e);
    };
    auto wheel = [&](bool e) {
        for (int id : {kWheelGroup, kWheelNone, kWheelLeft, kWheelRight}) Enable(id, e);
    };
    auto tee = [&](bool e) {
        Enable(kTeeGroup, e);
        for (int id : kTeeTypes) Enable(id, e);
    };
    auto size = [&](bool e) { Enable(kSizeList, e); };

    if (f == "闸阀" || f == "截止阀" || f == "蝶阀" || f == "球阀") {
        Enable(kOk, true);
        flow(false);
        wheel(true);
        tee(false);
        size(false);
    } else if (f == "止回阀") {
        Enable(kOk, false);
        flow(true);
        tee(false);
        size(false);
    } else if (f == "过滤器(Y型)") {
        Enable(kOk, false);
        flow(true);
        wheel(false);
        tee(false);
        size(false);
    } else if (f == "过滤器(三通直流型)" || f == "过滤器(三通侧流型)" || f == "90度弯头(朝下)" ||
               f == "90度弯头(朝上)" || f == "90度弯头(水平)" || f == "管帽" || f == "断开线" ||
               f == "终点") {
        Enable(kOk, true);
        flow(false);
        wheel(false);
        tee(false);
        size(false);
    } else if (f == "大小头") {
        Enable(kOk, false);
        flow(false);
        wheel(false);
        tee(false);
        size(true);
        FillListA();
        SetDlgItemText(kSizeLabel, "此栏输入大小头的另外一端尺寸");
    } else if (f == "三通") {
        Enable(kOk, false);
        flow(false);
        wheel(false);
        tee(true);
        size(false);
        SetDlgItemText(kSizeLabel, "此栏输入三通的另外一端尺寸");
    } else if (f == "安全阀") {
        Enable(kOk, false);
        flow(false);
        wheel(false);
        tee(false);
        size(true);
        FillListA();
        SetDlgItemText(kSizeLabel, "此栏输入安全阀的另外一端尺寸");
    }
}

void CGuanjian::FillListA() {
    m_cbOtherSize.ResetContent();
    const int pos = StdBoreIndex(std::to_string(m_bore));
    if (pos < 0) return;
    const int start = pos - 4 < 0 ? 0 : pos - 4;
    for (int i = start; i < start + 9 && i < static_cast<int>(kStdBores.size()); ++i)
        m_cbOtherSize.InsertString(0, kStdBores[static_cast<std::size_t>(i)]);
}

void CGuanjian::FillListB() {
    m_cbOtherSize.ResetContent();
    const int pos = StdBoreIndex(std::to_string(m_bore));
    if (pos < 0) return;
    if (pos > 0) m_cbOtherSize.AddString(kStdBores[static_cast<std::size_t>(pos - 1)]);
    m_cbOtherSize.AddString(kStdBores[static_cast<std::size_t>(pos)]);
}

void CGuanjian::FillListC() {
    m_cbOtherSize.ResetContent();
    const int pos = StdBoreIndex(std::to_string(m_bore));
    if (pos < 0) return;
    for (int i = pos; i < pos + 5 && i < static_cast<int>(kStdBores.size()); ++i)
        m_cbOtherSize.AddString(kStdBores[static_cast<std::size_t>(i)]);
}

void CGuanjian::OnRunTeeType() {
    Enable(kSizeList, true);
    FillListB();
    Enable(kOk, false);
}

void CGuanjian::OnBranchTeeType() {
    Enable(kSizeList, true);
    FillListC();
    Enable(kOk, false);
}

void CGuanjian::OnSizeDropDown() {
    m_cbOtherSize.ResetContent();
    m_cbOtherSize.InsertString(0, "80");
    m_cbOtherSize.InsertString(0, "100");
}

void CGuanjian::OnSizeChanged() {
    if (!m_cbOtherSize.GetWindowText().empty()) Enable(kOk, true);
}

void CGuanjian::OnOptionClicked() { Enable(kOk, true); }

double CGuanjian::LookupTeeBranch(int bore, const std::string& otherSizeText) {
    return kelda::LookupTeeBranch(kelda::DataFolder(), bore, otherSizeText,
                                  [](const std::string& text) { AfxMessageBox(text, MB_OK); });
}

void CGuanjian::OnConfirm() {
    m_cbOtherSize.Convert();
    m_otherSizeText = m_cbOtherSize.GetWindowText();
    m_otherSize = std::atoi(m_otherSizeText.c_str());
    const std::string fitting = m_cbFitting.GetWindowText();
    if (fitting == "三通" && LookupTeeBranch(m_bore, m_otherSizeText) == 0) {
        MessageBox("没有你所选择管件的数据!", kelda::kCheckCaption, MB_OK);
        return;
    }
    m_fitting = fitting;
    for (int i = 0; i < 8; ++i)
        if (IsDlgButtonChecked(kTeeTypes[i]) == BST_CHECKED) m_teeType = i + 1;
    if (IsDlgButtonChecked(kFlowSame) == BST_CHECKED) m_flowDir = 1;
    if (IsDlgButtonChecked(kFlowOpposite) == BST_CHECKED) m_flowDir = 2;
    if (IsDlgButtonChecked(kWheelNone) == BST_CHECKED) m_handwheel = 1;
    if (IsDlgButtonChecked(kWheelLeft) == BST_CHECKED) m_handwheel = 2;
    if (IsDlgButtonChecked(kWheelRight) == BST_CHECKED) m_handwheel = 3;
    EndDialog(IDOK);
}

void CGuanjian::OnQuit() {
    m_fitting = "退出";
    EndDialog(IDCANCEL);
}

void CGuanjian::OnCancelFitting() {
    m_fitting = "取消";
    EndDialog(IDCANCEL);
}
