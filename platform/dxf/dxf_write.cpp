// Writing drawings as DXF release 2000 (AC1015) text files, code page
// ANSI_936 (texts as GBK).
//
// Every group code and value is formatted straight into a buffer that goes
// to the file a quarter of a megabyte at a time (short decimals by the
// writer itself, other numbers with std::to_chars); layer and linetype names
// are encoded once per name, not once per entity.
// Handles are planned before the first byte is written: entities keep
// theirs unless missing or taken, everything else is numbered from a
// counter.
//
// The writer is one class (dxf_writer.h) whose parts write the sections;
// long runs of entities and groups are formatted in pieces on helper
// threads (dxf_pieces.h).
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

#include "acdialog/file_replace.h"
#include "dxf_writer.h"

namespace host {
namespace dxfw {

Writer::Writer(const Drawing& d, DxfOut& out, const DxfWriteOptions& options)
    : d_(d),
      out_(out),
      options_(options),
      own_(std::make_unique<Settled>(d)),
      plan_(own_->plan),
      remap_(own_->remap),
      layoutOf_(own_->layoutOf),
      keptAlive_(own_->keptAlive),
      dropped_(own_->dropped),
      xdictOf_(own_->xdictOf),
      noteOf_(own_->noteOf),
      reactorOf_(own_->reactorOf),
      keptListed_(own_->keptListed) {
    nextSub_ = plan_.subFirst;
    const auto& kept = d.keptObjects();
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i].listedIn != 0 && !kept[i].listedAs.empty())
            own_->keptListed[kept[i].listedIn].push_back(i);
    leftOutObjects_ = plan_.leftOutObjects;
    if (!d.fileRecords().empty()) mapFileRecords();
    if (!d.keptObjects().empty()) settleKeptObjects();
    linkLeaderNotes();
}

/// A writer of pieces of the main writer's file, on a thread of its own:
/// what it reads is the main writer's, what it writes and the caches it
/// writes with are its own.
Writer::Writer(const Writer& main, DxfOut& out)
    : d_(main.d_),
      out_(out),
      options_(main.options_),
      plan_(main.plan_),
      remap_(main.remap_),
      layoutOf_(main.layoutOf_),
      keptAlive_(main.keptAlive_),
      dropped_(main.dropped_),
      xdictOf_(main.xdictOf_),
      noteOf_(main.noteOf_),
      reactorOf_(main.reactorOf_),
      keptListed_(main.keptListed_) {}

void Writer::checkNames() const {
    const auto check = [&](const char* what, const std::string& name) {
        if (!fitsInFile(name))
            throw DxfError(out_.path() + ": cannot save: the " + what + " " + dxf::quoted(name) +
                           " has a name too long for a drawing file: " + fileValueTooLong(name) +
                           ". Rename it and save again.");
    };
    for (const auto& l : plan_.layers) check("layer", l.name);
    for (const auto& lt : plan_.linetypes) check("linetype", lt.name);
    for (const auto& b : plan_.blocks) check("block", b.name);
    for (const auto& a : plan_.appids) check("application", a);
    for (const auto& [table, list] : plan_.kept)
        for (const auto& [r, h] : list) check(table == "STYLE" ? "text style" : "record", r->name);
}

void Writer::write() {
    checkNames();
    header();
    classes();
    tables();
    blocks();
    // A long group dictionary is walked on a thread of its own while
    // the entities are written.
    std::future<GroupEntries> groupsAhead;
    if (plan_.groupDict && helpersFor(plan_.groupDict->numEntries(), pieceSize()) > 0) {
        try {
            groupsAhead = std::async(std::launch::async, [this] { return groupEntries(); });
        } catch (const std::system_error&) {
            // No thread for it: walked when the groups are written.
        }
    }
    entities();
    objects(groupsAhead);
    out_.dxfString(0, "EOF");
}

/// Where the handles the file gave its table records go now: kept data
/// naming a record by handle is written naming the same record. The
/// block records of kept layouts point back at them.
void Writer::mapFileRecords() {
    std::unordered_map<std::string, std::uint64_t> now;  // "TABLE\nNAME"
    const auto add = [&](const char* table, const std::string& name, std::uint64_t h) {
        now.emplace(std::string(table) + '\n' + toUpperAscii(name), h);
    };
    for (const auto& l : plan_.layers) add("LAYER", l.name, l.handle);
    for (const auto& lt : plan_.linetypes) add("LTYPE", lt.name, lt.handle);
    add("BLOCK_RECORD", "*Model_Space", plan_.modelRecord);
    add("BLOCK_RECORD", "*Paper_Space", plan_.paperRecord);
    for (const auto& b : plan_.blocks) add("BLOCK_RECORD", b.name, b.record);
    add("STYLE", "Standard", plan_.style);
    add("DIMSTYLE", "Standard", plan_.dimstyle);
    add("APPID", "ACAD", plan_.appid);
    for (std::size_t i = 0; i < plan_.appids.size(); ++i)
        add("APPID", plan_.appids[i], plan_.appidHandles[i]);
    add("VPORT", "*Active", plan_.vport);
    for (const auto& [table, list] : plan_.kept)
        for (const auto& [r, h] : list) add(table.c_str(), r->name, h);
    for (const auto& [old, r] : d_.fileRecords()) {
        auto it = now.find(r.table + '\n' + toUpperAscii(r.name));
        if (it != now.end()) own_->remap.emplace(old, it->second);
    }
    for (const auto& k : d_.keptObjects()) {
        if (k.kind != "LAYOUT") continue;
        bool inLayout = false;
        for (const auto& p : k.pairs) {
            if (p.code == 100) inLayout = dxf::trimmed(p.value) == "AcDbLayout";
            std::uint64_t h = 0;
            if (!inLayout || p.code != 340 || !dxf::parseHandle(p.value, h)) continue;
            if (auto it = remap_.find(h); it != remap_.end())
                own_->layoutOf.emplace(it->second, k.handle);
            break;
        }
    }
}

