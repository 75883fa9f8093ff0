// Properties: CHPROP and MATCHPROP change objects' layer, colour,
// linetype and linetype scale; LAYER's options that turn layers on and
// off, freeze, thaw, lock, unlock and rename them.
#include <cmath>
#include <sstream>

#include "acdrawing/dimension.h"
#include "achost/properties.h"
#include "modify_commands.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;

// The two special colours come back as the words the prompt itself accepts; another value reads as
// its number, so 5 shows as "5".
std::string colorText(int c) {
    if (c == kColorByLayer) return "BYLAYER";
    if (c == kColorByBlock) return "BYBLOCK";
    return std::to_string(c);
}

/// Asks a text until check(text) gives an empty error (the value kept),
/// Enter (the current value) or Esc (nullopt).
template <class Check>
std::optional<std::string> askText(Host& h, CommandInput& in, const std::string& prompt,
                                   const std::string& what, Check check, bool& cancelled) {
    for (;;) {
        const V v = in.text(prompt);
        if (v.kind == V::Cancel) {
            // Enter and Esc both give nullopt, so this flag is what tells a caller to stop the
            // command rather than keep the current value.
            cancelled = true;
            return std::nullopt;
        }
        if (v.kind == V::Enter) return std::nullopt;
        // The check sees the trimmed text and the same trimmed text is returned, so a caller can
        // parse or look it up again and count on the result that passed.
        const std::string t = trim(v.text);
        const std::string error = check(t);
        if (error.empty()) return t;
        h.message(error);
        // When lastQueued() is true a wrong answer cancels instead of asking again. Otherwise the
        // line goes to rejectLine with what was wanted, and the loop repeats the prompt.
        if (in.lastQueued()) {
            cancelled = true;
            return std::nullopt;
        }
        h.rejectLine(v.text, what, "");
    }
}

/// Each object that is still there changed by set(), in one replacement.
template <class Set>
void changeObjects(Drawing& d, const std::vector<std::uint64_t>& objects, Set set) {
    // The edits are made on copies; the drawing's own entities stay as they are until
    // replaceEntities. Handles that findEntity no longer knows are passed over without a message.
    std::vector<Entity> changed;
    for (auto x : objects)
        if (const Entity* e = d.findEntity(x)) {
            changed.push_back(*e);
            set(changed.back());
        }
    d.replaceEntities(std::move(changed));
}

// CHPROP's options: each asks its new value (the first object's as the
// default) and gives it to every object; false when cancelled.

bool changeColor(Host& h, CommandInput& in, const std::vector<std::uint64_t>& objects,
                 const Entity* firstObject) {
    bool cancelled = false;
    const auto t = askText(
        h, in, "Enter new color [Truecolor/COlorbook] <" + colorText(firstObject->color) + ">: ",
        "a colour: 1 to 255, a name, BYLAYER or BYBLOCK",
        [&](const std::string& s) { return chpropValueError(h.drawing(), "C", s); }, cancelled);
    if (cancelled) return false;
    if (t) {
        // The check had parseColor give a value from 0 to 256 for this same text, so the optional
        // holds one here and the cast to 16 bits loses nothing.
        const int c = *parseColor(*t);
        changeObjects(h.drawing(), objects,
                      [&](Entity& e) { e.color = static_cast<std::int16_t>(c); });
    }
    // Enter ends here too: nothing was changed, but the command goes on with its next prompt. The
    // other three options work the same way.
    return true;
}

bool changeLayer(Host& h, CommandInput& in, const std::vector<std::uint64_t>& objects,
                 const Entity* firstObject) {
    Drawing& d = h.drawing();
    bool cancelled = false;
    const auto t = askText(
        h, in, "Enter new layer name <" + firstObject->layer.str() + ">: ", "a layer name",
        [&](const std::string& s) { return chpropValueError(d, "LA", s); }, cancelled);
    if (cancelled) return false;
    if (t) {
        // The objects get the name as the layer itself spells it, not as it was typed. The check
        // found this layer, so the pointer is not null.
        const Name layer(d.findLayer(*t)->name);
        changeObjects(d, objects, [&](Entity& e) { e.layer = layer; });
    }
    return true;
}

