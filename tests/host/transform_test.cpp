// ROTATE, MIRROR, SCALE and STRETCH as a user types them and as an add-on
// issues them; expected geometry worked out from what the prompts ask for.
#include <gtest/gtest.h>

#include <cmath>

#include "acdrawing/entity_transform.h"
#include "modify_support.h"

using namespace modify_test;
using host::ArcGeom;
using host::CircleGeom;
using host::InsertGeom;
using host::LineGeom;
using host::LwPolylineGeom;
using host::TextGeom;

namespace {

// Builds the one sample text the tests share. `rot` is in radians, so callers wrap degrees in
// `deg()`; the height of 2 is what the scale test later sees doubled to 4.
host::TextGeom text(double x, double y, double rot = 0) {
    host::TextGeom t;
    t.position = P(x, y);
    t.text = "AB";
    t.height = 2;
    t.rotation = rot;
    return t;
}

// A line, a circle, an arc, a text and an insert, each selected alone.
struct Fixture {
    // The ids that `add` hands back. The commands change an entity in place, so a test can look up
    // the same object by its id after the command has run.
    std::uint64_t line, circle, arc, txt, ins;
    // The session calls this to fill the drawing before its script runs. It writes the ids into
    // the fixture, which is why the tests pass it through `std::ref`: a copy would take the ids
    // with it.
    void operator()(host::Drawing& d) {
        line = add(d, LineGeom{P(10, 0), P(20, 0)});
        circle = add(d, CircleGeom{P(30, 0), 5});
        arc = add(d, ArcGeom{P(0, 30), 5, 0, deg(90)});
        txt = add(d, host::Indirect<TextGeom>(text(40, 10)));
        InsertGeom i;
        i.block = "B";
        i.position = P(50, 0);
        ins = add(d, host::Indirect<InsertGeom>(i));
        d.addBlock("B");
    }
};

TEST(Rotate, EachKindTurnsAboutTheBasePoint) {
    // 90 degrees about the origin: (x, y) goes to (-y, x).
    Fixture f;
    // The blank line after ALL ends the selection; the base point and the angle follow as separate
    // answers.
    Session r("ROTATE\nALL\n\n0,0\n90\n", std::ref(f));
    auto& d = r.d();
    const auto& l = host::geomGet<LineGeom>(d.findEntity(f.line)->geom);
    EXPECT_TRUE(Near(l.a, P(0, 10)));
    EXPECT_TRUE(Near(l.b, P(0, 20)));
    const auto& c = host::geomGet<CircleGeom>(d.findEntity(f.circle)->geom);
    EXPECT_TRUE(Near(c.centre, P(0, 30)));
    EXPECT_DOUBLE_EQ(c.radius, 5);
    const auto& a = host::geomGet<ArcGeom>(d.findEntity(f.arc)->geom);
    // The centre (0, 30) goes to (-30, 0), and both arc angles grow by the 90 degrees turned.
    // Moving the centre alone would leave the arc opening the wrong way.
    EXPECT_TRUE(Near(a.centre, P(-30, 0)));
    EXPECT_TRUE(SameAngle(a.startAngle, deg(90)));
    EXPECT_TRUE(SameAngle(a.endAngle, deg(180)));
    const auto& t = host::geomGet<TextGeom>(d.findEntity(f.txt)->geom);
    EXPECT_TRUE(Near(t.position, P(-10, 40)));
    EXPECT_TRUE(SameAngle(t.rotation, deg(90)));
    EXPECT_DOUBLE_EQ(t.height, 2);
    const auto& i = host::geomGet<InsertGeom>(d.findEntity(f.ins)->geom);
    EXPECT_TRUE(Near(i.position, P(0, 50)));
    EXPECT_TRUE(SameAngle(i.rotation, deg(90)));
    // Five objects are turned, but one U has to bring them all back.
    EXPECT_EQ(d.undoSteps(), 1u);
}

TEST(Rotate, TheAngleCanBeGivenInEachWay) {
    struct Case {
        const char* what;
        const char* answers;  // after the base point 0,0
        double angle;         // degrees the line turns through
    };
    // Worked answers: 0,-7 lies straight below the base point, so -90. R with 30 and 90 turns by
    // 90 - 30 = 60. The points 0,0 and 1,1 give a reference of 45, and a new angle of 0 makes that
    // -45. With reference 90, the point -5,0 lies at 180 from the base, so 90. P takes two points
    // for the new angle: 1,1 to 1,3 points straight up, 90 less a reference of 0.
    const Case cases[] = {
        {"degrees", "30\n", 30},
        {"negative degrees turn clockwise", "-45\n", -45},
        {"a point: its direction from the base point", "0,-7\n", -90},
        {"a picked point", "pick -3,3\n", 135},
        {"reference and new angle", "R\n30\n90\n", 60},
        {"reference by two points", "R\n0,0\n1,1\n0\n", -45},
        {"reference, the new angle by a point", "R\n90\n-5,0\n", 90},
        {"reference, the new angle by two points", "R\n0\nP\n1,1\n1,3\n", 90},
    };
    for (const auto& c : cases) {
        // The pick lands on the line's start. The base point is always the origin, so an angle
        // given by a single point is measured from there.
        Session r(std::string("ROTATE\npick 10,0\n\n0,0\n") + c.answers, [](host::Drawing& d) {
            add(d, LineGeom{P(10, 0), P(20, 0)});
        });
        const auto l = all<LineGeom>(r.d()).at(0);
        const double a = deg(c.angle);
        // The line lies on the X axis, so its ends turn to (10 cos a, 10 sin a) and (20 cos a, 20
        // sin a); checking both shows that the length is kept as well.
        EXPECT_TRUE(Near(l.a, P(10 * std::cos(a), 10 * std::sin(a)))) << c.what;
        EXPECT_TRUE(Near(l.b, P(20 * std::cos(a), 20 * std::sin(a)))) << c.what;
    }
}

TEST(Scale, EachKindGrowsFromTheBasePoint) {
    // Factor 2 about (10, 0): p goes to (10, 0) + 2 (p - (10, 0)).
    Fixture f;
    Session r("SCALE\nALL\n\n10,0\n2\n", std::ref(f));
    auto& d = r.d();
    const auto& l = host::geomGet<LineGeom>(d.findEntity(f.line)->geom);
    // The start of the line is the base point itself, so it must not move.
    EXPECT_TRUE(Near(l.a, P(10, 0)));
    EXPECT_TRUE(Near(l.b, P(30, 0)));
    const auto& c = host::geomGet<CircleGeom>(d.findEntity(f.circle)->geom);
    // 10 + 2 (30 - 10) = 50.
    EXPECT_TRUE(Near(c.centre, P(50, 0)));
    EXPECT_DOUBLE_EQ(c.radius, 10);
    const auto& a = host::geomGet<ArcGeom>(d.findEntity(f.arc)->geom);
    EXPECT_TRUE(Near(a.centre, P(-10, 60)));
    EXPECT_DOUBLE_EQ(a.radius, 10);
    // An even scale keeps directions: the radius doubles but the arc's angles stay as they were.
    EXPECT_TRUE(SameAngle(a.startAngle, 0));
    EXPECT_TRUE(SameAngle(a.endAngle, deg(90)));
    const auto& t = host::geomGet<TextGeom>(d.findEntity(f.txt)->geom);
    EXPECT_TRUE(Near(t.position, P(70, 20)));
    EXPECT_DOUBLE_EQ(t.height, 4);
    const auto& i = host::geomGet<InsertGeom>(d.findEntity(f.ins)->geom);
    EXPECT_TRUE(Near(i.position, P(90, 0)));
    // An insert has no size of its own to change; its growth goes into the scale factors, and both
    // must take it or the block would be distorted.
    EXPECT_DOUBLE_EQ(i.xScale, 2);
    EXPECT_DOUBLE_EQ(i.yScale, 2);
}

TEST(Scale, TheFactorCanBeGivenInEachWay) {
    struct Case {
        const char* what;
        const char* answers;
        double factor;
    };
    // A single point gives the factor by its distance from the base: 0,3 is 3 away. With R the
    // factor is the new length over the reference: 25 / 10 = 2.5; the points 0,0 and 0,4 make a
    // reference of 4, so 2 gives 0.5; a reference of 5 and a point 20 away give 4.
    const Case cases[] = {
        {"a number", "0.5\n", 0.5},
        {"a point: its distance from the base point", "0,3\n", 3},
        {"reference and new length", "R\n10\n25\n", 2.5},
        {"reference by two points", "R\n0,0\n0,4\n2\n", 0.5},
        {"reference, the new length by a point", "R\n5\n0,20\n", 4},
    };
    for (const auto& c : cases) {
        Session r(std::string("SCALE\npick 10,0\n\n0,0\n") + c.answers, [](host::Drawing& d) {
            add(d, LineGeom{P(10, 0), P(20, 0)});
        });
        const auto l = all<LineGeom>(r.d()).at(0);
        EXPECT_TRUE(Near(l.a, P(10 * c.factor, 0))) << c.what;
        EXPECT_TRUE(Near(l.b, P(20 * c.factor, 0))) << c.what;
    }
}

// The same refusal reaches the two callers differently: a script gets a `ScriptError` out of
// `run()`, an add-on gets RTCAN as the return value. In both cases the line must be found
// unscaled.
TEST(Scale, AFactorOfZeroOrBelowIsRefused) {
    for (const char* bad : {"0", "-2"}) {
        // A script stops at the line, naming it; the drawing stays.
        testing_support::ScriptedHost h(std::string("SCALE\npick 10,0\n\n0,0\n") + bad + "\n");
        // Unlike a session, the scripted host does nothing until `run()` is called, so the line
        // can be added first and the throw caught around the run alone.
        add(h.drawing(), LineGeom{P(10, 0), P(20, 0)});
        EXPECT_THROW(h.host().run(), host::ScriptError) << bad;
        EXPECT_NE(h.transcript().find("Requires a positive, nonzero value."), std::string::npos);
        EXPECT_TRUE(Near(all<LineGeom>(h.drawing()).at(0).b, P(20, 0)));
    }
    // An add-on's list with a bad factor ends the command, nothing changed.
    testing_support::ScriptedHost h("");
    add(h.drawing(), LineGeom{P(10, 0), P(20, 0)});
    // The empty string is the Enter that ends the selection after L, just as the blank line does
    // in a script.
    EXPECT_EQ(h.host().issueCommand({CommandArg("SCALE"), CommandArg("L"), CommandArg(""),
                                     CommandArg(ads_point{0, 0, 0}), CommandArg(0.0)}),
              RTCAN);
    EXPECT_TRUE(Near(all<LineGeom>(h.drawing()).at(0).b, P(20, 0)));
}

// A map that would take a coordinate beyond a double (inf, which no file
// can hold: the entity would be left out of the next save) leaves the
// object as it was and says so; the rest of the selection is mapped.
TEST(Transform, WhatWouldGoBeyondADoubleStaysAndIsNamed) {
    // A double ends near 1.8e308. Scaling by 10 takes 1e308 to 1e309, and moving or copying by
    // 1e308 takes it to 2e308; the near line only reaches about 1e308 and is mapped. Half a turn
    // about -1e308 sends even the near line to about -2e308, so neither can be turned and the
    // expected text leaves out the count. The stretch window holds only the end (1e308, 0) of the
    // far line.
    struct Case {
        const char* what;
        const char* script;
        const char* says;
        // Copy ends with three: the two originals and the copy of the near line. The far line gets
        // no copy.
        std::size_t lines;  // after the command: copies are added
    };
    // The far line stands at 1e308; the near one at 10..20.
    const Case cases[] = {
        {"scale", "SCALE\nALL\n\n0,0\n10\n", "1 object could not be scaled", 2},
        {"rotate about a far point", "ROTATE\nALL\n\n-1e308,0\n180\n", "could not be rotated", 2},
        {"move", "MOVE\nALL\n\n0,0\n1e308,0\n", "1 object could not be moved", 2},
        {"copy", "COPY\nALL\n\n0,0\n1e308,0\n\n", "1 object could not be copied", 3},
        {"stretch", "STRETCH\nC\n9e307,-1\n1.1e308,1\n\n0,0\n1e308,0\n",
         "1 object could not be stretched", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ScriptedHost h(c.script);
        // Added first, so the far line is `lines.at(0)` below.
        add(h.drawing(), LineGeom{P(1e308, 0), P(1e308, 10)});
        add(h.drawing(), LineGeom{P(10, 0), P(20, 0)});
        h.host().run();
        EXPECT_NE(h.transcript().find(c.says), std::string::npos) << h.transcript();
        const auto lines = all<LineGeom>(h.drawing());
        ASSERT_EQ(lines.size(), c.lines);
        // Every line is looked at, copies too, so a result that overflowed cannot hide behind a
        // correct message.
        for (const auto& l : lines)
            EXPECT_TRUE(std::isfinite(l.a.x) && std::isfinite(l.b.x) && std::isfinite(l.a.y) &&
                        std::isfinite(l.b.y));
        EXPECT_TRUE(Near(lines.at(0).a, P(1e308, 0)));  // the far line as it was
    }
    // A reference and a new length whose quotient is no number of a double.
    testing_support::ScriptedHost h("SCALE\nALL\n\n0,0\nR\n1e-300\n1e300\n");
    // 1e300 / 1e-300 would be 1e600, which overflows, though each answer is a valid positive
    // length by itself. The check therefore has to be made on the quotient.
    add(h.drawing(), LineGeom{P(10, 0), P(20, 0)});
    h.host().run();
    EXPECT_NE(h.transcript().find("Requires a positive, nonzero value."), std::string::npos);
    EXPECT_TRUE(Near(all<LineGeom>(h.drawing()).at(0).b, P(20, 0)));
}

TEST(Mirror, CopiesOrFlipsEachKindAcrossTheLine) {
    // Across the Y axis: (x, y) goes to (-x, y).
    for (const bool erase : {false, true}) {
        Fixture f;
        // Y erases the sources; the bare Enter takes the default, which keeps them.
        Session r(std::string("MIRROR\nALL\n\n0,0\n0,10\n") + (erase ? "Y\n" : "\n"), std::ref(f));
        auto& d = r.d();
        EXPECT_EQ(d.entities().size(), erase ? 5u : 10u);
        // Copies are added after the sources, so `back()` is the mirrored one in both rounds: the
        // copy when the source stays, the only line when it does not.
        const auto lines = all<LineGeom>(d);
        const auto& l = lines.back();
        EXPECT_TRUE(Near(l.a, P(-10, 0)));
        EXPECT_TRUE(Near(l.b, P(-20, 0)));
        const auto a = all<ArcGeom>(d).back();
        // The quarter from 0 to 90 degrees lands on 90 to 180.
        EXPECT_TRUE(Near(a.centre, P(0, 30)));
        // Mirroring reverses the sense of an arc, so its ends change places to keep it running
        // counterclockwise: the old end at 90 stays at 90 and becomes the start, the old start at
        // 0 goes to 180 and becomes the end.
        EXPECT_TRUE(SameAngle(a.startAngle, deg(90)));
        EXPECT_TRUE(SameAngle(a.endAngle, deg(180)));
        // The text still reads left to right: it ends where it began.
        const auto t = all<TextGeom>(d).back();
        EXPECT_TRUE(SameAngle(t.rotation, 0));
        // The text ran to the right from x = 40, so its mirror image fills the space to the left
        // of -40. Right alignment (2) at that point puts unmirrored letters there, which is why
        // `alignPoint` is checked and not `position`.
        EXPECT_EQ(t.hAlign, 2);
        EXPECT_TRUE(Near(t.alignPoint, P(-40, 10)));
        // With the source erased its id must still find the text: the object itself is flipped,
        // not replaced by a new one.
        if (erase) {
            EXPECT_TRUE(
                Near(host::geomGet<TextGeom>(d.findEntity(f.txt)->geom).alignPoint, P(-40, 10)));
        }
        EXPECT_EQ(d.undoSteps(), 1u);
    }
}

TEST(Mirror, AnInsertIsMirroredAsAWhole) {
    // The insert's whole map after the mirror is the mirror after its map.
    struct Case {
        double rot, sx, sy;
        host::Vec3 p, q;
    };
    // A plain insert across the Y axis, a turned and unevenly scaled one across a slanting line
    // off the origin, and one that is already mirrored by a negative Y scale.
    const Case cases[] = {{0, 1, 1, P(0, 0), P(0, 1)},
                          {deg(30), 2, 1, P(1, 1), P(4, 3)},
                          {deg(200), 1, -1, P(0, 5), P(5, 5)}};
    for (const auto& c : cases) {
        InsertGeom i;
        i.position = P(7, 3);
        i.rotation = c.rot;
        i.xScale = c.sx;
        i.yScale = c.sy;
        host::Geometry g = host::Indirect<InsertGeom>(i);
        const host::Affine m = host::Affine::mirror(c.p, c.q);
        // Calls the geometry function directly, with no command or drawing. It rewrites `g` in
        // place, so its success is asserted before the result is read.
        ASSERT_TRUE(host::transformGeometry(g, m));
        const auto& o = host::geomGet<InsertGeom>(g);
        // `after` applies the placement first and the mirror second. In the first case the block
        // point (1, 0) is placed at (8, 3) and mirrored to (-8, 3).
        const host::Affine want = m.after(host::Affine::placement(i.position, c.sx, c.sy, c.rot));
        const host::Affine got =
            host::Affine::placement(o.position, o.xScale, o.yScale, o.rotation);
        // The maps are compared, not the fields, because different fields can mean the same map: a
        // turn of 180 with scales (1, -1) equals no turn with (-1, 1). The first three points are
        // not in one line and so fix a plane affine map; the fourth is a cross-check.
        for (const auto& probe : {P(0, 0), P(1, 0), P(0, 1), P(3, -2)})
            EXPECT_TRUE(Near(got.apply(probe), want.apply(probe)));
    }
}

TEST(Mirror, TextAcrossAHorizontalLineHangsFromItsMirroredBaseline) {
    Session r("MIRROR\nL\n\n0,0\n10,0\nY\n",
              [](host::Drawing& d) { add(d, host::Indirect<TextGeom>(text(5, 3))); });
    const auto t = all<TextGeom>(r.d()).at(0);
    EXPECT_TRUE(SameAngle(t.rotation, 0));
    // The letters stood above the baseline at y = 3, so their image hangs below y = -3. Top
    // alignment there fills the same space with upright letters.
    EXPECT_EQ(t.vAlign, 3);  // its top where its baseline was mirrored to
    EXPECT_TRUE(Near(t.alignPoint, P(5, -3)));
}

TEST(Mirror, WithMirrtextOneTheLettersAreMirroredToo) {
    // The two flags are separate bits, so a text can carry both; mirroring toggles one of them and
    // leaves the other.
    const int back = TextGeom::kBackward, down = TextGeom::kUpsideDown;
    // The slanting case: a mirror line at 30 degrees sends a direction t to 60 - t, so the
    // baseline goes from 0 to 60. Upside down at 60 and backwards at 240 look the same, and 60 is
    // the smaller turn. The point (10, 5) goes to about (9.33, 6.16).
    struct Case {
        const char* what;
        double rotation;  // degrees
        int flags;
        const char* line;  // two points of the mirror line
        host::Vec3 position;
        double wantRotation;
        int wantFlags;
    };
    // Letters mirrored along their baseline read backwards; across it they
    // stand upside down; of the two, the way that leaves the text turned
    // least.
    const Case cases[] = {
        {"across a vertical line: backwards", 0, 0, "0,0\n0,10\n", P(-10, 5), 0, back},
        {"across a horizontal line: upside down", 0, 0, "0,0\n10,0\n", P(10, -5), 0, down},
        {"an upright text across a vertical line: upside down", 90, 0, "0,0\n0,10\n", P(-10, 5), 90,
         down},
        {"a backward text mirrored back", 0, back, "0,0\n0,10\n", P(-10, 5), 0, 0},
        {"a text upside down across a vertical line: both", 0, down, "0,0\n0,10\n", P(-10, 5), 0,
         back | down},
        {"across a slanting line at 30 degrees", 0, 0, "0,0\n10,5.7735026919\n",
         P(10 * std::cos(deg(60)) + 5 * std::sin(deg(60)),
           10 * std::sin(deg(60)) - 5 * std::cos(deg(60))),
         60, down},
    };
    for (const auto& c : cases) {
        // MIRRTEXT is set in the same script ahead of MIRROR, which reads it when it runs. The
        // session further down does not set it and so sees the default.
        Session r(std::string("MIRRTEXT\n1\nMIRROR\nL\n\n") + c.line + "Y\n",
                  [&](host::Drawing& d) {
                      TextGeom t = text(10, 5, deg(c.rotation));
                      t.generation = c.flags;
                      add(d, host::Indirect<TextGeom>(t));
                  });
        const auto t = all<TextGeom>(r.d()).at(0);
        EXPECT_TRUE(Near(t.position, c.position)) << c.what;
        EXPECT_TRUE(SameAngle(t.rotation, deg(c.wantRotation))) << c.what;
        EXPECT_EQ(t.generation, c.wantFlags) << c.what;
        // Here the flags carry the mirroring, so the text keeps its plain alignment and `position`
        // is simply the mirrored point.
        EXPECT_EQ(t.hAlign, 0) << c.what;
        EXPECT_EQ(t.vAlign, 0) << c.what;
    }
    // MIRRTEXT 0, the default: the text reads left to right, no flags.
    Session plain("MIRROR\nL\n\n0,0\n0,10\nY\n",
                  [](host::Drawing& d) { add(d, host::Indirect<TextGeom>(text(10, 5))); });
    EXPECT_EQ(all<TextGeom>(plain.d()).at(0).generation, 0);
    EXPECT_EQ(all<TextGeom>(plain.d()).at(0).hAlign, 2);
}

TEST(Mirror, AMirroredTextUndoesAndRedoes) {
    // N keeps the source, so the mirrored text is a second entity: U must remove it and REDO must
    // bring it back with its flag, not just its place.
    const std::string mirror = "MIRRTEXT\n1\nMIRROR\nL\n\n0,0\n0,10\nN\n";
    auto fill = [](host::Drawing& d) { add(d, host::Indirect<TextGeom>(text(10, 5))); };
    Session undone(mirror + "U\n", fill);
    ASSERT_EQ(all<TextGeom>(undone.d()).size(), 1u);
    EXPECT_EQ(all<TextGeom>(undone.d())[0].generation, 0);
    Session redone(mirror + "U\nREDO\n", fill);
    ASSERT_EQ(all<TextGeom>(redone.d()).size(), 2u);
    EXPECT_EQ(all<TextGeom>(redone.d())[1].generation, TextGeom::kBackward);
}

TEST(Mirror, APolylineTurnsItsBulgesRound) {
    Session r("MIRROR\nL\n\n0,0\n0,1\nY\n", [](host::Drawing& d) {
        LwPolylineGeom p;
        // The third value of a vertex is its bulge, the tangent of a quarter of the arc's angle; 1
        // is a half circle running counterclockwise from the first vertex to the second.
        p.vertices = {{0, 0, 1, 0, 0}, {10, 0, 0, 0, 0}};
        add(d, p);
    });
    const auto p = all<LwPolylineGeom>(r.d()).at(0);
    EXPECT_DOUBLE_EQ(p.vertices[0].x, 0);
    EXPECT_DOUBLE_EQ(p.vertices[1].x, -10);
    // The vertices keep their order, but the mirror makes the arc run clockwise, so the sign of
    // the bulge must turn. Left at 1, the half circle would lie on the wrong side of the segment.
    EXPECT_DOUBLE_EQ(p.vertices[0].bulge, -1);
}

TEST(Transform, AnItemsGroupGoesWhole) {
    struct Case {
        const char* script;
        host::Vec3 otherEnd;  // where the unpicked member's end (20, 5) goes
    };
    const Case cases[] = {
        {"ROTATE\npick 0,0.5\n\n0,0\n90\n", P(-5, 20)},
        {"SCALE\npick 0,0.5\n\n0,0\n2\n", P(40, 10)},
        {"MIRROR\npick 0,0.5\n\n0,0\n0,1\nY\n", P(-20, 5)},
        {"MOVE\npick 0,0.5\n\n0,0\n1,1\n", P(21, 6)},
    };
    for (const auto& c : cases) {
        // Declared outside the session because the id is set while the drawing is filled and
        // needed after the script has run.
        std::uint64_t other = 0;
        Session r(c.script, [&](host::Drawing& d) {
            // The pick at 0,0.5 touches only this member; the other can be reached only through
            // the group.
            const auto a = add(d, LineGeom{P(0, 0), P(0, 5)});
            other = add(d, LineGeom{P(10, 5), P(20, 5)});
            add(d, LineGeom{P(30, 30), P(40, 30)});  // in no group
            makeGroup(d, {a, other});
        });
        EXPECT_TRUE(Near(host::geomGet<LineGeom>(r.d().findEntity(other)->geom).b, c.otherEnd))
            << c.script;
        // The ungrouped line was added last. MIRROR is answered with Y above, so no copies follow
        // it and `back()` is still that line.
        EXPECT_TRUE(Near(all<LineGeom>(r.d()).back().a, P(30, 30))) << c.script;
    }
}

TEST(Transform, ObjectsOnALockedLayerAreNotTaken) {
    Session r("ROTATE\nALL\n\n0,0\n180\n", [](host::Drawing& d) {
        add(d, LineGeom{P(1, 0), P(2, 0)});
        add(d, LineGeom{P(1, 1), P(2, 1)}, "LOCKED");
        // This is a copy of the layer, so the lock takes effect only once `setLayer` writes it
        // back. It is set after the line has been added to the layer.
        host::Layer l = *d.findLayer("LOCKED");
        l.locked = true;
        d.setLayer(l);
    });
    const auto lines = all<LineGeom>(r.d());
    EXPECT_TRUE(Near(lines[0].a, P(-1, 0)));
    EXPECT_TRUE(Near(lines[1].a, P(1, 1)));
    EXPECT_NE(r.h.transcript().find("1 was on a locked layer."), std::string::npos);
}

TEST(Transform, EachIsOneUndoStepAndRedoes) {
    const char* commands[] = {"ROTATE\nALL\n\n0,0\n33\n", "SCALE\nALL\n\n1,1\n3\n",
                              "MIRROR\nALL\n\n0,0\n1,2\n\n", "MIRROR\nALL\n\n0,0\n1,2\nY\n",
                              "STRETCH\nC\n15,-1\n25,1\n\n0,0\n5,5\n"};
    for (const char* c : commands) {
        Fixture f;
        // The trailing U means the session ends with the command undone; the redo is then made on
        // the drawing directly.
        Session r(std::string(c) + "U\n", std::ref(f));
        auto& d = r.d();
        ASSERT_EQ(d.entities().size(), 5u) << c;
        const auto& l = host::geomGet<LineGeom>(d.findEntity(f.line)->geom);
        EXPECT_TRUE(Near(l.b, P(20, 0))) << c;
        EXPECT_TRUE(d.redo()) << c;
        // A mirror that keeps its sources leaves the original line alone, so there the redo shows
        // in the count going from 5 to 10. For the other commands it shows in the line's end
        // leaving (20, 0).
        const bool copied = d.entities().size() == 10;
        EXPECT_TRUE(copied ||
                    !Near(host::geomGet<LineGeom>(d.findEntity(f.line)->geom).b, P(20, 0)))
            << c;
    }
}

TEST(Transform, AnAddOnIssuesThemWithTheirAnswers) {
    testing_support::ScriptedHost h("");
    add(h.drawing(), LineGeom{P(10, 0), P(20, 0)});
    // A number given for the angle is in degrees, as when typed: 90.0 takes (20, 0) to (0, 20).
    EXPECT_EQ(h.host().issueCommand({CommandArg("ROTATE"), CommandArg("L"), CommandArg(""),
                                     CommandArg(ads_point{0, 0, 0}), CommandArg(90.0)}),
              RTNORM);
    EXPECT_TRUE(Near(all<LineGeom>(h.drawing()).at(0).b, P(0, 20)));
    EXPECT_EQ(h.host().issueCommand({CommandArg("MIRROR"), CommandArg("L"), CommandArg(""),
                                     CommandArg(ads_point{0, 0, 0}), CommandArg(ads_point{1, 0, 0}),
                                     CommandArg("Y")}),
              RTNORM);
    // The second command works on the result of the first: across the X axis (0, 20) goes to (0,
    // -20).
    EXPECT_TRUE(Near(all<LineGeom>(h.drawing()).at(0).b, P(0, -20)));
}

TEST(Stretch, PointsInsideTheCrossingMoveTheRestStay) {
    // Crossing (8,-1)-(12,11), displacement (5,0).
    struct Case {
        const char* what;
        host::Geometry before;
        std::vector<host::Vec3> after;  // the points that fix it afterwards
    };
    LwPolylineGeom square;
    square.closed = true;
    square.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The window spans x from 8 to 12. The last circle reaches from x = 1 to 9, so it crosses the
    // window and still must stay: a circle goes by its centre, not by what the window touches.
    const std::vector<Case> cases = {
        {"a polyline's vertices inside", square, {P(0, 0), P(15, 0), P(15, 10), P(0, 10)}},
        {"a line's end inside", LineGeom{P(0, 5), P(9, 5)}, {P(0, 5), P(14, 5)}},
        {"a line wholly inside moves", LineGeom{P(9, 1), P(11, 2)}, {P(14, 1), P(16, 2)}},
        {"a circle whose centre is inside moves", CircleGeom{P(10, 5), 4}, {P(15, 5)}},
        {"a circle whose centre is outside stays", CircleGeom{P(5, 5), 4}, {P(5, 5)}},
    };
    for (const auto& c : cases) {
        Session r("STRETCH\nC\n8,-1\n12,11\n\n0,0\n5,0\n",
                  [&](host::Drawing& d) { add(d, c.before); });
        const host::Entity& e = r.d().entities()[0];
        // Just one of the three lookups below matches the entity's kind and fills this. A result
        // of some other kind leaves it empty, and the size check stops the test before the points
        // are indexed.
        std::vector<host::Vec3> got;
        if (const auto* l = host::geomIf<LineGeom>(e.geom)) got = {l->a, l->b};
        if (const auto* p = host::geomIf<LwPolylineGeom>(e.geom))
            for (const auto& v : p->vertices) got.push_back(P(v.x, v.y));
        if (const auto* ci = host::geomIf<CircleGeom>(e.geom)) got = {ci->centre};
        ASSERT_EQ(got.size(), c.after.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(Near(got[i], c.after[i])) << c.what;
    }
}

TEST(Stretch, AnArcKeepsTheHeightOfItsBulge) {
    // The upper half circle of radius 10; its start (10, 0) moves to
    // (20, 0): the arc through (20, 0), (5, 10) and (-10, 0).
    Session r("STRETCH\nC\n9,-1\n11,1\n\n0,0\n10,0\n", [](host::Drawing& d) {
        // Of the arc's two ends only the start, (10, 0), lies in the window.
        add(d, ArcGeom{P(0, 0), 10, 0, M_PI});
    });
    const auto a = all<ArcGeom>(r.d()).at(0);
    // The new chord runs from -10 to 20, so half of it is 15, and the height stays 10. The radius
    // is (15 * 15 + 10 * 10) / (2 * 10) = 16.25 and the centre lies that far below the top at (5,
    // 10): y = 10 - 16.25 = -6.25.
    EXPECT_TRUE(Near(a.centre, P(5, -6.25)));
    EXPECT_DOUBLE_EQ(a.radius, 16.25);
    const auto at = [&](double ang) {
        return P(a.centre.x + a.radius * std::cos(ang), a.centre.y + a.radius * std::sin(ang));
    };
    // Centre and radius alone would also fit the rest of the circle; the end points, each checked
    // against its own angle, show that the upper part was kept.
    EXPECT_TRUE(Near(at(a.startAngle), P(20, 0)));
    EXPECT_TRUE(Near(at(a.endAngle), P(-10, 0)));
}

TEST(Stretch, AGroupWithAMemberInsideMovesWhole) {
    std::uint64_t outside = 0;
    Session r("STRETCH\nC\n-1,-1\n3,3\n\n0,0\n0,10\n", [&](host::Drawing& d) {
        const auto in = add(d, LineGeom{P(0, 0), P(2, 2)});
        // Far outside the window, so it can move only as a member of the group, and then by the
        // full displacement: y from 50 to 60.
        outside = add(d, LineGeom{P(50, 50), P(60, 50)});
        makeGroup(d, {in, outside});
    });
    EXPECT_TRUE(Near(host::geomGet<LineGeom>(r.d().findEntity(outside)->geom).a, P(50, 60)));
}

}  // namespace
