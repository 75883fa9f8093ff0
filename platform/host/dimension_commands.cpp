// DIMLINEAR, DIMALIGNED, DIMCONTINUE, DIMBASELINE, DIMRADIUS, DIMDIAMETER,
// DIMANGULAR and DIMSTYLE.
#include <cmath>
#include <functional>
#include <numbers>

#include "acad/win32.h"
#include "acdrawing/dimension.h"
#include "achost/host.h"
#include "annotation_commands.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;
constexpr double kDeg = std::numbers::pi / 180.0;

Vec3 toVec(const ads_point& p) { return {p.x, p.y, p.z}; }

int ended(const V& v) { return v.kind == V::Cancel ? RTCAN : RTNORM; }

/// An entity the user picks among those `fits` takes; Enter gives 0 (and
/// `entered`), Esc nullopt. Anything else is refused with `refusal` and
/// asked again.
template <class Fits>
std::optional<const Entity*> pickFitting(Host& h, const std::string& prompt,
                                         const std::string& refusal, Fits fits,
                                         ads_point* picked = nullptr) {
    for (;;) {
        ads_name ent;
        ads_point at;
        const int rc = h.entSel(prompt, ent, at);
        if (rc == RTCAN) return std::nullopt;
        if (rc != RTNORM) return nullptr;
        const Entity* e = h.drawing().findEntity(ent.handle);
        if (e && fits(*e)) {
            if (picked) *picked = at;
            return e;
        }
        h.message(refusal);
    }
}

/// The measured text as a message shows it (without the typed text).
std::string measuredText(DimensionDef def) {
    def.text.clear();
    std::string t = dimText(def);
    for (const char* mark : {"R", "%%c", "%%d"}) {
        const std::string m = mark;
        if (t.rfind(m, 0) == 0) t.erase(0, m.size());
        if (t.size() >= m.size() && t.compare(t.size() - m.size(), m.size(), m) == 0)
            t.erase(t.size() - m.size());
    }
    return t;
}

/// The text options of a dimension's location prompt: Text and Mtext ask
/// for the text (<> the measured value), Angle for the text's angle.
/// False when cancelled.
bool textOption(Host& h, CommandInput& in, int option, DimensionDef& def) {
    if (option == 0 || option == 1) {
        V t = in.text("Enter dimension text <" + measuredText(def) + ">: ");
        if (t.kind == V::Cancel) return false;
        if (const auto tooLong = tooLongForFile("The dimension text", t.text))
            h.message(*tooLong + " The measured value is kept.");
        else if (t.kind == V::Text && !t.text.empty())
            def.text = t.text;
        return true;
    }
    for (;;) {
        V a = in.real("Specify angle of dimension text: ");
        if (a.kind == V::Cancel) return false;
        if (a.kind == V::Enter) return true;
        if (std::isfinite(a.real)) {
            def.textAngle = a.real * kDeg;
            return true;
        }
        h.message("Requires an angle.");
    }
}

std::uint64_t place(Host& h, const DimensionDef& def) {
    const std::uint64_t handle = addDimension(h.drawing(), def);
    if (handle == 0) {
        h.message(
            "Too far out: a number of the result is not finite. Nothing was "
            "drawn.");
        return 0;
    }
    h.message("Dimension text = " + measuredText(def));
    return handle;
}

/// The direction a linear dimension takes by where its line goes, as hosts
/// decide: beside the span of the origins across x, horizontal; beside the
/// span across y, vertical; beyond both corners, by the larger way out.
double automaticAngle(const Vec3& a, const Vec3& b, const Vec3& loc) {
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    const bool inX = loc.x >= x0 && loc.x <= x1, inY = loc.y >= y0 && loc.y <= y1;
    if (inX && !inY) return 0;
    if (inY && !inX) return 90 * kDeg;
    if (inX && inY) return x1 - x0 >= y1 - y0 ? 0 : 90 * kDeg;
    const double outX = std::min(std::fabs(loc.x - x0), std::fabs(loc.x - x1));
    const double outY = std::min(std::fabs(loc.y - y0), std::fabs(loc.y - y1));
    return outY >= outX ? 0 : 90 * kDeg;
}

