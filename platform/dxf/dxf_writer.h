// The writer of a DXF file: one class whose parts write the file's
// sections, each section in a file of its own (dxf_write_header.cpp,
// dxf_write_tables.cpp, dxf_write_entities.cpp, dxf_write_objects.cpp).
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "acad/dbobj.h"
#include "acdxf/dxf.h"
#include "dxf_out.h"
#include "dxf_pieces.h"
#include "dxf_plan.h"

namespace host::dxfw {

class Writer {
public:
    Writer(const Drawing& d, DxfOut& out, const DxfWriteOptions& options);
    /// A writer of pieces of the main writer's file, on a thread of its own:
    /// what it reads is the main writer's, what it writes and the caches it
    /// writes with are its own.
    Writer(const Writer& main, DxfOut& out);

    void write();

private:
    /// A table record whose name no file can hold fails the save before
    /// anything is written, naming it.
    void checkNames() const;

    /// Where the handles the file gave its table records go now: kept data
    /// naming a record by handle is written naming the same record. The
    /// block records of kept layouts point back at them.
    void mapFileRecords();

    /// Which kept objects go into the file: those whose owner is gone (an
    /// image's reactor, an erased entity's extension dictionary, and what
    /// they own in turn) go with it, as other programs would drop them.
    void settleKeptObjects();

    /// Which leaders' notes (340) are written, and under which handles: a
    /// leader whose note is gone (erased, or not written) names none.
    void linkLeaderNotes();
    /// The same among one list of entities and the handles they are
    /// written under.
    void linkLeaderNotesIn(const std::vector<Entity>& list,
                           const std::vector<std::uint64_t>& written);
    /// A LEADER's own pairs: its note's kind (73) and handle (340) as the
    /// file has them.
    void leaderPairs(const KeptGeom& g);

    /// The classes kept from a file (the kept objects may need them).
    void classes();

    void header();

    // The order other readers expect: name before handle and owner.
    void tableHead(const char* name, std::uint64_t h, int count);
    void symbolRecord(const char* type, std::uint64_t h, std::uint64_t owner, const char* subclass);

    int keptCount(const std::string& table) const;

    /// The kept records of a table, as they came but under new handles.
    void keptRecords(const std::string& table, std::uint64_t tableHandle, const char* subclass);

    void tables();
    void vportTable();
    void linetypeTable();
    void layerTable();
    void styleTable();
    void viewUcsTables();
    void appidTable();
    void dimstyleTable();
    void blockRecordTable();

    /// A block record's layout (340), where a kept layout names it.
    void layoutPointer(std::uint64_t record);

    void linetype(const LinetypeOut& lt);

    void layoutBlock(const char* name, std::uint64_t record, std::uint64_t begin, std::uint64_t end,
                     bool paper);

    void blocks();

    void entities();

    /// Entities or groups in a piece formatted on its own.
    std::size_t pieceSize() const { return options_.piece > 0 ? options_.piece : 256; }

    /// Threads beside this one that format pieces of count items.
    unsigned helpersFor(std::size_t count, std::size_t per) const;

    /// Formats items [0, count) with format(writer, begin, end): a long run
    /// in pieces of per items on helper threads (dxf_pieces.h), each with a
    /// writer and an output of its own; what they format goes into this
    /// writer's file in order, with what each piece left out.
    template <class Format>
    void inPieces(std::size_t count, std::size_t per, const Format& format) {
        const unsigned helpers = helpersFor(count, per);
        if (helpers == 0) {
            format(*this, 0, count);
            return;
        }
        class Formatter final : public PieceFormatter {
        public:
            Formatter(const Writer& main, const Format& f)
                : out_(main.out_.path()), writer_(main, out_), format_(f) {}
            void format(std::size_t begin, std::size_t end, Piece& piece) override {
                // What a failed piece left is dropped.
                struct Detach {
                    DxfOut& out;
                    ~Detach() { out.detach(); }
                } detach{out_};
                out_.into(&piece.text);
                writer_.leftOut_.clear();
                writer_.leftOutObjects_.clear();
                format_(writer_, begin, end);
                out_.flush();
                piece.leftOut.swap(writer_.leftOut_);
                piece.leftOutObjects.swap(writer_.leftOutObjects_);
            }

        private:
            DxfOut out_;
            Writer writer_;
            const Format& format_;
        };
        formatInPieces(
            count, per, helpers, [&] { return std::make_unique<Formatter>(*this, format); },
            [&](std::span<const Piece* const> ready) { emitPieces(ready); });
    }
    /// Pieces formatted elsewhere, into the file in order.
    void emitPieces(std::span<const Piece* const> ready);

    std::string encodedName(const std::string& s, const char* fallback);

    /// Layer and linetype names as written, encoded once per name.
    class NameCache {
    public:
        const std::string& operator()(const Name& raw, const char* fallback, Encoder& enc) {
            if (last_ && raw == lastRaw_) return *last_;
            auto it = names_.find(raw.str());
            if (it == names_.end())
                it = names_
                         .emplace(raw.str(),
                                  raw.empty() ? std::string(fallback) : std::string(enc(raw.str())))
                         .first;
            lastRaw_ = raw;
            last_ = &it->second;
            return *last_;
        }

