#include "host/drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace host {

// Changes a to z alone and ignores the locale; other bytes pass unchanged. equalsNoCase folds the
// same way, so table searches and upper-case map keys agree on which names are equal.
std::string toUpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    return toUpperAscii(a) == toUpperAscii(b);
}

bool isFinite(const Geometry& geom) {
    const auto fin = [](std::initializer_list<double> v) {
        for (double x : v)
            if (!std::isfinite(x)) return false;
        return true;
    };
    const auto point = [&](const Vec3& p) { return fin({p.x, p.y, p.z}); };
    return std::visit(
        [&](const auto& g) -> bool {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, LineGeom>) {
                return point(g.a) && point(g.b);
            } else if constexpr (std::is_same_v<G, ArcGeom>) {
                return point(g.centre) && fin({g.radius, g.startAngle, g.endAngle});
            } else if constexpr (std::is_same_v<G, CircleGeom>) {
                return point(g.centre) && fin({g.radius});
            } else if constexpr (std::is_same_v<G, LwPolylineGeom>) {
                for (const auto& v : g.vertices)
                    if (!fin({v.x, v.y, v.bulge})) return false;
                return fin({g.constantWidth});
            } else if constexpr (std::is_same_v<G, HatchGeom>) {
                for (const auto& loop : g.loops)
                    for (const auto& edge : loop) {
                        if (const auto* l = std::get_if<HatchLineEdge>(&edge)) {
                            if (!point(l->a) || !point(l->b)) return false;
                        } else {
                            const auto& c = std::get<HatchArcEdge>(edge);
                            if (!point(c.centre) || !fin({c.radius, c.startAngle, c.endAngle}))
                                return false;
                        }
                    }
                return true;
            } else if constexpr (std::is_same_v<G, TextGeom>) {
                return point(g.position) && fin({g.height, g.rotation});
            } else {
                return point(g.position) && fin({g.xScale, g.yScale, g.rotation});
            }
        },
        geom);
}

const char* entityTypeName(const Entity& e) {
    if (const auto* kept = std::get_if<KeptGeom>(&e.geom)) return kept->kind.c_str();
    static constexpr const char* kNames[] = {"LINE",  "ARC",  "CIRCLE", "LWPOLYLINE",
                                             "HATCH", "TEXT", "INSERT"};
    return kNames[e.geom.index()];
}

// Returns the first pair with the code, searching up to and including the first pair of code 0.
// The pointer refers into pairs.
const std::string* KeptGeom::find(int code) const {
    for (const auto& p : pairs) {
        if (p.code == code) return &p.value;
        if (p.code == 0) break;  // the next object of the entity
    }
    return nullptr;
}

// from_chars takes neither leading blanks nor a plus sign, so these are skipped first. Missing,
// unreadable, overflowing or non-finite values give the fallback: "1e999" does, " +2.5" gives 2.5.
// Text after a readable number is ignored.
double KeptGeom::real(int code, double fallback) const {
    const std::string* v = find(code);
    if (!v) return fallback;
    double d = 0;
    const char* b = v->data();
    while (b != v->data() + v->size() && (*b == ' ' || *b == '+')) ++b;
    const auto r = std::from_chars(b, v->data() + v->size(), d);
    return r.ec == std::errc() && std::isfinite(d) ? d : fallback;
}

// Gaps are stored as negative lengths, so absolute values are summed: CENTER gives 31.75 + 6.35 +
// 6.35 + 6.35 = 50.8. A solid line has no pattern and gives 0, which a caller must not divide by.
double Linetype::patternLength() const {
    double total = 0.0;
    for (double d : pattern) total += std::fabs(d);
    return total;
}

Drawing::Drawing() = default;
Drawing::~Drawing() = default;

std::unique_ptr<Drawing> Drawing::createDefault() {
    auto d = std::make_unique<Drawing>();
    d->addLinetype({"BYBLOCK", "", {}});
    d->addLinetype({"BYLAYER", "", {}});
    d->addLinetype({"CONTINUOUS", "Solid line", {}});
    d->addLinetype({"CENTER", "Center ____ _ ____ _ ____ _ ____", {31.75, -6.35, 6.35, -6.35}});
    d->addLinetype({"HIDDEN", "Hidden __ __ __ __ __ __ __ __", {6.35, -3.175}});
    d->addLinetype({"DASHED", "Dashed __ __ __ __ __ __ __ __", {12.7, -6.35}});
    d->addLayer("0");
    d->setHeaderVar("DIMSCALE", 1.0);
    d->setHeaderVar("ORTHOMODE", 0);
    d->setHeaderVar("OSMODE", 0);
    auto* root = new AcDbDictionary;
    // The root dictionary has no owner; its handle is kept because getNamedObjectsDictionary
    // starts from it.
    d->namedObjects_ = d->addObject(root, AcDbObjectId()).handle();
    return d;
}

