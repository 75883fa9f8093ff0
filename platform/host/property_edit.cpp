// -PROPERTIES: what the Properties panel changes of the chosen objects'
// own geometry, at the command line: a text's contents, style, height,
// rotation and position, an insert's position, rotation and scales, a
// line's ends, a circle's or an arc's centre, radius and angles, a
// polyline's closing and width. Each value is checked as the panel checks
// it; the command is one undo step.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "acdrawing/dimension.h"
#include "acdrawing/entity_geom.h"
#include "acdrawing/entity_transform.h"
#include "achost/grips.h"
#include "achost/properties.h"
#include "annotation_commands.h"
#include "modify_commands.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;
using F = PropertyField;
// Angles are held in radians and typed and shown in degrees. Multiplying by this stores a typed 90
// as about 1.5708; dividing by it gives the 90 back.
constexpr double kDeg = std::numbers::pi / 180.0;
/// Typed coordinates and sizes beyond this are refused: nothing drawn in
/// millimetres reaches it, and what lies beyond loses its fractions.
constexpr double kLargest = 1e12;

// The lists are static because callers keep references to them and commonFields tells kinds apart
// by their addresses. TEXT and MTEXT return the same list, so they can be changed together.
// fieldValue and the setters compare these keywords letter for letter, so a new spelling has to be
// made there too.
const std::vector<F>& kindFields(const Entity& e) {
    static const std::vector<F> text = {{"Contents", F::Text},
                                        {"Style", F::Style},
                                        {"Height", F::Length},
                                        {"Rotation", F::Angle},
                                        {"Position", F::Point}};
    // Name is in the list so that fieldValue can show it; cmdProperties leaves it out of its
    // prompt because it is read-only.
    static const std::vector<F> insert = {{"Name", F::ReadOnly},  {"Position", F::Point},
                                          {"Rotation", F::Angle}, {"Xscale", F::Scale},
                                          {"Yscale", F::Scale},   {"Zscale", F::Scale}};
    static const std::vector<F> line = {{"Start", F::Point}, {"End", F::Point}};
    static const std::vector<F> circle = {{"Center", F::Point}, {"Radius", F::Length}};
    static const std::vector<F> arc = {{"Center", F::Point},
                                       {"Radius", F::Length},
                                       {"STartangle", F::Angle},
                                       {"Endangle", F::Angle}};
    static const std::vector<F> polyline = {{"Closed", F::YesNo}, {"Width", F::Width}};
    // Kinds without fields share this empty list, so a choice made up of them counts as alike and
    // still offers nothing.
    static const std::vector<F> none;
    if (holds<TextGeom>(e.geom)) return text;
    if (const auto* k = geomIf<KeptGeom>(e.geom); k && k->kind == "MTEXT") return text;
    if (holds<InsertGeom>(e.geom)) return insert;
    if (holds<LineGeom>(e.geom)) return line;
    if (holds<CircleGeom>(e.geom)) return circle;
    if (holds<ArcGeom>(e.geom)) return arc;
    if (holds<LwPolylineGeom>(e.geom)) return polyline;
    return none;
}

// Z is left out, to match the x,y form in which a new point is asked for.
std::string pointValue(const Vec3& p) { return formatReal(p.x) + "," + formatReal(p.y); }

/// A pair of an MTEXT by code (before the pieces behind a code 0), or null.
DxfPair* mtextPair(KeptGeom& g, int code) {
    // The pointer goes into the vector itself, so it holds only until pairs are added or removed.
    for (auto& p : g.pairs) {
        if (p.code == 0) break;
        if (p.code == code) return &p;
    }
    return nullptr;
}

