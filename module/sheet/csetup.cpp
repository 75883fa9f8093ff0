#include "csetup.h"

#include "acad/win32.h"
#include "resources/resources.h"
#include "scale_record.h"

namespace {
using namespace kelda;
constexpr int kFileButton = IDC_SETUP_FILE, kPathEdit = IDC_SETUP_PATH, kSheet = IDC_SETUP_SHEET;
constexpr int kScaleEdit = IDC_SETUP_SCALE, kConfirm = IDC_SETUP_OK;
}  // namespace

CSetup::CSetup(CWnd* parent) : CAcUiDialog(IDD, parent) {
    MapClicked(kFileButton, &CSetup::OnSelectFile);
    MapClicked(kConfirm, &CSetup::OnOK);
}

BOOL CSetup::OnInitDialog() {
    m_path = "";
    m_scale = 0.0f;
    return CAcUiDialog::OnInitDialog();
}

void CSetup::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_Control(dx, kSheet, m_cbSheet);
    DDX_Text(dx, kScaleEdit, m_scale);
}

BOOL CSetup::PreTranslateMessage(MSG* msg) {
    if (kelda::IsEnterOrEscape(*msg)) return TRUE;  // only the buttons end the dialog
    return CAcUiDialog::PreTranslateMessage(msg);
}

void CSetup::OnSelectFile() {
    CFileDialog dialog(TRUE, "dwg", nullptr, OFN_HIDEREADONLY, "dwg文件|*.dwg||", this);
    dialog.m_ofn.lpstrTitle = "请输入新文件文件名";
    if (dialog.DoModal() != IDOK) return;
    const std::string chosen = dialog.GetPathName();
    // Nothing on disk changes here. Yes only lets the new drawing take the
    // place of the existing file, which the save of a drawing made in full
    // does by renaming its finished copy over it; No withdraws the choice,
    // so that 确定 asks for a file again. The question is about the file the
    // host's save will really write.
    const std::string written = acedSavedDrawingName(chosen);
    if (FileExists(written) && ::MessageBox(GetSafeHwnd(), "文件" + written + "已经存在,是否覆盖?",
                                            "", MB_YESNO) != IDYES) {
        m_path.clear();
        SetDlgItemText(kPathEdit, "");
        return;
    }
    m_path = chosen;
    SetDlgItemText(kPathEdit, m_path);
}

void CSetup::OnOK() {
    if (!UpdateData(TRUE)) return;  // the scale is not a number: asked again
    const std::string sheet = m_cbSheet.GetWindowText();
    BeginEditorCommand();
    const char* problem = m_path.empty()    ? "文件名称不应为空!"
                          : m_scale <= 0.0f ? "比例不应<=0!"
                          : sheet.empty()   ? "图幅不应为空!"
                                            : nullptr;
    if (problem) {
        MessageBox(problem, kelda::kCheckCaption, MB_OK);
        CancelEditorCommand();
        return;
    }
    static const std::pair<const char*, const char*> kFrames[] = {
        {"A0", "a0.dwg"}, {"A1", "a1.dwg"}, {"A2", "a2.dwg"}, {"A3", "a3.dwg"}, {"A4", "a4.dwg"}};
    std::string frame = sheet;
    for (const auto& [name, file] : kFrames)
        if (sheet == name) frame = file;
    const double scale = static_cast<double>(m_scale);
    const ads_point origin{0, 0, 0};
    acedCommand({"new"});
    acedCommand({"insert", frame, origin, scale, scale, ""});
    acedCommand({"zoom", "a"});
    // The user was asked about a file already there when choosing it: the
    // host's own question is answered for them.
    if (FileExists(acedSavedDrawingName(m_path)))
        acedCommand({"save", m_path, "Y"});
    else
        acedCommand({"save", m_path});
    acedCommand({"dimscale", scale});
    SaveScaleRecord();
    CancelEditorCommand();
}

bool CSetup::SaveScaleRecord() { return kelda::SaveScaleToDrawing(static_cast<double>(m_scale)); }