bool changeLinetype(Host& h, CommandInput& in, const std::vector<std::uint64_t>& objects,
                    const Entity* firstObject) {
    Drawing& d = h.drawing();
    bool cancelled = false;
    const auto t = askText(
        h, in, "Enter new linetype name <" + firstObject->linetype.str() + ">: ",
        "a loaded linetype's name",
        [&](const std::string& s) { return chpropValueError(d, "LT", s); }, cancelled);
    if (cancelled) return false;
    if (t) {
        // As with layers, the name comes from the linetype that was found, so the typed spelling
        // does not reach the objects.
        const Name lt(d.findLinetype(*t)->name);
        changeObjects(d, objects, [&](Entity& e) { e.linetype = lt; });
    }
    return true;
}

bool changeLinetypeScale(Host& h, CommandInput& in, const std::vector<std::uint64_t>& objects,
                         const Entity* firstObject) {
    bool cancelled = false;
    const auto t = askText(
        h, in, "Specify new linetype scale <" + formatReal(firstObject->linetypeScale()) + ">: ",
        "a positive number",
        [&](const std::string& s) { return chpropValueError(h.drawing(), "S", s); }, cancelled);
    if (cancelled) return false;
    if (t) {
        // The check let through finite numbers above zero, so neither zero nor a negative scale
        // reaches setLinetypeScale.
        const double s = *parseReal(*t);
        changeObjects(h.drawing(), objects, [&](Entity& e) { e.setLinetypeScale(s); });
    }
    return true;
}

int cmdChprop(Host& h, CommandInput& in) {
    auto sel = h.selectObjects(in);
    if (!sel) return RTCAN;
    // An empty selection ends the command here, which is what allows objects.front() below.
    if (sel->empty()) return RTNORM;
    Drawing& d = h.drawing();
    // The command holds handles, not pointers, because every option replaces the entities and each
    // round has to find them afresh.
    const std::vector<std::uint64_t> objects = *sel;
    // Only this object supplies the defaults in the prompts. Where the others differ from it,
    // pressing Enter leaves them different, since nothing is written.
    const Entity* firstObject = d.findEntity(objects.front());
    for (;;) {
        const V v = in.text("Enter property to change [Color/LAyer/LType/ltScale]: ");
        if (v.kind == V::Cancel) return RTCAN;
        if (v.kind == V::Enter) return RTNORM;
        const std::string k = matchKeyword(v.text, {"Color", "LAyer", "LType", "ltScale"});
        if (k == "Color") {
            if (!changeColor(h, in, objects, firstObject)) return RTCAN;
        } else if (k == "LAyer") {
            if (!changeLayer(h, in, objects, firstObject)) return RTCAN;
        } else if (k == "LType") {
            if (!changeLinetype(h, in, objects, firstObject)) return RTCAN;
        } else if (k == "ltScale") {
            if (!changeLinetypeScale(h, in, objects, firstObject)) return RTCAN;
        } else {
            h.message("Invalid option keyword.");
            if (in.lastQueued()) return RTCAN;
            h.rejectLine(v.text, "Color, LAyer, LType, ltScale or an empty line", "");
        }
        // The pointer is fetched again rather than kept across replaceEntities, and the next
        // prompt then shows the value just given as its default.
        firstObject = d.findEntity(objects.front());
    }
}

// MATCHPROP's settings: which properties go from the source to each
// destination (kept for the session).
enum MatchSetting : unsigned {
    // Each setting has its own bit, so a set of them fits in one unsigned: colour and layer
    // together are 1 + 2 = 3.
    kMatchColor = 1,
    kMatchLayer = 2,
    kMatchLtype = 4,
    kMatchLtscale = 8,
    kMatchLineweight = 16,
    kMatchText = 32,
    kMatchDim = 64,
};
// One row ties a bit to its two spellings. The keyword must be what matchKeyword returns, as
// matchSettings compares the two for equality.
struct MatchOption {
    MatchSetting bit;
    const char* keyword;  // at the toggle prompt
    const char* name;     // in the list of active settings
};
// The order here is the order in which the active settings are listed. The prompt in matchSettings
// spells the keywords out by hand, so a new row needs a change there as well.
constexpr MatchOption kMatchOptions[] = {
    {kMatchColor, "Color", "Color"},
    {kMatchLayer, "LAyer", "Layer"},
    {kMatchLtype, "LType", "Ltype"},
    {kMatchLtscale, "ltScale", "Ltscale"},
    {kMatchLineweight, "LWeight", "Lineweight"},
    {kMatchText, "Text", "Text"},
    {kMatchDim, "Dim", "Dim"},
};

