// The OBJECTS section of a DXF file: the named objects' dictionary, the
// groups, the drawing's dictionaries and xrecords, and the objects kept from
// a file.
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

#include "dxf_codec.h"
#include "dxf_header_vars.h"
#include "dxf_pairs.h"
#include "dxf_writer.h"

namespace host::dxfw {

/// Entries: (name, handle) pairs, the names as strings or views.
template <class Entries>
void Writer::dictionary(std::uint64_t h, std::uint64_t owner, const Entries& entries) {
    dictionaryHead(h, owner);
    for (const auto& [name, target] : entries) dictionaryEntry(name, target);
    keptEntries(h);
}

void Writer::dictionaryHead(std::uint64_t h, std::uint64_t owner) {
    out_.record("DICTIONARY", h, owner);
    out_.dxfString(100, "AcDbDictionary");
    out_.dxfInt(281, 1);
}

void Writer::dictionaryEntry(std::string_view name, std::uint64_t target) {
    out_.dxfString(3, enc_(name));
    out_.handleCode(350, target);
}

/// The kept objects a dictionary listed in the file.
void Writer::keptEntries(std::uint64_t h) {
    const auto listed = keptListed_.find(h);
    if (listed == keptListed_.end()) return;
    for (const std::size_t i : listed->second) {
        const KeptObject& k = d_.keptObjects()[i];
        if (!dropped_.count(k.handle)) dictionaryEntry(k.listedAs, k.handle);
    }
}

/// An object kept from a file, under its own handle.
void Writer::keptObject(const KeptObject& k) {
    out_.setContext(k.handle);
    out_.dxfString(0, k.kind);
    const bool dictionary = k.kind == "DICTIONARY" || k.kind == "ACDBDICTIONARYWDFLT";
    const auto& ps = k.pairs;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        // A dictionary's entry for an object that was dropped goes too.
        std::uint64_t target = 0;
        if (dictionary && !dropped_.empty() && ps[i].code == 3 && i + 1 < ps.size() &&
            (ps[i + 1].code == 350 || ps[i + 1].code == 360) &&
            dxf::parseHandle(ps[i + 1].value, target) && dropped_.count(target)) {
            ++i;
            continue;
        }
        keptPair(ps[i]);
    }
}

void Writer::xrecord(const AcDbXrecord& x, std::uint64_t h, std::uint64_t owner) {
    out_.setContext(h);
    out_.record("XRECORD", h, owner);
    out_.dxfString(100, "AcDbXrecord");
    out_.dxfInt(280, 1);
    for (const auto& item : x.items()) {
        const int c = item.code;
        const dxf::ValueKind kind = dxf::valueKind(c);
        if (!xrecordCode(c))
            throw DxfError("cannot save xrecord " + hexHandle(h) + ": group code " +
                           std::to_string(c) + " cannot be stored in it");
        switch (item.kind) {
            case XrecordItem::kText:
                out_.dxfString(c, enc_(item.text));
                break;
            case XrecordItem::kReal:
                out_.dxfReal(c, item.real);
                break;
            case XrecordItem::kInt:
                if (kind == dxf::ValueKind::kReal) {
                    out_.dxfReal(c, static_cast<double>(item.integer));
                } else {
                    code64(c, item.integer);
                }
                break;
            case XrecordItem::kPoint:
                if ((c >= 10 && c <= 18) || (c >= 1010 && c <= 1018)) {
                    out_.coord(c, item.point.x, item.point.y, item.point.z);
                } else {
                    out_.dxfReal(c, item.point.x);
                }
                break;
        }
    }
}

Writer::GroupEntries Writer::groupEntries() const {
    GroupEntries entries;
    if (plan_.groupDict) {
        entries.reserve(plan_.groupDict->numEntries());
        plan_.groupDict->forEachEntry([&](const std::string& name, const AcDbObjectId& id) {
            entries.emplace_back(name, id.handle());
        });
    }
    return entries;
}

