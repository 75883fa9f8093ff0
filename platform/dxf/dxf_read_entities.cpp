// Entities from their checked pairs: the kinds the host edits into its own
// geometry, every other kind kept as the pairs it came with.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "acdrawing/dxf_geom.h"
#include "dxf_reader.h"

namespace host::dxf {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr std::int64_t kMaxPolylineVertices = 10'000'000;

/// One boundary edge of a hatch as the pairs give it.
struct RawEdge {
    int type = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;          // 10/20, 11/21
    double r = 0, a1 = 0, a2 = 0;                   // 40, 50, 51
    bool ccw = true;                                // 73
    std::vector<std::pair<double, double>> points;  // spline control points
};

/// Ellipse edge: centre 10/20, major axis end 11/21 relative to it, ratio
/// of the minor axis 40, parameters 50/51; as line pieces.
void ellipseEdges(const RawEdge& e, std::vector<HatchEdge>& loop) {
    const double major = std::hypot(e.x2, e.y2);
    if (!(major > 0) || !std::isfinite(major)) return;
    const double rot = std::atan2(e.y2, e.x2);
    const double a0 = e.ccw ? e.a1 : -e.a1;
    const double a1 = e.ccw ? e.a2 : -e.a2;
    double sweep = e.ccw ? a1 - a0 : a0 - a1;
    if (!std::isfinite(sweep)) return;
    sweep = std::fmod(sweep, 2 * std::numbers::pi);
    if (sweep <= 0) sweep += 2 * std::numbers::pi;
    const int steps = 32;
    const auto at = [&](double t) {
        const double x = major * std::cos(t), y = major * e.r * std::sin(t);
        return Vec3{e.x1 + x * std::cos(rot) - y * std::sin(rot),
                    e.y1 + x * std::sin(rot) + y * std::cos(rot), 0};
    };
    Vec3 prev = at(a0);
    for (int k = 1; k <= steps; ++k) {
        const Vec3 p = at(a0 + (e.ccw ? 1 : -1) * sweep * k / steps);
        loop.push_back(HatchLineEdge{prev, p});
        prev = p;
    }
}

void addEdge(const RawEdge& e, std::vector<HatchEdge>& loop) {
    switch (e.type) {
        case 1:
            loop.push_back(HatchLineEdge{{e.x1, e.y1, 0}, {e.x2, e.y2, 0}});
            break;
        case 2:
            // Clockwise arcs are stored with their angles negated.
            loop.push_back(HatchArcEdge{
                {e.x1, e.y1, 0}, e.r, e.ccw ? e.a1 : -e.a1, e.ccw ? e.a2 : -e.a2, e.ccw});
            break;
        case 3:
            ellipseEdges(e, loop);
            break;
        case 4:
            // Splines: the control polygon is close enough here.
            for (std::size_t k = 1; k < e.points.size(); ++k)
                loop.push_back(HatchLineEdge{{e.points[k - 1].first, e.points[k - 1].second, 0},
                                             {e.points[k].first, e.points[k].second, 0}});
            break;
        default:
            break;
    }
}

/// A polyline loop from ps[i] on: 72 has-bulge, 73 closed, 93 count, then
/// 10/20(/42) per vertex; i is left after it.
std::vector<HatchEdge> polylineLoop(const std::vector<Pair>& ps, std::size_t& i) {
    std::vector<PolyVertex> v;
    for (; i < ps.size(); ++i) {
        const int c = ps[i].code;
        if (c == 10)
            v.push_back(PolyVertex{ps[i].real, 0, 0});
        else if (c == 20 && !v.empty())
            v.back().y = ps[i].real;
        else if (c == 42 && !v.empty())
            v.back().bulge = ps[i].real;
        else if (c != 72 && c != 73 && c != 93)
            break;
    }
    std::vector<HatchEdge> loop;
    for (std::size_t k = 0; k < v.size() && v.size() >= 2; ++k) {
        const PolyVertex& a = v[k];
        const PolyVertex& b = v[(k + 1) % v.size()];
        BulgeArc arc;
        if (bulgeToArc(a.x, a.y, b.x, b.y, a.bulge, arc))
            loop.push_back(HatchArcEdge{
                {arc.cx, arc.cy, 0}, arc.radius, arc.startAngle, arc.endAngle, arc.ccw});
        else
            loop.push_back(HatchLineEdge{{a.x, a.y, 0}, {b.x, b.y, 0}});
    }
    return loop;
}

/// One number of an edge of an edge loop.
void edgeValue(RawEdge& edge, const Pair& p) {
    const double v = p.real;
    switch (p.code) {
        case 10:
            if (edge.type == 4)
                edge.points.emplace_back(v, 0.0);
            else
                edge.x1 = v;
            break;
        case 20:
            if (edge.type == 4) {
                if (!edge.points.empty()) edge.points.back().second = v;
            } else {
                edge.y1 = v;
            }
            break;
        case 11:
            edge.x2 = v;
            break;
        case 21:
            edge.y2 = v;
            break;
        case 40:
            edge.r = v;
            break;
        case 50:
            edge.a1 = v * kDegToRad;
            break;
        case 51:
            edge.a2 = v * kDegToRad;
            break;
        case 73:
            edge.ccw = p.integer != 0;
            break;
        default:
            break;
    }
}

/// An edge loop from ps[i] on: 93 count, then per edge 72 type and its
/// data, up to the source objects (97) or the next loop; i is left there.
std::vector<HatchEdge> edgeLoop(const std::vector<Pair>& ps, std::size_t& i) {
    std::vector<HatchEdge> loop;
    std::optional<RawEdge> edge;
    for (; i < ps.size(); ++i) {
        const int c = ps[i].code;
        if (c == 92 || c == 97 || c == 75) break;
        if (c == 72) {
            if (edge) addEdge(*edge, loop);
            edge = RawEdge{};
            edge->type = static_cast<int>(ps[i].integer);
            continue;
        }
        if (edge) edgeValue(*edge, ps[i]);
    }
    if (edge) addEdge(*edge, loop);
    return loop;
}

std::vector<std::vector<HatchEdge>> hatchLoops(const std::vector<Pair>& ps) {
    std::vector<std::vector<HatchEdge>> loops;
    std::size_t i = 0;
    while (i < ps.size() && ps[i].code != 91) ++i;
    while (i < ps.size() && ps[i].code != 75) {
        if (ps[i].code != 92) {
            ++i;
            continue;
        }
        const std::int64_t flags = ps[i++].integer;
        std::vector<HatchEdge> loop = (flags & 2) ? polylineLoop(ps, i) : edgeLoop(ps, i);
        if (!loop.empty()) loops.push_back(std::move(loop));
        while (i < ps.size() && ps[i].code != 92 && ps[i].code != 75) ++i;  // source objects
    }
    return loops;
}

struct Subclass {
    const char* name;
    std::vector<int> codes;  // empty: every code no other subclass takes
};

/// The subclasses of kinds that old files (release 12) write without
/// subclass markers, so that they can be written back as release 2000
/// readers expect; empty for kinds not listed.
std::vector<Subclass> subclassesOf(std::string_view kind, std::int64_t dimType) {
    if (kind == "POINT") return {{"AcDbPoint", {}}};
    if (kind == "SOLID" || kind == "TRACE") return {{"AcDbTrace", {}}};
    if (kind == "3DFACE") return {{"AcDbFace", {}}};
    if (kind == "SHAPE") return {{"AcDbShape", {}}};
    if (kind == "ATTDEF")
        return {{"AcDbText", {}}, {"AcDbAttributeDefinition", {3, 2, 70, 73, 74, 280}}};
    if (kind != "DIMENSION") return {};
    const std::vector<int> two{13, 23, 33, 14, 24, 34};
    std::vector<int> three = two;
    three.insert(three.end(), {15, 25, 35});
    std::vector<int> four = three;
    four.insert(four.end(), {16, 26, 36});
    switch (dimType & 7) {
        case 0: {
            std::vector<int> aligned = two;
            aligned.push_back(50);
            return {{"AcDbDimension", {}},
                    {"AcDbAlignedDimension", aligned},
                    {"AcDbRotatedDimension", {52}}};
        }
        case 1: {
            std::vector<int> aligned = two;
            aligned.push_back(50);
            return {{"AcDbDimension", {}}, {"AcDbAlignedDimension", aligned}};
        }
        case 2:
            return {{"AcDbDimension", {}}, {"AcDb2LineAngularDimension", four}};
        case 3:
            return {{"AcDbDimension", {}}, {"AcDbDiametricDimension", {15, 25, 35, 40}}};
        case 4:
            return {{"AcDbDimension", {}}, {"AcDbRadialDimension", {15, 25, 35, 40}}};
        case 5:
            return {{"AcDbDimension", {}}, {"AcDb3PointAngularDimension", three}};
        default:
            return {{"AcDbDimension", {}}, {"AcDbOrdinateDimension", two}};
    }
}

/// Puts the pairs of an entity written without subclass markers into the
/// subclasses of its kind, each behind its marker.
void addSubclassMarkers(std::vector<DxfPair>& pairs, const std::vector<Subclass>& subs) {
    std::vector<std::vector<DxfPair>> groups(subs.size());
    for (auto& p : pairs) {
        std::size_t g = 0;
        for (std::size_t k = 1; k < subs.size(); ++k)
            if (std::find(subs[k].codes.begin(), subs[k].codes.end(), p.code) !=
                subs[k].codes.end())
                g = k;
        groups[g].push_back(std::move(p));
    }
    pairs.clear();
    for (std::size_t k = 0; k < subs.size(); ++k) {
        pairs.push_back(DxfPair{100, subs[k].name});
        for (auto& p : groups[k]) pairs.push_back(std::move(p));
    }
}

/// Equal but for the case of ASCII letters.
bool sameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

bool isStringCode(int code) {
    const ValueKind k = valueKind(code);
    return k == ValueKind::kString && code != 100 && code != 102;
}

/// A point's coordinate by its group code: x at code, y at code + 10, z at
/// code + 20 (10/20/30, 11/21/31, ...). False for any other code.
bool setCoordinate(Vec3& v, int code, const Pair& p) {
    if (p.code == code)
        v.x = p.real;
    else if (p.code == code + 10)
        v.y = p.real;
    else if (p.code == code + 20)
        v.z = p.real;
    else
        return false;
    return true;
}

}  // namespace

