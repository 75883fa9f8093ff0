/*
 * Keeps a drawing's entities, tables, header variables and objects, and changes them so that a
 * command can be undone. While recording() holds, a changing method puts what undoing needs into
 * the group at open_, usually the old value moved or copied out just before it is overwritten.
 * Beside the entity list stand two derived structures, the spatial index and the table of
 * positions by handle; methods that move or change entities keep both in step, and entities()
 * drops them to be rebuilt on demand. Layer names on entities are interned numbers, which the pool
 * at the top hands out.
 */
#include "acdrawing/drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "acdrawing/string_hash.h"
#include "spatial_index.h"
#include "undo_records.h"

namespace host {

// Entities are held by the hundred thousand: a line's 48 bytes of points and
// its few attributes, with the large kinds behind a pointer (see Geometry).
static_assert(sizeof(void*) != 8 || sizeof(Entity) <= 88, "an entity grew past a line's size");

namespace {

/// Every spelling a Name was given, once, numbered in turn. Names are few
/// (the layers and linetypes of the drawings a session sees), and kept for
/// the session.
class NamePool {
public:
    NamePool() { intern({}); }  // the empty name is number 0
    NamePool(const NamePool&) = delete;
    NamePool& operator=(const NamePool&) = delete;
    ~NamePool() = default;