    private:
        std::unordered_map<std::string, std::string> names_;
        Name lastRaw_;  // compared by number, not by spelling
        const std::string* last_ = nullptr;
    };

    /// What every entity record has before its own data.
    struct Attr {
        const std::string& layer;
        int color = kColorByLayer;
        int lineweight = -1;
        const std::string& linetype;
        double linetypeScale = 1.0;
        int color24 = -1;
    };

    /// An entity that no file can hold is left out and named in leftOut.
    void storedEntity(const Entity& e, std::uint64_t handle, std::uint64_t owner);

    void entity(const Entity& e, std::uint64_t handle, std::uint64_t owner);

    /// The common part of every entity.
    void entityHead(std::string_view type, std::uint64_t handle, std::uint64_t owner,
                    const Attr& a);
    void entityHead(std::string_view type, const Attr& a) { entityHead(type, handle_, owner_, a); }

    void extendedData(const std::vector<DxfPair>& xdata);

    void keptPair(const DxfPair& p);

    void geometry(const KeptGeom& g, const Attr& a);
    void mtextPieces(const DxfPair& p);

    /// The later objects of a kept kind (VERTEX, SEQEND), each under a
    /// handle of its own and owned by the entity.
    void following(const KeptGeom& g, const Attr&);

    void insertWithAttribs(const InsertGeom& g, const Attr& a, const std::vector<DxfPair>& xdata);

    void geometry(const LineGeom& g, const Attr& a);
    void geometry(const ArcGeom& g, const Attr& a);
    void geometry(const CircleGeom& g, const Attr& a);
    void geometry(const LwPolylineGeom& g, const Attr& a);
    /// Radians to degrees for hatch edges and texts, to the bit as files
    /// written before had them.
    static double degrees(double radians) { return radians / (2 * std::numbers::pi) * 360.0; }
    void geometry(const HatchGeom& g, const Attr& a);
    void geometry(const TextGeom& g, const Attr& a);
    /// The name a text's style is written under: its own where the style
    /// table has it, else the standard style (a reference to a style the
    /// file does not hold is an error to other readers).
    std::string textStyle(const std::string& name);
    void geometry(const InsertGeom& g, const Attr& a);

    /// Entries: (name, handle) pairs, the names as strings or views.
    template <class Entries>
    void dictionary(std::uint64_t h, std::uint64_t owner, const Entries& entries);
    void dictionaryHead(std::uint64_t h, std::uint64_t owner);
    void dictionaryEntry(std::string_view name, std::uint64_t target);
    /// The kept objects a dictionary listed in the file.
    void keptEntries(std::uint64_t h);

    /// An object kept from a file, under its own handle.
    void keptObject(const KeptObject& k);

    void xrecord(const AcDbXrecord& x, std::uint64_t h, std::uint64_t owner);
    void code64(int c, std::int64_t v) { out_.dxfString(c, std::to_string(v)); }

    /// The group dictionary's entries in name order: a walk through tens of
    /// thousands of tree nodes all over memory. The names stay in the
    /// dictionary, which nothing changes meanwhile.
    using GroupEntries = std::vector<std::pair<std::string_view, std::uint64_t>>;
    GroupEntries groupEntries() const;

    /// The group dictionary and its groups. Members no longer in the
    /// drawing (or left out of the file) are dropped, the others named by
    /// the handles they were written with.
    void groups(std::future<GroupEntries>& ahead);

    template <class WrittenAs>
    void group(const AcDbGroup& g, std::uint64_t h, const WrittenAs& writtenAs);

    void objects(std::future<GroupEntries>& ahead);

public:
    const std::vector<std::uint64_t>& leftOut() const { return leftOut_; }
    const std::vector<std::uint64_t>& leftOutObjects() const { return leftOutObjects_; }
    const std::vector<std::string>& leftOutVariables() const { return leftOutVariables_; }

private:
    const Drawing& d_;
    DxfOut& out_;
    DxfWriteOptions options_;
    std::unique_ptr<Settled> own_;  // the main writer's; none in a helper
    const Plan& plan_;
    const std::unordered_map<std::uint64_t, std::uint64_t>& remap_;
    const std::unordered_map<std::uint64_t, std::uint64_t>& layoutOf_;
    const std::vector<bool>& keptAlive_;
    const std::unordered_set<std::uint64_t>& dropped_;
    const std::unordered_map<std::uint64_t, std::uint64_t>& xdictOf_;
    const std::unordered_map<std::uint64_t, std::uint64_t>& noteOf_;
    const std::unordered_map<std::uint64_t, std::uint64_t>& reactorOf_;
    const std::unordered_map<std::uint64_t, std::vector<std::size_t>>& keptListed_;
    std::vector<std::uint64_t> leftOut_;
    std::vector<std::uint64_t> leftOutObjects_;
    std::vector<std::string> leftOutVariables_;
    Encoder enc_;
    NameCache layers_, linetypes_;
    std::uint64_t handle_ = 0, owner_ = 0;  // of the entity being written
    bool paper_ = false;                    // it is in paper space
    std::uint64_t nextSub_ = 0;
};

}  // namespace host::dxfw
