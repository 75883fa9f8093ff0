// The BLOCKS and ENTITIES sections of a DXF file: every kind of entity.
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

// Writes entities as group-code pairs through out_, first inside the block definitions, then in
// the ENTITIES section. storedEntity leaves out what cannot be stored; entity gathers the shared
// attributes, sets handle_ and owner_ and picks the geometry overload for the kind, with
// entityHead writing the common part. Handles come from plan_, except those of attributes, later
// objects of kept kinds and SEQEND, which are taken from nextSub_ in the order of writing.
// entityHead reads paper_, so it must be set before paper-space entities are written and cleared
// after them.
void Writer::layoutBlock(const char* name, std::uint64_t record, std::uint64_t begin,
                         std::uint64_t end, bool paper) {
    out_.record("BLOCK", begin, record);
    out_.dxfString(100, "AcDbEntity");
    if (paper) out_.dxfInt(67, 1);
    out_.dxfString(8, "0");
    out_.dxfString(100, "AcDbBlockBegin");
    out_.dxfString(2, name);
    out_.dxfInt(70, 0);
    out_.coord(10, 0.0, 0.0, 0.0);
    out_.dxfString(3, name);
    out_.dxfString(1, "");
    out_.record("ENDBLK", end, record);
    out_.dxfString(100, "AcDbEntity");
    if (paper) out_.dxfInt(67, 1);
    out_.dxfString(8, "0");
    out_.dxfString(100, "AcDbBlockEnd");
}

void Writer::blocks() {
    out_.section("BLOCKS");
    layoutBlock("*Model_Space", plan_.modelRecord, plan_.modelBegin, plan_.modelEnd, false);
    layoutBlock("*Paper_Space", plan_.paperRecord, plan_.paperBegin, plan_.paperEnd, true);
    for (const auto& b : plan_.blocks) {
        const std::string name(enc_(b.name));
        // A planned block may have no definition behind it: it then gets a zero base point, flags
        // 0 and no entities, but still its BLOCK and ENDBLK.
        const Vec3 base = b.block ? b.block->base : Vec3{};
        out_.setContext(b.begin);
        // The test is on the encoded name. A block without one gets neither BLOCK nor ENDBLK, and
        // its entities are not visited, so they take nothing from nextSub_.
        if (name.empty()) continue;
        // The blocks of further paper-space layouts, and what they
        // hold, are on paper.
        const bool paper = isPaperSpaceBlock(b.name);
        const int flags = b.block ? b.block->flags : 0;
        // Bit 4 marks an external reference. flags is 0 when b.block is null, so a true xref also
        // means the pointer read for the path below is set.
        const bool xref = (flags & 4) != 0;
        out_.record("BLOCK", b.begin, b.record);
        out_.dxfString(100, "AcDbEntity");
        if (paper) out_.dxfInt(67, 1);
        out_.dxfString(8, "0");
        out_.dxfString(100, "AcDbBlockBegin");
        out_.dxfString(2, name);
        out_.dxfInt(70, flags);
        out_.coord(10, base.x, base.y, base.z);
        out_.dxfString(3, name);
        out_.dxfString(1, xref ? enc_(b.block->xrefPath) : std::string_view());
        // Set only around the entities, for entityHead to read; the block's own records use the
        // local paper. Left set, it would put group 67 on the entities of the next block.
        paper_ = paper;
        if (b.block)
            for (std::size_t i = 0; i < b.block->entities.size(); ++i)
                storedEntity(b.block->entities[i], b.entityHandles[i], b.record);
        paper_ = false;
        out_.record("ENDBLK", b.end, b.record);
        out_.dxfString(100, "AcDbEntity");
        if (paper) out_.dxfInt(67, 1);
        out_.dxfString(8, "0");
        out_.dxfString(100, "AcDbBlockEnd");
    }
    out_.dxfString(0, "ENDSEC");
}

