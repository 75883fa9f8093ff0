// The host's own commands, as typed at the command prompt or issued by an
// add-on through acedCommand.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "acad/win32.h"
#include "acdialog/file_read.h"
#include "acdxf/dxf.h"
#include "achost/host.h"
#include "achost/plot_command.h"
#include "annotation_commands.h"
#include "geometry.h"
#include "modify_commands.h"
#include "text_util.h"

namespace fs = std::filesystem;

namespace host {

namespace {

using V = CommandInput::Value;

Vec3 toVec(const ads_point& p) { return {p.x, p.y, p.z}; }

std::string trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Adds what a command made. Far out, its numbers can overflow on the way (a
// centre, a width): what is not finite is refused with a message and the
// drawing stays as it was.
bool addMade(Host& h, Geometry g) {
    if (!isFinite(g)) {
        h.message("Too far out: a number of the result is not finite. Nothing was drawn.");
        return false;
    }
    h.drawing().addEntity(std::move(g));
    return true;
}

// LINE: points until Enter; a zero-length segment is drawn like any other.
int cmdLine(Host& h, CommandInput& in) {
    V first = in.point("Specify first point: ");
    if (first.kind != V::Point) return first.kind == V::Cancel ? RTCAN : RTNORM;
    ads_point prev = first.point;
    for (;;) {
        V next = in.point("Specify next point or [Undo]: ", &prev);
        if (next.kind == V::Cancel) return RTCAN;
        if (next.kind != V::Point) return RTNORM;
        if (!addMade(h, LineGeom{toVec(prev), toVec(next.point)})) return RTERROR;
        prev = next.point;
    }
}

// ARC through three points.
int cmdArc(Host& h, CommandInput& in) {
    ads_point p[3];
    const char* prompts[] = {
        "Specify start point of arc or [Center]: ", "Specify second point of arc or [Center/End]: ",
        "Specify end point of arc: "};
    for (int i = 0; i < 3; ++i) {
        V v = in.point(prompts[i], i ? &p[i - 1] : nullptr);
        if (v.kind == V::Cancel) return RTCAN;
        if (v.kind != V::Point) {
            h.message("Invalid point: the arc needs three points.");
            return RTERROR;
        }
        p[i] = v.point;
    }
    auto arc = arcThroughPoints(toVec(p[0]), toVec(p[1]), toVec(p[2]));
    if (!arc) {
        h.message("Invalid arc: the three points lie on one line or coincide.");
        return RTERROR;
    }
    if (!addMade(h, *arc)) return RTERROR;
    return RTNORM;
}

int cmdCircle(Host& h, CommandInput& in) {
    V c = in.point("Specify center point for circle: ");
    if (c.kind == V::Cancel) return RTCAN;
    if (c.kind != V::Point) return RTERROR;
    V r = in.real("Specify radius of circle: ");
    if (r.kind == V::Cancel) return RTCAN;
    double radius = 0;
    if (r.kind == V::Real)
        radius = r.real;
    else if (r.kind == V::Point)
        radius = std::hypot(r.point.x - c.point.x, r.point.y - c.point.y);
    else
        return RTERROR;
    if (radius <= 0) {
        h.message("Value must be positive and nonzero.");
        return RTERROR;
    }
    if (!addMade(h, CircleGeom{toVec(c.point), radius})) return RTERROR;
    return RTNORM;
}

// DONUT: inner and outer diameter, then centres until Enter. Each donut is
// a closed polyline of two half-circle segments with a constant width.
int cmdDonut(Host& h, CommandInput& in) {
    V inner = in.real("Specify inside diameter of donut <0.5000>: ");
    if (inner.kind == V::Cancel) return RTCAN;
    V outer = in.real("Specify outside diameter of donut <1.0000>: ");
    if (outer.kind == V::Cancel) return RTCAN;
    const double di = inner.kind == V::Real ? inner.real : 0.5;
    const double dout = outer.kind == V::Real ? outer.real : 1.0;
    if (di < 0 || dout < 0 || (inner.kind != V::Real && inner.kind != V::Enter) ||
        (outer.kind != V::Real && outer.kind != V::Enter)) {
        h.message("Requires a distance: the donut's diameters must be numbers of zero or more.");
        return RTERROR;
    }
    const double lo = std::min(di, dout), hi = std::max(di, dout);
    const double width = (hi - lo) / 2;
    const double mid = (hi + lo) / 4;  // radius of the polyline's centre line
    for (;;) {
        V c = in.point("Specify center of donut or <exit>: ");
        if (c.kind == V::Cancel) return RTCAN;
        if (c.kind != V::Point) return RTNORM;
        LwPolylineGeom pl;
        pl.closed = true;
        pl.constantWidth = width;
        pl.vertices = {{c.point.x - mid, c.point.y, 1.0}, {c.point.x + mid, c.point.y, 1.0}};
        if (!addMade(h, std::move(pl))) return RTERROR;
    }
}

// HATCH: pattern, then a window selection ("w", two corners, Enter).
int cmdHatch(Host& h, CommandInput& in) {
    V pattern = in.text("Enter a pattern name or [?/Solid/User defined] <ANSI31>: ");
    if (pattern.kind == V::Cancel) return RTCAN;
    std::string name = pattern.kind == V::Text ? pattern.text : "ANSI31";
    if (!equalsNoCase(name, "SOLID") && !equalsNoCase(name, "S")) {
        h.message("Only solid hatches are made here: pattern \"" + name + "\" is not available.");
        return RTERROR;
    }
    std::vector<std::pair<Vec3, Vec3>> windows;
    for (;;) {
        V sel = in.pointOrText("Select objects to define hatch boundary or <direct hatch>: ");
        if (sel.kind == V::Cancel) return RTCAN;
        if (sel.kind == V::Enter) break;
        if (sel.kind == V::Text && (equalsNoCase(sel.text, "W") || equalsNoCase(sel.text, "C"))) {
            V c1 = in.point("Specify first corner: ");
            if (c1.kind != V::Point) return c1.kind == V::Cancel ? RTCAN : RTERROR;
            V c2 = in.point("Specify opposite corner: ", &c1.point);
            if (c2.kind != V::Point) return c2.kind == V::Cancel ? RTCAN : RTERROR;
            windows.emplace_back(toVec(c1.point), toVec(c2.point));
            continue;
        }
        h.message("Select objects with a window: W and two corners.");
        return RTERROR;
    }
    HatchGeom hatch;
    for (const auto& [a, b] : windows) {
        auto loops = hatchBoundaries(h.drawing(), a, b);
        for (auto& l : loops) hatch.loops.push_back(std::move(l));
    }
    if (hatch.loops.empty()) {
        h.message("Valid hatch boundary not found.");
        return RTERROR;
    }
    if (!addMade(h, std::move(hatch))) return RTERROR;
    return RTNORM;
}

std::vector<std::string> splitNames(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ',')) {
        part = trimmed(part);
        if (!part.empty()) out.push_back(part);
    }
    return out;
}

// LAYER with the options Make, Set, Ltype and Color; Enter ends it. Any
// option that fails gives a message and makes the whole command fail.
/// The layers of a typed name list (Enter: the current layer) changed by
/// change; a name no layer has is said and fails the command.
template <class Change>
void changeLayers(Host& h, const V& names, bool& failed, const Change& change) {
    Drawing& d = h.drawing();
    const std::vector<std::string> list =
        names.kind == V::Text ? splitNames(names.text) : std::vector<std::string>{d.currentLayer()};
    for (const auto& n : list) {
        if (const Layer* l = d.findLayer(n)) {
            Layer changed = *l;
            change(changed);
            d.setLayer(changed);
        } else {
            h.message("No matching layer names found: \"" + n + "\".");
            failed = true;
        }
    }
}

/// Make (made and current) or New: a layer, or a list of them. False when
/// cancelled.
bool layerMake(Host& h, CommandInput& in, bool make, bool& failed) {
    Drawing& d = h.drawing();
    V name = in.text(make ? "Enter name for new layer (becomes the current layer) <0>: "
                          : "Enter name list for new layer(s): ");
    if (name.kind == V::Cancel) return false;
    if (name.kind != V::Text) return true;
    const auto names = splitNames(name.text);
    // All or none: a name no drawing file can hold makes none of them.
    for (const auto& n : names)
        if (const auto tooLong = tooLongForFile("The layer name", n)) {
            h.message(*tooLong + " No layer was made.");
            failed = true;
            return true;
        }
    for (const auto& n : names) {
        d.addLayer(n);
        if (make) d.setCurrentLayer(d.findLayer(n)->name);
    }
    return true;
}

bool layerSet(Host& h, CommandInput& in, bool& failed) {
    Drawing& d = h.drawing();
    V name = in.text("Enter layer name to make current or <select object>: ");
    if (name.kind == V::Cancel) return false;
    if (name.kind != V::Text) return true;
    if (const Layer* l = d.findLayer(name.text)) {
        d.setCurrentLayer(l->name);
    } else {
        h.message("Cannot find layer \"" + name.text + "\".");
        failed = true;
    }
    return true;
}

bool layerLinetype(Host& h, CommandInput& in, bool& failed) {
    Drawing& d = h.drawing();
    V lt = in.text("Enter a loaded linetype name or [?] <Continuous>: ");
    if (lt.kind == V::Cancel) return false;
    const Linetype* type =
        lt.kind == V::Text ? d.findLinetype(lt.text) : d.findLinetype("CONTINUOUS");
    V names = in.text("Enter name list of layer(s) for linetype <" + (type ? type->name : lt.text) +
                      ">: ");
    if (names.kind == V::Cancel) return false;
    if (!type) {
        h.message("Linetype \"" + lt.text + "\" not found.  Use LINETYPE command to load it.");
        failed = true;
        return true;
    }
    changeLayers(h, names, failed, [&](Layer& l) { l.linetype = type->name; });
    return true;
}

bool layerColor(Host& h, CommandInput& in, bool& failed) {
    V col = in.text("Enter color name or number (1-255): ");
    if (col.kind == V::Cancel) return false;
    const int aci = col.kind == V::Text ? parseColor(col.text).value_or(-1) : -1;
    V names = in.text("Enter name list of layer(s) for color " + col.text + ": ");
    if (names.kind == V::Cancel) return false;
    if (aci < 1 || aci > 255) {
        h.message("Invalid color \"" + col.text + "\".");
        failed = true;
        return true;
    }
    changeLayers(h, names, failed, [&](Layer& l) { l.color = aci; });
    return true;
}

int cmdLayer(Host& h, CommandInput& in) {
    bool failed = false;
    constexpr std::string_view optPrompt =
        "Enter an option [?/Make/Set/New/Rename/ON/OFF/Color/Ltype/Freeze/Thaw/LOck/Unlock]: ";
    for (;;) {
        V opt = in.text(optPrompt);
        if (opt.kind == V::Cancel) return RTCAN;
        if (opt.kind == V::Enter) break;
        const std::string o = toUpperAscii(opt.text);
        bool going = true;
        if (o == "M" || o == "MAKE" || o == "N" || o == "NEW") {
            going = layerMake(h, in, o[0] == 'M', failed);
        } else if (o == "S" || o == "SET") {
            going = layerSet(h, in, failed);
        } else if (o == "L" || o == "LTYPE") {
            going = layerLinetype(h, in, failed);
        } else if (o == "C" || o == "COLOR") {
            going = layerColor(h, in, failed);
        } else if (bool cancelled = false; layerOption(h, in, o, failed, cancelled)) {
            going = !cancelled;
        } else {
            h.message("Invalid option keyword \"" + opt.text + "\".");
            failed = true;
            if (in.hasQueued()) continue;
        }
        if (!going) return RTCAN;
    }
    return failed ? RTERROR : RTNORM;
}

int cmdColor(Host& h, CommandInput& in) {
    for (;;) {
        V v = in.text("Enter default object color [Truecolor/COlorbook]<BYLAYER>: ");
        if (v.kind == V::Cancel) return RTCAN;
        if (v.kind == V::Enter) return RTNORM;
        if (auto aci = parseColor(v.text)) {
            h.drawing().setCurrentColor(*aci);
            return RTNORM;
        }
        h.message("Invalid color \"" + v.text + "\".");
        if (!in.askAgain()) return RTERROR;
    }
}

int intVar(Host& h, const char* name) {
    auto v = h.drawing().headerVar(name);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : 0;
}

// One answer to -OSNAP's prompt: RTERROR for a mode it does not know.
int osnapOnce(Host& h, CommandInput& in) {
    V v = in.text("Enter list of object snap modes: ");
    if (v.kind == V::Cancel) return RTCAN;
    if (v.kind == V::Enter) return RTNORM;
    const std::string t = toUpperAscii(v.text);
    if (t == "OFF") {
        h.drawing().setHeaderVar("OSMODE", intVar(h, "OSMODE") | 16384);
    } else if (t == "NONE" || t == "NON") {
        h.drawing().setHeaderVar("OSMODE", 0);
    } else {
        static const std::pair<const char*, int> kModes[] = {
            {"END", 1},  {"MID", 2},  {"CEN", 4},   {"NOD", 8},   {"QUA", 16},
            {"INT", 32}, {"INS", 64}, {"PER", 128}, {"TAN", 256}, {"NEA", 512}};
        int mode = 0;
        for (const auto& n : splitNames(t)) {
            bool known = false;
            for (const auto& [k, bit] : kModes)
                if (n.rfind(k, 0) == 0) {
                    mode |= bit;
                    known = true;
                }
            if (!known) {
                h.message("Unknown object snap mode \"" + n + "\".");
                return RTERROR;
            }
        }
        h.drawing().setHeaderVar("OSMODE", mode);
    }
    return RTNORM;
}

// -OSNAP: "off" suspends running object snaps, "none" clears them, a list
// of modes sets them.
int cmdOsnap(Host& h, CommandInput& in) {
    for (;;)
        if (const int r = osnapOnce(h, in); r != RTERROR || !in.askAgain()) return r;
}

int cmdOrtho(Host& h, CommandInput& in) {
    for (;;) {
        V v = in.text("Enter mode [ON/OFF] <OFF>: ");
        if (v.kind == V::Cancel) return RTCAN;
        if (v.kind == V::Enter) return RTNORM;
        const std::string t = toUpperAscii(v.text);
        if (t == "ON" || t == "OFF") {
            h.drawing().setHeaderVar("ORTHOMODE", t == "ON" ? 1 : 0);
            return RTNORM;
        }
        h.message("Invalid option keyword \"" + v.text + "\".");
        if (!in.askAgain()) return RTERROR;
    }
}

// INSERT: a drawing file on the search path becomes a block of the same
// name and is inserted at a point with X and Y scale and a rotation.
int cmdInsert(Host& h, CommandInput& in) {
    V name = in.text("Enter block name or [?]: ");
    if (name.kind != V::Text) return name.kind == V::Cancel ? RTCAN : RTERROR;
    Drawing& d = h.drawing();
    fs::path file(name.text);
    std::string blockName = file.stem().string();
    if (!d.findBlock(blockName)) {
        std::string path = h.findOnSearchPath(name.text);
        if (path.empty() && equalsNoCase(file.extension().string(), ".dwg")) {
            fs::path alt = file;
            alt.replace_extension(".dxf");
            path = h.findOnSearchPath(alt.string());
        }
        if (path.empty() && file.extension().empty()) {
            for (const char* ext : {".dwg", ".dxf"}) {
                path = h.findOnSearchPath(name.text + ext);
                if (!path.empty()) break;
            }
        }
        if (path.empty()) {
            h.message("\"" + name.text + "\": Can't find file in search path.");
            // The rest of the argument list belongs to the failed insert.
            while (in.hasQueued()) {
                const CommandArg* a = in.popQueued();
                if (a->type == RTSTR && a->text.empty()) break;
            }
            return RTERROR;
        }
        std::unique_ptr<Drawing> src;
        try {
            src = readDxf(path);
        } catch (const DxfError& e) {
            h.message(e.what());
            return RTERROR;
        }
        for (const auto& l : src->layers())
            if (!d.findLayer(l.name)) {
                Layer nl = l;
                nl.linetype = d.findLinetype(l.linetype) ? l.linetype : "CONTINUOUS";
                d.setLayer(nl);
            }
        // The file's paper space is no part of what it draws.
        for (const auto& sb : src->blocks())
            if (!isPaperSpaceBlock(sb.name) && !d.findBlock(sb.name)) {
                Block nb{sb.name, sb.base, {}};
                for (auto e : sb.entities) {
                    e.handle = d.newHandle();
                    nb.entities.push_back(std::move(e));
                }
                d.setBlock(std::move(nb));
            }
        Block target = d.findBlock(blockName) ? *d.findBlock(blockName) : Block{blockName, {}, {}};
        for (auto e : src->entities()) {
            e.handle = d.newHandle();
            target.entities.push_back(std::move(e));
        }
        d.setBlock(std::move(target));
    }
    V pt = in.point("Specify insertion point or [Basepoint/Scale/X/Y/Z/Rotate]: ");
    if (pt.kind != V::Point) return pt.kind == V::Cancel ? RTCAN : RTERROR;
    V xs = in.real("Enter X scale factor, specify opposite corner, or [Corner/XYZ] <1>: ");
    if (xs.kind == V::Cancel) return RTCAN;
    double sx = xs.kind == V::Real ? xs.real : 1.0;
    V ys = in.real("Enter Y scale factor <use X scale factor>: ");
    if (ys.kind == V::Cancel) return RTCAN;
    double sy = ys.kind == V::Real ? ys.real : sx;
    V rot = in.real("Specify rotation angle <0>: ");
    if (rot.kind == V::Cancel) return RTCAN;
    double r = rot.kind == V::Real ? rot.real * M_PI / 180.0 : 0.0;
    if (sx == 0 || sy == 0) {
        h.message("Value must be nonzero.");
        return RTERROR;
    }
    if (!addMade(h, InsertGeom{d.findBlock(blockName)->name, toVec(pt.point), sx, sy, r}))
        return RTERROR;
    return RTNORM;
}

int cmdDimscale(Host& h, CommandInput& in) {
    V v = in.real("Enter new value for DIMSCALE <1.0000>: ");
    if (v.kind == V::Cancel) return RTCAN;
    if (v.kind == V::Enter) return RTNORM;
    if (v.kind != V::Real || !(v.real >= 0) || !std::isfinite(v.real)) {
        h.message("Requires a number of zero or more.");
        return RTERROR;
    }
    h.drawing().setHeaderVar("DIMSCALE", v.real);
    return RTNORM;
}

int cmdDist(Host& h, CommandInput& in) {
    V a = in.point("Specify first point: ");
    if (a.kind != V::Point) return a.kind == V::Cancel ? RTCAN : RTERROR;
    V b = in.point("Specify second point: ", &a.point);
    if (b.kind != V::Point) return b.kind == V::Cancel ? RTCAN : RTERROR;
    const double dx = b.point.x - a.point.x, dy = b.point.y - a.point.y;
    double ang = std::atan2(dy, dx) * 180.0 / M_PI;
    if (ang < 0) ang += 360.0;
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "Distance = %.4f,  Angle in XY Plane = %.0f,  Delta X = %.4f,  Delta Y = %.4f",
                  std::hypot(dx, dy), ang, dx, dy);
    h.message(buf);
    return RTNORM;
}

