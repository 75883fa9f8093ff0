// Editing commands: selection sets, ERASE, MOVE, COPY, OOPS, undo and
// redo, and the inquiry commands LIST, ID and SETVAR.
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_set>

#include "acdrawing/annotation_links.h"
#include "acdrawing/dimension.h"
#include "acdrawing/entity_geom.h"
#include "achost/host.h"
#include "modify_commands.h"
#include "text_util.h"

namespace host {

namespace {

using V = CommandInput::Value;

// Lists the handles of the entities a rectangle picks, in two passes: entitiesNear() gives
// candidates by area, then each is tested against the box itself. An empty result is normal and is
// counted by take() as 0 found.
std::vector<std::uint64_t> inWindow(const Drawing& d, const ads_point& a, const ads_point& b,
                                    bool crossing) {
    // The corners may come in any order. For a = (5, 1) and b = (2, 4) the box runs from (2, 1) to
    // (5, 4), so the direction of the drag must be judged by the caller, from the points.
    const Box box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    std::vector<std::uint64_t> out;
    for (const auto h : d.entitiesNear(box.minX, box.minY, box.maxX, box.maxY)) {
        const Entity* e = d.findEntity(h);
        if (!e) continue;
        // A crossing takes whatever touches the box; a window takes an entity when its whole
        // bounding box lies inside.
        if (crossing ? entityTouchesBox(*e, box) : box.contains(entityBox(*e))) out.push_back(h);
    }
    // In the order they were made.
    std::sort(out.begin(), out.end(), [&](std::uint64_t x, std::uint64_t y) {
        // Sorting by place in the drawing makes the result independent of the order in which
        // entitiesNear() hands out candidates.
        return d.entityIndex(x) < d.entityIndex(y);
    });
    return out;
}

std::string countText(std::size_t n) { return std::to_string(n); }

}  // namespace

/// The objects being chosen at "Select objects:" and the steps that add
/// them or take them out.
struct Host::Selecting {
    Host& h;
    const Drawing& d;
    // Keeps the order of choosing, which is the order the commands later work in. It holds the
    // same handles as `member`, so the two must change together.
    std::vector<std::uint64_t> set;
    // Answers at once whether a handle is already chosen, which is how duplicates are noticed
    // without searching `set`.
    std::unordered_set<std::uint64_t> member;
    // Stays in force over several steps: R sets it, A clears it, and the prompt in selectObjects()
    // follows it.
    bool removing = false;
    // True until one step has been counted; it keeps the running total out of the first message,
    // where it would repeat the count.
    bool first = true;

    /// What one step found joins the set (or leaves it, when removing),
    /// and the step's count is said.
    void take(std::vector<std::uint64_t> found) {
        // Objects on locked (and frozen) layers are not for editing.
        const std::size_t all = found.size();
        // Filtering comes before counting, so the "found" figure below covers just what may be
        // edited. A handle that has no entity is not counted as locked.
        std::erase_if(found, [&](std::uint64_t handle) {
            const Entity* e = d.findEntity(handle);
            return e && !editable(d, *e);
        });
        // The difference in size is the number dropped: 5 found with 3 left says "2 were on a
        // locked layer."
        if (found.size() < all)
            h.print(countText(all - found.size()) + (all - found.size() == 1 ? " was" : " were") +
                    " on a locked layer.\n");
        // Handles that really altered the set. With 6 chosen, a step that finds 5 of which 2 are
        // already in gives changed = 3 and the text "5 found (2 duplicate), 9 total".
        std::size_t changed = 0;
        if (removing) {
            for (auto handle : found)
                if (member.erase(handle)) ++changed;
            // One pass drops from `set` what has just left `member`, and the remaining objects
            // keep their order.
            if (changed) std::erase_if(set, [&](std::uint64_t x) { return !member.count(x); });
            h.print(countText(found.size()) + " found, " + countText(changed) + " removed, " +
                    countText(set.size()) + " total\n");
        } else {
            for (auto handle : found)
                if (member.insert(handle).second) {
                    set.push_back(handle);
                    ++changed;
                }
            std::string text = countText(found.size()) + " found";
            if (changed < found.size())
                text += " (" + countText(found.size() - changed) + " duplicate)";
            if (!first) text += ", " + countText(set.size()) + " total";
            h.print(text + "\n");
        }
        first = false;
        // Sent after every step, an empty one included, so the screen matches the set after
        // removals as well as additions.
        h.setHighlighted(set);
    }