void Writer::entities() {
    out_.section("ENTITIES");
    const auto& all = d_.entities();
    // Where each piece's handles for following objects begin: after
    // those of the entities before it that are written.
    const std::size_t per = pieceSize();
    // With per 2, nextSub_ at 100 and entities needing 0, 3, 0 and 2 handles, firstSub becomes
    // 100, 103 and sub ends at 105.
    std::vector<std::uint64_t> firstSub;
    firstSub.reserve(all.size() / per + 1);
    std::uint64_t sub = nextSub_;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i % per == 0) firstSub.push_back(sub);
        // The count must match what writing takes from nextSub_: storedEntity skips an entity that
        // is not storable, so it counts for nothing here. A count too low would give two objects
        // the same handle.
        if (const std::size_t n = followingObjects(all[i]); n > 0 && storable(all[i])) sub += n;
    }
    inPieces(all.size(), per, [&](Writer& w, std::size_t begin, std::size_t end) {
        // A piece cannot know how many handles the pieces before it use, so it starts from the sum
        // made above. begin / per is the piece's number, as pieces start at multiples of per.
        w.nextSub_ = firstSub[begin / per];
        for (std::size_t i = begin; i < end; ++i)
            w.storedEntity(all[i], plan_.modelHandles[i], plan_.modelRecord);
    });
    // This Writer goes on after the handles the pieces used, so the paper-space entities below do
    // not repeat them.
    nextSub_ = sub;
    if (plan_.paperBlock) {
        paper_ = true;
        const auto& paper = plan_.paperBlock->entities;
        for (std::size_t i = 0; i < paper.size(); ++i)
            storedEntity(paper[i], plan_.paperHandles[i], plan_.paperRecord);
        paper_ = false;
    }
    out_.dxfString(0, "ENDSEC");
}

std::string Writer::encodedName(const std::string& s, const char* fallback) {
    // Only the caller's own name goes through enc_; the fallback is returned as given.
    return s.empty() ? std::string(fallback) : std::string(enc_(s));
}

/// An entity that no file can hold is left out and named in leftOut.
void Writer::storedEntity(const Entity& e, std::uint64_t handle, std::uint64_t owner) {
    if (!storable(e)) {
        // The drawing's handle is noted, not the one planned for the file, because groups() looks
        // up its members by the drawing's handles.
        leftOut_.push_back(e.handle);
        return;
    }
    entity(e, handle, owner);
}

void Writer::entity(const Entity& e, std::uint64_t handle, std::uint64_t owner) {
    out_.setContext(handle);
    // An index outside 0 to 256, such as 300 or -2, is written as by-layer.
    const int color = (e.color >= 0 && e.color <= 256) ? e.color : kColorByLayer;
    // A linetype scale that is zero, negative, NaN or infinite becomes 1.0. A true colour is cut
    // to its low 24 bits, and a negative one becomes -1, which makes entityHead leave out group
    // 420.
    const Attr attr{
        layers_(e.layer, "0", enc_),
        color,
        e.lineweight,
        linetypes_(e.linetype, "BYLAYER", enc_),
        e.linetypeScale() > 0 && std::isfinite(e.linetypeScale()) ? e.linetypeScale() : 1.0,
        e.trueColor >= 0 ? (e.trueColor & 0xFFFFFF) : -1};
    // Both must be set before any geometry is written: leaderPairs finds a leader's note by
    // handle_, and following names handle_ as the owner of the later objects.
    handle_ = handle;
    owner_ = owner;
    const auto* ins = geomIf<InsertGeom>(e.geom);
    // An insert with attributes writes its own extended data, between itself and the first ATTRIB,
    // so the return keeps it from being written twice.
    if (ins && !ins->attribs.empty()) {
        insertWithAttribs(*ins, attr, e.xdata());
        return;
    }
    visitGeom([&](const auto& g) { geometry(g, attr); }, e.geom);
    // This has to come before following: once a VERTEX or SEQEND record has begun, further pairs
    // belong to that record and not to the entity.
    extendedData(e.xdata());
    if (const auto* kept = geomIf<KeptGeom>(e.geom)) following(*kept, attr);
}

