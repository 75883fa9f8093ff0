// PLINE and RECTANG: light-weight polylines of straight and arc segments
// with widths, drawn point by point, and rectangles with their corners
// rounded or cut.
#include <cmath>

#include "curve_geom.h"
#include "modify_commands.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;

/// A width or length asked with a default; nullopt when cancelled.
std::optional<double> askNumber(Host& h, CommandInput& in, const std::string& prompt,
                                double current, const ads_point* base, bool allowZero = true) {
    for (;;) {
        const V v = in.pointOrText(prompt + " <" + formatReal(current) + ">: ", base, true);
        if (v.kind == V::Cancel) return std::nullopt;
        if (v.kind == V::Enter) return current;
        std::optional<double> r;
        if (v.kind == V::Real) r = v.real;
        if (v.kind == V::Text) r = parseReal(trim(v.text));
        if (v.kind == V::Point && base) r = std::hypot(v.point.x - base->x, v.point.y - base->y);
        if (r && std::isfinite(*r) && (*r > 0 || (allowZero && *r == 0))) return r;
        h.message(allowZero ? "Value must be positive or zero." : "Value must be positive.");
        if (in.lastQueued()) return std::nullopt;
        h.rejectLine(v.kind == V::Text ? v.text : formatReal(r.value_or(0)), "a number", "");
    }
}

/// The direction a polyline leaves its last vertex in (radians).
std::optional<double> endDirection(const LwPolylineGeom& g) {
    const std::size_t n = g.vertices.size();
    if (n < 2) return std::nullopt;
    const PolyVertex& a = g.vertices[n - 2];
    const PolyVertex& b = g.vertices[n - 1];
    const double chord = std::atan2(b.y - a.y, b.x - a.x);
    // An arc leaves its end turned from the chord by half its sweep.
    return chord + 2 * std::atan(a.bulge);
}

/// The bulge of an arc from p leaving in direction dir and ending at q;
/// nullopt when q lies straight behind.
std::optional<double> tangentBulge(const Vec3& p, double dir, const Vec3& q) {
    const double chord = std::atan2(q.y - p.y, q.x - p.x);
    const double phi = std::remainder(chord - dir, 2 * M_PI);  // half the sweep
    if (std::fabs(std::fabs(phi) - M_PI) < 1e-9) return std::nullopt;
    return std::tan(phi / 2);
}

