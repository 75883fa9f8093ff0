#include "pline_arcs.h"

#include <cmath>

#include "curve_geom.h"
#include "modify_commands.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;

Vec3 toVec(const ads_point& p) { return {p.x, p.y, 0}; }
ads_point toAds(const Vec3& p) { return {p.x, p.y, 0}; }

Vec3 rotateAbout(const Vec3& p, const Vec3& c, double a) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a),
            0};
}

/// An angle: degrees typed, or the direction from base to a point picked
/// (radians either way). Enter takes fallback when there is one. nullopt
/// when cancelled; a zero angle is refused when nonZero.
std::optional<double> askAngle(Host& h, CommandInput& in, const std::string& prompt,
                               const Vec3& base, bool nonZero,
                               std::optional<double> fallback = std::nullopt) {
    const ads_point b = toAds(base);
    for (;;) {
        const std::string shown =
            fallback ? prompt + " <" + formatReal(*fallback * 180 / M_PI) + ">: " : prompt + ": ";
        const V v = in.pointOrText(shown, &b, true);
        if (v.kind == V::Cancel) return std::nullopt;
        std::optional<double> a;
        if (v.kind == V::Enter && fallback) return fallback;
        if (v.kind == V::Real) a = v.real * M_PI / 180;
        if (v.kind == V::Text)
            if (const auto deg = parseAngleDegrees(v.text)) a = *deg * M_PI / 180;
        if (v.kind == V::Point && (v.point.x != base.x || v.point.y != base.y))
            a = std::atan2(v.point.y - base.y, v.point.x - base.x);
        if (a && std::isfinite(*a) && (!nonZero || std::fabs(*a) > 1e-12)) return a;
        h.message(nonZero ? "Requires a nonzero angle." : "Requires a valid angle or point.");
        if (in.lastQueued()) return std::nullopt;
        h.rejectLine(v.kind == V::Text ? v.text : "", "an angle in degrees or a point", "");
    }
}

/// A point or one of keywords (upper case in keyword); false when
/// cancelled.
bool askPointOrKeyword(Host& h, CommandInput& in, const std::string& prompt, const Vec3& base,
                       const std::vector<std::string>& keywords, Vec3& point,
                       std::string& keyword) {
    const ads_point b = toAds(base);
    for (;;) {
        const V v = in.pointOrText(prompt, &b, true);
        if (v.kind == V::Point) {
            point = toVec(v.point);
            keyword.clear();
            return true;
        }
        if (v.kind != V::Text) return false;
        keyword = toUpperAscii(matchKeyword(v.text, keywords));
        if (!keyword.empty()) return true;
        h.message("Invalid option keyword.");
        if (in.lastQueued()) return false;
        h.rejectLine(v.text, "a point or one of the options", "");
    }
}

std::optional<ArcSegment> refuse(Host& h, const char* why) {
    h.message(why);
    return std::nullopt;
}

/// The arc from start through the included angle a about centre c.
ArcSegment sweptAbout(const Vec3& start, const Vec3& c, double a) {
    return {rotateAbout(start, c, a), std::tan(a / 4)};
}

/// The arc from start sweeping a whose chord of length 2 r sin(a/2) runs
/// in the direction asked (by default the tangent turned by half the sweep).
std::optional<ArcSegment> byRadiusAndAngle(Host& h, CommandInput& in, const Vec3& start,
                                           double tangent, double r, double a, bool& cancelled) {
    const auto dir =
        askAngle(h, in, "Specify direction of chord for arc", start, false, tangent + a / 2);
    if (!dir) return cancelled = true, std::nullopt;
    const double chord = 2 * r * std::sin(std::fabs(a) / 2);
    return ArcSegment{{start.x + chord * std::cos(*dir), start.y + chord * std::sin(*dir), 0},
                      std::tan(a / 4)};
}

/// Angle: the included angle (anticlockwise when positive), then the end
/// point, the centre or the radius.
std::optional<ArcSegment> angleOption(Host& h, CommandInput& in, const Vec3& start, double tangent,
                                      bool& cancelled) {
    const auto a = askAngle(h, in, "Specify included angle", start, true);
    if (!a) return cancelled = true, std::nullopt;
    if (std::fabs(*a) >= 2 * M_PI) return refuse(h, "The included angle must be below 360.");
    Vec3 p;
    std::string k;
    if (!askPointOrKeyword(h, in, "Specify end point of arc or [CEnter/Radius]: ", start,
                           {"CEnter", "Radius"}, p, k))
        return cancelled = true, std::nullopt;
    if (k.empty()) {
        if (pointDistance(p, start) == 0) return refuse(h, "The end point is the start point.");
        return ArcSegment{p, std::tan(*a / 4)};
    }
    if (k == "CENTER") {
        const V c = in.point("Specify center point of arc: ");
        if (c.kind != V::Point) return cancelled = true, std::nullopt;
        if (pointDistance(toVec(c.point), start) == 0)
            return refuse(h, "The centre is the start point.");
        return sweptAbout(start, toVec(c.point), *a);
    }
    const ads_point b = toAds(start);
    const auto r = askNumber(h, in, "Specify radius of arc", 0, &b, false);
    if (!r) return cancelled = true, std::nullopt;
    return byRadiusAndAngle(h, in, start, tangent, *r, *a, cancelled);
}

