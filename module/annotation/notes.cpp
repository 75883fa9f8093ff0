// Notes as groups, the text layer, and the pipe leg under a pick.
#include "notes.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "drawing/layers.h"
#include "host/guards.h"
#include "sheet/scale_record.h"
#include "takeoff/leg_length.h"

namespace kelda {

namespace {

/// The drawing's group dictionary, opened; made when missing and write is asked.
bool OpenGroups(Closer<AcDbDictionary>& root, Closer<AcDbObject>& groups, AcDb::OpenMode mode) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (!db || db->getNamedObjectsDictionary(root.object, mode) != Acad::eOk) return false;
    if (root.object->getAt("ACAD_GROUP", groups.object, mode) == Acad::eOk) return true;
    if (mode != AcDb::kForWrite) return false;
    auto* made = new AcDbDictionary;
    AcDbObjectId id;
    if (root.object->setAt("ACAD_GROUP", made, id) != Acad::eOk) {
        delete made;
        return false;
    }
    groups.object = made;
    return true;
}

/// Calls f(group, its id) for each group of the drawing that carries data
/// of app, until f returns true.
template <class F>
void ForEachGroupOf(const char* app, F&& f) {
    Closer<AcDbDictionary> root;
    Closer<AcDbObject> groupsObject;
    if (!OpenGroups(root, groupsObject, AcDb::kForRead)) return;
    const auto* groups = dynamic_cast<const AcDbDictionary*>(groupsObject.object);
    if (!groups) return;
    for (const auto& [name, id] : groups->entries()) {
        Closer<AcDbObject> object;
        if (acdbOpenObject(object.object, id, AcDb::kForRead) != Acad::eOk) continue;
        const auto* group = dynamic_cast<const AcDbGroup*>(object.object);
        if (!group) continue;
        ListGuard data{group->xData(app)};
        if (!data.list) continue;
        if (f(*group, id, data.list)) return;
    }
}

bool SameLayer(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

/// Type, layer and the first one or two points of an entity.
struct EntityData {
    std::string type, layer, text;
    ads_point p10, p11;
};
std::optional<EntityData> ReadEntity(const ads_name& e) {
    ListGuard data{acdbEntGet(e)};
    if (!data.list) return std::nullopt;
    EntityData out;
    for (const resbuf* rb = data.list; rb; rb = rb->rbnext) {
        if (rb->restype == 0) out.type = rb->resval.rstring;
        if (rb->restype == 8) out.layer = rb->resval.rstring;
        if (rb->restype == 10) out.p10 = rb->resval.rpoint;
        if (rb->restype == 11) out.p11 = rb->resval.rpoint;
        if (rb->restype == 1) out.text = rb->resval.rstring;
    }
    return out;
}

/// Distance of p from the line through a and b.
double LineDistance(const ads_point& p, const ads_point& a, const ads_point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (!(len > 0)) return std::hypot(p.x - a.x, p.y - a.y);
    return std::abs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

}  // namespace

double AnnotationScale() {
    double scale = 0.0;
    bool found = false;
    if (ReadScaleFromDrawing(scale, found) && found && scale > 0 && std::isfinite(scale))
        return scale;
    scale = AskScale();
    if (found)
        ReplaceScaleInDrawing(scale);
    else
        SaveScaleToDrawing(scale);
    return scale;
}

// ------------------------------------------------------------ text layer

TextLayerScope::TextLayerScope() {
    resbuf value;
    if (acedGetVar("CLAYER", &value) == RTNORM && value.restype == RTSTR)
        previous_ = value.resval.rstring;
    MakeLayer(kTextLayer);
    SetLayerLinetype("CONTINUOUS", kTextLayer);
    SetLayerColor("7", kTextLayer);
    SetColor("7");
}

TextLayerScope::~TextLayerScope() {
    if (!previous_.empty() && previous_ != kTextLayer) SetCurrentLayer(previous_);
}

// ----------------------------------------------------------------- notes

NoteScope::NoteScope(std::string kind, std::string text)
    : kind_(std::move(kind)), text_(std::move(text)) {
    haveLast_ = acdbEntLast(last_) == RTNORM;
}

NoteScope::~NoteScope() {
    auto group = std::make_unique<AcDbGroup>(kind_.c_str());
    ads_name next;
    for (;;) {
        if (acdbEntNext(haveLast_ ? &last_ : nullptr, next) != RTNORM) break;
        last_ = next;
        haveLast_ = true;
        AcDbObjectId id;
        if (acdbGetObjectId(id, next) == Acad::eOk) group->append(id);
    }
    if (group->numEntities() == 0 || acdbRegApp(kNoteApp) != RTNORM) return;
    Closer<AcDbDictionary> root;
    Closer<AcDbObject> groupsObject;
    if (!OpenGroups(root, groupsObject, AcDb::kForWrite)) return;
    auto* groups = dynamic_cast<AcDbDictionary*>(groupsObject.object);
    if (!groups) return;
    group->setAnonymous();
    AcDbObjectId id;
    AcDbGroup* added = group.get();
    if (groups->setAt("*", group.get(), id) != Acad::eOk) return;
    group.release();  // the drawing's now
    ListGuard data{acutBuildList({{1001, kNoteApp}, {1000, kind_}, {1000, text_}})};
    added->setXData(data.list);
    added->close();
}

std::vector<Note> FindNotes(const std::string& kind) {
    std::vector<Note> notes;
    ForEachGroupOf(kNoteApp, [&](const AcDbGroup& group, const AcDbObjectId&, const resbuf* rb) {
        rb = rb ? rb->rbnext : nullptr;  // past the application's name
        if (!rb || rb->restype != 1000 || rb->resval.rstring != kind) return false;
        Note note;
        if (rb->rbnext && rb->rbnext->restype == 1000) note.text = rb->rbnext->resval.rstring;
        for (const auto& member : group.allEntityIds()) {
            ads_name e;
            if (acdbGetAdsName(e, member) != Acad::eOk) continue;  // erased
            note.entities.push_back(e);
            if (const auto data = ReadEntity(e); data && data->type == "TEXT") {
                note.textPoints.push_back(data->p10);
                note.texts.push_back(data->text);
            }
        }
        if (!note.entities.empty()) notes.push_back(std::move(note));
        return false;
    });
    return notes;
}

void EraseNote(const Note& note) {
    if (note.entities.empty()) return;
    std::vector<CommandArg> args{"ERASE"};
    for (const auto& e : note.entities) args.emplace_back(e);
    args.emplace_back("");
    acedCommand(args);
}

// ------------------------------------------------------------------ legs

namespace {

/// Whether line l covers some of the stretch of line c, along c.
bool Overlaps(const EntityData& l, const EntityData& c) {
    const double dx = c.p11.x - c.p10.x, dy = c.p11.y - c.p10.y;
    const double length = std::hypot(dx, dy);
    const auto along = [&](const ads_point& p) {
        return ((p.x - c.p10.x) * dx + (p.y - c.p10.y) * dy) / length;
    };
    const double a = along(l.p10), b = along(l.p11);
    return std::max(a, b) > kLegTolerance && std::min(a, b) < length - kLegTolerance;
}

/// The leg of a pipe group's lines that the picked one belongs to: a
/// broken leg's piece is a leg of its own, its centre line and the walls
/// beside it.
std::optional<Leg> PieceOfLeg(const ItemData& item, const std::vector<EntityData>& lines,
                              const std::vector<ads_name>& names, std::size_t picked) {
    const bool twoWalls = item.lineType == 2;
    const auto isCentre = [&](const EntityData& l) {
        return !twoWalls || SameLayer(l.layer, kCentreLayer);
    };
    const auto hasLength = [](const EntityData& l) { return acutDistance(l.p10, l.p11) > 0; };
    const EntityData* centre = isCentre(lines[picked]) ? &lines[picked] : nullptr;
    for (std::size_t i = 0; !centre && i < lines.size(); ++i)
        if (isCentre(lines[i]) && hasLength(lines[i]) && Overlaps(lines[picked], lines[i]))
            centre = &lines[i];
    if (!centre || !hasLength(*centre)) return std::nullopt;
    Leg found;
    found.item = item;
    const EntityData* wall = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool beside = !isCentre(lines[i]) && Overlaps(lines[i], *centre);
        if (beside) wall = &lines[i];
        if (beside || &lines[i] == centre) found.entities.push_back(names[i]);
    }
    const bool back = item.flow == 2;
    found.from = back ? centre->p11 : centre->p10;
    found.to = back ? centre->p10 : centre->p11;
    found.halfWidth = wall ? LineDistance(wall->p10, centre->p10, centre->p11) : 0.0;
    std::vector<LegLine> all;
    for (const auto& l : lines) all.push_back({isCentre(l), l.p10, l.p11});
    found.edited = !LegLengthOfLines(item.lineType, all);
    return found;
}

}  // namespace

std::optional<Leg> LegOfEntity(const ads_name& entity) {
    AcDbObjectId picked;
    if (acdbGetObjectId(picked, entity) != Acad::eOk) return std::nullopt;
    std::optional<Leg> leg;
    ForEachGroupOf(kItemApp,
                   [&](const AcDbGroup& group, const AcDbObjectId& id, const resbuf* data) {
                       const auto& members = group.allEntityIds();
                       bool holds = false;
                       for (const auto& m : members) holds = holds || m == picked;
                       if (!holds) return false;
                       auto item = ParseItemXData(data);
                       if (!item || item->kind != ItemKind::Pipe) return false;
                       const ListGuard line{group.xData(kLineApp)};
                       ParseLineXData(line.list, *item);
                       std::vector<EntityData> lines;
                       std::vector<ads_name> names;
                       std::optional<std::size_t> pickedLine;
                       for (const auto& m : members) {
                           ads_name e;
                           if (acdbGetAdsName(e, m) != Acad::eOk) continue;
                           auto d = ReadEntity(e);
                           if (!d || d->type != "LINE") continue;
                           if (m == picked) pickedLine = lines.size();
                           lines.push_back(*d);
                           names.push_back(e);
                       }
                       if (!pickedLine) return false;
                       leg = PieceOfLeg(*item, lines, names, *pickedLine);
                       if (leg) leg->group = id;
                       return leg.has_value();
                   });
    return leg;
}

bool PickLeg(Leg& leg, ads_point& picked) {
    for (;;) {
        ads_name entity;
        if (acedEntSel("\n请选择管道:", entity, picked) != RTNORM) return false;
        if (auto found = LegOfEntity(entity)) {
            leg = std::move(*found);
            return true;
        }
        acutPrintf("\n所选对象不是管道");
    }
}

bool SetLegLineNumber(const Leg& leg, const std::string& lineNo) {
    Closer<AcDbObject> object;
    if (acdbOpenObject(object.object, leg.group, AcDb::kForWrite) != Acad::eOk) return false;
    if (acdbRegApp(kLineApp) != RTNORM) return false;
    ItemData item = leg.item;
    item.lineNo = lineNo;
    if (item.flow == 0) item.flow = 1;
    ListGuard data{BuildLineXData(item)};
    return data.list && object.object->setXData(data.list) == Acad::eOk;
}

}  // namespace kelda