/// The common part of every entity.
void Writer::entityHead(std::string_view type, std::uint64_t handle, std::uint64_t owner,
                        const Attr& a) {
    // An empty map is not searched. Each line falls back to the end() of its own map, so the
    // comparisons below hold.
    const auto xdict = xdictOf_.empty() ? xdictOf_.end() : xdictOf_.find(handle);
    const auto reactor = reactorOf_.empty() ? reactorOf_.end() : reactorOf_.find(handle);
    // The 102 groups stand between the handle (5) and the owner (330). record takes both in one
    // call, so here the pairs are written one by one.
    if (xdict != xdictOf_.end() || reactor != reactorOf_.end()) {
        out_.dxfString(0, type);
        out_.handleCode(5, handle);
        if (reactor != reactorOf_.end()) {
            // The leader that names this note.
            out_.dxfString(102, "{ACAD_REACTORS");
            out_.handleCode(330, reactor->second);
            out_.dxfString(102, "}");
        }
        if (xdict != xdictOf_.end()) {
            // The entity's extension dictionary, kept from its file.
            out_.dxfString(102, "{ACAD_XDICTIONARY");
            out_.handleCode(360, xdict->second);
            out_.dxfString(102, "}");
        }
        out_.handleCode(330, owner);
    } else {
        out_.record(type, handle, owner);
    }
    out_.dxfString(100, "AcDbEntity");
    if (paper_) out_.dxfInt(67, 1);
    out_.dxfString(8, a.layer);
    out_.dxfInt(62, a.color);
    if (a.color24 >= 0) out_.dxfInt(420, a.color24);
    out_.dxfInt(370, a.lineweight);
    out_.dxfReal(48, a.linetypeScale);
    out_.dxfString(6, a.linetype);
}

void Writer::extendedData(const std::vector<DxfPair>& xdata) {
    for (const auto& x : xdata) keptPair(x);
}

void Writer::keptPair(const DxfPair& p) {
    const dxf::ValueKind kind = dxf::valueKind(p.code);
    // Text goes through enc_, except subclass markers (100) and the control strings that open and
    // close groups (102), which are written as kept.
    if (kind == dxf::ValueKind::kString && p.code != 100 && p.code != 102) {
        out_.dxfString(p.code, enc_(p.value));
    } else if (kind == dxf::ValueKind::kHandle && !remap_.empty()) {
        // A reference to a table record of the file: to its new handle.
        std::uint64_t h = 0;
        // A value that does not parse as a handle, or that remap_ does not hold, is written as it
        // was read.
        auto it = dxf::parseHandle(p.value, h) ? remap_.find(h) : remap_.end();
        if (it != remap_.end())
            out_.handleCode(p.code, it->second);
        else
            out_.dxfString(p.code, p.value);
    } else {
        // Numbers pass through as the text they were read as, with no conversion to a number and
        // back.
        out_.dxfString(p.code, p.value);
    }
}

void Writer::geometry(const KeptGeom& g, const Attr& a) {
    entityHead(g.kind, a);
    // A leader cannot simply repeat its pairs: the handle of its note may be a different one in
    // this file, or the note may be missing from it.
    if (g.kind == "LEADER") {
        leaderPairs(g);
        return;
    }
    const bool mtext = g.kind == "MTEXT";
    for (const auto& p : g.pairs) {
        // The first code 0 begins a later object. entity has following write those, after the
        // extended data.
        if (p.code == 0) break;
        if (mtext && (p.code == 1 || p.code == 3) && !fitsInFile(p.value))
            mtextPieces(p);
        else
            keptPair(p);
    }
}

/// MTEXT contents too long for a line of the file (read from another
/// program's file): in pieces as the host makes them, the last in the
/// group it came in.
void Writer::mtextPieces(const DxfPair& p) {
    std::string_view rest = p.value;
    // A rest of exactly kMtextPiece goes out whole below. The loop ends only because each piece
    // takes something off, so mtextPieceLength must not return 0 here.
    while (rest.size() > kMtextPiece) {
        const std::size_t n = mtextPieceLength(rest);
        out_.dxfString(3, enc_(rest.substr(0, n)));
        rest.remove_prefix(n);
    }
    // A value from group 1 thus ends in group 1, which closes the contents, while one from group 3
    // stays in 3 because more contents follow it.
    out_.dxfString(p.code, enc_(rest));
}

/// The later objects of a kept kind (VERTEX, SEQEND), each under a
/// handle of its own and owned by the entity.
void Writer::following(const KeptGeom& g, const Attr&) {
    // The pairs before the first code 0 are the entity's own and were written by geometry, so they
    // are passed over here.
    bool inSub = false;
    for (const auto& p : g.pairs) {
        if (p.code == 0) {
            inSub = true;
            // Each code 0 takes one handle: three VERTEX and a SEQEND with nextSub_ at 200 get 200
            // to 203, and nextSub_ is left at 204.
            out_.record(p.value, nextSub_++, handle_);
            continue;
        }
        if (inSub) keptPair(p);
    }
}

