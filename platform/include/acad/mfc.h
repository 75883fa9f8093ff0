// Dialog framework: windows, dialogs from templates kept in a module's
// resources, controls, data exchange, message boxes, the file dialog and the
// program object. Dialogs are shown by a back end (script today, a window
// later); the classes here know nothing of it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acad/ads.h"
#include "acad/rx.h"

using BOOL = int;
using UINT = unsigned int;
using DWORD = unsigned long;
using INT_PTR = std::intptr_t;
using COLORREF = std::uint32_t;
using CString = std::string;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}

// Dialog results and message-box buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

// Notification codes of controls.
constexpr int BN_CLICKED = 0;
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_EDITCHANGE = 5;
constexpr int CBN_DROPDOWN = 7;
constexpr int EN_CHANGE = 0x300;

// Window messages seen by pre-translation.
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_ESCAPE = 0x1B;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int CB_ERR = -1;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};
struct CPoint {
    int x = 0;
    int y = 0;
};

// ---------------------------------------------------------------- resources

enum class ControlKind {
    Static,
    GroupBox,
    PushButton,
    DefPushButton,
    RadioButton,
    CheckBox,
    Edit,
    DropDownList,   // list only
    DropDownCombo,  // list with an editable field
    Picture,
};

/// One control of a dialog template.
struct ControlTemplate {
    int id = 0;  // 0 or -1: a control without an id (labels)
    ControlKind kind = ControlKind::Static;
    std::string text;
    std::vector<std::string> items;  // initial list of a combo box
    bool enabled = true;
    bool checked = false;
    bool sorted = false;  // combo box keeps its list sorted
    bool group = false;   // starts a new group of radio buttons
    int bitmap = 0;       // picture: bitmap resource number
    /// Layout hint for dialogs on screen: controls with the same row number
    /// (not 0) share one row of the dialog's form, the first of them as the
    /// row's label and the others beside it; 0 leaves the control to the
    /// automatic layout.
    int row = 0;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    bool systemMenu = false;  // a window menu and close box
    std::vector<ControlTemplate> controls;
};

/// What a module keeps in its resources: dialog templates, strings and
/// bitmaps (SVG text).
struct ModuleResources {
    std::vector<DialogTemplate> dialogs;
    std::map<int, std::string> strings;
    std::map<int, std::string> bitmaps;
};

/// Makes a module's resources findable under its instance handle.
void AfxRegisterModuleResources(HINSTANCE module, const ModuleResources* resources);
void AfxUnregisterModuleResources(HINSTANCE module);
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE handle);
/// Looks a dialog template up in the current resource handle's resources,
/// then along the chain of extension modules.
const DialogTemplate* AfxFindDialogTemplate(int id);
std::string AfxLoadString(int id);
const std::string* AfxFindBitmap(int id);

/// Extension-module record of a module's start-up.
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HINSTANCE hModule = nullptr;
    HINSTANCE hResource = nullptr;
};
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HINSTANCE module);
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state);

/// Joins an extension module's resources to the resource chain. Objects are
/// created with new and belong to the chain, which deletes them when the
/// module terminates.
class CDynLinkLibrary {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state);
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;
    HINSTANCE module() const { return module_; }

private:
    HINSTANCE module_;
};

// ------------------------------------------------------------------ windows

class CDialog;

/// State of one control while its dialog is up.
struct ControlState {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    std::string text;
    std::vector<std::string> items;
    int curSel = -1;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    bool sorted = false;
    bool group = false;
    int bitmap = 0;
    int row = 0;  // layout hint, as in the template
};

/// A window: the host's main window, a dialog, or a control of a dialog.
class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    /// Wraps a window handle (the host's main window) as a window object
    /// that lives as long as the program.
    static CWnd* FromHandle(HWND handle);
    HWND GetSafeHwnd() const { return m_hWnd; }

    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetWindowText(const std::string& text);
    void GetWindowText(std::string& text) const;
    std::string GetWindowText() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    int GetDlgCtrlID() const { return controlId_; }
    CWnd* GetParent() const { return parent_; }

    int MessageBox(const std::string& text, const char* caption = nullptr, UINT type = MB_OK);

    HWND m_hWnd = nullptr;

protected:
    friend void DDX_Control(class CDataExchange*, int, CWnd&);
    friend class CDialog;
    ControlState* state() const;  // the control's state while its dialog is up
    CDialog* dialog_ = nullptr;   // for controls: the dialog holding them
    int controlId_ = 0;
    CWnd* parent_ = nullptr;
    std::string ownText_;  // caption of a window that is not a control
    bool ownVisible_ = true;
    bool ownEnabled_ = true;
};

class CButton : public CWnd {
public:
    int GetCheck() const;
    void SetCheck(int check);
};

class CEdit : public CWnd {};
class CStatic : public CWnd {};

class CComboBox : public CWnd {
public:
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, std::string& text) const;
    int FindStringExact(int startAfter, const std::string& text) const;
};

