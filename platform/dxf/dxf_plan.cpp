// The plan of a save.
#include "dxf_plan.h"

namespace host::dxfw {

/// Adds the points that bound an entity, roughly (an arc as its circle, a
/// text or an insert as its position).
void addRoughExtents(Extents& ex, const Entity& e) {
    visitGeom(
        [&](const auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, LineGeom>) {
                ex.add(g.a.x, g.a.y);
                ex.add(g.b.x, g.b.y);
            } else if constexpr (std::is_same_v<G, ArcGeom> || std::is_same_v<G, CircleGeom>) {
                ex.add(g.centre.x - g.radius, g.centre.y - g.radius);
                ex.add(g.centre.x + g.radius, g.centre.y + g.radius);
            } else if constexpr (std::is_same_v<G, LwPolylineGeom>) {
                for (const auto& v : g.vertices) ex.add(v.x, v.y);
            } else if constexpr (std::is_same_v<G, HatchGeom>) {
                for (const auto& loop : g.loops)
                    for (const auto& edge : loop)
                        if (const auto* l = std::get_if<HatchLineEdge>(&edge))
                            ex.add(l->a.x, l->a.y);
            } else if constexpr (std::is_same_v<G, TextGeom>) {
                ex.add(g.position.x, g.position.y);
            } else if constexpr (std::is_same_v<G, InsertGeom>) {
                ex.add(g.position.x, g.position.y);
            }
        },
        e.geom);
}

/// Objects written after an entity's own: a kept kind's later objects, an
/// insert's attributes and their SEQEND.
std::size_t followingObjects(const Entity& e) {
    if (const auto* k = geomIf<KeptGeom>(e.geom))
        return static_cast<std::size_t>(std::count_if(
            k->pairs.begin(), k->pairs.end(), [](const DxfPair& p) { return p.code == 0; }));
    if (const auto* ins = geomIf<InsertGeom>(e.geom))
        return ins->attribs.empty() ? 0 : ins->attribs.size() + 1;
    return 0;
}

bool isStandardLinetype(const std::string& name) {
    return equalsNoCase(name, "BYBLOCK") || equalsNoCase(name, "BYLAYER") ||
           equalsNoCase(name, "CONTINUOUS");
}

const AcDbObject* findObject(const Drawing& d, std::uint64_t h) {
    auto it = d.objects().find(h);
    return it == d.objects().end() ? nullptr : it->second.get();
}

bool finiteItem(const XrecordItem& x) {
    switch (x.kind) {
        case XrecordItem::kReal:
            return std::isfinite(x.real);
        case XrecordItem::kPoint:
            return std::isfinite(x.point.x) && std::isfinite(x.point.y) && std::isfinite(x.point.z);
        default:
            return true;
    }
}

/// Whether a group code can stand in an xrecord: 0 would end the object,
/// 5 and 105 would give it another handle.
bool xrecordCode(int c) {
    const dxf::ValueKind kind = dxf::valueKind(c);
    return c > 0 && c != 5 && c != 105 && kind != dxf::ValueKind::kInvalid &&
           kind != dxf::ValueKind::kComment;
}

/// Whether an object can be written: its numbers (and its extended data's)
/// finite, an xrecord's group codes ones it can hold.
bool storable(const AcDbObject& o) {
    if (!o.xDataFinite()) return false;
    if (const auto* r = dynamic_cast<const AcDbXrecord*>(&o))
        return std::all_of(r->items().begin(), r->items().end(), [](const XrecordItem& i) {
            return finiteItem(i) && xrecordCode(i.code);
        });
    return true;
}

/// A dictionary or xrecord of the named objects that can be written, or
/// nullptr.
const AcDbObject* writableObject(const Drawing& d, std::uint64_t handle) {
    const AcDbObject* o = findObject(d, handle);
    if (!o || !(dynamic_cast<const AcDbDictionary*>(o) || dynamic_cast<const AcDbXrecord*>(o)))
        return nullptr;
    return storable(*o) ? o : nullptr;
}

/// The drawing's group dictionary, or null.
const AcDbDictionary* groupDictionaryOf(const Drawing& d) {
    const auto* root = dynamic_cast<const AcDbDictionary*>(findObject(d, d.namedObjectsHandle()));
    AcDbObjectId id;
    if (!root || root->getAt("ACAD_GROUP", id) != Acad::eOk) return nullptr;
    return dynamic_cast<const AcDbDictionary*>(findObject(d, id.handle()));
}

