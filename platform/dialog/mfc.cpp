#include "acad/mfc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <list>
#include <stdexcept>
#include <type_traits>

#include "acad/acui.h"

// ---------------------------------------------------------------- resources

namespace {

struct ResourceState {
    std::map<HINSTANCE, const ModuleResources*> modules;
    std::vector<HINSTANCE> chain;  // extension modules joined to the chain
    std::list<std::unique_ptr<CDynLinkLibrary>> libraries;
    HINSTANCE current = nullptr;
};

ResourceState& resources() {
    static ResourceState state;
    return state;
}

DialogBackend* g_backend = nullptr;
CWinApp* g_app = nullptr;

template <class F>
auto searchResources(F&& find) -> decltype(find(static_cast<const ModuleResources*>(nullptr))) {
    auto& r = resources();
    auto it = r.modules.find(r.current);
    if (it != r.modules.end())
        if (auto found = find(it->second)) return found;
    for (HINSTANCE h : r.chain) {
        auto m = r.modules.find(h);
        if (m != r.modules.end())
            if (auto found = find(m->second)) return found;
    }
    return {};
}

struct DdxFailure {};

/// A dialog's code names a control its template does not have: a mistake
/// in the program, which stops the dialog with both numbers named.
[[noreturn]] void NoSuchControl(const CDialog& dialog, int id, const char* use) {
    throw std::logic_error("dialog " + std::to_string(dialog.TemplateId()) + " has no control " +
                           std::to_string(id) + " to " + use);
}

/// Exchange with a control: the running dialog's template must have it.
void RequireControl(CDataExchange* dx, int id) {
    if (!dx->m_pDlgWnd->FindControl(id)) NoSuchControl(*dx->m_pDlgWnd, id, "exchange data with");
}

}  // namespace

void AfxRegisterModuleResources(HINSTANCE module, const ModuleResources* res) {
    resources().modules[module] = res;
}

void AfxUnregisterModuleResources(HINSTANCE module) {
    auto& r = resources();
    r.modules.erase(module);
    std::erase(r.chain, module);
    if (r.current == module) r.current = nullptr;
}

HINSTANCE AfxGetResourceHandle() { return resources().current; }
void AfxSetResourceHandle(HINSTANCE handle) { resources().current = handle; }

const DialogTemplate* AfxFindDialogTemplate(int id) {
    return searchResources([id](const ModuleResources* m) -> const DialogTemplate* {
        for (const auto& d : m->dialogs)
            if (d.id == id) return &d;
        return nullptr;
    });
}

std::string AfxLoadString(int id) {
    const std::string* s = searchResources([id](const ModuleResources* m) -> const std::string* {
        auto it = m->strings.find(id);
        return it == m->strings.end() ? nullptr : &it->second;
    });
    return s ? *s : std::string();
}

const std::string* AfxFindBitmap(int id) {
    return searchResources([id](const ModuleResources* m) -> const std::string* {
        auto it = m->bitmaps.find(id);
        return it == m->bitmaps.end() ? nullptr : &it->second;
    });
}

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HINSTANCE module) {
    if (!module) return FALSE;
    state.hModule = module;
    state.hResource = module;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state) {
    auto& r = resources();
    r.libraries.remove_if([&](const auto& lib) { return lib->module() == state.hModule; });
    std::erase(r.chain, state.hModule);
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state) : module_(state.hModule) {
    auto& r = resources();
    if (std::find(r.chain.begin(), r.chain.end(), module_) == r.chain.end())
        r.chain.push_back(module_);
    // The chain owns the object from here on.
    r.libraries.emplace_back(this);
}

// ------------------------------------------------------------------ windows

CWnd* CWnd::FromHandle(HWND handle) {
    static std::map<HWND, std::unique_ptr<CWnd>> wrappers;
    auto& w = wrappers[handle];
    if (!w) {
        w = std::make_unique<CWnd>();
        w->m_hWnd = handle;
    }
    return w.get();
}