    /// A point: the object in the pick box, or in the empty the first
    /// corner of a window (left to right) or crossing (right to left).
    /// False when cancelled.
    bool pick(CommandInput& in, const ads_point& p) {
        // The pick box is set in pixels and searched in drawing units: 3 pixels at 0.5 units each
        // give 1.5. The lower limit of 1 keeps a setting of 0 from making a box with no size.
        const double box = std::max(1, h.pickbox_) * h.unitsPerPixel();
        if (const auto handle = h.pickEntity(p, box)) {
            take({handle});
            return true;
        }
        V c2 = in.corner("Specify opposite corner: ", p, Awaiting::WindowOrCrossing, false);
        // Anything but a point here, Enter too, ends the whole selection and not just this window.
        if (c2.kind != V::Point) return false;
        // A second corner to the left of the first means crossing. Equal x values count as a
        // window.
        take(inWindow(d, p, c2.point, c2.point.x < p.x));
        return true;
    }

    /// An option word: W, C, L, P, ALL, R, A. False when cancelled.
    bool option(CommandInput& in, const std::string& text) {
        // Upper case makes the words match however they are typed; both the short and the full
        // form are accepted.
        const std::string o = toUpperAscii(text);
        if (o == "W" || o == "WINDOW" || o == "C" || o == "CROSSING") {
            V c1 = in.point("Specify first corner: ");
            if (c1.kind != V::Point) return false;
            V c2 = in.corner("Specify opposite corner: ", c1.point,
                             o[0] == 'C' ? Awaiting::Crossing : Awaiting::Window, false);
            if (c2.kind != V::Point) return false;
            // The first letter is enough to tell the two apart, since this branch is reached with
            // one of four words that start with W or C.
            take(inWindow(d, c1.point, c2.point, o[0] == 'C'));
        } else if (o == "L" || o == "LAST") {
            // An empty drawing has no back() to read, so an empty step is taken, which still
            // reports 0 found.
            if (d.entities().empty())
                take({});
            else
                take({d.entities().back().handle});
        } else if (o == "P" || o == "PREVIOUS") {
            std::vector<std::uint64_t> prev;
            // The remembered handles may be out of date: objects erased since then have no index
            // and are left out.
            for (auto handle : h.previousSelection_)
                if (d.entityIndex(handle) != Drawing::npos) prev.push_back(handle);
            take(prev);
        } else if (o == "ALL") {
            std::vector<std::uint64_t> all;
            all.reserve(d.entities().size());
            for (const auto& e : d.entities()) all.push_back(e.handle);
            take(all);
        } else if (o == "R" || o == "REMOVE") {
            // Changes the mode alone; nothing is counted, and the next prompt reads "Remove
            // objects:".
            removing = true;
        } else if (o == "A" || o == "ADD") {
            removing = false;
        } else {
            h.message(
                "*Invalid selection*\nExpects a point or Window/Last/Crossing/ALL/Previous/"
                "Add/Remove");
            // False makes selectObjects() report a cancelled selection, so the command stops
            // instead of working on a partial set.
            if (in.lastQueued()) return false;
            if (in.askAgain()) return true;
            h.misfit(text, "a selection (a point, W, C, L, P, ALL, R, A or an empty line)");
        }
        return true;
    }
};

// Gives nullopt when the selection is cancelled and an empty list when Enter is pressed with
// nothing chosen. Callers depend on the difference: ERASE returns RTCAN for the first and RTNORM
// for the second.
std::optional<std::vector<std::uint64_t>> Host::selectObjects(CommandInput& in) {
    if (!pickFirst_.empty()) {
        // Objects chosen at the Command prompt are taken without asking.
        std::vector<std::uint64_t> chosen;
        // The exchange empties pickFirst_ while its old contents are walked, so the next command
        // does not take the same objects again. Objects that are gone or not editable are passed
        // over; if none remain, the normal prompt follows.
        for (auto h : std::exchange(pickFirst_, {}))
            if (const Entity* e = drawing_->findEntity(h); e && editable(*drawing_, *e))
                chosen.push_back(h);
        setHighlighted({});
        if (!chosen.empty()) {
            print(countText(chosen.size()) + " found\n");
            previousSelection_ = chosen;
            return chosen;
        }
    }
    Selecting s{*this, *drawing_, {}, {}};
    // A screen shows the objects chosen so far until the selection ends.
    struct Shown {
        Host& h;
        // Being a destructor, this runs on each way out of the loop, the cancelled ones included.
        ~Shown() { h.setHighlighted({}); }
    } shown{*this};
    for (;;) {
        V v = in.pointOrText(s.removing ? "Remove objects: " : "Select objects: ", nullptr, false);
        // Leaves before previousSelection_ is touched, so a cancelled selection does not replace
        // what P brings back.
        if (v.kind == V::Cancel) return std::nullopt;
        if (v.kind == V::Enter) break;
        if (v.kind == V::Entity) {
            // An entity named by an add-on: that one, if it is still drawn.
            if (v.entity && drawing_->findEntity(v.entity))
                s.take({v.entity});
            else
                s.take({});
        } else if (v.kind == V::Point) {
            if (!s.pick(in, v.point)) return std::nullopt;
        } else if (!s.option(in, v.kind == V::Real ? formatReal(v.real) : v.text)) {
            // Reached when option() returns false. A typed number is passed to it as text, matches
            // no option word and is handled like any other invalid entry.
            return std::nullopt;
        }
    }
    // An empty result keeps the older selection available to P.
    if (!s.set.empty()) previousSelection_ = s.set;
    return s.set;
}

namespace {

// Erases the chosen objects after storing full copies for OOPS. The copies replace the earlier
// list, so OOPS brings back the latest ERASE and not a series of them; an empty selection returns
// sooner and leaves that list alone.
int cmdErase(Host& h, CommandInput& in) {
    auto sel = h.selectObjects(in);
    if (!sel) return RTCAN;
    if (sel->empty()) return RTNORM;
    Drawing& d = h.drawing();
    std::vector<Entity> kept;
    kept.reserve(sel->size());
    // The copies must be made before eraseEntities(), because afterwards the handles no longer
    // lead to the entities.
    for (auto handle : *sel)
        if (const Entity* e = d.findEntity(handle)) kept.push_back(*e);
    d.eraseEntities(*sel);
    h.lastErased() = std::move(kept);
    return RTNORM;
}

// Puts back what the last ERASE stored, skipping entities that are already in the drawing again.
int cmdOops(Host& h, CommandInput&) {
    auto& erased = h.lastErased();
    Drawing& d = h.drawing();
    // Entities an undo has brought back already stay as they are.
    std::erase_if(erased, [&](const Entity& e) { return d.findEntity(e.handle) != nullptr; });
    if (erased.empty()) {
        h.message("Nothing to restore: no erased objects are missing.");
        erased.clear();
        return RTERROR;
    }
    for (auto& e : erased) {
        // An entity gets its old handle back if that is free and below nextHandle(). Otherwise the
        // handle is set to 0, as COPY does for new entities, so that two entities cannot share
        // one.
        if (d.handleInUse(e.handle) || e.handle >= d.nextHandle()) e.handle = 0;
        d.addEntityRaw(std::move(e));
    }
    // The entities were moved out above, so the list must be emptied; a second OOPS then reports
    // that nothing is missing.
    erased.clear();
    return RTNORM;
}

// A screen shows what MOVE and COPY work on until they end.
struct Highlight {
    Host& h;
    ~Highlight() { h.setHighlighted({}); }
};

// The base point and the second point of MOVE and COPY; Enter at the
// second point takes the base point as the displacement.
bool displacement(CommandInput& in, const ads_point& base, const std::string& prompt, V& second,
                  double& dx, double& dy) {
    // The answer goes back through `second` so that a caller who gets false can still tell Cancel
    // from Enter.
    second = in.point(prompt, &base);
    if (second.kind == V::Point) {
        // Only x and y are measured: from base (2, 3) to (5, 1) gives dx = 3 and dy = -2, and any
        // difference in z is ignored.
        dx = second.point.x - base.x;
        dy = second.point.y - base.y;
        return true;
    }
    return false;
}

// What MOVE and COPY start with: the objects and the base point; `ended`
// holds the command's result when it stops before a base point is given.
struct MoveStart {
    std::vector<std::uint64_t> objects;
    ads_point base;
    // Must be checked first: while it holds a value, `base` has not been set and `objects` is
    // empty.
    std::optional<int> ended;
};

MoveStart selectObjectsAndBase(Host& h, CommandInput& in) {
    MoveStart start;
    auto sel = h.selectObjects(in);
    if (!sel) {
        start.ended = RTCAN;
        return start;
    }
    if (sel->empty()) {
        start.ended = RTNORM;
        return start;
    }
    // selectObjects() clears the highlight as it returns, so it is set again for the base point
    // prompt.
    h.setHighlighted(*sel);
    const V base = in.point("Specify base point or [Displacement] <Displacement>: ");
    if (base.kind != V::Point) {
        // Cancel is passed on as RTCAN; any other answer that is not a point ends the command
        // normally with nothing changed.
        start.ended = base.kind == V::Cancel ? RTCAN : RTNORM;
        return start;
    }
    // An item's group moves whole.
    start.objects = withGroupMates(h.drawing(), *sel);
    start.base = base.point;
    return start;
}

int cmdMove(Host& h, CommandInput& in) {
    // Declared ahead of the first return, so the highlight is cleared however the command ends.
    const Highlight shown{h};
    const MoveStart start = selectObjectsAndBase(h, in);
    if (start.ended) return *start.ended;
    // Highlights again because the group mates may have made the list longer than what was picked.
    h.setHighlighted(start.objects, true);
    V second;
    double dx = 0, dy = 0;
    if (!displacement(in, start.base, "Specify second point or <use first point as displacement>: ",
                      second, dx, dy)) {
        // Enter leaves `second` without a point, and the base point itself becomes the
        // displacement: (4, 0) moves everything 4 along x.
        if (second.kind == V::Cancel) return RTCAN;
        dx = start.base.x;
        dy = start.base.y;
    }
    Drawing& d = h.drawing();
    // The moved entities are built as copies and handed over in one call after the loop, so the
    // drawing's own entities stay unchanged while it is being read.
    std::vector<Entity> moved;
    moved.reserve(start.objects.size());
    std::size_t refused = 0;
    for (auto handle : start.objects)
        if (const Entity* e = d.findEntity(handle)) {
            moved.push_back(*e);
            translateEntity(moved.back(), dx, dy);
            // Very large coordinates can overflow to infinity when added. Such an entity is
            // dropped from the list and counted for the message.
            if (!isFinite(moved.back().geom)) {
                moved.pop_back();  // stays where it is
                ++refused;
                continue;
            }
            // Has to follow the translation, since the dimension is rebuilt from the entity as it
            // now stands.
            regenerateDimension(d, moved.back(), false);
        }
    d.replaceEntities(std::move(moved));
    sayBeyondRange(h, refused, "moved");
    return RTNORM;
}

// Places one set of copies for each point given, until an answer that is not a point. Copies
// already placed are not taken back here, even when the command ends by Cancel.
int cmdCopy(Host& h, CommandInput& in) {
    const Highlight shown{h};
    const MoveStart start = selectObjectsAndBase(h, in);
    if (start.ended) return *start.ended;
    h.setHighlighted(start.objects, true);
    Drawing& d = h.drawing();
    // Held by value, so adding entities to the drawing cannot disturb them and each pass starts
    // from the original positions. With base (0, 0), the points (5, 0) and (10, 0) give copies at
    // 5 and at 10, not at 5 and 15.
    std::vector<Entity> originals;
    for (auto handle : start.objects)
        if (const Entity* e = d.findEntity(handle)) originals.push_back(*e);
    for (;;) {
        V second;
        double dx = 0, dy = 0;
        if (!displacement(in, start.base, "Specify second point or [Exit] <Exit>: ", second, dx,
                          dy))
            return second.kind == V::Cancel ? RTCAN : RTNORM;
        // Pairs of original and new handle, started afresh for each point so that one set of
        // copies is not tied to the set before it.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> copies;
        std::size_t refused = 0;
        for (Entity e : originals) {
            // Saved before the handle is cleared, because it is the key by which groups and
            // leaders are matched to the copies.
            const std::uint64_t original = e.handle;
            e.handle = 0;
            translateEntity(e, dx, dy);
            if (!isFinite(e.geom)) {
                ++refused;
                continue;
            }
            regenerateDimension(d, e, true);  // a block of its own
            // The new handle is read from the entity that addEntityRaw() returns, as `e` still
            // carried 0.
            copies.emplace_back(original, d.addEntityRaw(std::move(e)).handle);
        }
        // Groups and leaders refer to other entities, so they are handled once all copies of this
        // pass exist. Refused entities have no pair in the list.
        copyGroups(d, copies);
        linkCopiedLeaders(d, copies);
        sayBeyondRange(h, refused, "copied");
    }
}

// Takes back a single step. Having nothing left to undo is a normal end, while a refused step is
// an error.
int cmdUndoOne(Host& h, CommandInput&) {
    Drawing& d = h.drawing();
    if (d.undoSteps() == 0) {
        h.message("Everything has been undone");
        return RTNORM;
    }
    if (!d.undoStep()) {
        h.message("Cannot undo in the middle of a command that changed the drawing.");
        return RTERROR;
    }
    return RTNORM;
}

int cmdUndo(Host& h, CommandInput& in) {
    V v;
    std::optional<double> n;
    std::string o;
    for (;;) {
        v = in.text("Enter the number of operations to undo or [Mark/Back] <1>: ");
        if (v.kind == V::Cancel) return RTCAN;
        // Enter stands for the default of one step and then goes through the same check as a typed
        // number.
        o = v.kind == V::Enter ? "1" : toUpperAscii(v.text);
        if (o == "M" || o == "MARK" || o == "B" || o == "BACK") break;
        n = parseReal(o);
        // Accepts whole numbers from 1 to 1e9, so 0 and 2.5 are turned down. The upper bound also
        // keeps the later conversion to long in range.
        if (n && *n >= 1 && *n == std::floor(*n) && *n <= 1e9) break;
        h.message("Requires a positive integer or Mark or Back.");
        if (in.askAgain()) continue;
        if (!in.lastQueued()) h.misfit(v.text, "a number of steps, Mark, Back or an empty line");
        return RTERROR;
    }
    Drawing& d = h.drawing();
    if (o == "M" || o == "MARK") {
        // Returns before the begin/end pair below, which encloses just the branches that undo
        // something.
        d.undoMark();
        return RTNORM;
    }
    d.beginUndoCommand();
    struct End {
        Drawing& d;
        // Closes what beginUndoCommand() opened on every return below, the failing ones included.
        ~End() { d.endUndoCommand(); }
    } end{d};
    if (o == "B" || o == "BACK") {
        int steps = 0;
        if (!d.undoBack(steps)) {
            h.message("Everything has been undone");
            return RTNORM;
        }
        h.message("Mark encountered");
        return RTNORM;
    }
    // `n` holds a value here, since the other accepted answers have returned. Asking for 10 steps
    // when 3 exist undoes 3, says so and still ends normally.
    for (long i = 0; i < static_cast<long>(*n); ++i) {
        if (d.undoSteps() == 0) {
            h.message("Everything has been undone");
            break;
        }
        // Steps undone earlier in this loop stay undone when a later one is refused.
        if (!d.undoStep()) {
            h.message("Cannot undo in the middle of a command that changed the drawing.");
            return RTERROR;
        }
    }
    return RTNORM;
}

int cmdRedo(Host& h, CommandInput&) {
    if (!h.drawing().redo()) {
        h.message("Nothing to redo: the previous command did not undo anything.");
        return RTERROR;
    }
    return RTNORM;
}

// Builds one line of LIST output with the label set right in 18 columns, so values line up under
// each other. snprintf cuts text that would not fit the buffer.
std::string pointText(const char* label, const Vec3& p) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%18s X=%10.4f  Y=%10.4f  Z=%10.4f", label, p.x, p.y, p.z);
    return buf;
}

std::string realText(const char* label, double v) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "%18s %.4f", label, v);
    return buf;
}

