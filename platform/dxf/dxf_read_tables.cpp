// Table records and objects from their checked pairs: layers, linetypes,
// block heads, dictionaries, xrecords and groups.
#include <algorithm>
#include <set>

#include "dxf_reader.h"

namespace host::dxf {
namespace {

bool isByName(const std::string& name) {
    return equalsNoCase(name, "BYLAYER") || equalsNoCase(name, "BYBLOCK");
}

/// Whether the note on opening names a kept object of this kind. The
/// set-up every drawing of the programs that write them carries (their
/// dictionaries, variables, default materials and styles) is kept as
/// silently as the dictionaries are: the note is about what a user made.
bool namedOnOpening(const std::string& kind) {
    static const std::set<std::string, std::less<>> setUp = {"ACDBDICTIONARYWDFLT",
                                                             "ACDBPLACEHOLDER",
                                                             "CELLSTYLEMAP",
                                                             "DICTIONARY",
                                                             "DICTIONARYVAR",
                                                             "MATERIAL",
                                                             "MLEADERSTYLE",
                                                             "MLINESTYLE",
                                                             "SCALE",
                                                             "SUN",
                                                             "TABLESTYLE",
                                                             "VISUALSTYLE",
                                                             "XRECORD"};
    return !setUp.count(kind);
}

}  // namespace

void TableReader::layer(const Object& o) {
    const Pair* name = o.find(2);
    Layer& l = d_.addLayer(decode_(name ? name->value : std::string_view()));
    ++read_;
    int color = 7;
    std::string ltName = "CONTINUOUS";
    for (std::size_t i = 1; i < o.pairs.size(); ++i) {
        const Pair& p = o.pairs[i];
        switch (p.code) {
            case 62:
                color = static_cast<int>(p.integer);
                break;
            case 6:
                ltName = decode_(p.value);
                break;
            case 70:
                l.frozen = (p.integer & 1) != 0;
                l.locked = (p.integer & 4) != 0;
                break;
            case 290:
                l.plotted = p.integer != 0;
                break;
            case 420:
                l.trueColor = static_cast<std::int32_t>(p.integer & 0xFFFFFF);
                break;
            case 370:
                l.lineweight = static_cast<int>(p.integer);
                break;
            default:
                break;
        }
    }
    // Colour 0 (by block) means nothing on a layer, but some writers give
    // it: kept as written and drawn as 7.
    if (std::abs(color) > 255) color = color < 0 ? -7 : 7;
    l.color = color;
    // Some writers give a layer ByLayer or ByBlock, which mean nothing
    // there: kept as written (and drawn solid).
    if (ltName.empty()) ltName = "CONTINUOUS";
    l.linetype = ltName;
}

void TableReader::linetype(const Object& o) {
    const Pair* name = o.find(2);
    const Pair* desc = o.find(3);
    Linetype lt{decode_(name ? name->value : std::string_view()),
                desc ? decode_(desc->value) : std::string(),
                {}};
    if (!isByName(lt.name))
        for (std::size_t i = 1; i < o.pairs.size(); ++i)
            if (o.pairs[i].code == 49) lt.pattern.push_back(o.pairs[i].real);
    d_.addLinetype(std::move(lt));
    ++read_;
}

void TableReader::keptRecord(const Object& o) {
    KeptRecord r;
    r.table.assign(o.type());
    bool inGroup = false;
    for (std::size_t i = 1; i < o.pairs.size(); ++i) {
        const Pair& p = o.pairs[i];
        if (p.code == 102) {
            inGroup = !inGroup && !p.value.empty() && p.value.front() == '{';
            continue;
        }
        // Handles and pointers name the file's own records, which are
        // numbered anew on saving; code 5 of a DIMSTYLE is an arrow block's
        // name in old files and a handle in new ones.
        const ValueKind kind = valueKind(p.code);
        if (inGroup || p.code == 5 || p.code == 100 || kind == ValueKind::kHandle) continue;
        if (p.code == 2 && r.name.empty()) r.name = decode_(p.value);
        r.pairs.push_back(
            DxfPair{p.code, kind == ValueKind::kString ? decode_(p.value) : std::string(p.value)});
    }
    if (r.name.empty()) return;
    d_.addKeptRecord(std::move(r));
    ++read_;
}

Block* TableReader::block(const Object& o) {
    const Pair* namePair = o.find(2);
    const std::string name = decode_(namePair ? namePair->value : std::string_view());
    const std::string up = toUpperAscii(name);
    ++read_;
    // The model's own block holds nothing in files that matter here; the
    // active layout's entities go with those of ENTITIES in paper space.
    if (up.rfind("*MODEL_SPACE", 0) == 0 || isActivePaperSpaceBlock(name)) return nullptr;
    Block& b = d_.addBlock(name);
    b.base = Vec3{o.real(10, 0.0), o.real(20, 0.0), o.real(30, 0.0)};
    b.flags = static_cast<int>(o.integer(70, 0));
    if (b.flags & 4)
        if (const Pair* path = o.find(1)) b.xrefPath = decode_(path->value);
    return &b;
}

bool TableReader::dictionary(const Object& o) {
    std::uint64_t h = 0;
    const Pair* hp = o.find(5);
    if (!hp || !parseHandle(hp->value, h) || h == 0) {
        log_.problem(o.line(), "DICTIONARY without a handle; it was skipped");
        return false;
    }
    DictRead d;
    std::string name;
    bool haveName = false;
    bool inGroup = false;
    for (const auto& p : o.pairs) {
        if (p.code == 102)
            inGroup = !inGroup && !p.value.empty() && p.value.front() == '{';
        else if (p.code == 330 && !inGroup && d.owner == 0)
            parseHandle(p.value, d.owner);
        else if (p.code == 3) {
            name = p.value;
            haveName = true;
        } else if ((p.code == 350 || p.code == 360) && haveName) {
            std::uint64_t target = 0;
            parseHandle(p.value, target);
            d.entries.emplace_back(name, target);
            haveName = false;
        }
    }
    if (dicts.count(h) || xrecords.count(h)) {
        log_.problem(o.line(), "handle " + std::string(hp->value) +
                                   " used twice; the DICTIONARY was skipped");
        return false;
    }
    if (rootHandle == 0) rootHandle = h;
    dicts.emplace(h, std::move(d));
    ++read_;
    return true;
}

namespace {
/// The item that starts at ps[i]; a point takes the pairs of its other
/// coordinates too, and i is left on its last pair.
XrecordItem readItem(const std::vector<Pair>& ps, std::size_t& i) {
    const auto& p = ps[i];
    XrecordItem item;
    item.code = p.code;
    const ValueKind kind = valueKind(p.code);
    if ((p.code >= 10 && p.code <= 18) || (p.code >= 1010 && p.code <= 1018)) {
        item.kind = XrecordItem::kPoint;
        item.point.x = p.real;
        if (i + 1 < ps.size() && ps[i + 1].code == p.code + 10) {
            item.point.y = ps[++i].real;
            if (i + 1 < ps.size() && ps[i + 1].code == p.code + 20) item.point.z = ps[++i].real;
        }
    } else if (kind == ValueKind::kReal) {
        item.kind = XrecordItem::kReal;
        item.real = p.real;
    } else if (kind == ValueKind::kInt16 || kind == ValueKind::kInt32 ||
               kind == ValueKind::kInt64 || kind == ValueKind::kBool) {
        item.kind = XrecordItem::kInt;
        item.integer = p.integer;
    } else {
        item.kind = XrecordItem::kText;
        item.text = p.value;
    }
    return item;
}
}  // namespace

bool TableReader::group(const Object& o) {
    std::uint64_t h = 0;
    const Pair* hp = o.find(5);
    if (!hp || !parseHandle(hp->value, h) || h == 0) {
        log_.problem(o.line(), "GROUP without a handle; it was skipped");
        return false;
    }
    GroupRead g;
    std::string description;  // raw
    bool anonymous = false;
    bool selectable = true;
    std::vector<AcDbObjectId> members;
    std::vector<XrecordItem>& xdata = xdataScratch_;  // its room kept from group to group
    xdata.clear();
    bool inGroup = false;
    const auto& ps = o.pairs;
    for (std::size_t i = 1; i < ps.size(); ++i) {
        const auto& p = ps[i];
        if (p.code >= 1000) {
            // Extended data from its first application on.
            if (p.code == 1001 || !xdata.empty()) xdata.push_back(readItem(ps, i));
            continue;
        }
        if (p.code == 102) {
            inGroup = !inGroup && !p.value.empty() && p.value.front() == '{';
        } else if (inGroup) {
            continue;
        } else if (p.code == 330 && g.owner == 0) {
            parseHandle(p.value, g.owner);
        } else if (p.code == 300) {
            description = p.value;
        } else if (p.code == 70) {
            anonymous = p.integer != 0;
        } else if (p.code == 71) {
            selectable = p.integer != 0;
        } else if (p.code == 340) {
            std::uint64_t member = 0;
            if (parseHandle(p.value, member) && member != 0) members.emplace_back(&d_, member);
        }
    }
    if (groups.count(h) || xrecords.count(h) || dicts.count(h)) {
        log_.problem(o.line(),
                     "handle " + std::string(hp->value) + " used twice; the GROUP was skipped");
        return false;
    }
    g.group = std::make_unique<AcDbGroup>(decode_(description).c_str(), selectable);
    g.group->setFlags(anonymous, selectable);
    g.group->setMembers(std::move(members));
    for (auto& item : xdata)
        if (item.kind == XrecordItem::kText && item.code <= 1009) item.text = decode_(item.text);
    g.group->setXDataItems(xdata);
    groups.emplace(h, std::move(g));
    ++read_;
    return true;
}

bool TableReader::xrecord(const Object& o) {
    std::uint64_t h = 0;
    const Pair* hp = o.find(5);
    if (!hp || !parseHandle(hp->value, h) || h == 0) {
        log_.problem(o.line(), "XRECORD without a handle; it was skipped");
        return false;
    }
    XrecordRead x;
    std::size_t i = 1;
    bool inGroup = false;
    const auto& ps = o.pairs;
    // Head of the object: handle, reactors, owner, subclass, cloning flag.
    for (; i < ps.size(); ++i) {
        const auto& p = ps[i];
        if (p.code == 102) {
            inGroup = !inGroup && !p.value.empty() && p.value.front() == '{';
            continue;
        }
        if (inGroup) continue;
        if (p.code == 5) continue;
        if (p.code == 330 || p.code == 360) {
            if (x.owner == 0) parseHandle(p.value, x.owner);
            continue;
        }
        if (p.code == 100) {
            if (trimmed(p.value) == "AcDbXrecord") {
                ++i;
                if (i < ps.size() && ps[i].code == 280) ++i;
                break;
            }
            continue;
        }
        break;
    }
    for (; i < ps.size(); ++i) {
        if (ps[i].code == 5 || ps[i].code == 105) continue;  // handles, not data
        x.items.push_back(readItem(ps, i));
    }
    if (xrecords.count(h) || dicts.count(h)) {
        log_.problem(o.line(),
                     "handle " + std::string(hp->value) + " used twice; the XRECORD was skipped");
        return false;
    }
    xrecords.emplace(h, std::move(x));
    ++read_;
    return true;
}

void TableReader::noteRecordHandle(const Object& o) {
    const std::string_view type = o.type();
    const Pair* hp = o.find(type == "DIMSTYLE" ? 105 : 5);
    const Pair* name = o.find(2);
    std::uint64_t h = 0;
    if (!hp || !name || !parseHandle(hp->value, h) || h == 0) return;
    d_.addFileRecord(h, FileRecord{std::string(type), decode_(name->value)});
}

void TableReader::noteObject(const Object& o) {
    RawObject r;
    r.kind.assign(o.type());
    const Pair* hp = o.find(5);
    if (r.kind.empty() || !hp || !parseHandle(hp->value, r.handle) || r.handle == 0) return;
    r.pairs.reserve(o.pairs.size() - 1);
    for (std::size_t i = 1; i < o.pairs.size(); ++i) {
        const Pair& p = o.pairs[i];
        const ValueKind kind = valueKind(p.code);
        const bool text = kind == ValueKind::kString && p.code != 100 && p.code != 102;
        r.pairs.push_back(DxfPair{p.code, text ? decode_(p.value) : std::string(p.value)});
    }
    rawObjects.push_back(std::move(r));
}

void TableReader::keepObjects() {
    std::unordered_set<std::uint64_t> kept;
    for (auto& r : rawObjects) {
        // Groups the drawing could not take go with their dictionary, which
        // is written anew.
        if (taken.count(r.handle) || r.kind == "GROUP" || d_.objects().count(r.handle) ||
            !kept.insert(r.handle).second)
            continue;
        KeptObject k;
        k.kind = std::move(r.kind);
        k.handle = r.handle;
        if (auto it = listed.find(r.handle); it != listed.end()) {
            k.listedIn = it->second.first;
            k.listedAs = it->second.second;
        }
        k.pairs = std::move(r.pairs);
        if (namedOnOpening(k.kind)) ++log_.kept[k.kind];
        d_.addKeptObject(std::move(k));
    }
    rawObjects.clear();
}

void TableReader::buildGroups(AcDbDictionary& root, std::uint64_t handle, std::uint64_t owner) {
    auto di = dicts.find(handle);
    if (di == dicts.end()) return;
    Drawing& d = d_;
    // A dictionary without groups is left for the writer to make anew.
    const auto& entries = di->second.entries;
    if (std::none_of(entries.begin(), entries.end(),
                     [&](const auto& e) { return groups.count(e.second) > 0; }))
        return;
    auto dict = std::make_unique<AcDbDictionary>();
    AcDbDictionary* groupDict = dict.get();
    root.setAtExisting("ACAD_GROUP", d.addObjectWithHandle(std::move(dict), handle, owner));
    for (const auto& [rawName, target] : entries) {
        auto gi = groups.find(target);
        const std::string name = decode_(rawName);
        if (gi == groups.end() || name.empty() || groupDict->has(name.c_str())) continue;
        groupDict->setAtExisting(
            name, d.addObjectWithHandle(std::move(gi->second.group), target, handle));
        groups.erase(gi);
    }
}

void TableReader::buildNamedObjects() {
    Drawing& d = d_;
    auto rootIt = dicts.find(rootHandle);
    if (rootIt == dicts.end()) {
        // No named objects in the file: an empty root as the host makes.
        auto root = std::make_unique<AcDbDictionary>();
        const std::uint64_t h = d.newHandle();
        d.addObjectWithHandle(std::move(root), h, 0);
        d.setNamedObjectsHandle(h);
        return;
    }
    std::set<std::uint64_t> done{rootHandle};
    auto root = std::make_unique<AcDbDictionary>();
    AcDbDictionary* rootPtr = root.get();
    d.addObjectWithHandle(std::move(root), rootHandle, 0);
    d.setNamedObjectsHandle(rootHandle);
    struct Todo {
        AcDbDictionary* dict;
        std::uint64_t handle;
        bool root;
    };
    std::vector<Todo> todo{{rootPtr, rootHandle, true}};
    while (!todo.empty()) {
        Todo t = todo.back();
        todo.pop_back();
        for (const auto& [rawName, target] : dicts[t.handle].entries) {
            const std::string name = decode_(rawName);
            // The file's own structure (groups, layouts, styles) is made
            // anew on saving.
            if (t.root && toUpperAscii(name) == "ACAD_GROUP") {
                if (done.insert(target).second) buildGroups(*t.dict, target, t.handle);
                continue;
            }
            if (t.root && toUpperAscii(name).rfind("ACAD_", 0) == 0) {
                listed.emplace(target, std::make_pair(t.handle, name));
                continue;
            }
            if (name.empty() || done.count(target)) continue;
            if (!dicts.count(target) && !xrecords.count(target)) {
                listed.emplace(target, std::make_pair(t.handle, name));
                continue;
            }
            done.insert(target);
            if (auto di = dicts.find(target); di != dicts.end()) {
                auto dict = std::make_unique<AcDbDictionary>();
                AcDbDictionary* ptr = dict.get();
                const AcDbObjectId id = d.addObjectWithHandle(std::move(dict), target, t.handle);
                t.dict->setAtExisting(name, id);
                todo.push_back({ptr, target, false});
            } else if (auto xi = xrecords.find(target); xi != xrecords.end()) {
                auto x = std::make_unique<AcDbXrecord>();
                std::vector<XrecordItem> items = std::move(xi->second.items);
                for (auto& item : items)
                    if (item.kind == XrecordItem::kText &&
                        valueKind(item.code) == ValueKind::kString)
                        item.text = decode_(item.text);
                x->setItems(std::move(items));
                const AcDbObjectId id = d.addObjectWithHandle(std::move(x), target, t.handle);
                t.dict->setAtExisting(name, id);
            }
        }
    }
    taken.insert(done.begin(), done.end());
}

}  // namespace host::dxf
