// The host's annotation commands: dimensions, leaders, multiline text,
// text styles and dimension styles.
#pragma once

#include <initializer_list>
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
