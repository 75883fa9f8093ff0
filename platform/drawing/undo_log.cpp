// The drawing's transaction log: recording, undo and redo.
#include <algorithm>

#include "acdrawing/drawing.h"
#include "spatial_index.h"
#include "undo_records.h"

namespace host {

namespace {

template <class T>
void swapEntry(std::vector<T>& table, TableSwap<T>& r) {
    if (r.index < table.size()) std::swap(table[r.index], r.other);
}

template <class T>
void toggleAdd(std::vector<T>& table, TableAdd<T>& r) {
    if (r.present) {
        if (r.index >= table.size()) return;
        r.stash = std::move(table[r.index]);
        table.erase(table.begin() + static_cast<std::ptrdiff_t>(r.index));
    } else {
        table.insert(table.begin() + static_cast<std::ptrdiff_t>(std::min(r.index, table.size())),
                     std::move(r.stash));
    }
    r.present = !r.present;
}

std::size_t entityBytes(const Entity& e) {
    std::size_t n = sizeof(Entity) + e.extras.heldBytes();
    auto str = [](const std::string& s) { return s.capacity() > 15 ? s.capacity() : 0; };
    n += str(e.layer) + str(e.linetype);
    if (const auto* p = std::get_if<LwPolylineGeom>(&e.geom))
        n += p->vertices.capacity() * sizeof(PolyVertex);
    else if (const auto* h = geomIf<HatchGeom>(e.geom))
        for (const auto& l : h->loops) n += l.capacity() * sizeof(HatchEdge);
    else if (const auto* t = geomIf<TextGeom>(e.geom))
        n += str(t->text);
    return n;
}

}  // namespace

bool Drawing::recording() {
    if (replaying_) return false;
    if (commandDepth_ > 0 && open_) return true;
    // A change outside any command cannot be undone, and the steps before
    // it can no longer be undone in order.
    if (!done_.empty() || !redo_.empty()) clearUndo();
    return false;
}

bool Drawing::commandChanged() const { return open_ && !open_->records.empty(); }

void Drawing::record(UndoRecord r) {
    if (open_) open_->records.push_back(std::move(r));
}

void Drawing::clearUndo() {
    done_.clear();
    steps_ = 0;
    redo_.clear();
    undoing_.clear();
}

void Drawing::beginCommand(const std::string& name) {
    if (commandDepth_++ > 0) return;
    open_ = std::make_unique<UndoGroup>();
    open_->name = name;
    open_->handlesBefore = nextHandle_;
}

void Drawing::endCommand() {
    if (commandDepth_ == 0) return;
    if (--commandDepth_ > 0) return;
    std::unique_ptr<UndoGroup> g = std::move(open_);
    if (!g || g->records.empty()) return;  // nothing changed: no step
    g->objectsRecorded = {};
    g->handlesAfter = nextHandle_;
    done_.push_back(std::move(g));
    ++steps_;
    redo_.clear();
    dropOldSteps();
}

void Drawing::dropOldSteps() {
    while (steps_ > undoLimit_ && !done_.empty()) {
        if (!done_.front()->mark) --steps_;
        done_.pop_front();
    }
}

void Drawing::setUndoLimit(std::size_t steps) {
    undoLimit_ = steps;
    dropOldSteps();
}

std::size_t Drawing::undoSteps() const { return steps_; }

void Drawing::apply(UndoGroup& g, bool forward) {
    replaying_ = true;
    // Table records may come and go, and change their names.
    layerNames_.forget();
    linetypeNames_.forget();
    blockNames_.forget();
    keptNames_.forget();
    if (index_) index_->catchUp();  // before entities move out of the list
    if (forward) {
        for (auto& rec : g.records) applyRecord(rec, forward);
        nextHandle_ = g.handlesAfter;
    } else {
        for (auto it = g.records.rbegin(); it != g.records.rend(); ++it) applyRecord(*it, forward);
        nextHandle_ = g.handlesBefore;
    }
    replaying_ = false;
}

// One record of a step undone or redone: each record swaps what it holds
// with what the drawing has, so the same call serves both ways.
void Drawing::applyRecord(UndoRecord& rec, bool forward) {
    std::visit(
        [&](auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, EntitiesAppended>) {
                toggleAppended(r);
            } else if constexpr (std::is_same_v<R, EntitiesRemoved>) {
                if (r.removed)
                    insertAt(r.indices, r.stash);
                else
                    removeAt(r.indices, r.stash);
                r.removed = !r.removed;
            } else if constexpr (std::is_same_v<R, EntitiesSwapped>) {
                swapEntities(r);
            } else if constexpr (std::is_same_v<R, TableSwap<Layer>>) {
                swapEntry(layers_, r);
            } else if constexpr (std::is_same_v<R, TableAdd<Layer>>) {
                toggleAdd(layers_, r);
            } else if constexpr (std::is_same_v<R, TableSwap<Linetype>>) {
                swapEntry(linetypes_, r);
            } else if constexpr (std::is_same_v<R, TableAdd<Linetype>>) {
                toggleAdd(linetypes_, r);
            } else if constexpr (std::is_same_v<R, TableSwap<Block>>) {
                swapEntry(blocks_, r);
            } else if constexpr (std::is_same_v<R, TableAdd<Block>>) {
                toggleAdd(blocks_, r);
            } else if constexpr (std::is_same_v<R, TableSwap<KeptRecord>>) {
                swapEntry(keptRecords_, r);
            } else if constexpr (std::is_same_v<R, TableAdd<KeptRecord>>) {
                toggleAdd(keptRecords_, r);
            } else if constexpr (std::is_same_v<R, CurrentLayerSwap>) {
                std::swap(currentLayer_, r.other);
            } else if constexpr (std::is_same_v<R, CurrentColorSwap>) {
                std::swap(currentColor_, r.other);
            } else if constexpr (std::is_same_v<R, HeaderSwap>) {
                swapHeader(r);
            } else if constexpr (std::is_same_v<R, ObjectSwap>) {
                // An object may be recorded twice (changed, then erased):
                // its records are undone last first.
                const auto swapOne = [&](auto& item) {
                    auto& [handle, other] = item;
                    auto& slot = objects_[handle];
                    std::swap(slot, other);
                    if (!slot) objects_.erase(handle);
                };
                if (forward)
                    std::for_each(r.items.begin(), r.items.end(), swapOne);
                else
                    std::for_each(r.items.rbegin(), r.items.rend(), swapOne);
            } else if constexpr (std::is_same_v<R, ViewSwap>) {
                std::swap(view_, r.other);
            }
        },
        rec.change);
}