bool isModelledEntity(std::string_view t) {
    return t == "LINE" || t == "ARC" || t == "CIRCLE" || t == "LWPOLYLINE" || t == "TEXT" ||
           t == "INSERT" || t == "HATCH" || t == "POLYLINE";
}

bool isDrawnKeptKind(std::string_view t) {
    return t == "MTEXT" || t == "ELLIPSE" || t == "SPLINE" || t == "POINT" || t == "SOLID" ||
           t == "DIMENSION" || t == "LEADER" || t == "ATTDEF";
}

bool EntityReader::mirrored(const Object& o) {
    return o.real(230, 1.0) < 0 && std::fabs(o.real(210, 0.0)) < 1e-9 &&
           std::fabs(o.real(220, 0.0)) < 1e-9;
}

const Name& EntityReader::layerName(std::string_view raw) {
    if (raw != lastRawLayer_) {
        lastRawLayer_.assign(raw);
        const std::string name = decode_(raw);
        lastLayer_ = name.empty() ? layerZero() : Name(name);
    }
    return lastLayer_;
}

void EntityReader::skip(const Object& o, const std::string& why) {
    log_.problem(o.line(), why + "; the " + std::string(o.type()) + " was skipped");
    ++log_.skippedEntities;
}

void EntityReader::common(const Object& o, Entity& e, std::size_t& firstData) {
    const auto& ps = o.pairs;
    bool inGroup = false;
    bool paper = false;
    firstData = ps.size();
    for (std::size_t i = 1; i < ps.size(); ++i) {
        const Pair& p = ps[i];
        if (p.code >= 1000) {
            if (p.code == 1001 && e.xdata().empty()) firstData = std::min(firstData, i);
            if (firstData <= i) {
                e.extras.addXdata(
                    DxfPair{p.code, (p.code <= 1009) ? decode_(p.value) : std::string(p.value)});
                continue;
            }
        }
        switch (p.code) {
            case 102:
                inGroup = !inGroup && !p.value.empty() && p.value.front() == '{';
                break;
            case 5:
                if (!inGroup && e.handle == 0) parseHandle(p.value, e.handle);
                break;
            case 8:
                e.layer = layerName(p.value);
                break;
            case 62:
                e.color = static_cast<std::int16_t>(
                    (p.integer >= 0 && p.integer <= 256) ? p.integer : kColorByLayer);
                break;
            case 6: {
                const std::string_view raw = trimmed(p.value);
                if (raw.empty() || sameAscii(raw, "BYLAYER")) {
                    e.linetype = byLayerName();
                } else if (sameAscii(raw, "BYBLOCK")) {
                    static const Name byBlock("BYBLOCK");
                    e.linetype = byBlock;
                } else {
                    const std::string name = decode_(p.value);
                    e.linetype = name.empty() ? byLayerName() : Name(name);
                }
                break;
            }
            case 420:
                e.trueColor = static_cast<std::int32_t>(p.integer & 0xFFFFFF);
                break;
            case 370:
                // A 16-bit value (read as signed or unsigned), kept as its bits.
                e.lineweight = static_cast<std::int16_t>(p.integer);
                break;
            case 48:
                if (p.real > 0) e.setLinetypeScale(p.real);
                break;
            case 67:
                paper = p.integer != 0;
                break;
            default:
                break;
        }
    }
    paper_ = paper;
}