    // Gives the number of a spelling, adding it if it is new. Case counts here: "Walls" and
    // "WALLS" get different numbers, so comparing layers without regard to case has to go through
    // the text, as renameLayer does.
    std::uint32_t intern(std::string_view spelling) {
        const std::lock_guard lock(mutex_);
        if (auto it = numbers_.find(spelling); it != numbers_.end()) return it->second;
        // The size is also the next number to give, so the last one allowed is the largest 32-bit
        // value and the cast below never cuts anything off.
        if (numbers_.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("too many different names");
        const auto n = static_cast<std::uint32_t>(numbers_.size());
        const auto it = numbers_.emplace(std::string(spelling), n).first;
        // The high bits of a number choose the block and the low kNameBlockBits bits the slot in
        // it. Numbers are given in order, so a new block is needed exactly when the block number
        // equals the count of blocks.
        const std::uint32_t block = n >> detail::kNameBlockBits;
        if (block == blocks_.size()) {
            // Not filled first: only the entries handed out are ever read,
            // and a block's pages not yet written cost nothing.
            blocks_.push_back(std::make_unique_for_overwrite<const std::string*[]>(kBlockSize));
            // The blocks never move once made, even when blocks_ itself grows, so the pointer
            // stored here stays good while the pool lives.
            detail::nameBlocks[block] = blocks_.back().get();
        }
        // The map keeps each key in a node of its own, which rehashing does not move, and nothing
        // is ever erased from it. That is why a bare pointer to the key can be kept.
        blocks_[block][n & (kBlockSize - 1)] = &it->first;
        return n;
    }

private:
    static constexpr std::size_t kBlockSize = std::size_t{1} << detail::kNameBlockBits;
    std::mutex mutex_;
    std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>> numbers_;
    std::vector<std::unique_ptr<const std::string*[]>> blocks_;
};

NamePool& namePool() {
    static NamePool pool;
    return pool;
}

}  // namespace

namespace detail {
// One slot for each block that a 32-bit number can fall in; a slot stays null until intern() makes
// its block. It is zero from program start, so it can be filled by Names made during static
// initialisation.
const std::string* const* nameBlocks[std::size_t{1} << (32 - kNameBlockBits)] = {};
}  // namespace detail

// The number is looked up once and kept, so later default names, such as those in new entities,
// need neither the pool's lock nor a hash.
Name::Name() {
    static const std::uint32_t empty = namePool().intern({});
    i_ = empty;
}

Name::Name(std::string_view spelling) : i_(namePool().intern(spelling)) {}

const Name& layerZero() {
    static const Name name("0");
    return name;
}

const Name& byLayerName() {
    static const Name name("BYLAYER");
    return name;
}

// Changes only the bytes a to z, whatever the locale; bytes of other alphabets pass through as
// they are. Header variable keys depend on this being the same on every call.
std::string toUpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// True for every name that begins so, in any case: "*Paper_Space" as well as "*PAPER_SPACE0". The
// active one is the name with nothing after it, which the next function tests.
bool isPaperSpaceBlock(const std::string& name) {
    return toUpperAscii(name).rfind("*PAPER_SPACE", 0) == 0;
}

bool isActivePaperSpaceBlock(const std::string& name) { return equalsNoCase(name, "*Paper_Space"); }

// Tells whether no coordinate, size or angle is infinite or not a number. One bad value anywhere,
// even in a single edge of a hatch loop, makes the whole geometry fail.
bool isFinite(const Geometry& geom) {
    const auto fin = [](std::initializer_list<double> v) {
        for (double x : v)
            if (!std::isfinite(x)) return false;
        return true;
    };
    const auto point = [&](const Vec3& p) { return fin({p.x, p.y, p.z}); };
    return visitGeom(
        [&](const auto& g) -> bool {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, LineGeom>) {
                return point(g.a) && point(g.b);
            } else if constexpr (std::is_same_v<G, ArcGeom>) {
                return point(g.centre) && fin({g.radius, g.startAngle, g.endAngle});
            } else if constexpr (std::is_same_v<G, CircleGeom>) {
                return point(g.centre) && fin({g.radius});
            } else if constexpr (std::is_same_v<G, LwPolylineGeom>) {
                for (const auto& v : g.vertices)
                    if (!fin({v.x, v.y, v.bulge})) return false;
                return fin({g.constantWidth});
            } else if constexpr (std::is_same_v<G, HatchGeom>) {
                for (const auto& loop : g.loops)
                    for (const auto& edge : loop) {
                        if (const auto* l = std::get_if<HatchLineEdge>(&edge)) {
                            if (!point(l->a) || !point(l->b)) return false;
                        } else {
                            const auto& c = std::get<HatchArcEdge>(edge);
                            if (!point(c.centre) || !fin({c.radius, c.startAngle, c.endAngle}))
                                return false;
                        }
                    }
                return true;
            } else if constexpr (std::is_same_v<G, TextGeom>) {
                return point(g.position) && fin({g.height, g.rotation});
            } else if constexpr (std::is_same_v<G, InsertGeom>) {
                return point(g.position) && fin({g.xScale, g.yScale, g.rotation});
            } else {
                return true;  // kept as the file gave it, written back as it came
            }
        },
        geom);
}

const char* entityTypeName(const Entity& e) {
    // Kept kinds carry their own name and have no entry in the table below, so they must be
    // answered first. The pointer leads into the entity and lasts no longer than its geometry
    // does.
    if (const auto* kept = geomIf<KeptGeom>(e.geom)) return kept->kind.c_str();
    // Indexed by the position of the alternative in Geometry, so the order here must follow the
    // order there; a new kind put in the middle of one has to go in the same place in the other.
    static constexpr const char* kNames[] = {"LINE",  "ARC",  "CIRCLE", "LWPOLYLINE",
                                             "HATCH", "TEXT", "INSERT"};
    return kNames[e.geom.index()];
}

// Returns the first value with this code, looking no further than the first pair of code 0. The
// code is compared before that stop, so find(0) gives the value of that very pair. The pointer
// leads into pairs and is null when nothing matches.
const std::string* KeptGeom::find(int code) const {
    for (const auto& p : pairs) {
        if (p.code == code) return &p.value;
        if (p.code == 0) break;  // the next object of the entity
    }
    return nullptr;
}

// Reads a value as a number, giving the fallback when it is absent, unreadable, out of range or
// not finite. Text after the number is ignored, so "2.5 mm" reads as 2.5.
double KeptGeom::real(int code, double fallback) const {
    const std::string* v = find(code);
    if (!v) return fallback;
    double d = 0;
    const char* b = v->data();
    while (b != v->data() + v->size() && (*b == ' ' || *b == '+')) ++b;
    const auto r = std::from_chars(b, v->data() + v->size(), d);
    return r.ec == std::errc() && std::isfinite(d) ? d : fallback;
}

// Gaps are stored as negative lengths, so the sizes are added without their signs: CENTER below,
// with 31.75, -6.35, 6.35 and -6.35, comes to 50.8.
double Linetype::patternLength() const {
    double total = 0.0;
    for (double d : pattern) total += std::fabs(d);
    return total;
}

Drawing::Drawing() = default;
Drawing::~Drawing() = default;

std::unique_ptr<Drawing> Drawing::createDefault() {
    auto d = std::make_unique<Drawing>();
    d->addLinetype({"BYBLOCK", "", {}});
    d->addLinetype({"BYLAYER", "", {}});
    d->addLinetype({"CONTINUOUS", "Solid line", {}});
    d->addLinetype({"CENTER", "Center ____ _ ____ _ ____ _ ____", {31.75, -6.35, 6.35, -6.35}});
    d->addLinetype({"HIDDEN", "Hidden __ __ __ __ __ __ __ __", {6.35, -3.175}});
    d->addLinetype({"DASHED", "Dashed __ __ __ __ __ __ __ __", {12.7, -6.35}});
    d->addLayer("0");
    d->setHeaderVar("DIMSCALE", 1.0);
    d->setHeaderVar("ORTHOMODE", 0);
    d->setHeaderVar("OSMODE", 0);
    // Metric, and saying so, for other programs: millimetres as the
    // insertion units, metric linetypes and hatch patterns.
    d->setHeaderVar("INSUNITS", 4);
    d->setHeaderVar("MEASUREMENT", 1);
    auto* root = new AcDbDictionary;
    // The drawing owns the dictionary from here on and remembers only its handle;
    // getNamedObjectsDictionary opens it by that handle. It is made with a null owner id.
    d->namedObjects_ = d->addObject(root, AcDbObjectId()).handle();
    return d;
}

Layer* Drawing::findLayer(const std::string& name) {
    const std::size_t at = layerNames_.find(layers_, name);
    return at == NameIndex::npos ? nullptr : &layers_[at];
}
const Layer* Drawing::findLayer(const std::string& name) const {
    return const_cast<Drawing*>(this)->findLayer(name);
}
// Returns the layer already there, or appends one with colour 7 and a continuous line. The
// reference leads into layers_, so adding another layer may leave it dangling.
Layer& Drawing::addLayer(const std::string& name) {
    if (Layer* l = findLayer(name)) return *l;
    layers_.push_back(Layer{name, 7, "CONTINUOUS"});
    if (recording()) record({TableAdd<Layer>{layers_.size() - 1, {}, true}});
    return layers_.back();
}
// Replaces the layer of the same name, adding it first if needed. A new layer therefore leaves two
// records, the addition and then the swap from its default state, which undo properly only in
// reverse order.
void Drawing::setLayer(const Layer& layer) {
    Layer* l = findLayer(layer.name);
    if (!l) {
        addLayer(layer.name);
        l = findLayer(layer.name);
    }
    if (recording()) record({TableSwap<Layer>{static_cast<std::size_t>(l - layers_.data()), *l}});
    *l = layer;
}
void Drawing::setCurrentLayer(const std::string& name) {
    if (name == currentLayer_) return;
    // Undoing a command needs just the value from before its first change, so later changes in the
    // same group record nothing. The recording() test must stay first, since open_ is used right
    // after it.
    if (recording() && !std::exchange(open_->layerRecorded, true))
        record({CurrentLayerSwap{currentLayer_}});
    currentLayer_ = name;
}
// Renames a layer and moves everything on it along: entities, the contents of blocks and the
// current layer. Each step goes through a method that records, so the whole rename undoes with its
// command.
bool Drawing::renameLayer(const std::string& from, const std::string& to) {
    Layer* l = findLayer(from);
    if (!l || to.empty()) return false;
    // A new name that finds this same layer is no clash; only one that belongs to another layer is
    // refused.
    if (const Layer* other = findLayer(to); other && other != l) return false;
    // Copied because the name in the table is overwritten below, while the old one is still needed
    // to find the entities.
    const std::string old = l->name;
    if (recording()) record({TableSwap<Layer>{static_cast<std::size_t>(l - layers_.data()), *l}});
    l->name = to;
    // The name index still has the old name and has to be dropped, as it is in removeLayer, where
    // positions shift.
    layerNames_.forget();
    const Name renamed(to);
    // Copies are gathered first and swapped in together, so the list is not changed while it is
    // being walked and the rename makes one record for all of them.
    std::vector<Entity> changed;
    for (const auto& e : entities_)
        if (equalsNoCase(e.layer.str(), old)) {
            changed.push_back(e);
            changed.back().layer = renamed;
        }
    replaceEntities(std::move(changed));
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        bool any = false;
        for (const auto& e : blocks_[i].entities) any = any || equalsNoCase(e.layer.str(), old);
        if (!any) continue;
        // The block is changed as a copy because setBlock moves the one in the table into the undo
        // record, which must hold the old layer names.
        Block b = blocks_[i];
        for (auto& e : b.entities)
            if (equalsNoCase(e.layer.str(), old)) e.layer = renamed;
        setBlock(std::move(b));
    }
    if (equalsNoCase(currentLayer_, old)) setCurrentLayer(to);
    return true;
}
// Takes out the table entry only. Entities keep their layer name, and the current layer is not
// changed.
bool Drawing::removeLayer(const std::string& name) {
    Layer* l = findLayer(name);
    if (!l) return false;
    const auto at = static_cast<std::size_t>(l - layers_.data());
    Layer gone = std::move(*l);
    layers_.erase(layers_.begin() + static_cast<std::ptrdiff_t>(at));
    layerNames_.forget();
    // Recorded as an addition already undone: undoing it puts the layer
    // back where it stood, redoing takes it out again.
    if (recording()) record({TableAdd<Layer>{at, std::move(gone), false}});
    return true;
}
void Drawing::setCurrentColor(int aci) {
    if (aci == currentColor_) return;
    if (recording() && !std::exchange(open_->colorRecorded, true))
        record({CurrentColorSwap{currentColor_}});
    currentColor_ = aci;
}

