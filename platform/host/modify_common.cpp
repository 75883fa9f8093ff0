// What the modify commands share: picking one object, keywords, angles
// and the settings kept with the drawing.
#include <cctype>
#include <cmath>

#include "modify_commands.h"
#include "text_util.h"

namespace host {

void sayBeyondRange(Host& h, std::size_t refused, const char* verb) {
    if (!refused) return;
    h.message(std::to_string(refused) + (refused == 1 ? " object" : " objects") + " could not be " +
              verb + ": a coordinate would be beyond the drawing's range.");
}

bool editable(const Drawing& d, const Entity& e) {
    const Layer* l = d.findLayer(e.layer.str());
    return !l || (!l->locked && !l->frozen);
}

std::string matchKeyword(const std::string& text, const std::vector<std::string>& keywords) {
    const std::string t = toUpperAscii(trim(text));
    if (t.empty()) return {};
    for (const auto& k : keywords)
        if (toUpperAscii(k) == t) return k;
    for (const auto& k : keywords) {
        std::string shortForm;
        for (char c : k)
            if (std::isupper(static_cast<unsigned char>(c))) shortForm += c;
        if (shortForm == t) return k;
    }
    std::string found;
    int count = 0;
    for (const auto& k : keywords)
        if (toUpperAscii(k).rfind(t, 0) == 0) {
            found = k;
            ++count;
        }
    return count == 1 ? found : std::string();
}

std::optional<double> parseAngleDegrees(const std::string& text) { return parseReal(trim(text)); }

bool mirrorTextOn(const Drawing& d) { return drawingInt(d, "MIRRTEXT", 0) != 0; }

double drawingReal(const Drawing& d, const std::string& name, double fallback) {
    const auto v = d.headerVar(name);
    if (!v) return fallback;
    if (const double* r = std::get_if<double>(&*v)) return *r;
    if (const int* i = std::get_if<int>(&*v)) return *i;
    return fallback;
}

int drawingInt(const Drawing& d, const std::string& name, int fallback) {
    const auto v = d.headerVar(name);
    if (!v) return fallback;
    if (const int* i = std::get_if<int>(&*v)) return *i;
    if (const double* r = std::get_if<double>(&*v)) return static_cast<int>(*r);
    return fallback;
}

double pickBoxUnits(Host& h) {
    resbuf rb;
    int pixels = 3;
    if (h.getVar("PICKBOX", rb) && rb.restype == RTSHORT) pixels = rb.resval.rint;
    return std::max(1, pixels) * h.unitsPerPixel();
}

OnePick pickOne(Host& h, CommandInput& in, std::string_view prompt,
                const std::vector<std::string>& keywords) {
    using V = CommandInput::Value;
    OnePick out;
    for (;;) {
        V v = in.pointOrText(prompt, nullptr, false);
        if (v.kind == V::Cancel) {
            out.kind = OnePick::Cancel;
            return out;
        }
        if (v.kind == V::Enter) {
            out.kind = OnePick::Enter;
            return out;
        }
        if (v.kind == V::Real) {
            v.kind = V::Text;
            v.text = formatReal(v.real);
        }
        if (v.kind == V::Text) {
            const std::string k = matchKeyword(v.text, keywords);
            if (!k.empty()) {
                out.kind = OnePick::Keyword;
                out.keyword = toUpperAscii(k);
                return out;
            }
            h.message("Invalid selection: expects a point or an option.");
            if (in.lastQueued()) {
                out.kind = OnePick::Cancel;
                return out;
            }
            h.rejectLine(v.text, "an object pick (pick x,y), an option, an empty line or ESC", "");
            continue;
        }
        const ads_point p = v.point;
        const std::uint64_t handle = h.pickEntity(p, pickBoxUnits(h));
        const Entity* e = handle ? h.drawing().findEntity(handle) : nullptr;
        if (!e) {
            h.message("No object found at " + formatPoint(p) + ".");
            if (in.lastQueued()) {
                out.kind = OnePick::Cancel;
                return out;
            }
            continue;
        }
        if (!editable(h.drawing(), *e)) {
            h.message("1 was on a locked layer.");
            if (in.lastQueued()) {
                out.kind = OnePick::Cancel;
                return out;
            }
            continue;
        }
        out.kind = OnePick::Picked;
        out.handle = handle;
        out.at = {p.x, p.y, 0};
        return out;
    }
}

}  // namespace host