// The INSERT, its ATTRIBs and a SEQEND form one run of records. Each record after the first takes
// a handle from nextSub_ and names the insert as its owner, so two attributes use three handles.
void Writer::insertWithAttribs(const InsertGeom& g, const Attr& a,
                               const std::vector<DxfPair>& xdata) {
    const std::uint64_t insertHandle = handle_;
    entityHead("INSERT", insertHandle, owner_, a);
    out_.dxfString(100, "AcDbBlockReference");
    // Tells a reader that ATTRIB records follow, up to the SEQEND.
    out_.dxfInt(66, 1);
    out_.dxfString(2, enc_(g.block));
    out_.coord(10, g.position.x, g.position.y, g.position.z);
    out_.dxfReal(41, g.xScale);
    out_.dxfReal(42, g.yScale);
    out_.dxfReal(43, g.zScale);
    out_.dxfReal(50, tame(g.rotation) * kRadToDeg);
    if (g.columns > 1 || g.rows > 1) {
        out_.dxfInt(70, g.columns);
        out_.dxfInt(71, g.rows);
        out_.dxfReal(44, g.columnSpacing);
        out_.dxfReal(45, g.rowSpacing);
    }
    // The insert's extended data must end before the first ATTRIB begins, or it would be read as
    // that attribute's.
    extendedData(xdata);
    for (const auto& at : g.attribs) {
        const int color = (at.color >= 0 && at.color <= 256) ? at.color : kColorByLayer;
        const std::string layer = encodedName(at.layer, "0");
        // An attribute brings only a layer and colour; the rest are defaults: lineweight -1 (by
        // layer), linetype by layer, scale 1 and no true colour.
        const Attr aa{layer, color, -1, kByLayerName, 1.0, -1};
        entityHead("ATTRIB", nextSub_++, insertHandle, aa);
        const TextGeom& t = at.text;
        const bool aligned = t.hAlign != 0 || t.vAlign != 0;
        out_.dxfString(100, "AcDbText");
        out_.coord(10, t.position.x, t.position.y, t.position.z);
        out_.dxfReal(40, t.height);
        out_.dxfString(1, enc_(t.text));
        out_.dxfReal(50, tame(t.rotation) * kRadToDeg);
        if (t.widthFactor != 1.0) out_.dxfReal(41, t.widthFactor);
        if (t.oblique != 0.0) out_.dxfReal(51, t.oblique);
        out_.dxfString(7, textStyle(t.style));
        if (generation(t) != 0) out_.dxfInt(71, generation(t));
        if (t.hAlign != 0) out_.dxfInt(72, t.hAlign);
        // Left/baseline text is placed by group 10 alone, so the alignment point is written only
        // for other alignments.
        if (aligned) out_.coord(11, t.alignPoint.x, t.alignPoint.y, t.alignPoint.z);
        out_.dxfString(100, "AcDbAttribute");
        out_.dxfString(2, enc_(at.tag.empty() ? std::string("TAG") : at.tag));
        out_.dxfInt(70, at.flags & 0xFF);
        // Vertical alignment is group 74 in an ATTRIB but 73 in a TEXT, so the two writers cannot
        // share this line.
        if (t.vAlign != 0) out_.dxfInt(74, t.vAlign);
    }
    // SEQEND does not go through entityHead, so its paper flag and layer are written here; the
    // layer is the insert's.
    out_.record("SEQEND", nextSub_++, insertHandle);
    out_.dxfString(100, "AcDbEntity");
    if (paper_) out_.dxfInt(67, 1);
    out_.dxfString(8, a.layer);
}

void Writer::geometry(const LineGeom& g, const Attr& a) {
    entityHead("LINE", a);
    out_.dxfString(100, "AcDbLine");
    out_.coord(10, g.a.x, g.a.y, g.a.z);
    out_.coord(11, g.b.x, g.b.y, g.b.z);
}