const Linetype* Drawing::findLinetype(const std::string& name) const {
    const std::size_t at = linetypeNames_.find(linetypes_, name);
    return at == NameIndex::npos ? nullptr : &linetypes_[at];
}
void Drawing::addLinetype(Linetype lt) {
    for (auto& existing : linetypes_)
        if (equalsNoCase(existing.name, lt.name)) {
            if (recording())
                record({TableSwap<Linetype>{static_cast<std::size_t>(&existing - linetypes_.data()),
                                            existing}});
            existing = std::move(lt);
            return;
        }
    linetypes_.push_back(std::move(lt));
    if (recording()) record({TableAdd<Linetype>{linetypes_.size() - 1, {}, true}});
}

// Makes an entity with the current layer and colour. The layer's spelling comes from the table
// when it is there, so entities agree with it whatever way the current layer was typed.
Entity& Drawing::addEntity(Geometry geom) {
    Entity e;
    const Layer* layer = findLayer(currentLayer_);
    const std::string& spelling = layer ? layer->name : currentLayer_;
    // The interned name is kept between calls, so a run of entities on one layer goes to the pool
    // only once.
    if (spelling != madeOnSpelling_) {
        madeOnSpelling_ = spelling;
        madeOn_ = Name(spelling);
    }
    e.layer = madeOn_;
    e.color = static_cast<std::int16_t>(currentColor_);
    e.geom = std::move(geom);
    return addEntityRaw(std::move(e));
}
// Appends an entity with its properties as given. Handle 0 means it has none yet and gets a new
// one; any other is reserved, so that newHandle does not give it out again.
Entity& Drawing::addEntityRaw(Entity e) {
    if (e.handle == 0)
        e.handle = newHandle();
    else
        reserveHandle(e.handle);
    entities_.push_back(std::move(e));
    const std::size_t i = entities_.size() - 1;
    if (positionsValid_) notePosition(entities_[i].handle, i);
    if (index_) index_->appended();
    if (recording()) {
        // Entities added one after another make one record.
        auto& recs = open_->records;
        if (!recs.empty())
            if (auto* a = std::get_if<EntitiesAppended>(&recs.back().change);
                a && a->present && a->first + a->count == i) {
                ++a->count;
                return entities_.back();
            }
        record({EntitiesAppended{i, 1, {}, true}});
    }
    return entities_.back();
}
EntityList& Drawing::entities() {
    // Whoever takes the list may change anything in it: the index and the
    // handle positions are dropped, so only readers building a drawing
    // should come this way (lookups go through the const side).
    index_.reset();
    positionsValid_ = false;
    return entities_;
}
namespace {
// Marks a handle with no position in the dense table. Entities at this index or beyond are noted
// in the map instead, so the mark is never a stored position.
constexpr std::uint32_t kNoPosition = std::numeric_limits<std::uint32_t>::max();
}  // namespace

