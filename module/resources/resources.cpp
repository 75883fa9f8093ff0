// Dialog templates, strings and bitmaps of the add-on.
#include "resources.h"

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

ModuleResources build() {
    ModuleResources r;

    DialogTemplate main;
    main.id = 17000;
    main.caption = kCaption;
    main.controls = {
        label("口径"),
        list(17003, {}),
        label("压力"),
        list(17013, {"150LB", "300LB", "600LB"}),
        label("管道颜色"),
        list(17061, {"红色(1号色)", "黄色(2号色)", "绿色(3号色)", "青色(4号色)", "蓝色(5号色)",
                     "紫色(6号色)", "白色(7号色)", "灰色(8号色)"}),
        label("起点管件", 17048),
        list(17076, {"90度弯头(朝下)", "90度弯头(朝上)", "法兰"}, true),
        group(-1, "管件连接类型:"),
        radio(17023, "对焊", true),
        radio(17024, "承插", false),
        group(-1, "管道类型"),
        radio(17031, "单线", true),
        radio(17032, "双线", false),
        group(-1, "阀门连接形式"),
        radio(17029, "法兰连接", true),
        radio(17030, "承插焊", false),
        button(17000, "开始画管线", false),
        button(17004, "比例设置"),
        defButton(17064, "退出"),
    };
    r.dialogs.push_back(std::move(main));

    DialogTemplate fitting;
    fitting.id = 17002;
    fitting.caption = kCaption;
    fitting.controls = {
        label("请选择管件:"),
        list(17003, {"90度弯头(朝下)", "90度弯头(朝上)", "90度弯头(水平)", "大小头", "三通", "闸阀",
                     "截止阀", "止回阀", "球阀", "蝶阀", "安全阀", "过滤器(Y型)",
                     "过滤器(三通直流型)", "过滤器(三通侧流型)", "管帽", "断开线", "终点"}),
        label("", 17012),
        list(17011, {}, false, false),
        group(17035, "介质流向与当前管线走向:", false),
        radio(17033, "方向相同", true, false),
        radio(17034, "方向相反", false, false),
        group(17057, "请选择手轮形式", false),
        radio(17054, "不显示手轮", true, false),
        radio(17055, "手轮在左", false, false),
        radio(17056, "手轮在右", false, false),
        group(17046, "当前管线与三通连接类型:", false),
        radio(17036, "类型1:", true, false),
        radio(17037, "类型2:", false, false),
        radio(17038, "类型3:", false, false),
        radio(17039, "类型4:", false, false),
        radio(17040, "类型5", false, false),
        radio(17041, "类型6", false, false),
        radio(17042, "类型7", false, false),
        radio(17045, "类型8", false, false),
        picture(17063, 17011),
        picture(-1, 17012),
        button(17004, "确定", false),
        button(17059, "取消"),
        button(17058, "退出"),
    };
    r.dialogs.push_back(std::move(fitting));

    DialogTemplate scale;
    scale.id = 17078;
    scale.caption = kCaption;
    scale.controls = {
        label("请输入图纸比例:  1:"),
        edit(17067, "0"),
        defButton(1, "OK"),
    };
    r.dialogs.push_back(std::move(scale));

    AddExchangerVesselTemplates(r);
    AddNozzleTemplates(r);
    AddSheetTemplates(r);

    r.bitmaps[17011] = teeTypesSvg(1);
    r.bitmaps[17012] = teeTypesSvg(5);
    return r;
}

}  // namespace

const ModuleResources& Resources() {
    static const ModuleResources resources = build();
    return resources;
}

}  // namespace kelda
