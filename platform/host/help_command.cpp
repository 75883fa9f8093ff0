// HELP: the commands there are, a line each, with their short names.
#include "help_command.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "achost/host.h"
#include "text_util.h"

namespace host {

namespace {

/// A line of help for each host command, by its upper-case name. Commands
/// not (yet) in this host are left out of HELP; one missing here is shown
/// without a line.
constexpr std::pair<std::string_view, std::string_view> kHelp[] = {
    {"-COLOR", "Sets the colour of new objects, at the command line"},
    {"-HATCH", "Fills an area, at the command line"},
    {"-INSERT", "Inserts a block or a drawing, at the command line"},
    {"-LAYER", "Manages layers, at the command line"},
    {"-MTEXT", "Writes a paragraph of text in a rectangle, at the command line"},
    {"-OSNAP", "Sets the running object snap modes"},
    {"-PAN", "Moves the view, at the command line"},
    {"-PROPERTIES",
     "Changes what the Properties panel shows: a text's height, an insert's scale, ..."},
    {"-PURGE", "Deletes unused layers, at the command line"},
    {"ARC", "Draws an arc through three points"},
    {"BREAK", "Breaks an object between two points"},
    {"CHAMFER", "Bevels the corner of two lines"},
    {"CHPROP", "Changes the layer, colour and linetype of objects"},
    {"CIRCLE", "Draws a circle by its centre and radius"},
    {"CLOSE", "Closes the drawing (a changed one is kept in a recovery file first)"},
    {"COLOR", "Sets the colour of new objects"},
    {"COPY", "Copies objects by a base point and second points"},
    {"DDEDIT", "Edits the contents of a text"},
    {"DIMALIGNED", "Dimensions the distance between two points, parallel to them"},
    {"DIMANGULAR", "Dimensions the angle between two lines or of an arc"},
    {"DIMBASELINE", "Dimensions further points from the first line of the last dimension"},
    {"DIMCONTINUE", "Dimensions further points on from the last dimension"},
    {"DIMDIAMETER", "Dimensions the diameter of a circle or an arc"},
    {"DIMLINEAR", "Dimensions a horizontal or vertical distance"},
    {"DIMRADIUS", "Dimensions the radius of a circle or an arc"},
    {"DIMSCALE", "Sets the scale of dimensions (the drawing's 1:N)"},
    {"DIMSTYLE", "Saves, restores and lists dimension styles"},
    {"DIST", "Measures the distance and angle between two points"},
    {"DONUT", "Draws filled rings"},
    {"DTEXT", "Writes single-line text"},
    {"ERASE", "Removes objects from the drawing"},
    {"EXIT", "Ends the session, as QUIT does"},
    {"EXPLODE", "Breaks blocks, polylines and dimensions into their parts"},
    {"EXTEND", "Extends objects to meet boundary edges"},
    {"FILLET", "Rounds the corner of two objects with an arc"},
    {"HATCH", "Fills a closed area chosen by a window"},
    {"HELP", "Lists the commands with a line of help each"},
    {"ID", "Shows the coordinates of a point"},
    {"INSERT", "Inserts a block or a drawing"},
    {"LAYER", "Makes, sets, turns and colours layers"},
    {"LEADER", "Draws a leader line with a note"},
    {"LINE", "Draws straight line segments"},
    {"LIST", "Shows what objects are: their kind, layer and geometry"},
    {"MATCHPROP", "Gives objects the layer, colour, linetype and text style of another"},
    {"MENULOAD", "Loads a menu file and its pull-down menus"},
    {"MENUUNLOAD", "Unloads a menu group"},
    {"MIRROR", "Mirrors objects about a line"},
    {"MOVE", "Moves objects by a base point and a second point"},
    {"MTEXT", "Writes a paragraph of text in a rectangle"},
    {"NEW", "Starts a new drawing"},
    {"OFFSET", "Draws a parallel copy of an object at a distance"},
    {"OOPS", "Brings back the objects erased last"},
    {"OPEN", "Opens a drawing file"},
    {"ORTHO", "Turns orthogonal mode on or off (F8)"},
    {"OSNAP", "Sets the running object snap modes (F3 turns them on and off)"},
    {"PAN", "Moves the view"},
    {"PLINE", "Draws a polyline of lines and arcs"},
    {"PLOT", "Plots the sheet, the extents, the view or a window to a PDF file"},
    {"PNGOUT", "Writes a PNG picture of the view or of a plot"},
    {"PURGE", "Deletes unused layers"},
    {"QSAVE", "Saves the drawing under its name"},
    {"QUIT", "Ends the session (a changed drawing is kept in a recovery file)"},
    {"RECTANG", "Draws a rectangle as a closed polyline"},
    {"REDO", "Does again what U or UNDO took back"},
    {"ROTATE", "Rotates objects about a base point"},
    {"SAVE", "Saves the drawing to a file"},
    {"SAVEAS", "Saves the drawing under a new name"},
    {"SAVETIME", "Sets the minutes between automatic saves"},
    {"SCALE", "Scales objects about a base point"},
    {"SETVAR", "Shows or sets a system variable"},
    {"STRETCH", "Moves the points of objects inside a crossing window"},
    {"STYLE", "Makes and sets text styles"},
    {"SVGOUT", "Writes an SVG picture of the view or of a plot"},
    {"TEXT", "Writes single-line text"},
    {"TRIM", "Trims objects at cutting edges"},
    {"U", "Takes back the last command"},
    {"UNDO", "Takes back commands: a number of them, or back to a mark"},
    {"ZOOM", "Enlarges or reduces the view"},
};

std::string_view helpLine(const std::string& name) {
    for (const auto& [command, line] : kHelp)
        if (command == name) return line;
    return {};
}

/// What an add-on's command is called on its menu, "Menu: 管道 > 画管线(K)",
/// when a loaded menu has an item that runs it; else that it is the add-on's.
std::string menuLabel(Host& h, const RegisteredCommand& c) {
    const auto shown = [](std::string label) {
        std::erase(label, '&');
        if (label.ends_with("...")) label.resize(label.size() - 3);
        return label;
    };
    for (const auto& group : h.menus().groups())
        for (const auto& pop : group.pops)
            for (const auto& item : pop.items) {
                if (item.separator) continue;
                const auto lines = MenuModel::macroLines(item.command);
                if (!lines.empty() && (equalsNoCase(trimmed(lines[0]), c.globalName) ||
                                       equalsNoCase(trimmed(lines[0]), c.localName)))
                    return "Menu: " + shown(pop.title) + " > " + shown(item.label);
            }
    return "A command of the add-on " + c.group;
}

int cmdHelp(Host& h, CommandInput&) {
    // The short names of each command, to be shown beside it.
    std::map<std::string, std::string> shortNames;
    for (const auto& [alias, command] : h.aliases().all()) {
        std::string& names = shortNames[command];
        names += names.empty() ? alias : ", " + alias;
    }
    std::string out = "Commands (short names in brackets; Esc cancels a command):\n";
    const auto add = [&](const std::string& name, std::string_view line) {
        std::string shown = name;
        if (const auto it = shortNames.find(name); it != shortNames.end())
            shown += " (" + it->second + ")";
        shown.resize(std::max<std::size_t>(shown.size() + 1, 22), ' ');
        out += "  " + shown;
        out += line;
        out += '\n';
    };
    for (const auto& name : h.hostCommandNames()) add(name, helpLine(name));
    // The add-ons' commands, by the group each registered them in.
    std::map<std::string, std::vector<const RegisteredCommand*>> groups;
    for (const auto& c : h.commands()) groups[c.group].push_back(&c);
    for (const auto& [group, commands] : groups) {
        out += "Commands of " + group + ":\n";
        for (const auto* c : commands) add(toUpperAscii(c->globalName), menuLabel(h, *c));
    }
    out += "System variables (type a name to see or set it):";
    const auto names = Host::systemVariableNames();
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : " ") + names[i];
    out += ".\n";
    h.print(out);
    return RTNORM;
}

}  // namespace

void defineHelpCommand(Host& host) { host.defineCommand("HELP", cmdHelp, false); }

}  // namespace host
