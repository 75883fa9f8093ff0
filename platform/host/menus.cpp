#include "achost/menus.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "acdrawing/drawing.h"

namespace host {

namespace {
std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}
}  // namespace

// Menu source: "***MENUGROUP=name" names the group; "***POPn" starts a
// pull-down menu, "**tag" gives it a name tag, and each further line is an
// item "ID [label]macro" (the first item is the menu's title, "[--]" a
// separator). Lines starting with "//" are comments; other sections are
// skipped.
std::optional<MenuGroup> MenuModel::parse(const std::string& text, const std::string& file,
                                          std::string* error) {
    MenuGroup group;
    group.file = file;
    std::istringstream in(text);
    std::string raw;
    PopMenu* pop = nullptr;
    bool inOtherSection = false;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = trim(raw);
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        if (line.rfind("***", 0) == 0) {
            const std::string head = toUpperAscii(line.substr(3));
            if (head.rfind("MENUGROUP=", 0) == 0) {
                group.name = trim(line.substr(3 + 10));
                pop = nullptr;
                inOtherSection = true;
            } else if (head.rfind("POP", 0) == 0 && head.size() > 3 &&
                       std::all_of(head.begin() + 3, head.end(),
                                   [](char c) { return c >= '0' && c <= '9'; })) {
                group.pops.push_back(PopMenu{head, "", "", {}});
                pop = &group.pops.back();
                inOtherSection = false;
            } else {
                pop = nullptr;
                inOtherSection = true;
            }
            continue;
        }
        if (line.rfind("**", 0) == 0) {
            if (pop && pop->nameTag.empty()) pop->nameTag = trim(line.substr(2));
            continue;
        }
        if (!pop || inOtherSection) continue;
        const auto open = line.find('[');
        const auto close = open == std::string::npos ? open : line.find(']', open);
        if (open == std::string::npos || close == std::string::npos) {
            if (error)
                *error = "line " + std::to_string(lineNo) + ": a menu item needs a label in [ ]";
            return std::nullopt;
        }
        MenuItem item;
        item.id = trim(line.substr(0, open));
        item.label = line.substr(open + 1, close - open - 1);
        item.command = trim(line.substr(close + 1));
        item.separator = item.label.rfind("--", 0) == 0;
        if (pop->title.empty() && pop->items.empty() && !item.separator) {
            pop->title = item.label;
            if (pop->nameTag.empty()) pop->nameTag = item.id;
            continue;
        }
        pop->items.push_back(std::move(item));
    }
    if (group.name.empty()) {
        if (error) *error = "no ***MENUGROUP= line names the menu group";
        return std::nullopt;
    }
    return group;
}

bool MenuModel::load(MenuGroup group) {
    for (const auto& g : groups_)
        if (equalsNoCase(g.name, group.name)) return false;
    groups_.push_back(std::move(group));
    return true;
}

bool MenuModel::unload(const std::string& name) {
    const auto before = groups_.size();
    std::erase_if(groups_, [&](const MenuGroup& g) { return equalsNoCase(g.name, name); });
    std::erase_if(bar_, [&](const BarEntry& e) { return equalsNoCase(e.group, name); });
    return before != groups_.size();
}

const PopMenu* MenuModel::findPop(const std::string& group, const std::string& section) const {
    for (const auto& g : groups_)
        if (equalsNoCase(g.name, group))
            for (const auto& p : g.pops)
                if (equalsNoCase(p.section, section)) return &p;
    return nullptr;
}

MenuItem* MenuModel::findItemMutable(const std::string& qualifier, const std::string& id) {
    for (auto& g : groups_) {
        bool groupMatches = equalsNoCase(g.name, qualifier);
        for (const auto& p : g.pops)
            groupMatches = groupMatches || equalsNoCase(p.nameTag, qualifier);
        if (!groupMatches) continue;
        for (auto& p : g.pops) {
            for (auto& item : p.items)
                if (!item.id.empty() && equalsNoCase(item.id, id)) return &item;
        }
    }
    return nullptr;
}

const MenuItem* MenuModel::findItem(const std::string& qualifier, const std::string& id) const {
    return const_cast<MenuModel*>(this)->findItemMutable(qualifier, id);
}

namespace {
/// A label as a person reads it: without '&' marks ("管道(&P)" reads
/// "管道(P)") and a trailing "...".
std::string shownLabel(const std::string& label) {
    std::string out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size()) {
            if (label[i + 1] == '&')
                ++i;  // "&&" is an ampersand
            else
                continue;
        }
        out += label[i];
    }
    if (out.size() >= 3 && out.compare(out.size() - 3, 3, "...") == 0) out.resize(out.size() - 3);
    return trim(out);
}
}  // namespace