// Prints the lines shared by all entities, then those that belong to the shape.
void listEntity(Host& h, const Entity& e) {
    char head[200];
    std::snprintf(head, sizeof head, "%18s Layer: \"%s\"", entityTypeName(e), e.layer.c_str());
    h.message(head);
    char handle[64];
    std::snprintf(handle, sizeof handle, "%18s %llX",
                  "Handle =", static_cast<unsigned long long>(e.handle));
    h.message(handle);
    // Colour and linetype are mentioned just when they differ from the layer's. The 19 spaces
    // match the 18 label columns and the space after them.
    if (e.color != kColorByLayer)
        h.message(std::string(19, ' ') + "Color: " +
                  (e.color == kColorByBlock ? std::string("BYBLOCK") : std::to_string(e.color)));
    if (e.linetype != "BYLAYER") h.message(std::string(19, ' ') + "Linetype: " + e.linetype);
    // The visitor is built for each geometry type, and `if constexpr` keeps only the branch that
    // fits. A type without a branch gets the shared lines alone.
    visitGeom(
        [&](const auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, LineGeom>) {
                h.message(pointText("from point,", g.a));
                h.message(pointText("to point,", g.b));
                // Measured in plan: from (0, 0, 0) to (3, 4, 12) it shows 5.0000, as z is left
                // out.
                h.message(realText("Length =", std::hypot(g.b.x - g.a.x, g.b.y - g.a.y)));
            } else if constexpr (std::is_same_v<G, CircleGeom>) {
                h.message(pointText("center point,", g.centre));
                h.message(realText("radius", g.radius));
            } else if constexpr (std::is_same_v<G, ArcGeom>) {
                h.message(pointText("center point,", g.centre));
                h.message(realText("radius", g.radius));
                // Angles are stored in radians and shown in degrees, so a quarter turn reads
                // 90.0000.
                h.message(realText("start angle", g.startAngle * 180.0 / M_PI));
                h.message(realText("end angle", g.endAngle * 180.0 / M_PI));
            } else if constexpr (std::is_same_v<G, LwPolylineGeom>) {
                h.message(std::string(19, ' ') + (g.closed ? "Closed" : "Open") +
                          ", constant width " + formatReal(g.constantWidth));
                for (const auto& v : g.vertices) {
                    // Vertices carry x and y, so z is given as 0. A bulge line follows just for
                    // the vertices that have one.
                    h.message(pointText("at point", {v.x, v.y, 0}));
                    if (v.bulge != 0) h.message(realText("bulge", v.bulge));
                }
            } else if constexpr (std::is_same_v<G, HatchGeom>) {
                h.message(std::string(19, ' ') + "Pattern: " + g.pattern + ", " +
                          std::to_string(g.loops.size()) + " boundary loop(s)");
            } else if constexpr (std::is_same_v<G, TextGeom>) {
                h.message(std::string(19, ' ') + "Text: \"" + g.text + "\"");
                h.message(pointText("start point,", g.position));
                h.message(realText("height", g.height));
                h.message(realText("rotation angle", g.rotation * 180.0 / M_PI));
            } else if constexpr (std::is_same_v<G, InsertGeom>) {
                h.message(std::string(19, ' ') + "Block: \"" + g.block + "\"");
                h.message(pointText("at point,", g.position));
                h.message(realText("X scale factor", g.xScale));
                h.message(realText("Y scale factor", g.yScale));
                h.message(realText("rotation angle", g.rotation * 180.0 / M_PI));
            }
        },
        e.geom);
}