/// The two origins: picked, or the ends of a line selected after Enter.
bool origins(Host& h, CommandInput& in, Vec3& a, Vec3& b, int& rc) {
    V first = in.pointOrText("Specify first extension line origin or <select object>: ");
    while (first.kind == V::Text) {
        if (refuseWord(h, in, first.text, "a point (x,y), an empty line or ESC",
                       "Invalid point.")) {
            rc = RTERROR;
            return false;
        }
        first = in.pointOrText("Specify first extension line origin or <select object>: ");
    }
    if (first.kind == V::Cancel) {
        rc = RTCAN;
        return false;
    }
    if (first.kind == V::Enter) {
        auto e = pickFitting(h, "Select object to dimension: ", "Object selected is not a line.",
                             [](const Entity& x) { return holds<LineGeom>(x.geom); });
        if (!e || !*e) {
            rc = e ? RTNORM : RTCAN;
            return false;
        }
        const auto& l = std::get<LineGeom>((*e)->geom);
        a = l.a;
        b = l.b;
        return true;
    }
    a = toVec(first.point);
    V second = in.point("Specify second extension line origin: ", &first.point);
    if (second.kind != V::Point) {
        rc = ended(second);
        return false;
    }
    b = toVec(second.point);
    return true;
}

int linearOrAligned(Host& h, CommandInput& in, bool aligned) {
    Vec3 a, b;
    int rc = RTNORM;
    if (!origins(h, in, a, b, rc)) return rc;
    const DimStyle style = currentDimStyle(h.drawing());
    std::optional<double> forced;
    DimensionDef typed;  // what the text options chose
    const char* prompt = aligned ? "Specify dimension line location or [Mtext/Text/Angle]: "
                                 : "Specify dimension line location or "
                                   "[Mtext/Text/Angle/Horizontal/Vertical/Rotated]: ";
    for (;;) {
        V loc = in.pointOrText(prompt);
        if (loc.kind == V::Cancel) return RTCAN;
        if (loc.kind == V::Enter) continue;
        DimensionDef probe = aligned ? alignedDimension(a, b, b) : linearDimension(a, b, b, 0);
        probe.style = style;
        probe.text = typed.text;
        probe.textAngle = typed.textAngle;
        if (loc.kind == V::Text) {
            const int k = aligned ? keywordIndex(loc.text, {"Mtext", "Text", "Angle"})
                                  : keywordIndex(loc.text, {"Mtext", "Text", "Angle", "Horizontal",
                                                            "Vertical", "Rotated"});
            if (k < 0) {
                if (refuseWord(h, in, loc.text, "a point (x,y), an option or ESC",
                               "Invalid point."))
                    return RTERROR;
            } else if (k <= 2) {
                if (!textOption(h, in, k, probe)) return RTCAN;
                typed.text = probe.text;
                typed.textAngle = probe.textAngle;
            } else if (k == 3) {
                forced = 0.0;
            } else if (k == 4) {
                forced = 90 * kDeg;
            } else {
                V r = in.real("Specify angle of dimension line <0>: ");
                if (r.kind == V::Cancel) return RTCAN;
                forced = r.kind == V::Real ? r.real * kDeg : 0.0;
            }
            continue;
        }
        const Vec3 at = toVec(loc.point);
        DimensionDef def =
            aligned ? alignedDimension(a, b, at)
                    : linearDimension(a, b, at, forced.value_or(automaticAngle(a, b, at)));
        def.style = style;
        def.text = typed.text;
        def.textAngle = typed.textAngle;
        return place(h, def) ? RTNORM : RTERROR;
    }
}

int cmdDimlinear(Host& h, CommandInput& in) { return linearOrAligned(h, in, false); }
int cmdDimaligned(Host& h, CommandInput& in) { return linearOrAligned(h, in, true); }

bool isLinearDimension(const Drawing& d, const Entity& e) {
    auto def = readDimension(d, e);
    return def && (def->kind == DimKind::Rotated || def->kind == DimKind::Aligned);
}

