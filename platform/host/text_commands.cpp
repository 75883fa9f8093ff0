// TEXT with its justifications and styles, MTEXT, STYLE and DDEDIT.
#include <cmath>
#include <numbers>

#include "acad/win32.h"
#include "acdrawing/dimension.h"
#include "achost/host.h"
#include "annotation_commands.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;
// Runs the annotation commands as question-and-answer dialogues over CommandInput. TEXT fills a
// TextGeom, MTEXT a KeptGeom made of DXF pairs and STYLE a kept record, and each is stored once
// the answers are complete; DDEDIT swaps an entity for a changed copy. The commands share
// TEXTSTYLE and TEXTSIZE in the drawing's header, so what one sets is the next one's default, and
// some options set them at once, before the command is finished. Helpers hand the way a command
// ends up to their caller: RTCAN for a cancel, RTERROR for a refusal, RTNORM otherwise.
constexpr double kDeg = std::numbers::pi / 180.0;

Vec3 toVec(const ads_point& p) { return {p.x, p.y, p.z}; }

// Takes over the geometry and adds it only when its numbers are finite. On false the message has
// been given already, so callers just return RTERROR.
bool addMade(Host& h, Geometry g) {
    if (!isFinite(g)) {
        h.message("Too far out: a number of the result is not finite. Nothing was drawn.");
        return false;
    }
    h.drawing().addEntity(std::move(g));
    return true;
}

// ----------------------------------------------------------- text styles

}  // namespace

// May return null for Standard, which counts as existing without a record. Code that has checked a
// name with textStyleExists must still allow for null here.
const KeptRecord* findTextStyle(const Drawing& d, const std::string& name) {
    return d.findKeptRecord("STYLE", name);
}

bool textStyleExists(const Drawing& d, const std::string& name) {
    return equalsNoCase(name, "Standard") || findTextStyle(d, name);
}

namespace {

// Reads the first pair with this code as a number. A null record, a missing pair, text that does
// not start with a number, or an infinite value all give the fallback, so callers can pass the
// result of findTextStyle unchecked.
double recordReal(const KeptRecord* r, int code, double fallback) {
    if (!r) return fallback;
    for (const auto& p : r->pairs)
        if (p.code == code) {
            char* end = nullptr;
            const double v = std::strtod(p.value.c_str(), &end);
            return end != p.value.c_str() && std::isfinite(v) ? v : fallback;
        }
    return fallback;
}

}  // namespace

// The header may name a style the drawing does not hold, or hold another type of value. Both give
// Standard, so the result is a name textStyleExists accepts.
std::string textStyleName(const Drawing& d) {
    if (auto v = d.headerVar("TEXTSTYLE"); v && std::holds_alternative<std::string>(*v))
        if (textStyleExists(d, std::get<std::string>(*v))) return std::get<std::string>(*v);
    return "Standard";
}