void EntityReader::place(Entity&& e) {
    ++read_;
    if (!target_) return;
    if (paper_ && !inBlock_) {
        if (paperTarget_) paperTarget_->push_back(std::move(e));
        return;
    }
    target_->push_back(std::move(e));
}

void EntityReader::finishPending() {
    const Pending was = pending_;
    pending_ = Pending::kNone;
    if (was == Pending::kNone) return;
    const bool paper = paper_;
    paper_ = pendingPaper_;
    if (was == Pending::kPolyline || was == Pending::kInsert || was == Pending::kKept)
        place(std::move(pendingEntity_));
    paper_ = paper;
    pendingEntity_ = Entity{};
}

bool EntityReader::take(const Object& o) {
    const std::string_view type = o.type();
    if (pending_ != Pending::kNone) {
        if (type == "SEQEND") {
            if (pending_ == Pending::kKept) {
                auto& k = host::geomGet<KeptGeom>(pendingEntity_.geom);
                k.pairs.push_back(DxfPair{0, "SEQEND"});
            }
            finishPending();
            return true;
        }
        if ((pending_ == Pending::kPolyline || pending_ == Pending::kSkippedPolyline) &&
            type == "VERTEX") {
            vertex(o);
            return true;
        }
        if (pending_ == Pending::kInsert && type == "ATTRIB") {
            attrib(o);
            return true;
        }
        if (pending_ == Pending::kKept && (type == "VERTEX" || type == "ATTRIB")) {
            auto& k = host::geomGet<KeptGeom>(pendingEntity_.geom);
            k.pairs.push_back(DxfPair{0, std::string(type)});
            for (std::size_t i = 1; i < o.pairs.size(); ++i) {
                const Pair& p = o.pairs[i];
                if (p.code == 5 || p.code == 330) continue;
                k.pairs.push_back(DxfPair{
                    p.code, isStringCode(p.code) ? decode_(p.value) : std::string(p.value)});
            }
            return true;
        }
        finishPending();
    }
    if (type == "SEQEND" || type == "VERTEX" || type == "ATTRIB") {
        // Parts of a sequence without its head: nothing to attach them to.
        skip(o, std::string(type) + " without the entity it belongs to");
        ++log_.softProblems;
        return true;
    }
    if (type == "LINE")
        line(o);
    else if (type == "ARC")
        arc(o, false);
    else if (type == "CIRCLE")
        arc(o, true);
    else if (type == "LWPOLYLINE")
        lwpolyline(o);
    else if (type == "POLYLINE")
        polyline(o);
    else if (type == "TEXT")
        text(o);
    else if (type == "INSERT")
        insert(o);
    else if (type == "HATCH")
        hatch(o);
    else if (type == "BLOCK" || type == "ENDBLK" || type.empty())
        return false;
    else
        kept(o, type);
    return true;
}