// For settings of 3 the names added are Color and Layer. Each brings its own space in front, so
// with no setting on the line is just the heading.
std::string activeSettings(unsigned on) {
    std::string s = "Current active settings: ";
    for (const auto& o : kMatchOptions)
        if (on & o.bit) s += std::string(" ") + o.name;
    return s;
}

/// The source's properties the settings name given to the destination:
/// layer, colour, linetype, linetype scale, lineweight; between texts
/// their height and style, between dimensions their style.
void matchProperties(Drawing& d, unsigned on, const Entity& source, Entity& dest) {
    if (on & kMatchLayer) dest.layer = source.layer;
    if (on & kMatchColor) {
        // The true colour goes along with the colour number; otherwise the destination would keep
        // its own beside the source's number.
        dest.color = source.color;
        dest.trueColor = source.trueColor;
    }
    if (on & kMatchLtype) dest.linetype = source.linetype;
    if (on & kMatchLtscale) dest.setLinetypeScale(source.linetypeScale());
    if (on & kMatchLineweight) dest.lineweight = source.lineweight;
    // Height and style pass only when both objects hold a TextGeom. An MTEXT is a KeptGeom, so it
    // neither gives nor takes them here.
    const auto* from = geomIf<TextGeom>(source.geom);
    if (auto* to = geomIf<TextGeom>(dest.geom); from && to && (on & kMatchText)) {
        to->height = from->height;
        to->style = from->style;
    }
    const auto* kFrom = geomIf<KeptGeom>(source.geom);
    auto* kTo = geomIf<KeptGeom>(dest.geom);
    if (kFrom && kTo && kFrom->kind == "DIMENSION" && kTo->kind == "DIMENSION" &&
        (on & kMatchDim)) {
        // Code 3 holds the dimension style's name. The pointer is null when the source has no such
        // pair, and the destination then keeps its style.
        const std::string* style = kFrom->find(3);
        // The whole list is copied so that the old pairs can be put back if the dimension cannot
        // be drawn again with the new style.
        const std::vector<DxfPair> before = kTo->pairs;
        for (auto& p : kTo->pairs) {
            // The dimension's own pairs end at the first code 0. A code 3 behind it belongs to
            // another piece and must not be overwritten.
            if (p.code == 0) break;
            if (p.code == 3 && style) p.value = *style;
        }
        // A dimension this host cannot draw again keeps its style.
        if (!regenerateDimension(d, dest, false)) geomGet<KeptGeom>(dest.geom).pairs = before;
    }
}

/// The toggle prompt until Enter: each keyword turns its setting over.
/// False when cancelled.
bool matchSettings(Host& h, CommandInput& in) {
    // This is a reference into the Host, so each toggle takes effect at once; cancelling later
    // does not undo the ones already made.
    unsigned& on = h.matchPropSettings();
    std::vector<std::string> keywords;
    for (const auto& o : kMatchOptions) keywords.push_back(o.keyword);
    for (;;) {
        h.message(activeSettings(on));
        // Rebuilt on every round, because each keyword is offered together with its state at that
        // moment.
        std::vector<std::pair<std::string, bool>> toggles;
        for (const auto& o : kMatchOptions) toggles.emplace_back(o.keyword, (on & o.bit) != 0);
        if (!in.hasQueued()) h.expectToggles(std::move(toggles));
        const V v = in.text(
            "Enter property settings to toggle [Color/LAyer/LType/ltScale/LWeight/Text/Dim] "
            "<done>: ");
        if (v.kind == V::Cancel) return false;
        // A line of nothing but spaces counts as Enter and ends the toggling.
        if (v.kind == V::Enter || trim(v.text).empty()) return true;
        const std::string k = matchKeyword(trim(v.text), keywords);
        // XOR turns one bit over and leaves the rest: with settings of 3, Color gives 3 ^ 1 = 2,
        // so only the layer stays on. An unmatched answer is empty and equals no keyword, so
        // nothing changes.
        for (const auto& o : kMatchOptions)
            if (k == o.keyword) on ^= o.bit;
        if (!k.empty()) continue;
        h.message("Invalid option keyword.");
        if (in.lastQueued()) return false;
        h.rejectLine(v.text, "one of the settings or an empty line", "");
    }
}