/// The last linear or aligned dimension of the drawing, or 0.
std::uint64_t lastLinearDimension(const Drawing& d) {
    const auto& list = d.entities();
    for (std::size_t i = list.size(); i-- > 0;)
        if (isLinearDimension(d, list[i])) return list[i].handle;
    return 0;
}

/// DIMCONTINUE and DIMBASELINE: each new dimension starts at the second
/// origin of the one before (continue) or at the first origin of the base,
/// its line a baseline spacing further out (baseline).
int continued(Host& h, CommandInput& in, bool baseline) {
    Drawing& d = h.drawing();
    std::vector<std::uint64_t> made;  // for Undo
    std::uint64_t base = lastLinearDimension(d);
    auto select = [&]() -> std::optional<std::uint64_t> {
        auto e =
            pickFitting(h, baseline ? "Select base dimension: " : "Select continued dimension: ",
                        "Object selected is not a linear dimension.",
                        [&](const Entity& x) { return isLinearDimension(d, x); });
        if (!e) return std::nullopt;
        return *e ? (*e)->handle : 0;
    };
    if (base == 0) {
        auto s = select();
        if (!s) return RTCAN;
        if (*s == 0) return RTNORM;
        base = *s;
    }
    for (;;) {
        const Entity* be = d.findEntity(base);
        auto prev = be ? readDimension(d, *be) : std::nullopt;
        if (!prev) return RTNORM;
        V v = in.pointOrText("Specify a second extension line origin or [Undo/Select] <Select>: ");
        if (v.kind == V::Cancel) return RTCAN;
        int k = v.kind == V::Text ? keywordIndex(v.text, {"Undo", "Select"}) : -1;
        if (v.kind == V::Enter) k = 1;
        if (k == 1) {
            auto s = select();
            if (!s) return RTCAN;
            if (*s == 0) return RTNORM;  // Enter twice ends
            base = *s;
            continue;
        }
        if (k == 0) {
            if (made.empty()) {
                h.message("Nothing to undo.");
                continue;
            }
            d.eraseEntities({made.back()});
            made.pop_back();
            base = made.empty() ? lastLinearDimension(d) : made.back();
            continue;
        }
        if (v.kind != V::Point) {
            if (refuseWord(h, in, v.text, "a point (x,y), U, S, an empty line or ESC",
                           "Invalid point."))
                return RTERROR;
            continue;
        }
        const double angle = prev->kind == DimKind::Rotated
                                 ? prev->angle
                                 : std::atan2(prev->p14.y - prev->p13.y, prev->p14.x - prev->p13.x);
        const Vec3 origin = baseline ? prev->p13 : prev->p14;
        Vec3 loc = prev->p10;
        if (baseline) {
            // One spacing further from the origins than the base's line.
            const double nx = -std::sin(angle), ny = std::cos(angle);
            const double side =
                (prev->p10.x - prev->p13.x) * nx + (prev->p10.y - prev->p13.y) * ny >= 0 ? 1 : -1;
            const DimStyle s = currentDimStyle(d);
            const double step = s.dli * (s.scale > 0 ? s.scale : 1.0) * side;
            loc = {loc.x + nx * step, loc.y + ny * step, 0};
        }
        DimensionDef def = linearDimension(origin, toVec(v.point), loc, angle);
        def.style = currentDimStyle(d);
        const std::uint64_t handle = place(h, def);
        if (handle == 0) return RTERROR;
        made.push_back(handle);
        base = handle;
    }
}

int cmdDimcontinue(Host& h, CommandInput& in) { return continued(h, in, false); }
int cmdDimbaseline(Host& h, CommandInput& in) { return continued(h, in, true); }