namespace {

double textSize(const Drawing& d) {
    // A stored height of zero or less is passed over, so the result is positive; askLineSpacing
    // divides by a height that starts from it.
    if (auto v = d.headerVar("TEXTSIZE"); v && std::holds_alternative<double>(*v))
        if (std::get<double>(*v) > 0) return std::get<double>(*v);
    return 2.5;
}

/// Asks for a text style by name (Enter keeps the current one, ? lists
/// them); the name, or nullopt when cancelled.
std::optional<std::string> askStyle(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    for (;;) {
        V v = in.text("Enter style name or [?] <" + textStyleName(d) + ">: ");
        if (v.kind == V::Cancel) return std::nullopt;
        if (v.text.empty()) return textStyleName(d);
        if (v.text == "?") {
            h.message("Text styles:");
            h.message("  Standard");
            // Standard was printed above whether or not it has a record, so its record is skipped
            // here to keep it from being listed twice. Records without a name are left out.
            for (const auto& r : d.keptRecords())
                if (r.table == "STYLE" && !equalsNoCase(r.name, "Standard") && !r.name.empty())
                    h.message("  " + r.name);
            continue;
        }
        if (!textStyleExists(d, v.text)) {
            h.message("Cannot find text style \"" + v.text + "\".");
            continue;
        }
        const KeptRecord* r = findTextStyle(d, v.text);
        // The record's spelling replaces the typed one. There is no record only when the name was
        // Standard, as others were turned away above.
        return r ? r->name : std::string("Standard");
    }
}

/// STYLE's name (the style's own spelling when it exists) and the fonts it
/// has; RTNORM, RTCAN, or RTERROR for a name no style can have.
int askStyleName(Host& h, CommandInput& in, std::string& styleName, const KeptRecord*& old,
                 std::string& font, std::string& bigFont) {
    Drawing& d = h.drawing();
    V name = in.text("Enter name of text style or [?] <" + textStyleName(d) + ">: ");
    if (name.kind == V::Cancel) return RTCAN;
    styleName = name.text.empty() ? textStyleName(d) : name.text;
    // These characters cannot stand in a style name, so the command ends before anything is
    // stored.
    if (styleName.find_first_of("<>/\\\":;?*|,=`") != std::string::npos) {
        h.message("Invalid text style name \"" + styleName + "\".");
        return RTERROR;
    }
    if (const auto tooLong = tooLongForFile("The text style name", styleName)) {
        h.message(*tooLong);
        return RTERROR;
    }
    // The record belongs to the drawing. cmdStyle takes its defaults from it and is done with it
    // before it calls setKeptRecord.
    old = findTextStyle(d, styleName);
    if (old) {
        // Groups 3 and 4 are the font and big font. When the style has neither, the values the
        // caller put in stay as the defaults.
        for (const auto& p : old->pairs) {
            if (p.code == 3) font = p.value;
            if (p.code == 4) bigFont = p.value;
        }
        styleName = old->name;
    } else if (equalsNoCase(styleName, "Standard")) {
        styleName = "Standard";  // the drawing's own, with its default fonts
    } else {
        h.message("New style " + styleName + ".");
    }
    return RTNORM;
}

/// STYLE's font; RTNORM, RTCAN, or RTERROR for a name no file can hold.
int askStyleFont(Host& h, CommandInput& in, std::string& font, std::string& bigFont) {
    V f = in.text("Specify full font name or font filename (TTF or SHX) <" + font + ">: ");
    if (f.kind == V::Cancel) return RTCAN;
    if (const auto tooLong = tooLongForFile("The font name", f.text)) {
        h.message(*tooLong);
        return RTERROR;
    }
    // Enter keeps both fonts as they were.
    if (!f.text.empty()) {
        font = f.text;
        // A TrueType font carries its own CJK characters: no big font.
        const std::string up = toUpperAscii(font);
        // The ending is compared in capitals, so "simsun.ttc" clears the big font while "txt.shx"
        // leaves it. The length test wants at least one character before the ending.
        if (up.size() > 4 && (up.ends_with(".TTF") || up.ends_with(".TTC") || up.ends_with(".OTF")))
            bigFont.clear();
    }
    return RTNORM;
}

/// STYLE's height, width factor and obliquing angle; RTNORM or RTCAN.
int askStyleShape(Host& h, CommandInput& in, const KeptRecord* old, double& height, double& width,
                  double& oblique) {
    // Asks for one number until it fits. An answer that is not a number, such as Enter, keeps the
    // current value; only a cancel gives RTCAN.
    auto ask = [&](const std::string& prompt, double current, bool positive, double& out) -> int {
        for (;;) {
            V v = in.real(prompt + " <" + formatReal(current) + ">: ");
            if (v.kind == V::Cancel) return RTCAN;
            if (v.kind != V::Real) {
                out = current;
                return RTNORM;
            }
            if (std::isfinite(v.real) && (positive ? v.real > 0 : v.real >= 0)) {
                out = v.real;
                return RTNORM;
            }
            h.message(positive ? "Requires a positive number."
                               : "Requires a number of zero or more.");
        }
    };
    // Height 0 is allowed and means the style fixes none: sizeText then asks for it with each
    // text. The width factor multiplies, so it must be above zero. Without an old record the
    // defaults are 0 and 1.
    if (ask("Specify height of text", recordReal(old, 40, 0), false, height) == RTCAN) return RTCAN;
    if (ask("Specify width factor", recordReal(old, 41, 1), true, width) == RTCAN) return RTCAN;
    for (;;) {
        V v = in.real("Specify obliquing angle <" + formatReal(recordReal(old, 50, 0)) + ">: ");
        if (v.kind == V::Cancel) return RTCAN;
        if (v.kind != V::Real) {
            oblique = recordReal(old, 50, 0);
            return RTNORM;
        }
        // Both limits are allowed. The angle stays in degrees, as group 50 of the record holds it.
        if (std::isfinite(v.real) && std::fabs(v.real) <= 85) {
            oblique = v.real;
            return RTNORM;
        }
        h.message("Requires an angle between -85 and 85.");
    }
}

// STYLE: a text style's name, font, height, width factor and obliquing
// angle; it becomes the current style.
int cmdStyle(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    std::string styleName, font = "txt", bigFont = "gbcbig.shx";
    const KeptRecord* old = nullptr;
    // All questions come before the first change, so a cancel or a refusal at any of them leaves
    // the style and TEXTSTYLE as they were.
    if (const int r = askStyleName(h, in, styleName, old, font, bigFont); r != RTNORM) return r;
    if (const int r = askStyleFont(h, in, font, bigFont); r != RTNORM) return r;
    double height = 0, width = 1, oblique = 0;
    if (askStyleShape(h, in, old, height, width, oblique) == RTCAN) return RTCAN;
    KeptRecord r;
    r.table = "STYLE";
    r.name = styleName;
    // Group 42 is the last height used. It takes the fixed height, or the current text size when
    // that is 0: height 0 with a text size of 2.5 gives 40 = 0 and 42 = 2.5.
    r.pairs = {{2, styleName},
               {70, "0"},
               {40, dxfNumber(height)},
               {41, dxfNumber(width)},
               {50, dxfNumber(oblique)},
               {71, "0"},
               {42, dxfNumber(height > 0 ? height : textSize(d))},
               {3, font},
               {4, bigFont}};
    d.setKeptRecord(std::move(r));
    d.setHeaderVar("TEXTSTYLE", styleName);
    h.message("\"" + styleName + "\" is now the current text style.");
    return RTNORM;
}

// ------------------------------------------------------------------ TEXT

struct Justification {
    const char* keyword;
    // The alignment numbers DXF gives a text: h is 0 left, 1 centre, 2 right, 3 aligned, 4 middle,
    // 5 fit; v is 0 baseline, 1 bottom, 2 middle, 3 top.
    int h, v;
    const char* prompt;
};
// justificationIndex returns a row number of this table, so both lists must keep the same order:
// "TL" is index 5 and has to find the sixth row.
constexpr Justification kJustifications[] = {
    {"Align", 3, 0, "Specify first endpoint of text baseline: "},
    {"Fit", 5, 0, "Specify first endpoint of text baseline: "},
    {"Center", 1, 0, "Specify center point of text: "},
    {"Middle", 4, 0, "Specify middle point of text: "},
    {"Right", 2, 0, "Specify right endpoint of text baseline: "},
    {"TL", 0, 3, "Specify top-left point of text: "},
    {"TC", 1, 3, "Specify top-center point of text: "},
    {"TR", 2, 3, "Specify top-right point of text: "},
    {"ML", 0, 2, "Specify middle-left point of text: "},
    {"MC", 1, 2, "Specify middle point of text: "},
    {"MR", 2, 2, "Specify middle-right point of text: "},
    {"BL", 0, 1, "Specify bottom-left point of text: "},
    {"BC", 1, 1, "Specify bottom-center point of text: "},
    {"BR", 2, 1, "Specify bottom-right point of text: "},
};

int justificationIndex(const std::string& typed) {
    return keywordIndex(typed, {"Align", "Fit", "Center", "Middle", "Right", "TL", "TC", "TR", "ML",
                                "MC", "MR", "BL", "BC", "BR"});
}

/// The justification typed at its own prompt; -1 when the command ends
/// (`rc` says how).
int askJustification(Host& h, CommandInput& in, int& rc) {
    for (;;) {
        V o =
            in.text("Enter an option [Align/Fit/Center/Middle/Right/TL/TC/TR/ML/MC/MR/BL/BC/BR]: ");
        if (o.kind == V::Cancel) {
            rc = RTCAN;
            return -1;
        }
        const int j = justificationIndex(o.text);
        if (j >= 0) return j;
        // refuseWord gives the message and decides whether the command ends; on false the prompt
        // is shown again.
        if (refuseWord(h, in, o.text, "a justification (A, F, C, M, R, TL ... BR)",
                       "Invalid option keyword.")) {
            rc = RTERROR;
            return -1;
        }
    }
}

/// The point (or, aligned and fit, the two ends of the baseline) of
/// justification `j`. False when the command ends (`rc` says how).
bool placeByJustification(CommandInput& in, int j, TextGeom& g, bool& twoPoints, int& rc) {
    // j must come from justificationIndex and not be negative, since it picks the row without a
    // check.
    const Justification& jj = kJustifications[static_cast<std::size_t>(j)];
    V at = in.point(jj.prompt);
    if (at.kind != V::Point) {
        // Enter in place of a point ends the command quietly with RTNORM; nothing is drawn in
        // either case.
        rc = at.kind == V::Cancel ? RTCAN : RTNORM;
        return false;
    }
    g.hAlign = jj.h;
    g.vAlign = jj.v;
    // 3 and 5 are Align and Fit, the two that need both ends of the baseline. Their direction
    // gives the rotation, so sizeText does not ask for one.
    if (jj.h == 3 || jj.h == 5) {
        V b = in.point("Specify second endpoint of text baseline: ", &at.point);
        if (b.kind != V::Point) {
            rc = b.kind == V::Cancel ? RTCAN : RTNORM;
            return false;
        }
        twoPoints = true;
        g.position = toVec(at.point);
        const Vec3 second = toVec(b.point);
        g.alignPoint = second;
        // The angle is in radians: ends at (0,0) and (10,10) give pi/4. Two ends on the same spot
        // give 0.
        g.rotation = std::atan2(second.y - g.position.y, second.x - g.position.x);
    } else {
        g.position = toVec(at.point);
        // One point serves as both position and alignment point; the text's left end is not worked
        // out here.
        g.alignPoint = g.position;
    }
    return true;
}

/// Where the text goes: its start point, or a justification and its
/// point; Style changes the text's style on the way. False when the
/// command ends (`rc` says how).
bool placeText(Host& h, CommandInput& in, TextGeom& g, bool& twoPoints, int& rc) {
    Drawing& d = h.drawing();
    for (;;) {
        V p = in.pointOrText("Specify start point of text or [Justify/Style]: ");
        if (p.kind == V::Cancel || p.kind == V::Enter) {
            rc = p.kind == V::Cancel ? RTCAN : RTNORM;
            return false;
        }
        if (p.kind == V::Point) {
            // A plain start point leaves the alignment as TextGeom has it.
            g.position = toVec(p.point);
            return true;
        }
        int k = keywordIndex(p.text, {"Justify", "Style"});
        int j = -1;
        if (k < 0) {
            j = justificationIndex(p.text);  // a justification typed straight away
            // Without Justify first, a justification needs two characters: "TL" or "Center" is
            // taken, but "C" alone is refused. Single letters work at askJustification's own
            // prompt.
            if (j < 0 || toUpperAscii(p.text).size() < 2) {
                if (refuseWord(h, in, p.text, "a point (x,y), J, S, an empty line or ESC",
                               "Invalid point.")) {
                    rc = RTERROR;
                    return false;
                }
                continue;
            }
        }
        if (k == 1) {
            auto s = askStyle(h, in);
            if (!s) {
                rc = RTCAN;
                return false;
            }
            // The header changes at once, so the new style stays current even if the text is
            // cancelled later. The loop then asks for the point again.
            d.setHeaderVar("TEXTSTYLE", *s);
            g.style = *s;
            continue;
        }
        // j is already set when a justification was typed directly. A negative j after this means
        // the command ends, and askJustification has set rc.
        if (j < 0) j = askJustification(h, in, rc);
        if (j < 0) return false;
        return placeByJustification(in, j, g, twoPoints, rc);
    }
}

/// The text's height (the style's, or asked unless aligned between two
/// points) and rotation (asked unless two points gave it). False when
/// cancelled. typed: the height was asked for (TEXTSIZE then takes it once
/// the text is made).
bool sizeText(Drawing& d, CommandInput& in, TextGeom& g, bool twoPoints, bool& typed) {
    // A style with a fixed height decides it, and the height is then not asked for.
    const double styleHeight = recordReal(findTextStyle(d, g.style), 40, 0);
    if (styleHeight > 0) {
        g.height = styleHeight;
    } else if (!(twoPoints && g.hAlign == 3)) {
        // Fit still asks for a height; only Align goes without. Enter, zero, a negative or an
        // infinite number all give the current text size.
        V ht = in.real("Specify height <" + formatReal(textSize(d)) + ">: ");
        if (ht.kind == V::Cancel) return false;
        g.height =
            ht.kind == V::Real && ht.real > 0 && std::isfinite(ht.real) ? ht.real : textSize(d);
        typed = true;
    } else {
        g.height = textSize(d);
    }
    if (!twoPoints) {
        V rot = in.real("Specify rotation angle of text <0>: ");
        if (rot.kind == V::Cancel) return false;
        // Typed in degrees, kept in radians: 90 becomes about 1.571. With two points this is
        // skipped, so the angle from placeByJustification stands.
        g.rotation = rot.kind == V::Real ? rot.real * kDeg : 0.0;
    }
    return true;
}

// TEXT (DTEXT): the start point or a justification's point, the height
// (unless the style has one), the rotation and the text. Height and style
// offered are the last used.
int cmdText(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    // The status line is shown only when no input is waiting in the queue.
    if (!in.hasQueued())
        h.message("Current text style:  \"" + textStyleName(d) +
                  "\"  Text height:  " + formatReal(textSize(d)));
    TextGeom g;
    g.style = textStyleName(d);
    bool twoPoints = false;
    int rc = RTNORM;
    if (!placeText(h, in, g, twoPoints, rc)) return rc;
    bool typedHeight = false;
    if (!sizeText(d, in, g, twoPoints, typedHeight)) return RTCAN;
    // The style is looked up only now because the Style option in placeText may have changed it.
    // This must also come before the name is cleared below, or the width factor and obliquing
    // angle would not be found.
    const KeptRecord* style = findTextStyle(d, g.style);
    g.widthFactor = recordReal(style, 41, 1.0);
    g.oblique = recordReal(style, 50, 0.0);
    if (equalsNoCase(g.style, "Standard")) g.style.clear();
    V t = in.text("Enter text: ");
    const auto tooLong = tooLongForFile("The text", t.text);
    // Stands before the cancel test on purpose of order: a height given at its prompt becomes
    // TEXTSIZE even when the text itself is cancelled, but not when the text is too long.
    if (typedHeight && !tooLong) d.setHeaderVar("TEXTSIZE", g.height);
    if (t.kind == V::Cancel) return RTCAN;
    if (tooLong) {
        h.message(*tooLong + " Nothing was drawn.");
        return RTERROR;
    }
    g.text = t.text;
    if (!addMade(h, std::move(g))) return RTERROR;
    return RTNORM;
}

// ----------------------------------------------------------------- MTEXT

/// Where the attachment point stands in the rectangle between two corners.
Vec3 attachmentPoint(const Vec3& a, const Vec3& b, int attach) {
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // attach counts 1 to 9 along the rows from the top left. For 6 the column is 2 and the row 1:
    // in a rectangle from (0,0) to (10,4) that is (10,2), the middle of the right edge. The
    // corners may come in any order, as they are sorted first.
    const int col = (attach - 1) % 3, row = (attach - 1) / 3;
    return {x0 + (x1 - x0) * col / 2, y1 - (y1 - y0) * row / 2, 0};
}

}  // namespace