int cmdPline(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    const V start = in.point("Specify start point: ");
    if (start.kind != V::Point) return start.kind == V::Cancel ? RTCAN : RTNORM;
    double width = drawingReal(d, "PLINEWID", 0);
    h.message("Current line-width is " + formatReal(width));
    LwPolylineGeom g;
    g.vertices.push_back({start.point.x, start.point.y, 0, width, width});
    double startWidth = width, endWidth = width;
    bool arcs = false;
    std::vector<LwPolylineGeom> history;  // for Undo
    auto finish = [&](bool closed) {
        if (g.vertices.size() < 2) return;
        g.closed = closed;
        if (closed) {
            // A closing segment back onto the start point is the same as none.
            const auto& f = g.vertices.front();
            const auto& l = g.vertices.back();
            if (g.vertices.size() > 2 && f.x == l.x && f.y == l.y) g.vertices.pop_back();
        } else {
            g.vertices.back().bulge = 0;
        }
        d.addEntity(g);
    };
    auto addVertex = [&](const Vec3& p, double bulge) {
        history.push_back(g);
        PolyVertex& last = g.vertices.back();
        last.bulge = bulge;
        last.startWidth = startWidth;
        last.endWidth = endWidth;
        startWidth = endWidth;
        g.vertices.push_back({p.x, p.y, 0, startWidth, endWidth});
    };
    auto widths = [&](bool half) -> bool {
        const double k = half ? 0.5 : 1.0;
        const auto s =
            askNumber(h, in, half ? "Specify starting half-width" : "Specify starting width",
                      startWidth * k, nullptr);
        if (!s) return false;
        const auto e = askNumber(h, in, half ? "Specify ending half-width" : "Specify ending width",
                                 *s, nullptr);
        if (!e) return false;
        startWidth = *s / k;
        endWidth = *e / k;
        g.vertices.back().startWidth = startWidth;
        g.vertices.back().endWidth = endWidth;
        d.setHeaderVar("PLINEWID", endWidth);
        return true;
    };
    for (;;) {
        const PolyVertex& lv = g.vertices.back();
        const ads_point last{lv.x, lv.y, 0};
        const Vec3 lastP{lv.x, lv.y, 0};
        std::string prompt;
        std::vector<std::string> keys;
        if (arcs) {
            prompt = "Specify endpoint of arc or [CLose/Halfwidth/Line/Second pt/Undo/Width]: ";
            keys = {"CLose", "Halfwidth", "Line", "Second", "Undo", "Width"};
        } else if (g.vertices.size() < 2) {
            prompt = "Specify next point or [Arc/Halfwidth/Length/Undo/Width]: ";
            keys = {"Arc", "Halfwidth", "Length", "Undo", "Width"};
        } else {
            prompt = "Specify next point or [Arc/Close/Halfwidth/Length/Undo/Width]: ";
            keys = {"Arc", "Close", "Halfwidth", "Length", "Undo", "Width"};
        }
        const V v = in.pointOrText(prompt, &last, true);
        if (v.kind == V::Cancel) {
            // What was drawn before Esc stays.
            finish(false);
            return RTCAN;
        }
        if (v.kind == V::Enter) {
            finish(false);
            return RTNORM;
        }
        if (v.kind == V::Point) {
            const Vec3 p{v.point.x, v.point.y, 0};
            if (p.x == lastP.x && p.y == lastP.y) continue;  // no segment of no length
            if (arcs) {
                const auto b = tangentBulge(lastP, endDirection(g).value_or(0), p);
                if (!b) {
                    h.message("Invalid: the arc's end lies straight behind its start.");
                    continue;
                }
                addVertex(p, *b);
            } else {
                addVertex(p, 0);
            }
            continue;
        }
        const std::string k =
            toUpperAscii(matchKeyword(v.kind == V::Text ? v.text : formatReal(v.real), keys));
        if (k.empty()) {
            h.message("Invalid option keyword.");
            if (in.lastQueued()) {
                finish(false);
                return RTCAN;
            }
            h.rejectLine(v.text, "a point or one of the options", "");
            continue;
        }
        if (k == "ARC") {
            arcs = true;
        } else if (k == "LINE") {
            arcs = false;
        } else if (k == "CLOSE") {
            if (g.vertices.size() < (arcs ? 2u : 3u)) {
                h.message("Cannot close a polyline of fewer segments.");
                continue;
            }
            const Vec3 first{g.vertices.front().x, g.vertices.front().y, 0};
            if (arcs) {
                const auto b = tangentBulge(lastP, endDirection(g).value_or(0), first);
                if (!b) {
                    h.message("Invalid: the arc's end lies straight behind its start.");
                    continue;
                }
                g.vertices.back().bulge = *b;
            }
            g.vertices.back().startWidth = startWidth;
            g.vertices.back().endWidth = endWidth;
            finish(true);
            return RTNORM;
        } else if (k == "HALFWIDTH" || k == "WIDTH") {
            if (!widths(k == "HALFWIDTH")) {
                finish(false);
                return RTCAN;
            }
        } else if (k == "LENGTH") {
            const auto len = askNumber(h, in, "Specify length of line", 0, &last, false);
            if (!len) {
                finish(false);
                return RTCAN;
            }
            const double dir = endDirection(g).value_or(0);
            addVertex({lastP.x + *len * std::cos(dir), lastP.y + *len * std::sin(dir), 0}, 0);
        } else if (k == "SECOND") {
            const V mid = in.point("Specify second point on arc: ", &last);
            if (mid.kind != V::Point) continue;
            const V end = in.point("Specify end point of arc: ", &mid.point);
            if (end.kind != V::Point) continue;
            const Vec3 m{mid.point.x, mid.point.y, 0}, e{end.point.x, end.point.y, 0};
            // Through three points: the sweep is twice the turn at the middle one.
            const double turn = std::remainder(
                std::atan2(e.y - m.y, e.x - m.x) - std::atan2(m.y - lastP.y, m.x - lastP.x),
                2 * M_PI);
            if (std::fabs(turn) < 1e-12) {
                addVertex(e, 0);
            } else {
                addVertex(e, std::tan(turn / 2));
            }
        } else if (k == "UNDO") {
            if (history.empty()) {
                h.message("All segments already undone.");
            } else {
                g = history.back();
                history.pop_back();
            }
        }
    }
}

