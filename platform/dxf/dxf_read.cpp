// Reading DXF text files into a Drawing, in one pass.
//
// The file is read into memory and split into checked pairs (dxf_pairs.h):
// values stay views into the buffer and every number is parsed once. The
// pairs are gathered into objects (a code 0 and what follows it), and each
// object is built into the drawing as it completes: entities by the entity
// reader, table records and objects by the table reader. Kinds the host does
// not model are kept as their pairs and written back as they came.
//
// Reading is lenient the way other readers are: a damaged object (a pair
// that fails the checks, a polyline whose counts disagree, an object outside
// any section) is skipped with a note naming its line, and reading goes on at
// the next object. A file is refused only when nothing in it could be read.
//
// libdxflib is not used for reading: it parses every value again through a
// string stream in the global locale, indexes arrays by counts taken from the
// file, and crashes or loops on malformed input.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_set>

#include "acdialog/file_read.h"
#include "acdxf/dxf.h"
#include "dxf_reader.h"

namespace host {

std::vector<std::string> DxfReadNotes::messages() const {
    std::vector<std::string> out = problems;
    if (skippedEntities > 0)
        out.push_back(std::to_string(skippedEntities) +
                      (skippedEntities == 1 ? " damaged entity was" : " damaged entities were") +
                      " skipped");
    if (!keptUnchanged.empty()) out.push_back(keptUnchanged);
    return out;
}

namespace dxf {

void Decoder::setCodepage(const std::string& iconvName) {
    name_ = iconvName;
    conv_.reset();
    if (!name_.empty()) conv_ = std::make_unique<Iconv>("UTF-8", name_.c_str());
}

std::string Decoder::operator()(std::string_view raw) {
    if (isAscii(raw)) {
        if (raw.find("\\U+") == std::string_view::npos &&
            raw.find("\\u+") == std::string_view::npos)
            return std::string(raw);
        return decodeUnicodeEscapes(std::string(raw));
    }
    std::string out;
    if (!conv_ || !conv_->ok()) {
        // UTF-8 files: keep valid sequences, replace the rest.
        for (std::size_t i = 0; i < raw.size();) {
            std::uint32_t cp = 0;
            const std::size_t n = decodeUtf8(raw, i, cp);
            if (n == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(raw.substr(i, n));
                i += n;
            }
        }
    } else {
        std::string_view rest = raw;
        while (!rest.empty()) {
            std::size_t consumed = 0;
            if (conv_->convert(rest, out, consumed)) break;
            rest.remove_prefix(consumed);
            if (rest.empty()) break;
            out += "\xEF\xBF\xBD";  // a byte the code page does not map
            rest.remove_prefix(1);
        }
    }
    return decodeUnicodeEscapes(out);
}

}  // namespace dxf

namespace {

using dxf::Object;
using dxf::Pair;

struct HeaderValue {
    std::string name;  // without '$'
    int code = 0;
    std::string text;  // raw
    std::int64_t integer = 0;
    double x = 0, y = 0, z = 0;
    bool isPoint = false;
};

enum class Section { kNone, kHeader, kClasses, kTables, kBlocks, kEntities, kObjects, kOther };

Section sectionOf(std::string_view name) {
    if (name == "HEADER") return Section::kHeader;
    if (name == "CLASSES") return Section::kClasses;
    if (name == "TABLES") return Section::kTables;
    if (name == "BLOCKS") return Section::kBlocks;
    if (name == "ENTITIES") return Section::kEntities;
    if (name == "OBJECTS") return Section::kObjects;
    return Section::kOther;
}

/// The view of a VPORT table record when it is the *ACTIVE one and usable.
std::optional<View> activeViewOf(const Object& o) {
    View v;
    bool active = false, haveCentre = false, haveHeight = false;
    for (const Pair& p : o.pairs) {
        if (p.code == 2) {
            active = toUpperAscii(std::string(dxf::trimmed(p.value))) == "*ACTIVE";
        } else if (p.code == 12) {
            v.centre.x = p.real;
            haveCentre = true;
        } else if (p.code == 22) {
            v.centre.y = p.real;
        } else if (p.code == 40) {
            v.height = p.real;
            haveHeight = true;
        } else if (p.code == 41) {
            v.aspect = p.real;
        }
    }
    if (active && haveCentre && haveHeight && v.height > 0 && v.aspect > 0) return v;
    return std::nullopt;
}

class Reader {
public:
    Reader(std::string_view data, const std::string& name, dxf::PairReader::More more = {})
        : data_(data),
          pairs_(data, std::move(more)),
          drawing_(std::make_unique<Drawing>()),
          entities_(decoder_, log_),
          tables_(*drawing_, decoder_, log_) {
        log_.fileName = name;
        decoder_.setCodepage(dxf::iconvNameOfCodepage("ANSI_1252"));
    }

