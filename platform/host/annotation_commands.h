// The host's annotation commands: dimensions, leaders, multiline text,
// text styles and dimension styles.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include "acdrawing/drawing.h"

namespace host {

class Host;
class CommandInput;

/// A text style of the drawing by name (the records kept from files), or
/// null; whether one of the name is there (Standard always is).
const KeptRecord* findTextStyle(const Drawing& d, const std::string& name);
bool textStyleExists(const Drawing& d, const std::string& name);
/// An MTEXT's contents: its pieces (3) and last part (1) joined; and the
/// contents set, in pieces as a file holds them.
std::string mtextContents(const KeptGeom& g);
void setMtextContents(KeptGeom& g, const std::string& text);

void registerDimensionCommands(Host& h);
void registerTextCommands(Host& h);
void registerLeaderCommand(Host& h);

/// The current text style's name (TEXTSTYLE, when the drawing has it).
std::string textStyleName(const Drawing& d);

/// The pairs of an MTEXT at `at` (its attachment point `attach`, 1 to 9),
/// its text in pieces of up to 250 bytes (3, then the last in 1), never
/// splitting a character; rotation in radians, line spacing factor (44) and
/// type (73: 1 at least, 2 exactly).
KeptGeom mtextGeom(const Vec3& at, double height, double width, int attach, double rotation,
                   double spacing, const std::string& style, const std::string& text,
                   int spacingStyle);

/// The lines of a multiline text, "MText:" until an empty line, joined
/// as paragraphs. nullopt when cancelled.
std::optional<std::string> mtextLines(CommandInput& in);

/// The keyword a typed word names, as its index among the keywords; -1
/// when none or several. Case aside, a word names a keyword when it starts
/// it and holds at least the capitals the keyword starts with ("ST" for
/// "STatus", "S" for "Save", the whole of "TL").
/// A word that fits no option of the prompt: given by an add-on's list,
/// the command ends (true); a script run stops there; a person is told the
/// message and asked again (false).
bool refuseWord(Host& h, CommandInput& in, const std::string& text, const std::string& what,
                const std::string& message);

int keywordIndex(const std::string& typed, std::initializer_list<const char*> keywords);

}  // namespace host
