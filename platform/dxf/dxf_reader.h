// Shared by the parts of the DXF reader: one object of the file as its
// checked pairs, the text decoder, and the readers of entities and of table
// records and objects, which build the drawing straight from the pairs.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "acad/dbobj.h"
#include "acdrawing/drawing.h"
#include "acdxf/dxf.h"
#include "dxf_codec.h"
#include "dxf_pairs.h"

namespace host::dxf {

/// One object of the file: its type pair (code 0) and the pairs up to the
/// next code 0.
struct Object {
    std::vector<Pair> pairs;
    std::size_t line() const { return pairs.empty() ? 0 : pairs.front().line; }
    std::string_view type() const {
        return pairs.empty() ? std::string_view() : trimmed(pairs.front().value);
    }
    const Pair* find(int code) const {
        for (std::size_t i = 1; i < pairs.size(); ++i)
            if (pairs[i].code == code) return &pairs[i];
        return nullptr;
    }
    double real(int code, double fallback) const {
        const Pair* p = find(code);
        return p ? p->real : fallback;
    }
    std::int64_t integer(int code, std::int64_t fallback) const {
        const Pair* p = find(code);
        return p ? p->integer : fallback;
    }
};

/// From the file's code page to UTF-8, with \U+XXXX escapes resolved.
class Decoder {
public:
    void setCodepage(const std::string& iconvName);
    std::string operator()(std::string_view raw);

private:
    std::string name_;
    std::unique_ptr<Iconv> conv_;
};

/// What reading found beside the drawing.
struct ReadLog {
    std::string fileName;
    std::vector<std::string> problems;  // "file:line: what; what was skipped"
    std::size_t skippedEntities = 0;
    /// Problems that alone never refuse a file (parts of a sequence without
    /// its head, which older readers passed over silently).
    std::size_t softProblems = 0;
    std::map<std::string, std::size_t> kept;  // kinds kept unchanged, by count
    void problem(std::size_t line, const std::string& what) {
        problems.push_back(fileName + ":" + std::to_string(line) + ": " + what);
    }
};

/// Entities being read: a chunked list that grows without copying what it
/// holds, handed over whole to an empty list of the drawing, or entity by
/// entity to a block's.
class EntityChunks {
public:
    void push_back(Entity&& e) { list_.push_back(std::move(e)); }
    std::size_t size() const { return list_.size(); }
    template <class F>
    void forEach(F f) {
        for (auto& e : list_) f(e);
    }
    void moveInto(EntityList& out) {
        if (out.empty()) {
            out = std::move(list_);
        } else {
            for (auto& e : list_) out.push_back(std::move(e));
        }
        clear();
    }
    void moveInto(std::vector<Entity>& out) {
        out.reserve(out.size() + list_.size());
        for (auto& e : list_) out.push_back(std::move(e));
        clear();
    }
    void clear() { list_.clear(); }

private:
    EntityList list_;
};

/// Entity kinds read into the host's own geometry; all others are kept as
/// their pairs (KeptGeom).
bool isModelledEntity(std::string_view type);
/// Kept kinds the host draws (not listed in the note of kinds kept unchanged).
bool isDrawnKeptKind(std::string_view type);

/// Builds entities from the objects of an ENTITIES or BLOCKS section. Kinds
/// made of several objects (POLYLINE and its VERTEX objects, INSERT and its
/// ATTRIB objects, up to SEQEND) are completed as their last object comes.
class EntityReader {
public:
    EntityReader(Decoder& decoder, ReadLog& log) : decode_(decoder), log_(log) {}

    /// Where the entities go; nullptr drops them (the model-space block's
    /// own). In the ENTITIES section, those in paper space go to paper.
    void setTarget(EntityChunks* target, bool inBlock, EntityChunks* paper = nullptr) {
        finishPending();
        target_ = target;
        paperTarget_ = paper;
        inBlock_ = inBlock;
    }
    /// One object; false when it is no entity (BLOCK, ENDBLK, ...).
    bool take(const Object& o);
    /// Completes a sequence left open (end of a block or section).
    void finishPending();
    std::size_t read() const { return read_; }

private:
    void common(const Object& o, Entity& e, std::size_t& firstData);
    void place(Entity&& e);
    void line(const Object& o);
    void arc(const Object& o, bool circle);
    bool lwpolyline(const Object& o);
    void polyline(const Object& o);
    void vertex(const Object& o);
    void text(const Object& o);
    void insert(const Object& o);
    void attrib(const Object& o);
    void hatch(const Object& o);
    void kept(const Object& o, std::string_view type);
    const Name& layerName(std::string_view raw);
    void skip(const Object& o, const std::string& why);
    static bool mirrored(const Object& o);