    std::unique_ptr<Drawing> read(DxfReadNotes* notes) {
        Pair p;
        std::string problem;
        bool sawEof = false;
        for (;;) {
            // Inside an object the common pair is read straight into the
            // object's list; any other goes the general way below.
            bool plain = false;
            if (!cur_.pairs.empty() && !skippingVariable_) {
                Pair& slot = cur_.pairs.emplace_back();
                plain = pairs_.nextPlain(slot);
                if (plain && slot.code != 0 && slot.code != 999) continue;
                if (plain) p = slot;
                cur_.pairs.pop_back();
            } else {
                plain = pairs_.nextPlain(p);
            }
            const auto st = plain ? dxf::PairReader::Status::kPair : pairs_.next(p, problem);
            if (st == dxf::PairReader::Status::kEnd) break;
            if (st == dxf::PairReader::Status::kBad) {
                if (problem.rfind("binary DXF", 0) == 0)
                    throw DxfError(log_.fileName + ":1: " + problem);
                if (pairs_.pairWhole() && inHeader()) {
                    // A variable already being skipped was named once.
                    if (!skippingVariable_) badHeaderValue(pairs_.problemLine(), problem);
                    continue;
                }
                damaged(pairs_.problemLine(), problem);
                pairs_.resync();
                continue;
            }
            if (p.code == 999) continue;
            if (skippingVariable_) {
                if (p.code != 9 && p.code != 0) continue;
                skippingVariable_ = false;
            }
            if (p.code == 0) {
                if (!cur_.pairs.empty()) finishObject();
                if (section_ == Section::kEntities) passedEntities(p);
                if (dxf::trimmed(p.value) == "EOF") {
                    if (section_ != Section::kNone) {
                        log_.problem(p.line, "end of file inside section " + sectionName_);
                        closeSection();
                    }
                    sawEof = true;
                    break;
                }
                cur_.pairs.push_back(p);
            } else if (cur_.pairs.empty()) {
                log_.problem(p.line, "group code " + std::to_string(p.code) +
                                         " before the first object (0 expected)");
                pairs_.resync();
            } else {
                cur_.pairs.push_back(p);
            }
        }
        if (!sawEof) {
            if (pairs_.line() == 0) throw DxfError(log_.fileName + ":1: empty file");
            if (!cur_.pairs.empty()) finishObject();
            log_.problem(pairs_.line(), "the file ends without 0/EOF: it is cut short");
            if (section_ != Section::kNone) closeSection();
        }
        const std::size_t readCount = header_.size() + tables_.read() + entities_.read();
        if (log_.problems.size() > log_.softProblems && readCount == 0)
            throw DxfError(log_.problems.front());
        finishDrawing();
        if (activeView_) drawing_->setView(*activeView_);
        if (notes) {
            notes->problems = std::move(log_.problems);
            notes->skippedEntities = log_.skippedEntities;
            notes->keptUnchanged.clear();
            for (const auto& [kind, n] : log_.kept) {
                notes->keptUnchanged += notes->keptUnchanged.empty() ? "kept unchanged: " : ", ";
                notes->keptUnchanged += std::to_string(n) + " " + kind;
            }
        }
        return std::move(drawing_);
    }

    /// Told, while the ENTITIES section is read, of the bytes [from, to)
    /// that reading has passed and will not look at again.
    void onPassed(std::function<void(std::size_t, std::size_t)> passed) {
        passed_ = std::move(passed);
    }

private:
    /// A new object starts in the ENTITIES section: what lies between the
    /// section's first object and this one is done with (entities keep
    /// copies of what they need; the pending ones too).
    void passedEntities(const Pair& p) {
        if (!passed_) return;
        if (p.value.data() < data_.data() || p.value.data() > pairs_.end()) return;
        const auto at = static_cast<std::size_t>(p.value.data() - data_.data());
        if (!entitiesFrom_) entitiesFrom_ = at;
        passed_(*entitiesFrom_, at);
    }

