// ZOOM and PAN: they change the drawing's active view.
#include <cmath>

#include "achost/host.h"
#include "acpictures/pictures_library.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;

constexpr double kAspect = 1.5;

/// The extents of what is shown: inserted blocks (a sheet frame) count with
/// their contents, texts as their letters reach. Measured by the pictures
/// library; without it, the entities' own extents.
bool shownBox(const Drawing& d, double& minX, double& minY, double& maxX, double& maxY) {
    try {
        return picturesLibrary().shownExtents(d, minX, minY, maxX, maxY);
    } catch (const PicturesUnavailable&) {
        return d.extents(minX, minY, maxX, maxY);
    }
}

// The view showing everything drawn, with a margin; none when empty.
std::optional<View> extentsView(const Drawing& d) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!shownBox(d, minX, minY, maxX, maxY)) return std::nullopt;
    View v;
    v.centre = {minX / 2 + maxX / 2, minY / 2 + maxY / 2, 0};
    v.height = std::max(std::max(maxY - minY, (maxX - minX) / kAspect) * 1.1, 1e-6);
    v.aspect = kAspect;
    return v;
}

View currentView(const Drawing& d) {
    if (d.view()) return *d.view();
    if (auto v = extentsView(d)) return *v;
    return View{{210, 148.5, 0}, 297 * 1.1, kAspect};
}

