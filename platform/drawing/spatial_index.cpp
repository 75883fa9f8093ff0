#include "spatial_index.h"

// Boost 1.74's geometry still includes a header Boost itself marks as
// deprecated; the message it prints says nothing about this code.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>
#include <chrono>
#include <cmath>
#include <deque>
#include <future>
#include <limits>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

namespace host {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {
using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using Value = std::pair<BBox, std::uint64_t>;

BBox toBox(const Box& b) { return BBox(BPoint(b.minX, b.minY), BPoint(b.maxX, b.maxY)); }

/// Whether what the entity draws stays inside its box (less the pen).
bool drawnInsideBox(const Entity& e) {
    return visitGeom(
        [](const auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, LwPolylineGeom>)
                return g.constantWidth == 0.0;
            else
                return std::is_same_v<G, LineGeom> || std::is_same_v<G, ArcGeom> ||
                       std::is_same_v<G, CircleGeom> || std::is_same_v<G, HatchGeom>;
        },
        e.geom);
}

using Tree = bgi::rtree<Value, bgi::rstar<16>>;

bool meets(const BBox& a, const BBox& b) {
    return !(a.max_corner().get<0>() < b.min_corner().get<0>() ||
             a.min_corner().get<0>() > b.max_corner().get<0>() ||
             a.max_corner().get<1>() < b.min_corner().get<1>() ||
             a.min_corner().get<1>() > b.max_corner().get<1>());
}

bool sameBox(const BBox& a, const BBox& b) {
    return a.min_corner().get<0>() == b.min_corner().get<0>() &&
           a.min_corner().get<1>() == b.min_corner().get<1>() &&
           a.max_corner().get<0>() == b.max_corner().get<0>() &&
           a.max_corner().get<1>() == b.max_corner().get<1>();
}

/// The box around both (either may be invalid: none).
Box unite(const Box& u, const Box& t) {
    if (!u.valid()) return t;
    if (!t.valid()) return u;
    return Box{std::min(u.minX, t.minX), std::min(u.minY, t.minY), std::max(u.maxX, t.maxX),
               std::max(u.maxY, t.maxY)};
}

Box widened(const Box& u, const BBox& b) {
    return unite(u, Box{b.min_corner().get<0>(), b.min_corner().get<1>(), b.max_corner().get<0>(),
                        b.max_corner().get<1>()});
}
}  // namespace

struct SpatialIndex::Impl {
    explicit Impl(const EntityList& list) : entities(list) {}
    const EntityList& entities;
    Tree tree;

    /// The tree being packed on a thread of its own, from the boxes as they
    /// were when it started (read by that thread and by searches here,
    /// changed by neither until the thread is done).
    struct Build {
        std::vector<Value> values;
        Box bounds;
        std::future<Tree> tree;
        /// The values by cells of a coarse grid over the bounds, made on the
        /// reading thread while the tree is packed: a search looks only in
        /// the cells its box meets. A value goes to the cell of its box's
        /// lower left corner when the box is no wider or taller than a
        /// cell, else among the wide ones, which every search looks through.
        double x0 = 0, y0 = 0, cell = 1;
        std::size_t columns = 0, rows = 0;
        std::vector<std::uint32_t> cellStart;      // columns * rows + 1 offsets into inCells
        std::vector<std::uint32_t> inCells, wide;  // positions in values

        void makeGrid();
        /// Each value whose box meets b.
        template <class F>
        void eachMeeting(const BBox& b, F&& f) const;
    };
    std::unique_ptr<Build> building;

    /// The boxes of the entities into values, the loose ones into loose;
    /// returns the box around them all.
    Box boxes(std::vector<Value>& values, std::vector<LooseEntry>& loose) const {
        values.reserve(entities.size());
        Box u;
        for (const auto& e : entities) {
            const Box b = entityBox(e);
            if (b.valid()) {
                values.emplace_back(toBox(b), e.handle);
                u = unite(u, b);
            }
            if (!b.valid() || !drawnInsideBox(e)) loose.push_back({e.handle, false});
        }
        return u;
    }