    bool entitySection() const {
        return section_ == Section::kEntities || section_ == Section::kBlocks;
    }

    /// A pair failed the checks: the object it is in is skipped.
    void damaged(std::size_t line, const std::string& problem) {
        if (cur_.pairs.empty()) {
            log_.problem(line, problem);
            return;
        }
        const std::string type(cur_.type());
        log_.problem(line, problem + "; the " + (type.empty() ? "object" : type) +
                               " starting on line " + std::to_string(cur_.line()) + " was skipped");
        if (entitySection() && type != "BLOCK" && type != "ENDBLK") ++log_.skippedEntities;
        if (type == "SECTION" && section_ == Section::kNone) {
            // A section whose head is damaged: what follows up to its end
            // is read as well as it can be, as an unknown section.
            section_ = Section::kOther;
            sectionName_ = "?";
        } else if (type == "ENDSEC" && section_ != Section::kNone) {
            closeSection();
        }
        cur_.pairs.clear();
    }

    /// Whether the object being read is the header section (one object of
    /// variables, each starting with code 9).
    bool inHeader() const {
        return cur_.pairs.size() > 1 && cur_.type() == "SECTION" && cur_.pairs[1].code == 2 &&
               dxf::trimmed(cur_.pairs[1].value) == "HEADER";
    }

    /// A value of the header failed the checks: only the variable it
    /// belongs to is skipped (a whole header lost for one number would drop
    /// the code page and the units with it).
    void badHeaderValue(std::size_t line, const std::string& problem) {
        std::size_t start = cur_.pairs.size();
        while (start > 2 && cur_.pairs[start - 1].code != 9) --start;
        std::string name = "before the first variable";
        if (start > 2) {
            --start;  // the variable's name
            name = "variable " + std::string(dxf::trimmed(cur_.pairs[start].value));
            cur_.pairs.resize(start);
        }
        log_.problem(line, problem + "; the header " + name + " was skipped");
        skippingVariable_ = true;
    }

    /// The entities read for a block go over to it.
    void endBlock() {
        entities_.setTarget(nullptr, false);
        if (block_) blockEntities_.moveInto(block_->entities);
        blockEntities_.clear();
        block_ = nullptr;
    }

    void closeSection() {
        endBlock();
        if (section_ == Section::kHeader) applyCodepage();
        section_ = Section::kNone;
        sectionName_.clear();
    }

    void finishObject() {
        const Object& o = cur_;
        const std::string_view type = o.type();
        if (section_ == Section::kTables && type == "VPORT" && !activeView_)
            activeView_ = activeViewOf(o);
        if (type == "SECTION") {
            if (section_ != Section::kNone) {
                log_.problem(o.line(),
                             "SECTION inside section " + sectionName_ + " (ENDSEC missing)");
                closeSection();
            }
            const Pair* name = o.pairs.size() > 1 && o.pairs[1].code == 2 ? &o.pairs[1] : nullptr;
            if (!name) {
                log_.problem(o.line(), "SECTION without a name (2)");
                section_ = Section::kOther;
                sectionName_ = "?";
            } else {
                sectionName_ = std::string(dxf::trimmed(name->value));
                section_ = sectionOf(sectionName_);
            }
            if (section_ == Section::kHeader) readHeader(o);
            if (section_ == Section::kEntities) {
                entities_.setTarget(&model_, false, &paper_);
                entitiesFrom_.reset();
            }
        } else if (type == "ENDSEC") {
            if (section_ == Section::kNone)
                log_.problem(o.line(), "ENDSEC outside any section");
            else
                closeSection();
        } else if (section_ == Section::kNone) {
            log_.problem(o.line(),
                         "object " + dxf::quoted(type) + " outside any section; it was skipped");
        } else if (section_ == Section::kClasses) {
            if (type == "CLASS") keepClass(o);
        } else if (section_ == Section::kTables) {
            if (type != "TABLE") tables_.noteRecordHandle(o);
            if (type == "LAYER")
                tables_.layer(o);
            else if (type == "LTYPE")
                tables_.linetype(o);
            else if (type == "STYLE" || type == "DIMSTYLE" || type == "APPID" || type == "VIEW" ||
                     type == "UCS")
                tables_.keptRecord(o);
        } else if (section_ == Section::kBlocks) {
            if (type == "BLOCK") {
                endBlock();
                block_ = tables_.block(o);
                const Pair* name = o.find(2);
                const bool paper = !block_ && name && dxf::trimmed(name->value).size() == 12 &&
                                   isActivePaperSpaceBlock(std::string(dxf::trimmed(name->value)));
                entities_.setTarget(block_ ? &blockEntities_ : paper ? &paper_ : nullptr, true);
            } else if (type == "ENDBLK") {
                endBlock();
            } else {
                entities_.take(o);
            }
        } else if (section_ == Section::kEntities) {
            entities_.take(o);
        } else if (section_ == Section::kObjects) {
            // Groups are made anew or dropped, never kept as their pairs
            // (a route has tens of thousands): they are not noted.
            if (type == "GROUP") {
                tables_.group(o);
            } else {
                tables_.noteObject(o);
                if (type == "DICTIONARY")
                    tables_.dictionary(o);
                else if (type == "XRECORD")
                    tables_.xrecord(o);
            }
        }
        cur_.pairs.clear();
    }

