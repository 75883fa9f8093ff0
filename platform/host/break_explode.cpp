// BREAK and EXPLODE: an object cut between two points, or split at one;
// a polyline, an insert or a dimension turned into what it is made of.
#include <cmath>

#include "acdrawing/dxf_geom.h"
#include "acdrawing/entity_transform.h"
#include "curve_geom.h"
#include "modify_commands.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;

/// A point answer, "@" meaning the last point given.
std::optional<Vec3> breakPoint(Host& h, CommandInput& in, const std::string& prompt,
                               const Vec3& last, bool& cancelled, bool& first) {
    for (;;) {
        const V v = in.pointOrText(prompt, nullptr, true);
        if (v.kind == V::Cancel || v.kind == V::Enter) {
            cancelled = true;
            return std::nullopt;
        }
        if (v.kind == V::Point) return Vec3{v.point.x, v.point.y, 0};
        const std::string t = trim(v.kind == V::Text ? v.text : formatReal(v.real));
        if (t == "@") return last;
        if (!matchKeyword(t, {"First"}).empty() && first) {
            first = false;
            return std::nullopt;
        }
        h.message("Invalid point.");
        if (in.lastQueued()) {
            cancelled = true;
            return std::nullopt;
        }
        h.rejectLine(t, "a point, @ or First", "");
    }
}

int cmdBreak(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    const OnePick pick = pickOne(h, in, "Select object: ");
    if (pick.kind == OnePick::Cancel) return RTCAN;
    if (pick.kind != OnePick::Picked) return RTNORM;
    const Entity e = *d.findEntity(pick.handle);
    if (!isCurve(e)) {
        h.message("Cannot break this object.");
        return RTERROR;
    }
    Vec3 p1 = pick.at;
    bool cancelled = false, firstAllowed = true;
    auto p2 = breakPoint(h, in, "Specify second break point or [First point]: ", p1, cancelled,
                         firstAllowed);
    if (cancelled) return RTCAN;
    if (!p2) {
        bool none = false;
        const auto f = breakPoint(h, in, "Specify first break point: ", p1, cancelled, none);
        if (!f) return RTCAN;
        p1 = *f;
        p2 = breakPoint(h, in, "Specify second break point: ", p1, cancelled, none);
        if (!p2) return RTCAN;
    }
    const double end = curveEnd(e);
    const double eps = 1e-9 * std::max(1.0, end);
    double t1 = curveParam(e, p1), t2 = curveParam(e, *p2);
    std::vector<Geometry> pieces;
    if (curveClosed(e)) {
        if (std::fabs(t1 - t2) <= eps && holds<CircleGeom>(e.geom)) {
            h.message("Arc cannot be full 360 degrees.");
            return RTERROR;
        }
        // Round a circle the part anticlockwise from the first point to the
        // second goes; round a closed polyline the part along its way.
        pieces.push_back(curvePart(e, t2, t1));
    } else {
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > eps) pieces.push_back(curvePart(e, 0, t1));
        if (t2 < end - eps) pieces.push_back(curvePart(e, t2, end));
    }
    if (pieces.empty()) {
        d.eraseEntities({e.handle});
        return RTNORM;
    }
    Entity first = e;
    first.geom = std::move(pieces[0]);
    d.replaceEntity(std::move(first));
    std::vector<std::uint64_t> added;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        Entity piece = e;
        piece.handle = 0;
        piece.geom = std::move(pieces[i]);
        added.push_back(d.addEntityRaw(std::move(piece)).handle);
    }
    joinGroupsOf(d, e.handle, added);
    return RTNORM;
}

// ----------------------------------------------------------------- EXPLODE

/// A block's entity as it comes out of a reference: layer 0 takes the
/// reference's layer, by-block colour and linetype its colour and linetype.
Entity fromBlock(const Entity& inBlock, const Entity& ref) {
    Entity e = inBlock;
    e.handle = 0;
    if (e.layer == "0") e.layer = ref.layer;
    if (e.color == kColorByBlock) e.color = ref.color;
    if (equalsNoCase(e.linetype.str(), "BYBLOCK")) e.linetype = ref.linetype;
    return e;
}

/// A polyline's segments as lines and arcs; lostWidth set when a segment
/// had a width the pieces cannot keep.
std::optional<std::vector<Entity>> explodePolyline(const Entity& e, const LwPolylineGeom* p,
                                                   std::string& why, bool& lostWidth) {
    std::vector<Entity> out;
    const auto& v = p->vertices;
    const std::size_t n = v.size();
    if (n < 2) {
        why = "a polyline of one vertex";
        return std::nullopt;
    }
    const std::size_t segs = n - 1 + (p->closed ? 1 : 0);
    for (std::size_t i = 0; i < segs; ++i) {
        const PolyVertex& a = v[i];
        const PolyVertex& b = v[(i + 1) % n];
        if (a.startWidth != 0 || a.endWidth != 0 || p->constantWidth != 0) lostWidth = true;
        Entity piece = e;
        piece.handle = 0;
        dxf::BulgeArc arc;
        if (dxf::bulgeToArc(a.x, a.y, b.x, b.y, a.bulge, arc)) {
            piece.geom = arc.ccw ? ArcGeom{{arc.cx, arc.cy, 0},
                                           arc.radius,
                                           normalAngle(arc.startAngle),
                                           normalAngle(arc.endAngle)}
                                 : ArcGeom{{arc.cx, arc.cy, 0},
                                           arc.radius,
                                           normalAngle(arc.endAngle),
                                           normalAngle(arc.startAngle)};
        } else {
            if (a.x == b.x && a.y == b.y) continue;
            piece.geom = LineGeom{{a.x, a.y, 0}, {b.x, b.y, 0}};
        }
        out.push_back(std::move(piece));
    }
    return out;
}

