// ROTATE, MIRROR, SCALE and STRETCH: the selection mapped by a rotation, a
// reflection, a scaling or a displacement, each object by
// transformEntity, the members of an item's group together.
#include <cmath>
#include <unordered_set>

#include "acdrawing/annotation_links.h"
#include "acdrawing/dimension.h"
#include "acdrawing/entity_geom.h"
#include "acdrawing/entity_transform.h"
#include "curve_geom.h"
#include "geometry.h"
#include "modify_commands.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;

constexpr double kDeg = M_PI / 180.0;

/// The objects and base point ROTATE and SCALE start with.
struct Start {
    std::vector<std::uint64_t> objects;
    Vec3 base{};
    std::optional<int> ended;  // the command's result when it stops early
};

Start objectsAndBase(Host& h, CommandInput& in) {
    Start s;
    auto sel = h.selectObjects(in);
    if (!sel) {
        s.ended = RTCAN;
        return s;
    }
    if (sel->empty()) {
        s.ended = RTNORM;
        return s;
    }
    const V base = in.point("Specify base point: ");
    if (base.kind != V::Point) {
        s.ended = base.kind == V::Cancel ? RTCAN : RTNORM;
        return s;
    }
    s.objects = withGroupMates(h.drawing(), *sel);
    s.base = {base.point.x, base.point.y, 0};
    return s;
}

/// The selection mapped by m in place; the ones that cannot be are named.
void mapInPlace(Host& h, const std::vector<std::uint64_t>& objects, const Affine& m,
                const char* verb, const TransformOptions& options = {}) {
    Drawing& d = h.drawing();
    std::vector<Entity> changed;
    changed.reserve(objects.size());
    std::size_t refused = 0;
    for (auto handle : objects) {
        const Entity* e = d.findEntity(handle);
        if (!e) continue;
        changed.push_back(*e);
        if (!transformEntity(changed.back(), m, options)) {
            changed.pop_back();
            ++refused;
        } else {
            regenerateDimension(d, changed.back(), false);
        }
    }
    d.replaceEntities(std::move(changed));
    if (refused)
        h.message(std::to_string(refused) + (refused == 1 ? " object" : " objects") +
                  " could not be " + verb + ".");
}

/// An answer that gives an angle: a number of degrees, or a point whose
/// direction from `from` it is. nullopt for anything else.
std::optional<double> angleOf(const V& v, const Vec3& from) {
    if (v.kind == V::Real) return v.real * kDeg;
    if (v.kind == V::Text) {
        if (const auto a = parseAngleDegrees(v.text)) return *a * kDeg;
        return std::nullopt;
    }
    if (v.kind == V::Point) return std::atan2(v.point.y - from.y, v.point.x - from.x);
    return std::nullopt;
}

/// A length: a number, or a point whose distance from `from` it is.
std::optional<double> lengthOf(const V& v, const Vec3& from) {
    if (v.kind == V::Real) return v.real;
    if (v.kind == V::Text) return parseReal(trim(v.text));
    if (v.kind == V::Point) return std::hypot(v.point.x - from.x, v.point.y - from.y);
    return std::nullopt;
}

/// Asks until the answer is a value read(v) accepts (returned), Enter
/// (fallback, when there is one) or Esc (nullopt, cancelled set).
template <class Read>
std::optional<double> askValue(Host& h, CommandInput& in, const std::string& prompt,
                               const Vec3* base, std::optional<double> fallback, Read read,
                               const std::string& what, bool& cancelled,
                               std::string* keyword = nullptr,
                               const std::vector<std::string>& keywords = {}) {
    cancelled = false;
    for (;;) {
        ads_point b{};
        if (base) b = ads_point{base->x, base->y, 0};
        const V v = in.pointOrText(prompt, base ? &b : nullptr, true);
        if (v.kind == V::Cancel) {
            cancelled = true;
            return std::nullopt;
        }
        if (v.kind == V::Enter) {
            if (fallback) return fallback;
            cancelled = true;
            return std::nullopt;
        }
        if (v.kind == V::Text && keyword) {
            const std::string k = matchKeyword(v.text, keywords);
            if (!k.empty()) {
                *keyword = toUpperAscii(k);
                return std::nullopt;
            }
        }
        if (const auto r = read(v)) return r;
        h.message("Requires " + what + ".");
        if (in.lastQueued()) {
            cancelled = true;
            return std::nullopt;
        }
        h.rejectLine(v.kind == V::Text ? v.text : formatPoint(v.point), what, "");
    }
}

