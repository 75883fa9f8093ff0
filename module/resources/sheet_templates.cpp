// Dialog template of the new-drawing command.
#include "resources.h"

namespace kelda {

void AddSheetTemplates(ModuleResources& resources) {
    auto control = [](int id, ControlKind kind, const std::string& text) {
        ControlTemplate c;
        c.id = id;
        c.kind = kind;
        c.text = text;
        return c;
    };
    DialogTemplate sheet;
    sheet.id = IDD_SETUP;
    sheet.caption = kCaption;
    // On screen: the button names the path it fills in, as a label would;
    // "1:" stands before the scale, beside its label.
    const auto row = [&sheet](int r) { sheet.controls.back().row = r; };
    sheet.controls.push_back(control(IDC_SETUP_FILE, ControlKind::PushButton, "文件选择"));
    row(1);
    sheet.controls.push_back(control(IDC_SETUP_PATH, ControlKind::Edit, ""));
    sheet.controls.back().enabled = false;
    row(1);
    sheet.controls.push_back(control(-1, ControlKind::Static, "图幅"));
    row(2);
    sheet.controls.push_back(control(IDC_SETUP_SHEET, ControlKind::DropDownCombo, ""));
    sheet.controls.back().items = {"A0", "A1", "A2", "A3", "A4"};
    sheet.controls.back().sorted = true;
    row(2);
    sheet.controls.push_back(control(-1, ControlKind::Static, "比例"));
    row(3);
    sheet.controls.push_back(control(-1, ControlKind::Static, "1:"));
    row(3);
    sheet.controls.push_back(control(IDC_SETUP_SCALE, ControlKind::Edit, "0"));
    row(3);
    sheet.controls.push_back(control(IDC_SETUP_OK, ControlKind::PushButton, "确定"));
    resources.dialogs.push_back(std::move(sheet));
}

}  // namespace kelda