void EntityReader::line(const Object& o) {
    Entity e;
    std::size_t first = 0;
    common(o, e, first);
    LineGeom g;
    for (std::size_t i = 1; i < first; ++i)
        setCoordinate(g.a, 10, o.pairs[i]) || setCoordinate(g.b, 11, o.pairs[i]);
    e.geom = g;
    place(std::move(e));
}

void EntityReader::arc(const Object& o, bool circle) {
    Entity e;
    std::size_t first = 0;
    common(o, e, first);
    Vec3 c;
    double r = 0, a0 = 0, a1 = 0;
    for (std::size_t i = 1; i < first; ++i) {
        const Pair& p = o.pairs[i];
        if (setCoordinate(c, 10, p)) continue;
        switch (p.code) {
            case 40:
                r = p.real;
                break;
            case 50:
                a0 = p.real * kDegToRad;
                break;
            case 51:
                a1 = p.real * kDegToRad;
                break;
            default:
                break;
        }
    }
    const bool mirror = mirrored(o);
    if (mirror) c.x = -c.x;
    if (circle) {
        e.geom = CircleGeom{c, r};
    } else {
        ArcGeom g{c, r, a0, a1};
        if (mirror) {
            // Seen from below (extrusion -Z): mirrored across the Y axis.
            g.startAngle = std::numbers::pi - a1;
            g.endAngle = std::numbers::pi - a0;
        }
        e.geom = g;
    }
    place(std::move(e));
}