// Appended entities taken off the end of the list, or put back there.
void Drawing::toggleAppended(EntitiesAppended& r) {
    if (r.present) {
        const std::size_t first = std::min(r.first, entities_.size());
        r.stash.assign(
            std::make_move_iterator(entities_.begin() + static_cast<std::ptrdiff_t>(first)),
            std::make_move_iterator(entities_.end()));
        if (index_)
            for (const auto& e : r.stash) index_->remove(e);
        // The handles' positions of those gone go stale,
        // which lookups see.
        entities_.resize(first);
    } else {
        for (auto& e : r.stash) {
            if (index_) index_->insert(e);
            entities_.push_back(std::move(e));
            if (positionsValid_) notePosition(entities_.back().handle, entities_.size() - 1);
        }
        r.stash.clear();
    }
    r.present = !r.present;
}

// Changed entities and their other state traded in place.
void Drawing::swapEntities(EntitiesSwapped& r) {
    for (auto& [i, other] : r.items) {
        if (i >= entities_.size()) continue;
        if (index_) {
            index_->remove(entities_[i]);
            index_->insert(other);
        }
        // The same entity before and after keeps its place:
        // positions by handle stay good.
        if (entities_[i].handle != other.handle) positionsValid_ = false;
        std::swap(entities_[i], other);
        if (positionsValid_) notePosition(entities_[i].handle, i);
    }
}

