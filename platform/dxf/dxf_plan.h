// What a save settles before the first byte is written: the records the
// file needs beside the drawing's own and a handle for each, and which
// kept objects go into the file.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "acad/dbobj.h"
#include "acdialog/file_replace.h"
#include "acdrawing/string_hash.h"
#include "acdxf/dxf.h"
#include "dxf_codec.h"
#include "dxf_header_vars.h"
#include "dxf_pairs.h"

namespace host::dxfw {

const std::string kByLayerName = "BYLAYER";

struct LinetypeOut {
    std::string name;
    std::string description;
    std::vector<double> pattern;
    std::uint64_t handle = 0;
};
struct LayerOut {
    std::string name;
    int color = 7;
    std::string linetype;
    std::uint64_t handle = 0;
    const Layer* layer = nullptr;  // the drawing's, for its flags
};
struct BlockOut {
    const Block* block = nullptr;  // null: an empty block made up for an INSERT
    std::string name;
    std::uint64_t record = 0, begin = 0, end = 0;
    std::vector<std::uint64_t> entityHandles;
};
struct ObjectOut {
    const AcDbObject* object = nullptr;
    std::uint64_t handle = 0;
    std::uint64_t owner = 0;
};

/// The handle each model-space entity is written under, by its place: its
/// own, unless it has none or another record takes it. Most keep theirs, so
/// only the others are listed (a handle for every entity would cost a large
/// drawing's save 8 bytes a line).
class EntityHandles {
public:
    explicit EntityHandles(const EntityList& list) : list_(&list) {}
    std::uint64_t operator[](std::size_t i) const {
        const auto it = std::lower_bound(others_.begin(), others_.end(), i,
                                         [](const std::pair<std::size_t, std::uint64_t>& o,
                                            std::size_t k) { return o.first < k; });
        return it != others_.end() && it->first == i ? it->second : (*list_)[i].handle;
    }
    /// Marks entity i, past every one marked before, for a new handle.
    void renumber(std::size_t i) { others_.emplace_back(i, 0); }
    /// Gives the marked entities their new handles, in their order.
    template <class Fresh>
    void number(Fresh fresh) {
        for (auto& o : others_) o.second = fresh();
    }

private:
    const EntityList* list_;
    std::vector<std::pair<std::size_t, std::uint64_t>> others_;
};

/// Everything decided before the first byte is written: the records the file
/// needs beside the drawing's own, and a handle for each of them.
struct Extents {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    void add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};

struct Plan {
    explicit Plan(const EntityList& model) : modelHandles(model) {}
    std::uint64_t next = 1;
    std::uint64_t fresh() { return next++; }

    std::uint64_t tVport = 0, tLtype = 0, tLayer = 0, tStyle = 0, tView = 0, tUcs = 0, tAppid = 0,
                  tDimstyle = 0, tBlockRecord = 0;
    std::uint64_t vport = 0, style = 0, appid = 0, dimstyle = 0;
    std::vector<LinetypeOut> linetypes;
    std::vector<LayerOut> layers;
    std::uint64_t modelRecord = 0, modelBegin = 0, modelEnd = 0;
    std::uint64_t paperRecord = 0, paperBegin = 0, paperEnd = 0;
    std::vector<BlockOut> blocks;
    EntityHandles modelHandles;
    /// Named objects that cannot be written (see storable).
    std::vector<std::uint64_t> leftOutObjects;
    /// The active paper-space layout's entities (written in ENTITIES), and
    /// their handles.
    const Block* paperBlock = nullptr;
    std::vector<std::uint64_t> paperHandles;
    std::uint64_t root = 0, group = 0;
    const AcDbDictionary* groupDict = nullptr;  // the drawing's own, if any
    std::vector<std::pair<std::string, std::uint64_t>> rootEntries;
    std::vector<ObjectOut> objects;  // below the root, parents first
    /// Handles for the objects that follow an entity (ATTRIB, VERTEX,
    /// SEQEND), handed out in writing order from subFirst.
    std::uint64_t subFirst = 0;
    /// Applications named by extended data, beside ACAD.
    std::vector<std::string> appids;
    /// Model space's rough extents (the active viewport's fallback view).
    Extents extents;
    std::vector<std::uint64_t> appidHandles;
    /// Records of tables the host does not model, kept from a file, by
    /// table, each with its handle.
    std::map<std::string, std::vector<std::pair<const KeptRecord*, std::uint64_t>>> kept;
};

/// Adds the points that bound an entity, roughly (an arc as its circle, a
/// text or an insert as its position).
void addRoughExtents(Extents& ex, const Entity& e);

/// Objects written after an entity's own: a kept kind's later objects, an
/// insert's attributes and their SEQEND.
std::size_t followingObjects(const Entity& e);

bool isStandardLinetype(const std::string& name);

const AcDbObject* findObject(const Drawing& d, std::uint64_t h);

bool finiteItem(const XrecordItem& x);

/// Whether a group code can stand in an xrecord: 0 would end the object,
/// 5 and 105 would give it another handle.
bool xrecordCode(int c);

/// Whether an object can be written: its numbers (and its extended data's)
/// finite, an xrecord's group codes ones it can hold, every text within a
/// line of the file.
bool storable(const AcDbObject& o);

/// A dictionary or xrecord of the named objects that can be written, or
/// nullptr.
const AcDbObject* writableObject(const Drawing& d, std::uint64_t handle);

/// The drawing's group dictionary, or null.
const AcDbDictionary* groupDictionaryOf(const Drawing& d);

Plan makePlan(const Drawing& d);

/// Whether every number of an entity can be written (a file holds finite
/// numbers only), every text fits in a line of the file, and an insert
/// names its block.
bool storable(const Entity& e);

/// What is settled before the first byte is written; only read after that,
/// by every thread that formats a piece of the file.
struct Settled {
    explicit Settled(const Drawing& d) : plan(makePlan(d)) {}
    Plan plan;
    /// Handles of the file's table records to those they are written with.
    std::unordered_map<std::uint64_t, std::uint64_t> remap;
    /// Block records and the kept layouts that name them.
    std::unordered_map<std::uint64_t, std::uint64_t> layoutOf;
    /// Which kept objects are written, and the handles of those that are not.
    std::vector<bool> keptAlive;
    std::unordered_set<std::uint64_t> dropped;
    /// Entities and their extension dictionaries (kept objects).
    std::unordered_map<std::uint64_t, std::uint64_t> xdictOf;
    /// Leaders and the notes they name (340), both written, by the handles
    /// they are written under; and each such note's leader (its reactor).
    std::unordered_map<std::uint64_t, std::uint64_t> noteOf;
    std::unordered_map<std::uint64_t, std::uint64_t> reactorOf;
    /// The kept objects each dictionary listed in its file, by the
    /// dictionary's handle (positions in the drawing's kept objects).
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> keptListed;
};
}  // namespace host::dxfw