bool EntityReader::lwpolyline(const Object& o) {
    const Pair* count = o.find(90);
    std::int64_t vertices = 0;
    bool inVertex = false;
    for (const auto& p : o.pairs) {
        if (p.code == 10) {
            ++vertices;
            inVertex = true;
        } else if ((p.code == 20 || p.code == 42) && !inVertex) {
            log_.problem(p.line, "LWPOLYLINE: group code " + std::to_string(p.code) +
                                     " before the first vertex; the LWPOLYLINE was skipped");
            ++log_.skippedEntities;
            return false;
        }
    }
    if (!count) {
        skip(o, "LWPOLYLINE without a vertex count (90)");
        return false;
    }
    if (count->integer < 0 || count->integer > kMaxPolylineVertices) {
        log_.problem(count->line, "LWPOLYLINE vertex count out of range: " +
                                      std::string(count->value) + "; the LWPOLYLINE was skipped");
        ++log_.skippedEntities;
        return false;
    }
    if (count->integer != vertices) {
        log_.problem(count->line, "LWPOLYLINE says " + std::to_string(count->integer) +
                                      " vertices but has " + std::to_string(vertices) +
                                      "; the LWPOLYLINE was skipped");
        ++log_.skippedEntities;
        return false;
    }
    Entity e;
    std::size_t first = 0;
    common(o, e, first);
    LwPolylineGeom g;
    g.vertices.reserve(static_cast<std::size_t>(vertices));
    const bool mirror = mirrored(o);
    for (std::size_t i = 1; i < first; ++i) {
        const Pair& p = o.pairs[i];
        switch (p.code) {
            case 70:
                g.closed = (p.integer & 1) != 0;
                break;
            case 43:
                g.constantWidth = p.real;
                break;
            case 10:
                g.vertices.push_back(PolyVertex{mirror ? -p.real : p.real, 0, 0});
                break;
            case 20:
                g.vertices.back().y = p.real;
                break;
            case 40:
                if (!g.vertices.empty()) g.vertices.back().startWidth = p.real;
                break;
            case 41:
                if (!g.vertices.empty()) g.vertices.back().endWidth = p.real;
                break;
            case 42:
                g.vertices.back().bulge = mirror ? -p.real : p.real;
                break;
            default:
                break;
        }
    }
    e.geom = std::move(g);
    place(std::move(e));
    return true;
}

void EntityReader::polyline(const Object& o) {
    const std::int64_t flags = o.integer(70, 0);
    if (flags & (8 | 16 | 64)) {
        // 3D polylines and meshes are not plane polylines: kept as they are.
        kept(o, o.type());
        pending_ = Pending::kKept;
        pendingPaper_ = paper_;
        return;
    }
    Entity e;
    std::size_t first = 0;
    common(o, e, first);
    LwPolylineGeom g;
    g.closed = (flags & 1) != 0;
    // Default start and end widths; equal ones are a constant width.
    defaultStart_ = o.real(40, 0.0);
    defaultEnd_ = o.real(41, defaultStart_);
    if (defaultStart_ == defaultEnd_) g.constantWidth = defaultStart_;
    e.geom = std::move(g);
    pendingEntity_ = std::move(e);
    polyMirrored_ = mirrored(o);
    pending_ = Pending::kPolyline;
    pendingPaper_ = paper_;
}

