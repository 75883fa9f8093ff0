#include "acdialog/script_dialogs.h"

#include <filesystem>
#include <sstream>

namespace host {

namespace {

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

const char* kindName(ControlKind k) {
    switch (k) {
        case ControlKind::Static:
            return "label";
        case ControlKind::GroupBox:
            return "group";
        case ControlKind::PushButton:
            return "button";
        case ControlKind::DefPushButton:
            return "default-button";
        case ControlKind::RadioButton:
            return "radio";
        case ControlKind::CheckBox:
            return "check";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::DropDownList:
            return "list";
        case ControlKind::DropDownCombo:
            return "combo";
        case ControlKind::Picture:
            return "picture";
    }
    return "control";
}

std::string dialogTitle(const CDialog& d) {
    return "dialog " + std::to_string(d.TemplateId()) + " \"" + d.GetWindowText() + "\"";
}

// Radio buttons form a group from one marked as starting a group, or from
// the first radio after another kind of control, to the next such start.
void checkRadio(CDialog& dialog, int id) {
    const auto& cs = dialog.Controls();
    std::size_t index = 0;
    while (index < cs.size() && cs[index].id != id) ++index;
    std::size_t first = index;
    while (first > 0 && !cs[first].group && cs[first - 1].kind == ControlKind::RadioButton) --first;
    std::size_t last = index;
    while (last + 1 < cs.size() && cs[last + 1].kind == ControlKind::RadioButton &&
           !cs[last + 1].group)
        ++last;
    for (std::size_t i = first; i <= last; ++i)
        if (ControlState* s = dialog.FindControl(cs[i].id)) s->checked = i == index;
}

}  // namespace

std::string ScriptDialogBackend::describe(const CDialog& dialog) {
    std::ostringstream out;
    out << "[" << dialogTitle(dialog) << "]\n";
    for (const auto& c : dialog.Controls()) {
        if (c.id <= 0 && (c.kind == ControlKind::Static || c.kind == ControlKind::Picture))
            continue;
        out << "  " << c.id << " " << kindName(c.kind) << " \"" << c.text << "\""
            << (c.enabled ? "" : " disabled") << (c.visible ? "" : " hidden")
            << (c.checked ? " checked" : "");
        if (c.kind == ControlKind::DropDownList || c.kind == ControlKind::DropDownCombo) {
            out << " items [";
            for (std::size_t i = 0; i < c.items.size(); ++i) out << (i ? ", " : "") << c.items[i];
            out << "] sel " << c.curSel;
        }
        out << "\n";
    }
    return out.str();
}

int ScriptDialogBackend::RunModal(CDialog& dialog) {
    console_.show("[" + dialogTitle(dialog) + " opens]\n");
    while (!dialog.IsEnded()) {
        const std::string what = "input to " + dialogTitle(dialog) +
                                 " (select, dropdown, check, click, type, rclick, key, show)";
        std::string line = console_.readLine(what);
        console_.show("> " + trim(line) + "\n");
        apply(dialog, line, console_);
        if (afterLine) afterLine(dialog);
    }
    console_.show("[dialog " + std::to_string(dialog.TemplateId()) + " closes: " +
                  (dialog.Result() == IDOK       ? "OK"
                   : dialog.Result() == IDCANCEL ? "cancelled"
                                                 : std::to_string(dialog.Result())) +
                  "]\n");
    return dialog.Result();
}

namespace {

// One script line for a dialog: its verb's arguments, the controls it names,
// and the refusal of what does not fit.
struct DialogLine {
    CDialog& dialog;
    const std::string& rawLine;
    Console& console;
    std::string what;  // "input to dialog N "caption""
    std::string rest;  // the line after its verb

    /// Stops the run: misfit does not return.
    void refuse(const std::string& why) const { console.misfit(rawLine, why); }

