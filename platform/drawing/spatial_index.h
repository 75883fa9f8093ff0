// An R-tree over the boxes of a drawing's entities, shared by picking,
// selection windows and object snap. Changes are queued and applied, in
// order, when the tree is next searched: a drawing that grows while only its
// extents are asked for (a long route drawn by a program) never pays for
// inserting into the tree one entity at a time, and the tree ends as it
// would have with every change applied at once. Once more changes wait than
// the tree holds, the tree and the queue are let go and the tree is packed
// again from the entities when next searched (faster than applying them,
// and a long route's queue is not kept at all).
//
// After a file is read the tree may be packed on a thread of its own, from
// the entities' boxes taken on the reading thread: searches meanwhile look
// through the boxes in the cells of a coarse grid their box meets (made on
// the reading thread beside the packing, about four boxes a cell) and
// through the boxes too large for a cell, with the changes made since
// applied on top, and the tree is taken in by the first search after the
// thread is done. Only the index's own copy of the boxes is shared with
// that thread, and only read by either.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "acdrawing/entity_geom.h"

namespace host {

class SpatialIndex {
public:
    /// Bulk-loads the index from all entities; the list is read again
    /// whenever the tree is packed anew, so it must outlive the index.
    explicit SpatialIndex(const EntityList& entities);
    /// As above, the tree packed on a thread of its own (see above).
    struct InBackground {};
    SpatialIndex(const EntityList& entities, InBackground);
    /// Waits for the thread packing the tree, if one is still at it.
    ~SpatialIndex();
    SpatialIndex(const SpatialIndex&) = delete;
    SpatialIndex& operator=(const SpatialIndex&) = delete;

    void insert(const Entity& e);
    /// The list's last entity is new. While the tree is let go its box is
    /// taken only when the bounds or the loose entities are next asked for
    /// (a route that never searches never boxes what it draws).
    void appended();
    /// Takes in the entities appended and not yet boxed. The drawing calls
    /// it before the list changes in any other way (the index counts them
    /// from its end), so before insert() and remove() too.
    void catchUp() const;
    void remove(const Entity& e);
    /// Handles of the entities whose boxes meet the box.
    void query(const Box& box, std::vector<std::uint64_t>& out) const;
    /// Handles of the entities whose pictures may reach beyond their boxes
    /// (texts, inserts, kinds kept as group codes, wide polylines) or that
    /// have no box: a view draws these whatever query() finds.
    void loose(std::vector<std::uint64_t>& out) const;
    /// The box around everything; invalid when empty.
    Box bounds() const;
    std::size_t size() const;

private:
    /// Takes the entity's box into the tree's queue or, while the tree is
    /// let go, into the bounds; notes it if it is loose.
    void add(const Entity& e) const;
    /// Brings loose_ to one entry for each handle loose now.
    void settleLoose() const;
    /// Packs the tree and lists the loose entities from the entities.
    void load() const;
    /// Takes in the tree packed on the thread when it is done (or, with
    /// wait, when it will be); false while it is still being packed.
    bool adoptBuilt(bool wait) const;
    /// The tree ready to search: packed anew if it was let go, else with
    /// the queued changes applied.
    void ready() const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    /// Loose entities' handles as they were added and every handle taken
    /// away since, in order (an entity moved is taken away and added
    /// again): a long route adds them by the ten thousand, which a hash set
    /// would hold in a node each.
    struct LooseEntry {
        std::uint64_t handle;
        bool takenAway;
    };
    mutable std::vector<LooseEntry> loose_;
    mutable std::size_t takenAway_ = 0;
};

}  // namespace host