// Notes where an entity stands, in a flat table for low handles and in a map for the others. With
// 10,000 entities the table takes handles below 24,096; a handle already inside the table goes
// there in any case.
void Drawing::notePosition(std::uint64_t handle, std::size_t i) const {
    // The table covers handles up to about twice the entities (the rest of
    // the handles go to tables, blocks and objects) and grows by doubling.
    const bool dense =
        handle < densePositions_.size() || handle < 2 * entities_.size() + (std::size_t{1} << 12);
    if (dense && i < kNoPosition) {
        if (handle >= densePositions_.size())
            densePositions_.resize(std::max<std::size_t>(handle + 1, 2 * densePositions_.size()),
                                   kNoPosition);
        densePositions_[handle] = static_cast<std::uint32_t>(i);
    } else {
        positions_[handle] = i;
    }
}
void Drawing::notePositions() const {
    if (positionsValid_) return;
    densePositions_.clear();
    positions_.clear();
    for (std::size_t i = 0; i < entities_.size(); ++i) notePosition(entities_[i].handle, i);
    positionsValid_ = true;
}
// Finds the position of a handle, or npos. Each noted position is checked against the entity that
// stands there now, so entries left over from removed entities do no harm; but an entity that
// moves without being noted again would no longer be found.
std::size_t Drawing::entityIndex(std::uint64_t handle) const {
    notePositions();
    const auto found = [&](std::size_t i) {
        return i < entities_.size() && entities_[i].handle == handle;
    };
    if (handle < densePositions_.size() && found(densePositions_[handle]))
        return densePositions_[handle];
    // A handle the table has grown over since it was noted in the map.
    if (positions_.empty()) return npos;
    const auto it = positions_.find(handle);
    return it != positions_.end() && found(it->second) ? it->second : npos;
}
Entity* Drawing::findEntity(std::uint64_t handle) {
    const std::size_t i = entityIndex(handle);
    return i == npos ? nullptr : &entities_[i];
}
const Entity* Drawing::findEntity(std::uint64_t handle) const {
    const std::size_t i = entityIndex(handle);
    return i == npos ? nullptr : &entities_[i];
}
bool Drawing::handleInUse(std::uint64_t handle) const {
    return entityIndex(handle) != npos || objects_.count(handle) > 0;
}

