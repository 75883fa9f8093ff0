// Grips of the pick-first selection: a pick on one at the Command prompt
// makes it hot, and the next point stretches it there; Enter steps on to
// MOVE, ROTATE, SCALE and MIRROR about it, as hosts of this class do.
#include "achost/grips.h"

#include <cmath>

#include "acdrawing/annotation_links.h"
#include "acdrawing/entity_geom.h"
#include "acdrawing/entity_transform.h"
#include "achost/host.h"
#include "curve_geom.h"
#include "geometry.h"
#include "modify_commands.h"
#include "text_util.h"

namespace host {

namespace {

bool same(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) <= 1e-9 * std::max(1.0, std::fabs(a.x)) &&
           std::fabs(a.y - b.y) <= 1e-9 * std::max(1.0, std::fabs(a.y));
}

Vec3 mid(const Vec3& a, const Vec3& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, 0}; }

}  // namespace

std::vector<Vec3> gripPoints(const Entity& e) {
    std::vector<Vec3> g;
    if (const auto* l = geomIf<LineGeom>(e.geom)) {
        g = {l->a, mid(l->a, l->b), l->b};
    } else if (const auto* c = geomIf<CircleGeom>(e.geom)) {
        g = {c->centre};
        for (int q = 0; q < 4; ++q)
            g.push_back({c->centre.x + c->radius * std::cos(q * M_PI / 2),
                         c->centre.y + c->radius * std::sin(q * M_PI / 2), 0});
    } else if (const auto* a = geomIf<ArcGeom>(e.geom)) {
        g = {curvePoint(e, 0), curvePoint(e, curveEnd(e) / 2), curvePoint(e, curveEnd(e)),
             a->centre};
    } else if (const auto* p = geomIf<LwPolylineGeom>(e.geom)) {
        for (const auto& v : p->vertices) g.push_back({v.x, v.y, 0});
    } else if (const auto* t = geomIf<TextGeom>(e.geom)) {
        g = {(t->hAlign || t->vAlign) ? t->alignPoint : t->position};
    } else if (const auto* i = geomIf<InsertGeom>(e.geom)) {
        g = {i->position};
    }
    return g;
}

bool stretchGrip(Entity& e, const Vec3& grip, const Vec3& to) {
    const double dx = to.x - grip.x, dy = to.y - grip.y;
    if (auto* l = geomIf<LineGeom>(e.geom)) {
        if (same(grip, l->a)) {
            l->a = to;
        } else if (same(grip, l->b)) {
            l->b = to;
        } else if (same(grip, mid(l->a, l->b))) {
            translateEntity(e, dx, dy);
        } else {
            return false;
        }
        return true;
    }
    if (auto* c = geomIf<CircleGeom>(e.geom)) {
        if (same(grip, c->centre)) {
            translateEntity(e, dx, dy);
            return true;
        }
        for (const auto& q : gripPoints(e))
            if (same(q, grip)) {
                const double r = pointDistance(c->centre, to);
                if (!(r > 0)) return false;
                c->radius = r;
                return true;
            }
        return false;
    }
    if (auto* a = geomIf<ArcGeom>(e.geom)) {
        if (same(grip, a->centre)) {
            translateEntity(e, dx, dy);
            return true;
        }
        Vec3 s = curvePoint(e, 0), m = curvePoint(e, curveEnd(e) / 2),
             f = curvePoint(e, curveEnd(e));
        if (same(grip, s))
            s = to;
        else if (same(grip, m))
            m = to;
        else if (same(grip, f))
            f = to;
        else
            return false;
        const auto arc = arcThroughPoints(s, m, f);
        if (!arc || !isFinite(Geometry(*arc))) return false;
        *a = *arc;
        return true;
    }
    if (auto* p = geomIf<LwPolylineGeom>(e.geom)) {
        for (auto& v : p->vertices)
            if (same(grip, {v.x, v.y, 0})) {
                v.x = to.x;
                v.y = to.y;
                return true;
            }
        return false;
    }
    for (const auto& q : gripPoints(e))
        if (same(q, grip)) {
            translateEntity(e, dx, dy);
            return true;
        }
    return false;
}

