// Script lines that work a dialog's controls, naming each control by its
// resource id: the lines the script dialog back end reads.
#pragma once

#include <string>
#include <string_view>

namespace ui {

/// "click ID": presses a button, radio button or check box.
inline std::string click(int id) { return "click " + std::to_string(id) + "\n"; }

/// "select ID ITEM": chooses a list item by its text.
inline std::string select(int id, std::string_view item) {
    return "select " + std::to_string(id) + " " + std::string(item) + "\n";
}

/// "type ID TEXT": replaces an edit box's text; without text it empties it.
inline std::string type(int id, std::string_view text = {}) {
    std::string line = "type " + std::to_string(id);
    if (!text.empty()) line += " " + std::string(text);
    return line + "\n";
}

/// "dropdown ID": opens a drop-down list.
inline std::string dropdown(int id) { return "dropdown " + std::to_string(id) + "\n"; }

/// A control's line in the listing "show" prints: its id, then what follows.
inline std::string listed(int id, std::string_view rest) {
    return std::to_string(id) + " " + std::string(rest);
}

/// How the transcript begins a dialog's lines: "[dialog ID ", then what
/// the dialog does ("closes: OK]", "hidden]", its caption ...).
inline std::string dialog(int id) { return "[dialog " + std::to_string(id) + " "; }

}  // namespace ui