/// The applications named by the groups' extended data, beside ACAD.
void addGroupApps(const Drawing& d, const AcDbDictionary* groups, std::vector<std::string>& apps) {
    if (!groups) return;
    groups->forEachEntry([&](const std::string&, const AcDbObjectId& id) {
        const AcDbObject* g = findObject(d, id.handle());
        if (!g) return;
        XDataView x;
        for (std::size_t at = 0; g->nextXDataItem(at, x);) {
            if (x.code != 1001 || x.text.empty() || equalsNoCase(x.text, "ACAD")) continue;
            if (std::none_of(apps.begin(), apps.end(),
                             [&](const std::string& a) { return equalsNoCase(a, x.text); }))
                apps.emplace_back(x.text);
        }
    });
}

Plan makePlan(const Drawing& d) {
    Plan p(d.entities());
    std::uint64_t maxUsed = 0;
    const auto note = [&](std::uint64_t h) { maxUsed = std::max(maxUsed, h); };
    for (const auto& b : d.blocks())
        for (const auto& e : b.entities) note(e.handle);
    if (!d.objects().empty()) note(d.objects().rbegin()->first);  // in handle order
    for (const auto& k : d.keptObjects()) note(k.handle);
    note(d.namedObjectsHandle());

    // Handles of the named objects stay as they are; entities keep theirs
    // unless missing or taken. The drawing's objects are looked up in its
    // own map (a route has tens of thousands); used holds the other
    // handles taken.
    std::unordered_set<std::uint64_t> used;
    for (const auto& k : d.keptObjects()) used.insert(k.handle);
    used.insert(d.namedObjectsHandle());
    used.erase(0);
    const auto take = [&](std::uint64_t h) -> std::uint64_t {
        if (h != 0 && d.objects().count(h) == 0 && used.insert(h).second) return h;
        return 0;  // numbered below
    };

    // Linetypes: the three every drawing has, then the drawing's own, then
    // any that a layer or an entity names without defining it.
    const auto hasLinetype = [&](const std::string& name) {
        for (const auto& lt : p.linetypes)
            if (equalsNoCase(lt.name, name)) return true;
        return false;
    };
    for (const char* std : {"ByBlock", "ByLayer", "Continuous"}) {
        const Linetype* own = d.findLinetype(std);
        if (own)
            p.linetypes.push_back({own->name, own->description, own->pattern, 0});
        else
            p.linetypes.push_back(
                {std, equalsNoCase(std, "CONTINUOUS") ? "Solid line" : "", {}, 0});
    }
    for (const auto& lt : d.linetypes())
        if (!isStandardLinetype(lt.name) && !lt.name.empty() && !hasLinetype(lt.name))
            p.linetypes.push_back({lt.name, lt.description, lt.pattern, 0});

    const auto hasLayer = [&](const std::string& name) {
        for (const auto& l : p.layers)
            if (equalsNoCase(l.name, name)) return true;
        return false;
    };
    const auto layerColor = [](int c) {
        const int a = std::abs(c);
        return a <= 255 ? c : 7;  // 0 as another program wrote it
    };
    if (!d.findLayer("0")) p.layers.push_back({"0", 7, "Continuous", 0, nullptr});
    for (const auto& l : d.layers())
        if (!l.name.empty() && !hasLayer(l.name))
            p.layers.push_back({l.name, layerColor(l.color),
                                l.linetype.empty() ? "Continuous" : l.linetype, 0, &l});

    const auto needLinetype = [&](const std::string& name) {
        if (name.empty() || hasLinetype(name)) return;
        p.linetypes.push_back({name, "", {}, 0});
    };
    const auto needLayer = [&](const std::string& name) {
        if (!name.empty() && !hasLayer(name))
            p.layers.push_back({name, 7, "Continuous", 0, nullptr});
    };
    for (const auto& l : p.layers) needLinetype(l.linetype);

    for (const auto& b : d.blocks()) {
        if (isActivePaperSpaceBlock(b.name))
            p.paperBlock = &b;
        else if (!b.name.empty())
            p.blocks.push_back({&b, b.name, 0, 0, 0, {}});
    }
    const auto hasBlock = [&](const std::string& name) {
        for (const auto& b : p.blocks)
            if (equalsNoCase(b.name, name)) return true;
        return false;
    };
    // Entities mostly share a few layers and linetypes: skip the lookups
    // for the names the entity before had (a name is held once, so the
    // same name is the same string).
    const std::string* lastLayer = nullptr;
    const std::string* lastLinetype = nullptr;
    const auto visitEntity = [&](const Entity& e) {
        if (lastLayer != &e.layer.str()) needLayer(e.layer);
        lastLayer = &e.layer.str();
        if (lastLinetype != &e.linetype.str() && !equalsNoCase(e.linetype.str(), "BYLAYER") &&
            !equalsNoCase(e.linetype.str(), "BYBLOCK"))
            needLinetype(e.linetype);
        lastLinetype = &e.linetype.str();
        if (const auto* ins = geomIf<InsertGeom>(e.geom))
            if (!ins->block.empty() && !hasBlock(ins->block))
                p.blocks.push_back({nullptr, ins->block, 0, 0, 0, {}});
    };
    // Objects that follow entities, and the applications of the entities'
    // extended data (model space's counted in the pass below).
    std::size_t following = 0;
    const auto visitFollowing = [&](const Entity& e) {
        following += followingObjects(e);
        for (const auto& x : e.xdata()) {
            if (x.code != 1001 || x.value.empty() || equalsNoCase(x.value, "ACAD")) continue;
            if (std::none_of(p.appids.begin(), p.appids.end(),
                             [&](const std::string& a) { return equalsNoCase(a, x.value); }))
                p.appids.push_back(x.value);
        }
    };
    // Model space (most of a drawing) in one pass: its names, the handle
    // after the last, whether its handles rise, what follows its entities
    // and its extents.
    bool rising = true;
    std::uint64_t last = 0;
    for (const auto& e : d.entities()) {
        visitEntity(e);
        note(e.handle);
        if (e.handle != 0) {
            if (e.handle <= last) rising = false;
            last = e.handle;
        }
        visitFollowing(e);
        addRoughExtents(p.extents, e);
    }
    p.next = std::max<std::uint64_t>({d.nextHandle(), maxUsed + 1, 0x20});
    if (p.paperBlock)
        for (const auto& e : p.paperBlock->entities) visitEntity(e);
    for (std::size_t i = 0; i < p.blocks.size(); ++i)
        if (p.blocks[i].block)
            for (const auto& e : p.blocks[i].block->entities) visitEntity(e);
    for (const auto& l : p.layers) needLinetype(l.linetype);

    // Entity handles first, so that the ones the drawing gave are kept. In
    // model space they mostly rise (drawn in turn, or read so), and then no
    // two are the same: only the few handles of objects and of block
    // entities need a set. Otherwise every handle goes into it.
    if (rising) {
        std::vector<std::uint64_t> inBlocks;
        for (const auto& b : p.blocks)
            if (b.block)
                for (const auto& e : b.block->entities) inBlocks.push_back(e.handle);
        if (p.paperBlock)
            for (const auto& e : p.paperBlock->entities) inBlocks.push_back(e.handle);
        std::sort(inBlocks.begin(), inBlocks.end());
        std::vector<std::uint64_t> taken(used.begin(), used.end());
        std::sort(taken.begin(), taken.end());
        // All in handle order: the objects, the other handles taken and the
        // block entities' are walked beside the entities.
        auto object = d.objects().begin();
        auto otherTaken = taken.cbegin();
        auto inBlock = inBlocks.cbegin();
        for (std::size_t i = 0; i < d.entities().size(); ++i) {
            const std::uint64_t h = d.entities()[i].handle;
            if (h == 0) {
                p.modelHandles.renumber(i);
                continue;
            }
            while (object != d.objects().end() && object->first < h) ++object;
            while (otherTaken != taken.cend() && *otherTaken < h) ++otherTaken;
            if ((object != d.objects().end() && object->first == h) ||
                (otherTaken != taken.cend() && *otherTaken == h)) {
                p.modelHandles.renumber(i);
                continue;
            }
            // A block entity with the same handle gets a new one below.
            while (inBlock != inBlocks.cend() && *inBlock < h) ++inBlock;
            if (inBlock != inBlocks.cend() && *inBlock == h) used.insert(h);
        }
    } else {
        for (std::size_t i = 0; i < d.entities().size(); ++i)
            if (take(d.entities()[i].handle) == 0) p.modelHandles.renumber(i);
    }
    if (p.paperBlock)
        for (const auto& e : p.paperBlock->entities) p.paperHandles.push_back(take(e.handle));
    for (auto& b : p.blocks)
        if (b.block)
            for (const auto& e : b.block->entities) b.entityHandles.push_back(take(e.handle));
    p.modelHandles.number([&] { return p.fresh(); });
    for (auto& h : p.paperHandles)
        if (h == 0) h = p.fresh();
    for (auto& b : p.blocks)
        for (auto& h : b.entityHandles)
            if (h == 0) h = p.fresh();

    p.tVport = p.fresh();
    p.tLtype = p.fresh();
    p.tLayer = p.fresh();
    p.tStyle = p.fresh();
    p.tView = p.fresh();
    p.tUcs = p.fresh();
    p.tAppid = p.fresh();
    p.tDimstyle = p.fresh();
    p.tBlockRecord = p.fresh();
    p.vport = p.fresh();
    p.style = p.fresh();
    p.appid = p.fresh();
    p.dimstyle = p.fresh();
    for (auto& lt : p.linetypes) lt.handle = p.fresh();
    for (auto& l : p.layers) l.handle = p.fresh();
    p.modelRecord = p.fresh();
    p.modelBegin = p.fresh();
    p.modelEnd = p.fresh();
    p.paperRecord = p.fresh();
    p.paperBegin = p.fresh();
    p.paperEnd = p.fresh();
    for (auto& b : p.blocks) {
        b.record = p.fresh();
        b.begin = p.fresh();
        b.end = p.fresh();
    }

    // Handles of the objects that follow entities, and the applications of
    // their extended data.
    if (p.paperBlock)
        for (const auto& e : p.paperBlock->entities) visitFollowing(e);
    for (const auto& b : p.blocks)
        if (b.block)
            for (const auto& e : b.block->entities) visitFollowing(e);
    if (following > 0) {
        p.subFirst = p.next;
        p.next += following;
    }
    for (const auto& r : d.keptRecords()) {
        const bool ours =
            (r.table == "STYLE" || r.table == "DIMSTYLE") && equalsNoCase(r.name, "Standard");
        if (ours || r.name.empty()) continue;
        if (r.table == "APPID") {
            if (!equalsNoCase(r.name, "ACAD") &&
                std::none_of(p.appids.begin(), p.appids.end(),
                             [&](const std::string& a) { return equalsNoCase(a, r.name); }))
                p.appids.push_back(r.name);
            continue;
        }
        auto& list = p.kept[r.table];
        if (std::none_of(list.begin(), list.end(),
                         [&](const auto& k) { return equalsNoCase(k.first->name, r.name); }))
            list.emplace_back(&r, 0);
    }
    addGroupApps(d, p.groupDict, p.appids);
    p.appidHandles.clear();
    for (std::size_t i = 0; i < p.appids.size(); ++i) p.appidHandles.push_back(p.fresh());
    for (auto& [table, list] : p.kept)
        for (auto& k : list) k.second = p.fresh();

    // Named objects: the root keeps its handle; the file's own group
    // dictionary is added; everything reachable from the root follows.
    const auto* root = dynamic_cast<const AcDbDictionary*>(findObject(d, d.namedObjectsHandle()));
    p.root = root ? d.namedObjectsHandle() : p.fresh();
    p.groupDict = groupDictionaryOf(d);
    p.group = p.groupDict ? p.groupDict->objectId().handle() : p.fresh();
    p.rootEntries.emplace_back("ACAD_GROUP", p.group);
    if (root) {
        std::set<std::uint64_t> seen{p.root};
        std::vector<ObjectOut> stack;
        const auto children = [&](const AcDbDictionary& dict, std::uint64_t owner, bool atRoot) {
            auto entries = dict.entries();
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                const std::uint64_t h = it->second.handle();
                if (atRoot && equalsNoCase(it->first, "ACAD_GROUP")) continue;
                const AcDbObject* o = findObject(d, h);
                if (!o || !seen.insert(h).second) continue;
                if (!dynamic_cast<const AcDbDictionary*>(o) && !dynamic_cast<const AcDbXrecord*>(o))
                    continue;
                if (!storable(*o)) {
                    p.leftOutObjects.push_back(h);
                    continue;
                }
                stack.push_back({o, h, owner});
            }
        };
        for (const auto& [name, id] : root->entries()) {
            if (equalsNoCase(name, "ACAD_GROUP")) continue;
            if (writableObject(d, id.handle())) p.rootEntries.emplace_back(name, id.handle());
        }
        children(*root, p.root, true);
        while (!stack.empty()) {
            ObjectOut o = stack.back();
            stack.pop_back();
            p.objects.push_back(o);
            if (const auto* dict = dynamic_cast<const AcDbDictionary*>(o.object))
                children(*dict, o.handle, false);
        }
    }
    return p;
}

/// Whether every number of an entity can be written (a file holds finite
/// numbers only), and an insert names its block.
bool storable(const Entity& e) {
    if (const auto* ins = geomIf<InsertGeom>(e.geom); ins && ins->block.empty()) return false;
    return isFinite(e.geom);
}

}  // namespace host::dxfw