Layer* Drawing::findLayer(const std::string& name) {
    for (auto& l : layers_)
        if (equalsNoCase(l.name, name)) return &l;
    return nullptr;
}
const Layer* Drawing::findLayer(const std::string& name) const {
    return const_cast<Drawing*>(this)->findLayer(name);
}
Layer& Drawing::addLayer(const std::string& name) {
    if (Layer* l = findLayer(name)) return *l;
    layers_.push_back(Layer{name, 7, "CONTINUOUS"});
    return layers_.back();
}

const Linetype* Drawing::findLinetype(const std::string& name) const {
    for (const auto& lt : linetypes_)
        if (equalsNoCase(lt.name, name)) return &lt;
    return nullptr;
}
void Drawing::addLinetype(Linetype lt) {
    for (auto& existing : linetypes_)
        if (equalsNoCase(existing.name, lt.name)) {
            existing = std::move(lt);
            return;
        }
    linetypes_.push_back(std::move(lt));
}

Entity& Drawing::addEntity(Geometry geom) {
    Entity e;
    e.layer = findLayer(currentLayer_) ? findLayer(currentLayer_)->name : currentLayer_;
    e.color = currentColor_;
    e.geom = std::move(geom);
    return addEntityRaw(std::move(e));
}
Entity& Drawing::addEntityRaw(Entity e) {
    if (e.handle == 0)
        e.handle = newHandle();
    else
        reserveHandle(e.handle);
    entities_.push_back(std::move(e));
    return entities_.back();
}
Entity* Drawing::findEntity(std::uint64_t handle) {
    for (auto& e : entities_)
        if (e.handle == handle) return &e;
    return nullptr;
}

Block* Drawing::findBlock(const std::string& name) {
    for (auto& b : blocks_)
        if (equalsNoCase(b.name, name)) return &b;
    return nullptr;
}
const Block* Drawing::findBlock(const std::string& name) const {
    return const_cast<Drawing*>(this)->findBlock(name);
}
Block& Drawing::addBlock(const std::string& name) {
    if (Block* b = findBlock(name)) return *b;
    blocks_.push_back(Block{name, {}, {}, 0});
    return blocks_.back();
}

std::optional<VarValue> Drawing::headerVar(const std::string& name) const {
    auto it = header_.find(toUpperAscii(name));
    if (it == header_.end()) return std::nullopt;
    return it->second;
}
void Drawing::setHeaderVar(const std::string& name, VarValue value) {
    header_[toUpperAscii(name)] = std::move(value);
}

// On success the dictionary stays open and the caller must close it. If the root is of another
// type, the opening is taken back here, since the caller gets no pointer to close.
Acad::ErrorStatus Drawing::getNamedObjectsDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode) {
    dict = nullptr;
    AcDbObject* obj = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(obj, AcDbObjectId(this, namedObjects_), mode);
    if (es != Acad::eOk) return es;
    dict = dynamic_cast<AcDbDictionary*>(obj);
    if (!dict) {
        obj->close();
        return Acad::eNotApplicable;
    }
    return Acad::eOk;
}

AcDbObject* Drawing::objectAt(std::uint64_t handle) {
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.get();
}

AcDbObjectId Drawing::addObject(AcDbObject* object, const AcDbObjectId& owner) {
    const std::uint64_t h = newHandle();
    AcDbObjectId id(this, h);
    setIds(*object, id, owner);
    objects_[h].reset(object);
    return id;
}

AcDbObjectId Drawing::addObjectWithHandle(std::unique_ptr<AcDbObject> object, std::uint64_t handle,
                                          std::uint64_t ownerHandle) {
    reserveHandle(handle);
    AcDbObjectId id(this, handle);
    setIds(*object, id, ownerHandle ? AcDbObjectId(this, ownerHandle) : AcDbObjectId());
    objects_[handle] = std::move(object);
    return id;
}

void Drawing::eraseObject(std::uint64_t handle) {
    auto it = objects_.find(handle);
    if (it == objects_.end()) return;
    if (auto* dict = dynamic_cast<AcDbDictionary*>(it->second.get())) {
        for (const auto& [name, id] : dict->entries()) eraseObject(id.handle());
    }
    objects_.erase(handle);
}

// Accepts a colour name in any ASCII case or a number from 1 to 255. The limit of three digits
// keeps the sum from overflowing: "007" gives 7, while "0", "256", "-1" and an empty text give
// nullopt.
std::optional<int> parseColor(const std::string& text) {
    static const std::pair<const char*, int> kNames[] = {{"RED", 1},
                                                         {"YELLOW", 2},
                                                         {"GREEN", 3},
                                                         {"CYAN", 4},
                                                         {"BLUE", 5},
                                                         {"MAGENTA", 6},
                                                         {"WHITE", 7},
                                                         {"BYLAYER", kColorByLayer},
                                                         {"BYBLOCK", kColorByBlock}};
    const std::string up = toUpperAscii(text);
    for (const auto& [name, aci] : kNames)
        if (up == name) return aci;
    if (up.empty() || up.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : up) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 255) return std::nullopt;
    return value;
}

}  // namespace host
