// The host's menus: menu groups loaded from menu source files, the menu bar
// and item states.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

struct MenuItem {
    std::string id;       // element id, e.g. ID_Pipe ("" for separators)
    std::string label;    // shown text
    std::string command;  // macro, e.g. ^C^CKELDA
    bool greyed = false;
    bool separator = false;
};

struct PopMenu {
    std::string section;  // POP1, POP2, ...
    std::string nameTag;  // e.g. ID_Velmo
    std::string title;
    std::vector<MenuItem> items;
};

struct MenuGroup {
    std::string name;
    std::string file;
    std::vector<PopMenu> pops;
};

/// Loaded menu groups and the pull-down menus placed on the menu bar.
class MenuModel {
public:
    /// Parses a menu source (.mnu) text; an error text on failure.
    static std::optional<MenuGroup> parse(const std::string& text, const std::string& file,
                                          std::string* error);
    /// Adds a group; false when a group of that name is loaded already.
    bool load(MenuGroup group);
    bool unload(const std::string& name);
    /// Applies a menu command: "P22=+group.pop1" places a pull-down menu at
    /// a position of the menu bar; "X.ID=~" greys an item and "X.ID=" makes
    /// it available again. X names a loaded menu group, either by its group
    /// name or by the name tag of one of its pull-down menus; the item is
    /// looked for in all of that group's menus. Returns false with an error text otherwise.
    bool apply(const std::string& command, std::string* error);

    const std::vector<MenuGroup>& groups() const { return groups_; }
    /// Menu bar positions (1-based) and the menu at each, "" when empty.
    struct BarEntry {
        int position;
        std::string group;
        std::string section;
    };
    const std::vector<BarEntry>& bar() const { return bar_; }
    const MenuItem* findItem(const std::string& qualifier, const std::string& id) const;
    /// The item of a pull-down menu on the menu bar that a menu pick names:
    /// "GROUP.MENU.ITEM" (the group's name or a menu's name tag; the menu's
    /// section, name tag or title; the item's id), or the item's label as
    /// shown without its '&' marks and a trailing "...". nullptr with an
    /// error text when no item or more than one fits.
    const MenuItem* pickable(const std::string& name, std::string* error) const;
    /// How a menu pick names this item: "GROUP.SECTION.ID", or its label
    /// when it has no id.
    static std::string pickName(const MenuGroup& group, const PopMenu& pop, const MenuItem& item);
    /// The lines a menu macro types: ^C (a cancel) is dropped, ';' is Enter.
    static std::vector<std::string> macroLines(const std::string& macro);
    const PopMenu* findPop(const std::string& group, const std::string& section) const;

private:
    MenuItem* findItemMutable(const std::string& qualifier, const std::string& id);
    std::vector<MenuGroup> groups_;
    std::vector<BarEntry> bar_;
};

}  // namespace host