ControlState* CWnd::state() const { return dialog_ ? dialog_->FindControl(controlId_) : nullptr; }

BOOL CWnd::EnableWindow(BOOL enable) {
    if (ControlState* s = state()) {
        const bool was = s->enabled;
        s->enabled = enable != FALSE;
        return was ? FALSE : TRUE;
    }
    const bool was = ownEnabled_;
    ownEnabled_ = enable != FALSE;
    return was ? FALSE : TRUE;
}

BOOL CWnd::IsWindowEnabled() const {
    if (const ControlState* s = state()) return s->enabled;
    return ownEnabled_;
}

void CWnd::SetWindowText(const std::string& text) {
    if (ControlState* s = state())
        s->text = text;
    else
        ownText_ = text;
}

void CWnd::GetWindowText(std::string& text) const { text = GetWindowText(); }

std::string CWnd::GetWindowText() const {
    if (const ControlState* s = state()) return s->text;
    return ownText_;
}

BOOL CWnd::ShowWindow(int command) {
    const bool visible = command != SW_HIDE;
    if (ControlState* s = state()) {
        const bool was = s->visible;
        s->visible = visible;
        return was;
    }
    const bool was = ownVisible_;
    ownVisible_ = visible;
    if (auto* dlg = dynamic_cast<CDialog*>(this); dlg && g_backend && was != visible)
        g_backend->DialogVisibility(*dlg, visible);
    return was;
}

BOOL CWnd::IsWindowVisible() const {
    if (const ControlState* s = state()) return s->visible;
    return ownVisible_;
}

int CWnd::MessageBox(const std::string& text, const char* caption, UINT type) {
    const std::string cap = caption ? caption : AfxGetAppName();
    if (!g_backend) {
        std::cerr << cap << ": " << text << '\n';
        return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
    }
    return g_backend->ShowMessageBox(text, cap, type);
}

int AfxMessageBox(const std::string& text, UINT type) {
    return CWnd::FromHandle(nullptr)->MessageBox(text, nullptr, type);
}

int MessageBox(HWND owner, const std::string& text, const char* caption, UINT type) {
    return CWnd::FromHandle(owner)->MessageBox(text, caption ? caption : "Error", type);
}

namespace {
std::string& appNameOverride() {
    static std::string name = "CadHost";
    return name;
}
}  // namespace

std::string AfxGetAppName() { return g_app ? g_app->appName() : appNameOverride(); }

BOOL RegisterHotKey(HWND, int, UINT, UINT) { return TRUE; }
BOOL UnregisterHotKey(HWND, int) { return TRUE; }