    /// A CLASS of the CLASSES section, kept for the objects that need it.
    void keepClass(const Object& o) {
        std::vector<DxfPair> pairs;
        for (std::size_t i = 1; i < o.pairs.size(); ++i) {
            const Pair& p = o.pairs[i];
            const bool text = dxf::valueKind(p.code) == dxf::ValueKind::kString;
            pairs.push_back(DxfPair{p.code, text ? decoder_(p.value) : std::string(p.value)});
        }
        drawing_->addKeptClass(std::move(pairs));
    }

    void readHeader(const Object& o) {
        const auto& ps = o.pairs;
        for (std::size_t i = 2; i < ps.size(); ++i) {
            if (ps[i].code != 9) continue;
            HeaderValue v;
            std::string_view name = dxf::trimmed(ps[i].value);
            if (!name.empty() && name.front() == '$') name.remove_prefix(1);
            v.name = toUpperAscii(std::string(name));
            if (i + 1 >= ps.size() || ps[i + 1].code == 9) continue;
            const Pair& first = ps[++i];
            v.code = first.code;
            if (first.code >= 10 && first.code <= 18) {
                v.isPoint = true;
                v.x = first.real;
                while (i + 1 < ps.size() && ps[i + 1].code != 9) {
                    const Pair& q = ps[++i];
                    if (q.code == first.code + 10) v.y = q.real;
                    if (q.code == first.code + 20) v.z = q.real;
                }
            } else {
                v.text.assign(first.value);
                v.integer = first.integer;
                v.x = first.real;
            }
            header_.push_back(std::move(v));
        }
    }

    void applyCodepage() {
        std::string cp = "ANSI_1252";
        std::string version;
        for (const auto& v : header_) {
            if (v.name == "DWGCODEPAGE") cp = std::string(dxf::trimmed(v.text));
            if (v.name == "ACADVER") version = std::string(dxf::trimmed(v.text));
        }
        // From release 2007 on, files are UTF-8 whatever the code page says.
        if (version >= "AC1021") cp = "UTF8";
        decoder_.setCodepage(dxf::iconvNameOfCodepage(cp));
    }

    void finishDrawing() {
        const std::uint64_t handseed = applyHeader();
        std::vector<std::uint64_t> objectHandles;
        objectHandles.reserve(tables_.dicts.size() + tables_.xrecords.size() +
                              tables_.rawObjects.size() + tables_.groups.size());
        for (const auto& [h, x] : tables_.dicts) objectHandles.push_back(h);
        for (const auto& [h, x] : tables_.xrecords) objectHandles.push_back(h);
        for (const auto& o : tables_.rawObjects) objectHandles.push_back(o.handle);
        for (const auto& [h, g] : tables_.groups) objectHandles.push_back(h);
        settleHandles(objectHandles, takenHandles(objectHandles), handseed);
        moveEntities();
        tables_.buildNamedObjects();
        tables_.keepObjects();
    }

