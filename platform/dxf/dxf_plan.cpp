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
namespace {

bool itemFits(const XrecordItem& i) { return i.kind != XrecordItem::kText || fitsInFile(i.text); }

/// Whether the texts of kept pairs fit in a line of the file each; an
/// MTEXT's contents (1 and 3) are written in pieces that do.
bool pairsFit(const std::vector<DxfPair>& pairs, bool mtext) {
    bool own = true;  // the entity's own pairs, before a later object's
    for (const DxfPair& p : pairs) {
        if (p.code == 0) own = false;
        if (own && mtext && (p.code == 1 || p.code == 3)) continue;
        if (dxf::valueKind(p.code) == dxf::ValueKind::kString && !fitsInFile(p.value)) return false;
    }
    return true;
}

/// Whether every text of an entity fits in a line of the file.
bool textsFit(const Entity& e) {
    if (!pairsFit(e.xdata(), false)) return false;
    if (const auto* t = geomIf<TextGeom>(e.geom))
        return fitsInFile(t->text) && fitsInFile(t->style);
    if (const auto* ins = geomIf<InsertGeom>(e.geom)) {
        if (!fitsInFile(ins->block)) return false;
        return std::all_of(ins->attribs.begin(), ins->attribs.end(), [](const AttribGeom& a) {
            return fitsInFile(a.tag) && fitsInFile(a.layer) && fitsInFile(a.text.text) &&
                   fitsInFile(a.text.style);
        });
    }
    if (const auto* k = geomIf<KeptGeom>(e.geom)) return pairsFit(k->pairs, k->kind == "MTEXT");
    if (const auto* hatch = geomIf<HatchGeom>(e.geom)) return fitsInFile(hatch->pattern);
    return true;
}

}  // namespace

