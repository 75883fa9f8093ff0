// Dialog templates, strings and bitmaps of the add-on.
#include "resources.h"

#include "routing/fittings.h"

namespace kelda {

namespace {

using K = ControlKind;

ControlTemplate ctl(int id, ControlKind kind, const std::string& text) {
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.text = text;
    return c;
}

ControlTemplate label(const std::string& text, int id = -1) { return ctl(id, K::Static, text); }
ControlTemplate group(int id, const std::string& text, bool enabled = true) {
    ControlTemplate c = ctl(id, K::GroupBox, text);
    c.enabled = enabled;
    return c;
}
ControlTemplate button(int id, const std::string& text, bool enabled = true) {
    ControlTemplate c = ctl(id, K::PushButton, text);
    c.enabled = enabled;
    return c;
}
ControlTemplate defButton(int id, const std::string& text) {
    return ctl(id, K::DefPushButton, text);
}
ControlTemplate radio(int id, const std::string& text, bool first, bool enabled = true,
                      bool checked = false) {
    ControlTemplate c = ctl(id, K::RadioButton, text);
    c.group = first;
    c.enabled = enabled;
    c.checked = checked;
    return c;
}
ControlTemplate list(int id, std::vector<std::string> items, bool sorted = false,
                     bool enabled = true) {
    ControlTemplate c = ctl(id, K::DropDownList, "");
    c.items = std::move(items);
    c.sorted = sorted;
    c.enabled = enabled;
    return c;
}
ControlTemplate edit(int id, const std::string& text = "", bool enabled = true) {
    ControlTemplate c = ctl(id, K::Edit, text);
    c.enabled = enabled;
    return c;
}
ControlTemplate picture(int id, int bitmap) {
    ControlTemplate c = ctl(id, K::Picture, "");
    c.bitmap = bitmap;
    return c;
}

// The tee connection types as seen from the current line (drawn heavy):
// in types 1 to 5 the current line is the tee's run, in 6 to 8 its branch.
std::string teeTypesSvg(int first) {
    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='256' viewBox='0 0 64 256'>"
        "<g fill='none' stroke='black' stroke-width='2'>";
    for (int i = 0; i < 4; ++i) {
        const int y = 32 + 64 * i;
        const int type = first + i;
        const std::string Y = std::to_string(y);
        auto line = [&](int x1, int y1, int x2, int y2, bool heavy) {
            svg += "<line x1='" + std::to_string(x1) + "' y1='" + std::to_string(y1) + "' x2='" +
                   std::to_string(x2) + "' y2='" + std::to_string(y2) + "'" +
                   (heavy ? " stroke='red' stroke-width='4'" : "") + "/>";
        };
        switch (type) {
            case 1:
                line(4, y, 32, y, true);
                line(32, y, 60, y, false);
                line(32, y, 32, y - 24, false);
                break;
            case 2:
                line(4, y, 32, y, true);
                line(32, y, 60, y, false);
                line(32, y, 32, y + 24, false);
                break;
            case 3:
                line(4, y, 32, y, true);
                line(32, y, 60, y, false);
                line(32, y, 32, y - 24, false);
                line(32, y, 32, y + 24, false);
                break;
            case 4:
                line(4, y, 32, y, true);
                line(32, y - 24, 32, y + 24, false);
                break;
            case 5:
                line(4, y, 32, y, true);
                line(32, y, 60, y, false);
                svg += "<circle cx='32' cy='" + Y + "' r='6'/>";
                break;
            case 6:
                line(32, y + 24, 32, y, true);
                line(4, y, 60, y, false);
                break;
            case 7:
                line(32, y - 24, 32, y, true);
                line(4, y, 60, y, false);
                break;
            default:
                line(4, y, 32, y, true);
                line(32, y - 24, 32, y + 24, false);
                break;
        }
        svg += "<text x='2' y='" + std::to_string(y - 18) +
               "' font-size='10' stroke='none' fill='black'>" + std::to_string(type) + "</text>";
    }
    return svg + "</g></svg>";
}

std::vector<std::string> fittingNames() {
    std::vector<std::string> names;
    for (const FittingKind& f : kFittings) names.emplace_back(f.name);
    return names;
}

// The KELDA dialog: the route's settings.
DialogTemplate mainDialog() {
    DialogTemplate main;
    main.id = IDD_KELDA;
    main.caption = kCaption;
    main.controls = {
        label("口径"),
        list(IDC_KELDA_BORE, {}),
        label("压力"),
        list(IDC_KELDA_PRESSURE, {"150LB", "300LB", "600LB"}),
        label("管道颜色"),
        list(IDC_KELDA_COLOR, {"红色(1号色)", "黄色(2号色)", "绿色(3号色)", "青色(4号色)",
                               "蓝色(5号色)", "紫色(6号色)", "白色(7号色)", "灰色(8号色)"}),
        label("起点管件", IDC_KELDA_START_FITTING_LABEL),
        list(IDC_KELDA_START_FITTING,
             {std::string(FittingName(FittingDraw::ElbowDown)),
              std::string(FittingName(FittingDraw::ElbowUp)), std::string(kStartFlange)},
             true),
        group(-1, "管件连接类型:"),
        radio(IDC_KELDA_BUTT_WELD, "对焊", true),
        radio(IDC_KELDA_SOCKET, "承插", false),
        group(-1, "管道类型"),
        radio(IDC_KELDA_SINGLE, "单线", true),
        radio(IDC_KELDA_DOUBLE, "双线", false),
        group(-1, "阀门连接形式"),
        radio(IDC_KELDA_FLANGED, "法兰连接", true),
        radio(IDC_KELDA_SOCKET_WELD, "承插焊", false),
        button(IDC_KELDA_START, "开始画管线", false),
        button(IDC_KELDA_SCALE, "比例设置"),
        defButton(IDC_KELDA_QUIT, "退出"),
    };
    return main;
}

// The fitting dialog a right click opens during a route.
DialogTemplate fittingDialog() {
    DialogTemplate fitting;
    fitting.id = IDD_GUANJIAN;
    fitting.caption = kCaption;
    fitting.controls = {
        label("请选择管件:"),
        list(IDC_GUANJIAN_FITTING, fittingNames()),
        label("", IDC_GUANJIAN_SIZE_LABEL),
        list(IDC_GUANJIAN_SIZE, {}, false, false),
        group(IDC_GUANJIAN_FLOW_GROUP, "介质流向与当前管线走向:", false),
        radio(IDC_GUANJIAN_FLOW_SAME, "方向相同", true, false),
        radio(IDC_GUANJIAN_FLOW_OPPOSITE, "方向相反", false, false),
        group(IDC_GUANJIAN_WHEEL_GROUP, "请选择手轮形式", false),
        radio(IDC_GUANJIAN_WHEEL_NONE, "不显示手轮", true, false),
        radio(IDC_GUANJIAN_WHEEL_LEFT, "手轮在左", false, false),
        radio(IDC_GUANJIAN_WHEEL_RIGHT, "手轮在右", false, false),
        group(IDC_GUANJIAN_TEE_GROUP, "当前管线与三通连接类型:", false),
        radio(IDC_GUANJIAN_TEE_TYPE1, "类型1:", true, false),
        radio(IDC_GUANJIAN_TEE_TYPE2, "类型2:", false, false),
        radio(IDC_GUANJIAN_TEE_TYPE3, "类型3:", false, false),
        radio(IDC_GUANJIAN_TEE_TYPE4, "类型4:", false, false),
        radio(IDC_GUANJIAN_TEE_TYPE5, "类型5", false, false),
        radio(IDC_GUANJIAN_TEE_TYPE6, "类型6", false, false),
        radio(IDC_GUANJIAN_TEE_TYPE7, "类型7", false, false),
        radio(IDC_GUANJIAN_TEE_TYPE8, "类型8", false, false),
        picture(IDC_GUANJIAN_TEE_PICTURE, IDB_TEE_TYPES_1_TO_4),
        picture(-1, IDB_TEE_TYPES_5_TO_8),
        button(IDC_GUANJIAN_OK, "确定", false),
        button(IDC_GUANJIAN_CANCEL, "取消"),
        button(IDC_GUANJIAN_QUIT, "退出"),
    };
    return fitting;
}

// The small dialog that asks a drawing's scale.
DialogTemplate scaleDialog() {
    DialogTemplate scale;
    scale.id = IDD_INPUTSCALE;
    scale.caption = kCaption;
    scale.controls = {
        label("请输入图纸比例:  1:"),
        edit(IDC_INPUTSCALE_SCALE, "0"),
        defButton(IDOK, "OK"),
    };
    return scale;
}

ModuleResources build() {
    ModuleResources r;
    r.dialogs.push_back(mainDialog());
    r.dialogs.push_back(fittingDialog());
    r.dialogs.push_back(scaleDialog());

    AddExchangerVesselTemplates(r);
    AddNozzleTemplates(r);
    AddSheetTemplates(r);
    AddTitleBlockTemplate(r);

    r.bitmaps[IDB_TEE_TYPES_1_TO_4] = teeTypesSvg(1);
    r.bitmaps[IDB_TEE_TYPES_5_TO_8] = teeTypesSvg(5);
    return r;
}

}  // namespace

const ModuleResources& Resources() {
    static const ModuleResources resources = build();
    return resources;
}

}  // namespace kelda