// Takes the entities at the given indices out into `into` and closes the gaps in one pass. The
// indices must be ascending and without repeats, or k would stop advancing. Taking 1 and 3 from A
// B C D E moves C to 1 and E to 2, and leaves A C E.
void Drawing::removeAt(const std::vector<std::size_t>& sorted, std::vector<Entity>& into) {
    if (index_) index_->catchUp();
    into.clear();
    into.reserve(sorted.size());
    std::size_t out = sorted.empty() ? entities_.size() : sorted.front();
    std::size_t k = 0;
    for (std::size_t i = out; i < entities_.size(); ++i) {
        if (k < sorted.size() && sorted[k] == i) {
            // Must come before the entity is moved out, while it still has its geometry.
            if (index_) index_->remove(entities_[i]);
            into.push_back(std::move(entities_[i]));
            ++k;
        } else {
            if (out != i) {
                entities_[out] = std::move(entities_[i]);
                // Kept up to date as the entities move (a pass of its own
                // over a large drawing would read every entity again); the
                // entries of those taken away go stale, which lookups see.
                if (positionsValid_) notePosition(entities_[out].handle, out);
            }
            ++out;
        }
    }
    entities_.resize(out);
}

// The reverse of removeAt: `sorted` holds the indices the entities will have in the finished list,
// one for each in `from`. Putting B and D back at 1 and 3 into A C E moves E to 4, sets D at 3,
// moves C to 2 and sets B at 1. Working from the end, no entity is overwritten before it has
// moved.
void Drawing::insertAt(const std::vector<std::size_t>& sorted, std::vector<Entity>& from) {
    if (index_) index_->catchUp();
    // In place, from the end: the list grows by the entities coming back,
    // and those after each of them move up to make room.
    std::size_t src = entities_.size();
    entities_.resize(src + from.size());
    for (std::size_t k = sorted.size(); k > 0; --k) {
        const std::size_t at = sorted[k - 1];
        for (std::size_t p = src + k - 1; p > at; --p) {
            entities_[p] = std::move(entities_[--src]);
            if (positionsValid_) notePosition(entities_[p].handle, p);
        }
        if (index_) index_->insert(from[k - 1]);
        entities_[at] = std::move(from[k - 1]);
        if (positionsValid_) notePosition(entities_[at].handle, at);
    }
    from.clear();
}

