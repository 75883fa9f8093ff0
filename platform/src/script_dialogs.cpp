#include "host/script_dialogs.h"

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

void ScriptDialogBackend::apply(CDialog& dialog, const std::string& rawLine, Console& console) {
    const std::string line = trim(rawLine);
    const std::string what = "input to " + dialogTitle(dialog);
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::string rest;
    std::getline(in, rest);
    rest = trim(rest);

    auto control = [&](int needId) -> ControlState* {
        ControlState* s = dialog.FindControl(needId);
        if (!s) console.misfit(rawLine, what + ": it has no control " + std::to_string(needId));
        if (!s->enabled)
            console.misfit(rawLine, what + ": control " + std::to_string(needId) + " is disabled");
        return s;
    };
    auto idAndText = [&](std::string& text) {
        std::istringstream r(rest);
        int id = 0;
        if (!(r >> id)) console.misfit(rawLine, what + ": a control number is missing");
        std::getline(r, text);
        text = trim(text);
        return id;
    };

    if (verb == "show") {
        console.show(describe(dialog));
        return;
    }
    if (verb == "click" || verb == "check" || verb == "dropdown") {
        std::string extra;
        const int id = idAndText(extra);
        ControlState* s = control(id);
        if (verb == "dropdown") {
            if (s->kind != ControlKind::DropDownList && s->kind != ControlKind::DropDownCombo)
                console.misfit(rawLine,
                                what + ": control " + std::to_string(id) + " is not a list");
            dialog.SendCommand(id, CBN_DROPDOWN);
            return;
        }
        if (s->kind == ControlKind::RadioButton) {
            checkRadio(dialog, id);
        } else if (s->kind == ControlKind::CheckBox) {
            s->checked = !s->checked;
        } else if (s->kind != ControlKind::PushButton && s->kind != ControlKind::DefPushButton) {
            console.misfit(rawLine,
                            what + ": control " + std::to_string(id) + " cannot be clicked");
        }
        dialog.SendCommand(id, BN_CLICKED);
        return;
    }
    if (verb == "select") {
        std::string text;
        const int id = idAndText(text);
        ControlState* s = control(id);
        if (s->kind != ControlKind::DropDownList && s->kind != ControlKind::DropDownCombo)
            console.misfit(rawLine, what + ": control " + std::to_string(id) + " is not a list");
        int index = -1;
        for (std::size_t i = 0; i < s->items.size(); ++i)
            if (s->items[i] == text) index = static_cast<int>(i);
        if (index < 0)
            console.misfit(
                rawLine, what + ": list " + std::to_string(id) + " holds no item \"" + text + "\"");
        s->curSel = index;
        s->text = s->items[static_cast<std::size_t>(index)];
        dialog.SendCommand(id, CBN_SELCHANGE);
        return;
    }
    if (verb == "type") {
        std::string text;
        const int id = idAndText(text);
        ControlState* s = control(id);
        if (s->kind == ControlKind::Edit) {
            s->text = text;
            dialog.SendCommand(id, EN_CHANGE);
        } else if (s->kind == ControlKind::DropDownCombo) {
            s->text = text;
            s->curSel = -1;
            for (std::size_t i = 0; i < s->items.size(); ++i)
                if (s->items[i] == text) s->curSel = static_cast<int>(i);
            dialog.SendCommand(id, CBN_EDITCHANGE);
        } else {
            console.misfit(rawLine, what + ": control " + std::to_string(id) + " takes no typing");
        }
        return;
    }
    if (verb == "rclick") {
        MSG msg{dialog.GetSafeHwnd(), WM_RBUTTONUP, 0, 0};
        if (!dialog.PreTranslateMessage(&msg)) dialog.SendRButtonUp(CPoint{});
        return;
    }
    if (verb == "key") {
        const UINT vk = rest == "enter" ? VK_RETURN : rest == "esc" ? VK_ESCAPE : 0;
        if (!vk) console.misfit(rawLine, what + ": keys are enter and esc");
        MSG msg{dialog.GetSafeHwnd(), WM_KEYDOWN, vk, 0};
        if (dialog.PreTranslateMessage(&msg)) return;
        if (vk == VK_ESCAPE) {
            dialog.SendCommand(IDCANCEL, BN_CLICKED);
            return;
        }
        for (const auto& c : dialog.Controls())
            if (c.kind == ControlKind::DefPushButton && c.enabled) {
                dialog.SendCommand(c.id, BN_CLICKED);
                return;
            }
        dialog.SendCommand(IDOK, BN_CLICKED);
        return;
    }
    if (verb == "menu") {
        for (const auto& [text, command] : dialog.SystemMenu())
            if (!text.empty() && text == rest) {
                dialog.SendSysCommand(command);
                return;
            }
        console.misfit(rawLine, what + ": its window menu has no item \"" + rest + "\"");
    }
    if (verb == "close") {
        if (!dialog.HasCloseBox()) console.misfit(rawLine, what + ": the dialog has no close box");
        dialog.SendSysCommand(0xF060);
        return;
    }
    console.misfit(rawLine, what);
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
        if (!dialog.defaultExt().empty() && name.find('.') == std::string::npos)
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