/// The location prompt of a radial or angular dimension: Mtext, Text and
/// Angle change the text in `typed` (asked with the measure `probe` gives)
/// and ask again. The point picked, or nullopt with `rc` when it ends.
std::optional<Vec3> textOptionsThenPoint(Host& h, CommandInput& in, const char* prompt,
                                         const DimensionDef& probe, DimensionDef& typed, int& rc) {
    for (;;) {
        V loc = in.pointOrText(prompt);
        if (loc.kind == V::Cancel) {
            rc = RTCAN;
            return std::nullopt;
        }
        if (loc.kind == V::Enter) continue;
        if (loc.kind != V::Text) return toVec(loc.point);
        const int k = keywordIndex(loc.text, {"Mtext", "Text", "Angle"});
        DimensionDef asked = probe;
        asked.text = typed.text;
        asked.textAngle = typed.textAngle;
        if (k < 0) {
            if (refuseWord(h, in, loc.text, "a point (x,y), M, T, A or ESC", "Invalid point.")) {
                rc = RTERROR;
                return std::nullopt;
            }
        } else if (!textOption(h, in, k, asked)) {
            rc = RTCAN;
            return std::nullopt;
        }
        typed.text = asked.text;
        typed.textAngle = asked.textAngle;
    }
}

int radial(Host& h, CommandInput& in, bool diameter) {
    auto e = pickFitting(
        h, "Select arc or circle: ", "Object selected is not a circle or arc.",
        [](const Entity& x) { return holds<CircleGeom>(x.geom) || holds<ArcGeom>(x.geom); });
    if (!e) return RTCAN;
    if (!*e) return RTNORM;
    Vec3 centre;
    double radius = 0;
    if (const auto* c = std::get_if<CircleGeom>(&(*e)->geom)) {
        centre = c->centre;
        radius = c->radius;
    } else {
        const auto& a = std::get<ArcGeom>((*e)->geom);
        centre = a.centre;
        radius = a.radius;
    }
    DimensionDef probe = radialDimension(centre, radius, centre, diameter);
    probe.style = currentDimStyle(h.drawing());
    DimensionDef typed;  // what the text options chose
    int rc = RTNORM;
    const auto at = textOptionsThenPoint(
        h, in, "Specify dimension line location or [Mtext/Text/Angle]: ", probe, typed, rc);
    if (!at) return rc;
    DimensionDef def = radialDimension(centre, radius, *at, diameter);
    def.style = probe.style;
    def.text = typed.text;
    def.textAngle = typed.textAngle;
    return place(h, def) ? RTNORM : RTERROR;
}

int cmdDimradius(Host& h, CommandInput& in) { return radial(h, in, false); }
int cmdDimdiameter(Host& h, CommandInput& in) { return radial(h, in, true); }

/// How an angular dimension is made once its arc's place is known.
using AngularMaker = std::function<std::optional<DimensionDef>(const Vec3&)>;

/// The angle by its vertex and two endpoints, typed after Enter.
bool angleByVertex(Host& h, CommandInput& in, AngularMaker& make, int& rc) {
    V vtx = in.point("Specify angle vertex: ");
    if (vtx.kind != V::Point) {
        rc = ended(vtx);
        return false;
    }
    V p1 = in.point("Specify first angle endpoint: ", &vtx.point);
    if (p1.kind != V::Point) {
        rc = ended(p1);
        return false;
    }
    V p2 = in.point("Specify second angle endpoint: ", &vtx.point);
    if (p2.kind != V::Point) {
        rc = ended(p2);
        return false;
    }
    const Vec3 v = toVec(vtx.point), a = toVec(p1.point), b = toVec(p2.point);
    if ((a.x == v.x && a.y == v.y) || (b.x == v.x && b.y == v.y)) {
        h.message("An angle endpoint is the vertex: there is no angle.");
        rc = RTERROR;
        return false;
    }
    make = [=](const Vec3& loc) { return angularDimension3(v, a, b, loc); };
    return true;
}

/// The angle an arc sweeps.
AngularMaker arcSweep(const ArcGeom& g) {
    const Vec3 a{g.centre.x + g.radius * std::cos(g.startAngle),
                 g.centre.y + g.radius * std::sin(g.startAngle), 0};
    const Vec3 b{g.centre.x + g.radius * std::cos(g.endAngle),
                 g.centre.y + g.radius * std::sin(g.endAngle), 0};
    return [=](const Vec3&) {
        // The arc's own sweep, whichever side the text goes.
        return angularDimension3(g.centre, a, b,
                                 Vec3{g.centre.x + g.radius * std::cos(g.startAngle + 1e-9),
                                      g.centre.y + g.radius * std::sin(g.startAngle + 1e-9), 0});
    };
}