    /// The header's variables into the drawing; returns the file's handle
    /// seed (0 when it gives none).
    std::uint64_t applyHeader() {
        Drawing& d = *drawing_;
        std::uint64_t handseed = 0;
        using K = dxf::ValueKind;
        for (const auto& v : header_) {
            const K kind = dxf::valueKind(v.code);
            if (v.name == "ACADVER" || v.name == "DWGCODEPAGE" || v.name.empty()) continue;
            if (v.name == "HANDSEED") {
                dxf::parseHandle(v.text, handseed);
                continue;
            }
            if (v.name == "CLAYER") {
                d.setCurrentLayer(decoder_(v.text));
                continue;
            }
            if (v.name == "CECOLOR") {
                // A colour number under a code that holds no integer is no
                // colour: the drawing keeps its own.
                if (kind != K::kInt16 && kind != K::kInt32 && kind != K::kInt64) continue;
                const std::int64_t c = v.integer;
                d.setCurrentColor(c >= 0 && c <= 256 ? static_cast<int>(c) : kColorByLayer);
                continue;
            }
            if (kind == K::kHandle || v.code == 5 || v.code == 105)
                continue;  // handles of this file mean nothing after it
            if (v.isPoint) {
                d.setHeaderVar(v.name, Vec3{v.x, v.y, v.z});
            } else if (kind == K::kReal) {
                d.setHeaderVar(v.name, v.x);
            } else if (kind == K::kInt16 || kind == K::kInt32 || kind == K::kBool ||
                       kind == K::kInt64) {
                d.setHeaderVar(v.name, static_cast<int>(std::clamp<std::int64_t>(
                                           v.integer, INT32_MIN, INT32_MAX)));
            } else {
                d.setHeaderVar(v.name, decoder_(v.text));
            }
        }
        return handseed;
    }

    /// The drawing hands out its blocks as const; ours to fill while reading.
    std::vector<Entity>& blockEntities(std::size_t i) {
        return const_cast<Block&>(drawing_->blocks()[i]).entities;
    }

    /// Handles used more than once by the objects and entities read, in
    /// order. Taken handles are found by sorting them, which needs a number
    /// per entity where a set of them needed several; and when model
    /// space's handles rise, as a file's mostly do, no two of them are the
    /// same, so only the others are sorted and model space's looked up
    /// among them.
    std::vector<std::uint64_t> takenHandles(const std::vector<std::uint64_t>& objectHandles) {
        const Drawing& d = *drawing_;
        std::vector<std::uint64_t> taken;
        bool modelRises = true;
        std::uint64_t last = 0;
        model_.forEach([&](const Entity& e) {
            if (e.handle == 0) return;
            if (e.handle <= last) modelRises = false;
            last = e.handle;
        });
        std::vector<std::uint64_t> all;
        std::size_t count = objectHandles.size() + paper_.size();
        for (const auto& b : d.blocks()) count += b.entities.size();
        if (!modelRises) count += model_.size();
        all.reserve(count);  // no doubling: one number per entity at most
        all = objectHandles;
        const auto add = [&all](const Entity& e) {
            if (e.handle != 0) all.push_back(e.handle);
        };
        if (!modelRises) model_.forEach(add);
        paper_.forEach(add);
        for (std::size_t i = 0; i < d.blocks().size(); ++i)
            for (const auto& e : blockEntities(i)) add(e);
        std::sort(all.begin(), all.end());
        for (std::size_t i = 1; i < all.size(); ++i)
            if (all[i] == all[i - 1] && (taken.empty() || taken.back() != all[i]))
                taken.push_back(all[i]);
        if (modelRises) {
            model_.forEach([&](const Entity& e) {
                if (e.handle != 0 && std::binary_search(all.begin(), all.end(), e.handle))
                    taken.push_back(e.handle);
            });
            std::sort(taken.begin(), taken.end());
            taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
        }
        return taken;
    }