int CButton::GetCheck() const {
    if (const ControlState* s = state()) return s->checked ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void CButton::SetCheck(int check) {
    if (ControlState* s = state()) s->checked = check == BST_CHECKED;
}

int CComboBox::AddString(const std::string& text) {
    ControlState* s = state();
    if (!s) return CB_ERR;
    if (s->sorted) {
        auto it = std::upper_bound(s->items.begin(), s->items.end(), text);
        const int index = static_cast<int>(it - s->items.begin());
        s->items.insert(it, text);
        if (s->curSel >= index) ++s->curSel;
        return index;
    }
    s->items.push_back(text);
    return static_cast<int>(s->items.size()) - 1;
}

int CComboBox::InsertString(int index, const std::string& text) {
    ControlState* s = state();
    if (!s) return CB_ERR;
    if (index < 0 || index >= static_cast<int>(s->items.size())) {
        if (index > static_cast<int>(s->items.size())) return CB_ERR;
        s->items.push_back(text);
        return static_cast<int>(s->items.size()) - 1;
    }
    s->items.insert(s->items.begin() + index, text);
    if (s->curSel >= index) ++s->curSel;
    return index;
}

int CComboBox::DeleteString(int index) {
    ControlState* s = state();
    if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return CB_ERR;
    s->items.erase(s->items.begin() + index);
    if (s->curSel == index) {
        s->curSel = -1;
        if (s->kind == ControlKind::DropDownList) s->text.clear();
    } else if (s->curSel > index) {
        --s->curSel;
    }
    return static_cast<int>(s->items.size());
}

void CComboBox::ResetContent() {
    if (ControlState* s = state()) {
        s->items.clear();
        s->curSel = -1;
        s->text.clear();
    }
}

int CComboBox::GetCount() const {
    const ControlState* s = state();
    return s ? static_cast<int>(s->items.size()) : CB_ERR;
}

int CComboBox::GetCurSel() const {
    const ControlState* s = state();
    return s ? s->curSel : CB_ERR;
}

int CComboBox::SetCurSel(int index) {
    ControlState* s = state();
    if (!s) return CB_ERR;
    if (index < 0 || index >= static_cast<int>(s->items.size())) {
        s->curSel = -1;
        s->text.clear();
        return CB_ERR;
    }
    s->curSel = index;
    s->text = s->items[index];
    return index;
}

int CComboBox::GetLBText(int index, std::string& text) const {
    const ControlState* s = state();
    if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return CB_ERR;
    text = s->items[index];
    return static_cast<int>(text.size());
}

int CComboBox::FindStringExact(int startAfter, const std::string& text) const {
    const ControlState* s = state();
    if (!s) return CB_ERR;
    const int n = static_cast<int>(s->items.size());
    for (int k = 1; k <= n; ++k) {
        const int i = (startAfter + k + n) % n;
        if (s->items[i] == text) return i;
    }
    return CB_ERR;
}

// ------------------------------------------------------------ data exchange

void CDataExchange::Fail() { throw DdxFailure{}; }

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    RequireControl(dx, id);
    control.dialog_ = dx->m_pDlgWnd;
    control.controlId_ = id;
    control.parent_ = dx->m_pDlgWnd;
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    RequireControl(dx, id);
    dx->m_idLastControl = id;
    if (dx->m_bSaveAndValidate)
        value = dx->m_pDlgWnd->GetDlgItemText(id);
    else
        dx->m_pDlgWnd->SetDlgItemText(id, value);
}

namespace {

// The framework's validation messages, in the language of the interface.
constexpr const char* kEnterNumber = "请输入一个数。";
constexpr const char* kEnterInteger = "请输入一个整数。";

/// A number as people write it: no exponent, no trailing zeros, the fewest
/// digits that give the value back (0.1, 1000000, -2.5).
template <class T>
std::string PlainNumber(T value) {
    if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else {
        std::string text(512, '\0');  // a fixed form of any double fits
        const auto r =
            std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
        text.resize(static_cast<std::size_t>(r.ptr - text.data()));
        return text;
    }
}

template <class T>
[[noreturn]] void RefuseRange(CDataExchange* dx, T minValue, T maxValue, const char* what) {
    dx->m_pDlgWnd->MessageBox("请输入 " + PlainNumber(minValue) + " 到 " + PlainNumber(maxValue) +
                                  " 之间的" + what + "。",
                              nullptr, MB_OK | MB_ICONWARNING);
    dx->Fail();
}

[[noreturn]] void Refuse(CDataExchange* dx, const char* message) {
    dx->m_pDlgWnd->MessageBox(message, nullptr, MB_OK | MB_ICONWARNING);
    dx->Fail();
}

template <class T>
void ddxNumber(CDataExchange* dx, int id, T& value) {
    RequireControl(dx, id);
    dx->m_idLastControl = id;
    constexpr bool integral = std::is_integral_v<T>;
    if (dx->m_bSaveAndValidate) {
        std::string text = dx->m_pDlgWnd->GetDlgItemText(id);
        std::size_t b = text.find_first_not_of(' ');
        std::size_t e = text.find_last_not_of(' ');
        text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        const char* refusal = integral ? kEnterInteger : kEnterNumber;
        if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v))
            Refuse(dx, refusal);
        if constexpr (std::is_same_v<T, float>) {
            if (!std::isfinite(static_cast<float>(v))) Refuse(dx, refusal);  // beyond float
        }
        if constexpr (integral) {
            if (v != std::floor(v) || v < static_cast<double>(std::numeric_limits<T>::min()) ||
                v > static_cast<double>(std::numeric_limits<T>::max()))
                Refuse(dx, refusal);
        }
        value = static_cast<T>(v);
    } else if constexpr (integral) {
        dx->m_pDlgWnd->SetDlgItemText(id, std::to_string(value));
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, std::is_same_v<T, float> ? "%.7g" : "%.15g",
                      static_cast<double>(value));
        dx->m_pDlgWnd->SetDlgItemText(id, buf);
    }
}
}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) { ddxNumber(dx, id, value); }
void DDX_Text(CDataExchange* dx, int id, long& value) { ddxNumber(dx, id, value); }
void DDX_Text(CDataExchange* dx, int id, float& value) { ddxNumber(dx, id, value); }
void DDX_Text(CDataExchange* dx, int id, double& value) { ddxNumber(dx, id, value); }

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
        RefuseRange(dx, minValue, maxValue, "整数");
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue) {
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
        RefuseRange(dx, minValue, maxValue, "整数");
}