/// CEnter: the centre, then the end point's direction (anticlockwise from
/// the start), the included angle or the chord's length.
std::optional<ArcSegment> centreOption(Host& h, CommandInput& in, const Vec3& start,
                                       bool& cancelled) {
    const V cv = in.point("Specify center point of arc: ");
    if (cv.kind != V::Point) return cancelled = true, std::nullopt;
    const Vec3 c = toVec(cv.point);
    const double r = pointDistance(c, start);
    if (r == 0) return refuse(h, "The centre is the start point.");
    Vec3 p;
    std::string k;
    if (!askPointOrKeyword(h, in, "Specify end point of arc or [Angle/Length]: ", c,
                           {"Angle", "Length"}, p, k))
        return cancelled = true, std::nullopt;
    if (k.empty()) {
        if (pointDistance(p, c) == 0) return refuse(h, "The end point is the centre.");
        const double sweep = normalAngle(std::atan2(p.y - c.y, p.x - c.x) -
                                         std::atan2(start.y - c.y, start.x - c.x));
        if (sweep < 1e-12) return refuse(h, "The end point is the start point.");
        return sweptAbout(start, c, sweep);
    }
    if (k == "ANGLE") {
        const auto a = askAngle(h, in, "Specify included angle", c, true);
        if (!a) return cancelled = true, std::nullopt;
        if (std::fabs(*a) >= 2 * M_PI) return refuse(h, "The included angle must be below 360.");
        return sweptAbout(start, c, *a);
    }
    const ads_point b = toAds(start);
    const auto len = askNumber(h, in, "Specify length of chord", 0, &b, false);
    if (!len) return cancelled = true, std::nullopt;
    if (*len > 2 * r + 1e-12) return refuse(h, "The chord is longer than the arc's diameter.");
    return sweptAbout(start, c, 2 * std::asin(std::min(1.0, *len / (2 * r))));
}

/// Radius: the radius, then the end point (the shorter arc, anticlockwise)
/// or the included angle and the chord's direction.
std::optional<ArcSegment> radiusOption(Host& h, CommandInput& in, const Vec3& start, double tangent,
                                       bool& cancelled) {
    const ads_point b = toAds(start);
    const auto r = askNumber(h, in, "Specify radius of arc", 0, &b, false);
    if (!r) return cancelled = true, std::nullopt;
    Vec3 p;
    std::string k;
    if (!askPointOrKeyword(h, in, "Specify end point of arc or [Angle]: ", start, {"Angle"}, p, k))
        return cancelled = true, std::nullopt;
    if (k.empty()) {
        const double chord = pointDistance(start, p);
        if (chord == 0) return refuse(h, "The end point is the start point.");
        if (chord > 2 * *r + 1e-12) return refuse(h, "The radius is too small for the end point.");
        return ArcSegment{p, std::tan(std::asin(std::min(1.0, chord / (2 * *r))) / 2)};
    }
    const auto a = askAngle(h, in, "Specify included angle", start, true);
    if (!a) return cancelled = true, std::nullopt;
    if (std::fabs(*a) >= 2 * M_PI) return refuse(h, "The included angle must be below 360.");
    return byRadiusAndAngle(h, in, start, tangent, *r, *a, cancelled);
}

/// Direction: the direction the arc leaves the start in, then its end.
std::optional<ArcSegment> directionOption(Host& h, CommandInput& in, const Vec3& start,
                                          bool& cancelled) {
    const auto dir =
        askAngle(h, in, "Specify the tangent direction for the start point of arc", start, false);
    if (!dir) return cancelled = true, std::nullopt;
    const ads_point b = toAds(start);
    const V e = in.point("Specify end point of the arc: ", &b);
    if (e.kind != V::Point) return cancelled = true, std::nullopt;
    const auto bulge = tangentBulge(start, *dir, toVec(e.point));
    if (!bulge || pointDistance(start, toVec(e.point)) == 0)
        return refuse(h, "Invalid: the arc's end lies straight behind its start.");
    return ArcSegment{toVec(e.point), *bulge};
}

/// Second pt: the arc through a second point to its end point.
std::optional<ArcSegment> secondPointOption(Host& h, CommandInput& in, const Vec3& start,
                                            bool& cancelled) {
    const ads_point b = toAds(start);
    const V mid = in.point("Specify second point on arc: ", &b);
    if (mid.kind != V::Point) return cancelled = true, std::nullopt;
    const V end = in.point("Specify end point of arc: ", &mid.point);
    if (end.kind != V::Point) return cancelled = true, std::nullopt;
    const Vec3 m = toVec(mid.point), e = toVec(end.point);
    if (pointDistance(start, e) == 0) return refuse(h, "The end point is the start point.");
    // Through three points: the sweep is twice the turn at the middle one.
    const double turn = std::remainder(
        std::atan2(e.y - m.y, e.x - m.x) - std::atan2(m.y - start.y, m.x - start.x), 2 * M_PI);
    return ArcSegment{e, std::fabs(turn) < 1e-12 ? 0.0 : std::tan(turn / 2)};
}

}  // namespace

std::optional<double> tangentBulge(const Vec3& p, double dir, const Vec3& q) {
    const double chord = std::atan2(q.y - p.y, q.x - p.x);
    const double phi = std::remainder(chord - dir, 2 * M_PI);  // half the sweep
    if (std::fabs(std::fabs(phi) - M_PI) < 1e-9) return std::nullopt;
    return std::tan(phi / 2);
}

std::optional<ArcSegment> askArcOption(Host& h, CommandInput& in, const std::string& keyword,
                                       const Vec3& start, double tangent, bool& cancelled) {
    cancelled = false;
    if (keyword == "ANGLE") return angleOption(h, in, start, tangent, cancelled);
    if (keyword == "CENTER") return centreOption(h, in, start, cancelled);
    if (keyword == "RADIUS") return radiusOption(h, in, start, tangent, cancelled);
    if (keyword == "DIRECTION") return directionOption(h, in, start, cancelled);
    return secondPointOption(h, in, start, cancelled);
}

}  // namespace host
