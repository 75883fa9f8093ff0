// Recording drawn items as groups with extended data, and reading them back.
#include "items.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "drawing/layers.h"
#include "host/guards.h"
#include "leg_length.h"

namespace kelda {

namespace {

struct KindRow {
    ItemKind kind;
    const char* code;
};
constexpr KindRow kKinds[] = {
    {ItemKind::Pipe, "PIPE"},
    {ItemKind::Elbow, "ELBOW"},
    {ItemKind::Reducer, "REDUCER"},
    {ItemKind::Tee, "TEE"},
    {ItemKind::Flange, "FLANGE"},
    {ItemKind::Valve, "VALVE"},
    {ItemKind::SafetyValve, "SAFETY_VALVE"},
    {ItemKind::Strainer, "STRAINER"},
    {ItemKind::Cap, "CAP"},
    {ItemKind::Nozzle, "NOZZLE"},
    {ItemKind::Equipment, "EQUIPMENT"},
    {ItemKind::BreakLine, "BREAK_LINE"},
    {ItemKind::RouteEnd, "ROUTE_END"},
};

}  // namespace

const char* ItemKindCode(ItemKind kind) {
    for (const auto& row : kKinds)
        if (row.kind == kind) return row.code;
    return "";
}

std::optional<ItemKind> ItemKindFromCode(const std::string& code) {
    for (const auto& row : kKinds)
        if (code == row.code) return row.kind;
    return std::nullopt;
}

// The data: 1001 KELDA, 1000 kind, 1000 name, 1070 bore, 1070 other bore,
// 1000 pressure class, 1070 joint type, 1070 line type, 1040 length; pipe
// of a route then 1070 valve joint, 1070 colour; an item that makes flanged
// joints then 1071 their number (an item without any, and every item of
// drawings made before they were kept, ends before it).
namespace {
// The codes of the list, in order.
constexpr short kItemLayout[] = {1001, 1000, 1000, 1070, 1070, 1000, 1070, 1070, 1040};
constexpr short kRunLayout[] = {1070, 1070};
constexpr std::size_t kItemSize = std::size(kItemLayout);
constexpr std::size_t kRunSize = kItemSize + std::size(kRunLayout);
constexpr short kJointsCode = 1071;

/// The code of item i of a list of n items.
short LayoutCode(std::size_t i) {
    return i < kItemSize ? kItemLayout[i] : kRunLayout[i - kItemSize];
}

// Puts the item's values into a list laid out as kItemLayout.
void FillItemXData(resbuf* rb, const ItemData& item) {
    resbuf* at[kRunSize] = {};
    for (auto& slot : at) {
        if (!rb) break;
        slot = rb;
        rb = rb->rbnext;
    }
    // at[0], the application's name, stays.
    at[1]->resval.rstring = ItemKindCode(item.kind);
    at[2]->resval.rstring = item.name;
    at[3]->resval.rint = static_cast<short>(item.bore);
    at[4]->resval.rint = static_cast<short>(item.bore2);
    at[5]->resval.rstring = item.pressure;
    at[6]->resval.rint = static_cast<short>(item.joint);
    at[7]->resval.rint = static_cast<short>(item.lineType);
    at[8]->resval.rreal = item.length;
    if (!at[kItemSize]) return;
    at[9]->resval.rint = static_cast<short>(item.valveJoint);
    at[10]->resval.rint = static_cast<short>(item.color);
}

/// A list laid out for the item (with the run's items or without).
resbuf* BuildLayout(bool withRun) {
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (std::size_t i = 0; i < (withRun ? kRunSize : kItemSize); ++i) {
        auto* rb = new resbuf;
        rb->restype = LayoutCode(i);
        *tail = rb;
        tail = &rb->rbnext;
    }
    head->resval.rstring = kItemApp;
    return head;
}
}  // namespace

resbuf* BuildItemXData(const ItemData& item) {
    resbuf* head = BuildLayout(item.hasRun);
    FillItemXData(head, item);
    if (item.flangedJoints > 0) {
        resbuf* last = head;
        while (last->rbnext) last = last->rbnext;
        last->rbnext = new resbuf;
        last->rbnext->restype = kJointsCode;
        last->rbnext->resval.rlong = item.flangedJoints;
    }
    return head;
}

std::optional<ItemData> ParseItemXData(const resbuf* rb, std::string* why) {
    const resbuf* at[kRunSize] = {};
    std::size_t n = 0;
    for (; rb && n < kRunSize && rb->restype == LayoutCode(n); ++n, rb = rb->rbnext) at[n] = rb;
    if (n != kItemSize && n != kRunSize) return std::nullopt;  // not as an item has
    ItemData item;
    if (rb && rb->restype == kJointsCode) {
        item.flangedJoints = rb->resval.rlong;
        if (item.flangedJoints <= 0 || item.flangedJoints > kMostFlangedJoints) {
            if (why) *why = "法兰连接数 " + std::to_string(item.flangedJoints);
            return std::nullopt;
        }
        rb = rb->rbnext;
    }
    if (rb) return std::nullopt;  // more than an item has
    const bool run = n == kRunSize;
    const auto kind = ItemKindFromCode(at[1]->resval.rstring);
    if (!kind) return std::nullopt;
    item.kind = *kind;
    item.name = at[2]->resval.rstring;
    item.bore = at[3]->resval.rint;
    item.bore2 = at[4]->resval.rint;
    item.pressure = at[5]->resval.rstring;
    item.joint = at[6]->resval.rint;
    item.lineType = at[7]->resval.rint;
    item.length = at[8]->resval.rreal;
    if (item.name.empty() || item.bore < 0 || item.bore2 < 0 || !std::isfinite(item.length) ||
        item.length < 0)
        return std::nullopt;
    if (run) {
        item.hasRun = true;
        item.valveJoint = at[9]->resval.rint;
        item.color = at[10]->resval.rint;
    }
    return item;
}

resbuf* BuildLineXData(const ItemData& item) {
    if (item.lineNo.empty() && item.flow == 0) return nullptr;
    resbuf* app = new resbuf;
    app->restype = 1001;
    app->resval.rstring = kLineApp;
    app->rbnext = new resbuf;
    app->rbnext->restype = 1000;
    app->rbnext->resval.rstring = item.lineNo;
    app->rbnext->rbnext = new resbuf;
    app->rbnext->rbnext->restype = 1070;
    app->rbnext->rbnext->resval.rint = static_cast<short>(item.flow);
    return app;
}

bool ParseLineXData(const resbuf* rb, ItemData& item, std::string* why) {
    if (!rb || rb->restype != 1001 || rb->resval.rstring != kLineApp) return false;
    const resbuf* number = rb->rbnext;
    if (!number || number->restype != 1000) return false;
    const resbuf* flow = number->rbnext;
    if (!flow || flow->restype != 1070 || flow->rbnext) return false;
    if (flow->resval.rint < 0 || flow->resval.rint > 2) {
        if (why) *why = "流向 " + std::to_string(flow->resval.rint);
        return false;
    }
    item.lineNo = number->resval.rstring;
    item.flow = flow->resval.rint;
    return true;
}

// ---------------------------------------------------------------- recorder

ItemRecorder::~ItemRecorder() { Flush(); }

void ItemRecorder::Sweep() {
    ads_name next;
    for (;;) {
        if (acdbEntNext(haveLast_ ? &last_ : nullptr, next) != RTNORM) break;
        last_ = next;
        haveLast_ = true;
        if (open_.empty()) continue;
        AcDbObjectId id;
        if (acdbGetObjectId(id, next) == Acad::eOk) open_.back().members.push_back(id);
    }
}

void ItemRecorder::Begin(ItemData item) {
    if (open_.empty()) {
        // Only what is drawn from now on counts.
        haveLast_ = acdbEntLast(last_) == RTNORM;
    } else {
        Sweep();
    }
    open_.push_back(Open{std::move(item), {}, false});
}

void ItemRecorder::End() {
    if (open_.empty()) return;
    Sweep();
    done_.push_back(std::move(open_.back()));
    open_.pop_back();
}

void ItemRecorder::BeginPending(ItemData item) {
    EndPending();
    Begin(std::move(item));
    open_.back().pending = true;
}

void ItemRecorder::EndPending() {
    if (!open_.empty() && open_.back().pending) End();
}

void ItemRecorder::Flush() {
    while (!open_.empty()) End();
    std::deque<Open> done = std::move(done_);
    done_.clear();
    bool any = false;
    for (const auto& d : done) any = any || !d.members.empty();
    if (!any) return;

    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (!db || acdbRegApp(kItemApp) != RTNORM) return;
    Closer<AcDbDictionary> root;
    if (db->getNamedObjectsDictionary(root.object, AcDb::kForWrite) != Acad::eOk) return;
    Closer<AcDbObject> groupsObject;
    if (root.object->getAt("ACAD_GROUP", groupsObject.object, AcDb::kForWrite) != Acad::eOk) {
        auto* made = new AcDbDictionary;
        AcDbObjectId id;
        if (root.object->setAt("ACAD_GROUP", made, id) != Acad::eOk) {
            delete made;
            return;
        }
        groupsObject.object = made;
    }
    auto* groups = dynamic_cast<AcDbDictionary*>(groupsObject.object);
    if (!groups) return;
    // One list, its values replaced for each item (a long route has tens of
    // thousands). Each item is let go once its group is made, so that the
    // groups reuse its memory.
    ListGuard data{BuildLayout(false)};
    ListGuard runData{BuildLayout(true)};
    for (; !done.empty(); done.pop_front()) {
        const Open& d = done.front();
        if (d.members.empty()) continue;
        auto group = std::make_unique<AcDbGroup>(d.item.name.c_str());
        for (const auto& id : d.members) group->append(id);
        if (group->numEntities() == 0) continue;
        group->setAnonymous();
        AcDbObjectId id;
        AcDbGroup* added = group.get();
        if (groups->setAt("*", group.get(), id) != Acad::eOk) continue;
        group.release();  // the drawing's now
        if (d.item.flangedJoints > 0) {
            const ListGuard longer{BuildItemXData(d.item)};
            added->setXData(longer.list);
        } else {
            resbuf* list = d.item.hasRun ? runData.list : data.list;
            FillItemXData(list, d.item);
            added->setXData(list);
        }
        if (ListGuard line{BuildLineXData(d.item)}; line.list && acdbRegApp(kLineApp) == RTNORM)
            added->setXData(line.list);
        added->close();
    }
}

// ---------------------------------------------------------------- counting

namespace {

/// A handle as the DXF writes it.
std::string HandleText(std::uint64_t handle) {
    char text[17];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
    return text;
}

/// The lines of a leg still drawn; nullopt when one of its entities is no
/// line any more.
std::optional<std::vector<LegLine>> LinesOf(const std::vector<ads_name>& drawn) {
    std::vector<LegLine> lines;
    for (const auto& e : drawn) {
        const ListGuard data{acdbEntGet(e)};
        LegLine line;
        bool isLine = false, from = false, to = false;
        for (const resbuf* rb = data.list; rb; rb = rb->rbnext) {
            if (rb->restype == 0) isLine = rb->resval.rstring == "LINE";
            if (rb->restype == 8)
                line.centre = strcasecmp(rb->resval.rstring.c_str(), kCentreLayer) == 0;
            if (rb->restype == 10) from = true, line.from = rb->resval.rpoint;
            if (rb->restype == 11) to = true, line.to = rb->resval.rpoint;
        }
        if (!isLine || !from || !to) return std::nullopt;
        lines.push_back(line);
    }
    return lines;
}

/// Pipe at the length its lines now cover: the recorded one while they
/// cover that (so that a drawing as drawn lists as it always did). A record
/// of no length is a run counted in another leg, and stays at none. False
/// when the lines no longer read as a leg (the length stays recorded).
bool FollowLines(ItemData& pipe, const std::vector<ads_name>& drawn) {
    if (pipe.length == 0) return true;
    const auto lines = LinesOf(drawn);
    const auto length = lines ? LegLengthOfLines(pipe.lineType, *lines) : std::nullopt;
    if (!length) return false;
    if (std::abs(*length - pipe.length) > kLegTolerance) pipe.length = *length;
    return true;
}

/// Counts one group of the add-on: its item with its line, or why not.
void CountGroup(ItemCount& count, const std::string& name, const AcDbGroup& group,
                const resbuf* data) {
    std::vector<ads_name> drawn;
    for (const auto& member : group.allEntityIds()) {
        ads_name e;
        if (acdbGetAdsName(e, member) == Acad::eOk) drawn.push_back(e);
    }
    if (drawn.empty()) return;  // everything of it was erased
    const std::string entity = HandleText(drawn.front().handle);
    std::string why;
    auto item = ParseItemXData(data, &why);
    if (!item) {
        count.damaged.push_back({name, entity, why});
        return;
    }
    if (const ListGuard line{group.xData(kLineApp)};
        line.list && !ParseLineXData(line.list, *item, &why))
        count.unreadLines.push_back({name, entity, why});
    if (item->kind == ItemKind::Pipe && !FollowLines(*item, drawn))
        count.edited.push_back({entity, item->length});
    count.items.push_back(std::move(*item));
}

}  // namespace

ItemCount CountItems() {
    ItemCount count;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (!db) return count;
    Closer<AcDbDictionary> root;
    if (db->getNamedObjectsDictionary(root.object, AcDb::kForRead) != Acad::eOk) return count;
    Closer<AcDbObject> groupsObject;
    if (root.object->getAt("ACAD_GROUP", groupsObject.object, AcDb::kForRead) != Acad::eOk)
        return count;
    const auto* groups = dynamic_cast<const AcDbDictionary*>(groupsObject.object);
    if (!groups) return count;
    for (const auto& [name, id] : groups->entries()) {
        Closer<AcDbObject> object;
        if (acdbOpenObject(object.object, id, AcDb::kForRead) != Acad::eOk) continue;
        const auto* group = dynamic_cast<const AcDbGroup*>(object.object);
        if (!group) continue;
        const ListGuard data{group->xData(kItemApp)};
        if (data.list) CountGroup(count, name, *group, data.list);  // else another program's
    }
    return count;
}

}  // namespace kelda
