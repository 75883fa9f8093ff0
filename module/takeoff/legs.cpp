// Finding the pipe leg an entity belongs to through the drawing's groups.
#include "legs.h"

#include <string>

#include "acad/dbobj.h"

namespace kelda {

namespace {

struct ListGuard {
    resbuf* list = nullptr;
    ~ListGuard() { acutRelRb(list); }
};

template <class T>
struct Closer {
    T* object = nullptr;
    ~Closer() {
        if (object) object->close();
    }
};

/// The ends and layer of a LINE entity; false for anything else.
bool LineOf(const ads_name& e, ads_point& a, ads_point& b, std::string& layer) {
    ListGuard data{acdbEntGet(e)};
    bool line = false, hasA = false, hasB = false;
    for (const resbuf* rb = data.list; rb; rb = rb->rbnext) {
        if (rb->restype == 0) line = rb->resval.rstring == "LINE";
        if (rb->restype == 8) layer = rb->resval.rstring;
        if (rb->restype == 10) {
            a = rb->resval.rpoint;
            hasA = true;
        }
        if (rb->restype == 11) {
            b = rb->resval.rpoint;
            hasB = true;
        }
    }
    return line && hasA && hasB;
}

}  // namespace

std::optional<PipeLeg> FindPipeLeg(const ads_name& entity) {
    AcDbObjectId picked;
    if (acdbGetObjectId(picked, entity) != Acad::eOk) return std::nullopt;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (!db) return std::nullopt;
    Closer<AcDbDictionary> root;
    if (db->getNamedObjectsDictionary(root.object, AcDb::kForRead) != Acad::eOk)
        return std::nullopt;
    Closer<AcDbObject> groupsObject;
    if (root.object->getAt("ACAD_GROUP", groupsObject.object, AcDb::kForRead) != Acad::eOk)
        return std::nullopt;
    const auto* groups = dynamic_cast<const AcDbDictionary*>(groupsObject.object);
    if (!groups) return std::nullopt;
    for (const auto& [name, id] : groups->entries()) {
        Closer<AcDbObject> object;
        if (acdbOpenObject(object.object, id, AcDb::kForRead) != Acad::eOk) continue;
        const auto* group = dynamic_cast<const AcDbGroup*>(object.object);
        if (!group) continue;
        bool member = false;
        for (const auto& m : group->allEntityIds()) member = member || m == picked;
        if (!member) continue;
        ListGuard data{group->xData(kItemApp)};
        if (!data.list) continue;
        auto item = ParseItemXData(data.list);
        if (!item || item->kind != ItemKind::Pipe) continue;

        PipeLeg leg;
        leg.item = std::move(*item);
        bool haveCentre = false;
        for (const auto& m : group->allEntityIds()) {
            ads_name e;
            if (acdbGetAdsName(e, m) != Acad::eOk) continue;  // erased
            leg.entities.push_back(e);
            ads_point a, b;
            std::string layer;
            if (!LineOf(e, a, b, layer)) continue;
            const bool centre = leg.item.lineType != 2 || layer == "kdcenter";
            if (centre || !haveCentre) {
                leg.from = a;
                leg.to = b;
                haveCentre = haveCentre || centre;
            }
        }
        if (leg.entities.empty()) continue;
        if (leg.item.hasRun) {
            leg.from = leg.item.from;
            leg.to = leg.item.to;
        }
        return leg;
    }
    return std::nullopt;
}

}  // namespace kelda