int cmdRotate(Host& h, CommandInput& in) {
    h.message("Current positive angle in UCS:  ANGDIR=counterclockwise  ANGBASE=0");
    Start s = objectsAndBase(h, in);
    if (s.ended) return *s.ended;
    bool cancelled = false;
    std::string keyword;
    auto angle = askValue(h, in, "Specify rotation angle or [Reference]: ", &s.base, std::nullopt,
                          [&](const V& v) { return angleOf(v, s.base); },
                          "a number of degrees or a point", cancelled, &keyword, {"Reference"});
    if (cancelled) return RTCAN;
    if (keyword == "REFERENCE") {
        // The reference angle: typed, or the direction between two points.
        std::optional<double> ref;
        for (;;) {
            const V v = in.pointOrText("Specify the reference angle <0>: ", nullptr, true);
            if (v.kind == V::Cancel) return RTCAN;
            if (v.kind == V::Enter) {
                ref = 0;
                break;
            }
            if (v.kind == V::Point) {
                const V second = in.point("Specify second point: ", &v.point);
                if (second.kind != V::Point) return RTCAN;
                ref = std::atan2(second.point.y - v.point.y, second.point.x - v.point.x);
                break;
            }
            if ((ref = angleOf(v, s.base))) break;
            h.message("Requires a number of degrees or a point.");
            if (in.lastQueued()) return RTCAN;
            h.rejectLine(v.text, "a reference angle", "");
        }
        auto target = askValue(h, in, "Specify the new angle or [Points] <0>: ", &s.base, 0.0,
                               [&](const V& v) { return angleOf(v, s.base); },
                               "a number of degrees or a point", cancelled, &keyword, {"Points"});
        if (cancelled) return RTCAN;
        if (!target) {  // Points: the new angle between two points
            const V p1 = in.point("Specify first point: ");
            if (p1.kind != V::Point) return RTCAN;
            const V p2 = in.point("Specify second point: ", &p1.point);
            if (p2.kind != V::Point) return RTCAN;
            target = std::atan2(p2.point.y - p1.point.y, p2.point.x - p1.point.x);
        }
        angle = *target - *ref;
    }
    if (!angle) return RTCAN;
    mapInPlace(h, s.objects, Affine::rotation(s.base, *angle), "rotated");
    return RTNORM;
}

int cmdScale(Host& h, CommandInput& in) {
    Start s = objectsAndBase(h, in);
    if (s.ended) return *s.ended;
    bool cancelled = false;
    std::string keyword;
    const auto positive = [](std::optional<double> v) -> std::optional<double> {
        if (v && *v > 0 && std::isfinite(*v)) return v;
        return std::nullopt;
    };
    auto factor = askValue(h, in, "Specify scale factor or [Reference]: ", &s.base, std::nullopt,
                           [&](const V& v) { return positive(lengthOf(v, s.base)); },
                           "a positive, nonzero value", cancelled, &keyword, {"Reference"});
    if (cancelled) return RTCAN;
    if (keyword == "REFERENCE") {
        std::optional<double> ref;
        for (;;) {
            const V v = in.pointOrText("Specify reference length <1.0000>: ", nullptr, true);
            if (v.kind == V::Cancel) return RTCAN;
            if (v.kind == V::Enter) {
                ref = 1;
                break;
            }
            if (v.kind == V::Point) {
                const V second = in.point("Specify second point: ", &v.point);
                if (second.kind != V::Point) return RTCAN;
                ref = std::hypot(second.point.x - v.point.x, second.point.y - v.point.y);
            } else {
                ref = lengthOf(v, s.base);
            }
            if ((ref = positive(ref))) break;
            h.message("Requires a positive, nonzero value.");
            if (in.lastQueued()) return RTCAN;
            h.rejectLine(v.kind == V::Text ? v.text : formatPoint(v.point), "a reference length",
                         "");
        }
        auto target = askValue(h, in, "Specify new length or [Points] <1.0000>: ", &s.base, 1.0,
                               [&](const V& v) { return positive(lengthOf(v, s.base)); },
                               "a positive, nonzero value", cancelled, &keyword, {"Points"});
        if (cancelled) return RTCAN;
        if (!target) {
            const V p1 = in.point("Specify first point: ");
            if (p1.kind != V::Point) return RTCAN;
            const V p2 = in.point("Specify second point: ", &p1.point);
            if (p2.kind != V::Point) return RTCAN;
            target = positive(std::hypot(p2.point.x - p1.point.x, p2.point.y - p1.point.y));
            if (!target) {
                h.message("Requires a positive, nonzero value.");
                return RTERROR;
            }
        }
        // A quotient beyond a double's range is no factor either.
        factor = positive(*target / *ref);
        if (!factor) {
            h.message("Requires a positive, nonzero value.");
            return RTERROR;
        }
    }
    if (!factor) return RTCAN;
    mapInPlace(h, s.objects, Affine::scaling(s.base, *factor), "scaled");
    return RTNORM;
}

