// FILLET with arcs, circles, parallel lines and polyline segments, and
// CHAMFER's and FILLET's Polyline options: the fillet's centre, its
// tangent points and the kept parts worked out from the radius and where
// the objects were picked.
#include <gtest/gtest.h>

#include "modify_support.h"

using namespace modify_test;
using host::ArcGeom;
using host::CircleGeom;
using host::LineGeom;
using host::LwPolylineGeom;

namespace {

::testing::AssertionResult SameArc(const ArcGeom& got, const ArcGeom& want) {
    // Radii may differ by 1e-7. Start is compared with start and end with end, so an arc over the
    // other part of the same circle fails, even though its centre, radius and end points agree.
    if (!Near(got.centre, want.centre) || std::fabs(got.radius - want.radius) > 1e-7 ||
        !SameAngle(got.startAngle, want.startAngle) || !SameAngle(got.endAngle, want.endAngle))
        return ::testing::AssertionFailure()
               << "arc at (" << got.centre.x << ", " << got.centre.y << ") r " << got.radius
               << " from " << got.startAngle * 180 / M_PI << " to " << got.endAngle * 180 / M_PI
               << " is not the one at (" << want.centre.x << ", " << want.centre.y << ") r "
               << want.radius << " from " << want.startAngle * 180 / M_PI << " to "
               << want.endAngle * 180 / M_PI;
    return ::testing::AssertionSuccess();
}

/// The angle of the point p seen from c.
double angleAt(const host::Vec3& c, const host::Vec3& p) {
    // atan2 gives -pi to pi, so a point below c has a negative angle: for the outside fillet, the
    // circle's touch point lies (-sqrt(35)/6, -1/6) from the centre, which gives about -170.4
    // degrees, the direction also written as 189.6. Expected angles built here must therefore be
    // compared with SameAngle, not by plain subtraction.
    return std::atan2(p.y - c.y, p.x - c.x);
}

// A line along the X axis through a circle of radius 5 at the origin (or
// its upper half as an arc), crossing it at (-5, 0) and (5, 0).
void lineAndCircle(host::Drawing& d) {
    // The fixtures add the line first. The tests pick objects by point, so this order does not
    // decide which one the command takes first.
    add(d, LineGeom{P(-10, 0), P(10, 0)});
    add(d, CircleGeom{P(0, 0), 5});
}
void lineAndArc(host::Drawing& d) {
    add(d, LineGeom{P(-10, 0), P(10, 0)});
    // The angles are in radians and the arc runs counterclockwise, from (5, 0) over the top (0, 5)
    // to (-5, 0). Both its ends lie on the line.
    add(d, ArcGeom{P(0, 0), 5, 0, M_PI});
}
// Two upper half circles of radius 5, centres 8 apart, crossing at (4, 3).
void twoArcs(host::Drawing& d) {
    // The left arc must stay first: the test reads it as arcs[0] and the right one as arcs[1].
    add(d, ArcGeom{P(0, 0), 5, 0, M_PI});
    add(d, ArcGeom{P(8, 0), 5, 0, M_PI});
}

// Expected values come from tangency alone. A fillet of radius 1 has its centre 1 from the line
// and 5 + 1 or 5 - 1 from the centre of a circle of radius 5, and the picks decide which of the
// possible fillets is meant.
TEST(FilletArcs, TangentToBothOnTheSideOfThePicks) {
    // These are the missing legs of right triangles: 6² - 1² = 35 for a centre outside the circle
    // and 1 above the line, 4² - 1² = 15 for one inside, and 6² - 4² = 20 for the height above the
    // midpoint between two centres 8 apart.
    const double r35 = std::sqrt(35.0), r15 = std::sqrt(15.0), r20 = std::sqrt(20.0);
    // The point on the circle at 45 degrees, about (3.535534, 3.535534). std::to_string keeps six
    // decimals, so the pick is very slightly off the curve.
    const std::string at45 = "pick " + std::to_string(5 * std::cos(deg(45))) + "," +
                             std::to_string(5 * std::sin(deg(45))) + "\n";
    struct Case {
        const char* what;
        void (*fill)(host::Drawing&);
        std::string answers;
        ArcGeom fillet;
        // An empty optional means that the case makes no check of that object, not that the object
        // should be gone.
        std::optional<LineGeom> line;  // the line as it is left
        std::optional<ArcGeom> arc;    // the (first) arc as it is left
    };
    // Outside the circle, above the line: the fillet's centre 1 above the
    // line and 5 + 1 from the circle's centre; it touches the circle on the
    // way to its centre.
    const host::Vec3 out{r35, 1, 0};
    // The touch point lies on the straight line between the two centres, 5 of the 6 units out from
    // the circle's: about (4.930, 0.833).
    const host::Vec3 outTouch{r35 * 5 / 6, 5.0 / 6, 0};
    // Inside the circle: 5 - 1 from its centre.
    const host::Vec3 in{r15, 1, 0};
    // From inside, the circle is touched beyond the fillet's centre, so the 4 units are stretched
    // to 5: about (4.841, 1.25).
    const host::Vec3 inTouch{r15 * 5 / 4, 5.0 / 4, 0};
    // Above both arcs: 6 from each centre.
    const host::Vec3 top{4, r20, 0};
    // The touch points are mirror images about x = 4: about (3.333, 3.727) and (4.667, 3.727).
    const host::Vec3 touch1{4 * 5.0 / 6, r20 * 5 / 6, 0}, touch2{8 - 4 * 5.0 / 6, r20 * 5 / 6, 0};
    // Fillet arcs run counterclockwise, and 270 degrees is the point straight below the centre,
    // where the line is touched. Outside, the arc ends there; inside, it starts there and runs to
    // about 14.5 degrees. The line keeps its picked side: a pick at x = 8 leaves sqrt(35) to 10,
    // one at x = 2 leaves -10 to sqrt(15).
    const std::vector<Case> cases = {
        {"line and circle, outside: the circle stays whole", lineAndCircle,
         "R\n1\npick 8,0\n" + at45, ArcGeom{out, 1, angleAt(out, outTouch), deg(270)},
         LineGeom{P(r35, 0), P(10, 0)}, std::nullopt},
        {"line and arc, outside: both trimmed", lineAndArc, "R\n1\npick 8,0\n" + at45,
         ArcGeom{out, 1, angleAt(out, outTouch), deg(270)}, LineGeom{P(r35, 0), P(10, 0)},
         ArcGeom{P(0, 0), 5, angleAt(P(0, 0), outTouch), M_PI}},
        {"arc and line, picked the other way round", lineAndArc, "R\n1\n" + at45 + "pick 8,0\n",
         ArcGeom{out, 1, angleAt(out, outTouch), deg(270)}, LineGeom{P(r35, 0), P(10, 0)},
         ArcGeom{P(0, 0), 5, angleAt(P(0, 0), outTouch), M_PI}},
        {"line and arc, inside the arc", lineAndArc, "R\n1\npick 2,0\npick 0,5\n",
         ArcGeom{in, 1, deg(270), angleAt(in, inTouch)}, LineGeom{P(-10, 0), P(r15, 0)},
         ArcGeom{P(0, 0), 5, angleAt(P(0, 0), inTouch), M_PI}},
        {"no trim leaves the line and the arc", lineAndArc, "T\nN\nR\n1\npick 8,0\n" + at45,
         ArcGeom{out, 1, angleAt(out, outTouch), deg(270)}, LineGeom{P(-10, 0), P(10, 0)},
         ArcGeom{P(0, 0), 5, 0, M_PI}},
        {"two arcs, above where they cross", twoArcs, "R\n1\npick 0,5\npick 8,5\n",
         ArcGeom{top, 1, angleAt(top, touch1), angleAt(top, touch2)}, std::nullopt,
         ArcGeom{P(0, 0), 5, angleAt(P(0, 0), touch1), M_PI}},
    };
    for (const auto& c : cases) {
        Session r("FILLET\n" + c.answers, c.fill);
        const auto arcs = all<ArcGeom>(r.d());
        ASSERT_FALSE(arcs.empty()) << c.what << r.h.transcript();
        // The fillet is expected as the last arc in the drawing, behind the arcs of the fixture.
        EXPECT_TRUE(SameArc(arcs.back(), c.fillet)) << c.what;
        if (c.line) {
            const auto l = all<LineGeom>(r.d()).at(0);
            EXPECT_TRUE(Near(l.a, c.line->a) && Near(l.b, c.line->b))
                << c.what << ": line (" << l.a.x << ", " << l.a.y << ") (" << l.b.x << ", " << l.b.y
                << ")";
        }
        if (c.arc) {
            // At least two arcs are needed here, or arcs[0] could be the fillet itself rather than
            // the trimmed original.
            ASSERT_GE(arcs.size(), 2u) << c.what;
            EXPECT_TRUE(SameArc(arcs[0], *c.arc)) << c.what;
        }
        // Comparing the function pointers tells which fixture the case used, so this check runs
        // for the two arcs only.
        if (c.fill == twoArcs) {
            // The second arc keeps its part from its start to the fillet.
            EXPECT_TRUE(SameArc(arcs[1], ArcGeom{P(8, 0), 5, 0, angleAt(P(8, 0), touch2)}));
        }
        // A circle has no end to trim back, so it must still be a circle and not have become an
        // arc.
        if (c.fill == lineAndCircle) {
            const auto circles = all<CircleGeom>(r.d());
            ASSERT_EQ(circles.size(), 1u) << c.what;
            EXPECT_DOUBLE_EQ(circles[0].radius, 5) << c.what;
        }
        // Trimming the objects and adding the arc must count together as one step, so that a
        // single U takes back the command.
        EXPECT_EQ(r.d().undoSteps(), 1u) << c.what;
    }
}

// The axis meets the arc's circle at x = -5 and x = 5. The line stops short at 3 and is expected
// to grow by 2 to (5, 0), while its picked left part stays. The arc already ends at that point, so
// it does not change.
TEST(FilletArcs, RadiusZeroExtendsALineToTheArc) {
    Session r("FILLET\nR\n0\npick 1,0\npick 0,5\n", [](host::Drawing& d) {
        add(d, LineGeom{P(-10, 0), P(3, 0)});
        add(d, ArcGeom{P(0, 0), 5, 0, M_PI});
    });
    const auto l = all<LineGeom>(r.d()).at(0);
    EXPECT_TRUE(Near(l.a, P(-10, 0)));
    EXPECT_TRUE(Near(l.b, P(5, 0)));
    ASSERT_EQ(all<ArcGeom>(r.d()).size(), 1u);  // no fillet arc
    EXPECT_TRUE(SameArc(all<ArcGeom>(r.d())[0], ArcGeom{P(0, 0), 5, 0, M_PI}));
}

TEST(FilletArcs, WhereNoFilletFitsTheRadiusIsTooLarge) {
    // Inside the circle between the line and the arc above it there is no
    // room for a radius of 3 (its centre would be 3 above the line and 2
    // from the circle's centre); nor can a radius of 1 bridge a circle 5
    // clear of the line.
    const struct {
        void (*fill)(host::Drawing&);
        const char* answers;
    } cases[] = {
        {lineAndArc, "R\n3\npick 2,0\npick 0,5\n\n"},
        {[](host::Drawing& d) {
             // The circle's lowest point is (0, 5), which is also the second pick. A circle
             // touching both there needs a radius of at least 2.5 to span the gap of 5.
             add(d, LineGeom{P(-10, 0), P(10, 0)});
             add(d, CircleGeom{P(0, 10), 5});
         },
         "R\n1\npick 0,0\npick 0,5\n\n"},
    };
    for (const auto& c : cases) {
        Session r(std::string("FILLET\n") + c.answers, c.fill);
        EXPECT_NE(r.h.transcript().find("Radius is too large."), std::string::npos)
            << r.h.transcript();
        // A refusal must leave no trace: no third entity, and the line's right end still at (10,
        // 0).
        EXPECT_EQ(r.d().entities().size(), 2u);
        EXPECT_TRUE(Near(all<LineGeom>(r.d()).at(0).b, P(10, 0)));
    }
}

// The same outside fillet as above, with the arc picked at its top. One U must restore both
// trimmed objects and remove the new arc; REDO must bring all of it back, giving three entities
// and a line that starts at sqrt(35) again.
TEST(FilletArcs, UndoAndRedoTakeTheWholeFillet) {
    const std::string fillet = "FILLET\nR\n1\npick 8,0\npick 0,5\n";
    Session undone(fillet + "U\n", lineAndArc);
    EXPECT_EQ(undone.d().entities().size(), 2u);
    EXPECT_TRUE(SameArc(all<ArcGeom>(undone.d()).at(0), ArcGeom{P(0, 0), 5, 0, M_PI}));
    EXPECT_TRUE(Near(all<LineGeom>(undone.d()).at(0).a, P(-10, 0)));
    Session redone(fillet + "U\nREDO\n", lineAndArc);
    EXPECT_EQ(redone.d().entities().size(), 3u);
    EXPECT_TRUE(Near(all<LineGeom>(redone.d()).at(0).a, P(std::sqrt(35.0), 0)));
}

// Lines at y = 0 and y = 4 give a centre at y = 2 and a radius of 2, even after R is set to 5. The
// centre's x is the end of the first picked line nearer to the pick, and the second line is moved
// to that x. The half circle bulges outwards: 270 to 90 degrees at a right-hand end, 90 to 270 at
// a left-hand one.
TEST(FilletParallel, AHalfCircleAtTheFirstLinesPickedEnd) {
    struct Case {
        const char* what;
        const char* answers;
        ArcGeom arc;
        LineGeom second;
        // Tells which line of the fixture was picked second, and so which one the case expects to
        // be adjusted.
        bool secondIsUpper;
    };
    // The lines 4 apart: a half circle of radius 2 whatever the radius set.
    const Case cases[] = {
        {"at the right-hand end, the second line extended", "R\n5\npick 9,0\npick 5,4\n",
         ArcGeom{P(10, 2), 2, deg(270), deg(90)}, LineGeom{P(2, 4), P(10, 4)}, true},
        {"at the left-hand end, the second line trimmed", "pick 1,0\npick 5,4\n",
         ArcGeom{P(0, 2), 2, deg(90), deg(270)}, LineGeom{P(0, 4), P(8, 4)}, true},
        {"picked from the upper line", "pick 3,4\npick 5,0\n",
         ArcGeom{P(2, 2), 2, deg(90), deg(270)}, LineGeom{P(2, 0), P(10, 0)}, false},
        {"no trim", "T\nN\npick 9,0\npick 5,4\n", ArcGeom{P(10, 2), 2, deg(270), deg(90)},
         LineGeom{P(2, 4), P(8, 4)}, true},
    };
    for (const auto& c : cases) {
        Session r(std::string("FILLET\n") + c.answers, [](host::Drawing& d) {
            add(d, LineGeom{P(0, 0), P(10, 0)});
            add(d, LineGeom{P(2, 4), P(8, 4)});
        });
        const auto arcs = all<ArcGeom>(r.d());
        ASSERT_EQ(arcs.size(), 1u) << c.what << r.h.transcript();
        EXPECT_TRUE(SameArc(arcs[0], c.arc)) << c.what;
        const auto lines = all<LineGeom>(r.d());
        ASSERT_EQ(lines.size(), 2u) << c.what;
        // The lower line is added first, so index 0 is the lower and 1 the upper, whichever was
        // picked first.
        const LineGeom& second = lines[c.secondIsUpper ? 1 : 0];
        EXPECT_TRUE(Near(second.a, c.second.a) && Near(second.b, c.second.b))
            << c.what << ": (" << second.a.x << ", " << second.a.y << ") (" << second.b.x << ", "
            << second.b.y << ")";
        EXPECT_EQ(r.d().undoSteps(), 1u) << c.what;
    }
}

TEST(FilletPolylineSegments, TwoSegmentsOfOnePolylineStayOnePolyline) {
    // A bulge is the tangent of a quarter of the arc's angle: for 90 degrees it is tan(22.5°),
    // about 0.4142. It is positive for a counterclockwise arc and negative for a clockwise one.
    const double quarter = std::tan(M_PI / 8);
    struct Case {
        const char* what;
        LwPolylineGeom polyline;
        const char* answers;
        std::vector<std::array<double, 3>> vertices;  // x, y, bulge
    };
    // At a right angle the cut back along each side equals the radius, so radius 2 replaces (10,
    // 0) by (8, 0) and (10, 2). The bulge sits on the first of the two, since it describes the
    // segment that starts at its vertex. In the closed case the corner is the first vertex, so the
    // list then starts with (0, 2), on the last side.
    const std::vector<Case> cases = {
        {"an open polyline's corner, turning left",
         LwPolylineGeom{{{0, 0}, {10, 0}, {10, 10}}, false},
         "R\n2\npick 5,0\npick 10,5\n",
         {{0, 0, 0}, {8, 0, quarter}, {10, 2, 0}, {10, 10, 0}}},
        {"turning right",
         LwPolylineGeom{{{0, 0}, {10, 0}, {10, -10}}, false},
         "R\n2\npick 10,-5\npick 5,0\n",
         {{0, 0, 0}, {8, 0, -quarter}, {10, -2, 0}, {10, -10, 0}}},
        {"a closed polyline's first corner, between its last and first segments",
         LwPolylineGeom{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
         "R\n2\npick 5,0\npick 0,5\n",
         {{0, 2, quarter}, {2, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
        {"radius 0 leaves the corner",
         LwPolylineGeom{{{0, 0}, {10, 0}, {10, 10}}, false},
         "R\n0\npick 5,0\npick 10,5\n",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
    };
    for (const auto& c : cases) {
        Session r(std::string("FILLET\n") + c.answers,
                  [&](host::Drawing& d) { add(d, c.polyline); });
        // One entity means that the rounding went into the polyline as a bulge and not into a
        // separate arc.
        ASSERT_EQ(r.d().entities().size(), 1u) << c.what;
        const auto p = all<LwPolylineGeom>(r.d()).at(0);
        EXPECT_EQ(p.closed, c.polyline.closed) << c.what;
        ASSERT_EQ(p.vertices.size(), c.vertices.size()) << c.what << r.h.transcript();
        for (std::size_t i = 0; i < p.vertices.size(); ++i) {
            EXPECT_TRUE(
                Near(P(p.vertices[i].x, p.vertices[i].y), P(c.vertices[i][0], c.vertices[i][1])))
                << c.what << " vertex " << i;
            EXPECT_NEAR(p.vertices[i].bulge, c.vertices[i][2], 1e-12) << c.what << " vertex " << i;
        }
    }
}

// The polyline is open with three sides. The bottom and top sides share no vertex, and a radius of
// 20 would need 20 units along sides that are only 10 long.
TEST(FilletPolylineSegments, SegmentsThatDoNotMeetOrTooShortAreRefused) {
    const struct {
        const char* answers;
        const char* message;
    } cases[] = {
        {"R\n1\npick 5,0\npick 5,10\n\n", "Cannot fillet segments of a polyline that do not meet."},
        {"R\n20\npick 5,0\npick 10,5\n\n", "Radius is too large."},
    };
    for (const auto& c : cases) {
        Session r(std::string("FILLET\n") + c.answers, [](host::Drawing& d) {
            add(d, LwPolylineGeom{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false});
        });
        EXPECT_NE(r.h.transcript().find(c.message), std::string::npos) << r.h.transcript();
        EXPECT_EQ(all<LwPolylineGeom>(r.d()).at(0).vertices.size(), 4u);
    }
}

// With the P option a single pick on the first side treats the whole polyline, including a closed
// one's corner at its first vertex. The message counts corners: a square gives 4.
TEST(PolylineCorners, FilletAndChamferEveryCornerThatFits) {
    struct Case {
        const char* what;
        const char* script;
        LwPolylineGeom polyline;
        std::vector<std::array<double, 3>> vertices;  // x, y, bulge
        const char* message;
    };
    const double quarter = std::tan(M_PI / 8);
    const LwPolylineGeom square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true};
    // Two corners 3 apart: a radius of 2 cuts 2 back from each, so the
    // second does not fit beside the first.
    const LwPolylineGeom step{{{0, 0}, {10, 0}, {10, 3}, {20, 3}}, false};
    // The square with its corners rounded with radius 2.
    const LwPolylineGeom rounded{{{0, 2, quarter},
                                  {2, 0},
                                  {8, 0, quarter},
                                  {10, 2},
                                  {10, 8, quarter},
                                  {8, 10},
                                  {2, 10, quarter},
                                  {0, 8}},
                                 true};
    // The incoming side is the one that leads to the corner in vertex order. With distances 1 and
    // 2, corner (10, 0) becomes (9, 0) and (10, 2), and the closing corner (0, 0) becomes (0, 1)
    // and (2, 0). In the step, the side of 3 has room for chamfers of 1 + 1 but not for fillets of
    // 2 + 2. On the rounded square the old arcs are dropped first, so eight vertices become four
    // sharp corners, or eight new ones with radius 1.
    const std::vector<Case> cases = {
        {"chamfer distances 1 and 2: the first back along each corner's incoming side",
         "CHAMFER\nD\n1\n2\nP\npick 5,0\n",
         square,
         {{0, 1, 0},
          {2, 0, 0},
          {9, 0, 0},
          {10, 2, 0},
          {10, 9, 0},
          {8, 10, 0},
          {1, 10, 0},
          {0, 8, 0}},
         "4 lines were chamfered"},
        {"chamfer length 2 at 45 degrees",
         "CHAMFER\nA\n2\n45\nP\npick 5,0\n",
         square,
         {{0, 2, 0},
          {2, 0, 0},
          {8, 0, 0},
          {10, 2, 0},
          {10, 8, 0},
          {8, 10, 0},
          {2, 10, 0},
          {0, 8, 0}},
         "4 lines were chamfered"},
        {"a fillet that fits at one corner of two",
         "FILLET\nR\n2\nP\npick 5,0\n",
         step,
         {{0, 0, 0}, {8, 0, quarter}, {10, 2, 0}, {10, 3, 0}, {20, 3, 0}},
         "1 line was filleted\n1 was too short"},
        {"a filleted square made sharp again by radius 0",
         "FILLET\nR\n0\nP\npick 5,0\n",
         rounded,
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
         "4 lines were filleted"},
        {"a filleted square rounded anew with radius 1",
         "FILLET\nR\n1\nP\npick 5,0\n",
         rounded,
         {{0, 1, quarter},
          {1, 0, 0},
          {9, 0, quarter},
          {10, 1, 0},
          {10, 9, quarter},
          {9, 10, 0},
          {1, 10, quarter},
          {0, 9, 0}},
         "4 lines were filleted"},
        {"a chamfer that fits at both",
         "CHAMFER\nD\n1\n1\nP\npick 5,0\n",
         step,
         {{0, 0, 0}, {9, 0, 0}, {10, 1, 0}, {10, 2, 0}, {11, 3, 0}, {20, 3, 0}},
         "2 lines were chamfered"},
    };
    for (const auto& c : cases) {
        Session r(c.script, [&](host::Drawing& d) { add(d, c.polyline); });
        const auto p = all<LwPolylineGeom>(r.d()).at(0);
        // The sizes must match before the loop, which uses one index for both lists.
        ASSERT_EQ(p.vertices.size(), c.vertices.size()) << c.what << r.h.transcript();
        for (std::size_t i = 0; i < p.vertices.size(); ++i) {
            EXPECT_TRUE(
                Near(P(p.vertices[i].x, p.vertices[i].y), P(c.vertices[i][0], c.vertices[i][1])))
                << c.what << " vertex " << i;
            EXPECT_NEAR(p.vertices[i].bulge, c.vertices[i][2], 1e-12) << c.what << " vertex " << i;
        }
        EXPECT_NE(r.h.transcript().find(c.message), std::string::npos)
            << c.what << r.h.transcript();
        // However many corners were changed, they are undone together.
        EXPECT_EQ(r.d().undoSteps(), 1u) << c.what;
    }
}

}  // namespace