    /// Handles: the file's are kept, new ones given where missing or taken.
    /// Objects keep theirs; of entities sharing a handle the first one read
    /// keeps it. The handles of the file's records stay unused: kept data
    /// may name them. Block entities get their new handles here, model and
    /// paper space's as they move into the drawing.
    void settleHandles(const std::vector<std::uint64_t>& objectHandles,
                       const std::vector<std::uint64_t>& taken, std::uint64_t handseed) {
        Drawing& d = *drawing_;
        std::uint64_t maxHandle = handseed > 0 ? handseed - 1 : 0;
        for (const auto& [h, r] : d.fileRecords()) maxHandle = std::max(maxHandle, h);
        for (const auto h : objectHandles) maxHandle = std::max(maxHandle, h);
        std::unordered_set<std::uint64_t> claimed;  // of the handles used twice
        for (const auto h : objectHandles)
            if (std::binary_search(taken.begin(), taken.end(), h)) claimed.insert(h);
        const auto settle = [&](Entity& e) {
            if (e.handle != 0 && std::binary_search(taken.begin(), taken.end(), e.handle) &&
                !claimed.insert(e.handle).second)
                e.handle = 0;
            maxHandle = std::max(maxHandle, e.handle);
        };
        model_.forEach(settle);
        paper_.forEach(settle);
        for (std::size_t i = 0; i < d.blocks().size(); ++i)
            for (auto& e : blockEntities(i)) settle(e);
        if (maxHandle < std::numeric_limits<std::uint64_t>::max()) d.reserveHandle(maxHandle);
        for (std::size_t i = 0; i < d.blocks().size(); ++i)
            for (auto& e : blockEntities(i))
                if (e.handle == 0) e.handle = d.newHandle();
    }

    /// Handles are settled: the entities go over, the chunks they were read
    /// into freed as they empty.
    void moveEntities() {
        Drawing& d = *drawing_;
        model_.forEach([&d](Entity& e) {
            if (e.handle == 0) e.handle = d.newHandle();
        });
        model_.moveInto(d.entities());
        if (paper_.size() > 0) {
            paper_.forEach([&d](Entity& e) {
                if (e.handle == 0) e.handle = d.newHandle();
            });
            paper_.moveInto(d.addBlock("*Paper_Space").entities);
        }
    }

    std::string_view data_;
    std::function<void(std::size_t, std::size_t)> passed_;
    std::optional<std::size_t> entitiesFrom_;  // offset of the section's first object
    dxf::PairReader pairs_;
    std::unique_ptr<Drawing> drawing_;
    std::optional<View> activeView_;  // of the first usable *ACTIVE VPORT record
    dxf::Decoder decoder_;
    dxf::ReadLog log_;
    dxf::EntityReader entities_;
    dxf::TableReader tables_;
    Object cur_;
    Section section_ = Section::kNone;
    bool skippingVariable_ = false;  // the rest of a damaged header variable
    std::string sectionName_;
    std::vector<HeaderValue> header_;
    dxf::EntityChunks model_;
    dxf::EntityChunks paper_;          // the active layout's, in ENTITIES
    dxf::EntityChunks blockEntities_;  // of the block being read
    Block* block_ = nullptr;
};

std::unique_ptr<Drawing> readFrom(std::string_view data, const std::string& name,
                                  DxfReadNotes* notes,
                                  std::function<void(std::size_t, std::size_t)> passed = {},
                                  dxf::PairReader::More more = {}) {
    try {
        Reader reader(data, name, std::move(more));
        reader.onPassed(std::move(passed));
        return reader.read(notes);
    } catch (const DxfError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw DxfError(name + ": not enough memory to read it");
    } catch (const std::exception& e) {
        throw DxfError(name + ": " + e.what());
    }
}

/// A file descriptor, closed when it goes.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

/// A file's bytes, in pages of their own (not filled with zeros first),
/// read as reading reaches them: half a megabyte ahead of it, with the pages
/// of what it has passed moved ahead (or given back) as it goes, so that a
/// large drawing is never held whole as bytes, let alone beside its
/// entities. Once reading has begun the bytes never move.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() {
        if (base_) ::munmap(base_, room_);
    }

    /// Opens the file: a regular file only (checked on what was opened; a
    /// FIFO would block the reader and a device never end), read as fill()
    /// asks.
    void open(const std::string& path) {
        path_ = path;
        try {
            fd_.fd = openRegularFile(path);
        } catch (const FileReadError& e) {
            throw DxfError(e.what());
        }
        struct stat st {};
        if (::fstat(fd_.fd, &st) != 0)
            throw DxfError(path + ": cannot open: " + std::strerror(errno));
        // Room for the file as it is now and some growth: pages not yet
        // read cost nothing. A file that grows past it while it is read is
        // read as far as the room goes.
        const auto size = static_cast<std::size_t>(st.st_size);
        reserve(size + size / 8 + kAhead);
    }

