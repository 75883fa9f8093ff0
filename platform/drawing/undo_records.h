// The records of the drawing's transaction log. Each record holds the
// other state of what it changed; applying it swaps that state with the
// drawing's, so the same step undoes and redoes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "acdrawing/drawing.h"

namespace host {

/// Entities appended at [first, first + count); when undone they wait in
/// stash.
struct EntitiesAppended {
    std::size_t first = 0;
    std::size_t count = 0;
    std::vector<Entity> stash;
    bool present = true;
};
/// Entities taken from the given positions (ascending, as they stood
/// before); while removed they wait in stash.
struct EntitiesRemoved {
    std::vector<std::size_t> indices;
    std::vector<Entity> stash;
    bool removed = true;
};
/// Entities changed in place: the other values at their positions.
struct EntitiesSwapped {
    std::vector<std::pair<std::size_t, Entity>> items;
};
/// A table entry (layer, linetype, block) replaced: its other value.
template <class T>
struct TableSwap {
    std::size_t index = 0;
    T other;
};
/// A table entry appended at index; while undone it waits in stash.
template <class T>
struct TableAdd {
    std::size_t index = 0;
    T stash;
    bool present = true;
};
struct CurrentLayerSwap {
    std::string other;
};
struct CurrentColorSwap {
    int other = 0;
};
struct HeaderSwap {
    std::string name;
    std::optional<VarValue> other;
};
/// Dictionaries, groups, xrecords: the other object under each handle
/// (null: none), in the order they were recorded. Objects recorded one after
/// another share a record (a route's material list adds its groups by the
/// thousand).
struct ObjectSwap {
    std::vector<std::pair<std::uint64_t, std::unique_ptr<AcDbObject>>> items;
};
struct ViewSwap {
    std::optional<View> other;
};

struct UndoRecord {
    std::variant<EntitiesAppended, EntitiesRemoved, EntitiesSwapped, TableSwap<Layer>,
                 TableAdd<Layer>, TableSwap<Linetype>, TableAdd<Linetype>, TableSwap<Block>,
                 TableAdd<Block>, TableSwap<KeptRecord>, TableAdd<KeptRecord>, CurrentLayerSwap,
                 CurrentColorSwap, HeaderSwap, ObjectSwap, ViewSwap>
        change;
};

/// One undo step: what one command typed at the prompt changed.
struct UndoGroup {
    std::string name;
    bool mark = false;
    std::uint64_t handlesBefore = 0;
    std::uint64_t handlesAfter = 0;
    /// In blocks: a command that draws a long route makes its records by the
    /// hundred thousand, which a doubling array would copy again and again.
    std::deque<UndoRecord> records;
    /// While the command runs: the objects a record already holds the
    /// state of (as it was before, or as absent). Undo swaps whole objects
    /// back, so the first record of an object is all its undo needs; the
    /// ones after would only copy it again (a dictionary opened for every
    /// group a command adds to it).
    std::unordered_set<std::uint64_t> objectsRecorded;
    /// Likewise the current layer and colour: the first record holds what
    /// they were before the command, which is all undoing needs (a command
    /// that sets the colour for each piece it draws would otherwise split
    /// its run of added entities into a record each).
    bool layerRecorded = false;
    bool colorRecorded = false;
};

}  // namespace host