// Erases the entities with these handles and returns how many went. Unknown handles are passed
// over, and a handle given twice counts once.
std::size_t Drawing::eraseEntities(const std::vector<std::uint64_t>& handles) {
    std::vector<std::size_t> at;
    at.reserve(handles.size());
    for (auto h : handles)
        if (std::size_t i = entityIndex(h); i != npos) at.push_back(i);
    // A selection mostly comes in the drawing's order already.
    if (!std::is_sorted(at.begin(), at.end())) std::sort(at.begin(), at.end());
    // removeAt relies on indices that are sorted and unique.
    at.erase(std::unique(at.begin(), at.end()), at.end());
    if (at.empty()) return 0;
    EntitiesRemoved r;
    removeAt(at, r.stash);
    // Counted here because `at` may be moved into the record below.
    const std::size_t n = at.size();
    if (recording()) {
        r.indices = std::move(at);
        r.removed = true;
        record({std::move(r)});
    }
    return n;
}

// Puts each changed entity in place of the one with its handle, at the same position; handles not
// found are skipped. As neither position nor handle changes, the position table stays valid.
void Drawing::replaceEntities(std::vector<Entity> changed) {
    if (index_) index_->catchUp();
    EntitiesSwapped r;
    for (auto& e : changed) {
        const std::size_t i = entityIndex(e.handle);
        if (i == npos) continue;
        // The index needs the old entity to take out and the new one to put in, so both calls come
        // before the swap.
        if (index_) {
            index_->remove(entities_[i]);
            index_->insert(e);
        }
        // After the swap `e` holds the old state, which goes into the record without being copied.
        std::swap(entities_[i], e);
        r.items.emplace_back(i, std::move(e));
    }
    if (!r.items.empty() && recording()) record({std::move(r)});
}
void Drawing::replaceEntity(Entity changed) {
    std::vector<Entity> one;
    one.push_back(std::move(changed));
    replaceEntities(std::move(one));
}

void Drawing::prepareIndex() const {
    // The first pick looks its entities up by handle: the table of
    // positions is made here, with the boxes, not by that lookup.
    notePositions();
    if (!index_) index_ = std::make_unique<SpatialIndex>(entities_, SpatialIndex::InBackground{});
}

// Returns the handles the index finds for the box. The index is built here if prepareIndex has not
// started it, so the first call on a large drawing can take long.
std::vector<std::uint64_t> Drawing::entitiesNear(double minX, double minY, double maxX,
                                                 double maxY) const {
    if (!index_) index_ = std::make_unique<SpatialIndex>(entities_);
    std::vector<std::uint64_t> out;
    index_->query(Box{minX, minY, maxX, maxY}, out);
    return out;
}

std::vector<std::uint64_t> Drawing::entitiesDrawnBeyondBoxes() const {
    if (!index_) index_ = std::make_unique<SpatialIndex>(entities_);
    std::vector<std::uint64_t> out;
    index_->loose(out);
    return out;
}

bool Drawing::extents(double& minX, double& minY, double& maxX, double& maxY) const {
    if (!index_) index_ = std::make_unique<SpatialIndex>(entities_);
    const Box b = index_->bounds();
    // Without valid bounds the four outputs are left as the caller had them.
    if (!b.valid()) return false;
    minX = b.minX;
    minY = b.minY;
    maxX = b.maxX;
    maxY = b.maxY;
    return true;
}

