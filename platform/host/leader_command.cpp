// LEADER: a leader line through picked points, straight or a spline, with
// or without an arrowhead, and its note: lines of text (an MTEXT), a copy
// of a text, multiline text, tolerance or block reference, or a block
// inserted at its end. The LEADER names its note (340), as other programs
// read it.
#include <cmath>
#include <numbers>

#include "acad/win32.h"
#include "acdrawing/annotation_links.h"
#include "acdrawing/dimension.h"
#include "acdrawing/entity_geom.h"
#include "achost/host.h"
#include "annotation_commands.h"

namespace host {

namespace {

using V = CommandInput::Value;
constexpr double kDeg = std::numbers::pi / 180.0;

Vec3 toVec(const ads_point& p) { return {p.x, p.y, p.z}; }

/// Format's choices: an arrowhead at the start, a spline through the points.
struct LeaderFormat {
    bool arrow = true;
    bool spline = false;
};

/// What the leader annotates: nothing, lines of text, or an entity made
/// for it (a copy, a block reference) with its kind.
struct LeaderNoteMade {
    LeaderNote kind = LeaderNote::None;
    std::string text;    // lines of text, for an MTEXT made here
    Entity entity{};     // a copy or an insert, placed
    bool fresh = false;  // made here: on the current layer and colour
};

/// The ends of the command: Esc cancels, anything else ends it quietly.
int endedBy(const V& v) { return v.kind == V::Cancel ? RTCAN : RTNORM; }

/// Format's option; false when cancelled.
bool askFormat(CommandInput& in, LeaderFormat& f) {
    V v = in.text("Enter leader format option [Spline/STraight/Arrow/None] <Exit>: ");
    if (v.kind == V::Cancel) return false;
    switch (keywordIndex(v.text, {"Spline", "STraight", "Arrow", "None"})) {
        case 0:
            f.spline = true;
            break;
        case 1:
            f.spline = false;
            break;
        case 2:
            f.arrow = true;
            break;
        case 3:
            f.arrow = false;
            break;
        default:
            break;  // Exit, or a word that names none: back to the points
    }
    return true;
}

/// The leader's points from its start, with Format and Undo on the way;
/// ended by Annotation (or Enter). False when the command ends (`rc` says
/// how).
bool leaderPoints(Host& h, CommandInput& in, std::vector<Vec3>& pts, LeaderFormat& f, int& rc) {
    for (;;) {
        const ads_point last{pts.back().x, pts.back().y, 0};
        V v = pts.size() < 2
                  ? in.point("Specify next point: ", &last)
                  : in.pointOrText("Specify next point or [Annotation/Format/Undo] <Annotation>: ",
                                   &last);
        if (v.kind == V::Cancel) {
            rc = RTCAN;
            return false;
        }
        if (v.kind == V::Point) {
            pts.push_back(toVec(v.point));
            continue;
        }
        if (pts.size() < 2) {
            rc = RTNORM;  // no leader of one point
            return false;
        }
        const int k =
            v.kind == V::Enter ? 0 : keywordIndex(v.text, {"Annotation", "Format", "Undo"});
        if (k == 0) return true;
        if (k == 2) {
            pts.pop_back();  // back to the point before (the start stays)
        } else if (k == 1) {
            if (!askFormat(in, f)) {
                rc = RTCAN;
                return false;
            }
        } else if (refuseWord(h, in, v.text, "a point (x,y), A, F, U, an empty line or ESC",
                              "Invalid point.")) {
            rc = RTERROR;
            return false;
        }
    }
}

/// Where the note goes: beside the leader's last point, on the side it
/// points to, a text gap away.
struct NotePlace {
    Vec3 at;
    bool right = true;
};
NotePlace notePlace(const std::vector<Vec3>& pts, double gap) {
    const Vec3& last = pts.back();
    const Vec3& before = pts[pts.size() - 2];
    const bool right = last.x >= before.x;
    return {{last.x + (right ? 1 : -1) * gap, last.y, 0}, right};
}

/// The point an entity is copied by: an MTEXT's, a tolerance's or an
/// insert's insertion point. nullopt for the kinds Copy does not take.
std::optional<Vec3> copyAnchor(const Entity& e, LeaderNote& kind) {
    if (const auto* i = geomIf<InsertGeom>(e.geom)) {
        kind = LeaderNote::Insert;
        return i->position;
    }
    const auto* k = geomIf<KeptGeom>(e.geom);
    if (!k || (k->kind != "MTEXT" && k->kind != "TOLERANCE")) return std::nullopt;
    kind = k->kind == "MTEXT" ? LeaderNote::Mtext : LeaderNote::Tolerance;
    return Vec3{k->real(10), k->real(20), 0};
}

/// A TEXT as the MTEXT of a leader's note: its words, height and style,
/// at `at` by its middle left (or right).
Entity textAsMtext(const Entity& e, const TextGeom& t, const NotePlace& p) {
    Entity note = e;
    note.handle = 0;
    note.geom = mtextGeom(p.at, t.height, 0, p.right ? 4 : 6, t.rotation, 1,
                          t.style.empty() ? std::string("Standard") : t.style, t.text, 1);
    return note;
}

/// Copy: an existing text, multiline text, tolerance or block reference,
/// copied to the leader's end. False when the command ends (`rc`).
bool copyNote(Host& h, const NotePlace& place, LeaderNoteMade& note, int& rc) {
    for (;;) {
        ads_name ent;
        ads_point at;
        const int got = h.entSel("Select an object to copy: ", ent, at);
        if (got != RTNORM) {
            rc = got == RTCAN ? RTCAN : RTNORM;
            return false;
        }
        const Entity* e = h.drawing().findEntity(ent.handle);
        if (!e) continue;
        if (const auto* t = geomIf<TextGeom>(e->geom)) {
            note.kind = LeaderNote::Mtext;
            note.entity = textAsMtext(*e, *t, place);
            return true;
        }
        LeaderNote kind = LeaderNote::None;
        if (const auto anchor = copyAnchor(*e, kind)) {
            note.kind = kind;
            note.entity = *e;
            note.entity.handle = 0;
            translateEntity(note.entity, place.at.x - anchor->x, place.at.y - anchor->y);
            return true;
        }
        h.message("Object selected is not text, multiline text, a tolerance or a block reference.");
    }
}

/// A block's name typed at Block's prompt (? lists them); nullopt when
/// the command ends (`rc`).
std::optional<std::string> askBlockName(Host& h, CommandInput& in, int& rc) {
    const Drawing& d = h.drawing();
    for (;;) {
        V v = in.text("Enter block name or [?]: ");
        if (v.kind != V::Text || v.text.empty()) {
            rc = endedBy(v);
            return std::nullopt;
        }
        if (v.text == "?") {
            for (const auto& b : d.blocks())
                if (!(b.flags & 1) && !b.name.empty() && b.name[0] != '*') h.message("  " + b.name);
            continue;
        }
        const Block* b = d.findBlock(v.text);
        if (b && !isPaperSpaceBlock(b->name)) return b->name;
        if (refuseWord(h, in, v.text, "the name of a block of the drawing, ? or ESC",
                       "Block \"" + v.text + "\" not found."))
            rc = RTERROR;
        if (rc == RTERROR) return std::nullopt;
    }
}

/// Block: a block reference at the leader's end (or a point given), its
/// scales and rotation. False when the command ends (`rc`).
bool blockNote(Host& h, CommandInput& in, const Vec3& end, LeaderNoteMade& note, int& rc) {
    const auto name = askBlockName(h, in, rc);
    if (!name) return false;
    const ads_point from{end.x, end.y, 0};
    V pt = in.point(
        "Specify insertion point <" + formatReal(end.x) + "," + formatReal(end.y) + ">: ", &from);
    if (pt.kind == V::Cancel) {
        rc = RTCAN;
        return false;
    }
    InsertGeom ins;
    ins.block = *name;
    ins.position = pt.kind == V::Point ? toVec(pt.point) : end;
    V xs = in.real("Enter X scale factor <1>: ");
    V ys = xs.kind == V::Cancel ? xs : in.real("Enter Y scale factor <use X scale factor>: ");
    V rot = ys.kind == V::Cancel ? ys : in.real("Specify rotation angle <0>: ");
    if (rot.kind == V::Cancel) {
        rc = RTCAN;
        return false;
    }
    ins.xScale = xs.kind == V::Real ? xs.real : 1.0;
    ins.yScale = ys.kind == V::Real ? ys.real : ins.xScale;
    ins.zScale = ins.xScale;
    ins.rotation = rot.kind == V::Real ? rot.real * kDeg : 0.0;
    if (ins.xScale == 0 || ins.yScale == 0) {
        h.message("Value must be nonzero.");
        rc = RTERROR;
        return false;
    }
    note.kind = LeaderNote::Insert;
    note.entity.geom = std::move(ins);
    note.fresh = true;
    return true;
}

/// The annotation's option after an empty first line. False when the
/// command ends (`rc` says how).
bool annotationOption(Host& h, CommandInput& in, const std::vector<Vec3>& pts,
                      const NotePlace& place, LeaderNoteMade& note, int& rc) {
    for (;;) {
        V o = in.text("Enter an annotation option [Tolerance/Copy/Block/None/Mtext] <Mtext>: ");
        if (o.kind == V::Cancel) {
            rc = RTCAN;
            return false;
        }
        const int q = o.text.empty()
                          ? 4
                          : keywordIndex(o.text, {"Tolerance", "Copy", "Block", "None", "Mtext"});
        switch (q) {
            case 0:
                // A feature control frame needs its symbol fonts and frame
                // drawing, which this host does not have.
                h.message(
                    "Tolerance frames cannot be made here: choose Copy to use an existing "
                    "tolerance, or Mtext, Block or None.");
                continue;
            case 1:
                return copyNote(h, place, note, rc);
            case 2:
                return blockNote(h, in, pts.back(), note, rc);
            case 3:
                return true;
            case 4: {
                auto text = mtextLines(in);
                if (!text) {
                    rc = RTCAN;
                    return false;
                }
                if (!text->empty()) {
                    note.kind = LeaderNote::Mtext;
                    note.text = std::move(*text);
                }
                return true;
            }
            default:
                if (refuseWord(h, in, o.text, "T, C, B, N, M or an empty line",
                               "Invalid option keyword.")) {
                    rc = RTERROR;
                    return false;
                }
        }
    }
}

/// The annotation: lines typed until an empty one, or an option. False
/// when the command ends (`rc` says how).
bool annotation(Host& h, CommandInput& in, const std::vector<Vec3>& pts, const NotePlace& place,
                LeaderNoteMade& note, int& rc) {
    V firstLine = in.text("Enter first line of annotation text or <options>: ");
    if (firstLine.kind == V::Cancel) {
        rc = RTCAN;
        return false;
    }
    if (firstLine.text.empty()) return annotationOption(h, in, pts, place, note, rc);
    std::string text = firstLine.text;
    for (;;) {
        V more = in.text("Enter next line of annotation text: ");
        if (more.kind == V::Cancel) {
            rc = RTCAN;
            return false;
        }
        if (more.text.empty()) break;
        text += "\\P" + more.text;
    }
    note.kind = LeaderNote::Mtext;
    note.text = std::move(text);
    return true;
}

/// The LEADER through `pts` in style `s` (scaled by `k`), annotating the
/// entity `noteHandle` of kind `kind`.
KeptGeom leaderGeom(const std::vector<Vec3>& pts, const LeaderFormat& f, const DimStyle& s,
                    double k, std::uint64_t noteHandle, LeaderNote kind) {
    KeptGeom g;
    g.kind = "LEADER";
    g.pairs = {{100, "AcDbLeader"},
               {3, s.name},
               {71, f.arrow ? "1" : "0"},
               {72, f.spline ? "1" : "0"},
               {73, "3"},
               {74, "0"},
               {75, "0"},
               {40, dxfNumber(s.txt * k)},
               {41, "0"},
               {76, std::to_string(pts.size())}};
    for (const auto& p : pts) {
        g.pairs.push_back({10, dxfNumber(p.x)});
        g.pairs.push_back({20, dxfNumber(p.y)});
        g.pairs.push_back({30, dxfNumber(p.z)});
    }
    setLeaderNote(g, noteHandle, kind);
    return g;
}

/// The leader and its note on the current layer and colour (a copy keeps
/// its own), under handles taken in that order. False when a number is
/// not finite (nothing is added).
bool addLeaderAndNote(Host& h, const std::vector<Vec3>& pts, const LeaderFormat& f,
                      LeaderNoteMade& note) {
    Drawing& d = h.drawing();
    const DimStyle s = currentDimStyle(d);
    const double k = s.scale > 0 ? s.scale : 1.0;
    const Layer* layer = d.findLayer(d.currentLayer());
    const Name onLayer(layer ? layer->name : d.currentLayer());
    const auto color = static_cast<std::int16_t>(d.currentColor());
    Entity leader;
    leader.layer = onLayer;
    leader.color = color;
    for (auto& p : dimStyleXdata(s)) leader.extras.addXdata(std::move(p));
    if (note.kind == LeaderNote::Mtext && note.text.size() > 0) {
        const NotePlace place = notePlace(pts, s.gap * k);
        note.entity.layer = onLayer;
        note.entity.color = color;
        note.entity.geom = mtextGeom(place.at, s.txt * k, 0, place.right ? 4 : 6, 0, 1,
                                     textStyleName(d), note.text, 1);
    } else if (note.fresh) {
        note.entity.layer = onLayer;
        note.entity.color = color;
    }
    const bool withNote = note.kind != LeaderNote::None;
    if (withNote && !isFinite(note.entity.geom)) {
        h.message("Too far out: a number of the result is not finite. Nothing was drawn.");
        return false;
    }
    leader.handle = d.newHandle();
    note.entity.handle = withNote ? d.newHandle() : 0;
    leader.geom = leaderGeom(pts, f, s, k, note.entity.handle, note.kind);
    if (!isFinite(leader.geom)) {
        h.message("Too far out: a number of the result is not finite. Nothing was drawn.");
        return false;
    }
    d.addEntityRaw(std::move(leader));
    if (withNote) d.addEntityRaw(std::move(note.entity));
    return true;
}

int cmdLeader(Host& h, CommandInput& in) {
    V start = in.point("Specify leader start point: ");
    if (start.kind != V::Point) return endedBy(start);
    std::vector<Vec3> pts{toVec(start.point)};
    LeaderFormat format;
    int rc = RTNORM;
    if (!leaderPoints(h, in, pts, format, rc)) return rc;
    const DimStyle s = currentDimStyle(h.drawing());
    const NotePlace place = notePlace(pts, s.gap * (s.scale > 0 ? s.scale : 1.0));
    LeaderNoteMade note;
    if (!annotation(h, in, pts, place, note, rc)) return rc;
    return addLeaderAndNote(h, pts, format, note) ? RTNORM : RTERROR;
}

}  // namespace

void registerLeaderCommand(Host& h) { h.defineCommand("LEADER", cmdLeader); }

}  // namespace host