View windowView(const ads_point& a, const ads_point& b, double aspect) {
    View v;
    v.centre = {(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
    v.height = std::max(std::max(std::fabs(b.y - a.y), std::fabs(b.x - a.x) / aspect), 1e-6);
    v.aspect = aspect;
    return v;
}

void changeView(Host& h, const View& v) {
    h.rememberView();
    h.drawing().setView(v);
}

bool validView(const View& v) {
    return std::isfinite(v.centre.x) && std::isfinite(v.centre.y) && std::isfinite(v.height) &&
           v.height > 0;
}

// What zoomOnce returns when a person typed what does not fit and is asked
// again.
constexpr int kAskAgain = -1;

/// A word ZOOM cannot take: said, and asked again where a person types.
int zoomBadOption(Host& h, CommandInput& in, const std::string& text) {
    h.message("Invalid option keyword \"" + text + "\".");
    if (in.askAgain()) return kAskAgain;
    if (!in.lastQueued()) h.misfit(text, "a ZOOM option, a scale factor or a corner");
    return RTERROR;
}

/// A scale factor: n of the extents, nX (or nXP) of the current view.
int zoomByScale(Host& h, CommandInput& in, const View& now, std::string t) {
    Drawing& d = h.drawing();
    t = toUpperAscii(trim(t));
    bool relative = false;
    if (!t.empty() && t.back() == 'X') {
        relative = true;
        t.pop_back();
        if (!t.empty() && t.back() == 'X') t.pop_back();  // nXP reads as nX here
    } else if (t.size() > 2 && t.substr(t.size() - 2) == "XP") {
        relative = true;
        t.resize(t.size() - 2);
    }
    auto s = parseReal(t);
    if (!s || !(*s > 0)) return zoomBadOption(h, in, t);
    View nv = relative ? now : currentView(d);
    if (!relative) {
        if (auto ev = extentsView(d)) nv = *ev;
    }
    nv.centre = now.centre;
    nv.height = (relative ? now.height : nv.height) / *s;
    if (!validView(nv)) return zoomBadOption(h, in, t);
    changeView(h, nv);
    return RTNORM;
}

/// Extents, or All: the extents and the limits together.
int zoomExtents(Host& h, bool all) {
    Drawing& d = h.drawing();
    auto ev = extentsView(d);
    View nv = ev ? *ev : View{{210, 148.5, 0}, 297 * 1.1, kAspect};
    auto lo = d.headerVar("LIMMIN"), hi = d.headerVar("LIMMAX");
    if (all && lo && hi && std::holds_alternative<Vec3>(*lo) && std::holds_alternative<Vec3>(*hi)) {
        const Vec3 a = std::get<Vec3>(*lo), b = std::get<Vec3>(*hi);
        double minX = std::min(a.x, b.x), minY = std::min(a.y, b.y);
        double maxX = std::max(a.x, b.x), maxY = std::max(a.y, b.y);
        double eMinX = 0, eMinY = 0, eMaxX = 0, eMaxY = 0;
        if (shownBox(d, eMinX, eMinY, eMaxX, eMaxY)) {
            minX = std::min(minX, eMinX);
            minY = std::min(minY, eMinY);
            maxX = std::max(maxX, eMaxX);
            maxY = std::max(maxY, eMaxY);
        }
        nv = windowView({minX, minY, 0}, {maxX, maxY, 0}, kAspect);
        nv.height *= 1.1;
    }
    changeView(h, nv);
    return RTNORM;
}

int zoomWindow(Host& h, CommandInput& in, const View& now) {
    V c1 = in.point("Specify first corner: ");
    if (c1.kind != V::Point) return c1.kind == V::Cancel ? RTCAN : RTNORM;
    V c2 = in.corner("Specify opposite corner: ", c1.point);
    if (c2.kind != V::Point) return c2.kind == V::Cancel ? RTCAN : RTNORM;
    changeView(h, windowView(c1.point, c2.point, now.aspect));
    return RTNORM;
}

int zoomPrevious(Host& h) {
    auto& stack = h.viewHistory();
    if (stack.empty()) {
        h.message("No previous view saved.");
        return RTERROR;
    }
    const View back = stack.back();
    stack.pop_back();
    h.drawing().setView(back);
    return RTNORM;
}

/// Center: a centre point, then a height or nX of the current view.
int zoomCenter(Host& h, CommandInput& in, const View& now) {
    V c = in.point("Specify center point: ");
    if (c.kind != V::Point) return c.kind == V::Cancel ? RTCAN : RTNORM;
    for (;;) {
        V m = in.text("Enter magnification or height <" + formatReal(now.height) + ">: ");
        if (m.kind == V::Cancel) return RTCAN;
        View nv = now;
        nv.centre = {c.point.x, c.point.y, 0};
        bool fits = true;
        if (m.kind == V::Text) {
            std::string t = toUpperAscii(trim(m.text));
            const bool relative = !t.empty() && t.back() == 'X';
            if (relative) t.pop_back();
            auto s = parseReal(t);
            fits = s && *s > 0;
            if (fits) nv.height = relative ? now.height / *s : *s;
        }
        if (fits && validView(nv)) {
            changeView(h, nv);
            return RTNORM;
        }
        if (const int r = zoomBadOption(h, in, m.text); r != kAskAgain) return r;
    }
}

int zoomOnce(Host& h, CommandInput& in) {
    const View now = currentView(h.drawing());
    V v = in.pointOrText(
        "Specify corner of window, enter a scale factor (nX or nXP), or\n"
        "[All/Center/Extents/Previous/Scale/Window] <real time>: ",
        nullptr, false);
    if (v.kind == V::Cancel) return RTCAN;
    if (v.kind == V::Enter) return RTNORM;  // real time: nothing to do without a window
    if (v.kind == V::Point) {
        V c2 = in.corner("Specify opposite corner: ", v.point);
        if (c2.kind == V::Cancel) return RTCAN;
        if (c2.kind != V::Point) return RTNORM;
        changeView(h, windowView(v.point, c2.point, now.aspect));
        return RTNORM;
    }
    if (v.kind == V::Real) return zoomByScale(h, in, now, formatReal(v.real));
    const std::string o = toUpperAscii(v.text);
    if (o == "E" || o == "EXTENTS" || o == "A" || o == "ALL") return zoomExtents(h, o[0] == 'A');
    if (o == "W" || o == "WINDOW") return zoomWindow(h, in, now);
    if (o == "P" || o == "PREVIOUS") return zoomPrevious(h);
    if (o == "C" || o == "CENTER") return zoomCenter(h, in, now);
    if (o == "S" || o == "SCALE") {
        for (;;) {
            V s = in.text("Enter a scale factor (nX or nXP): ");
            if (s.kind != V::Text) return s.kind == V::Cancel ? RTCAN : RTNORM;
            if (const int r = zoomByScale(h, in, now, s.text); r != kAskAgain) return r;
        }
    }
    return zoomByScale(h, in, now, v.text);
}

int cmdZoom(Host& h, CommandInput& in) {
    for (;;)
        if (const int r = zoomOnce(h, in); r != kAskAgain) return r;
}

// PAN: the view slides by the displacement from the base point to the
// second point.
int cmdPan(Host& h, CommandInput& in) {
    V a = in.point("Specify base point or displacement: ");
    if (a.kind != V::Point) return a.kind == V::Cancel ? RTCAN : RTNORM;
    V b = in.point("Specify second point: ", &a.point);
    if (b.kind == V::Cancel) return RTCAN;
    double dx = a.point.x, dy = a.point.y;  // Enter: the first point is the displacement
    if (b.kind == V::Point) {
        dx = b.point.x - a.point.x;
        dy = b.point.y - a.point.y;
    }
    View v = currentView(h.drawing());
    v.centre.x -= dx;
    v.centre.y -= dy;
    if (!validView(v)) {
        h.message("The view cannot go that far.");
        return RTERROR;
    }
    changeView(h, v);
    return RTNORM;
}

}  // namespace

void Host::rememberView() {
    viewHistory_.push_back(currentView(*drawing_));
    if (viewHistory_.size() > kViewHistory)
        viewHistory_.erase(
            viewHistory_.begin(),
            viewHistory_.begin() + static_cast<std::ptrdiff_t>(viewHistory_.size() - kViewHistory));
}

void Host::registerViewCommands() {
    defineCommand("ZOOM", cmdZoom);
    defineCommand("PAN", cmdPan);
    defineCommand("-PAN", cmdPan);
}

}  // namespace host