    Decoder& decode_;
    ReadLog& log_;
    EntityChunks* target_ = nullptr;
    EntityChunks* paperTarget_ = nullptr;
    enum class Pending {
        kNone,
        kPolyline,
        kSkippedPolyline,
        kInsert,
        kKept
    } pending_ = Pending::kNone;
    Entity pendingEntity_;
    bool polyMirrored_ = false;
    bool paper_ = false;         // the entity being read is in paper space
    bool pendingPaper_ = false;  // the pending one is
    bool inBlock_ = false;
    double defaultStart_ = 0, defaultEnd_ = 0;  // widths of a POLYLINE's vertices
    std::size_t read_ = 0;
    std::string lastRawLayer_;
    Name lastLayer_ = layerZero();
};

struct DictRead {
    std::uint64_t owner = 0;
    std::vector<std::pair<std::string, std::uint64_t>> entries;  // raw names
};
struct XrecordRead {
    std::uint64_t owner = 0;
    std::vector<XrecordItem> items;  // texts still raw
};

/// A group as read, made at once (its extended data packed as it is read:
/// a route's material list has tens of thousands), waiting for its
/// dictionary to name it.
struct GroupRead {
    std::uint64_t owner = 0;
    std::unique_ptr<AcDbGroup> group;
};

/// Table records (layers, linetypes, block heads) and objects
/// (dictionaries, xrecords).
class TableReader {
public:
    TableReader(Drawing& d, Decoder& decoder, ReadLog& log) : d_(d), decode_(decoder), log_(log) {}
    void layer(const Object& o);
    void linetype(const Object& o);
    /// A record of a table the host does not model, kept as its pairs.
    void keptRecord(const Object& o);
    /// A BLOCK record: the block the entities after it belong to, or nullptr
    /// for the blocks of model space and of the active paper-space layout.
    Block* block(const Object& o);
    /// False when the object is damaged (and was skipped with a problem).
    bool dictionary(const Object& o);
    bool xrecord(const Object& o);
    bool group(const Object& o);
    void buildNamedObjects();
    /// A record's handle as the file gave it (5, or 105 in a DIMSTYLE), noted
    /// with its table and name.
    void noteRecordHandle(const Object& o);
    /// Any object of the OBJECTS section, noted as its pairs; those the host
    /// does not model are kept by keepObjects().
    void noteObject(const Object& o);
    /// After buildNamedObjects: the noted objects the drawing did not take
    /// are kept as their pairs.
    void keepObjects();
    /// The group dictionary and its groups, under the root.
    void buildGroups(AcDbDictionary& root, std::uint64_t handle, std::uint64_t owner);
    std::size_t read() const { return read_; }

    std::uint64_t rootHandle = 0;
    std::unordered_map<std::uint64_t, DictRead> dicts;
    std::unordered_map<std::uint64_t, XrecordRead> xrecords;
    std::unordered_map<std::uint64_t, GroupRead> groups;
    /// Every object of the OBJECTS section, in file order.
    struct RawObject {
        std::string kind;
        std::uint64_t handle = 0;
        std::vector<DxfPair> pairs;
    };
    std::vector<RawObject> rawObjects;
    /// The objects the drawing's own structure took (dictionaries, xrecords
    /// and groups under the root).
    std::unordered_set<std::uint64_t> taken;
    /// Objects the drawing's own dictionaries list but do not take: where
    /// and under which name.
    std::unordered_map<std::uint64_t, std::pair<std::uint64_t, std::string>> listed;

private:
    Drawing& d_;
    Decoder& decode_;
    ReadLog& log_;
    std::size_t read_ = 0;
    std::vector<XrecordItem> xdataScratch_;
};

}  // namespace host::dxf