void EntityReader::vertex(const Object& o) {
    if (pending_ != Pending::kPolyline) return;
    const std::int64_t flags = o.integer(70, 0);
    if (flags & 16) return;  // a spline frame's control point, not on the line
    auto& g = std::get<LwPolylineGeom>(pendingEntity_.geom);
    if (g.vertices.size() >= static_cast<std::size_t>(kMaxPolylineVertices)) return;
    PolyVertex v;
    v.x = o.real(10, 0.0);
    v.y = o.real(20, 0.0);
    v.bulge = o.real(42, 0.0);
    if (polyMirrored_) {
        v.x = -v.x;
        v.bulge = -v.bulge;
    }
    const double sw = o.real(40, defaultStart_), ew = o.real(41, defaultEnd_);
    if (!(sw == g.constantWidth && ew == g.constantWidth)) {
        v.startWidth = sw;
        v.endWidth = ew;
    }
    g.vertices.push_back(v);
}

namespace {

void readText(const Object& o, TextGeom& g, Decoder& decode, int vAlignCode) {
    bool haveAlign = false;
    bool attributePart = false;  // after the text, the attribute's own codes
    for (std::size_t i = 1; i < o.pairs.size(); ++i) {
        const Pair& p = o.pairs[i];
        if (p.code == 100 && trimmed(p.value).rfind("AcDbAttribute", 0) == 0) attributePart = true;
        if (attributePart) {
            if (p.code == vAlignCode) g.vAlign = static_cast<int>(p.integer);
            continue;
        }
        if (setCoordinate(g.position, 10, p)) continue;
        if (setCoordinate(g.alignPoint, 11, p)) {
            haveAlign = haveAlign || p.code == 11;
            continue;
        }
        switch (p.code) {
            case 40:
                g.height = p.real;
                break;
            case 50:
                g.rotation = p.real * kDegToRad;
                break;
            case 1:
                g.text = decode(p.value);
                break;
            case 72:
                g.hAlign = static_cast<int>(p.integer);
                break;
            case 7:
                g.style = decode(p.value);
                break;
            case 41:
                g.widthFactor = p.real;
                break;
            case 51:
                g.oblique = p.real;
                break;
            case 71:
                g.generation =
                    static_cast<int>(p.integer) & (TextGeom::kBackward | TextGeom::kUpsideDown);
                break;
            default:
                if (p.code == vAlignCode) g.vAlign = static_cast<int>(p.integer);
                break;
        }
    }
    if (!haveAlign) g.alignPoint = g.position;
}

}  // namespace

void EntityReader::text(const Object& o) {
    Entity e;
    std::size_t first = 0;
    common(o, e, first);
    TextGeom g;
    readText(o, g, decode_, 73);
    e.geom = std::move(g);
    place(std::move(e));
}

void EntityReader::insert(const Object& o) {
    Entity e;
    std::size_t first = 0;
    common(o, e, first);
    InsertGeom g;
    for (std::size_t i = 1; i < first; ++i) {
        const Pair& p = o.pairs[i];
        if (setCoordinate(g.position, 10, p)) continue;
        switch (p.code) {
            case 2:
                g.block = decode_(p.value);
                break;
            case 41:
                g.xScale = p.real;
                break;
            case 42:
                g.yScale = p.real;
                break;
            case 43:
                g.zScale = p.real;
                break;
            case 50:
                g.rotation = p.real * kDegToRad;
                break;
            case 70:
                g.columns = static_cast<int>(std::clamp<std::int64_t>(p.integer, 1, 32767));
                break;
            case 71:
                g.rows = static_cast<int>(std::clamp<std::int64_t>(p.integer, 1, 32767));
                break;
            case 44:
                g.columnSpacing = p.real;
                break;
            case 45:
                g.rowSpacing = p.real;
                break;
            default:
                break;
        }
    }
    if (g.block.empty()) {
        // Inserts nothing, and no file can name it again.
        skip(o, "INSERT without a block name (2)");
        return;
    }
    e.geom = std::move(g);
    if (o.integer(66, 0) != 0) {
        pendingEntity_ = std::move(e);
        pending_ = Pending::kInsert;
        pendingPaper_ = paper_;
        return;
    }
    place(std::move(e));
}