int cmdMatchprop(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    const OnePick src = pickOne(h, in, "Select source object: ");
    if (src.kind == OnePick::Cancel) return RTCAN;
    if (src.kind != OnePick::Picked) return RTNORM;
    // The source is copied by value, so the replacements below cannot alter it or leave it
    // dangling, even when the source itself is picked as a destination.
    const Entity source = *d.findEntity(src.handle);
    h.message(activeSettings(h.matchPropSettings()));
    for (;;) {
        const OnePick dst =
            pickOne(h, in, "Select destination object(s) or [Settings]: ", {"Settings"});
        if (dst.kind == OnePick::Cancel) return RTCAN;
        if (dst.kind == OnePick::Enter) return RTNORM;
        if (dst.kind == OnePick::Keyword) {
            // Cancelling at the toggle prompt ends the whole command; Enter there returns to
            // picking destinations with the new settings.
            if (!matchSettings(h, in)) return RTCAN;
            continue;
        }
        Entity e = *d.findEntity(dst.handle);
        // The settings are read anew for each pick, so a toggle made between two picks counts for
        // the later one and leaves earlier destinations as they are.
        matchProperties(d, h.matchPropSettings(), source, e);
        d.replaceEntity(std::move(e));
    }
}

/// The layers a name list names: names between commas, "*" for all.
std::vector<Layer*> namedLayers(Host& h, const std::string& list, bool& failed) {
    Drawing& d = h.drawing();
    std::vector<Layer*> out;
    std::stringstream ss(list);
    std::string part;
    // Empty parts are skipped, so "A, ,B" names two layers. Layers can appear twice, as in "*,A";
    // that does no harm in layerOption, where setting the same state again changes nothing.
    while (std::getline(ss, part, ',')) {
        part = trim(part);
        if (part.empty()) continue;
        if (part == "*") {
            for (const auto& l : d.layers()) out.push_back(d.findLayer(l.name));
            continue;
        }
        if (Layer* l = d.findLayer(part))
            out.push_back(l);
        else {
            // An unknown name is reported and flagged, but the layers that were found are still
            // returned and still changed.
            h.message("No matching layer names found: \"" + part + "\".");
            failed = true;
        }
    }
    return out;
}

}  // namespace

// An empty result means the value is accepted. The property is "C", "LA" or "LT"; whatever else is
// passed is checked as a linetype scale, which is how "S" gets its rule.
std::string chpropValueError(const Drawing& d, const std::string& property, const std::string& s) {
    if (property == "C") {
        // Text that gives no colour and numbers outside the range get the same message. The ends
        // count as inside: a parsed 0 or 256 passes, 257 does not.
        const auto c = parseColor(s);
        return c && *c >= 0 && *c <= 256 ? std::string() : "Invalid color \"" + s + "\".";
    }
    if (property == "LA")
        return d.findLayer(s) ? std::string() : "Cannot find layer \"" + s + "\".";
    if (property == "LT")
        return d.findLinetype(s)
                   ? std::string()
                   : "Linetype \"" + s + "\" not found.  Use LINETYPE command to load it.";
    // Zero, negative numbers, infinities and not-a-number are all refused, as is text that is no
    // number.
    const auto r = parseReal(s);
    return r && std::isfinite(*r) && *r > 0 ? std::string()
                                            : std::string("Requires a positive number.");
}

