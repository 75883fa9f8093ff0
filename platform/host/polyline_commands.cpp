// PLINE and RECTANG: light-weight polylines of straight and arc segments
// with widths, drawn point by point, and rectangles with their corners
// rounded or cut.
#include <cmath>

#include "curve_geom.h"
#include "modify_commands.h"
#include "pline_arcs.h"
#include "text_util.h"

namespace host {

using V = CommandInput::Value;

std::optional<double> askNumber(Host& h, CommandInput& in, const std::string& prompt,
                                double current, const ads_point* base, bool allowZero) {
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

namespace {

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

/// A polyline as PLINE draws it: the vertices so far, the widths the next
/// segment takes, whether it is an arc, and what Undo goes back to.
class PlineDraft {
public:
    PlineDraft(Host& h, CommandInput& in, const ads_point& start, double width)
        : h_(h), in_(in), d_(h.drawing()), startWidth_(width), endWidth_(width) {
        g_.vertices.push_back({start.x, start.y, 0, width, width});
    }

    /// Asks point after point and option after option until the polyline
    /// is ended, closed or cancelled.
    int run() {
        for (;;) {
            const PolyVertex& lv = g_.vertices.back();
            const ads_point last{lv.x, lv.y, 0};
            const Vec3 lastP{lv.x, lv.y, 0};
            std::vector<std::string> keys;
            const std::string prompt = nextPrompt(keys);
            const V v = in_.pointOrText(prompt, &last, true);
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
                toPoint(lastP, {v.point.x, v.point.y, 0});
                continue;
            }
            const std::string k =
                toUpperAscii(matchKeyword(v.kind == V::Text ? v.text : formatReal(v.real), keys));
            if (k.empty()) {
                h_.message("Invalid option keyword.");
                if (in_.lastQueued()) {
                    finish(false);
                    return RTCAN;
                }
                h_.rejectLine(v.text, "a point or one of the options", "");
                continue;
            }
            if (const auto done = option(k, last, lastP)) return *done;
        }
    }

private:
    /// The prompt for the next point and its options' keywords.
    std::string nextPrompt(std::vector<std::string>& keys) const {
        if (arcs_) {
            keys = {"Angle", "CEnter", "CLose",  "Direction", "Halfwidth",
                    "Line",  "Radius", "Second", "Undo",      "Width"};
            return "Specify end point of arc or "
                   "[Angle/CEnter/Close/Direction/Halfwidth/Line/Radius/Second pt/Undo/Width]: ";
        }
        if (g_.vertices.size() < 2) {
            keys = {"Arc", "Halfwidth", "Length", "Undo", "Width"};
            return "Specify next point or [Arc/Halfwidth/Length/Undo/Width]: ";
        }
        keys = {"Arc", "Close", "Halfwidth", "Length", "Undo", "Width"};
        return "Specify next point or [Arc/Close/Halfwidth/Length/Undo/Width]: ";
    }

    /// A segment (line or arc, as the mode is) from the last vertex to p.
    void toPoint(const Vec3& lastP, const Vec3& p) {
        if (p.x == lastP.x && p.y == lastP.y) return;  // no segment of no length
        if (arcs_) {
            const auto b = tangentBulge(lastP, endDirection(g_).value_or(0), p);
            if (!b) {
                h_.message("Invalid: the arc's end lies straight behind its start.");
                return;
            }
            addVertex(p, *b);
        } else {
            addVertex(p, 0);
        }
    }

    /// One option by its keyword; nullopt when the next point is asked,
    /// else what the command returns.
    std::optional<int> option(const std::string& k, const ads_point& last, const Vec3& lastP) {
        if (k == "ARC") {
            arcs_ = true;
        } else if (k == "LINE") {
            arcs_ = false;
        } else if (k == "CLOSE") {
            return close(lastP);
        } else if (k == "HALFWIDTH" || k == "WIDTH") {
            if (!widths(k == "HALFWIDTH")) {
                finish(false);
                return RTCAN;
            }
        } else if (k == "LENGTH") {
            const auto len = askNumber(h_, in_, "Specify length of line", 0, &last, false);
            if (!len) {
                finish(false);
                return RTCAN;
            }
            const double dir = endDirection(g_).value_or(0);
            addVertex({lastP.x + *len * std::cos(dir), lastP.y + *len * std::sin(dir), 0}, 0);
        } else if (k == "SECOND" || k == "ANGLE" || k == "CENTER" || k == "DIRECTION" ||
                   k == "RADIUS") {
            bool cancelled = false;
            const auto arc =
                askArcOption(h_, in_, k, lastP, endDirection(g_).value_or(0), cancelled);
            if (cancelled) {
                finish(false);
                return RTCAN;
            }
            if (arc) addVertex(arc->end, arc->bulge);
        } else if (k == "UNDO") {
            undo();
        }
        return std::nullopt;
    }

    /// Close: a last segment back to the start, then the polyline made.
    std::optional<int> close(const Vec3& lastP) {
        if (g_.vertices.size() < (arcs_ ? 2u : 3u)) {
            h_.message("Cannot close a polyline of fewer segments.");
            return std::nullopt;
        }
        const Vec3 first{g_.vertices.front().x, g_.vertices.front().y, 0};
        if (arcs_) {
            const auto b = tangentBulge(lastP, endDirection(g_).value_or(0), first);
            if (!b) {
                h_.message("Invalid: the arc's end lies straight behind its start.");
                return std::nullopt;
            }
            g_.vertices.back().bulge = *b;
        }
        g_.vertices.back().startWidth = startWidth_;
        g_.vertices.back().endWidth = endWidth_;
        finish(true);
        return RTNORM;
    }

    void undo() {
        if (history_.empty()) {
            h_.message("All segments already undone.");
        } else {
            g_ = history_.back();
            history_.pop_back();
        }
    }

    /// The polyline made (when it has a segment), open or closed.
    void finish(bool closed) {
        if (g_.vertices.size() < 2) return;
        g_.closed = closed;
        if (closed) {
            // A closing segment back onto the start point is the same as none.
            const auto& f = g_.vertices.front();
            const auto& l = g_.vertices.back();
            if (g_.vertices.size() > 2 && f.x == l.x && f.y == l.y) g_.vertices.pop_back();
        } else {
            g_.vertices.back().bulge = 0;
        }
        d_.addEntity(g_);
    }

    void addVertex(const Vec3& p, double bulge) {
        history_.push_back(g_);
        PolyVertex& last = g_.vertices.back();
        last.bulge = bulge;
        last.startWidth = startWidth_;
        last.endWidth = endWidth_;
        startWidth_ = endWidth_;
        g_.vertices.push_back({p.x, p.y, 0, startWidth_, endWidth_});
    }

    /// Width or Halfwidth: the next segment's starting and ending widths;
    /// false when cancelled.
    bool widths(bool half) {
        const double k = half ? 0.5 : 1.0;
        const auto s =
            askNumber(h_, in_, half ? "Specify starting half-width" : "Specify starting width",
                      startWidth_ * k, nullptr);
        if (!s) return false;
        const auto e = askNumber(
            h_, in_, half ? "Specify ending half-width" : "Specify ending width", *s, nullptr);
        if (!e) return false;
        startWidth_ = *s / k;
        endWidth_ = *e / k;
        g_.vertices.back().startWidth = startWidth_;
        g_.vertices.back().endWidth = endWidth_;
        d_.setHeaderVar("PLINEWID", endWidth_);
        return true;
    }

    Host& h_;
    CommandInput& in_;
    Drawing& d_;
    LwPolylineGeom g_;
    double startWidth_, endWidth_;
    bool arcs_ = false;
    std::vector<LwPolylineGeom> history_;  // for Undo
};

int cmdPline(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    const V start = in.point("Specify start point: ");
    if (start.kind != V::Point) return start.kind == V::Cancel ? RTCAN : RTNORM;
    double width = drawingReal(d, "PLINEWID", 0);
    h.message("Current line-width is " + formatReal(width));
    PlineDraft draft(h, in, start.point, width);
    return draft.run();
}

/// RECTANG's options: corners cut at two distances or rounded, and the
/// outline's width. They stay for the next RECTANG of the session; a 0
/// given turns one off.
struct RectangleStyle {
    double chamfer1 = 0, chamfer2 = 0, fillet = 0, width = 0;

    static RectangleStyle ofSession(const Host& h) {
        return {h.sessionSetting("RECTANG.CHAMFER1", 0), h.sessionSetting("RECTANG.CHAMFER2", 0),
                h.sessionSetting("RECTANG.FILLET", 0), h.sessionSetting("RECTANG.WIDTH", 0)};
    }
    void keep(Host& h) const {
        h.setSessionSetting("RECTANG.CHAMFER1", chamfer1);
        h.setSessionSetting("RECTANG.CHAMFER2", chamfer2);
        h.setSessionSetting("RECTANG.FILLET", fillet);
        h.setSessionSetting("RECTANG.WIDTH", width);
    }
    /// "Current rectangle modes: ..." for the modes in force, or "".
    std::string modesLine() const {
        std::string modes;
        if (chamfer1 > 0 || chamfer2 > 0)
            modes += " Chamfer=" + formatReal(chamfer1) + " x " + formatReal(chamfer2);
        if (fillet > 0) modes += " Fillet=" + formatReal(fillet);
        if (width > 0) modes += " Width=" + formatReal(width);
        return modes.empty() ? modes : "Current rectangle modes:" + modes;
    }
};

/// Asks the first corner, taking the options before it; RTNORM with the
/// corner in first, else what the command returns.
int askFirstCorner(Host& h, CommandInput& in, RectangleStyle& st, V& first) {
    for (;;) {
        first =
            in.pointOrText("Specify first corner point or [Chamfer/Fillet/Width]: ", nullptr, true);
        if (first.kind == V::Cancel) return RTCAN;
        if (first.kind == V::Enter) return RTNONE;
        if (first.kind == V::Point) return RTNORM;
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
                                     st.chamfer1, nullptr);
            if (!a) return RTCAN;
            const auto b =
                askNumber(h, in, "Specify second chamfer distance for rectangles", *a, nullptr);
            if (!b) return RTCAN;
            st.chamfer1 = *a;
            st.chamfer2 = *b;
            st.fillet = 0;
        } else if (k == "FILLET") {
            const auto r =
                askNumber(h, in, "Specify fillet radius for rectangles", st.fillet, nullptr);
            if (!r) return RTCAN;
            st.fillet = *r;
            st.chamfer1 = st.chamfer2 = 0;
        } else {
            const auto w = askNumber(h, in, "Specify line width for rectangles", st.width, nullptr);
            if (!w) return RTCAN;
            st.width = *w;
        }
    }
}