/// The angle at a circle's centre from where it was picked to a second point.
bool angleOnCircle(CommandInput& in, const CircleGeom& g, const ads_point& picked,
                   AngularMaker& make, int& rc) {
    const double a0 = std::atan2(picked.y - g.centre.y, picked.x - g.centre.x);
    const Vec3 a{g.centre.x + g.radius * std::cos(a0), g.centre.y + g.radius * std::sin(a0), 0};
    V p2 = in.point("Specify second angle endpoint: ");
    if (p2.kind != V::Point) {
        rc = ended(p2);
        return false;
    }
    const Vec3 b = toVec(p2.point);
    make = [=](const Vec3& loc) { return angularDimension3(g.centre, a, b, loc); };
    return true;
}

/// The angle between the line picked first and a second line.
bool angleBetweenLines(Host& h, LineGeom first, AngularMaker& make, int& rc) {
    auto s = pickFitting(h, "Select second line: ", "Object selected is not a line.",
                         [](const Entity& x) { return holds<LineGeom>(x.geom); });
    if (!s || !*s) {
        rc = s ? RTNORM : RTCAN;
        return false;
    }
    const LineGeom second = std::get<LineGeom>((*s)->geom);
    if (!angularDimension2(first, second, second.b)) {
        h.message("Lines are parallel.");
        rc = RTERROR;
        return false;
    }
    make = [=](const Vec3& loc) { return angularDimension2(first, second, loc); };
    return true;
}

int cmdDimangular(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    ads_point picked;
    auto e = pickFitting(
        h, "Select arc, circle, line, or <specify vertex>: ",
        "Object selected is not an arc, circle or line.",
        [](const Entity& x) {
            return holds<LineGeom>(x.geom) || holds<ArcGeom>(x.geom) || holds<CircleGeom>(x.geom);
        },
        &picked);
    if (!e) return RTCAN;
    AngularMaker make;
    int rc = RTNORM;
    bool known = true;
    if (!*e)
        known = angleByVertex(h, in, make, rc);
    else if (const auto* arc = std::get_if<ArcGeom>(&(*e)->geom))
        make = arcSweep(*arc);
    else if (const auto* c = std::get_if<CircleGeom>(&(*e)->geom))
        known = angleOnCircle(in, *c, picked, make, rc);
    else
        known = angleBetweenLines(h, std::get<LineGeom>((*e)->geom), make, rc);
    if (!known) return rc;
    DimensionDef probe;
    probe.kind = DimKind::Angular3;
    probe.style = currentDimStyle(d);
    DimensionDef typed;  // what the text options chose
    const auto at = textOptionsThenPoint(
        h, in, "Specify dimension arc line location or [Mtext/Text/Angle]: ", probe, typed, rc);
    if (!at) return rc;
    auto def = make(*at);
    if (!def) return RTERROR;
    if (def->kind == DimKind::Angular3) def->p10 = *at;  // the arc through the pick
    def->style = probe.style;
    def->text = typed.text;
    def->textAngle = typed.textAngle;
    return place(h, *def) ? RTNORM : RTERROR;
}