/// The group dictionary and its groups. Members no longer in the
/// drawing (or left out of the file) are dropped, the others named by
/// the handles they were written with.
void Writer::groups(std::future<GroupEntries>& ahead) {
    const GroupEntries entries = ahead.valid() ? ahead.get() : groupEntries();
    // The entries' groups, found where their entries are written (each
    // a look-up in the object table and a visit to a group somewhere in
    // memory): none for an entry that names no group, or a group no
    // file can hold, which is left out.
    std::vector<const AcDbGroup*> groups(entries.size(), nullptr);
    // A member's handle in the file, found through its place in the
    // list; 0 when it is not written.
    std::vector<std::uint64_t> leftOut = leftOut_;
    std::sort(leftOut.begin(), leftOut.end());
    const auto writtenAs = [&](std::uint64_t h) -> std::uint64_t {
        const std::size_t i = d_.entityIndex(h);
        if (i == Drawing::npos || std::binary_search(leftOut.begin(), leftOut.end(), h)) return 0;
        return plan_.modelHandles[i];
    };
    d_.entityIndex(0);  // the drawing settles its index of handles before threads read it
    // An unnamed group all of whose members are gone is no group any more
    // (other programs drop it as damage); a named one stays, empty.
    const auto emptyUnnamed = [&](const AcDbGroup& g) {
        if (!g.isAnonymous()) return false;
        for (const auto& m : g.allEntityIds())
            if (writtenAs(m.handle())) return false;
        return true;
    };
    dictionaryHead(plan_.group, plan_.root);
    const std::size_t per = pieceSize();
    inPieces(entries.size(), per, [&](Writer& w, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const auto [name, h] = entries[i];
            const auto* g = dynamic_cast<const AcDbGroup*>(findObject(d_, h));
            if (!g || emptyUnnamed(*g)) continue;
            if (!storable(*g)) {
                w.leftOutObjects_.push_back(h);
                continue;
            }
            groups[i] = g;
            w.dictionaryEntry(name, h);
        }
    });
    keptEntries(plan_.group);
    if (std::none_of(groups.begin(), groups.end(), [](const AcDbGroup* g) { return g; })) return;
    inPieces(entries.size(), per, [&](Writer& w, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            if (groups[i]) w.group(*groups[i], entries[i].second, writtenAs);
    });
}

template <class WrittenAs>
void Writer::group(const AcDbGroup& g, std::uint64_t h, const WrittenAs& writtenAs) {
    out_.setContext(h);
    out_.record("GROUP", h, plan_.group);
    out_.dxfString(100, "AcDbGroup");
    out_.dxfString(300, enc_(g.description()));
    out_.dxfInt(70, g.isAnonymous() ? 1 : 0);
    out_.dxfInt(71, g.isSelectable() ? 1 : 0);
    for (const auto& m : g.allEntityIds())
        if (const std::uint64_t w = writtenAs(m.handle())) out_.handleCode(340, w);
    XDataView x;
    for (std::size_t at = 0; g.nextXDataItem(at, x);) {
        if (x.code < 1000 || x.code > 1071) continue;
        switch (x.kind) {
            case XrecordItem::kText:
                out_.dxfString(x.code, x.code <= 1009 ? enc_(x.text) : x.text);
                break;
            case XrecordItem::kReal:
                out_.dxfReal(x.code, x.real);
                break;
            case XrecordItem::kInt:
                code64(x.code, x.integer);
                break;
            case XrecordItem::kPoint:
                out_.coord(x.code, x.point.x, x.point.y, x.point.z);
                break;
        }
    }
}

void Writer::objects(std::future<GroupEntries>& ahead) {
    out_.section("OBJECTS");
    dictionary(plan_.root, 0, plan_.rootEntries);
    groups(ahead);
    for (const auto& o : plan_.objects) {
        if (const auto* dict = dynamic_cast<const AcDbDictionary*>(o.object)) {
            std::vector<std::pair<std::string, std::uint64_t>> entries;
            for (const auto& [name, id] : dict->entries())
                if (writableObject(d_, id.handle())) entries.emplace_back(name, id.handle());
            dictionary(o.handle, o.owner, entries);
        } else if (const auto* x = dynamic_cast<const AcDbXrecord*>(o.object)) {
            xrecord(*x, o.handle, o.owner);
        }
    }
    const auto& kept = d_.keptObjects();
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (keptAlive_[i]) keptObject(kept[i]);
    out_.dxfString(0, "ENDSEC");
}

}  // namespace host::dxfw