int cmdMirror(Host& h, CommandInput& in) {
    auto sel = h.selectObjects(in);
    if (!sel) return RTCAN;
    if (sel->empty()) return RTNORM;
    Drawing& d = h.drawing();
    const std::vector<std::uint64_t> objects = withGroupMates(d, *sel);
    const V p1 = in.point("Specify first point of mirror line: ");
    if (p1.kind != V::Point) return p1.kind == V::Cancel ? RTCAN : RTNORM;
    V p2;
    for (;;) {
        p2 = in.point("Specify second point of mirror line: ", &p1.point);
        if (p2.kind != V::Point) return RTCAN;
        if (p2.point.x != p1.point.x || p2.point.y != p1.point.y) break;
        h.message("The mirror line needs two different points.");
        if (in.lastQueued()) return RTCAN;
        h.rejectLine(formatPoint(p2.point), "a second point apart from the first", "");
    }
    bool erase = false;
    for (;;) {
        const V v = in.text("Erase source objects? [Yes/No] <N>: ");
        if (v.kind == V::Cancel) return RTCAN;
        if (v.kind == V::Enter) break;
        const std::string k = matchKeyword(v.text, {"Yes", "No"});
        if (!k.empty()) {
            erase = k == "Yes";
            break;
        }
        h.message("Invalid option keyword.");
        if (in.lastQueued()) return RTCAN;
        h.rejectLine(v.text, "Yes, No or an empty line", "");
    }
    const Affine m = Affine::mirror({p1.point.x, p1.point.y, 0}, {p2.point.x, p2.point.y, 0});
    const TransformOptions options{mirrorTextOn(d)};
    if (erase) {
        // Mirrored in place: the objects keep their handles and groups.
        mapInPlace(h, objects, m, "mirrored", options);
        return RTNORM;
    }
    std::vector<Entity> originals;
    originals.reserve(objects.size());
    for (auto handle : objects)
        if (const Entity* e = d.findEntity(handle)) originals.push_back(*e);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> copies;
    copies.reserve(originals.size());
    std::size_t refused = 0;
    for (Entity& e : originals) {
        const std::uint64_t original = e.handle;
        if (!transformEntity(e, m, options)) {
            ++refused;
            continue;
        }
        regenerateDimension(d, e, true);  // the copy's own block
        e.handle = 0;
        copies.emplace_back(original, d.addEntityRaw(std::move(e)).handle);
    }
    copyGroups(d, copies);
    linkCopiedLeaders(d, copies);
    if (refused)
        h.message(std::to_string(refused) + (refused == 1 ? " object" : " objects") +
                  " could not be mirrored.");
    return RTNORM;
}

// ----------------------------------------------------------------- STRETCH