int cmdRectang(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    double chamfer1 = 0, chamfer2 = 0, fillet = 0, width = 0;
    V first;
    for (;;) {
        first =
            in.pointOrText("Specify first corner point or [Chamfer/Fillet/Width]: ", nullptr, true);
        if (first.kind == V::Cancel) return RTCAN;
        if (first.kind == V::Enter) return RTNORM;
        if (first.kind == V::Point) break;
        const std::string k =
            toUpperAscii(matchKeyword(first.kind == V::Text ? first.text : formatReal(first.real),
                                      {"Chamfer", "Fillet", "Width"}));
        if (k.empty()) {
            h.message("Invalid option keyword.");
            if (in.lastQueued()) return RTCAN;
            h.rejectLine(first.text, "a point, Chamfer, Fillet or Width", "");
            continue;
        }
        if (k == "CHAMFER") {
            const auto a = askNumber(h, in, "Specify first chamfer distance for rectangles",
                                     chamfer1, nullptr);
            if (!a) return RTCAN;
            const auto b =
                askNumber(h, in, "Specify second chamfer distance for rectangles", *a, nullptr);
            if (!b) return RTCAN;
            chamfer1 = *a;
            chamfer2 = *b;
            fillet = 0;
        } else if (k == "FILLET") {
            const auto r =
                askNumber(h, in, "Specify fillet radius for rectangles", fillet, nullptr);
            if (!r) return RTCAN;
            fillet = *r;
            chamfer1 = chamfer2 = 0;
        } else {
            const auto w = askNumber(h, in, "Specify line width for rectangles", width, nullptr);
            if (!w) return RTCAN;
            width = *w;
        }
    }
    V other;
    for (;;) {
        other = in.point("Specify other corner point: ", &first.point);
        if (other.kind != V::Point) return other.kind == V::Cancel ? RTCAN : RTNORM;
        if (other.point.x != first.point.x && other.point.y != first.point.y) break;
        h.message("The corners must differ in X and in Y.");
        if (in.lastQueued()) return RTCAN;
        h.rejectLine(formatPoint(other.point), "a corner apart from the first in X and Y", "");
    }
    const double x0 = std::min(first.point.x, other.point.x),
                 x1 = std::max(first.point.x, other.point.x);
    const double y0 = std::min(first.point.y, other.point.y),
                 y1 = std::max(first.point.y, other.point.y);
    const double w = x1 - x0, hgt = y1 - y0;
    // Anticlockwise from the lower left corner; a corner cut or rounded is
    // two vertices, where the cut leaves each side.
    const Vec3 corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    double cutIn = 0, cutOut = 0, bulge = 0;  // along the side coming in, the side going out
    if (fillet > 0) {
        if (2 * fillet > w + 1e-12 || 2 * fillet > hgt + 1e-12)
            h.message("Fillet radius too large for this rectangle: its corners are left sharp.");
        else
            cutIn = cutOut = fillet, bulge = std::tan(M_PI / 8);
    } else if (chamfer1 > 0 || chamfer2 > 0) {
        if (chamfer1 + chamfer2 > std::min(w, hgt) + 1e-12)
            h.message(
                "Chamfer distances too large for this rectangle: its corners are left sharp.");
        else
            cutIn = chamfer1, cutOut = chamfer2;
    }
    LwPolylineGeom g;
    g.closed = true;
    g.constantWidth = width;
    for (int i = 0; i < 4; ++i) {
        const Vec3& c = corners[i];
        const Vec3& prev = corners[(i + 3) % 4];
        const Vec3& next = corners[(i + 1) % 4];
        if (cutIn == 0 && cutOut == 0) {
            g.vertices.push_back({c.x, c.y, 0, width, width});
            continue;
        }
        const double lp = pointDistance(prev, c), ln = pointDistance(c, next);
        g.vertices.push_back({c.x + (prev.x - c.x) / lp * cutIn, c.y + (prev.y - c.y) / lp * cutIn,
                              bulge, width, width});
        g.vertices.push_back({c.x + (next.x - c.x) / ln * cutOut,
                              c.y + (next.y - c.y) / ln * cutOut, 0, width, width});
    }
    d.addEntity(g);
    return RTNORM;
}

}  // namespace

void registerPolylineCommands(Host& h) {
    h.defineCommand("PLINE", cmdPline);
    h.defineCommand("RECTANG", cmdRectang);
}

}  // namespace host