    /// The enabled control with the id.
    ControlState& control(int id) const {
        ControlState* s = dialog.FindControl(id);
        if (!s) refuse(what + ": it has no control " + std::to_string(id));
        if (!s->enabled) refuse(what + ": control " + std::to_string(id) + " is disabled");
        return *s;
    }

    /// The control number the line starts with; text gets what follows it.
    int idAndText(std::string& text) const {
        std::istringstream r(rest);
        int id = 0;
        if (!(r >> id)) refuse(what + ": a control number is missing");
        std::getline(r, text);
        text = trim(text);
        return id;
    }
};

bool isList(const ControlState& s) {
    return s.kind == ControlKind::DropDownList || s.kind == ControlKind::DropDownCombo;
}

// "click ID", "check ID" and "dropdown ID".
void clickControl(const DialogLine& l, bool dropDown) {
    std::string extra;
    const int id = l.idAndText(extra);
    ControlState& s = l.control(id);
    if (dropDown) {
        if (!isList(s)) l.refuse(l.what + ": control " + std::to_string(id) + " is not a list");
        l.dialog.SendCommand(id, CBN_DROPDOWN);
        return;
    }
    if (s.kind == ControlKind::RadioButton) {
        checkRadio(l.dialog, id);
    } else if (s.kind == ControlKind::CheckBox) {
        s.checked = !s.checked;
    } else if (s.kind != ControlKind::PushButton && s.kind != ControlKind::DefPushButton) {
        l.refuse(l.what + ": control " + std::to_string(id) + " cannot be clicked");
    }
    l.dialog.SendCommand(id, BN_CLICKED);
}

// "select ID ITEM": the list item with that text.
void selectItem(const DialogLine& l) {
    std::string text;
    const int id = l.idAndText(text);
    ControlState& s = l.control(id);
    if (!isList(s)) l.refuse(l.what + ": control " + std::to_string(id) + " is not a list");
    int index = -1;
    for (std::size_t i = 0; i < s.items.size(); ++i)
        if (s.items[i] == text) index = static_cast<int>(i);
    if (index < 0)
        l.refuse(l.what + ": list " + std::to_string(id) + " holds no item \"" + text + "\"");
    s.curSel = index;
    s.text = s.items[static_cast<std::size_t>(index)];
    l.dialog.SendCommand(id, CBN_SELCHANGE);
}

// "type ID TEXT": an edit box's or a combo box's text.
void typeText(const DialogLine& l) {
    std::string text;
    const int id = l.idAndText(text);
    ControlState& s = l.control(id);
    if (s.kind == ControlKind::Edit) {
        s.text = text;
        l.dialog.SendCommand(id, EN_CHANGE);
    } else if (s.kind == ControlKind::DropDownCombo) {
        s.text = text;
        s.curSel = -1;
        for (std::size_t i = 0; i < s.items.size(); ++i)
            if (s.items[i] == text) s.curSel = static_cast<int>(i);
        l.dialog.SendCommand(id, CBN_EDITCHANGE);
    } else {
        l.refuse(l.what + ": control " + std::to_string(id) + " takes no typing");
    }
}

// "key enter" and "key esc": the dialog sees the key first; Esc cancels,
// Enter presses the enabled default button, else OK.
void pressKey(const DialogLine& l) {
    const UINT vk = l.rest == "enter" ? VK_RETURN : l.rest == "esc" ? VK_ESCAPE : 0;
    if (!vk) l.refuse(l.what + ": keys are enter and esc");
    MSG msg{l.dialog.GetSafeHwnd(), WM_KEYDOWN, vk, 0};
    if (l.dialog.PreTranslateMessage(&msg)) return;
    if (vk == VK_ESCAPE) {
        l.dialog.SendCommand(IDCANCEL, BN_CLICKED);
        return;
    }
    for (const auto& c : l.dialog.Controls())
        if (c.kind == ControlKind::DefPushButton && c.enabled) {
            l.dialog.SendCommand(c.id, BN_CLICKED);
            return;
        }
    l.dialog.SendCommand(IDOK, BN_CLICKED);
}

}  // namespace

void ScriptDialogBackend::apply(CDialog& dialog, const std::string& rawLine, Console& console) {
    const std::string line = trim(rawLine);
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::string rest;
    std::getline(in, rest);
    const DialogLine l{dialog, rawLine, console, "input to " + dialogTitle(dialog), trim(rest)};

    if (verb == "show") {
        console.show(describe(dialog));
        return;
    }
    if (verb == "click" || verb == "check" || verb == "dropdown") {
        clickControl(l, verb == "dropdown");
        return;
    }
    if (verb == "select") {
        selectItem(l);
        return;
    }
    if (verb == "type") {
        typeText(l);
        return;
    }
    if (verb == "rclick") {
        MSG msg{dialog.GetSafeHwnd(), WM_RBUTTONUP, 0, 0};
        if (!dialog.PreTranslateMessage(&msg)) dialog.SendRButtonUp(CPoint{});
        return;
    }
    if (verb == "key") {
        pressKey(l);
        return;
    }
    if (verb == "menu") {
        for (const auto& [text, command] : dialog.SystemMenu())
            if (!text.empty() && text == l.rest) {
                dialog.SendSysCommand(command);
                return;
            }
        l.refuse(l.what + ": its window menu has no item \"" + l.rest + "\"");
    }
    if (verb == "close") {
        if (!dialog.HasCloseBox()) l.refuse(l.what + ": the dialog has no close box");
        dialog.SendSysCommand(0xF060);
        return;
    }
    l.refuse(l.what);
}

int ScriptDialogBackend::ShowMessageBox(const std::string& text, const std::string& caption,
                                        UINT type) {
    const UINT buttons = type & 0xF;
    console_.show("[message box \"" + caption + "\": " + text + "]\n");
    const char* choices = buttons == MB_YESNO      ? "yes or no"
                          : buttons == MB_OKCANCEL ? "ok or cancel"
                                                   : "ok";
    const std::string what = std::string("an answer to the message box (") + choices + ")";
    std::string line = console_.readLine(what);
    const std::string t = trim(line);
    console_.show("> " + t + "\n");
    if (buttons == MB_YESNO) {
        if (t == "yes") return IDYES;
        if (t == "no") return IDNO;
    } else if (buttons == MB_OKCANCEL) {
        if (t == "ok") return IDOK;
        if (t == "cancel") return IDCANCEL;
    } else if (t == "ok") {
        return IDOK;
    }
    console_.misfit(line, what);
    return IDCANCEL;
}

bool ScriptDialogBackend::ShowFileDialog(CFileDialog& dialog, const std::string& title) {
    console_.show("[file dialog \"" + title + "\" filter \"" + dialog.filter() + "\"]\n");
    const std::string what = "a file (file PATH) or cancel";
    std::string line = console_.readLine(what);
    const std::string t = trim(line);
    console_.show("> " + t + "\n");
    if (t == "cancel") return false;
    if (t.rfind("file ", 0) == 0 && !trim(t.substr(5)).empty()) {
        std::string path = trim(t.substr(5));
        const auto slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // A name without an extension gets the default one, unless
        // something stands at that name: it was chosen as it is (and a
        // save refuses it if it is no file, /dev/full say, rather than
        // making a new file beside it).
        std::error_code ec;
        if (!dialog.defaultExt().empty() && name.find('.') == std::string::npos &&
            !std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
            path += "." + dialog.defaultExt();
        dialog.setPathName(path);
        return true;
    }
    console_.misfit(line, what);
    return false;
}

void ScriptDialogBackend::DialogVisibility(CDialog& dialog, bool visible) {
    console_.show("[dialog " + std::to_string(dialog.TemplateId()) +
                  (visible ? " shown" : " hidden") + "]\n");
}

}  // namespace host