Block* Drawing::findBlock(const std::string& name) {
    const std::size_t at = blockNames_.find(blocks_, name);
    return at == NameIndex::npos ? nullptr : &blocks_[at];
}
const Block* Drawing::findBlock(const std::string& name) const {
    return const_cast<Drawing*>(this)->findBlock(name);
}
Block& Drawing::addBlock(const std::string& name) {
    if (Block* b = findBlock(name)) return *b;
    blocks_.push_back(Block{name, {}, {}, 0});
    if (recording()) record({TableAdd<Block>{blocks_.size() - 1, {}, true}});
    return blocks_.back();
}
const KeptRecord* Drawing::findKeptRecord(std::string_view table, std::string_view name) const {
    const std::size_t at = keptNames_.find(keptRecords_, table, name);
    return at == NameIndex::npos ? nullptr : &keptRecords_[at];
}
void Drawing::setKeptRecord(KeptRecord r) {
    if (const KeptRecord* found = findKeptRecord(r.table, r.name)) {
        // Of the same table and name: the index stays as it is.
        KeptRecord& k = keptRecords_[static_cast<std::size_t>(found - keptRecords_.data())];
        // Setting a record to what it already is leaves no trace in the undo records.
        if (k.name == r.name && k.pairs == r.pairs) return;
        if (recording())
            record({TableSwap<KeptRecord>{static_cast<std::size_t>(&k - keptRecords_.data()),
                                          std::move(k)}});
        k = std::move(r);
        return;
    }
    keptRecords_.push_back(std::move(r));
    if (recording()) record({TableAdd<KeptRecord>{keptRecords_.size() - 1, {}, true}});
}
// Replaces the block of this name, or adds it. The position is worked out only after a possible
// addBlock, since growing blocks_ can move its elements.
void Drawing::setBlock(Block block) {
    if (!findBlock(block.name)) addBlock(block.name);
    const auto at = static_cast<std::size_t>(findBlock(block.name) - blocks_.data());
    if (recording()) record({TableSwap<Block>{at, std::move(blocks_[at])}});
    blocks_[at] = std::move(block);
}

// Names are looked up in upper case, as setHeaderVar stores them, so any case finds the variable.
std::optional<VarValue> Drawing::headerVar(const std::string& name) const {
    auto it = header_.find(toUpperAscii(name));
    if (it == header_.end()) return std::nullopt;
    return it->second;
}
void Drawing::setHeaderVar(const std::string& name, VarValue value) {
    const std::string key = toUpperAscii(name);
    if (recording()) {
        auto it = header_.find(key);
        if (it != header_.end() && it->second == value) return;
        // An empty optional says the variable was not there before, which is different from any
        // value it could have had.
        record({HeaderSwap{
            key, it == header_.end() ? std::nullopt : std::optional<VarValue>(it->second)}});
    }
    header_[key] = std::move(value);
}

void Drawing::setView(std::optional<View> v) {
    if (v == view_) return;
    if (recording()) record({ViewSwap{view_}});
    view_ = std::move(v);
}

// Opens the root dictionary in the given mode. On success it is left open and the caller has to
// close it; on failure `dict` is null and nothing stays open.
Acad::ErrorStatus Drawing::getNamedObjectsDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode) {
    dict = nullptr;
    AcDbObject* obj = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(obj, AcDbObjectId(this, namedObjects_), mode);
    if (es != Acad::eOk) return es;
    dict = dynamic_cast<AcDbDictionary*>(obj);
    if (!dict) {
        obj->close();
        return Acad::eNotApplicable;
    }
    return Acad::eOk;
}

namespace {
/// Adds an object's other state to the command's records; objects recorded
/// one after another share a record.
void recordObject(UndoGroup& g, std::uint64_t handle, std::unique_ptr<AcDbObject> before) {
    if (!g.records.empty())
        if (auto* swap = std::get_if<ObjectSwap>(&g.records.back().change)) {
            swap->items.emplace_back(handle, std::move(before));
            return;
        }
    ObjectSwap swap;
    swap.items.emplace_back(handle, std::move(before));
    g.records.push_back({std::move(swap)});
}
/// Keeps an object's state before a change that adds, replaces or removes it
/// whole; opening it for write later in the same command then copies nothing
/// more (the first state is what undoing needs).
void recordWhole(UndoGroup& g, std::uint64_t handle, std::unique_ptr<AcDbObject> before) {
    g.objectsRecorded.insert(handle);
    recordObject(g, handle, std::move(before));
}
}  // namespace

