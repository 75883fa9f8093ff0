// Dialog template of the nozzle / vertical-vessel command and its picture.
#include "resources.h"

namespace kelda {

namespace {

ControlTemplate Control(int id, ControlKind kind, const std::string& text, bool enabled = true) {
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.text = text;
    c.enabled = enabled;
    return c;
}

// Above: a shell with its centre lines and a flanged nozzle, A from the
// centre to the flange face. Below: a vertical vessel, A its radius.
constexpr const char* kNozzlePicture =
    "<svg xmlns='http://www.w3.org/2000/svg' width='160' height='260' viewBox='0 0 160 260'>"
    "<g fill='none' stroke='black' stroke-width='1.5'>"
    "<circle cx='50' cy='65' r='35'/>"
    "<line x1='84' y1='57' x2='116' y2='57'/>"
    "<line x1='84' y1='73' x2='116' y2='73'/>"
    "<rect x='116' y='45' width='8' height='40'/>"
    "<g stroke='gray' stroke-width='0.8' stroke-dasharray='8 2 2 2'>"
    "<line x1='8' y1='65' x2='140' y2='65'/>"
    "<line x1='50' y1='23' x2='50' y2='107'/>"
    "<line x1='50' y1='153' x2='50' y2='237'/><line x1='8' y1='195' x2='92' y2='195'/>"
    "</g>"
    "<g stroke-width='0.8'>"
    "<line x1='50' y1='112' x2='124' y2='112'/>"
    "<line x1='124' y1='88' x2='124' y2='116'/>"
    "<polyline points='56,109 50,112 56,115'/><polyline points='118,109 124,112 118,115'/>"
    "<line x1='50' y1='195' x2='80' y2='169'/>"
    "<polyline points='72,171 80,169 77,177'/>"
    "</g>"
    "<circle cx='50' cy='195' r='40'/>"
    "</g>"
    "<g font-size='12' fill='black'>"
    "<text x='84' y='128'>A</text><text x='70' y='190'>A</text>"
    "<text x='96' y='30'>管嘴</text><text x='100' y='200'>立式容器</text>"
    "</g></svg>";

}  // namespace

void AddNozzleTemplates(ModuleResources& resources) {
    using K = ControlKind;
    DialogTemplate nozzle;
    nozzle.id = IDD_NOZZLE;  // 265 x 202 dialog units
    nozzle.caption = kCaption;

    ControlTemplate nozzleMode = Control(IDC_NOZZLE_NOZZLE, K::RadioButton, "管嘴");
    nozzleMode.group = true;
    nozzle.controls.push_back(nozzleMode);
    nozzle.controls.push_back(Control(IDC_NOZZLE_VESSEL, K::RadioButton, "立式容器"));

    nozzle.controls.push_back(Control(-1, K::Static, "嘴子口径"));
    nozzle.controls.push_back(
        Control(IDC_NOZZLE_BORE, K::DropDownList, "", false));  // filled when shown
    nozzle.controls.push_back(Control(-1, K::Static, "尺寸A(mm)"));
    nozzle.controls.push_back(Control(IDC_NOZZLE_DIM_A, K::Edit, "0", false));
    nozzle.controls.push_back(Control(-1, K::Static, "法兰压力"));
    ControlTemplate pressure = Control(IDC_NOZZLE_PRESSURE, K::DropDownCombo, "", false);
    pressure.items = {"150LB", "300LB", "600LB"};
    nozzle.controls.push_back(pressure);
    nozzle.controls.push_back(Control(IDC_NOZZLE_OK, K::PushButton, "确定", false));

    ControlTemplate picture = Control(-1, K::Picture, "");
    picture.bitmap = IDB_NOZZLE;
    nozzle.controls.push_back(picture);

    resources.dialogs.push_back(std::move(nozzle));
    resources.bitmaps[IDB_NOZZLE] = kNozzlePicture;
}

}  // namespace kelda
