// Host operations available to add-on modules: command issuing, user input,
// system variables, menus, geometry helpers and command-line output.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Result codes of host operations.
constexpr int RTNORM = 5100;    // success
constexpr int RTNONE = 5000;    // no value (Enter, Space, right button)
constexpr int RTERROR = -5001;  // operation failed
constexpr int RTCAN = -5002;    // cancelled with Esc
constexpr int RTREJ = -5003;    // request rejected
constexpr int RTKWORD = -5005;  // keyword given at a point prompt

// Value types in argument and data lists.
constexpr short RTSHORT = 5003;
constexpr short RTREAL = 5001;
constexpr short RTPOINT = 5002;
constexpr short RTSTR = 5005;
constexpr short RTENAME = 5006;
constexpr short RT3DPOINT = 5009;
constexpr short RTLONG = 5010;
constexpr short RTDXF0 = 5020;  // group 0 in a data list built with acutBuildList

// Input control flags of acedInitGet.
constexpr int RSG_NONULL = 0x0001;
constexpr int RSG_NOZERO = 0x0002;
constexpr int RSG_NONEG = 0x0004;

/// A point of the host: three doubles, of which 2-D drawing uses X and Y.
struct ads_point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    friend bool operator==(const ads_point&, const ads_point&) = default;
};
using ads_real = double;

/// Name of a drawing entity as handed out by the host.
struct ads_name {
    std::uint64_t handle = 0;
    std::uint64_t drawing = 0;
};

/// One item of a host data list. Lists are chains linked through rbnext and
/// are released with acutRelRb.
struct resbuf {
    resbuf* rbnext = nullptr;
    short restype = 0;
    struct {
        double rreal = 0.0;
        ads_point rpoint;
        short rint = 0;
        std::int32_t rlong = 0;
        std::string rstring;
        ads_name rlname;
    } resval;
};

/// One typed argument of acedCommand. Texts are command names, options and
/// "" (an Enter); points and reals are passed as values; an entity name
/// answers a "Select objects" prompt with that entity.
struct CommandArg {
    short type = RTSTR;
    std::string text;
    ads_point point;
    double real = 0.0;
    ads_name entity;

    CommandArg(const char* s) : type(RTSTR), text(s ? s : "") {}    // NOLINT(runtime/explicit)
    CommandArg(std::string s) : type(RTSTR), text(std::move(s)) {}  // NOLINT(runtime/explicit)
    CommandArg(const ads_point& p) : type(RTPOINT), point(p) {}     // NOLINT(runtime/explicit)
    CommandArg(double r) : type(RTREAL), real(r) {}                 // NOLINT(runtime/explicit)
    CommandArg(short t, const ads_point& p) : type(t), point(p) {}
    CommandArg(const ads_name& e) : type(RTENAME), entity(e) {}  // NOLINT(runtime/explicit)
};

/// Issues a host command with its arguments; the command runs to completion
/// (asking the user for anything the list leaves out) before the call returns.
int acedCommand(std::initializer_list<CommandArg> args);
int acedCommand(const std::vector<CommandArg>& args);
/// The file the host's save command writes for a drawing named path (this
/// host writes DXF: a .dwg name is saved as .dxf).
std::string acedSavedDrawingName(const std::string& path);

/// Asks for a point. base may be null (no rubber band).
int acedGetPoint(const ads_point* base, const char* prompt, ads_point& result);
/// Asks the user to pick an entity.
int acedEntSel(const char* prompt, ads_name& entity, ads_point& picked);
/// The entity's data list (group 0 type name, 8 layer, 10 first point or
/// centre, 11 second point, 40 radius or height, 1 text, 2 block name, 41
/// and 42 scales, 50 rotation ...). Release with acutRelRb.
resbuf* acdbEntGet(const ads_name& entity);
void acutRelRb(resbuf* list);
/// The last entity of the drawing; RTERROR when it has none.
int acdbEntLast(ads_name& result);
/// The entity drawn after entity (the first one when entity is null);
/// RTERROR when there is none.
int acdbEntNext(const ads_name* entity, ads_name& result);
/// Registers an application name for extended data (its APPID record);
/// RTNORM, also when it was registered already, RTERROR for an empty name.
int acdbRegApp(const char* appName);

/// One item of acutBuildList: a group code and a value.
struct BuildItem {
    short code;
    short kind;  // RTSTR, RTREAL, RTSHORT, RTPOINT
    std::string text;
    double real = 0.0;
    ads_point point;
    BuildItem(short c, const char* s) : code(c), kind(RTSTR), text(s ? s : "") {}
    BuildItem(short c, std::string s) : code(c), kind(RTSTR), text(std::move(s)) {}
    BuildItem(short c, double r) : code(c), kind(RTREAL), real(r) {}
    BuildItem(short c, const ads_point& p) : code(c), kind(RTPOINT), point(p) {}
};
/// Builds a data list of group codes and values; release with acutRelRb.
resbuf* acutBuildList(std::initializer_list<BuildItem> items);

int acedInitGet(int flags, const char* keywords);
int acedGetKword(const char* prompt, std::string& result);
/// Asks for a text; Enter gives an empty text (RTNORM). cronly: spaces
/// belong to the text (only Enter ends it), as a line of input always does.
int acedGetString(int cronly, const char* prompt, std::string& result);
/// Asks for a number: RTNORM with it, RTNONE for Enter, RTCAN for Esc; a
/// text that is not a number is refused and asked again.
int acedGetReal(const char* prompt, double& result);
/// Before a file is written over: when a file that is not the drawing's own
/// stands at path, the host asks its replace question ("A drawing with this
/// name already exists. Do you want to replace it? <N>", in a window as a
/// message box, in a script as a Y or N line). RTNORM: write it (nothing
/// there, or Yes); RTREJ: No, leave it; RTCAN: Esc.
int acedConfirmReplace(const char* path);

/// System variables: "CMDECHO" and the like. Short values come back as
/// RTSHORT, reals as RTREAL, texts as RTSTR.
int acedGetVar(const char* name, resbuf* result);
int acedSetVar(const char* name, const resbuf* value);

int acedMenuCmd(const char* command);

void acutPolar(const ads_point& from, double angle, double distance, ads_point& result);
double acutAngle(const ads_point& from, const ads_point& to);
double acutDistance(const ads_point& from, const ads_point& to);

/// Prints plain text on the command line (no format expansion).
void acutPrintf(std::string_view text);
/// Failure report: the text goes to the command line.
void acdbFail(const char* text);

/// Handle of the host's main window.
using HWND = struct HWND__*;
HWND adsw_acadMainWnd();