/// The crossing windows and polygons STRETCH was given.
struct Crossings {
    std::vector<Box> windows;
    std::vector<std::vector<Vec3>> polygons;
    bool inside(const Vec3& p) const {
        for (const auto& b : windows)
            if (p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY) return true;
        for (const auto& poly : polygons) {
            bool in = false;
            for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
                const Vec3& a = poly[i];
                const Vec3& b = poly[j];
                if ((a.y > p.y) != (b.y > p.y) &&
                    p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                    in = !in;
            }
            if (in) return true;
        }
        return false;
    }
};

/// The points that fix an entity's place for STRETCH: a line's ends, a
/// polyline's vertices, an arc's ends, a circle's centre, a text's or an
/// insert's insertion point.
std::vector<Vec3> stretchPoints(const Entity& e) {
    std::vector<Vec3> pts;
    if (const auto* l = geomIf<LineGeom>(e.geom)) {
        pts = {l->a, l->b};
    } else if (const auto* a = geomIf<ArcGeom>(e.geom)) {
        pts = {curvePoint(e, 0), curvePoint(e, curveEnd(e))};
        (void)a;
    } else if (const auto* c = geomIf<CircleGeom>(e.geom)) {
        pts = {c->centre};
    } else if (const auto* p = geomIf<LwPolylineGeom>(e.geom)) {
        for (const auto& v : p->vertices) pts.push_back({v.x, v.y, 0});
    } else if (const auto* t = geomIf<TextGeom>(e.geom)) {
        pts = {(t->hAlign || t->vAlign) ? t->alignPoint : t->position};
    } else if (const auto* i = geomIf<InsertGeom>(e.geom)) {
        pts = {i->position};
    } else if (const auto* k = geomIf<KeptGeom>(e.geom); k && k->kind == "DIMENSION") {
        pts = dimensionPoints(*k);
    } else {
        const Box b = entityBox(e);
        if (b.valid()) pts = {{b.minX, b.minY, 0}, {b.maxX, b.maxY, 0}};
    }
    return pts;
}

/// The arc with its start or end (or both) moved, keeping the height of
/// its bulge over the chord.
ArcGeom stretchArc(const Entity& e, bool moveStart, bool moveEnd, double dx, double dy) {
    const ArcGeom& g = geomGet<ArcGeom>(e.geom);
    const double sweep = curveEnd(e);
    Vec3 s = curvePoint(e, 0), f = curvePoint(e, sweep);
    const double chord = pointDistance(s, f);
    // An anticlockwise arc lies to the right of its chord from start to
    // end, its middle r (1 - cos(sweep / 2)) away from the chord's.
    const double height = g.radius * (1 - std::cos(sweep / 2));
    if (moveStart) s = {s.x + dx, s.y + dy, 0};
    if (moveEnd) f = {f.x + dx, f.y + dy, 0};
    const double nc = pointDistance(s, f);
    if (!(nc > 0) || !(chord > 0)) return g;
    const Vec3 mid{(s.x + f.x) / 2 + height * (f.y - s.y) / nc,
                   (s.y + f.y) / 2 - height * (f.x - s.x) / nc, 0};
    if (const auto arc = arcThroughPoints(s, mid, f)) {
        ArcGeom out = *arc;
        return out;
    }
    return g;
}

/// STRETCH's selection: the crossing windows and polygons asked, and the
/// objects they found, each once, in the order found.
class StretchSelection {
public:
    explicit StretchSelection(Host& h) : h_(h), d_(h.drawing()) {}

    /// Asks windows and polygons until Enter; false when cancelled.
    bool ask(CommandInput& in) {
        for (;;) {
            V v = in.pointOrText("Select objects: ", nullptr, false);
            if (v.kind == V::Cancel) return false;
            if (v.kind == V::Enter) return true;
            if (v.kind == V::Point) {
                // Either way round, a window of STRETCH crosses.
                const V c2 = in.point("Specify opposite corner: ", &v.point);
                if (c2.kind != V::Point) return false;
                window(v.point, c2.point);
                continue;
            }
            const std::string o = toUpperAscii(trim(v.text));
            if (o == "C" || o == "CROSSING") {
                const V c1 = in.point("Specify first corner: ");
                if (c1.kind != V::Point) return false;
                const V c2 = in.point("Specify opposite corner: ", &c1.point);
                if (c2.kind != V::Point) return false;
                window(c1.point, c2.point);
            } else if (o == "CP") {
                if (!askPolygon(in)) return false;
            } else {
                h_.message("*Invalid selection*\nExpects a point or Crossing/CPolygon");
                if (in.lastQueued()) return false;
                h_.rejectLine(v.text, "a crossing window (two points), C, CP or an empty line", "");
            }
        }
    }