void Writer::geometry(const ArcGeom& g, const Attr& a) {
    entityHead("ARC", a);
    out_.dxfString(100, "AcDbCircle");
    out_.coord(10, g.centre.x, g.centre.y, g.centre.z);
    out_.dxfReal(40, g.radius);
    // Centre and radius belong to the circle part of an arc, the angles to the arc part, so the
    // marker must stand between them.
    out_.dxfString(100, "AcDbArc");
    out_.dxfReal(50, tame(g.startAngle) * kRadToDeg);
    out_.dxfReal(51, tame(g.endAngle) * kRadToDeg);
}

void Writer::geometry(const CircleGeom& g, const Attr& a) {
    entityHead("CIRCLE", a);
    out_.dxfString(100, "AcDbCircle");
    out_.coord(10, g.centre.x, g.centre.y, g.centre.z);
    out_.dxfReal(40, g.radius);
}

void Writer::geometry(const LwPolylineGeom& g, const Attr& a) {
    entityHead("LWPOLYLINE", a);
    out_.dxfString(100, "AcDbPolyline");
    out_.dxfInt(90, static_cast<int>(g.vertices.size()));
    out_.dxfInt(70, g.closed ? 1 : 0);
    if (g.constantWidth != 0.0) out_.dxfReal(43, g.constantWidth);
    for (const auto& v : g.vertices) {
        // Group 10 begins a new vertex, so the widths and bulge that follow belong to this one and
        // must not come before it.
        out_.dxfReal(10, v.x);
        out_.dxfReal(20, v.y);
        // If either width is set both are written, so a segment tapering from 2 to 0 gives 40 as 2
        // and 41 as 0.
        if (v.startWidth != 0.0 || v.endWidth != 0.0) {
            out_.dxfReal(40, v.startWidth);
            out_.dxfReal(41, v.endWidth);
        }
        if (v.bulge != 0.0) out_.dxfReal(42, v.bulge);
    }
}

void Writer::geometry(const HatchGeom& g, const Attr& a) {
    long long loops = 0;
    // Empty loops are skipped below, so they must not be counted in group 91: loops of 4, 0 and 1
    // edges give 2.
    for (const auto& loop : g.loops) loops += loop.empty() ? 0 : 1;
    entityHead("HATCH", a);
    out_.dxfString(100, "AcDbHatch");
    out_.coord(10, 0.0, 0.0, 0.0);   // elevation
    out_.coord(210, 0.0, 0.0, 1.0);  // extrusion
    if (g.solid)
        out_.dxfString(2, "SOLID");
    else
        out_.dxfString(2, enc_(g.pattern.empty() ? "ANSI31" : g.pattern));
    out_.dxfInt(70, g.solid ? 1 : 0);
    out_.dxfInt(71, 0);  // not associative
    out_.dxfInt(91, loops);
    for (const auto& loop : g.loops) {
        if (loop.empty()) continue;
        out_.dxfInt(92, 1);
        out_.dxfInt(93, static_cast<long long>(loop.size()));
        for (const HatchEdge& edge : loop) {
            if (const auto* l = std::get_if<HatchLineEdge>(&edge)) {
                out_.dxfInt(72, 1);
                out_.dxfReal(10, l->a.x);
                out_.dxfReal(20, l->a.y);
                out_.dxfReal(11, l->b.x);
                out_.dxfReal(21, l->b.y);
            } else {
                const auto& c = std::get<HatchArcEdge>(edge);
                // Clockwise arcs go in with their angles negated, as
                // the format has it.
                const double sign = c.counterClockwise ? 1.0 : -1.0;
                out_.dxfInt(72, 2);
                out_.dxfReal(10, c.centre.x);
                out_.dxfReal(20, c.centre.y);
                out_.dxfReal(40, c.radius);
                // For a clockwise arc held as 30 to 90 degrees, degrees() is given the radians of
                // -30 and -90, and group 73 is 0.
                out_.dxfReal(50, degrees(sign * tame(c.startAngle)));
                out_.dxfReal(51, degrees(sign * tame(c.endAngle)));
                out_.dxfInt(73, c.counterClockwise ? 1 : 0);
            }
        }
        out_.dxfInt(97, 0);  // no source objects
    }
    out_.dxfInt(75, 0);  // odd parity
    out_.dxfInt(76, 1);  // predefined pattern
    if (!g.solid) {
        // One pattern line at 45 degrees, as ANSI31 has.
        out_.dxfReal(52, g.patternAngle);
        out_.dxfReal(41, g.patternScale);
        out_.dxfInt(77, 0);
        out_.dxfInt(78, 1);
        out_.dxfReal(53, 45.0);
        out_.dxfReal(43, 0.0);
        out_.dxfReal(44, 0.0);
        // The step from one line to the next, at right angles to the 45-degree line: 0.125 ×
        // 0.7071 = 0.0884 each way, so the lines lie 0.125 apart.
        out_.dxfReal(45, -0.0883883476483184);
        out_.dxfReal(46, 0.0883883476483185);
        // No dashes: the pattern line is continuous.
        out_.dxfInt(79, 0);
    }
    out_.dxfInt(98, 0);  // no seed points
    out_.dxfString(1001, "ACAD");
    out_.dxfReal(1010, 0.0);
    out_.dxfReal(1020, 0.0);
    out_.dxfInt(1030, 0);
}