namespace {

using V = CommandInput::Value;

constexpr const char* kGripModes[] = {"STRETCH", "MOVE", "ROTATE", "SCALE", "MIRROR"};
constexpr const char* kGripPrompts[] = {
    "Specify stretch point or [Base point/Copy/Undo/eXit]: ",
    "Specify move point or [Base point/Copy/Undo/eXit]: ",
    "Specify rotation angle or [Base point/Copy/Undo/Reference/eXit]: ",
    "Specify scale factor or [Base point/Copy/Undo/Reference/eXit]: ",
    "Specify second point or [Base point/Copy/Undo/eXit]: "};

/// The grip of the chosen objects within box of the point, if any (the
/// last one found).
std::optional<Vec3> gripAt(const Drawing& d, const std::vector<std::uint64_t>& chosen,
                           const ads_point& at, double box) {
    std::optional<Vec3> hot;
    for (auto h : chosen)
        if (const Entity* e = d.findEntity(h))
            for (const auto& g : gripPoints(*e))
                if (std::fabs(g.x - at.x) <= box && std::fabs(g.y - at.y) <= box) hot = g;
    return hot;
}

/// The map of a grip mode (MOVE, ROTATE, SCALE, MIRROR) for the answer v
/// at point to from base; none for STRETCH and for an answer that moves
/// nothing. positive is false for a scale factor that is not.
std::optional<Affine> gripMap(int mode, const V& v, const Vec3& base, const Vec3& to,
                              bool& positive) {
    positive = true;
    if (mode == 1 && v.kind == V::Point) return Affine::translation(to.x - base.x, to.y - base.y);
    if (mode == 2) {
        const double angle =
            v.kind == V::Real ? v.real * M_PI / 180.0 : std::atan2(to.y - base.y, to.x - base.x);
        return Affine::rotation(base, angle);
    }
    if (mode == 3) {
        const double f = v.kind == V::Real ? v.real : pointDistance(base, to);
        if (!(f > 0)) {
            positive = false;
            return std::nullopt;
        }
        return Affine::scaling(base, f);
    }
    if (mode == 4 && v.kind == V::Point && !same(base, to)) return Affine::mirror(base, to);
    return std::nullopt;
}

/// The chosen objects edited by the grip: the hot grip stretched to
/// dragged, or each mapped by m; copies added, or the objects changed.
void applyGrip(Drawing& d, const std::vector<std::uint64_t>& chosen, int mode, bool isPoint,
               const std::optional<Affine>& m, const Vec3& hot, const Vec3& dragged, bool copy) {
    std::vector<Entity> changed;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> copies;
    for (auto h : chosen) {
        const Entity* e = d.findEntity(h);
        if (!e) continue;
        Entity c = *e;
        const bool ok = mode == 0 ? (isPoint && stretchGrip(c, hot, dragged))
                                  : (m && transformEntity(c, *m, {mirrorTextOn(d)}));
        if (!ok) continue;
        if (copy) {
            c.handle = 0;
            copies.emplace_back(h, d.addEntityRaw(std::move(c)).handle);
        } else {
            changed.push_back(std::move(c));
        }
    }
    linkCopiedLeaders(d, copies);
    d.replaceEntities(std::move(changed));
}

}  // namespace

std::vector<Entity> Host::gripPreview(const Vec3& to) const {
    std::vector<Entity> out;
    if (!hotGrip_) return out;
    V v;
    v.kind = V::Point;
    v.point = {to.x, to.y, 0};
    bool positive = true;
    const std::optional<Affine> m = gripMap(gripMode_, v, gripBase_, to, positive);
    const Vec3 dragged{hotGrip_->x + to.x - gripBase_.x, hotGrip_->y + to.y - gripBase_.y, 0};
    for (auto h : pickFirst_) {
        const Entity* e = drawing_->findEntity(h);
        if (!e) continue;
        Entity c = *e;
        const bool ok = gripMode_ == 0 ? stretchGrip(c, *hotGrip_, dragged)
                                       : (m && transformEntity(c, *m, {mirrorTextOn(*drawing_)}));
        if (ok) out.push_back(std::move(c));
    }
    return out;
}

bool Host::gripEdit(const ads_point& at) {
    if (pickFirst_.empty()) return false;
    // A pick takes a grip anywhere in its square, or in the pick box.
    const double box = std::max(pickBoxUnits(*this), gripSize_ * unitsPerPixel());
    const std::optional<Vec3> hot = gripAt(*drawing_, pickFirst_, at, box);
    if (!hot) return false;
    struct Hold {
        std::optional<Vec3>& held;
        bool& stretching;
        ~Hold() {
            held.reset();
            stretching = false;
        }
    } hold{hotGrip_, gripStretching_};
    hotGrip_ = *hot;
    CommandInput in(*this, std::span<const CommandArg>(), true);
    const std::vector<std::uint64_t> chosen = pickFirst_;
    auto body = [&]() -> int {
        int mode = 0;
        Vec3 base = *hot;
        bool copy = false;
        for (;;) {
            print(std::string("** ") + kGripModes[mode] + (copy ? " (multiple)" : "") + " **\n");
            gripStretching_ = mode == 0;
            gripMode_ = mode;
            gripBase_ = base;
            const ads_point b{base.x, base.y, 0};
            V v = in.pointOrText(kGripPrompts[mode], &b, true);
            if (v.kind == V::Cancel) return RTCAN;
            if (v.kind == V::Enter) {
                if (copy) return RTNORM;
                mode = (mode + 1) % 5;
                continue;
            }
            if (v.kind == V::Text) {
                const std::string k =
                    matchKeyword(v.text, {"Base", "Copy", "Undo", "Reference", "eXit"});
                if (k == "eXit") return RTNORM;
                if (k == "Copy") {
                    copy = true;
                    continue;
                }
                if (k == "Base") {
                    const V p = in.point("Specify base point: ");
                    if (p.kind != V::Point) return RTCAN;
                    base = {p.point.x, p.point.y, 0};
                    continue;
                }
                if (k.empty() && (mode == 2 || mode == 3) && parseReal(trim(v.text))) {
                    v.kind = V::Real;
                    v.real = *parseReal(trim(v.text));
                } else {
                    if (!k.empty()) continue;  // Undo, Reference: nothing to do here
                    message("Invalid option keyword.");
                    rejectLine(v.text, "a point or one of the options", "");
                    continue;
                }
            }
            const Vec3 to{v.point.x, v.point.y, 0};
            bool positive = true;
            const std::optional<Affine> m = gripMap(mode, v, base, to, positive);
            if (!positive) {
                message("Value must be positive and nonzero.");
                continue;
            }
            if (mode == 4 && v.kind == V::Point && same(base, to)) continue;
            // The hot grip goes as far as the point is from the base point.
            const Vec3 dragged{hot->x + to.x - base.x, hot->y + to.y - base.y, 0};
            applyGrip(*drawing_, chosen, mode, v.kind == V::Point, m, *hot, dragged, copy);
            if (!copy) return RTNORM;
        }
    };
    runGrouped("GRIP_" + std::string(kGripModes[0]), std::ref(body));
    drawing_->markModified();
    setHighlighted(pickFirst_);
    return true;
}

}  // namespace host