    const Crossings& crossings() const { return cross_; }
    const std::vector<std::uint64_t>& found() const { return found_; }

private:
    /// The objects a window crosses.
    void window(const ads_point& a, const ads_point& b) {
        const Box box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                      std::max(a.y, b.y)};
        cross_.windows.push_back(box);
        std::vector<std::uint64_t> hs;
        for (auto x : d_.entitiesNear(box.minX, box.minY, box.maxX, box.maxY))
            if (const Entity* e = d_.findEntity(x); e && entityTouchesBox(*e, box)) hs.push_back(x);
        take(hs);
    }

    /// CP: the polygon's points, then the objects it crosses; false when
    /// cancelled.
    bool askPolygon(CommandInput& in) {
        std::vector<Vec3> poly;
        for (;;) {
            const V p = in.point(poly.empty() ? "First polygon point: "
                                              : "Specify endpoint of line or [Undo]: ");
            if (p.kind == V::Cancel) return false;
            if (p.kind != V::Point) break;
            poly.push_back({p.point.x, p.point.y, 0});
        }
        if (poly.size() < 3) {
            h_.message("A crossing polygon needs three points.");
            return true;
        }
        cross_.polygons.push_back(poly);
        Box pb;
        for (const auto& p : poly) pb.add(p.x, p.y);
        std::vector<std::uint64_t> hs;
        for (auto x : d_.entitiesNear(pb.minX, pb.minY, pb.maxX, pb.maxY)) {
            const Entity* e = d_.findEntity(x);
            if (e && meetsPolygon(*e, poly)) hs.push_back(x);
        }
        take(hs);
        return true;
    }

    /// An entity meets the polygon when one of its points lies inside or
    /// its curve crosses an edge.
    bool meetsPolygon(const Entity& e, const std::vector<Vec3>& poly) const {
        bool meets = false;
        for (const auto& p : stretchPoints(e)) meets = meets || cross_.inside(p);
        if (!meets && isCurve(e))
            for (std::size_t i = 0; i < poly.size() && !meets; ++i) {
                Entity edge;
                edge.geom = LineGeom{poly[i], poly[(i + 1) % poly.size()]};
                meets = !intersections(e, edge, false, false).empty();
            }
        return meets;
    }

    /// The objects one window or polygon found, in drawing order; those on
    /// locked layers left out and counted.
    void take(std::vector<std::uint64_t>& hs) {
        std::sort(hs.begin(), hs.end(), [&](std::uint64_t p, std::uint64_t q) {
            return d_.entityIndex(p) < d_.entityIndex(q);
        });
        std::size_t n = 0, locked = 0;
        for (auto x : hs) {
            const Entity* e = d_.findEntity(x);
            if (!e) continue;
            if (!editable(d_, *e)) {
                ++locked;
                continue;
            }
            ++n;
            if (member_.insert(x).second) found_.push_back(x);
        }
        h_.print(std::to_string(n) + " found\n");
        if (locked) h_.message(std::to_string(locked) + " were on a locked layer.");
    }

    Host& h_;
    Drawing& d_;
    Crossings cross_;
    std::vector<std::uint64_t> found_;
    std::unordered_set<std::uint64_t> member_;
};

/// The displacement as a base point and a second point, or the base point
/// alone (Enter); RTNORM with it in dx, dy, RTNONE when none was given.
int askStretchDisplacement(CommandInput& in, double& dx, double& dy) {
    const V base = in.pointOrText("Specify base point or displacement: ", nullptr, true);
    if (base.kind == V::Cancel) return RTCAN;
    if (base.kind != V::Point) return RTNONE;
    const V second = in.point("Specify second point of displacement: ", &base.point);
    if (second.kind == V::Cancel) return RTCAN;
    if (second.kind == V::Point) {
        dx = second.point.x - base.point.x;
        dy = second.point.y - base.point.y;
    } else {
        dx = base.point.x;  // Enter: the base point is the displacement
        dy = base.point.y;
    }
    return RTNORM;
}

