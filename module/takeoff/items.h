// What the add-on draws is recorded item by item: the entities drawn for one
// pipe leg, fitting, valve or piece of equipment become one anonymous group
// of the drawing, with extended data under the application "KELDA" telling
// what the item is. The material list counts these groups.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "acad/ads.h"
#include "acad/dbobj.h"

namespace kelda {

inline constexpr const char* kItemApp = "KELDA";
/// A pipe leg's line: its line number and which way the route flows along
/// its centre line, under an application of their own beside the item's.
inline constexpr const char* kLineApp = "KELDA_LINE";

/// Kinds of item, in the order of the material list.
enum class ItemKind {
    Pipe,
    Elbow,  // elbows and bends
    Reducer,
    Tee,
    Flange,
    Valve,
    SafetyValve,
    Strainer,
    Cap,
    Nozzle,
    Equipment,
    BreakLine,
    RouteEnd,
};

/// The code word of a kind in the extended data ("PIPE", "ELBOW", ...).
const char* ItemKindCode(ItemKind kind);
std::optional<ItemKind> ItemKindFromCode(const std::string& code);

/// What one item is.
struct ItemData {
    ItemKind kind = ItemKind::Pipe;
    std::string name;      // in the add-on's words: 管子, 90度弯头, 闸阀 ...
    int bore = 0;          // nominal bore, 0 where none
    int bore2 = 0;         // the other end's bore of reducers, tees, safety valves
    std::string pressure;  // 150LB, 300LB, 600LB; "" where none
    int joint = 0;         // 1 butt weld / flanged valve, 2 socket (weld); 0 none
    int lineType = 0;      // 1 single line, 2 double line; 0 none
    double length = 0.0;   // centre-line length of pipe, drawing units
    /// Flanged joints made where this item's flange meets another flanged
    /// face (a flange meeting a flanged valve, strainer or safety valve or
    /// the start flange's nozzle; a valve bolted straight to another): a set
    /// of stud bolts and a gasket each.
    int flangedJoints = 0;
    std::string lineNo;  // line number of pipe (管道号), "" where none given
    /// Flow along pipe: 1 from the centre line's first point to its second,
    /// 2 the other way; 0 not known (taken as 1).
    int flow = 0;
    /// Pipe of a route also keeps the route's valve joint and colour, which
    /// a fitting put into it later is drawn with. Drawings made before have
    /// none.
    bool hasRun = false;
    int valveJoint = 0;  // 1 flanged, 2 socket weld
    int color = 0;       // pipe colour 1 to 8
};

/// A piece of equipment of this name, with no bore.
inline ItemData EquipmentItem(std::string name) {
    ItemData item;
    item.kind = ItemKind::Equipment;
    item.name = std::move(name);
    return item;
}

/// The item's extended data (1001 "KELDA" first); release with acutRelRb.
resbuf* BuildItemXData(const ItemData& item);
/// The most flanged joints one item makes: no item has more than four faces.
inline constexpr int kMostFlangedJoints = 4;

/// The item a list built by BuildItemXData describes; nullopt when it does
/// not read as one (then *why, where given, names a value that is out of
/// range, or stays empty).
std::optional<ItemData> ParseItemXData(const resbuf* xdata, std::string* why = nullptr);
/// The line data of a pipe (1001 "KELDA_LINE", 1000 line number, 1070
/// flow); null when the item has none to keep. Release with acutRelRb.
resbuf* BuildLineXData(const ItemData& item);
/// Takes line number and flow from a list built by BuildLineXData into
/// item; false (item unchanged) when it does not read as one (then *why,
/// where given, names a value that is out of range, or stays empty).
bool ParseLineXData(const resbuf* xdata, ItemData& item, std::string* why = nullptr);

/// Collects the entities drawn for items. Entities made while items are
/// open belong to the innermost one; entities made with none open belong
/// to no item. Finished items are written to the drawing by Flush (and
/// when the recorder goes).
class ItemRecorder {
public:
    ItemRecorder() = default;
    ~ItemRecorder();
    ItemRecorder(const ItemRecorder&) = delete;
    ItemRecorder& operator=(const ItemRecorder&) = delete;

    void Begin(ItemData item);
    void End();
    /// An item left open across drawing operations (a turn completed by
    /// the next leg): begun here, ended by EndPending or Flush.
    void BeginPending(ItemData item);
    void EndPending();
    /// Ends every open item and writes the finished ones as groups.
    void Flush();

private:
    struct Open {
        ItemData item;
        std::vector<AcDbObjectId> members;
        bool pending = false;
    };
    void Sweep();

    std::vector<Open> open_;
    std::deque<Open> done_;  // a long route finishes tens of thousands
    ads_name last_{};
    bool haveLast_ = false;
};

/// An item open for the lifetime of the scope.
class ItemScope {
public:
    ItemScope(ItemRecorder& recorder, ItemData item) : recorder_(recorder) {
        recorder_.Begin(std::move(item));
    }
    ~ItemScope() { recorder_.End(); }
    ItemScope(const ItemScope&) = delete;
    ItemScope& operator=(const ItemScope&) = delete;

private:
    ItemRecorder& recorder_;
};

/// A group whose data does not read: its name, the handle of an entity of
/// it still drawn (as the DXF writes it, "2F4") and, where known, the value
/// that is out of range.
struct UnreadGroup {
    std::string group, entity, why;
};

/// A pipe leg whose lines no longer read as a leg: an entity of it and the
/// length its record gives, which is what it is counted at.
struct EditedLeg {
    std::string entity;
    double recorded = 0.0;
};

/// The items now in the drawing: groups with "KELDA" data of which at
/// least one entity is still drawn. Pipe is counted at the length its lines
/// now cover (the recorded one while they are as drawn); a leg whose lines
/// no longer read as one is counted at its recorded length and named in
/// edited. Groups whose item data does not read are left out and named in
/// damaged; those whose line data does not read count without their line
/// number and are named in unreadLines.
struct ItemCount {
    std::vector<ItemData> items;
    std::vector<UnreadGroup> damaged;
    std::vector<UnreadGroup> unreadLines;
    std::vector<EditedLeg> edited;
};
ItemCount CountItems();

}  // namespace kelda