/// Data exchange between a dialog's controls and its members.
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    /// Validation failed: the message has been shown; UpdateData returns FALSE.
    [[noreturn]] void Fail();
    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    int m_idLastControl = 0;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue);
void DDV_MinMaxFloat(CDataExchange* dx, float value, float minValue, float maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);

/// A modal dialog built from a template of the current resources.
class CDialog : public CWnd {
public:
    explicit CDialog(int templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    CWnd* GetDlgItem(int id);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void SetIcon(int iconId, BOOL big);

    // What a back end drives.
    virtual BOOL PreTranslateMessage(MSG* msg);
    /// A control event (click, selection change, drop-down, edit change).
    void SendCommand(int id, int code);
    /// The right mouse button released over the dialog.
    void SendRButtonUp(CPoint point);
    /// The window menu's command.
    void SendSysCommand(UINT command);
    bool IsEnded() const { return ended_; }
    int Result() const { return result_; }
    int TemplateId() const { return templateId_; }
    const std::vector<ControlState>& Controls() const { return controls_; }
    ControlState* FindControl(int id);
    const ControlState* FindControl(int id) const;
    /// Window-menu items: text and command number (text "" a separator).
    const std::vector<std::pair<std::string, UINT>>& SystemMenu() const { return systemMenu_; }
    const std::string& DialogName() const { return dialogName_; }

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnSysCommand(UINT id, std::intptr_t lParam);

    /// Message map: binds a handler to a control event.
    template <class T>
    void MapCommand(int id, int code, void (T::*handler)()) {
        handlers_[{id, code}] = [this, handler] { (static_cast<T*>(this)->*handler)(); };
    }
    template <class T>
    void MapClicked(int id, void (T::*handler)()) {
        MapCommand(id, BN_CLICKED, handler);
    }
    void AppendSystemMenu(const std::string& text, UINT command);  // "" is a separator
    void setDialogName(std::string name) { dialogName_ = std::move(name); }

private:
    friend class CWnd;
    void OnButtonDefault(int id);
    int templateId_;
    bool ended_ = false;
    bool running_ = false;
    int result_ = IDCANCEL;
    std::vector<ControlState> controls_;
    std::map<std::pair<int, int>, std::function<void()>> handlers_;
    std::vector<std::pair<std::string, UINT>> systemMenu_;
    std::string dialogName_;
    bool hasCloseBox_ = false;

public:
    bool HasCloseBox() const { return hasCloseBox_; }
};

/// The standard file dialog.
class CFileDialog {
public:
    CFileDialog(BOOL openDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
                DWORD flags = 0, const char* filter = nullptr, CWnd* parent = nullptr);
    INT_PTR DoModal();
    std::string GetPathName() const { return path_; }
    std::string GetFileName() const;

    struct {
        const char* lpstrTitle = nullptr;
    } m_ofn;
    BOOL openDialog() const { return open_; }
    const std::string& defaultExt() const { return defExt_; }
    const std::string& filter() const { return filter_; }
    void setPathName(std::string path) { path_ = std::move(path); }

private:
    BOOL open_;
    std::string defExt_;
    std::string filter_;
    std::string path_;
};
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;

/// Message box of the application, captioned with the program's name.
int AfxMessageBox(const std::string& text, UINT type = MB_OK);
/// Message box with an explicit owner and caption (caption null: "Error").
int MessageBox(HWND owner, const std::string& text, const char* caption, UINT type);
std::string AfxGetAppName();

/// System-wide hot keys.
constexpr UINT MOD_ALT = 1;
constexpr UINT MOD_CONTROL = 2;
constexpr UINT MOD_SHIFT = 4;
BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey);
BOOL UnregisterHotKey(HWND window, int id);

/// The program object of a dialog program.
class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return exitCode_; }
    void Enable3dControls() {}
    void SetDialogBkColor(COLORREF background, COLORREF text);
    const std::string& appName() const { return appName_; }
    COLORREF dialogBackground() const { return bk_; }
    COLORREF dialogText() const { return text_; }
    void setExitCode(int code) { exitCode_ = code; }

    CWnd* m_pMainWnd = nullptr;

private:
    std::string appName_;
    COLORREF bk_ = RGB(240, 240, 240);
    COLORREF text_ = RGB(0, 0, 0);
    int exitCode_ = 0;
};
CWinApp* AfxGetApp();
void AfxEnableControlContainer();

// ------------------------------------------------------------- back ends

class CFileDialog;

/// Shows dialogs to the user. The script back end answers from a script;
/// a window back end will implement the same.
class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    /// Runs the dialog until it has ended (EndDialog); returns its result.
    virtual int RunModal(CDialog& dialog) = 0;
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) = 0;
    /// Returns true with the chosen path set, false when cancelled.
    virtual bool ShowFileDialog(CFileDialog& dialog, const std::string& title) = 0;
    /// The dialog is hidden or shown again (editor commands).
    virtual void DialogVisibility(CDialog& dialog, bool visible) = 0;
};
void SetDialogBackend(DialogBackend* backend);
DialogBackend* GetDialogBackend();