// False means only that the word is none of these options. Once one is recognised the result is
// true, and the two flags tell whether something failed or was cancelled. The flags are set here
// but not cleared, so the caller has to start them at false.
bool layerOption(Host& h, CommandInput& in, const std::string& o, bool& failed, bool& cancelled) {
    Drawing& d = h.drawing();
    struct Option {
        const char* shortName;
        const char* name;
        const char* prompt;
    };
    // The words are compared exactly, so the option has to arrive in capitals: "LO" and "LOCK"
    // match, "lock" does not.
    static const Option kOptions[] = {
        {"ON", "ON", "Enter name list of layer(s) to turn On: "},
        {"OFF", "OFF", "Enter name list of layer(s) to turn off: "},
        {"F", "FREEZE", "Enter name list of layer(s) to freeze: "},
        {"T", "THAW", "Enter name list of layer(s) to thaw: "},
        {"LO", "LOCK", "Enter name list of layer(s) to lock: "},
        {"U", "UNLOCK", "Enter name list of layer(s) to unlock: "},
        {"R", "RENAME", "Enter old layer name: "},
    };
    const Option* opt = nullptr;
    for (const auto& k : kOptions)
        if (o == k.shortName || o == k.name) opt = &k;
    if (!opt) return false;
    const V names = in.text(opt->prompt);
    if (names.kind == V::Cancel) {
        cancelled = true;
        return true;
    }
    // Enter at the name list counts as handled: no layer is touched and neither flag is set.
    if (names.kind != V::Text) return true;
    const std::string which = opt->name;
    // RENAME takes the whole answer as one name. It does not go through namedLayers, so commas do
    // not split it and "*" does not stand for every layer.
    if (which == "RENAME") {
        const std::string from = trim(names.text);
        const V to = in.text("Enter new layer name: ");
        if (to.kind == V::Cancel) {
            cancelled = true;
            return true;
        }
        if (to.kind != V::Text) return true;
        // The refused characters include the comma and the asterisk, which namedLayers reads as a
        // separator and as the sign for all layers. A name holding a comma could not be given in
        // such a list.
        const std::string newName = trim(to.text);
        // The checks run in order and the first that fails gives the message. renameLayer comes
        // last, so its false can be read as the new name being taken.
        if (!d.findLayer(from)) {
            h.message("Cannot find layer \"" + from + "\".");
            failed = true;
        } else if (equalsNoCase(from, "0")) {
            h.message("Layer 0 cannot be renamed.");
            failed = true;
        } else if (newName.empty() ||
                   newName.find_first_of("<>/\\\":;?*|,=`") != std::string::npos) {
            h.message("Invalid layer name \"" + newName + "\".");
            failed = true;
        } else if (const auto tooLong = tooLongForFile("The layer name", newName)) {
            h.message(*tooLong + " The layer keeps its name.");
            failed = true;
        } else if (!d.renameLayer(from, newName)) {
            h.message("Layer \"" + newName + "\" already exists.");
            failed = true;
        }
        return true;
    }
    for (Layer* l : namedLayers(h, names.text, failed)) {
        // The change is made on a copy that reaches the drawing through setLayer at the end of the
        // round, so leaving the round early changes nothing.
        Layer c = *l;
        const bool current = equalsNoCase(c.name, d.currentLayer());
        if (which == "ON") {
            // The sign of the colour says whether the layer is on: negative is off. The number
            // itself survives, so a layer of colour 7 goes to -7 and comes back as 7.
            c.color = std::abs(c.color);
        } else if (which == "OFF") {
            // Taking abs first keeps a layer that is already off as it is: -7 stays -7 instead of
            // turning on again.
            c.color = -std::abs(c.color);
        } else if (which == "FREEZE") {
            if (current) {
                h.message("Cannot freeze layer \"" + c.name + "\".  It is the CURRENT layer.");
                failed = true;
                // Only the current layer is passed over; the rest of the list is still frozen,
                // though the failure is flagged.
                continue;
            }
            c.frozen = true;
        } else if (which == "THAW") {
            c.frozen = false;
        } else if (which == "LOCK") {
            c.locked = true;
        } else {
            // UNLOCK is the one name left at this point, as RENAME returned above. A new row in
            // kOptions without its own branch would end up here and unlock layers.
            c.locked = false;
        }
        d.setLayer(c);
    }
    return true;
}

// One call here also brings in the purge command and -PROPERTIES, which have their own registering
// functions.
void registerPropertyCommands(Host& h) {
    h.defineCommand("CHPROP", cmdChprop);
    h.defineCommand("MATCHPROP", cmdMatchprop);
    registerPurgeCommand(h);
    registerPropertyEditCommand(h);
}

}  // namespace host