    /// What has been read so far.
    std::string_view view() const { return {base_, size_}; }
    /// Reads on until at least n bytes (and half a megabyte more) are in or
    /// the file ends; what has been read so far.
    std::string_view fill(std::size_t n) {
        const std::size_t want = std::min(std::max(n, size_ + kAhead), room_);
        while (!ended_ && size_ < want)
            if (!readSome(want)) ended_ = true;
        if (size_ == room_) ended_ = true;
        return view();
    }
    bool ended() const { return ended_; }

    /// The bytes [from, to) will not be read again: their whole pages go
    /// (they would read as zeros after), half a megabyte or more at a time. They
    /// move ahead, to where the next bytes will be read, so that reading on
    /// fills pages already there instead of the system handing out (and
    /// clearing) fresh ones; where the system cannot move them they go back
    /// to it.
    void passed(std::size_t from, std::size_t to) {
        const std::size_t first = std::max((from + page() - 1) / page() * page(), released_);
        const std::size_t last = std::min(to, size_) / page() * page();
        if (last <= first || last - first < kStep) return;
        const std::size_t length = last - first;
        const std::size_t ahead = std::max((size_ + page() - 1) / page() * page(), moved_);
        if (canMove_ && ahead + length <= room_) {
            // The old range stays mapped, without pages.
            if (::mremap(base_ + first, length, length,
                         MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP,
                         base_ + ahead) != MAP_FAILED) {
                moved_ = ahead + length;
                released_ = last;
                return;
            }
            canMove_ = false;  // a system without it: pages go back from now on
        }
        if (::madvise(base_ + first, length, MADV_DONTNEED) == 0) released_ = last;
    }

private:
    static constexpr std::size_t kStep = std::size_t{1} << 19;
    static constexpr std::size_t kAhead = std::size_t{1} << 19;
    static std::size_t page() {
        static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        return size;
    }

    /// Room for at least n bytes, keeping those read (only before reading
    /// begins: the bytes may move).
    void reserve(std::size_t n) {
        if (n <= room_) return;
        const std::size_t room = (n + page() - 1) / page() * page();
        void* p = base_ ? ::mremap(base_, room_, room, MREMAP_MAYMOVE)
                        : ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                                 -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        base_ = static_cast<char*>(p);
        room_ = room;
    }

    /// One read towards `until` bytes; false at the end of the file.
    bool readSome(std::size_t until) {
        for (;;) {
            const ssize_t got = ::read(fd_.fd, base_ + size_, until - size_);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw DxfError(path_ + ": cannot read: " + std::strerror(errno));
            size_ += static_cast<std::size_t>(got);
            return got > 0;
        }
    }

    std::string path_;
    Fd fd_{-1};
    char* base_ = nullptr;
    std::size_t room_ = 0;
    std::size_t size_ = 0;
    std::size_t released_ = 0;
    std::size_t moved_ = 0;  // the end of the pages moved ahead
    bool canMove_ = true;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<Drawing> readDxf(const std::string& path, DxfReadNotes* notes) {
    try {
        FileBytes bytes;
        bytes.open(path);
        auto d = readFrom(
            bytes.view(), path, notes,
            [&bytes](std::size_t from, std::size_t to) { bytes.passed(from, to); },
            [&bytes](std::size_t n) { return bytes.fill(n); });
        d->setPath(path);
        return d;
    } catch (const std::bad_alloc&) {
        throw DxfError(path + ": not enough memory to read it");
    }
}

std::unique_ptr<Drawing> readDxf(const std::string& path) { return readDxf(path, nullptr); }

std::unique_ptr<Drawing> readDxfText(const std::string& bytes, const std::string& nameForMessages,
                                     DxfReadNotes* notes) {
    return readFrom(bytes, nameForMessages, notes);
}

std::unique_ptr<Drawing> readDxfText(const std::string& bytes, const std::string& nameForMessages) {
    return readFrom(bytes, nameForMessages, nullptr);
}

}  // namespace host
