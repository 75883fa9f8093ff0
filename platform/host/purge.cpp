// PURGE (-PURGE): deletes unused layers, by name or wildcard. A layer that
// is still needed stays, and a layer named on its own says why.
#include <fnmatch.h>

#include <unordered_set>

#include "achost/properties.h"
#include "modify_commands.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;

/// The names of the layers something is on, in capitals: objects of the
/// drawing and of every block, the attributes of inserts, and the pieces a
/// kept kind holds behind its own code 0 (a polyline's vertices).
std::unordered_set<std::string> layersInUse(const Drawing& d) {
    std::unordered_set<std::string> used;
    const Name* last = nullptr;
    auto note = [&](const Entity& e) {
        if (last == nullptr || !(e.layer == *last)) used.insert(toUpperAscii(e.layer.str()));
        last = &e.layer;
        if (const auto* i = geomIf<InsertGeom>(e.geom))
            for (const auto& a : i->attribs) used.insert(toUpperAscii(a.layer));
        if (const auto* k = geomIf<KeptGeom>(e.geom)) {
            bool inner = false;
            for (const auto& p : k->pairs) {
                inner = inner || p.code == 0;
                if (inner && p.code == 8) used.insert(toUpperAscii(p.value));
            }
        }
    };
    for (const auto& e : d.entities()) note(e);
    for (const auto& b : d.blocks())
        for (const auto& e : b.entities) note(e);
    return used;
}

std::string refusal(const Drawing& d, const Layer& l, const std::unordered_set<std::string>& used) {
    const std::string q = "Layer \"" + l.name + "\" cannot be deleted";
    if (equalsNoCase(l.name, "0") || equalsNoCase(l.name, "DEFPOINTS")) return q + ".";
    if (equalsNoCase(l.name, d.currentLayer())) return q + ": it is the current layer.";
    if (l.name.find('|') != std::string::npos) return q + ": it belongs to an external reference.";
    if (used.count(toUpperAscii(l.name))) return q + ": objects are on it.";
    return {};
}

/// Whether a layer's name fits a typed name or wildcard (*, ?), case aside.
bool fits(const std::string& pattern, const std::string& name) {
    return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

bool hasWildcard(const std::string& s) { return s.find_first_of("*?[") != std::string::npos; }

/// The layers the list names, in table order: a layer by its name (case
/// aside), else those a wildcard fits; a plain name that is no layer is
/// said. several: the list may name more than one.
std::vector<std::string> namedLayers(Host& h, const std::string& list, bool& several) {
    std::vector<std::string> patterns;
    for (std::size_t from = 0; from <= list.size();) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        std::string part = trim(list.substr(from, comma - from));
        if (!part.empty()) patterns.push_back(std::move(part));
        from = comma + 1;
    }
    const Drawing& d = h.drawing();
    several = patterns.size() > 1;
    std::vector<std::string> out;
    for (const auto& l : d.layers())
        for (const auto& p : patterns) {
            // "[A]" may be a layer's own name as well as a wildcard.
            const bool named = d.findLayer(p) != nullptr;
            if (named ? equalsNoCase(p, l.name) : fits(p, l.name)) {
                out.push_back(l.name);
                break;
            }
        }
    for (const auto& p : patterns) {
        if (d.findLayer(p)) continue;
        if (hasWildcard(p))
            several = true;
        else
            h.message("No layer named \"" + p + "\" was found.");
    }
    return out;
}

/// Yes or No (def when Enter); nullopt when cancelled.
std::optional<bool> askYesNo(Host& h, CommandInput& in, const std::string& prompt, bool def) {
    for (;;) {
        const V v = in.text(prompt);
        if (v.kind == V::Cancel) return std::nullopt;
        if (v.kind == V::Enter || trim(v.text).empty()) return def;
        const std::string k = matchKeyword(trim(v.text), {"Yes", "No"});
        if (!k.empty()) return k == "Yes";
        h.message("Invalid option keyword.");
        if (in.lastQueued()) return std::nullopt;
        h.rejectLine(v.text, "Yes or No", "");
    }
}

int purgeLayers(Host& h, CommandInput& in) {
    const V names = in.text("Enter name(s) to purge <*>: ");
    if (names.kind == V::Cancel) return RTCAN;
    const std::string list = names.kind == V::Text && !trim(names.text).empty() ? names.text : "*";
    const auto verify = askYesNo(h, in, "Verify each name to be purged? [Yes/No] <Y>: ", true);
    if (!verify) return RTCAN;
    Drawing& d = h.drawing();
    const auto used = layersInUse(d);
    bool several = false;
    int deleted = 0;
    for (const auto& name : namedLayers(h, list, several)) {
        const Layer* l = d.findLayer(name);
        const std::string why = l ? refusal(d, *l, used) : std::string();
        if (!why.empty()) {
            // A wildcard passes over what is in use, as purging does.
            if (!several) h.message(why);
            continue;
        }
        if (*verify) {
            const auto yes = askYesNo(h, in, "Purge layer \"" + name + "\"? [Yes/No] <N>: ", false);
            if (!yes) return RTCAN;
            if (!*yes) continue;
        }
        h.message("Deleting layer \"" + name + "\".");
        d.removeLayer(name);
        ++deleted;
    }
    if (deleted == 0)
        h.message("No unreferenced layers found.");
    else
        h.message(std::to_string(deleted) + (deleted == 1 ? " layer" : " layers") + " deleted.");
    return RTNORM;
}

int cmdPurge(Host& h, CommandInput& in) {
    for (;;) {
        const V v = in.text("Enter type of unused objects to purge [LAyers]: ");
        if (v.kind == V::Cancel) return RTCAN;
        if (v.kind == V::Enter) return RTNORM;
        if (!matchKeyword(trim(v.text), {"LAyers"}).empty()) return purgeLayers(h, in);
        h.message("Invalid option keyword.");
        if (in.lastQueued()) return RTCAN;
        h.rejectLine(v.text, "LAyers or an empty line", "");
    }
}

}  // namespace

std::string layerDeleteRefusal(const Drawing& d, const std::string& name) {
    const Layer* l = d.findLayer(name);
    if (!l) return "No layer named \"" + name + "\" was found.";
    return refusal(d, *l, layersInUse(d));
}

void registerPurgeCommand(Host& h) {
    h.defineCommand("PURGE", cmdPurge);
    h.defineCommand("-PURGE", cmdPurge);
}

}  // namespace host
