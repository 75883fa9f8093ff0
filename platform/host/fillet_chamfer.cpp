// FILLET and CHAMFER: two lines (or the corners of a polyline) joined by an
// arc of a radius, or by a line cut at two distances, each line trimmed or
// extended to it; their prompts and options.
#include "fillet_chamfer.h"

#include <cmath>

#include "curve_geom.h"
#include "modify_commands.h"
#include "text_util.h"

namespace host {

Entity joinEntity(Drawing& d, const Entity& a, const Entity& b, Geometry g) {
    Entity e;
    if (a.layer == b.layer) {
        e = a;
        e.handle = 0;
        e.extras = {};
    } else {
        e.layer = d.currentLayer();
        e.color = static_cast<std::int16_t>(d.currentColor());
    }
    e.geom = std::move(g);
    return e;
}

bool trimMode(const Drawing& d) { return drawingInt(d, "TRIMMODE", 1) != 0; }

namespace {

using V = CommandInput::Value;

Vec3 unit(const Vec3& v) {
    const double l = std::hypot(v.x, v.y);
    return {v.x / l, v.y / l, 0};
}
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y; }
Vec3 along(const Vec3& p, const Vec3& u, double t) { return {p.x + u.x * t, p.y + u.y * t, 0}; }

/// A corner of two lines as the picks choose it: where the lines meet, the
/// direction from there along each line towards its pick, and how far each
/// line reaches that way.
struct Corner {
    Vec3 x;
    Vec3 u1, u2;
    double reach1 = 0, reach2 = 0;
    double angle = 0;  // between u1 and u2
};

std::optional<Corner> cornerOf(const LineGeom& l1, const Vec3& p1, const LineGeom& l2,
                               const Vec3& p2) {
    const auto x = lineMeet(l1.a, l1.b, l2.a, l2.b);
    if (!x) return std::nullopt;
    Corner c;
    c.x = *x;
    auto side = [&](const LineGeom& l, const Vec3& p, Vec3& u, double& reach) {
        u = unit({l.b.x - l.a.x, l.b.y - l.a.y, 0});
        if (dot({p.x - x->x, p.y - x->y, 0}, u) < 0) u = {-u.x, -u.y, 0};
        reach = std::max(dot({l.a.x - x->x, l.a.y - x->y, 0}, u),
                         dot({l.b.x - x->x, l.b.y - x->y, 0}, u));
    };
    side(l1, p1, c.u1, c.reach1);
    side(l2, p2, c.u2, c.reach2);
    c.angle = std::acos(std::clamp(dot(c.u1, c.u2), -1.0, 1.0));
    return c;
}

/// The line from the corner's cut at t along u to its far end, running
/// the way the line ran.
LineGeom keptPart(const Entity& line, const Corner& c, const Vec3& u, double t, double reach) {
    const LineGeom& l = geomGet<LineGeom>(line.geom);
    const bool farFirst =
        dot({l.a.x - c.x.x, l.a.y - c.x.y, 0}, u) > dot({l.b.x - c.x.x, l.b.y - c.x.y, 0}, u);
    const Vec3 cut = along(c.x, u, t), far = along(c.x, u, reach);
    return farFirst ? LineGeom{far, cut} : LineGeom{cut, far};
}

bool askTrimMode(Host& h, CommandInput& in, bool& cancelled) {
    Drawing& d = h.drawing();
    for (;;) {
        const V v = in.text(std::string("Enter Trim mode option [Trim/No trim] <") +
                            (trimMode(d) ? "Trim" : "No trim") + ">: ");
        if (v.kind == V::Cancel) {
            cancelled = true;
            return false;
        }
        if (v.kind == V::Enter) return true;
        const std::string k = matchKeyword(v.text, {"Trim", "No"});
        if (!k.empty()) {
            d.setHeaderVar("TRIMMODE", k == "Trim" ? 1 : 0);
            return true;
        }
        h.message("Invalid option keyword.");
        if (in.lastQueued()) {
            cancelled = true;
            return false;
        }
        h.rejectLine(v.text, "Trim, No or an empty line", "");
    }
}

/// A positive or zero distance asked with a default.
std::optional<double> askDistance(Host& h, CommandInput& in, const std::string& prompt,
                                  double current, bool& cancelled) {
    for (;;) {
        const V v = in.pointOrText(prompt + " <" + formatReal(current) + ">: ", nullptr, true);
        if (v.kind == V::Cancel) {
            cancelled = true;
            return std::nullopt;
        }
        if (v.kind == V::Enter) return current;
        std::optional<double> r;
        if (v.kind == V::Real) r = v.real;
        if (v.kind == V::Text) r = parseReal(trim(v.text));
        if (v.kind == V::Point) {
            const V second = in.point("Specify second point: ", &v.point);
            if (second.kind != V::Point) {
                cancelled = true;
                return std::nullopt;
            }
            r = std::hypot(second.point.x - v.point.x, second.point.y - v.point.y);
        }
        if (r && *r >= 0 && std::isfinite(*r)) return r;
        h.message("Value must be positive or zero.");
        if (in.lastQueued()) {
            cancelled = true;
            return std::nullopt;
        }
        h.rejectLine(v.kind == V::Text ? v.text : formatReal(r.value_or(0)),
                     "a distance of zero or more", "");
    }
}

/// Says how many corners were cut (noun: "filleted", "chamfered") and how
/// many segments were too short for their cuts.
void sayCornersCut(Host& h, const CornersCut& c, const char* verb) {
    h.message(std::to_string(c.done) + (c.done == 1 ? " line was " : " lines were ") + verb);
    if (c.tooShort)
        h.message(std::to_string(c.tooShort) + (c.tooShort == 1 ? " was" : " were") + " too short");
}

/// The polyline with its corners cut by rule, when any was.
/// again: the corners a fillet rounds already are rounded anew (radius
/// 0: made sharp again).
void cutCorners(Host& h, const Entity& e, const CornerRule& rule, const char* verb,
                bool again = false) {
    auto g = geomGet<LwPolylineGeom>(e.geom);
    const int unrounded = again ? unroundCorners(g) : 0;
    CornersCut c = cutPolylineCorners(g, rule);
    if (again && c.done == 0 && c.tooShort == 0) c.done = unrounded;  // made sharp
    if (c.done > 0 || unrounded > 0) {
        Entity changed = e;
        changed.geom = std::move(g);
        h.drawing().replaceEntity(std::move(changed));
    }
    sayCornersCut(h, c, verb);
}

/// Asks the polyline of a Polyline option; nullopt when none was given.
std::optional<Entity> askPolyline(Host& h, CommandInput& in, bool& cancelled) {
    const OnePick pl = pickOne(h, in, "Select 2D polyline: ");
    cancelled = pl.kind == OnePick::Cancel;
    if (pl.kind != OnePick::Picked) return std::nullopt;
    const Entity* e = h.drawing().findEntity(pl.handle);
    if (!holds<LwPolylineGeom>(e->geom)) {
        h.message("Object is not a polyline.");
        return std::nullopt;
    }
    return *e;
}

/// FILLET's options at the first prompt: the radius, the trim mode, or a
/// polyline whose corners are rounded. nullopt when the first object is to
/// be asked again, else what the command returns.
std::optional<int> filletOption(Host& h, CommandInput& in, const std::string& keyword,
                                double radius) {
    Drawing& d = h.drawing();
    bool cancelled = false;
    if (keyword == "RADIUS") {
        const auto r = askDistance(h, in, "Specify fillet radius", radius, cancelled);
        if (cancelled) return RTCAN;
        d.setHeaderVar("FILLETRAD", *r);
    } else if (keyword == "TRIM") {
        askTrimMode(h, in, cancelled);
        if (cancelled) return RTCAN;
    } else {
        const auto e = askPolyline(h, in, cancelled);
        if (cancelled) return RTCAN;
        if (!e) return std::nullopt;
        cutCorners(
            h, *e, [&](const Vec3& b, const Vec3& f) { return filletCorner(b, f, radius); },
            "filleted", true);
        return RTNORM;
    }
    return std::nullopt;
}

/// The arc of the radius that meets both lines at the distance t from
/// their corner, turning through the corner's outer angle.
ArcGeom filletArc(const Corner& c, double radius, double t) {
    const Vec3 t1 = along(c.x, c.u1, t), t2 = along(c.x, c.u2, t);
    const Vec3 bis = unit({c.u1.x + c.u2.x, c.u1.y + c.u2.y, 0});
    const Vec3 centre = along(c.x, bis, radius / std::sin(c.angle / 2));
    const double a1 = std::atan2(t1.y - centre.y, t1.x - centre.x);
    const double a2 = std::atan2(t2.y - centre.y, t2.x - centre.x);
    const double sweep = M_PI - c.angle;
    ArcGeom arc{centre, radius, normalAngle(a1), normalAngle(a2)};
    if (std::fabs(normalAngle(a2 - a1) - sweep) > 1e-6)
        arc = ArcGeom{centre, radius, normalAngle(a2), normalAngle(a1)};
    return arc;
}

/// Two lines filleted: an arc between them, their corner, or, parallel,
/// the half circle joining them.
FilletOutcome filletLines(Host& h, const Entity& l1, const Vec3& p1, const Entity& l2,
                          const Vec3& p2, double radius) {
    Drawing& d = h.drawing();
    const auto c = cornerOf(geomGet<LineGeom>(l1.geom), p1, geomGet<LineGeom>(l2.geom), p2);
    if (!c || c->angle < 1e-9 || M_PI - c->angle < 1e-9)
        return filletParallel(h, l1, p1, l2, trimMode(d));
    const double t = radius > 0 ? radius / std::tan(c->angle / 2) : 0.0;
    if (t > c->reach1 + 1e-9 || t > c->reach2 + 1e-9) return FilletOutcome::TooLarge;
    if (trimMode(d) || radius == 0) {
        Entity a = l1, b = l2;
        a.geom = keptPart(l1, *c, c->u1, t, c->reach1);
        b.geom = keptPart(l2, *c, c->u2, t, c->reach2);
        d.replaceEntities({a, b});
    }
    if (radius > 0) d.addEntityRaw(joinEntity(d, l1, l2, filletArc(*c, radius, t)));
    return FilletOutcome::Done;
}

bool isArcOrCircle(const Entity& e) { return holds<ArcGeom>(e.geom) || holds<CircleGeom>(e.geom); }

/// The two picked objects filleted as their kinds are: lines, arcs and
/// circles with each other, or two segments of one polyline.
FilletOutcome filletPair(Host& h, const OnePick& first, const OnePick& second, double radius) {
    Drawing& d = h.drawing();
    const Entity e1 = *d.findEntity(first.handle);
    const Entity e2 = *d.findEntity(second.handle);
    if (first.handle == second.handle) {
        if (holds<LwPolylineGeom>(e1.geom))
            return filletPolylineSegments(h, e1, first.at, second.at, radius);
        h.message("Cannot fillet an object to itself.");
        return FilletOutcome::Refused;
    }
    const bool line1 = holds<LineGeom>(e1.geom), line2 = holds<LineGeom>(e2.geom);
    if (line1 && line2) return filletLines(h, e1, first.at, e2, second.at, radius);
    if ((line1 || isArcOrCircle(e1)) && (line2 || isArcOrCircle(e2))) {
        const auto r = filletCurves(d, e1, first.at, e2, second.at, radius, trimMode(d));
        if (r == FilletOutcome::Refused) h.message("Cannot fillet this object.");
        return r;
    }
    h.message("Cannot fillet this object.");
    return FilletOutcome::Refused;
}

/// Asks the second object and fillets it with the first. nullopt when the
/// radius is too large and the first object is to be asked again, else
/// what the command returns.
std::optional<int> filletWithSecond(Host& h, CommandInput& in, const OnePick& first,
                                    double radius) {
    for (;;) {
        const OnePick second = pickOne(h, in, "Select second object: ");
        if (second.kind == OnePick::Cancel) return RTCAN;
        if (second.kind != OnePick::Picked) return RTNORM;
        const FilletOutcome r = filletPair(h, first, second, radius);
        if (r == FilletOutcome::Done) return RTNORM;
        if (r == FilletOutcome::TooLarge) {
            h.message("Radius is too large.");
            if (in.lastQueued()) return RTERROR;
            return std::nullopt;
        }
        if (in.lastQueued()) return RTCAN;
    }
}

int cmdFillet(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    for (;;) {
        double radius = drawingReal(d, "FILLETRAD", 0);
        h.message(std::string("Current settings: Mode = ") + (trimMode(d) ? "TRIM" : "NOTRIM") +
                  ", Radius = " + formatReal(radius));
        const OnePick first = pickOne(h, in, "Select first object or [Polyline/Radius/Trim]: ",
                                      {"Polyline", "Radius", "Trim"});
        if (first.kind == OnePick::Cancel) return RTCAN;
        if (first.kind == OnePick::Enter) return RTNORM;
        if (first.kind == OnePick::Keyword) {
            if (const auto done = filletOption(h, in, first.keyword, radius)) return *done;
            continue;
        }
        const Entity* e1 = d.findEntity(first.handle);
        if (!holds<LineGeom>(e1->geom) && !isArcOrCircle(*e1) && !holds<LwPolylineGeom>(e1->geom)) {
            h.message(
                "Cannot fillet this object: FILLET joins lines, arcs, circles and the "
                "segments of polylines.");
            if (in.lastQueued()) return RTCAN;
            continue;
        }
        if (const auto done = filletWithSecond(h, in, first, radius)) return *done;
    }
}

/// CHAMFER's settings as the drawing keeps them: two distances, or a
/// length and an angle when angleMode.
struct ChamferSettings {
    double d1 = 0, d2 = 0;
    bool angleMode = false;
    double len = 0, ang = 0;
};

ChamferSettings chamferSettings(const Drawing& d) {
    ChamferSettings s;
    s.d1 = drawingReal(d, "CHAMFERA", 0);
    s.d2 = drawingReal(d, "CHAMFERB", 0);
    s.angleMode = drawingInt(d, "CHAMMODE", 0) == 1;
    s.len = drawingReal(d, "CHAMFERC", 0);
    s.ang = drawingReal(d, "CHAMFERD", 0);
    return s;
}

void showChamferSettings(Host& h, const ChamferSettings& s) {
    const Drawing& d = h.drawing();
    if (s.angleMode)
        h.message(std::string("(") + (trimMode(d) ? "TRIM" : "NOTRIM") +
                  " mode) Current chamfer Length = " + formatReal(s.len) +
                  ", Angle = " + formatReal(s.ang));
    else
        h.message(std::string("(") + (trimMode(d) ? "TRIM" : "NOTRIM") +
                  " mode) Current chamfer Dist1 = " + formatReal(s.d1) +
                  ", Dist2 = " + formatReal(s.d2));
}

/// The distances a corner is cut at along its first and second lines
/// (the lines at the angle between them, radians), or nullopt when the
/// chamfer's angle does not meet the second line.
std::optional<std::pair<double, double>> chamferDistances(const ChamferSettings& s,
                                                          double between) {
    if (!s.angleMode) return std::pair{s.d1, s.d2};
    // The triangle of the corner, the cut on the first line and the cut on
    // the second: its angles are the chamfer's angle at the first cut and
    // the lines' angle at the corner.
    const double a = s.ang * M_PI / 180.0;
    const double third = M_PI - a - between;
    if (!(a > 0) || !(third > 1e-9)) return std::nullopt;
    return std::pair{s.len, s.len * std::sin(a) / std::sin(third)};
}

/// A polyline corner cut, the first distance back along the segment
/// coming in, the second on along the one going out.
std::optional<CornerCut> chamferCorner(const Vec3& back, const Vec3& fwd,
                                       const ChamferSettings& s) {
    const double between = std::acos(std::clamp(back.x * fwd.x + back.y * fwd.y, -1.0, 1.0));
    if (between < 1e-9 || M_PI - between < 1e-9) return std::nullopt;
    const auto t = chamferDistances(s, between);
    if (!t || (t->first == 0 && t->second == 0)) return std::nullopt;
    return CornerCut{t->first, t->second, 0};
}

/// CHAMFER's options at the first prompt: the two distances, a length and
/// an angle, the trim mode, or a polyline whose corners are cut. nullopt
/// when the first line is to be asked again, else what the command
/// returns.
std::optional<int> chamferOption(Host& h, CommandInput& in, const std::string& keyword,
                                 const ChamferSettings& s) {
    Drawing& d = h.drawing();
    bool cancelled = false;
    if (keyword == "DISTANCE") {
        const auto a = askDistance(h, in, "Specify first chamfer distance", s.d1, cancelled);
        if (cancelled) return RTCAN;
        const auto b = askDistance(h, in, "Specify second chamfer distance", *a, cancelled);
        if (cancelled) return RTCAN;
        d.setHeaderVar("CHAMFERA", *a);
        d.setHeaderVar("CHAMFERB", *b);
        d.setHeaderVar("CHAMMODE", 0);
    } else if (keyword == "ANGLE") {
        const auto a =
            askDistance(h, in, "Specify chamfer length on the first line", s.len, cancelled);
        if (cancelled) return RTCAN;
        const auto b =
            askDistance(h, in, "Specify chamfer angle from the first line", s.ang, cancelled);
        if (cancelled) return RTCAN;
        d.setHeaderVar("CHAMFERC", *a);
        d.setHeaderVar("CHAMFERD", *b);
        d.setHeaderVar("CHAMMODE", 1);
    } else if (keyword == "TRIM") {
        askTrimMode(h, in, cancelled);
        if (cancelled) return RTCAN;
    } else {
        const auto e = askPolyline(h, in, cancelled);
        if (cancelled) return RTCAN;
        if (!e) return std::nullopt;
        cutCorners(
            h, *e, [&](const Vec3& b, const Vec3& f) { return chamferCorner(b, f, s); },
            "chamfered");
        return RTNORM;
    }
    return std::nullopt;
}

/// Asks the second line and cuts the corner it makes with the first.
int chamferWithSecond(Host& h, CommandInput& in, const OnePick& first, const ChamferSettings& s) {
    Drawing& d = h.drawing();
    const OnePick second = pickOne(h, in, "Select second line: ");
    if (second.kind == OnePick::Cancel) return RTCAN;
    if (second.kind != OnePick::Picked) return RTNORM;
    const Entity l1 = *d.findEntity(first.handle);
    const Entity* e2 = d.findEntity(second.handle);
    if (second.handle == first.handle || !holds<LineGeom>(e2->geom)) {
        h.message("Cannot chamfer this object.");
        return RTERROR;
    }
    const Entity l2 = *e2;
    const auto c =
        cornerOf(geomGet<LineGeom>(l1.geom), first.at, geomGet<LineGeom>(l2.geom), second.at);
    if (!c || c->angle < 1e-9 || M_PI - c->angle < 1e-9) {
        h.message("Lines are parallel.");
        return RTERROR;
    }
    const auto t = chamferDistances(s, c->angle);
    if (!t) {
        h.message("The chamfer angle does not meet the second line.");
        return RTERROR;
    }
    const auto [t1, t2] = *t;
    if (t1 > c->reach1 + 1e-9 || t2 > c->reach2 + 1e-9) {
        h.message("Distance is too large.");
        return RTERROR;
    }
    if (trimMode(d) || (t1 == 0 && t2 == 0)) {
        Entity a = l1, b = l2;
        a.geom = keptPart(l1, *c, c->u1, t1, c->reach1);
        b.geom = keptPart(l2, *c, c->u2, t2, c->reach2);
        d.replaceEntities({a, b});
    }
    if (t1 > 0 || t2 > 0)
        d.addEntityRaw(
            joinEntity(d, l1, l2, LineGeom{along(c->x, c->u1, t1), along(c->x, c->u2, t2)}));
    return RTNORM;
}

int cmdChamfer(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    for (;;) {
        const ChamferSettings s = chamferSettings(d);
        showChamferSettings(h, s);
        const OnePick first =
            pickOne(h, in, "Select first line or [Polyline/Distance/Angle/Trim]: ",
                    {"Polyline", "Distance", "Angle", "Trim"});
        if (first.kind == OnePick::Cancel) return RTCAN;
        if (first.kind == OnePick::Enter) return RTNORM;
        if (first.kind == OnePick::Keyword) {
            if (const auto done = chamferOption(h, in, first.keyword, s)) return *done;
            continue;
        }
        if (!holds<LineGeom>(d.findEntity(first.handle)->geom)) {
            h.message("Cannot chamfer this object: CHAMFER joins lines.");
            if (in.lastQueued()) return RTCAN;
            continue;
        }
        return chamferWithSecond(h, in, first, s);
    }
}

}  // namespace

void registerFilletChamferCommands(Host& h) {
    h.defineCommand("FILLET", cmdFillet);
    h.defineCommand("CHAMFER", cmdChamfer);
}

}  // namespace host