    /// While the tree is packed: the values that stand now, the changes
    /// queued since the thread started applied on top of its values, each
    /// that meets the box (every one with no box given).
    template <class F>
    void eachWhileBuilding(const BBox* box, F&& f) const {
        // Per handle, each box it was given or taken away with and how many
        // times more it is there now than when the thread started.
        struct Change {
            BBox box;
            int count;
        };
        std::unordered_map<std::uint64_t, std::vector<Change>> net;
        // Not a structured binding: the lambda below captures v, which
        // clang before 16 does not take from one (the fuzz build).
        for (const auto& change : pending) {
            const bool insert = change.first;
            const Value& v = change.second;
            auto& list = net[v.second];
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const Change& c) { return sameBox(c.box, v.first); });
            if (it == list.end()) it = list.insert(list.end(), Change{v.first, 0});
            it->count += insert ? 1 : -1;
        }
        const auto each = [&](const Value& v) {
            if (!net.empty())
                if (auto n = net.find(v.second); n != net.end()) {
                    auto it =
                        std::find_if(n->second.begin(), n->second.end(),
                                     [&](const Change& c) { return sameBox(c.box, v.first); });
                    if (it != n->second.end() && it->count < 0) {
                        ++it->count;  // taken away since
                        return;
                    }
                }
            f(v);
        };
        if (box)
            building->eachMeeting(*box, each);
        else
            for (const Value& v : building->values) each(v);
        for (const auto& [handle, list] : net)
            for (const Change& c : list)
                if (!box || meets(c.box, *box))
                    for (int k = 0; k < c.count; ++k) f(Value(c.box, handle));
    }

    /// How many values the tree holds, or will once packed.
    std::size_t treeSize() const { return building ? building->values.size() : tree.size(); }
    /// Changes not yet in the tree, oldest first: true inserts, false removes
    /// (in blocks: a long command adds them by the hundred thousand).
    std::deque<std::pair<bool, Value>> pending;
    bool pendingRemoves = false;
    Box pendingBounds;  // of the pending inserts
    /// The tree and the queue were let go: the tree is packed anew from
    /// the entities when next searched. Meanwhile pendingBounds holds the
    /// box around everything, while no entity has been taken away.
    bool letGo = false;
    bool letGoBoundsKnown = true;
    /// While let go: how many entities at the end of the list are not yet
    /// in pendingBounds and the loose list.
    std::size_t unboxed = 0;

    /// More changes wait than the tree holds: packing it anew later is
    /// faster than applying them.
    void letGoIfLong() {
        if (pending.size() <= treeSize() + 1024) return;
        if (building) {
            // Packed anew from the entities when next searched: the thread's
            // tree is not wanted (its values stay until it is done).
            if (!pendingRemoves) pendingBounds = unite(pendingBounds, building->bounds);
            building.reset();
        }
        if (pendingRemoves) {
            letGoBoundsKnown = false;
        } else if (!tree.empty()) {
            const BBox b = tree.bounds();
            Box& u = pendingBounds;
            u.minX = std::min(u.minX, b.min_corner().get<0>());
            u.minY = std::min(u.minY, b.min_corner().get<1>());
            u.maxX = std::max(u.maxX, b.max_corner().get<0>());
            u.maxY = std::max(u.maxY, b.max_corner().get<1>());
        }
        tree.clear();
        std::deque<std::pair<bool, Value>>().swap(pending);
        pendingRemoves = false;
        letGo = true;
    }

    void apply() {
        for (const auto& [insert, v] : pending) {
            if (insert)
                tree.insert(v);
            else
                tree.remove(v);
        }
        pending.clear();
        pending.shrink_to_fit();
        pendingRemoves = false;
        pendingBounds = Box{};
    }
};

void SpatialIndex::Impl::Build::makeGrid() {
    const std::size_t n = values.size();
    if (n == 0 || n >= std::numeric_limits<std::uint32_t>::max() || !bounds.valid()) return;
    const double w = bounds.maxX - bounds.minX, h = bounds.maxY - bounds.minY;
    // About four values a cell, at most 2^22 cells.
    const double cells = std::clamp(static_cast<double>(n) / 4, 1.0, 4194304.0);
    // Square cells, unless the bounds are so long and thin that the cells
    // would outnumber the values.
    cell = std::max(std::sqrt(std::max(w * h, 0.0) / cells), std::max(w, h) / cells);
    if (!(cell > 0) || !std::isfinite(cell)) return;  // every box on one point
    const auto count = [&](double extent) {
        return static_cast<std::size_t>(std::clamp(std::floor(extent / cell) + 1, 1.0, cells));
    };
    columns = count(w);
    rows = count(h);
    if (static_cast<double>(columns) * static_cast<double>(rows) > cells * 2) return;
    x0 = bounds.minX;
    y0 = bounds.minY;
    const auto cellOf = [&](const BBox& b) {
        const auto c =
            std::min(columns - 1, static_cast<std::size_t>((b.min_corner().get<0>() - x0) / cell));
        const auto r =
            std::min(rows - 1, static_cast<std::size_t>((b.min_corner().get<1>() - y0) / cell));
        return r * columns + c;
    };
    const auto small = [&](const BBox& b) {
        return b.max_corner().get<0>() - b.min_corner().get<0>() <= cell &&
               b.max_corner().get<1>() - b.min_corner().get<1>() <= cell;
    };
    cellStart.assign(columns * rows + 1, 0);
    for (const Value& v : values)
        if (small(v.first)) ++cellStart[cellOf(v.first) + 1];
    for (std::size_t i = 1; i < cellStart.size(); ++i) cellStart[i] += cellStart[i - 1];
    inCells.resize(cellStart.back());
    std::vector<std::uint32_t> next(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (small(values[i].first))
            inCells[next[cellOf(values[i].first)]++] = static_cast<std::uint32_t>(i);
        else
            wide.push_back(static_cast<std::uint32_t>(i));
    }
}

