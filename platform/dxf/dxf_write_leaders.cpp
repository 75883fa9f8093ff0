// Leaders and their notes in a file: a LEADER names the MTEXT, TOLERANCE
// or INSERT it annotates (340) under the handle the note is written with,
// and the note names its leader among its reactors; a note that is not
// written (erased, or left out) is named by no leader.
#include "acdrawing/annotation_links.h"
#include "dxf_writer.h"

namespace host::dxfw {

namespace {

/// Whether a leader can name e as its note.
bool canBeNote(const Entity& e) {
    if (holds<InsertGeom>(e.geom)) return true;
    const auto* k = geomIf<KeptGeom>(e.geom);
    return k && (k->kind == "MTEXT" || k->kind == "TOLERANCE");
}

const KeptGeom* leaderOf(const Entity& e) {
    const auto* k = geomIf<KeptGeom>(e.geom);
    return k && k->kind == "LEADER" ? k : nullptr;
}

}  // namespace

void Writer::linkLeaderNotes() {
    const auto& all = d_.entities();
    std::vector<std::size_t> leaders;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (const KeptGeom* k = leaderOf(all[i]); k && leaderNoteHandle(*k) != 0)
            leaders.push_back(i);
    for (std::size_t i : leaders) {
        const std::size_t j = d_.entityIndex(leaderNoteHandle(*leaderOf(all[i])));
        if (j == Drawing::npos || !storable(all[i]) || !storable(all[j]) || !canBeNote(all[j]))
            continue;
        own_->noteOf.emplace(plan_.modelHandles[i], plan_.modelHandles[j]);
        own_->reactorOf.emplace(plan_.modelHandles[j], plan_.modelHandles[i]);
    }
    if (plan_.paperBlock) linkLeaderNotesIn(plan_.paperBlock->entities, plan_.paperHandles);
    for (const auto& b : plan_.blocks)
        if (b.block) linkLeaderNotesIn(b.block->entities, b.entityHandles);
}

void Writer::linkLeaderNotesIn(const std::vector<Entity>& list,
                               const std::vector<std::uint64_t>& written) {
    if (std::none_of(list.begin(), list.end(), [](const Entity& e) { return leaderOf(e); })) return;
    std::unordered_map<std::uint64_t, std::size_t> at;
    for (std::size_t i = 0; i < list.size(); ++i) at.emplace(list[i].handle, i);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const KeptGeom* k = leaderOf(list[i]);
        const auto note = k ? at.find(leaderNoteHandle(*k)) : at.end();
        if (note == at.end() || !storable(list[i]) || !storable(list[note->second]) ||
            !canBeNote(list[note->second]))
            continue;
        own_->noteOf.emplace(written[i], written[note->second]);
        own_->reactorOf.emplace(written[note->second], written[i]);
    }
}

void Writer::leaderPairs(const KeptGeom& g) {
    const auto note = noteOf_.find(handle_);
    const bool linked = note != noteOf_.end();
    // A note named but not written: the leader annotates nothing.
    const bool dropped = !linked && leaderNoteHandle(g) != 0;
    for (const auto& p : g.pairs) {
        if (p.code == 0) break;
        if (p.code == 340) {
            if (linked) out_.handleCode(340, note->second);
        } else if (p.code == 73 && dropped) {
            out_.dxfInt(73, static_cast<int>(LeaderNote::None));
        } else {
            keptPair(p);
        }
    }
}

}  // namespace host::dxfw