/// The rectangle between two corners, its corners cut or rounded when
/// they fit (else left sharp, with a message).
LwPolylineGeom rectangleOutline(Host& h, const ads_point& p0, const ads_point& p1,
                                const RectangleStyle& st) {
    const double x0 = std::min(p0.x, p1.x), x1 = std::max(p0.x, p1.x);
    const double y0 = std::min(p0.y, p1.y), y1 = std::max(p0.y, p1.y);
    const double w = x1 - x0, hgt = y1 - y0;
    // Anticlockwise from the lower left corner; a corner cut or rounded is
    // two vertices, where the cut leaves each side.
    const Vec3 corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    double cutIn = 0, cutOut = 0, bulge = 0;  // along the side coming in, the side going out
    if (st.fillet > 0) {
        if (2 * st.fillet > w + 1e-12 || 2 * st.fillet > hgt + 1e-12)
            h.message("Fillet radius too large for this rectangle: its corners are left sharp.");
        else
            cutIn = cutOut = st.fillet, bulge = std::tan(M_PI / 8);
    } else if (st.chamfer1 > 0 || st.chamfer2 > 0) {
        if (st.chamfer1 + st.chamfer2 > std::min(w, hgt) + 1e-12)
            h.message(
                "Chamfer distances too large for this rectangle: its corners are left sharp.");
        else
            cutIn = st.chamfer1, cutOut = st.chamfer2;
    }
    const double width = st.width;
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
    return g;
}

int cmdRectang(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    RectangleStyle st = RectangleStyle::ofSession(h);
    if (const std::string modes = st.modesLine(); !modes.empty()) h.message(modes);
    V first;
    const int asked = askFirstCorner(h, in, st, first);
    // Options given stay for the next rectangle, drawn or not.
    st.keep(h);
    if (asked != RTNORM) return asked == RTNONE ? RTNORM : asked;
    V other;
    for (;;) {
        other = in.point("Specify other corner point: ", &first.point);
        if (other.kind != V::Point) return other.kind == V::Cancel ? RTCAN : RTNORM;
        if (other.point.x != first.point.x && other.point.y != first.point.y) break;
        h.message("The corners must differ in X and in Y.");
        if (in.lastQueued()) return RTCAN;
        h.rejectLine(formatPoint(other.point), "a corner apart from the first in X and Y", "");
    }
    d.addEntity(rectangleOutline(h, first.point, other.point, st));
    return RTNORM;
}

}  // namespace

void registerPolylineCommands(Host& h) {
    h.defineCommand("PLINE", cmdPline);
    h.defineCommand("RECTANG", cmdRectang);
}

}  // namespace host