/// Which kept objects go into the file: those whose owner is gone (an
/// image's reactor, an erased entity's extension dictionary, and what
/// they own in turn) go with it, as other programs would drop them.
void Writer::settleKeptObjects() {
    const auto& kept = d_.keptObjects();
    // Whether a handle is an entity's: model space's through the drawing's
    // own index (a set of a large drawing's handles would cost as much
    // memory again as the save), the blocks' in a set of their own.
    std::unordered_set<std::uint64_t> blockEntities;
    for (const auto& b : d_.blocks())
        for (const auto& e : b.entities) blockEntities.insert(e.handle);
    const auto isEntity = [&](std::uint64_t h) {
        return d_.entityIndex(h) != Drawing::npos || blockEntities.count(h) > 0;
    };
    std::unordered_set<std::uint64_t> aliveKept;
    const auto alive = [&](std::uint64_t h) {
        return aliveKept.count(h) > 0 || isEntity(h) || d_.objects().count(h) > 0 ||
               remap_.count(h) > 0 || h == plan_.root || h == plan_.group;
    };
    std::vector<std::uint64_t> owners(kept.size(), 0);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        aliveKept.insert(kept[i].handle);
        bool inGroup = false;
        for (const auto& p : kept[i].pairs) {
            if (p.code == 102) inGroup = !inGroup && !p.value.empty() && p.value[0] == '{';
            if (!inGroup && p.code == 330) {
                dxf::parseHandle(p.value, owners[i]);
                break;
            }
            if (p.code == 100) break;
        }
    }
    std::vector<bool>& keptAlive = own_->keptAlive;
    keptAlive.assign(kept.size(), true);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (keptAlive[i] && owners[i] != 0 && !alive(owners[i])) {
                keptAlive[i] = false;
                aliveKept.erase(kept[i].handle);
                changed = true;
            }
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!keptAlive[i])
            own_->dropped.insert(kept[i].handle);
        else if (kept[i].kind == "DICTIONARY" && owners[i] != 0 && isEntity(owners[i]))
            own_->xdictOf.emplace(owners[i], kept[i].handle);  // an extension dictionary
    }
}

/// Threads beside this one that format pieces of count items.
unsigned Writer::helpersFor(std::size_t count, std::size_t per) const {
    // Four threads in all: a fifth would wait for this one, which writes.
    constexpr unsigned kThreads = 4;
    const unsigned threads =
        options_.threads > 0
            ? options_.threads
            : std::min(kThreads, std::max(1u, std::thread::hardware_concurrency()));
    // A few pieces are quicker formatted here than handed about.
    if (threads <= 1 || count < 8 * per) return 0;
    return threads - 1;
}

void Writer::emitPieces(std::span<const Piece* const> ready) {
    std::vector<std::string_view> texts;
    texts.reserve(ready.size());
    for (const Piece* p : ready) {
        texts.emplace_back(p->text);
        leftOut_.insert(leftOut_.end(), p->leftOut.begin(), p->leftOut.end());
        leftOutObjects_.insert(leftOutObjects_.end(), p->leftOutObjects.begin(),
                               p->leftOutObjects.end());
    }
    out_.texts(texts);
}

}  // namespace dxfw

using dxfw::DxfOut;
using dxfw::Writer;

DxfSaveResult writeDxf(const Drawing& drawing, const std::string& path) {
    return writeDxf(drawing, path, DxfWriteOptions{});
}

DxfSaveResult writeDxf(const Drawing& drawing, const std::string& path,
                       const DxfWriteOptions& options) {
    if (path.empty()) throw DxfError("cannot save a drawing without a file name");
    try {
        FileReplacement file(path,
                             options.privateFile ? ReplaceMode::Private : ReplaceMode::FollowLinks);
        DxfSaveResult result;
        {
            DxfOut out(file, path);
            Writer writer(drawing, out, options);
            writer.write();
            out.finish();
            result.leftOut = writer.leftOut();
            result.leftOutObjects = writer.leftOutObjects();
            result.leftOutVariables = writer.leftOutVariables();
        }
        file.commit();
        return result;
    } catch (const FileWriteError& e) {
        throw DxfError(e.what());
    }
}

}  // namespace host
