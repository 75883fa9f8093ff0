// Groups of entities and the registered applications of extended data.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "acdrawing/drawing.h"

namespace host {

bool hasRegisteredApp(const Drawing& d, const std::string& name) {
    if (equalsNoCase(name, "ACAD")) return true;
    return d.findKeptRecord("APPID", name) != nullptr;
}

void registerApp(Drawing& d, const std::string& name) {
    if (name.empty() || hasRegisteredApp(d, name)) return;
    d.addKeptRecord(KeptRecord{"APPID", name, {DxfPair{70, "0"}}});
}

std::string freshAnonymousName(const AcDbDictionary& dict) {
    for (std::size_t n = dict.numEntries() + 1;; ++n) {
        std::string name = "*A" + std::to_string(n);
        if (!dict.has(name.c_str())) return name;
    }
}

AcDbDictionary* groupDictionary(Drawing& d, bool create) {
    auto* root = dynamic_cast<AcDbDictionary*>(d.objectAt(d.namedObjectsHandle()));
    if (!root) return nullptr;
    AcDbObjectId id;
    if (root->getAt("ACAD_GROUP", id) == Acad::eOk)
        return dynamic_cast<AcDbDictionary*>(d.objectAt(id.handle()));
    if (!create) return nullptr;
    d.objectOpenedForWrite(*root);
    const AcDbObjectId groups = d.addObject(new AcDbDictionary, root->objectId());
    root->setAtExisting("ACAD_GROUP", groups);
    return dynamic_cast<AcDbDictionary*>(d.objectAt(groups.handle()));
}

void copyGroups(Drawing& d, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& copies) {
    AcDbDictionary* dict = groupDictionary(d, false);
    if (!dict || copies.empty()) return;
    const std::unordered_map<std::uint64_t, std::uint64_t> copyOf(copies.begin(), copies.end());
    std::vector<std::unique_ptr<AcDbGroup>> made;
    for (const auto& [name, id] : dict->entries()) {
        const auto* g = dynamic_cast<const AcDbGroup*>(d.objectAt(id.handle()));
        if (!g) continue;
        std::vector<AcDbObjectId> members;
        for (const auto& m : g->allEntityIds())
            if (auto it = copyOf.find(m.handle()); it != copyOf.end())
                members.emplace_back(&d, it->second);
        if (members.empty()) continue;
        auto copy = std::make_unique<AcDbGroup>(g->description(), g->isSelectable());
        copy->setFlags(true, g->isSelectable());
        copy->setMembers(std::move(members));
        copy->setXDataItems(g->xDataItems());
        made.push_back(std::move(copy));
    }
    if (made.empty()) return;
    d.objectOpenedForWrite(*dict);
    for (auto& g : made) {
        const std::string name = freshAnonymousName(*dict);
        const AcDbObjectId id = d.addObject(g.release(), dict->objectId());
        dict->setAtExisting(name, id);
    }
}

namespace {
/// Calls f(group) for every group of the drawing.
template <class F>
void forEachGroup(Drawing& d, F&& f) {
    AcDbDictionary* dict = groupDictionary(d, false);
    if (!dict) return;
    dict->forEachEntry([&](const std::string&, const AcDbObjectId& id) {
        if (auto* g = dynamic_cast<AcDbGroup*>(d.objectAt(id.handle()))) f(*g);
    });
}
}  // namespace

std::vector<std::uint64_t> withGroupMates(Drawing& d, const std::vector<std::uint64_t>& selection) {
    if (selection.empty() || !groupDictionary(d, false)) return selection;
    std::unordered_set<std::uint64_t> chosen(selection.begin(), selection.end());
    std::vector<std::uint64_t> out = selection;
    forEachGroup(d, [&](const AcDbGroup& g) {
        if (!g.isSelectable()) return;
        const auto& members = g.allEntityIds();
        const bool touched =
            std::any_of(members.begin(), members.end(),
                        [&](const AcDbObjectId& m) { return chosen.count(m.handle()) > 0; });
        if (!touched) return;
        for (const auto& m : members)
            if (d.entityIndex(m.handle()) != Drawing::npos && chosen.insert(m.handle()).second)
                out.push_back(m.handle());
    });
    return out;
}

void joinGroupsOf(Drawing& d, std::uint64_t original, const std::vector<std::uint64_t>& pieces) {
    if (pieces.empty()) return;
    forEachGroup(d, [&](AcDbGroup& g) {
        const auto& members = g.allEntityIds();
        if (std::none_of(members.begin(), members.end(),
                         [&](const AcDbObjectId& m) { return m.handle() == original; }))
            return;
        d.objectOpenedForWrite(g);
        std::vector<AcDbObjectId> grown = members;
        for (auto p : pieces) grown.emplace_back(&d, p);
        g.setMembers(std::move(grown));
    });
}

std::size_t dissolveGroupsOf(Drawing& d, const std::vector<std::uint64_t>& handles) {
    if (handles.empty()) return 0;
    const std::unordered_set<std::uint64_t> of(handles.begin(), handles.end());
    std::size_t n = 0;
    forEachGroup(d, [&](AcDbGroup& g) {
        const auto& members = g.allEntityIds();
        if (std::none_of(members.begin(), members.end(),
                         [&](const AcDbObjectId& m) { return of.count(m.handle()) > 0; }))
            return;
        d.objectOpenedForWrite(g);
        g.setMembers({});
        ++n;
    });
    return n;
}

}  // namespace host