void DDV_MinMaxFloat(CDataExchange* dx, float value, float minValue, float maxValue) {
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
        RefuseRange(dx, minValue, maxValue, "数");
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue) {
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
        RefuseRange(dx, minValue, maxValue, "数");
}

// ------------------------------------------------------------------ dialogs

CDialog::CDialog(int templateId, CWnd* parent) : templateId_(templateId) {
    parent_ = parent;
    static int dialogHandles = 0;
    m_hWnd = reinterpret_cast<HWND>(static_cast<std::intptr_t>(0x10000 + ++dialogHandles));
}

CDialog::~CDialog() = default;

ControlState* CDialog::FindControl(int id) {
    for (auto& c : controls_)
        if (c.id == id) return &c;
    return nullptr;
}

const ControlState* CDialog::FindControl(int id) const {
    return const_cast<CDialog*>(this)->FindControl(id);
}

INT_PTR CDialog::DoModal() {
    const DialogTemplate* t = AfxFindDialogTemplate(templateId_);
    if (!t || !g_backend) return -1;
    controls_.clear();
    controls_.reserve(t->controls.size());
    for (const auto& c : t->controls) {
        ControlState s;
        s.id = c.id;
        s.kind = c.kind;
        s.text = c.text;
        s.items = c.items;
        if (c.sorted) std::sort(s.items.begin(), s.items.end());
        s.enabled = c.enabled;
        s.checked = c.checked;
        s.sorted = c.sorted;
        s.group = c.group;
        s.bitmap = c.bitmap;
        s.row = c.row;
        if (c.kind == ControlKind::DropDownList || c.kind == ControlKind::DropDownCombo)
            s.text.clear();
        controls_.push_back(std::move(s));
    }
    ownText_ = t->caption;
    hasCloseBox_ = t->systemMenu;
    ended_ = false;
    running_ = true;
    ownVisible_ = true;
    result_ = IDCANCEL;
    struct Finish {
        CDialog& d;
        ~Finish() {
            d.running_ = false;
            d.controls_.clear();
        }
    } finish{*this};
    // OK and Cancel are sent by Enter and Esc whether or not a button has them.
    for (const auto& entry : handlers_) {
        const int id = entry.first.first;
        if (id != IDOK && id != IDCANCEL && !FindControl(id))
            NoSuchControl(*this, id, "handle events of");
    }
    OnInitDialog();
    if (!ended_) g_backend->RunModal(*this);
    return result_;
}

void CDialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DdxFailure&) {
        return FALSE;
    }
    return TRUE;
}

CWnd* CDialog::GetDlgItem(int id) {
    if (!FindControl(id)) return nullptr;
    static std::map<std::pair<CDialog*, int>, std::unique_ptr<CWnd>> items;
    auto& w = items[{this, id}];
    if (!w) w = std::make_unique<CWnd>();
    w->dialog_ = this;
    w->controlId_ = id;
    w->parent_ = this;
    return w.get();
}