int cmdMenuload(Host& h, CommandInput& in) {
    V v = in.text("Enter name of menu file to load: ");
    if (v.kind != V::Text) return v.kind == V::Cancel ? RTCAN : RTERROR;
    std::string path = h.findOnSearchPath(v.text);
    if (path.empty() && fs::path(v.text).extension().empty()) {
        for (const char* ext : {".mns", ".mnu"}) {
            path = h.findOnSearchPath(v.text + ext);
            if (!path.empty()) break;
        }
    }
    std::error_code ec;
    if (path.empty()) {
        // A folder of the name is no menu file, but say so.
        std::vector<std::string> names{v.text};
        if (fs::path(v.text).extension().empty()) names = {v.text + ".mns", v.text + ".mnu"};
        const bool named = fs::path(v.text).has_parent_path();
        for (const auto& folder : named ? std::vector<std::string>{""} : h.searchFolders())
            for (const auto& n : names) {
                const std::string p = named ? n : (fs::path(folder) / n).string();
                if (path.empty() && fs::is_directory(ResolvePathNoCase(p), ec)) path = p;
            }
        if (path.empty()) {
            h.message("Unable to find menu file \"" + v.text + "\".");
            return RTERROR;
        }
    }
    if (fs::is_directory(ResolvePathNoCase(path), ec)) {
        h.message("Menu file \"" + path + "\" is a folder, not a menu file.");
        return RTERROR;
    }
    std::string text;
    try {
        text = readRegularFile(ResolvePathNoCase(path));
    } catch (const FileReadError& e) {
        h.message(std::string("Menu not loaded: ") + e.what() + ".");
        return RTERROR;
    }
    std::string error;
    auto group = MenuModel::parse(text, path, &error);
    if (!group) {
        h.message("Menu file \"" + path + "\": " + error);
        return RTERROR;
    }
    const std::string name = group->name;
    // A group the profile brought back at the start, loaded from its file
    // again (an add-on loads its menu each session): loaded afresh, once.
    for (const auto& loaded : h.menus().groups())
        if (equalsNoCase(loaded.name, name) && h.takeRestoredMenu(name) && !loaded.file.empty() &&
            fs::equivalent(loaded.file, path, ec)) {
            const std::vector<MenuModel::BarEntry> bar = h.menus().bar();
            h.menus().unload(name);
            h.menus().load(std::move(*group));
            std::string ignored;
            for (const auto& b : bar)
                if (equalsNoCase(b.group, name))
                    h.menus().apply(
                        "P" + std::to_string(b.position) + "=+" + b.group + "." + b.section,
                        &ignored);
            h.message("Menu group \"" + name + "\" loaded from " + path + ".");
            h.rememberMenus();
            return RTNORM;
        }
    if (!h.menus().load(std::move(*group))) {
        h.message("Menu group \"" + name + "\" is already loaded.");
        return RTERROR;
    }
    h.message("Menu group \"" + name + "\" loaded from " + path + ".");
    h.rememberMenus();
    return RTNORM;
}

