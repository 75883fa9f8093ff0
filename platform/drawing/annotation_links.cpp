// Leaders: their paths and the links to their notes.
#include "acdrawing/annotation_links.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace host {

namespace {

double number(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end != s.c_str() && std::isfinite(v) ? v : 0.0;
}

std::string hexHandle(std::uint64_t h) {
    char buf[20];
    const auto r = std::to_chars(buf, buf + sizeof buf, h, 16);
    std::string s(buf, r.ptr);
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

/// The second derivatives of a clamped cubic spline through values y at
/// parameters spaced h apart, with end slopes d0 and dn.
std::vector<double> clampedMoments(const std::vector<double>& y, const std::vector<double>& h,
                                   double d0, double dn) {
    const std::size_t n = y.size() - 1;
    std::vector<double> a(n + 1), b(n + 1), c(n + 1), r(n + 1);
    b[0] = 2 * h[0];
    c[0] = h[0];
    r[0] = 6 * ((y[1] - y[0]) / h[0] - d0);
    for (std::size_t i = 1; i < n; ++i) {
        a[i] = h[i - 1];
        b[i] = 2 * (h[i - 1] + h[i]);
        c[i] = h[i];
        r[i] = 6 * ((y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1]);
    }
    a[n] = h[n - 1];
    b[n] = 2 * h[n - 1];
    r[n] = 6 * (dn - (y[n] - y[n - 1]) / h[n - 1]);
    // Thomas's elimination: the matrix is diagonally dominant.
    for (std::size_t i = 1; i <= n; ++i) {
        const double m = a[i] / b[i - 1];
        b[i] -= m * c[i - 1];
        r[i] -= m * r[i - 1];
    }
    std::vector<double> moments(n + 1);
    moments[n] = r[n] / b[n];
    for (std::size_t i = n; i-- > 0;) moments[i] = (r[i] - c[i] * moments[i + 1]) / b[i];
    return moments;
}

/// Where the pair of code 340 is, or where it goes: after the vertices and
/// colour, before the normal, the directions and offsets.
std::size_t notePlace(const std::vector<DxfPair>& ps, bool& present) {
    present = false;
    std::size_t after = ps.size();
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const int c = ps[i].code;
        if (c == 340) {
            present = true;
            return i;
        }
        if (c == 0 || c >= 1000 || (c >= 210 && c <= 233)) return std::min(after, i);
    }
    return after;
}

}  // namespace

std::vector<Vec3> leaderVertices(const KeptGeom& g) {
    std::vector<Vec3> pts;
    for (std::size_t i = 0; i < g.pairs.size(); ++i) {
        const DxfPair& p = g.pairs[i];
        if (p.code == 0) break;
        if (p.code == 10) pts.push_back({number(p.value), 0, 0});
        if (!pts.empty() && p.code == 20) pts.back().y = number(p.value);
        if (!pts.empty() && p.code == 30) pts.back().z = number(p.value);
    }
    return pts;
}

bool leaderIsSpline(const KeptGeom& g) { return static_cast<int>(g.real(72, 0)) == 1; }

std::vector<Vec3> splineThrough(const std::vector<Vec3>& given, int perSpan) {
    std::vector<Vec3> pts;
    for (const auto& p : given)
        if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 0) pts.push_back(p);
    if (pts.size() < 3 || perSpan < 1) return pts;
    const std::size_t n = pts.size() - 1;
    std::vector<double> h(n), xs(n + 1), ys(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        xs[i] = pts[i].x;
        ys[i] = pts[i].y;
        if (i < n) h[i] = std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
    }
    // Along the first leg at the start, along the last at the end: unit
    // slopes, the parameter running with the length.
    const double sx = (xs[1] - xs[0]) / h[0], sy = (ys[1] - ys[0]) / h[0];
    const double ex = (xs[n] - xs[n - 1]) / h[n - 1], ey = (ys[n] - ys[n - 1]) / h[n - 1];
    const auto mx = clampedMoments(xs, h, sx, ex), my = clampedMoments(ys, h, sy, ey);
    std::vector<Vec3> out;
    out.reserve(n * static_cast<std::size_t>(perSpan) + 1);
    const auto at = [&](const std::vector<double>& v, const std::vector<double>& m, std::size_t i,
                        double s) {
        const double hi = h[i], u = hi - s;
        return m[i] * u * u * u / (6 * hi) + m[i + 1] * s * s * s / (6 * hi) +
               (v[i] / hi - m[i] * hi / 6) * u + (v[i + 1] / hi - m[i + 1] * hi / 6) * s;
    };
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < perSpan; ++k) {
            const double s = h[i] * k / perSpan;
            out.push_back({at(xs, mx, i, s), at(ys, my, i, s), pts[i].z});
        }
    out.push_back(pts[n]);
    return out;
}

std::vector<Vec3> leaderPath(const KeptGeom& g, int perSpan) {
    std::vector<Vec3> pts = leaderVertices(g);
    return leaderIsSpline(g) ? splineThrough(pts, perSpan) : pts;
}

std::uint64_t leaderNoteHandle(const KeptGeom& g) {
    for (const auto& p : g.pairs) {
        if (p.code == 0) break;
        if (p.code != 340) continue;
        std::uint64_t h = 0;
        const char* b = p.value.data();
        while (b < p.value.data() + p.value.size() && *b == ' ') ++b;
        const auto r = std::from_chars(b, p.value.data() + p.value.size(), h, 16);
        return r.ec == std::errc() ? h : 0;
    }
    return 0;
}

void setLeaderNote(KeptGeom& g, std::uint64_t note, LeaderNote kind) {
    if (note == 0) kind = LeaderNote::None;
    const std::string type = std::to_string(static_cast<int>(kind));
    auto t =
        std::find_if(g.pairs.begin(), g.pairs.end(), [](const DxfPair& p) { return p.code == 73; });
    if (t != g.pairs.end()) t->value = type;
    bool present = false;
    const std::size_t at = notePlace(g.pairs, present);
    const auto where = g.pairs.begin() + static_cast<std::ptrdiff_t>(at);
    if (kind == LeaderNote::None) {
        if (present) g.pairs.erase(where);
    } else if (present) {
        where->value = hexHandle(note);
    } else {
        g.pairs.insert(where, DxfPair{340, hexHandle(note)});
    }
}

void linkCopiedLeaders(Drawing& d,
                       const std::vector<std::pair<std::uint64_t, std::uint64_t>>& copies) {
    std::unordered_map<std::uint64_t, std::uint64_t> copyOf;
    for (const auto& [original, copy] : copies) copyOf.emplace(original, copy);
    for (const auto& [original, copy] : copies) {
        const Entity* e = d.findEntity(copy);
        const auto* g = e ? geomIf<KeptGeom>(e->geom) : nullptr;
        if (!g || g->kind != "LEADER") continue;
        const std::uint64_t note = leaderNoteHandle(*g);
        if (note == 0) continue;
        const auto it = copyOf.find(note);
        Entity changed = *e;
        auto& cg = geomGet<KeptGeom>(changed.geom);
        const auto kind = static_cast<LeaderNote>(static_cast<int>(cg.real(73, 3)));
        setLeaderNote(cg, it == copyOf.end() ? 0 : it->second, kind);
        d.replaceEntity(std::move(changed));
    }
}

}  // namespace host