// A header variable and its other value (none: not set) traded.
void Drawing::swapHeader(HeaderSwap& r) {
    auto it = header_.find(r.name);
    std::optional<VarValue> now;
    if (it != header_.end()) now = std::move(it->second);
    if (r.other)
        header_[r.name] = std::move(*r.other);
    else if (it != header_.end())
        header_.erase(it);
    r.other = std::move(now);
}

void Drawing::beginUndoCommand() {
    inUndoCommand_ = true;
    undoing_.clear();
}

void Drawing::endUndoCommand() {
    inUndoCommand_ = false;
    if (!undoing_.empty()) redo_.push_back(std::move(undoing_));
    undoing_.clear();
}

bool Drawing::undoStep() {
    // Steps are undone only between commands: the open one's records count
    // on what came before it.
    if (open_ && !open_->records.empty()) return false;
    const bool own = !inUndoCommand_;
    if (own) beginUndoCommand();
    while (!done_.empty() && done_.back()->mark) done_.pop_back();
    bool undone = false;
    if (!done_.empty()) {
        std::unique_ptr<UndoGroup> g = std::move(done_.back());
        done_.pop_back();
        --steps_;
        apply(*g, false);
        undoing_.push_back(std::move(g));
        undone = true;
    }
    if (own) endUndoCommand();
    return undone;
}

void Drawing::undoMark() {
    auto g = std::make_unique<UndoGroup>();
    g->name = "Mark";
    g->mark = true;
    done_.push_back(std::move(g));
}

bool Drawing::undoBack(int& steps) {
    steps = 0;
    if (open_ && !open_->records.empty()) return false;
    const bool own = !inUndoCommand_;
    if (own) beginUndoCommand();
    bool marked = false;
    while (!done_.empty()) {
        if (done_.back()->mark) {
            done_.pop_back();
            marked = true;
            break;
        }
        std::unique_ptr<UndoGroup> g = std::move(done_.back());
        done_.pop_back();
        --steps_;
        apply(*g, false);
        undoing_.push_back(std::move(g));
        ++steps;
    }
    if (own) endUndoCommand();
    return marked;
}

bool Drawing::redo() {
    if (redo_.empty() || (open_ && !open_->records.empty())) return false;
    auto groups = std::move(redo_.back());
    redo_.pop_back();
    // Undone last, so redone first.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        apply(**it, true);
        done_.push_back(std::move(*it));
        ++steps_;
    }
    dropOldSteps();
    return true;
}

std::size_t Drawing::undoMemory() const {
    std::size_t n = 0;
    auto group = [&](const UndoGroup& g) {
        n += sizeof(UndoGroup) + g.records.size() * sizeof(UndoRecord);
        for (const auto& rec : g.records)
            std::visit(
                [&](const auto& r) {
                    using R = std::decay_t<decltype(r)>;
                    if constexpr (std::is_same_v<R, EntitiesAppended>) {
                        for (const auto& e : r.stash) n += entityBytes(e);
                    } else if constexpr (std::is_same_v<R, EntitiesRemoved>) {
                        n += r.indices.capacity() * sizeof(std::size_t);
                        for (const auto& e : r.stash) n += entityBytes(e);
                    } else if constexpr (std::is_same_v<R, EntitiesSwapped>) {
                        for (const auto& [i, e] : r.items) n += sizeof(i) + entityBytes(e);
                    } else if constexpr (std::is_same_v<R, TableSwap<Block>> ||
                                         std::is_same_v<R, TableAdd<Block>>) {
                        const Block& b = [&]() -> const Block& {
                            if constexpr (std::is_same_v<R, TableSwap<Block>>)
                                return r.other;
                            else
                                return r.stash;
                        }();
                        for (const auto& e : b.entities) n += entityBytes(e);
                    } else if constexpr (std::is_same_v<R, ObjectSwap>) {
                        n += r.items.capacity() * sizeof(r.items.front());
                    }
                },
                rec.change);
    };
    for (const auto& g : done_) group(*g);
    for (const auto& gs : redo_)
        for (const auto& g : gs) group(*g);
    return n;
}

}  // namespace host
