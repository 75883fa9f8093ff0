#include "guanjian.h"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "bores.h"
#include "data/dimfile.h"
#include "data/teefile.h"
#include "fittings.h"
#include "resources/resources.h"

namespace {

using namespace kelda;

constexpr int kOk = IDC_GUANJIAN_OK, kCancelFitting = IDC_GUANJIAN_CANCEL;
constexpr int kQuit = IDC_GUANJIAN_QUIT;
constexpr int kFittingList = IDC_GUANJIAN_FITTING, kSizeList = IDC_GUANJIAN_SIZE;
constexpr int kSizeLabel = IDC_GUANJIAN_SIZE_LABEL;
constexpr int kFlowGroup = IDC_GUANJIAN_FLOW_GROUP, kFlowSame = IDC_GUANJIAN_FLOW_SAME;
constexpr int kFlowOpposite = IDC_GUANJIAN_FLOW_OPPOSITE;
constexpr int kWheelGroup = IDC_GUANJIAN_WHEEL_GROUP, kWheelNone = IDC_GUANJIAN_WHEEL_NONE;
constexpr int kWheelLeft = IDC_GUANJIAN_WHEEL_LEFT, kWheelRight = IDC_GUANJIAN_WHEEL_RIGHT;
constexpr int kTeeGroup = IDC_GUANJIAN_TEE_GROUP;
constexpr int kTeeTypes[8] = {
    IDC_GUANJIAN_TEE_TYPE1, IDC_GUANJIAN_TEE_TYPE2, IDC_GUANJIAN_TEE_TYPE3, IDC_GUANJIAN_TEE_TYPE4,
    IDC_GUANJIAN_TEE_TYPE5, IDC_GUANJIAN_TEE_TYPE6, IDC_GUANJIAN_TEE_TYPE7, IDC_GUANJIAN_TEE_TYPE8};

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
    const kelda::FittingKind* f = kelda::FindFitting(m_fitting);
    if (!f) return;
    auto set = [this](kelda::Switch s, std::initializer_list<int> ids) {
        if (s == kelda::Switch::Keep) return;
        for (int id : ids) Enable(id, s == kelda::Switch::On);
    };
    set(f->ok, {kOk});
    set(f->flow, {kFlowGroup, kFlowSame, kFlowOpposite});
    set(f->wheel, {kWheelGroup, kWheelNone, kWheelLeft, kWheelRight});
    set(f->tee, {kTeeGroup, kTeeTypes[0], kTeeTypes[1], kTeeTypes[2], kTeeTypes[3], kTeeTypes[4],
                 kTeeTypes[5], kTeeTypes[6], kTeeTypes[7]});
    set(f->size, {kSizeList});
    // The other size of a reducer or safety valve is chosen near the bore;
    // a tee's list waits for its connection type.
    if (f->size == kelda::Switch::On) FillListA();
    if (f->secondBore)
        SetDlgItemText(kSizeLabel, "此栏输入" + std::string(f->name) + "的另外一端尺寸");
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
    const kelda::FittingKind* kind = kelda::FindFitting(fitting);
    const bool tee = kind && kind->draw == kelda::FittingDraw::Tee;
    if (tee && LookupTeeBranch(m_bore, m_otherSizeText) == 0) {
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