const MenuItem* MenuModel::pickable(const std::string& name, std::string* error) const {
    const std::string wanted = trim(name);
    std::vector<const MenuItem*> found;
    // Pull-down menus on the bar only: they are what a person can choose from.
    for (const auto& entry : bar_) {
        const PopMenu* pop = findPop(entry.group, entry.section);
        if (!pop) continue;
        const MenuGroup* group = nullptr;
        for (const auto& g : groups_)
            if (equalsNoCase(g.name, entry.group)) group = &g;
        for (const auto& item : pop->items) {
            if (item.separator) continue;
            bool fits = equalsNoCase(shownLabel(item.label), shownLabel(wanted));
            if (!fits && group && !item.id.empty()) {
                const auto dot1 = wanted.find('.');
                const auto dot2 = wanted.rfind('.');
                if (dot1 != std::string::npos && dot2 != dot1) {
                    const std::string g = wanted.substr(0, dot1);
                    const std::string m = wanted.substr(dot1 + 1, dot2 - dot1 - 1);
                    const std::string i = wanted.substr(dot2 + 1);
                    bool groupFits = equalsNoCase(group->name, g);
                    for (const auto& p : group->pops)
                        groupFits = groupFits || equalsNoCase(p.nameTag, g);
                    const bool menuFits = equalsNoCase(pop->section, m) ||
                                          equalsNoCase(pop->nameTag, m) ||
                                          equalsNoCase(shownLabel(pop->title), shownLabel(m));
                    fits = groupFits && menuFits && equalsNoCase(item.id, i);
                }
            }
            if (fits && std::find(found.begin(), found.end(), &item) == found.end())
                found.push_back(&item);
        }
    }
    if (found.size() == 1) return found.front();
    if (error)
        *error = found.empty()
                     ? "no menu item \"" + wanted + "\" is on the menu bar"
                     : "more than one menu item is \"" + wanted + "\": name it as group.menu.item";
    return nullptr;
}

std::string MenuModel::pickName(const MenuGroup& group, const PopMenu& pop, const MenuItem& item) {
    if (item.id.empty()) return shownLabel(item.label);
    return group.name + "." + pop.section + "." + item.id;
}

std::vector<std::string> MenuModel::macroLines(const std::string& macro) {
    std::vector<std::string> lines(1);
    for (std::size_t k = 0; k < macro.size(); ++k) {
        if (macro.compare(k, 2, "^C") == 0) {
            ++k;
            continue;
        }
        if (macro[k] == ';')
            lines.emplace_back();
        else
            lines.back() += macro[k];
    }
    return lines;
}

bool MenuModel::apply(const std::string& command, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const auto eq = command.find('=');
    if (eq == std::string::npos) return fail("menu command \"" + command + "\" has no \"=\"");
    const std::string left = trim(command.substr(0, eq));
    const std::string right = trim(command.substr(eq + 1));
    // Pn=+group.popm: place a pull-down menu on the menu bar; Pn=-: remove.
    if (left.size() > 1 && (left[0] == 'P' || left[0] == 'p') &&
        std::all_of(left.begin() + 1, left.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Too many digits for a number reads as out of range, not as an error.
        int pos = 0;
        if (std::from_chars(left.data() + 1, left.data() + left.size(), pos).ec != std::errc())
            pos = -1;
        if (pos < 1 || pos > 999)
            return fail("menu bar position out of range in \"" + command + "\"");
        if (right == "-" || right == "*") {
            std::erase_if(bar_, [&](const BarEntry& e) { return e.position == pos; });
            return true;
        }
        if (right.empty() || right[0] != '+')
            return fail("\"" + command + "\" does not insert a menu");
        const std::string ref = right.substr(1);
        const auto dot = ref.find('.');
        if (dot == std::string::npos) return fail("\"" + ref + "\" names no pull-down menu");
        const std::string grp = ref.substr(0, dot), sec = ref.substr(dot + 1);
        if (!findPop(grp, sec)) return fail("no pull-down menu \"" + ref + "\" is loaded");
        std::erase_if(bar_, [&](const BarEntry& e) { return e.position == pos; });
        bar_.push_back(BarEntry{pos, grp, toUpperAscii(sec)});
        std::sort(bar_.begin(), bar_.end(),
                  [](const BarEntry& a, const BarEntry& b) { return a.position < b.position; });
        return true;
    }
    // qualifier.ID=~ greys an item, qualifier.ID= makes it available.
    const auto dot = left.find('.');
    if (dot == std::string::npos) return fail("menu command \"" + command + "\" is not understood");
    MenuItem* item = findItemMutable(left.substr(0, dot), left.substr(dot + 1));
    if (!item) return fail("no menu item \"" + left + "\"");
    if (right == "~")
        item->greyed = true;
    else if (right.empty())
        item->greyed = false;
    else
        return fail("menu item state \"" + right + "\" is not understood");
    return true;
}

}  // namespace host