AcDbObject* Drawing::objectAt(std::uint64_t handle) {
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.get();
}

// Takes ownership of the object, which must not be null, and gives it a new handle.
AcDbObjectId Drawing::addObject(AcDbObject* object, const AcDbObjectId& owner) {
    const std::uint64_t h = newHandle();
    AcDbObjectId id(this, h);
    setIds(*object, id, owner);
    // Past every handle in use: at the end of the map.
    objects_.emplace_hint(objects_.end(), h, nullptr)->second.reset(object);
    if (recording()) recordObject(*open_, h, nullptr);  // a new handle: see below
    return id;
}

// Has to be called before the object is changed, as it copies the state to go back to. If the
// command began with handle 500 as the next one, object 40 is copied at its first opening only,
// and object 512 not at all.
void Drawing::objectOpenedForWrite(AcDbObject& object) {
    if (!recording()) return;
    // Every handle in use is below the next one, so an object at or above
    // the command's first handle was made by this command: undoing it takes
    // the object away whole, and changes to it need no state kept.
    const std::uint64_t handle = object.objectId().handle();
    if (handle >= open_->handlesBefore) return;
    if (!open_->objectsRecorded.insert(handle).second) return;
    auto before = object.copyData();
    if (!before) return;
    // The copy gets the original's ids, so it can stand in its place under the same handle.
    copyIds(*before, object);
    recordObject(*open_, handle, std::move(before));
}

// Puts an object under a given handle, replacing what was there; an owner handle of 0 means no
// owner. When recording, the replaced object itself is moved into the record, and the slot left
// empty is filled just below.
AcDbObjectId Drawing::addObjectWithHandle(std::unique_ptr<AcDbObject> object, std::uint64_t handle,
                                          std::uint64_t ownerHandle) {
    reserveHandle(handle);
    AcDbObjectId id(this, handle);
    setIds(*object, id, ownerHandle ? AcDbObjectId(this, ownerHandle) : AcDbObjectId());
    if (recording()) {
        auto old = objects_.find(handle);
        recordWhole(*open_, handle, old == objects_.end() ? nullptr : std::move(old->second));
    }
    objects_[handle] = std::move(object);
    return id;
}

// Erases an object and, for a dictionary, first everything its entries name, at any depth. An
// unknown handle does nothing.
void Drawing::eraseObject(std::uint64_t handle) {
    auto it = objects_.find(handle);
    if (it == objects_.end()) return;
    if (auto* dict = dynamic_cast<AcDbDictionary*>(it->second.get())) {
        for (const auto& [name, id] : dict->entries()) eraseObject(id.handle());
    }
    // Looked up again because the calls above erase from the same map.
    it = objects_.find(handle);
    if (it == objects_.end()) return;
    if (recording()) recordWhole(*open_, handle, std::move(it->second));
    objects_.erase(handle);
}

// Reads a colour number from 1 to 255 or a name in any case: "red" gives 1, "007" gives 7, while
// "0" and "256" give nothing. BYLAYER and BYBLOCK can be given only by name.
std::optional<int> parseColor(const std::string& text) {
    static const std::pair<const char*, int> kNames[] = {{"RED", 1},
                                                         {"YELLOW", 2},
                                                         {"GREEN", 3},
                                                         {"CYAN", 4},
                                                         {"BLUE", 5},
                                                         {"MAGENTA", 6},
                                                         {"WHITE", 7},
                                                         {"BYLAYER", kColorByLayer},
                                                         {"BYBLOCK", kColorByBlock}};
    // A number (what programs mostly give), else a name.
    if (!text.empty() && text.size() <= 3 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // At most three digits get here, so the value stays below 1000 and cannot overflow. Longer
        // numbers fall through to the names and match none.
        int value = 0;
        for (char c : text) value = value * 10 + (c - '0');
        if (value < 1 || value > 255) return std::nullopt;
        return value;
    }
    for (const auto& [name, aci] : kNames)
        if (equalsNoCase(text, name)) return aci;
    return std::nullopt;
}

}  // namespace host