void setMtextPair(KeptGeom& g, int code, const std::string& value) {
    if (DxfPair* p = mtextPair(g, code)) {
        p->value = value;
        return;
    }
    // The new pair goes before the first code 0 or 1001, or at the end if there is neither. Codes
    // 10, 20, 1001 with a new 50 become 10, 20, 50, 1001. Behind a code 0, mtextPair would not
    // find it again; code 1001 begins the extended data, which has to stay last.
    auto at = std::find_if(g.pairs.begin(), g.pairs.end(),
                           [](const DxfPair& p) { return p.code == 0 || p.code == 1001; });
    g.pairs.insert(at, DxfPair{code, value});
}

/// Where the object stands: a text's insertion (or alignment) point, an
/// MTEXT's, an insert's.
Vec3 standingPoint(const Entity& e) {
    // For a text, both the Position shown and the distance setField moves it start from this first
    // grip, so the two agree. The pairs 10 and 20 serve when there are no grips.
    const auto grips = gripPoints(e);
    if (!grips.empty()) return grips.front();
    if (const auto* k = geomIf<KeptGeom>(e.geom)) return {k->real(10), k->real(20), 0};
    return {};
}

// The direction vector in 11 and 21 counts only when there is no code 50; otherwise the angle
// wins. A vector of 0,1 gives a quarter turn, shown as 90. Code 50 is read as degrees, and the
// result is in radians either way.
double mtextRotation(const KeptGeom& g) {
    if (g.find(11) && !g.find(50)) return std::atan2(g.real(21), g.real(11));
    return g.real(50) * kDeg;
}

}  // namespace

// Comparing addresses is enough, as kindFields returns one shared list per kind. A single object
// of another kind empties the result: two circles give Center and Radius, a circle and an arc give
// nothing although both have those fields.
std::vector<PropertyField> commonFields(const std::vector<const Entity*>& objects) {
    if (objects.empty()) return {};
    const std::vector<F>& first = kindFields(*objects.front());
    for (const Entity* e : objects)
        if (&kindFields(*e) != &first) return {};
    return first;
}

// The result becomes the default in the prompt, so lengths are formatted as numbers and angles in
// degrees. A field the object does not have gives an empty string.
std::string fieldValue(const Entity& e, const PropertyField& f) {
    const std::string k = f.keyword;
    if (const auto* t = geomIf<TextGeom>(e.geom)) {
        if (k == "Contents") return t->text;
        // An empty style name stands for Standard; setText does the reverse when it stores one.
        if (k == "Style") return t->style.empty() ? "Standard" : t->style;
        if (k == "Height") return formatReal(t->height);
        if (k == "Rotation") return formatReal(t->rotation / kDeg);
        if (k == "Position") return pointValue(standingPoint(e));
    }
    if (const auto* g = geomIf<KeptGeom>(e.geom); g && g->kind == "MTEXT") {
        if (k == "Contents") return mtextContents(*g);
        if (k == "Style") return g->find(7) ? *g->find(7) : "Standard";
        if (k == "Height") return formatReal(g->real(40));
        if (k == "Rotation") return formatReal(mtextRotation(*g) / kDeg);
        if (k == "Position") return pointValue({g->real(10), g->real(20), 0});
    }
    if (const auto* i = geomIf<InsertGeom>(e.geom)) {
        if (k == "Name") return i->block;
        if (k == "Position") return pointValue(i->position);
        if (k == "Rotation") return formatReal(i->rotation / kDeg);
        if (k == "Xscale") return formatReal(i->xScale);
        if (k == "Yscale") return formatReal(i->yScale);
        if (k == "Zscale") return formatReal(i->zScale);
    }
    // From here the last field of a kind is the fallback: for a line, a keyword other than "Start"
    // reads the end. The keywords therefore have to come from the object's own list.
    if (const auto* l = geomIf<LineGeom>(e.geom)) return pointValue(k == "Start" ? l->a : l->b);
    if (const auto* c = geomIf<CircleGeom>(e.geom))
        return k == "Center" ? pointValue(c->centre) : formatReal(c->radius);
    if (const auto* a = geomIf<ArcGeom>(e.geom)) {
        if (k == "Center") return pointValue(a->centre);
        if (k == "Radius") return formatReal(a->radius);
        return formatReal((k == "STartangle" ? a->startAngle : a->endAngle) / kDeg);
    }
    if (const auto* p = geomIf<LwPolylineGeom>(e.geom)) {
        if (k == "Closed") return p->closed ? "Yes" : "No";
        if (k == "Width") return formatReal(p->constantWidth);
    }
    return {};
}