void EntityReader::attrib(const Object& o) {
    Entity carrier;
    std::size_t first = 0;
    const bool paper = paper_;
    common(o, carrier, first);
    paper_ = paper;
    AttribGeom a;
    a.layer = carrier.layer;
    a.color = carrier.color;
    readText(o, a.text, decode_, 74);
    if (const Pair* tag = o.find(2)) a.tag = decode_(tag->value);
    a.flags = static_cast<int>(o.integer(70, 0));
    host::geomGet<InsertGeom>(pendingEntity_.geom).attribs.push_back(std::move(a));
}

void EntityReader::hatch(const Object& o) {
    Entity e;
    std::size_t first = 0;
    common(o, e, first);
    HatchGeom g;
    g.solid = o.integer(70, 0) != 0;
    const Pair* name = o.find(2);
    g.pattern = g.solid ? std::string("SOLID") : (name ? decode_(name->value) : std::string());
    // The boundary comes before the style (75); pattern data after it.
    std::vector<Pair> boundary(o.pairs.begin(), o.pairs.begin() + static_cast<long>(first));
    g.loops = hatchLoops(boundary);
    std::erase_if(g.loops, [](const auto& l) { return l.empty(); });
    std::size_t i = 0;
    while (i < first && o.pairs[i].code != 75) ++i;
    for (; i < first; ++i) {
        const Pair& p = o.pairs[i];
        switch (p.code) {
            case 52:
                g.patternAngle = p.real;
                break;
            case 41:
                g.patternScale = p.real;
                break;
            case 53:
                g.patternLines.push_back(HatchPatternLine{p.real, 0, 0, 0, 0, {}});
                break;
            case 43:
                if (!g.patternLines.empty()) g.patternLines.back().baseX = p.real;
                break;
            case 44:
                if (!g.patternLines.empty()) g.patternLines.back().baseY = p.real;
                break;
            case 45:
                if (!g.patternLines.empty()) g.patternLines.back().offsetX = p.real;
                break;
            case 46:
                if (!g.patternLines.empty()) g.patternLines.back().offsetY = p.real;
                break;
            case 49:
                if (!g.patternLines.empty()) g.patternLines.back().dashes.push_back(p.real);
                break;
            default:
                break;
        }
    }
    e.geom = std::move(g);
    place(std::move(e));
}

void EntityReader::kept(const Object& o, std::string_view type) {
    Entity e;
    std::size_t first = 0;
    common(o, e, first);
    KeptGeom g;
    g.kind.assign(type);
    // The common part (up to the first subclass of the kind) is in the
    // Entity; what follows is kept as it came.
    const auto& ps = o.pairs;
    std::size_t commonEnd = 1;
    bool anyMarker = false;
    for (std::size_t i = 1; i < first; ++i)
        if (ps[i].code == 100 && trimmed(ps[i].value) != "AcDbEntity") {
            commonEnd = i;
            anyMarker = true;
            break;
        }
    if (!anyMarker) commonEnd = first;  // no subclasses (release 12): all mixed
    bool inGroup = false;
    g.pairs.reserve(first);
    for (std::size_t i = 1; i < first; ++i) {
        const Pair& p = ps[i];
        if (i < commonEnd) {
            if (p.code == 102) {
                inGroup = !inGroup && !p.value.empty() && p.value.front() == '{';
                continue;
            }
            if (inGroup) continue;
            switch (p.code) {
                case 5:
                case 330:
                case 8:
                case 62:
                case 6:
                case 420:
                case 370:
                case 48:
                case 67:
                case 100:
                    continue;
                default:
                    break;
            }
        }
        g.pairs.push_back(
            DxfPair{p.code, isStringCode(p.code) ? decode_(p.value) : std::string(p.value)});
    }
    if (!anyMarker) {
        const auto subs = subclassesOf(type, o.integer(70, 0));
        if (!subs.empty()) addSubclassMarkers(g.pairs, subs);
    }
    e.geom = std::move(g);
    if (!isDrawnKeptKind(type)) ++log_.kept[std::string(type)];
    if (type == "POLYLINE") {
        pendingEntity_ = std::move(e);
        return;
    }
    place(std::move(e));
}

}  // namespace host::dxf