/// A block reference's entities placed as the reference (and each copy of
/// its array) places them, then its visible attributes as texts.
std::optional<std::vector<Entity>> explodeInsert(const Drawing& d, const Entity& e,
                                                 const InsertGeom* ins, std::string& why) {
    std::vector<Entity> out;
    const Block* b = d.findBlock(ins->block);
    if (!b) {
        why = "a reference to a block the drawing lacks";
        return std::nullopt;
    }
    const Affine place = Affine::placement(ins->position, ins->xScale, ins->yScale, ins->rotation)
                             .after(Affine::translation(-b->base.x, -b->base.y));
    // An array from a file may ask for more copies than memory holds.
    constexpr double kMostPieces = 1e6;
    if (static_cast<double>(std::max(1, ins->rows)) * std::max(1, ins->columns) *
            static_cast<double>(std::max<std::size_t>(1, b->entities.size())) >
        kMostPieces) {
        why = "an array of more than a million pieces";
        return std::nullopt;
    }
    const double c = std::cos(ins->rotation), s = std::sin(ins->rotation);
    for (int row = 0; row < std::max(1, ins->rows); ++row)
        for (int col = 0; col < std::max(1, ins->columns); ++col) {
            const double ox = col * ins->columnSpacing, oy = row * ins->rowSpacing;
            const Affine m = Affine::translation(c * ox - s * oy, s * ox + c * oy).after(place);
            for (const auto& be : b->entities) {
                if (const auto* k = geomIf<KeptGeom>(be.geom);
                    k && k->kind == "ATTDEF" && !ins->attribs.empty())
                    continue;  // the attributes stand for their definitions
                Entity x = fromBlock(be, e);
                if (!transformEntity(x, m)) {
                    why = "an insert scaled unequally";
                    return std::nullopt;
                }
                out.push_back(std::move(x));
            }
        }
    for (const auto& at : ins->attribs) {
        if (at.flags & 1) continue;  // invisible
        Entity t;
        t.layer = at.layer;
        t.color = static_cast<std::int16_t>(at.color);
        t.geom = Indirect<TextGeom>(at.text);
        out.push_back(std::move(t));
    }
    return out;
}

/// A dimension's pieces: the entities of the block that draws it.
std::optional<std::vector<Entity>> explodeDimension(const Drawing& d, const Entity& e,
                                                    const KeptGeom* k, std::string& why) {
    std::vector<Entity> out;
    const std::string* name = k->find(2);
    const Block* b = name ? d.findBlock(*name) : nullptr;
    if (!b) {
        why = "a dimension without its block";
        return std::nullopt;
    }
    for (const auto& be : b->entities) out.push_back(fromBlock(be, e));
    return out;
}

/// The entities an object explodes into; nullopt (with why) when it does not.
std::optional<std::vector<Entity>> explodeOne(const Drawing& d, const Entity& e, std::string& why,
                                              bool& lostWidth) {
    if (const auto* p = geomIf<LwPolylineGeom>(e.geom))
        return explodePolyline(e, p, why, lostWidth);
    if (const auto* ins = geomIf<InsertGeom>(e.geom)) return explodeInsert(d, e, ins, why);
    if (const auto* k = geomIf<KeptGeom>(e.geom); k && k->kind == "DIMENSION")
        return explodeDimension(d, e, k, why);
    why = std::string("a ") + entityTypeName(e);
    return std::nullopt;
}

int cmdExplode(Host& h, CommandInput& in) {
    auto sel = h.selectObjects(in);
    if (!sel) return RTCAN;
    Drawing& d = h.drawing();
    std::vector<std::uint64_t> exploded;
    std::size_t refused = 0;
    bool lostWidth = false;
    std::vector<Entity> made;
    for (auto handle : *sel) {
        const Entity* e = d.findEntity(handle);
        if (!e) continue;
        std::string why;
        auto pieces = explodeOne(d, *e, why, lostWidth);
        if (!pieces) {
            ++refused;
            h.message("Cannot explode " + why + ".");
            continue;
        }
        exploded.push_back(handle);
        for (auto& p : *pieces) made.push_back(std::move(p));
    }
    if (refused)
        h.message(std::to_string(refused) + (refused == 1 ? " was" : " were") +
                  " not able to be exploded.");
    if (exploded.empty()) return refused ? RTERROR : RTNORM;
    // An item one of whose objects is taken apart is an item no more.
    if (const std::size_t groups = dissolveGroupsOf(d, exploded))
        h.message(std::to_string(groups) + (groups == 1 ? " item was" : " items were") +
                  " taken apart: the material list leaves " + (groups == 1 ? "it" : "them") +
                  " out.");
    d.eraseEntities(exploded);
    for (auto& e : made) d.addEntityRaw(std::move(e));
    if (lostWidth)
        h.message(
            "Exploding this polyline has lost width information.\n"
            "The UNDO command will restore it.");
    return RTNORM;
}

}  // namespace

void registerBreakExplodeCommands(Host& h) {
    h.defineCommand("BREAK", cmdBreak);
    h.defineCommand("EXPLODE", cmdExplode);
}

}  // namespace host