template <class F>
void SpatialIndex::Impl::Build::eachMeeting(const BBox& b, F&& f) const {
    if (cellStart.empty()) {
        for (const Value& v : values)
            if (meets(v.first, b)) f(v);
        return;
    }
    for (const std::uint32_t i : wide)
        if (meets(values[i].first, b)) f(values[i]);
    // A small box starts at most a cell before the search box does.
    const auto first = [&](double lo, double origin, std::size_t n) {
        const double k = std::floor((lo - origin) / cell) - 1;
        return static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(n - 1)));
    };
    const auto last = [&](double hi, double origin, std::size_t n) {
        const double k = std::floor((hi - origin) / cell);
        return static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(n - 1)));
    };
    const double bx0 = b.min_corner().get<0>(), by0 = b.min_corner().get<1>();
    const double bx1 = b.max_corner().get<0>(), by1 = b.max_corner().get<1>();
    if (bx1 < x0 - cell || by1 < y0 - cell || !(bx1 >= bx0) || !(by1 >= by0)) return;
    const std::size_t c0 = first(bx0, x0, columns), c1 = last(bx1, x0, columns);
    const std::size_t r0 = first(by0, y0, rows), r1 = last(by1, y0, rows);
    for (std::size_t r = r0; r <= r1; ++r)
        for (std::size_t at = cellStart[r * columns + c0]; at < cellStart[r * columns + c1 + 1];
             ++at)
            if (meets(values[inCells[at]].first, b)) f(values[inCells[at]]);
}

SpatialIndex::SpatialIndex(const EntityList& entities) : impl_(std::make_unique<Impl>(entities)) {
    load();
}

SpatialIndex::SpatialIndex(const EntityList& entities, InBackground)
    : impl_(std::make_unique<Impl>(entities)) {
    auto build = std::make_unique<Impl::Build>();
    build->bounds = impl_->boxes(build->values, loose_);
    const std::vector<Value>* values = &build->values;
    try {
        // The range constructor packs the tree (far faster than one by one).
        build->tree = std::async(std::launch::async,
                                 [values] { return Tree(values->begin(), values->end()); });
        build->makeGrid();  // beside the thread, which only reads the values too
    } catch (const std::system_error&) {
        // No thread to be had: packed here.
        impl_->tree = Tree(build->values.begin(), build->values.end());
        return;
    }
    impl_->building = std::move(build);
}

// A future of std::async waits for its thread as it goes.
SpatialIndex::~SpatialIndex() = default;