// Uses the same selection as the editing commands, so objects on locked layers are dropped here
// too and not listed.
int cmdList(Host& h, CommandInput& in) {
    auto sel = h.selectObjects(in);
    if (!sel) return RTCAN;
    for (auto handle : *sel)
        if (const Entity* e = h.drawing().findEntity(handle)) listEntity(h, *e);
    return RTNORM;
}

int cmdId(Host& h, CommandInput& in) {
    V p = in.point("Specify point: ");
    if (p.kind == V::Cancel) return RTCAN;
    if (p.kind != V::Point) return RTNORM;
    char buf[160];
    std::snprintf(buf, sizeof buf, "X = %.4f     Y = %.4f     Z = %.4f", p.point.x, p.point.y,
                  p.point.z);
    h.message(buf);
    return RTNORM;
}

int cmdSetvar(Host& h, CommandInput& in) {
    V name;
    std::string n;
    for (;;) {
        name = in.text("Enter variable name or [?]: ");
        if (name.kind == V::Cancel) return RTCAN;
        if (name.kind != V::Text) return RTNORM;
        // Trimmed and in upper case, so the name can be typed in any case; the message below still
        // shows it as typed.
        n = toUpperAscii(trim(name.text));
        if (Host::isSystemVariable(n)) break;
        h.message("Unknown variable name \"" + name.text + "\".");
        if (in.askAgain()) continue;
        if (!in.lastQueued()) h.misfit(name.text, "the name of a system variable");
        return RTERROR;
    }
    // Read before the new value is asked for, because it is shown in the prompt as what Enter will
    // keep.
    const std::string current = h.variableText(n);
    if (Host::isReadOnlyVariable(n)) {
        h.message(n + " = " + current + " (read only)");
        return RTNORM;
    }
    for (;;) {
        V value = in.text("Enter new value for " + n + " <" + current + ">: ");
        if (value.kind == V::Cancel) return RTCAN;
        if (value.kind != V::Text) return RTNORM;
        std::string error;
        // On failure the reason comes back in `error` and is shown before the value is asked for
        // again or the command ends.
        if (h.setVariableFromText(n, trim(value.text), error)) return RTNORM;
        h.message(error);
        if (in.askAgain()) continue;
        if (!in.lastQueued()) h.misfit(value.text, "a value for " + n);
        return RTERROR;
    }
}

}  // namespace

// Ties the command names to the functions above, then lets each of the other command families add
// its own to the same host.
void Host::registerEditCommands() {
    defineCommand("ERASE", cmdErase);
    defineCommand("OOPS", cmdOops);
    defineCommand("MOVE", cmdMove);
    defineCommand("COPY", cmdCopy);
    defineCommand("U", cmdUndoOne);
    defineCommand("UNDO", cmdUndo);
    defineCommand("REDO", cmdRedo);
    defineCommand("LIST", cmdList);
    defineCommand("ID", cmdId);
    defineCommand("SETVAR", cmdSetvar);
    registerTransformCommands(*this);
    registerTrimExtendCommands(*this);
    registerFilletChamferCommands(*this);
    registerOffsetCommand(*this);
    registerBreakExplodeCommands(*this);
    registerPolylineCommands(*this);
    registerPropertyCommands(*this);
}

}  // namespace host