void Writer::geometry(const TextGeom& g, const Attr& a) {
    // Left/baseline text stands at its position; any other alignment
    // at its alignment point.
    const bool aligned = g.hAlign != 0 || g.vAlign != 0;
    const Vec3& ap = aligned ? g.alignPoint : g.position;
    entityHead("TEXT", a);
    out_.dxfString(100, "AcDbText");
    out_.coord(10, g.position.x, g.position.y, g.position.z);
    out_.dxfReal(40, g.height);
    out_.dxfString(1, enc_(g.text));
    out_.dxfReal(50, degrees(tame(g.rotation)));
    out_.dxfReal(41, g.widthFactor);
    if (g.oblique != 0.0) out_.dxfReal(51, g.oblique);
    out_.dxfString(7, textStyle(g.style));
    out_.dxfInt(71, generation(g));
    out_.dxfInt(72, g.hAlign);
    // Written for left/baseline text too, where ap is the position and groups 10 and 11 agree.
    out_.coord(11, ap.x, ap.y, ap.z);
    // The marker comes a second time because vertical alignment belongs to a second AcDbText part
    // of the record.
    out_.dxfString(100, "AcDbText");
    out_.dxfInt(73, g.vAlign);
}

/// The name a text's style is written under: its own where the style
/// table has it, else the standard style (a reference to a style the
/// file does not hold is an error to other readers).
std::string Writer::textStyle(const std::string& name) {
    // An empty name or Standard in any case needs no look-up. A style that is found is written
    // with its record's spelling, not the text's.
    if (!name.empty() && !equalsNoCase(name, "Standard"))
        if (const KeptRecord* r = d_.findKeptRecord("STYLE", name))
            return std::string(enc_(r->name));
    return "Standard";
}

void Writer::geometry(const InsertGeom& g, const Attr& a) {
    // entity sends inserts with attributes to insertWithAttribs, so this one has none. A 3 by 1
    // insert counts as an array and gets 70 as 3 and 71 as 1.
    const bool array = g.columns != 1 || g.rows != 1;
    entityHead("INSERT", a);
    out_.dxfString(100, array ? "AcDbMInsertBlock" : "AcDbBlockReference");
    out_.dxfString(2, enc_(g.block));
    out_.coord(10, g.position.x, g.position.y, g.position.z);
    // Scales are written only when not 1, the rotation
    // only when not 0, as files written before had them.
    if (g.xScale != 1.0 || g.yScale != 1.0 || g.zScale != 1.0) {
        // All three go out when one differs from 1, so scales of 2, 1, 1 are written in full.
        out_.dxfReal(41, g.xScale);
        out_.dxfReal(42, g.yScale);
        out_.dxfReal(43, g.zScale);
    }
    const double rotation = tame(g.rotation) * kRadToDeg;
    if (rotation != 0.0) out_.dxfReal(50, rotation);
    if (array) {
        out_.dxfInt(70, g.columns);
        out_.dxfInt(71, g.rows);
    }
    if (g.columnSpacing != 0.0 || g.rowSpacing != 0.0) {
        out_.dxfReal(44, g.columnSpacing);
        out_.dxfReal(45, g.rowSpacing);
    }
}

}  // namespace host::dxfw
