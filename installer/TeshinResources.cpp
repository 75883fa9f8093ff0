#include "TeshinResources.h"

#include "resource.h"

namespace {

// The program icon: a pipe with a flange and an elbow, yellow on blue.
const char* const kProgramIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">)"
    R"(<rect width="32" height="32" rx="4" fill="#0000ff"/>)"
    R"(<path d="M4 20 H18 A6 6 0 0 0 24 14 V4" fill="none" stroke="#ffff00" stroke-width="5"/>)"
    R"(<rect x="10" y="15" width="3" height="10" fill="#ffff00"/>)"
    R"(</svg>)";

ControlTemplate control(int id, ControlKind kind, const char* text) {
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.text = text;
    return c;
}

ControlTemplate inRow(ControlTemplate c, int row) {
    c.row = row;
    return c;
}

// On screen the rows below stand as numbered: the icon beside the program's
// name; the request above the path and the button that chooses it; the
// buttons without a row go into the dialog's button row.
ModuleResources makeResources() {
    ModuleResources r;

    DialogTemplate about;
    about.id = IDD_ABOUTBOX;
    about.caption = "关于 Teshin";
    about.systemMenu = true;
    ControlTemplate icon = control(IDC_STATIC, ControlKind::Picture, "");
    icon.bitmap = IDR_MAINFRAME;
    about.controls.push_back(inRow(icon, 1));
    about.controls.push_back(inRow(control(IDC_STATIC, ControlKind::Static, "Teshin 1.0 版"), 1));
    about.controls.push_back(
        inRow(control(IDC_STATIC, ControlKind::Static, "Kelda 管道绘图软件安装程序"), 2));
    about.controls.push_back(control(IDOK, ControlKind::DefPushButton, "确定"));
    r.dialogs.push_back(about);

    DialogTemplate setup;
    setup.id = IDD_TESHIN_DIALOG;
    setup.caption = "Ductora安装程序";
    setup.systemMenu = true;
    setup.controls.push_back(
        inRow(control(IDC_STATIC, ControlKind::Static,
                      "请选择你现在使用的AUTOCAD安装路径下的ACAD.EXE文件(版本不低于AUTOCAD2000):"),
              1));
    setup.controls.push_back(inRow(control(IDC_ACADPATH, ControlKind::Edit, ""), 2));
    setup.controls.push_back(inRow(control(IDC_BROWSE, ControlKind::PushButton, "文件选择"), 2));
    ControlTemplate install = control(IDC_INSTALL, ControlKind::PushButton, "开始安装");
    install.enabled = false;
    setup.controls.push_back(install);
    setup.controls.push_back(control(IDOK, ControlKind::DefPushButton, "退出"));
    setup.controls.push_back(control(IDC_STATIC, ControlKind::Static, ""));
    r.dialogs.push_back(setup);

    r.strings[IDS_ABOUTBOX] = "关于 Teshin(&A)...";
    r.bitmaps[IDR_MAINFRAME] = kProgramIcon;
    return r;
}

}  // namespace

HINSTANCE TeshinInstance() {
    // Any address of the installer itself serves as its instance handle.
    static char instance;
    return reinterpret_cast<HINSTANCE>(&instance);
}

const ModuleResources& TeshinResources() {
    static const ModuleResources resources = makeResources();
    return resources;
}