void CDialog::CheckDlgButton(int id, UINT check) {
    if (ControlState* s = FindControl(id)) s->checked = check == BST_CHECKED;
}

UINT CDialog::IsDlgButtonChecked(int id) const {
    const ControlState* s = FindControl(id);
    return s && s->checked ? BST_CHECKED : BST_UNCHECKED;
}

void CDialog::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (auto& c : controls_)
        if (c.id >= firstId && c.id <= lastId) c.checked = c.id == checkId;
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
    if (ControlState* s = FindControl(id)) s->text = text;
}

std::string CDialog::GetDlgItemText(int id) const {
    const ControlState* s = FindControl(id);
    return s ? s->text : std::string();
}

void CDialog::SetIcon(int, BOOL) {}

BOOL CDialog::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnRButtonUp(UINT, CPoint) {}

void CDialog::OnSysCommand(UINT id, std::intptr_t) {
    if (id == 0xF060) OnCancel();  // the close box
}

void CDialog::SendCommand(int id, int code) {
    auto it = handlers_.find({id, code});
    if (it != handlers_.end()) {
        it->second();
        return;
    }
    if (code == BN_CLICKED && id == IDOK) OnOK();
    if (code == BN_CLICKED && id == IDCANCEL) OnCancel();
}

void CDialog::SendRButtonUp(CPoint point) { OnRButtonUp(0, point); }

void CDialog::SendSysCommand(UINT command) { OnSysCommand(command, 0); }

void CDialog::AppendSystemMenu(const std::string& text, UINT command) {
    systemMenu_.push_back({text, command});
}

// ------------------------------------------------------------- file dialog

CFileDialog::CFileDialog(BOOL openDialog, const char* defaultExt, const char* fileName, DWORD,
                         const char* filter, CWnd*)
    : open_(openDialog),
      defExt_(defaultExt ? defaultExt : ""),
      filter_(filter ? filter : ""),
      path_(fileName ? fileName : "") {}

INT_PTR CFileDialog::DoModal() {
    if (!g_backend) return IDCANCEL;
    std::string title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (open_ ? "Open" : "Save As");
    return g_backend->ShowFileDialog(*this, title) ? IDOK : IDCANCEL;
}

std::string CFileDialog::GetFileName() const {
    const auto pos = path_.find_last_of("/\\");
    return pos == std::string::npos ? path_ : path_.substr(pos + 1);
}

// ------------------------------------------------------------------ program

CWinApp::CWinApp(const char* appName) : appName_(appName ? appName : "") { g_app = this; }

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

void CWinApp::SetDialogBkColor(COLORREF background, COLORREF text) {
    bk_ = background;
    text_ = text;
}

CWinApp* AfxGetApp() { return g_app; }
void AfxEnableControlContainer() {}

void SetDialogBackend(DialogBackend* backend) { g_backend = backend; }
DialogBackend* GetDialogBackend() { return g_backend; }

// ------------------------------------------------------------- host library

void CAcUiDialog::BeginEditorCommand() {
    editing_ = true;
    ShowWindow(SW_HIDE);
}

void CAcUiDialog::CompleteEditorCommand(BOOL restoreDialog) {
    editing_ = false;
    if (restoreDialog) ShowWindow(SW_SHOW);
}

void CAcUiDialog::CancelEditorCommand() {
    editing_ = false;
    EndDialog(IDCANCEL);
}

std::string CAcUiNumericComboBox::Normalize(const std::string& text, bool* isNumber) {
    std::size_t b = text.find_first_not_of(' ');
    std::size_t e = text.find_last_not_of(' ');
    const std::string t = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    const bool ok = !t.empty() && end == t.c_str() + t.size() && std::isfinite(v);
    if (isNumber) *isNumber = ok;
    if (!ok) return text;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

bool CAcUiNumericComboBox::Convert() {
    bool ok = false;
    const std::string n = Normalize(GetWindowText(), &ok);
    if (ok) SetWindowText(n);
    return ok;
}