// DIMSTYLE: saves the variables in force as a named style, makes a saved
// style current, or lists the styles.
int cmdDimstyle(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    const DimStyle now = currentDimStyle(d);
    h.message("Current dimension style: " + now.name);
    for (;;) {
        V v = in.text("Enter a dimension style option [Save/Restore/STatus/?] <Restore>: ");
        if (v.kind == V::Cancel) return RTCAN;
        const int k = v.text.empty() ? 1 : keywordIndex(v.text, {"Save", "Restore", "STatus", "?"});
        if (k < 0) {
            if (refuseWord(h, in, v.text, "S, R, ST, ? or an empty line",
                           "Invalid option keyword."))
                return RTERROR;
            continue;
        }
        if (k == 2) {
            for (const auto& var : dimVariables())
                h.message(std::string(var.name) + " = " +
                          (var.integer ? std::to_string(static_cast<int>(dimValue(now, var.name)))
                                       : formatReal(dimValue(now, var.name))));
            return RTNORM;
        }
        if (k == 3) {
            h.message("Dimension styles:");
            for (const auto& n : dimStyleNames(d)) h.message("  " + n);
            return RTNORM;
        }
        V name = in.text(k == 0 ? "Enter name for new dimension style: "
                                : "Enter dimension style name or [?]: ");
        if (name.kind == V::Cancel) return RTCAN;
        if (name.text.empty()) return RTNORM;
        if (k == 1 && name.text == "?") {
            h.message("Dimension styles:");
            for (const auto& n : dimStyleNames(d)) h.message("  " + n);
            return RTNORM;
        }
        if (k == 0) {
            if (name.text.find_first_of("<>/\\\":;?*|,=`") != std::string::npos) {
                h.message("Invalid dimension style name \"" + name.text + "\".");
                return RTERROR;
            }
            if (const auto tooLong = tooLongForFile("The dimension style name", name.text)) {
                h.message(*tooLong);
                return RTERROR;
            }
            DimStyle s = now;
            s.name = name.text;
            saveDimStyle(d, s);
            d.setHeaderVar("DIMSTYLE", s.name);
            return RTNORM;
        }
        bool known = false;
        for (const auto& n : dimStyleNames(d)) known = known || equalsNoCase(n, name.text);
        if (!known) {
            h.message("Dimension style \"" + name.text + "\" not found.");
            return RTERROR;
        }
        const DimStyle s = namedDimStyle(d, name.text);
        d.setHeaderVar("DIMSTYLE", s.name);
        for (const auto& var : dimVariables()) {
            // DIMSCALE belongs to the sheet (newdwg sets it): kept.
            if (std::string(var.name) == "DIMSCALE") continue;
            if (var.integer)
                d.setHeaderVar(var.name, static_cast<int>(dimValue(s, var.name)));
            else
                d.setHeaderVar(var.name, dimValue(s, var.name));
        }
        return RTNORM;
    }
}

}  // namespace

bool refuseWord(Host& h, CommandInput& in, const std::string& text, const std::string& what,
                const std::string& message) {
    if (in.lastQueued()) {
        h.message(message);
        return true;
    }
    h.rejectLine(text, what, message);
    return false;
}

int keywordIndex(const std::string& typed, std::initializer_list<const char*> keywords) {
    if (typed.empty()) return -1;
    const std::string t = toUpperAscii(typed);
    int found = -1, i = 0;
    for (const char* k : keywords) {
        // A keyword's capitals at its start are the least that names it
        // ("STatus": ST); any longer start of it names it too.
        std::size_t least = 0;
        while (k[least] && !(k[least] >= 'a' && k[least] <= 'z')) ++least;
        const std::string kw = toUpperAscii(k);
        if (t.size() >= std::max<std::size_t>(least, 1) && kw.rfind(t, 0) == 0)
            found = found == -1 ? i : -2;
        ++i;
    }
    return found < 0 ? -1 : found;
}

void registerDimensionCommands(Host& h) {
    // Their short names (DLI, DAL, ...) are aliases of acad.pgp.
    const std::pair<const char*, Host::HostCommand> commands[] = {
        {"DIMLINEAR", cmdDimlinear},     {"DIMALIGNED", cmdDimaligned},
        {"DIMCONTINUE", cmdDimcontinue}, {"DIMBASELINE", cmdDimbaseline},
        {"DIMRADIUS", cmdDimradius},     {"DIMDIAMETER", cmdDimdiameter},
        {"DIMANGULAR", cmdDimangular},   {"DIMSTYLE", cmdDimstyle},
    };
    for (const auto& [name, command] : commands) h.defineCommand(name, command);
}

}  // namespace host