bool SpatialIndex::adoptBuilt(bool wait) const {
    Impl& m = *impl_;
    if (!m.building) return true;
    if (!wait && m.building->tree.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    m.tree = m.building->tree.get();
    m.building.reset();
    return true;
}

void SpatialIndex::load() const {
    Impl& m = *impl_;
    m.building.reset();
    std::vector<Value> values;
    loose_.clear();
    takenAway_ = 0;
    m.boxes(values, loose_);
    // The range constructor packs the tree (far faster than one by one).
    m.tree = Tree(values.begin(), values.end());
    std::deque<std::pair<bool, Value>>().swap(m.pending);
    m.pendingRemoves = false;
    m.pendingBounds = Box{};
    m.letGo = false;
    m.letGoBoundsKnown = true;
    m.unboxed = 0;
}

void SpatialIndex::ready() const {
    if (impl_->letGo) {
        load();
    } else {
        adoptBuilt(true);
        impl_->apply();
    }
}

void SpatialIndex::appended() {
    if (impl_->letGo)
        ++impl_->unboxed;
    else
        insert(impl_->entities.back());
}

void SpatialIndex::catchUp() const {
    Impl& m = *impl_;
    if (m.unboxed == 0) return;
    const std::size_t n = m.unboxed;
    m.unboxed = 0;
    for (std::size_t i = m.entities.size() - n; i < m.entities.size(); ++i) add(m.entities[i]);
}

void SpatialIndex::insert(const Entity& e) { add(e); }

void SpatialIndex::add(const Entity& e) const {
    const Box b = entityBox(e);
    if (!b.valid() || !drawnInsideBox(e)) loose_.push_back({e.handle, false});
    if (!b.valid()) return;
    Box& u = impl_->pendingBounds;
    if (!u.valid()) {
        u = b;
    } else {
        u.minX = std::min(u.minX, b.minX);
        u.minY = std::min(u.minY, b.minY);
        u.maxX = std::max(u.maxX, b.maxX);
        u.maxY = std::max(u.maxY, b.maxY);
    }
    if (impl_->letGo) return;
    impl_->pending.emplace_back(true, Value(toBox(b), e.handle));
    impl_->letGoIfLong();
}

void SpatialIndex::remove(const Entity& e) {
    const Box b = entityBox(e);
    loose_.push_back({e.handle, true});
    if (++takenAway_ > loose_.size() / 2 + 1024) settleLoose();
    if (!b.valid()) return;
    if (impl_->letGo) {
        impl_->letGoBoundsKnown = false;  // the box may shrink
        return;
    }
    impl_->pending.emplace_back(false, Value(toBox(b), e.handle));
    impl_->pendingRemoves = true;
    impl_->letGoIfLong();
}

void SpatialIndex::query(const Box& box, std::vector<std::uint64_t>& out) const {
    if (!box.valid()) return;
    if (!impl_->letGo && !adoptBuilt(false)) {
        const BBox b = toBox(box);
        impl_->eachWhileBuilding(&b, [&](const Value& v) { out.push_back(v.second); });
        return;
    }
    ready();
    impl_->tree.query(
        bgi::intersects(toBox(box)),
        boost::make_function_output_iterator([&](const Value& v) { out.push_back(v.second); }));
}

void SpatialIndex::settleLoose() const {
    if (takenAway_ == 0) return;
    // The last entry of each handle says whether it is loose now.
    std::stable_sort(loose_.begin(), loose_.end(),
                     [](const LooseEntry& a, const LooseEntry& b) { return a.handle < b.handle; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < loose_.size(); ++i) {
        const bool last = i + 1 == loose_.size() || loose_[i + 1].handle != loose_[i].handle;
        if (last && !loose_[i].takenAway) loose_[kept++] = loose_[i];
    }
    loose_.resize(kept);
    takenAway_ = 0;
}

void SpatialIndex::loose(std::vector<std::uint64_t>& out) const {
    catchUp();
    settleLoose();
    for (const auto& entry : loose_) out.push_back(entry.handle);
}

Box SpatialIndex::bounds() const {
    if (impl_->letGo) {
        catchUp();
        if (impl_->letGoBoundsKnown) return impl_->pendingBounds;
        load();
    }
    if (!adoptBuilt(false)) {
        // Inserts only widen the box; with removes it is measured anew.
        if (!impl_->pendingRemoves) return unite(impl_->pendingBounds, impl_->building->bounds);
        Box r;
        impl_->eachWhileBuilding(nullptr, [&](const Value& v) { r = widened(r, v.first); });
        return r;
    }
    // Inserts only widen the box; a remove may shrink it, so it is applied.
    if (impl_->pendingRemoves) impl_->apply();
    Box r = impl_->pendingBounds;
    if (impl_->tree.empty()) return r;
    const BBox b = impl_->tree.bounds();
    const Box t{b.min_corner().get<0>(), b.min_corner().get<1>(), b.max_corner().get<0>(),
                b.max_corner().get<1>()};
    if (!r.valid()) return t;
    return Box{std::min(r.minX, t.minX), std::min(r.minY, t.minY), std::max(r.maxX, t.maxX),
               std::max(r.maxY, t.maxY)};
}

std::size_t SpatialIndex::size() const {
    if (!impl_->letGo && !adoptBuilt(false)) {
        std::size_t n = 0;
        impl_->eachWhileBuilding(nullptr, [&](const Value&) { ++n; });
        return n;
    }
    ready();
    return impl_->tree.size();
}

}  // namespace host