// An empty result means the value is accepted. setField relies on this: it dereferences parseReal
// and parsePoint without testing them, so a value must pass here first.
std::string fieldValueError(const Drawing& d, const PropertyField& f, const std::string& typed) {
    const std::string text = trim(typed);
    const auto number = parseReal(text);
    // False for text that is no number, for infinities and not-a-number, and for sizes above
    // kLargest, so the numeric cases below need to test only the sign or zero.
    const bool finite = number && std::isfinite(*number) && std::fabs(*number) <= kLargest;
    switch (f.kind) {
        case F::Point: {
            const auto p = parsePoint(text);
            if (!p) return "Requires a point as x,y.";
            if (!std::isfinite(p->x) || !std::isfinite(p->y) || std::fabs(p->x) > kLargest ||
                std::fabs(p->y) > kLargest)
                return "The point is beyond the drawing's range.";
            return {};
        }
        case F::Length:
            // The numeric kinds differ at zero and below: 0 passes as a width but not as a length
            // or a scale, and -1 passes as a scale but not as a length or a width.
            return finite && *number > 0 ? std::string() : "Requires a positive number.";
        case F::Width:
            return finite && *number >= 0 ? std::string() : "Requires zero or a positive number.";
        case F::Angle:
            return finite ? std::string() : "Requires an angle in degrees.";
        case F::Scale:
            return finite && *number != 0 ? std::string() : "Requires a number other than zero.";
        case F::Text:
            // Contents of spaces alone are refused, since the trimmed text is what is tested.
            return text.empty() ? "Requires a text." : std::string();
        case F::Style:
            return textStyleExists(d, text) ? std::string()
                                            : "Cannot find text style \"" + text + "\".";
        case F::YesNo:
            return matchKeyword(text, {"Yes", "No"}).empty() ? "Requires Yes or No."
                                                             : std::string();
        case F::ReadOnly:
            // A read-only field falls out of the switch to the refusal at the end, whatever was
            // typed.
            break;
    }
    return std::string(f.keyword) + " cannot be changed here.";
}