/// An entity partly inside with the points inside moved; nullopt when it
/// does not stretch (it moves only whole, or its dimension block fails).
std::optional<Entity> stretchedPart(Drawing& d, const Entity& e, const Crossings& cross, double dx,
                                    double dy) {
    Entity c = e;
    auto mv = [&](Vec3& p) {
        if (cross.inside(p)) {
            p.x += dx;
            p.y += dy;
        }
    };
    if (auto* l = geomIf<LineGeom>(c.geom)) {
        mv(l->a);
        mv(l->b);
    } else if (auto* p = geomIf<LwPolylineGeom>(c.geom)) {
        for (auto& v : p->vertices) {
            Vec3 q{v.x, v.y, 0};
            mv(q);
            v.x = q.x;
            v.y = q.y;
        }
    } else if (holds<ArcGeom>(c.geom)) {
        const bool s = cross.inside(curvePoint(e, 0));
        const bool f = cross.inside(curvePoint(e, curveEnd(e)));
        if (s || f) c.geom = stretchArc(e, s, f, dx, dy);
    } else if (auto* k = geomIf<KeptGeom>(c.geom); k && k->kind == "DIMENSION") {
        // Its definition points inside move; its block follows them.
        stretchDimension(
            *k, [&](const Vec3& q) { return cross.inside(q); }, dx, dy);
        if (!regenerateDimension(d, c, false)) return std::nullopt;
    } else {
        return std::nullopt;  // moves only when its point lies inside
    }
    return c;
}

/// Moves what lies wholly inside the crossings (with its group mates) and
/// stretches what lies partly inside, by dx, dy.
void stretchFound(Host& h, const StretchSelection& sel, double dx, double dy) {
    Drawing& d = h.drawing();
    const Crossings& cross = sel.crossings();
    // What lies wholly inside moves, and with it the rest of its group.
    std::vector<std::uint64_t> whole;
    for (auto x : sel.found()) {
        const Entity* e = d.findEntity(x);
        const auto pts = stretchPoints(*e);
        bool all = !pts.empty();
        for (const auto& p : pts) all = all && cross.inside(p);
        if (all) whole.push_back(x);
    }
    const std::vector<std::uint64_t> moving = withGroupMates(d, whole);
    const std::unordered_set<std::uint64_t> moves(moving.begin(), moving.end());
    std::vector<Entity> changed;
    std::size_t refused = 0;
    for (auto x : moving)
        if (const Entity* e = d.findEntity(x)) {
            changed.push_back(*e);
            translateEntity(changed.back(), dx, dy);
            if (!isFinite(changed.back().geom)) {
                changed.pop_back();
                ++refused;
                continue;
            }
            regenerateDimension(d, changed.back(), false);
        }
    for (auto x : sel.found()) {
        if (moves.count(x)) continue;
        auto c = stretchedPart(d, *d.findEntity(x), cross, dx, dy);
        if (!c) continue;
        if (!isFinite(c->geom)) {
            ++refused;
            continue;
        }
        changed.push_back(std::move(*c));
    }
    d.replaceEntities(std::move(changed));
    sayBeyondRange(h, refused, "stretched");
}

int cmdStretch(Host& h, CommandInput& in) {
    h.message("Select objects to stretch by crossing-window or crossing-polygon...");
    StretchSelection sel(h);
    if (!sel.ask(in)) return RTCAN;
    if (sel.found().empty()) return RTNORM;
    double dx = 0, dy = 0;
    if (const int r = askStretchDisplacement(in, dx, dy); r != RTNORM)
        return r == RTNONE ? RTNORM : r;
    stretchFound(h, sel, dx, dy);
    return RTNORM;
}

}  // namespace

void registerTransformCommands(Host& h) {
    h.defineCommand("ROTATE", cmdRotate);
    h.defineCommand("MIRROR", cmdMirror);
    h.defineCommand("SCALE", cmdScale);
    h.defineCommand("STRETCH", cmdStretch);
}

}  // namespace host