bool storable(const AcDbObject& o) {
    if (!o.xDataFinite()) return false;
    XDataView x;
    for (std::size_t at = 0; o.nextXDataItem(at, x);)
        if (x.kind == XrecordItem::kText && !fitsInFile(x.text)) return false;
    if (const auto* g = dynamic_cast<const AcDbGroup*>(&o)) return fitsInFile(g->description());
    if (const auto* r = dynamic_cast<const AcDbXrecord*>(&o))
        return std::all_of(r->items().begin(), r->items().end(), [](const XrecordItem& i) {
            return finiteItem(i) && xrecordCode(i.code) && itemFits(i);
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

namespace {

/// Makes a save's plan, step by step.
class PlanMaker {
public:
    explicit PlanMaker(const Drawing& d) : d_(d), p_(d.entities()) {}

    Plan make() {
        noteTakenHandles();
        linetypesAndLayers();
        blocks();
        visitModelSpace();
        visitBlocks();
        entityHandles();
        recordHandles();
        followingObjectsAndApps();
        keptRecords();
        namedObjects();
        return std::move(p_);
    }

private:
    /// The handles the drawing's objects and kept records hold: the named
    /// objects stay as they are; entities keep theirs unless missing or
    /// taken. The drawing's objects are looked up in its own map (a route
    /// has tens of thousands); used_ holds the other handles taken.
    void noteTakenHandles() {
        for (const auto& b : d_.blocks())
            for (const auto& e : b.entities) note(e.handle);
        if (!d_.objects().empty()) note(d_.objects().rbegin()->first);  // in handle order
        for (const auto& k : d_.keptObjects()) note(k.handle);
        note(d_.namedObjectsHandle());
        for (const auto& k : d_.keptObjects()) used_.insert(k.handle);
        used_.insert(d_.namedObjectsHandle());
        used_.erase(0);
    }
    void note(std::uint64_t h) { maxUsed_ = std::max(maxUsed_, h); }
    /// h if it is free for an entity, else 0 (numbered later).
    std::uint64_t take(std::uint64_t h) {
        if (h != 0 && d_.objects().count(h) == 0 && used_.insert(h).second) return h;
        return 0;
    }

    /// Linetypes: the three every drawing has, then the drawing's own;
    /// layers: "0", then the drawing's own; and the linetypes the layers
    /// name without the drawing defining them.
    void linetypesAndLayers() {
        for (const char* std : {"ByBlock", "ByLayer", "Continuous"}) {
            const Linetype* own = d_.findLinetype(std);
            if (own)
                addLinetype({own->name, own->description, own->pattern, 0});
            else
                addLinetype({std, equalsNoCase(std, "CONTINUOUS") ? "Solid line" : "", {}, 0});
        }
        for (const auto& lt : d_.linetypes())
            if (!isStandardLinetype(lt.name) && !lt.name.empty() && !hasLinetype(lt.name))
                addLinetype({lt.name, lt.description, lt.pattern, 0});
        const auto layerColor = [](int c) {
            const int a = std::abs(c);
            return a <= 255 ? c : 7;  // 0 as another program wrote it
        };
        if (!d_.findLayer("0")) addLayer({"0", 7, "Continuous", 0, nullptr});
        for (const auto& l : d_.layers())
            if (!l.name.empty() && !hasLayer(l.name))
                addLayer({l.name, layerColor(l.color),
                          l.linetype.empty() ? "Continuous" : l.linetype, 0, &l});
        for (const auto& l : p_.layers) needLinetype(l.linetype);
    }
    bool hasLinetype(const std::string& name) const {
        return linetypeNames_.count(toUpperAscii(name)) > 0;
    }
    bool hasLayer(const std::string& name) const {
        return layerNames_.count(toUpperAscii(name)) > 0;
    }
    bool hasBlock(const std::string& name) const {
        return blockNames_.count(toUpperAscii(name)) > 0;
    }
    void addLinetype(LinetypeOut lt) {
        linetypeNames_.insert(toUpperAscii(lt.name));
        p_.linetypes.push_back(std::move(lt));
    }
    void addLayer(LayerOut l) {
        layerNames_.insert(toUpperAscii(l.name));
        p_.layers.push_back(std::move(l));
    }
    void addBlock(BlockOut b) {
        blockNames_.insert(toUpperAscii(b.name));
        p_.blocks.push_back(std::move(b));
    }
    void needLinetype(const std::string& name) {
        if (name.empty() || hasLinetype(name)) return;
        addLinetype({name, "", {}, 0});
    }
    void needLayer(const std::string& name) {
        if (!name.empty() && !hasLayer(name)) addLayer({name, 7, "Continuous", 0, nullptr});
    }

    /// The drawing's blocks; the active paper-space layout's apart.
    void blocks() {
        for (const auto& b : d_.blocks()) {
            if (isActivePaperSpaceBlock(b.name))
                p_.paperBlock = &b;
            else if (!b.name.empty())
                addBlock({&b, b.name, 0, 0, 0, {}});
        }
    }

    /// The layers, linetypes and blocks an entity names without the
    /// drawing defining them. Entities mostly share a few layers and
    /// linetypes: the lookups are skipped for the names the entity before
    /// had (a name is held once, so the same name is the same string).
    void visitEntity(const Entity& e) {
        if (lastLayer_ != &e.layer.str()) needLayer(e.layer);
        lastLayer_ = &e.layer.str();
        if (lastLinetype_ != &e.linetype.str() && !equalsNoCase(e.linetype.str(), "BYLAYER") &&
            !equalsNoCase(e.linetype.str(), "BYBLOCK"))
            needLinetype(e.linetype);
        lastLinetype_ = &e.linetype.str();
        if (const auto* ins = geomIf<InsertGeom>(e.geom))
            if (!ins->block.empty() && !hasBlock(ins->block))
                addBlock({nullptr, ins->block, 0, 0, 0, {}});
    }
    /// The objects that follow an entity, and the applications of its
    /// extended data.
    void visitFollowing(const Entity& e) {
        following_ += followingObjects(e);
        for (const auto& x : e.xdata())
            if (x.code == 1001 && !x.value.empty() && !equalsNoCase(x.value, "ACAD"))
                addApp(x.value);
    }
    void addApp(const std::string& name) {
        if (std::none_of(p_.appids.begin(), p_.appids.end(),
                         [&](const std::string& a) { return equalsNoCase(a, name); }))
            p_.appids.push_back(name);
    }

    /// Model space (most of a drawing) in one pass: its names, the handle
    /// after the last, whether its handles rise, what follows its entities
    /// and its extents.
    void visitModelSpace() {
        std::uint64_t last = 0;
        for (const auto& e : d_.entities()) {
            visitEntity(e);
            note(e.handle);
            if (e.handle != 0) {
                if (e.handle <= last) rising_ = false;
                last = e.handle;
            }
            visitFollowing(e);
            addRoughExtents(p_.extents, e);
        }
        p_.next = std::max<std::uint64_t>({d_.nextHandle(), maxUsed_ + 1, 0x20});
    }
    void visitBlocks() {
        if (p_.paperBlock)
            for (const auto& e : p_.paperBlock->entities) visitEntity(e);
        for (std::size_t i = 0; i < p_.blocks.size(); ++i)
            if (p_.blocks[i].block)
                for (const auto& e : p_.blocks[i].block->entities) visitEntity(e);
        for (const auto& l : p_.layers) needLinetype(l.linetype);
    }

    /// Entity handles first, so that the ones the drawing gave are kept.
    void entityHandles() {
        if (rising_)
            modelHandlesRising();
        else
            for (std::size_t i = 0; i < d_.entities().size(); ++i)
                if (take(d_.entities()[i].handle) == 0) p_.modelHandles.renumber(i);
        if (p_.paperBlock)
            for (const auto& e : p_.paperBlock->entities) p_.paperHandles.push_back(take(e.handle));
        for (auto& b : p_.blocks)
            if (b.block)
                for (const auto& e : b.block->entities) b.entityHandles.push_back(take(e.handle));
        p_.modelHandles.number([&] { return p_.fresh(); });
        for (auto& h : p_.paperHandles)
            if (h == 0) h = p_.fresh();
        for (auto& b : p_.blocks)
            for (auto& h : b.entityHandles)
                if (h == 0) h = p_.fresh();
    }
    /// In model space handles mostly rise (drawn in turn, or read so), and
    /// then no two are the same: only the few handles of objects and of
    /// block entities need a set, and all are walked in handle order beside
    /// the entities.
    void modelHandlesRising() {
        std::vector<std::uint64_t> inBlocks;
        for (const auto& b : p_.blocks)
            if (b.block)
                for (const auto& e : b.block->entities) inBlocks.push_back(e.handle);
        if (p_.paperBlock)
            for (const auto& e : p_.paperBlock->entities) inBlocks.push_back(e.handle);
        std::sort(inBlocks.begin(), inBlocks.end());
        std::vector<std::uint64_t> taken(used_.begin(), used_.end());
        std::sort(taken.begin(), taken.end());
        auto object = d_.objects().begin();
        auto otherTaken = taken.cbegin();
        auto inBlock = inBlocks.cbegin();
        for (std::size_t i = 0; i < d_.entities().size(); ++i) {
            const std::uint64_t h = d_.entities()[i].handle;
            if (h == 0) {
                p_.modelHandles.renumber(i);
                continue;
            }
            while (object != d_.objects().end() && object->first < h) ++object;
            while (otherTaken != taken.cend() && *otherTaken < h) ++otherTaken;
            if ((object != d_.objects().end() && object->first == h) ||
                (otherTaken != taken.cend() && *otherTaken == h)) {
                p_.modelHandles.renumber(i);
                continue;
            }
            // A block entity with the same handle gets a new one later.
            while (inBlock != inBlocks.cend() && *inBlock < h) ++inBlock;
            if (inBlock != inBlocks.cend() && *inBlock == h) used_.insert(h);
        }
    }

    /// The tables, their standard records, linetypes, layers and blocks.
    void recordHandles() {
        for (std::uint64_t* h :
             {&p_.tVport, &p_.tLtype, &p_.tLayer, &p_.tStyle, &p_.tView, &p_.tUcs, &p_.tAppid,
              &p_.tDimstyle, &p_.tBlockRecord, &p_.vport, &p_.style, &p_.appid, &p_.dimstyle})
            *h = p_.fresh();
        for (auto& lt : p_.linetypes) lt.handle = p_.fresh();
        for (auto& l : p_.layers) l.handle = p_.fresh();
        for (std::uint64_t* h : {&p_.modelRecord, &p_.modelBegin, &p_.modelEnd, &p_.paperRecord,
                                 &p_.paperBegin, &p_.paperEnd})
            *h = p_.fresh();
        for (auto& b : p_.blocks) {
            b.record = p_.fresh();
            b.begin = p_.fresh();
            b.end = p_.fresh();
        }
    }

    /// Handles of the objects that follow entities (model space's counted
    /// in its pass), and the applications of their extended data.
    void followingObjectsAndApps() {
        if (p_.paperBlock)
            for (const auto& e : p_.paperBlock->entities) visitFollowing(e);
        for (const auto& b : p_.blocks)
            if (b.block)
                for (const auto& e : b.block->entities) visitFollowing(e);
        if (following_ > 0) {
            p_.subFirst = p_.next;
            p_.next += following_;
        }
    }

    /// Records of tables kept from a file, the applications they name, and
    /// their handles. (A group's applications are registered in the drawing
    /// before its extended data is set.)
    void keptRecords() {
        for (const auto& r : d_.keptRecords()) {
            const bool ours =
                (r.table == "STYLE" || r.table == "DIMSTYLE") && equalsNoCase(r.name, "Standard");
            if (ours || r.name.empty()) continue;
            if (r.table == "APPID") {
                if (!equalsNoCase(r.name, "ACAD")) addApp(r.name);
                continue;
            }
            // The first of a name only. (Every record is looked up here,
            // so the drawing's index of them is whole before the threads
            // that format entities look up their styles.)
            if (d_.findKeptRecord(r.table, r.name) == &r) p_.kept[r.table].emplace_back(&r, 0);
        }
        p_.appidHandles.clear();
        for (std::size_t i = 0; i < p_.appids.size(); ++i) p_.appidHandles.push_back(p_.fresh());
        for (auto& [table, list] : p_.kept)
            for (auto& k : list) k.second = p_.fresh();
    }

    /// Named objects: the root keeps its handle; the file's own group
    /// dictionary is added; everything reachable from the root follows,
    /// parents first.
    void namedObjects() {
        const auto* root =
            dynamic_cast<const AcDbDictionary*>(findObject(d_, d_.namedObjectsHandle()));
        p_.root = root ? d_.namedObjectsHandle() : p_.fresh();
        p_.groupDict = groupDictionaryOf(d_);
        p_.group = p_.groupDict ? p_.groupDict->objectId().handle() : p_.fresh();
        p_.rootEntries.emplace_back("ACAD_GROUP", p_.group);
        if (!root) return;
        for (const auto& [name, id] : root->entries()) {
            if (equalsNoCase(name, "ACAD_GROUP")) continue;
            if (writableObject(d_, id.handle())) p_.rootEntries.emplace_back(name, id.handle());
        }
        seen_.insert(p_.root);
        children(*root, p_.root, true);
        while (!stack_.empty()) {
            ObjectOut o = stack_.back();
            stack_.pop_back();
            p_.objects.push_back(o);
            if (const auto* dict = dynamic_cast<const AcDbDictionary*>(o.object))
                children(*dict, o.handle, false);
        }
    }
    /// A dictionary's dictionaries and xrecords not seen before, onto the
    /// stack (those no file can hold are left out and named).
    void children(const AcDbDictionary& dict, std::uint64_t owner, bool atRoot) {
        auto entries = dict.entries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            const std::uint64_t h = it->second.handle();
            if (atRoot && equalsNoCase(it->first, "ACAD_GROUP")) continue;
            const AcDbObject* o = findObject(d_, h);
            if (!o || !seen_.insert(h).second) continue;
            if (!dynamic_cast<const AcDbDictionary*>(o) && !dynamic_cast<const AcDbXrecord*>(o))
                continue;
            if (!storable(*o)) {
                p_.leftOutObjects.push_back(h);
                continue;
            }
            stack_.push_back({o, h, owner});
        }
    }

    const Drawing& d_;
    Plan p_;
    std::uint64_t maxUsed_ = 0;
    std::unordered_set<std::uint64_t> used_;
    std::unordered_set<std::string> linetypeNames_, layerNames_, blockNames_;  // upper case
    const std::string* lastLayer_ = nullptr;
    const std::string* lastLinetype_ = nullptr;
    std::size_t following_ = 0;
    bool rising_ = true;
    std::set<std::uint64_t> seen_;
    std::vector<ObjectOut> stack_;
};

}  // namespace

Plan makePlan(const Drawing& d) { return PlanMaker(d).make(); }

/// Whether every number of an entity can be written (a file holds finite
/// numbers only), and an insert names its block.
bool storable(const Entity& e) {
    if (const auto* ins = geomIf<InsertGeom>(e.geom); ins && ins->block.empty()) return false;
    return isFinite(e.geom) && textsFit(e);
}

}  // namespace host::dxfw
