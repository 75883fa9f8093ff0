// System variables: those kept in the drawing's header and those of the
// host session, read and set by modules, SETVAR and their bare names.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "acad/win32.h"
#include "acdrawing/dimension.h"
#include "achost/host.h"
#include "text_util.h"

namespace fs = std::filesystem;

namespace host {

// ---------------------------------------------------------------- variables

namespace {

// Reads and writes system variables by name, guided by one table that gives each name its kind,
// whether it may be written and, for integers, its range. A read tries the session and computed
// values first, then the drawing's header, then a default. A write passes the table's checks and
// goes to a Host member, to the drawing or to its header. The text forms sit on top of these two:
// variableText formats what getVar returns, and setVariableFromText parses its text and hands a
// resbuf to setVar, which has the last word. Names are put in capitals on entry, because the table
// and the comparisons use capitals.
enum class VarKind { Int, Real, Text, Point };
// For kinds other than Int the range stays 0, 0 and is not looked at; the limits of real variables
// are tested in setVar and setVariableFromText.
struct VarInfo {
    const char* name;
    VarKind kind;
    bool readOnly;
    int min;  // integers: the range allowed
    int max;
};
// The variables the host knows. Those of the drawing live in its header
// (and are undone with it); CMDECHO, APERTURE, PICKBOX, GRIPSIZE,
// UNDOLEVELS and SAVETIME belong to the session.
constexpr VarInfo kVariables[] = {
    {"APERTURE", VarKind::Int, false, 1, 50},
    {"BOMFILE", VarKind::Text, true, 0, 0},
    {"CECOLOR", VarKind::Text, false, 0, 0},
    {"CLAYER", VarKind::Text, false, 0, 0},
    {"CMDECHO", VarKind::Int, false, 0, 1},
    {"DBMOD", VarKind::Int, true, 0, 1},
    {"SAVETIME", VarKind::Int, false, 0, 600},
    {"DIMSCALE", VarKind::Real, false, 0, 0},
    {"DWGNAME", VarKind::Text, true, 0, 0},
    {"DWGPREFIX", VarKind::Text, true, 0, 0},
    {"GRIPSIZE", VarKind::Int, false, 1, 255},
    {"LTSCALE", VarKind::Real, false, 0, 0},
    {"MIRRTEXT", VarKind::Int, false, 0, 1},
    {"ORTHOMODE", VarKind::Int, false, 0, 1},
    {"OSMODE", VarKind::Int, false, 0, 32767},
    {"PICKBOX", VarKind::Int, false, 0, 50},
    {"UNDOLEVELS", VarKind::Int, false, 0, 32767},
    {"VIEWCTR", VarKind::Point, true, 0, 0},
    {"VIEWSIZE", VarKind::Real, true, 0, 0},
    // Dimensions and text: the sizes of the dimension style in force and
    // the text height and style last used.
    {"DIMASZ", VarKind::Real, false, 0, 0},
    {"DIMDEC", VarKind::Int, false, 0, 8},
    {"DIMDLI", VarKind::Real, false, 0, 0},
    {"DIMEXE", VarKind::Real, false, 0, 0},
    {"DIMEXO", VarKind::Real, false, 0, 0},
    {"DIMGAP", VarKind::Real, false, 0, 0},
    {"DIMSTYLE", VarKind::Text, true, 0, 0},
    {"DIMTXT", VarKind::Real, false, 0, 0},
    {"TEXTSIZE", VarKind::Real, false, 0, 0},
    {"TEXTSTYLE", VarKind::Text, false, 0, 0},
};

// The comparison is exact, so the caller passes capitals. The pointer leads into the constant
// table and stays valid; null means the name is unknown.
const VarInfo* findVariable(const std::string& upper) {
    for (const auto& v : kVariables)
        if (upper == v.name) return &v;
    return nullptr;
}

// A whole number as the result of a variable (always true).
bool putShort(resbuf& value, int v) {
    value.restype = RTSHORT;
    // Only 16 bits survive the cast. The table's ranges end at 32767 at most, the largest value
    // that comes through unchanged.
    value.resval.rint = static_cast<short>(v);
    return true;
}

// A variable the drawing's header does not hold (n in capitals): the
// current dimension style's, or the value it has before anything sets it;
// false for a name that is none.
bool getDefaultVar(const std::string& n, const Drawing& d, resbuf& value) {
    // Dimension variables the header lacks come from the current dimension style. dimValue gives a
    // double for each of them, so the ones marked integer are turned into a short here.
    for (const auto& var : dimVariables())
        if (n == var.name) {
            const double x = dimValue(currentDimStyle(d), n);
            if (var.integer) return putShort(value, static_cast<int>(x));
            value.restype = RTREAL;
            value.resval.rreal = x;
            return true;
        }
    if (n == "TEXTSIZE") {
        value.restype = RTREAL;
        // The same 2.5 that textSize in text_commands.cpp falls back to; change both together, or
        // SETVAR and TEXT would offer different heights.
        value.resval.rreal = 2.5;
        return true;
    }
    if (n == "TEXTSTYLE") {
        value.restype = RTSTR;
        value.resval.rstring = "Standard";
        return true;
    }
    if (n == "LTSCALE") {
        value.restype = RTREAL;
        value.resval.rreal = 1.0;
        return true;
    }
    if (n == "MIRRTEXT") return putShort(value, 0);
    return false;
}

// A value of the drawing's header as the result of a variable.
void putHeaderValue(const VarValue& v, resbuf& value) {
    if (std::holds_alternative<int>(v)) {
        value.restype = RTSHORT;
        value.resval.rint = static_cast<short>(std::get<int>(v));
    } else if (std::holds_alternative<double>(v)) {
        value.restype = RTREAL;
        value.resval.rreal = std::get<double>(v);
    } else if (std::holds_alternative<std::string>(v)) {
        value.restype = RTSTR;
        value.resval.rstring = std::get<std::string>(v);
    } else {
        value.restype = RT3DPOINT;
        // Whatever is not an int, a double or a string is taken for a point. A further alternative
        // in VarValue would need its own branch, since std::get throws when the type does not
        // match.
        const Vec3& p = std::get<Vec3>(v);
        value.resval.rpoint = ads_point{p.x, p.y, p.z};
    }
}

}  // namespace

bool Host::isSystemVariable(const std::string& name) {
    return findVariable(toUpperAscii(name)) != nullptr;
}

// An unknown name gives false too, so false alone does not mean the variable can be set.
bool Host::isReadOnlyVariable(const std::string& name) {
    const VarInfo* info = findVariable(toUpperAscii(name));
    return info && info->readOnly;
}

std::vector<std::string> Host::systemVariableNames() {
    std::vector<std::string> names;
    for (const auto& v : kVariables) names.emplace_back(v.name);
    // The table is not in alphabetical order, so the names are sorted for the caller.
    std::sort(names.begin(), names.end());
    return names;
}

int Host::cmdecho() const { return cmdecho_; }

bool Host::orthoOn() const {
    auto v = drawing_->headerVar("ORTHOMODE");
    // A missing value, or one that is not an integer, counts as off.
    return v && std::holds_alternative<int>(*v) && std::get<int>(*v) != 0;
}

int Host::runningOsnap() const {
    auto v = drawing_->headerVar("OSMODE");
    const int m = v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : 0;
    // Bit 16384 switches the running snaps off without losing the chosen modes: a stored 33 gives
    // 33, while 33 + 16384 = 16417 gives 0 and still holds the 33.
    return (m & 16384) ? 0 : m;
}

bool Host::getVar(const std::string& name, resbuf& value) {
    const std::string n = toUpperAscii(name);
    // The result is a single item, so the link is cleared before anything else, whatever the
    // caller's resbuf held.
    value.rbnext = nullptr;
    // The order matters: a name answered here never reaches the header, and the defaults are tried
    // only when the header has no value.
    if (getSessionVar(n, value)) return true;
    auto v = drawing_->headerVar(n);
    if (!v) return getDefaultVar(n, *drawing_, value);
    putHeaderValue(*v, value);
    return true;
}

// The variables this host keeps itself or works out from the drawing
// (n in capitals); false for any other.
bool Host::getSessionVar(const std::string& n, resbuf& value) {
    if (n == "CMDECHO") return putShort(value, cmdecho_);
    if (n == "DBMOD") return putShort(value, drawing_->isModified() ? 1 : 0);
    if (n == "SAVETIME") return putShort(value, saveTime_);
    if (n == "APERTURE") return putShort(value, aperture_);
    if (n == "PICKBOX") return putShort(value, pickbox_);
    if (n == "GRIPSIZE") return putShort(value, gripSize_);
    if (n == "UNDOLEVELS") return putShort(value, static_cast<int>(drawing_->undoLimit()));
    if (n == "DWGNAME" || n == "DWGPREFIX") {
        value.restype = RTSTR;
        // A drawing without a path is reported as Drawing1.dwg in the current directory. DWGPREFIX
        // ends with a separator, so prefix and name can simply be joined into the full path.
        fs::path p = drawing_->path().empty() ? fs::current_path() / "Drawing1.dwg"
                                              : fs::path(drawing_->path());
        if (n == "DWGNAME")
            value.resval.rstring = p.filename().string();
        else
            value.resval.rstring = p.parent_path().string() + std::string(1, kPathSeparator);
        return true;
    }
    if (n == "BOMFILE") {
        value.restype = RTSTR;
        value.resval.rstring = options_.bomPath;
        return true;
    }
    if (n == "CLAYER") {
        value.restype = RTSTR;
        value.resval.rstring = drawing_->currentLayer();
        return true;
    }
    if (n == "CECOLOR") {
        value.restype = RTSTR;
        // The result is text in every case: a word for the two special colours, the number in
        // decimals for the rest.
        const int c = drawing_->currentColor();
        value.resval.rstring = c == kColorByLayer   ? "BYLAYER"
                               : c == kColorByBlock ? "BYBLOCK"
                                                    : std::to_string(c);
        return true;
    }
    if (n == "VIEWCTR" || n == "VIEWSIZE") {
        View v;
        if (drawing_->view()) {
            v = *drawing_->view();
        } else {
            // With no stored view one is made up: as high as the screen's pixels are in drawing
            // units, counting 1200 pixels when the screen height is not known.
            v.height = unitsPerPixel() * (screenHeight_ > 0 ? screenHeight_ : 1200.0);
            double minX = 0, minY = 0, maxX = 0, maxY = 0;
            // Each half is taken before adding, so two very large coordinates of the same sign do
            // not overflow. When extents returns false, the centre keeps the value View starts
            // with.
            if (drawing_->extents(minX, minY, maxX, maxY))
                v.centre = {minX / 2 + maxX / 2, minY / 2 + maxY / 2, 0};
        }
        if (n == "VIEWSIZE") {
            value.restype = RTREAL;
            value.resval.rreal = v.height;
        } else {
            value.restype = RT3DPOINT;
            value.resval.rpoint = ads_point{v.centre.x, v.centre.y, 0};
        }
        return true;
    }
    if (n == "DIMSTYLE") {
        value.restype = RTSTR;
        value.resval.rstring = currentDimStyle(*drawing_).name;
        return true;
    }
    return false;
}

// Sets one variable, or returns false and changes nothing. No reason is given back;
// setVariableFromText works out a message from the name.
bool Host::setVar(const std::string& name, const resbuf& value) {
    const std::string n = toUpperAscii(name);
    const VarInfo* info = findVariable(n);
    if (!info || info->readOnly) return false;  // read-only or unknown
    // A real is cut toward zero, so 2.9 counts as 2. The limit of 1e9 keeps the cast within what
    // an int can hold; text and points give nullopt.
    auto asInt = [&]() -> std::optional<int> {
        if (value.restype == RTSHORT) return value.resval.rint;
        if (value.restype == RTLONG) return value.resval.rlong;
        if (value.restype == RTREAL && std::isfinite(value.resval.rreal) &&
            std::fabs(value.resval.rreal) < 1e9)
            return static_cast<int>(value.resval.rreal);
        return std::nullopt;
    };
    if (info->kind == VarKind::Int) {
        auto v = asInt();
        // The range is tested after the cut, and the casts below rely on it: the lower limit 0 of
        // UNDOLEVELS keeps a negative number from becoming a huge size_t.
        if (!v || *v < info->min || *v > info->max) return false;
        if (n == "CMDECHO")
            cmdecho_ = *v;
        else if (n == "APERTURE")
            aperture_ = *v;
        else if (n == "PICKBOX")
            pickbox_ = *v;
        else if (n == "GRIPSIZE")
            gripSize_ = *v;
        else if (n == "SAVETIME")
            saveTime_ = *v;
        else if (n == "UNDOLEVELS")
            drawing_->setUndoLimit(static_cast<std::size_t>(*v));
        else
            drawing_->setHeaderVar(n, *v);
        return true;
    }
    if (info->kind == VarKind::Real) {
        // A value that is no number becomes -1, which the test below refuses together with true
        // negatives. Zero is refused for LTSCALE and TEXTSIZE only.
        double v = value.restype == RTREAL ? value.resval.rreal : asInt().value_or(-1);
        if (!std::isfinite(v) || v < 0 || ((n == "LTSCALE" || n == "TEXTSIZE") && v == 0))
            return false;
        drawing_->setHeaderVar(n, v);
        return true;
    }
    // Only text variables get this far, as the table's one Point variable is read-only.
    if (value.restype != RTSTR) return false;
    if (n == "CLAYER") {
        const Layer* l = drawing_->findLayer(value.resval.rstring);
        if (!l) return false;
        // The layer's own spelling is stored, not the one the caller typed.
        drawing_->setCurrentLayer(l->name);
        return true;
    }
    if (n == "TEXTSTYLE") {
        const std::string& styleName = value.resval.rstring;
        // Standard is accepted even when the drawing holds no STYLE record for it; any other name
        // must have one.
        if (equalsNoCase(styleName, "Standard")) {
            drawing_->setHeaderVar(n, std::string("Standard"));
            return true;
        }
        const KeptRecord* style = drawing_->findKeptRecord("STYLE", styleName);
        if (style) drawing_->setHeaderVar(n, style->name);
        return style != nullptr;
    }
    if (n == "CECOLOR") {
        auto c = parseColor(value.resval.rstring);
        if (!c) return false;
        drawing_->setCurrentColor(*c);
        return true;
    }
    // A writable text variable added to the table needs its own branch above, or setting it ends
    // here with false.
    return false;
}

// Gives the value as it is shown to a person: strings in quotes, points as x,y,z. The result is
// empty when getVar has no value for the name.
std::string Host::variableText(const std::string& name) {
    resbuf v;
    if (!getVar(name, v)) return {};
    switch (v.restype) {
        case RTSHORT:
            return std::to_string(v.resval.rint);
        case RTLONG:
            return std::to_string(v.resval.rlong);
        case RTREAL:
            return formatReal(v.resval.rreal);
        case RTSTR:
            return "\"" + v.resval.rstring + "\"";
        default:
            return formatReal(v.resval.rpoint.x) + "," + formatReal(v.resval.rpoint.y) + "," +
                   formatReal(v.resval.rpoint.z);
    }
}

// Checks the text before calling setVar so that the message can name the exact limits. On false,
// error holds the message and the variable is unchanged.
bool Host::setVariableFromText(const std::string& name, const std::string& text,
                               std::string& error) {
    const std::string n = toUpperAscii(name);
    const VarInfo* info = findVariable(n);
    if (!info) {
        error = "Unknown variable name \"" + name + "\".";
        return false;
    }
    if (info->readOnly) {
        error = n + " is read only.";
        return false;
    }
    resbuf v;
    if (info->kind == VarKind::Int) {
        auto r = parseReal(text);
        // Stricter than setVar: "3.0" passes as 3, but "3.5" is refused instead of cut. The range
        // is tested on the double, so the cast below cannot overflow.
        if (!r || *r != std::floor(*r) || *r < info->min || *r > info->max) {
            error = "Requires an integer between " + std::to_string(info->min) + " and " +
                    std::to_string(info->max) + ".";
            return false;
        }
        v.restype = RTLONG;
        v.resval.rlong = static_cast<std::int32_t>(*r);
    } else if (info->kind == VarKind::Real) {
        auto r = parseReal(text);
        const bool positive = n == "LTSCALE" || n == "TEXTSIZE";
        if (!r || *r < 0 || (positive && *r == 0)) {
            error = positive ? "Requires a positive number." : "Requires a number of zero or more.";
            return false;
        }
        v.restype = RTREAL;
        v.resval.rreal = *r;
    } else {
        v.restype = RTSTR;
        // Text goes on untested; setVar looks up the layer, style or colour, and its refusal picks
        // the message below.
        v.resval.rstring = text;
    }
    if (!setVar(n, v)) {
        error = n == "CLAYER"      ? "Cannot find layer \"" + text + "\"."
                : n == "CECOLOR"   ? "Invalid color \"" + text + "\"."
                : n == "TEXTSTYLE" ? "Cannot find text style \"" + text + "\"."
                                   : "Invalid value for " + n + ".";
        return false;
    }
    return true;
}

}  // namespace host
