// Pick-first selection: objects chosen at the Command prompt before a
// command, by a pick or a window; Esc clears them, Delete erases them.
#include <algorithm>
#include <unordered_set>

#include "acdrawing/entity_geom.h"
#include "achost/host.h"
#include "modify_commands.h"
#include "text_util.h"

namespace host {

void Host::pickAtCommandPrompt(const ads_point& p) {
    if (gripEdit(p)) return;
    Drawing& d = *drawing_;
    std::vector<std::uint64_t> found;
    if (const auto picked = pickEntity(p, pickBoxUnits(*this))) {
        found.push_back(picked);
    } else {
        // In the empty: the first corner of a window, left to right a
        // window, right to left a crossing.
        CommandInput in(*this, std::span<const CommandArg>(), true);
        const CommandInput::Value c2 =
            in.corner("Specify opposite corner: ", p, Awaiting::WindowOrCrossing, false);
        if (c2.kind != CommandInput::Value::Point) return;
        const bool crossing = c2.point.x < p.x;
        const Box box{std::min(p.x, c2.point.x), std::min(p.y, c2.point.y),
                      std::max(p.x, c2.point.x), std::max(p.y, c2.point.y)};
        for (const auto h : d.entitiesNear(box.minX, box.minY, box.maxX, box.maxY)) {
            const Entity* e = d.findEntity(h);
            if (e && (crossing ? entityTouchesBox(*e, box) : box.contains(entityBox(*e))))
                found.push_back(h);
        }
        std::sort(found.begin(), found.end(), [&](std::uint64_t x, std::uint64_t y) {
            return d.entityIndex(x) < d.entityIndex(y);
        });
    }
    std::unordered_set<std::uint64_t> have(pickFirst_.begin(), pickFirst_.end());
    std::size_t locked = 0;
    for (auto h : found) {
        const Entity* e = d.findEntity(h);
        if (!e) continue;
        if (!editable(d, *e)) {
            ++locked;
            continue;
        }
        if (have.insert(h).second) pickFirst_.push_back(h);
    }
    setHighlighted(pickFirst_);
    if (locked)
        message(std::to_string(locked) + (locked == 1 ? " was" : " were") + " on a locked layer.");
}

bool Host::commandPromptWord(const std::string& line) {
    if (isEsc(line)) {
        pickFirst_.clear();
        setHighlighted({});
        return true;
    }
    if (equalsNoCase(line, "<Delete>") || equalsNoCase(line, "<Del>")) {
        if (!pickFirst_.empty()) runCommandLine("ERASE");
        return true;
    }
    // A point at the Command prompt picks ("pick x,y" as a click, or x,y).
    const bool picked = line.rfind("pick ", 0) == 0;
    const auto p = parsePoint(picked ? line.substr(5) : line);
    if (!p) return false;
    pickAtCommandPrompt(*p);
    return true;
}

}  // namespace host