int cmdMenuunload(Host& h, CommandInput& in) {
    V v = in.text("Enter the name of the menu group to unload: ");
    if (v.kind != V::Text) return v.kind == V::Cancel ? RTCAN : RTERROR;
    if (!h.menus().unload(v.text)) {
        h.message("Menu group \"" + v.text + "\" is not loaded.");
        return RTERROR;
    }
    h.rememberMenus();
    return RTNORM;
}

}  // namespace

void Host::registerHostCommands() {
    defineCommand("LINE", cmdLine);
    defineCommand("ARC", cmdArc);
    defineCommand("CIRCLE", cmdCircle);
    defineCommand("DONUT", cmdDonut);
    defineCommand("HATCH", cmdHatch);
    defineCommand("-HATCH", cmdHatch);
    defineCommand("LAYER", cmdLayer);
    defineCommand("-LAYER", cmdLayer);
    defineCommand("COLOR", cmdColor);
    defineCommand("-COLOR", cmdColor);
    // Settings of the session, not changes to the drawing.
    defineCommand("-OSNAP", cmdOsnap, false);
    defineCommand("OSNAP", cmdOsnap, false);
    defineCommand("ORTHO", cmdOrtho, false);
    defineCommand("INSERT", cmdInsert);
    defineCommand("-INSERT", cmdInsert);
    defineCommand("DIMSCALE", cmdDimscale);
    defineCommand("DIST", cmdDist);
    defineCommand("MENULOAD", cmdMenuload);
    defineCommand("MENUUNLOAD", cmdMenuunload);
    definePlotCommand(*this);
    registerEditCommands();
    registerDimensionCommands(*this);
    registerTextCommands(*this);
    registerLeaderCommand(*this);
    registerViewCommands();
}

}  // namespace host