KeptGeom mtextGeom(const Vec3& at, double height, double width, int attach, double rotation,
                   double spacing, const std::string& style, const std::string& text,
                   int spacingStyle) {
    // Builds the pairs of a multiline text. The rotation comes in radians and the spacing as a
    // factor; neither is checked here, so the callers keep them in range.
    KeptGeom g;
    g.kind = "MTEXT";
    auto& ps = g.pairs;
    ps.push_back({100, "AcDbMText"});
    ps.push_back({10, dxfNumber(at.x)});
    ps.push_back({20, dxfNumber(at.y)});
    ps.push_back({30, dxfNumber(at.z)});
    ps.push_back({40, dxfNumber(height)});
    ps.push_back({41, dxfNumber(width)});
    ps.push_back({71, std::to_string(attach)});
    ps.push_back({72, "1"});
    std::string_view rest = text;
    // Long text is cut up: full pieces go into group 3 in order, and the remainder into the one
    // group 1 that follows. A text of two pieces and a bit gives 3, 3, 1. mtextPieceLength chooses
    // each cut and must return more than 0, or the loop would not end.
    while (rest.size() > kMtextPiece) {
        const std::size_t n = mtextPieceLength(rest);
        ps.push_back({3, std::string(rest.substr(0, n))});
        rest.remove_prefix(n);
    }
    // Written even when the text is empty, so there is a group 1 in each result. Group 7 follows
    // it, the place setMtextContents looks for when it puts new text back.
    ps.push_back({1, std::string(rest)});
    ps.push_back({7, style});
    // Back from radians to degrees, as DXF has it; a rotation of 0 is left out.
    if (rotation != 0) ps.push_back({50, dxfNumber(rotation / kDeg)});
    ps.push_back({73, std::to_string(spacingStyle)});
    ps.push_back({44, dxfNumber(spacing)});
    return g;
}

