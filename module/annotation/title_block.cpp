// biaotilan: the sheet's title block filled from a small dialog, each
// value centred in its cell; a second run replaces what the first placed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>

#include "acad/acui.h"
#include "annotation.h"
#include "notes.h"
#include "resources/resources.h"
#include "sheet/sheet_frames.h"

namespace kelda {

namespace {

namespace fr = frames;

/// A field of the dialog and the cell its value goes in: the centre of
/// the cell on the frame (millimetres from the title block's lower left
/// corner) and its width.
struct Field {
    const char* name;
    int control;
    double x, y, width, height;
};
constexpr double kRow = fr::kRowHeight;
constexpr double kPeopleX = (fr::kColumnEdges[1] + fr::kColumnEdges[2]) / 2;
constexpr double kPeopleW = fr::kColumnEdges[2] - fr::kColumnEdges[1];
constexpr double kDataX = (fr::kColumnEdges[3] + fr::kColumnEdges[4]) / 2;
constexpr double kDataW = fr::kColumnEdges[4] - fr::kColumnEdges[3];
constexpr double kTitleX = (fr::kColumnEdges[4] + fr::kBlockWidth) / 2;
constexpr double kTitleW = fr::kBlockWidth - fr::kColumnEdges[4];
// The drawing's name under the frame's title, between it and the bottom.
constexpr double kNameHeight = 5;
constexpr double kNameY = (fr::kBlockHeight / 2 - fr::kTitleTextHeight / 2) / 2;
constexpr Field kFields[] = {
    {"图名", IDC_TITLEBLOCK_TITLE, kTitleX, kNameY, kTitleW, kNameHeight},
    {"图号", IDC_TITLEBLOCK_NUMBER, kDataX, kRow * 2.5, kDataW, fr::kCellTextHeight},
    {"设计", IDC_TITLEBLOCK_DESIGN, kPeopleX, kRow * 2.5, kPeopleW, fr::kCellTextHeight},
    {"制图", IDC_TITLEBLOCK_DRAWN, kPeopleX, kRow * 3.5, kPeopleW, fr::kCellTextHeight},
    {"校核", IDC_TITLEBLOCK_CHECKED, kPeopleX, kRow * 1.5, kPeopleW, fr::kCellTextHeight},
    {"审核", IDC_TITLEBLOCK_APPROVED, kPeopleX, kRow * 0.5, kPeopleW, fr::kCellTextHeight},
    {"日期", IDC_TITLEBLOCK_DATE, kDataX, kRow * 1.5, kDataW, fr::kCellTextHeight},
    {"比例", IDC_TITLEBLOCK_SCALE, kDataX, kRow * 3.5, kDataW, fr::kCellTextHeight},
};
constexpr std::size_t kFieldCount = std::size(kFields);

/// The text's height: the cell's, or less where the text would not fit
/// its cell with a millimetre either side (Chinese characters a square,
/// other characters 0.8 of the height wide).
double FittedHeight(const std::string& text, double height, double width) {
    double ems = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80)
            ems += 0.8;
        else if (c >= 0xC0)
            ems += 1.0;  // the first byte of a character beyond ASCII
    }
    if (ems <= 0) return height;
    return std::min(height, (width - 2) / ems);
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string ScaleText(double scale) {
    char text[64];
    std::snprintf(text, sizeof text, "1:%g", scale);
    return text;
}

/// The sheet frame in the drawing: its sheet, insertion point and scale.
struct Frame {
    const fr::Sheet* sheet = nullptr;
    ads_point at;
    double scale = 1.0;
};
std::optional<Frame> FindFrame() {
    std::optional<Frame> found;
    ads_name e;
    for (int rc = acdbEntNext(nullptr, e); rc == RTNORM; rc = acdbEntNext(&e, e)) {
        resbuf* data = acdbEntGet(e);
        Frame f;
        bool insert = false;
        for (const resbuf* rb = data; rb; rb = rb->rbnext) {
            if (rb->restype == 0) insert = rb->resval.rstring == "INSERT";
            if (rb->restype == 2) f.sheet = fr::FindSheet(rb->resval.rstring);
            if (rb->restype == 10) f.at = rb->resval.rpoint;
            if (rb->restype == 41) f.scale = rb->resval.rreal;
        }
        acutRelRb(data);
        if (insert && f.sheet && f.scale > 0 && std::isfinite(f.scale)) found = f;  // the last
    }
    return found;
}

}  // namespace

