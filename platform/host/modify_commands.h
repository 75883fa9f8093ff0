// What the modify commands share: their registration, picking one object
// at a prompt, and the settings they keep with the drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "achost/host.h"

namespace host {

void registerTransformCommands(Host& h);
void registerTrimExtendCommands(Host& h);
void registerFilletChamferCommands(Host& h);
void registerOffsetCommand(Host& h);
void registerBreakExplodeCommands(Host& h);
void registerPolylineCommands(Host& h);
void registerPropertyCommands(Host& h);
void registerPurgeCommand(Host& h);
void registerPropertyEditCommand(Host& h);

/// LAYER's options beyond Make, Set, New, Ltype and Color (ON, OFF,
/// Freeze, Thaw, LOck, Unlock, Rename). False when o is none of them;
/// otherwise the option is done (failed set on an error) and cancelled set
/// when the user cancelled.
bool layerOption(Host& h, CommandInput& in, const std::string& o, bool& failed, bool& cancelled);

/// Says that `refused` objects could not be `verb` ("moved") because a
/// number of theirs would go beyond what a double holds; nothing when none.
void sayBeyondRange(Host& h, std::size_t refused, const char* verb);

/// Whether the entity may be edited: its layer is neither locked nor
/// frozen.
bool editable(const Drawing& d, const Entity& e);

/// The answer at a prompt that takes one object: an object picked (its
/// handle and the point it was picked at), Enter, Esc or a keyword.
struct OnePick {
    enum Kind { Picked, Enter, Cancel, Keyword } kind = Enter;
    std::uint64_t handle = 0;
    Vec3 at{};
    std::string keyword;  // upper case
};
/// Asks prompt until an editable object is picked or the answer is Enter,
/// Esc or one of keywords (a unique start of one). A pick that finds
/// nothing says so and asks again; a script whose pick finds nothing in a
/// queued argument list is cancelled.
OnePick pickOne(Host& h, CommandInput& in, std::string_view prompt,
                const std::vector<std::string>& keywords = {});

/// Half the side of the pick box in drawing units.
double pickBoxUnits(Host& h);

/// A setting the drawing keeps (FILLETRAD, CHAMFERA, ...), or fallback.
double drawingReal(const Drawing& d, const std::string& name, double fallback);
int drawingInt(const Drawing& d, const std::string& name, int fallback);

/// MIRRTEXT: whether a mirrored text's letters are mirrored too (else it
/// keeps reading left to right).
bool mirrorTextOn(const Drawing& d);

/// The keyword among keywords that text names (the whole word, or a start
/// of one only); empty when none. Keywords are given with their capital
/// short form ("LAyer"): the short form alone also names it.
std::string matchKeyword(const std::string& text, const std::vector<std::string>& keywords);

/// The angle of a typed text in degrees, or nullopt.
std::optional<double> parseAngleDegrees(const std::string& text);

}  // namespace host