namespace {

void setText(Entity& e, const std::string& k, const std::string& v) {
    auto& t = geomGet<TextGeom>(e.geom);
    if (k == "Contents") t.text = v;
    // Standard is stored as an empty name, in whatever letter case it was typed, which is the form
    // fieldValue turns back into "Standard".
    if (k == "Style") t.style = equalsNoCase(v, "Standard") ? std::string() : v;
    if (k == "Height") t.height = *parseReal(v);
    if (k == "Rotation") t.rotation = *parseReal(v) * kDeg;
}

void setMtext(Entity& e, const std::string& k, const std::string& v) {
    auto& g = geomGet<KeptGeom>(e.geom);
    if (k == "Contents") setMtextContents(g, v);
    if (k == "Style") setMtextPair(g, 7, v);
    // The pairs hold their values as text, so the number is parsed and written again in the file's
    // number form, not stored as typed.
    if (k == "Height") setMtextPair(g, 40, dxfNumber(*parseReal(v)));
    if (k == "Rotation") {
        // The angle alone says the direction from here on.
        std::vector<DxfPair> kept;
        // Turns true at the first code 0 and stays so. Codes 11, 21 and 31 are dropped only before
        // it; the same codes in the pieces behind mean something else and are kept.
        bool inner = false;
        for (auto& p : g.pairs) {
            inner = inner || p.code == 0;
            if (!inner && (p.code == 11 || p.code == 21 || p.code == 31)) continue;
            kept.push_back(std::move(p));
        }
        g.pairs = std::move(kept);
        setMtextPair(g, 50, dxfNumber(*parseReal(v)));
    }
}

void setInsert(Entity& e, const std::string& k, double v) {
    auto& i = geomGet<InsertGeom>(e.geom);
    // Only the difference is turned: an insert at 30 degrees given 90 turns by 60, and its
    // attributes with it.
    if (k == "Rotation") {
        // Attributes turn with the insert about its insertion point.
        const Affine turn = Affine::rotation(i.position, v * kDeg - i.rotation);
        transformEntity(e, turn);
        // Written again from the typed value, so that the angle is exactly that and not the sum of
        // the old one and the turn, with its rounding.
        geomGet<InsertGeom>(e.geom).rotation = v * kDeg;
        return;
    }
    if (k == "Xscale") i.xScale = v;
    if (k == "Yscale") i.yScale = v;
    if (k == "Zscale") i.zScale = v;
}

/// The object with the field set to a checked value.
void setField(Entity& e, const std::string& k, const std::string& v) {
    // Position comes before the branches by kind, since texts, MTEXTs and inserts are all moved as
    // a whole by the difference: from 2,3 to 10,5 is a shift of 8,2.
    if (k == "Position") {
        const auto p = parsePoint(v);
        const Vec3 from = standingPoint(e);
        translateEntity(e, p->x - from.x, p->y - from.y);
        return;
    }
    if (holds<TextGeom>(e.geom)) return setText(e, k, v);
    // Other kept kinds do not get this far, as kindFields gives fields to MTEXT alone among them.
    if (holds<KeptGeom>(e.geom)) return setMtext(e, k, v);
    if (holds<InsertGeom>(e.geom)) return setInsert(e, k, *parseReal(v));
    if (auto* l = geomIf<LineGeom>(e.geom)) {
        // The typed point sets x and y, and the end is put at z 0. The centres of circles and arcs
        // below are treated alike.
        const auto p = parsePoint(v);
        (k == "Start" ? l->a : l->b) = {p->x, p->y, 0};
    } else if (auto* c = geomIf<CircleGeom>(e.geom)) {
        if (k == "Center") c->centre = {parsePoint(v)->x, parsePoint(v)->y, 0};
        if (k == "Radius") c->radius = *parseReal(v);
    } else if (auto* a = geomIf<ArcGeom>(e.geom)) {
        if (k == "Center") a->centre = {parsePoint(v)->x, parsePoint(v)->y, 0};
        if (k == "Radius") a->radius = *parseReal(v);
        if (k == "STartangle") a->startAngle = *parseReal(v) * kDeg;
        if (k == "Endangle") a->endAngle = *parseReal(v) * kDeg;
    } else if (auto* pl = geomIf<LwPolylineGeom>(e.geom)) {
        if (k == "Closed") pl->closed = matchKeyword(v, {"Yes", "No"}) == "Yes";
        if (k == "Width") {
            pl->constantWidth = *parseReal(v);
            // The vertices carry widths of their own, so they are set as well; a polyline that
            // tapered becomes evenly wide.
            for (auto& vx : pl->vertices) vx.startWidth = vx.endWidth = pl->constantWidth;
        }
    }
}

/// Asks the field's new value (the first object's as the default) and
/// gives it to every object; false when cancelled.
bool changeField(Host& h, CommandInput& in, const std::vector<std::uint64_t>& objects, const F& f) {
    Drawing& d = h.drawing();
    const Entity* first = d.findEntity(objects.front());
    // Taken once before the loop, so the default stays the same when a wrong value makes the
    // prompt come again.
    const std::string now = first ? fieldValue(*first, f) : std::string();
    for (;;) {
        const V v = in.text("Specify new " + std::string(f.keyword) + " <" + now + ">: ");
        if (v.kind == V::Cancel) return false;
        // Blanks count as Enter except for contents, where they go on to the check and are refused
        // with a message.
        if (v.kind == V::Enter || (f.kind != F::Text && trim(v.text).empty())) return true;
        const std::string error = fieldValueError(d, f, v.text);
        if (error.empty()) {
            std::vector<Entity> changed;
            // Counts objects whose geometry would no longer be finite with the new value. They are
            // left as they were while the others change.
            std::size_t refused = 0;
            for (auto x : objects)
                if (const Entity* e = d.findEntity(x)) {
                    Entity c = *e;
                    // Contents are stored with their leading and trailing spaces; other values are
                    // trimmed first, as the check did.
                    setField(c, f.keyword, f.kind == F::Text ? v.text : trim(v.text));
                    if (isFinite(c.geom))
                        changed.push_back(std::move(c));
                    else
                        ++refused;
                }
            // The changed copies go in together after the loop, so no object is replaced while the
            // others are still being worked out.
            d.replaceEntities(std::move(changed));
            sayBeyondRange(h, refused, "changed");
            return true;
        }
        h.message(error);
        if (in.lastQueued()) return false;
        h.rejectLine(v.text, std::string("a value of ") + f.keyword, "");
    }
}

int cmdProperties(Host& h, CommandInput& in) {
    // Noted before selectObjects runs, so that it tells of objects chosen before the command, not
    // of those picked at its prompt.
    const bool chosenBefore = !h.pickFirst().empty();
    auto sel = h.selectObjects(in);
    if (!sel) return RTCAN;
    if (sel->empty()) return RTNORM;
    const std::vector<std::uint64_t> objects = *sel;
    // As the panel it stands for: what was chosen stays chosen.
    struct Keep {
        // Being a local object, it restores the choice on every return below, Esc included. It
        // refers to the list of handles declared above it, which outlives it because locals are
        // destroyed in reverse order.
        Host& h;
        const std::vector<std::uint64_t>& objects;
        bool keep;
        ~Keep() {
            if (!keep) return;
            h.pickFirst() = objects;
            h.setHighlighted(objects);
        }
    } keep{h, objects, chosenBefore};
    // Objects that can no longer be found are left out. If none remain, commonFields gives nothing
    // and the message below ends the command.
    std::vector<const Entity*> chosen;
    for (auto x : objects)
        if (const Entity* e = h.drawing().findEntity(x)) chosen.push_back(e);
    std::vector<F> fields;
    for (const F& f : commonFields(chosen))
        if (f.kind != F::ReadOnly) fields.push_back(f);
    if (fields.empty()) {
        h.message(
            "The objects chosen have no property of their own in common; CHPROP changes "
            "their layer, colour and linetype.");
        return RTNORM;
    }
    std::vector<std::string> keywords;
    std::string prompt = "Enter property to change [";
    for (const F& f : fields) {
        keywords.push_back(f.keyword);
        // The keyword has been added already, so a size above 1 means it is not the first and
        // needs the slash: a circle gives [Center/Radius].
        prompt += (keywords.size() > 1 ? "/" : "") + std::string(f.keyword);
    }
    prompt += "]: ";
    for (;;) {
        const V v = in.text(prompt);
        if (v.kind == V::Cancel) return RTCAN;
        if (v.kind == V::Enter) return RTNORM;
        const std::string k = matchKeyword(trim(v.text), keywords);
        const F* f = nullptr;
        // An unmatched answer leaves k empty, which equals no keyword, so f stays null. The
        // pointer stays good because fields does not change during the loop.
        for (const F& x : fields)
            if (k == x.keyword) f = &x;
        if (f) {
            // After a change the prompt comes again, and changeField reads the first object anew,
            // so its default is then the new value.
            if (!changeField(h, in, objects, *f)) return RTCAN;
            continue;
        }
        h.message("Invalid option keyword.");
        if (in.lastQueued()) return RTCAN;
        h.rejectLine(v.text, "one of the properties or an empty line", "");
    }
}

}  // namespace

void registerPropertyEditCommand(Host& h) { h.defineCommand("-PROPERTIES", cmdProperties); }

}  // namespace host
