// What the annotation commands share: the drawing's scale, the text layer,
// the pipe leg a pick lands on, and notes (labels, arrows, marks, the title
// block's texts) kept as groups of their own so that a later run can find
// and replace them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "acad/ads.h"
#include "acad/dbobj.h"
#include "drawing/text_style.h"
#include "takeoff/items.h"

namespace kelda {

/// Extended data of a note's group: 1001 "KELDA_NOTE", 1000 kind, 1000 text.
inline constexpr const char* kNoteApp = "KELDA_NOTE";
inline constexpr const char* kLineLabelNote = "LINE_LABEL";
inline constexpr const char* kFlowArrowNote = "FLOW_ARROW";
inline constexpr const char* kElevationNote = "ELEVATION";
inline constexpr const char* kTitleBlockNote = "TITLE_BLOCK";

/// The layer of the add-on's texts and notes.
inline constexpr const char* kTextLayer = "kdtext";

/// N of the drawing's 1:N, from its scale record; asked for (and stored)
/// when the drawing has none.
double AnnotationScale();

/// Makes the text layer (continuous, colour 7) current with colour 7 and
/// the add-on's text style current, and gives the layer and style that
/// were current back when it goes.
class TextLayerScope {
public:
    TextLayerScope();
    ~TextLayerScope();
    TextLayerScope(const TextLayerScope&) = delete;
    TextLayerScope& operator=(const TextLayerScope&) = delete;

private:
    std::string previous_;
    TextStyleScope style_;
};

/// The entities drawn while it lives become one note: an anonymous group
/// with the note's kind and text.
class NoteScope {
public:
    NoteScope(std::string kind, std::string text);
    ~NoteScope();
    NoteScope(const NoteScope&) = delete;
    NoteScope& operator=(const NoteScope&) = delete;

private:
    std::string kind_, text_;
    ads_name last_{};
    bool haveLast_ = false;
};

/// A note in the drawing: its entities still drawn, and where its texts
/// stand (their insertion points).
struct Note {
    std::string text;
    std::vector<ads_name> entities;
    std::vector<ads_point> textPoints;
    std::vector<std::string> texts;  // what they say, in the same order
};
std::vector<Note> FindNotes(const std::string& kind);
/// Erases the note's entities (ERASE with each of them).
void EraseNote(const Note& note);

/// A pipe leg the add-on drew: its group, its record and its centre line
/// in the direction of flow. Of a leg broken into pieces, one piece: its
/// centre line and the walls beside it.
struct Leg {
    AcDbObjectId group;
    ItemData item;
    ads_point from, to;              // the centre line, from upstream to downstream
    double halfWidth = 0.0;          // centre line to outline: 0 for single line
    std::vector<ads_name> entities;  // its lines still drawn
    /// The group's lines no longer read as a leg (one wall trimmed and not
    /// the other, ...): the material list counts it at its recorded length.
    bool edited = false;
};
/// The leg (or the piece of a broken leg) the entity belongs to; nullopt
/// when it is not a line of a leg.
std::optional<Leg> LegOfEntity(const ads_name& entity);
/// Asks "请选择管道:" until a leg is picked; a pick of anything else says
/// "所选对象不是管道" and asks again. False on Esc (or Enter).
bool PickLeg(Leg& leg, ads_point& picked);
/// Writes the leg's line number into its record.
bool SetLegLineNumber(const Leg& leg, const std::string& lineNo);

}  // namespace kelda