/// The dialog of the title block's values.
class CTitleBlockDlg : public CAcUiDialog {
public:
    enum { IDD = IDD_TITLEBLOCK };
    explicit CTitleBlockDlg(CWnd* parent) : CAcUiDialog(IDD, parent) {}
    std::array<std::string, kFieldCount> m_values;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        CAcUiDialog::DoDataExchange(dx);
        for (std::size_t i = 0; i < kFieldCount; ++i) DDX_Text(dx, kFields[i].control, m_values[i]);
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (IsEnterOrEscape(*msg)) return TRUE;  // only the buttons end the dialog
        return CAcUiDialog::PreTranslateMessage(msg);
    }
};

void AddTitleBlockTemplate(ModuleResources& resources) {
    DialogTemplate dialog;
    dialog.id = IDD_TITLEBLOCK;
    dialog.caption = kCaption;
    int row = 0;
    for (const auto& f : kFields) {
        ++row;
        ControlTemplate label;
        label.id = -1;
        label.kind = ControlKind::Static;
        label.text = f.name;
        label.row = row;
        dialog.controls.push_back(label);
        ControlTemplate edit;
        edit.id = f.control;
        edit.kind = ControlKind::Edit;
        edit.row = row;
        edit.enabled = f.control != IDC_TITLEBLOCK_SCALE;  // from the scale record
        dialog.controls.push_back(edit);
    }
    for (const auto& [id, text] : {std::pair{IDOK, "确定"}, std::pair{IDCANCEL, "取消"}}) {
        ControlTemplate button;
        button.id = id;
        button.kind = id == IDOK ? ControlKind::DefPushButton : ControlKind::PushButton;
        button.text = text;
        dialog.controls.push_back(button);
    }
    resources.dialogs.push_back(std::move(dialog));
}

void TitleBlockCommand() {
    const auto frame = FindFrame();
    if (!frame) {
        acutPrintf("\n图中没有图框");
        return;
    }
    const double scale = AnnotationScale();
    const std::vector<Note> placed = FindNotes(kTitleBlockNote);
    CTitleBlockDlg dialog(CWnd::FromHandle(adsw_acadMainWnd()));
    // What the block holds now, the date today and the scale of the record.
    for (std::size_t i = 0; i < kFieldCount; ++i)
        for (const auto& note : placed)
            if (note.text == kFields[i].name && !note.texts.empty())
                dialog.m_values[i] = note.texts.front();
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (kFields[i].control == IDC_TITLEBLOCK_DATE) dialog.m_values[i] = Today();
        if (kFields[i].control == IDC_TITLEBLOCK_SCALE) dialog.m_values[i] = ScaleText(scale);
    }
    if (dialog.DoModal() != IDOK) return;
    for (const auto& note : placed) EraseNote(note);
    const double x0 = frame->at.x + fr::BlockLeft(*frame->sheet) * frame->scale;
    const double y0 = frame->at.y + fr::BlockBottom(*frame->sheet) * frame->scale;
    const TextLayerScope layer;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const Field& f = kFields[i];
        const std::string& value = dialog.m_values[i];
        if (value.empty()) continue;
        const NoteScope note(kTitleBlockNote, f.name);
        const ads_point at{x0 + f.x * frame->scale, y0 + f.y * frame->scale, 0};
        acedCommand({"TEXT", "J", "MC", at, FittedHeight(value, f.height, f.width) * frame->scale,
                     0.0, value});
    }
}

}  // namespace kelda