// Reads lines until an empty one and joins them with MTEXT's paragraph mark: "A", "B" and Enter
// give "A\PB". An empty first line gives an empty string, which is not the same as the nullopt of
// a cancel.
std::optional<std::string> mtextLines(CommandInput& in) {
    std::string all;
    for (bool start = true;; start = false) {
        // A person at the window writes the text in its editor.
        if (start && !in.hasQueued()) in.host().expect(Awaiting::MText);
        V v = in.text("MText: ");
        if (v.kind == V::Cancel) return std::nullopt;
        if (v.text.empty()) return all;
        if (!start) all += "\\P";
        all += v.text;
    }
}

namespace {

/// What MTEXT's options set before the opposite corner.
struct MtextSettings {
    std::string style;
    double height = 0;
    // 1 to 9, row by row from the top left (TL) to the bottom right (BR).
    int attach = 1;
    // The rotation is in radians; the spacing is a factor of single spacing, not a distance.
    double rotation = 0, spacing = 1;
    int spacingStyle = 1;  // 1 at least, 2 exactly (group 73)
    // Set only by the Width option; while it is empty, the two corners give the width.
    std::optional<double> width;
};

/// Baseline to baseline of single spacing, in text heights.
constexpr double kSingleSpacing = 5.0 / 3.0;

/// Line spacing: its type, then a factor ("1.5x") or a distance between
/// baselines (which becomes the factor at the text's height). RTNORM, or
/// how the command ends.
int askLineSpacing(Host& h, CommandInput& in, MtextSettings& o) {
    for (;;) {
        const char* now = o.spacingStyle == 2 ? "Exactly" : "At least";
        V t = in.text(std::string("Enter line spacing type [At least/Exactly] <") + now + ">: ");
        if (t.kind == V::Cancel) return RTCAN;
        // Enter picks the present type by its index: style 2 (exactly) gives 1, and the + 1 below
        // makes it 2 again.
        const int q =
            t.text.empty() ? o.spacingStyle - 1 : keywordIndex(t.text, {"At least", "Exactly"});
        if (q >= 0) {
            o.spacingStyle = q + 1;
            break;
        }
        if (refuseWord(h, in, t.text, "A, E or an empty line", "Invalid option keyword."))
            return RTERROR;
    }
    for (;;) {
        V f = in.text("Enter line spacing factor or distance <" + dxfNumber(o.spacing) + "x>: ");
        if (f.kind == V::Cancel) return RTCAN;
        const std::string typed = trim(f.text);
        if (typed.empty()) return RTNORM;
        const bool factor = typed.back() == 'x' || typed.back() == 'X';
        const std::string number = factor ? typed.substr(0, typed.size() - 1) : typed;
        char* end = nullptr;
        const double v = std::strtod(number.c_str(), &end);
        // The whole text must be a number once the x is off, so "1.5y" and a lone "x" are refused.
        if (number.empty() || end != number.c_str() + number.size() || !std::isfinite(v)) {
            if (refuseWord(h, in, f.text, "a factor (1.5x), a distance or an empty line",
                           "Requires a factor (as 1.5x) or a distance."))
                return RTERROR;
            continue;
        }
        // A distance is divided by single spacing at the present height. At height 2.5 single
        // spacing is about 4.167, so a distance of 5 becomes 1.2. Only the factor is kept: a
        // height changed afterwards changes the distance with it.
        const double asFactor = factor ? v : v / (kSingleSpacing * o.height);
        if (asFactor >= 0.25 && asFactor <= 4) {
            o.spacing = asFactor;
            return RTNORM;
        }
        // The distances in the message are the same two limits at the present height, about 1.04
        // and 16.67 for a height of 2.5.
        const std::string range = "Requires a factor between 0.25x and 4x (a distance between " +
                                  formatReal(0.25 * kSingleSpacing * o.height) + " and " +
                                  formatReal(4 * kSingleSpacing * o.height) + ").";
        if (refuseWord(h, in, f.text, "a factor from 0.25x to 4x or a distance", range))
            return RTERROR;
    }
}

/// Justify: the attachment point. RTNORM, or how the command ends.
int askAttachment(Host& h, CommandInput& in, int& attach) {
    for (;;) {
        V j = in.text("Enter justification [TL/TC/TR/ML/MC/MR/BL/BC/BR] <TL>: ");
        if (j.kind == V::Cancel) return RTCAN;
        const int q =
            j.text.empty()
                ? 0
                : keywordIndex(j.text, {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"});
        if (q >= 0) {
            // The keyword list runs in the order of the attachment numbers, so "MC", at index 4,
            // becomes 5. Reordering the list would attach the text elsewhere.
            attach = q + 1;
            return RTNORM;
        }
        if (refuseWord(h, in, j.text, "a justification (TL ... BR)", "Invalid option keyword."))
            return RTERROR;
    }
}

/// An option typed at the opposite corner's prompt. RTNORM to ask again,
/// or how the command ends; `cornerSet` when Width gave the rectangle.
int mtextOption(Host& h, CommandInput& in, const std::string& typed, const Vec3& a,
                MtextSettings& o, Vec3& b, bool& cornerSet) {
    Drawing& d = h.drawing();
    // The branches below go by position in this list, so the two must change together.
    const int k =
        keywordIndex(typed, {"Height", "Justify", "Line spacing", "Rotation", "Style", "Width"});
    if (k == 0) {
        V r = in.real("Specify height <" + formatReal(o.height) + ">: ");
        if (r.kind == V::Cancel) return RTCAN;
        // An unusable answer keeps the height as it was. TEXTSIZE takes the result at once,
        // whether or not the text is drawn in the end.
        if (r.kind == V::Real && r.real > 0 && std::isfinite(r.real)) o.height = r.real;
        d.setHeaderVar("TEXTSIZE", o.height);
    } else if (k == 1) {
        return askAttachment(h, in, o.attach);
    } else if (k == 2) {
        return askLineSpacing(h, in, o);
    } else if (k == 3) {
        V r = in.real("Specify rotation angle <0>: ");
        if (r.kind == V::Cancel) return RTCAN;
        if (r.kind == V::Real && std::isfinite(r.real)) o.rotation = r.real * kDeg;
    } else if (k == 4) {
        auto s = askStyle(h, in);
        if (!s) return RTCAN;
        o.style = *s;
        d.setHeaderVar("TEXTSTYLE", o.style);
    } else if (k == 5) {
        V w = in.real("Specify width: ");
        if (w.kind == V::Cancel) return RTCAN;
        // Zero is accepted as a width; a negative or missing one leaves cornerSet false, so the
        // corner is asked for again.
        if (w.kind == V::Real && w.real >= 0 && std::isfinite(w.real)) {
            o.width = w.real;
            b = {a.x + w.real, a.y, 0};
            cornerSet = true;
        }
    } else if (refuseWord(h, in, typed, "a point (x,y), H, J, L, R, S, W or ESC",
                          "Invalid point.")) {
        return RTERROR;
    }
    return RTNORM;
}

// MTEXT (-MTEXT): the rectangle's corners and options, then the text a
// line at a time.
int cmdMtext(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    MtextSettings o;
    o.style = textStyleName(d);
    o.height = textSize(d);
    // A height fixed by the style goes before the last used text size.
    if (const double sh = recordReal(findTextStyle(d, o.style), 40, 0); sh > 0) o.height = sh;
    h.message("Current text style:  \"" + o.style + "\"  Text height:  " + formatReal(o.height));
    V first = in.point("Specify first corner: ");
    if (first.kind != V::Point) return first.kind == V::Cancel ? RTCAN : RTNORM;
    const Vec3 a = toVec(first.point);
    Vec3 b;
    // Ends with a picked corner or when Width has set cornerSet. Other options and Enter bring the
    // prompt back.
    for (bool cornerSet = false; !cornerSet;) {
        V v = in.pointOrText(
            "Specify opposite corner or [Height/Justify/Line spacing/Rotation/Style/Width]: ",
            &first.point);
        if (v.kind == V::Cancel) return RTCAN;
        if (v.kind == V::Point) {
            b = toVec(v.point);
            break;
        }
        if (v.kind == V::Enter) continue;
        if (const int rc = mtextOption(h, in, v.text, a, o, b, cornerSet); rc != RTNORM) return rc;
    }
    auto text = mtextLines(in);
    if (!text) return RTCAN;
    // No text typed is a normal end with nothing drawn.
    if (text->empty()) return RTNORM;
    // With Width, the first corner itself is the attachment point. Otherwise both come from the
    // rectangle: corners (10,8) and (2,3) with TL give width 8 and the point (2,8).
    const double w = o.width ? *o.width : std::fabs(b.x - a.x);
    const Vec3 at = o.width ? a : attachmentPoint(a, b, o.attach);
    if (!addMade(h, mtextGeom(at, o.height, w, o.attach, o.rotation, o.spacing, o.style, *text,
                              o.spacingStyle)))
        return RTERROR;
    return RTNORM;
}

// ---------------------------------------------------------------- DDEDIT

}  // namespace

// Puts the text together again the way mtextGeom split it: the group 3 pieces in their order, then
// group 1.
std::string mtextContents(const KeptGeom& g) {
    std::string s;
    for (const auto& p : g.pairs) {
        // Pairs from a code 0 onward belong to something held behind the text, so their group 3
        // values must not be mixed in.
        if (p.code == 0) break;
        if (p.code == 3) s += p.value;
    }
    if (const std::string* last = g.find(1)) s += *last;
    return s;
}

void setMtextContents(KeptGeom& g, const std::string& text) {
    // Pairs other than the text are moved out in their order and keep their values, so layout and
    // style survive the edit.
    std::vector<DxfPair> rest;
    for (auto& p : g.pairs)
        if (p.code != 1 && p.code != 3) rest.push_back(std::move(p));
    // Through the pair maker, for the pieces; then back where they were.
    KeptGeom pieces = mtextGeom({}, 1, 0, 1, 0, 1, "", text, 1);
    // Only groups 1 and 3 are taken from the made-up geometry; its other arguments do not matter.
    std::vector<DxfPair> out;
    bool put = false;
    for (auto& p : rest) {
        // The new text goes in once, before the style (7), a held object (0) or extended data
        // (1001), whichever comes first. So 40, 3, 1, 7, 50 becomes 40, the new pieces, 7, 50.
        if (!put && (p.code == 7 || p.code == 0 || p.code == 1001)) {
            for (const auto& q : pieces.pairs)
                if (q.code == 1 || q.code == 3) out.push_back(q);
            put = true;
        }
        out.push_back(std::move(p));
    }
    // None of the three codes was there, so the text goes at the end instead of being lost.
    if (!put)
        for (const auto& q : pieces.pairs)
            if (q.code == 1 || q.code == 3) out.push_back(q);
    g.pairs = std::move(out);
}

namespace {

// DDEDIT: pick a text, a multiline text or a dimension and type its new
// contents (a dimension's: its text, <> for the measured value; an empty
// answer keeps it); Enter ends.
int cmdDdedit(Host& h, CommandInput& in) {
    Drawing& d = h.drawing();
    for (;;) {
        if (in.hasQueued()) {
            // While input is queued nothing is picked: a point is read and passed over, and any
            // other answer ends the command.
            V v = in.pointOrText("Select an annotation object or [Undo]: ");
            if (v.kind != V::Point) return v.kind == V::Cancel ? RTCAN : RTNORM;
            continue;
        }
        ads_name ent;
        ads_point picked;
        int rc = h.entSel("\nSelect an annotation object or [Undo]: ", ent, picked);
        if (rc == RTCAN) return RTCAN;
        if (rc != RTNORM) return RTNORM;
        // The entity may not be found. Each branch below allows for a null e, and the loop then
        // ends up at the message and asks again.
        Entity* e = d.findEntity(ent.handle);
        if (auto* text = e ? geomIf<TextGeom>(e->geom) : nullptr) {
            V nt = in.text("Edit text <" + text->text + ">: ");
            if (nt.kind == V::Cancel) return RTCAN;
            if (const auto tooLong = tooLongForFile("The text", nt.text)) {
                h.message(*tooLong + " The text is unchanged.");
            } else if (nt.kind == V::Text) {
                // The change is made on a copy and handed over whole. The pointers e and text lead
                // into the drawing, so they are not used again after replaceEntity.
                Entity changed = *e;
                geomGet<TextGeom>(changed.geom).text = nt.text;
                d.replaceEntity(std::move(changed));
            }
            continue;
        }
        auto* kept = e ? geomIf<KeptGeom>(e->geom) : nullptr;
        if (kept && kept->kind == "MTEXT") {
            // A person at the window edits it in the multiline text editor.
            if (!in.hasQueued()) h.expectMtext(mtextContents(*kept), kept->real(40, 0));
            V nt = in.text("Edit text <" + mtextContents(*kept) + ">: ");
            if (nt.kind == V::Cancel) return RTCAN;
            // An empty answer keeps the text, here and for dimensions.
            if (nt.kind == V::Text && !nt.text.empty()) {
                Entity changed = *e;
                setMtextContents(geomGet<KeptGeom>(changed.geom), nt.text);
                d.replaceEntity(std::move(changed));
            }
            continue;
        }
        // A dimension that readDimension cannot read is treated like any other object and gets the
        // message below.
        if (kept && kept->kind == "DIMENSION" && readDimension(d, *e)) {
            const std::string* now = kept->find(1);
            V nt = in.text("Edit dimension text <" + (now && !now->empty() ? *now : "<>") + ">: ");
            if (nt.kind == V::Cancel) return RTCAN;
            if (const auto tooLong = tooLongForFile("The dimension text", nt.text)) {
                h.message(*tooLong + " The dimension is unchanged.");
            } else if (nt.kind == V::Text && !nt.text.empty()) {
                Entity changed = *e;
                auto& g = geomGet<KeptGeom>(changed.geom);
                // "<>" alone is stored as an empty text, which stands for the measured value; the
                // prompt above shows an empty text as "<>" in turn. Longer text is stored as
                // typed.
                const std::string value = nt.text == "<>" ? std::string() : nt.text;
                bool set = false;
                for (auto& p : g.pairs) {
                    // A group 1 behind a code 0 belongs to a held object, so the search stops
                    // there.
                    if (p.code == 0) break;
                    if (p.code == 1) {
                        p.value = value;
                        set = true;
                        break;
                    }
                }
                if (!set) {
                    // Before the style's name, where DXF has it.
                    auto at = std::find_if(g.pairs.begin(), g.pairs.end(),
                                           [](const DxfPair& p) { return p.code == 3; });
                    // Without a group 3, find_if returns the end and the pair is appended.
                    g.pairs.insert(at, DxfPair{1, value});
                }
                // The copy is regenerated with its new text first. If that fails, the drawing
                // keeps the old dimension.
                if (regenerateDimension(d, changed, false)) d.replaceEntity(std::move(changed));
            }
            continue;
        }
        h.message("Object selected is not an annotation object.");
    }
}

}  // namespace

void registerTextCommands(Host& h) {
    // Their short names (DT, MT, T, LE, ST, ED) are aliases of acad.pgp.
    const std::pair<const char*, Host::HostCommand> commands[] = {
        {"TEXT", cmdText},    {"DTEXT", cmdText},  {"MTEXT", cmdMtext},
        {"-MTEXT", cmdMtext}, {"STYLE", cmdStyle}, {"DDEDIT", cmdDdedit},
    };
    // TEXT and DTEXT share one function, as do MTEXT and -MTEXT, so a change to either shows under
    // both names.
    for (const auto& [name, command] : commands) h.defineCommand(name, command);
}

}  // namespace host
