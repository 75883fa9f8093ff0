// OFFSET, FILLET and CHAMFER: parallel copies, rounded and cut corners,
// worked out from the distances and radii asked for.
#include <gtest/gtest.h>

#include "modify_support.h"

using namespace modify_test;
using host::ArcGeom;
using host::CircleGeom;
using host::LineGeom;
using host::LwPolylineGeom;

namespace {

LwPolylineGeom square(double size) {
    LwPolylineGeom g;
    g.closed = true;
    g.vertices = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    return g;
}

TEST(Offset, LinesCirclesArcsAndPolylinesOnThePickedSide) {
    struct Case {
        const char* what;
        host::Geometry object;
        const char* answers;  // distance, object pick, side
        host::Geometry want;
    };
    const std::vector<Case> cases = {
        {"a line, above", LineGeom{P(0, 0), P(10, 0)}, "2\npick 5,0\n5,5\n",
         LineGeom{P(0, 2), P(10, 2)}},
        {"a line, below", LineGeom{P(0, 0), P(10, 0)}, "2\npick 5,0\n5,-1\n",
         LineGeom{P(0, -2), P(10, -2)}},
        {"a line through a point", LineGeom{P(0, 0), P(10, 0)}, "T\npick 5,0\n30,4\n",
         LineGeom{P(0, 4), P(10, 4)}},
        {"a distance by two points", LineGeom{P(0, 0), P(10, 0)}, "0,0\n3,4\npick 5,0\n1,1\n",
         LineGeom{P(0, 5), P(10, 5)}},
        {"a circle outwards", CircleGeom{P(0, 0), 5}, "2\npick 5,0\n10,0\n",
         CircleGeom{P(0, 0), 7}},
        {"a circle inwards", CircleGeom{P(0, 0), 5}, "2\npick 5,0\n1,0\n", CircleGeom{P(0, 0), 3}},
        {"an arc inwards", ArcGeom{P(0, 0), 5, 0, 1}, "2\npick 5,0\n1,0.1\n",
         ArcGeom{P(0, 0), 3, 0, 1}},
        {"a square outwards", square(10), "1\npick 10,5\n20,5\n",
         LwPolylineGeom{{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, true}},
        {"a square inwards", square(10), "1\npick 10,5\n5,5\n",
         LwPolylineGeom{{{1, 1}, {9, 1}, {9, 9}, {1, 9}}, true}},
    };
    for (const auto& c : cases) {
        Session r(std::string("OFFSET\n") + c.answers + "\n",
                  [&](host::Drawing& d) { add(d, c.object); });
        ASSERT_EQ(r.d().entities().size(), 2u) << c.what << r.h.transcript();
        const host::Geometry& got = r.d().entities()[1].geom;
        ASSERT_EQ(got.index(), c.want.index()) << c.what;
        if (const auto* l = host::geomIf<LineGeom>(got)) {
            EXPECT_TRUE(Near(l->a, host::geomGet<LineGeom>(c.want).a)) << c.what;
            EXPECT_TRUE(Near(l->b, host::geomGet<LineGeom>(c.want).b)) << c.what;
        } else if (const auto* ci = host::geomIf<CircleGeom>(got)) {
            EXPECT_DOUBLE_EQ(ci->radius, host::geomGet<CircleGeom>(c.want).radius) << c.what;
        } else if (const auto* a = host::geomIf<ArcGeom>(got)) {
            EXPECT_DOUBLE_EQ(a->radius, host::geomGet<ArcGeom>(c.want).radius) << c.what;
            EXPECT_DOUBLE_EQ(a->endAngle, 1) << c.what;
        } else {
            const auto& p = host::geomGet<LwPolylineGeom>(got);
            const auto& w = host::geomGet<LwPolylineGeom>(c.want);
            ASSERT_EQ(p.vertices.size(), w.vertices.size()) << c.what;
            for (std::size_t i = 0; i < p.vertices.size(); ++i)
                EXPECT_TRUE(
                    Near(P(p.vertices[i].x, p.vertices[i].y), P(w.vertices[i].x, w.vertices[i].y)))
                    << c.what << " vertex " << i;
        }
    }
}

TEST(Offset, RepeatsUntilEnterAsOneStepAndKeepsTheDistance) {
    Session r("OFFSET\n2\npick 5,0\n5,5\npick 5,2\n5,5\n\nOFFSET\n\npick 5,0\n5,-5\n\n",
              [](host::Drawing& d) {
                  add(d, LineGeom{P(0, 0), P(10, 0)});
              });
    const auto lines = all<LineGeom>(r.d());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(Near(lines[2].a, P(0, 4)));
    EXPECT_TRUE(Near(lines[3].a, P(0, -2)));  // Enter took the distance 2 again
    EXPECT_EQ(r.d().undoSteps(), 2u);
}

TEST(Offset, TooFarInsideIsRefusedAndBadDistancesToo) {
    Session r("OFFSET\n3\npick 2,0\n0.5,0\n\n", [](host::Drawing& d) {
        add(d, CircleGeom{P(0, 0), 2});
    });
    EXPECT_EQ(r.d().entities().size(), 1u);
    EXPECT_NE(r.h.transcript().find("Offset distance is too large for this object."),
              std::string::npos);
    testing_support::ScriptedHost h("OFFSET\n-1\n");
    EXPECT_THROW(h.host().run(), host::ScriptError);
    EXPECT_NE(h.transcript().find("Value must be positive and nonzero."), std::string::npos);
}

struct Vx {
    double x, y, bulge;
};

/// The bulge of the arc about c from a to b, anticlockwise.
double bulgeAbout(const host::Vec3& c, const host::Vec3& a, const host::Vec3& b) {
    const double sweep = std::fmod(
        std::atan2(b.y - c.y, b.x - c.x) - std::atan2(a.y - c.y, a.x - c.x) + 4 * M_PI, 2 * M_PI);
    return std::tan(sweep / 4);
}

/// p moved from c to the distance r.
host::Vec3 atRadius(const host::Vec3& c, const host::Vec3& p, double r) {
    const double k = r / std::hypot(p.x - c.x, p.y - c.y);
    return P(c.x + (p.x - c.x) * k, c.y + (p.y - c.y) * k);
}

TEST(Offset, APolylinesArcsMeetTheirNeighboursWhereTheOffsetsCross) {
    const double r50 = std::sqrt(50.0);
    const double quarter = std::tan(M_PI / 8);
    // A line along X into a quarter arc about (5,5) from (10,0) to (10,10):
    // a corner of 45 degrees at (10,0). Inside, the line's offset y = 1
    // meets the arc's circle of radius r50 - 1 where (x-5)^2 + 16 = r^2;
    // outside, y = -1 meets the circle of r50 + 1 where (x-5)^2 + 36 = r^2.
    const LwPolylineGeom lineArc{{{0, 0, 0}, {10, 0, quarter}, {10, 10, 0}}, false};
    const host::Vec3 o{5, 5, 0};
    const double rIn = r50 - 1, rOut = r50 + 1;
    const host::Vec3 jIn = P(5 + std::sqrt(rIn * rIn - 16), 1);
    const host::Vec3 jOut = P(5 + std::sqrt(rOut * rOut - 36), -1);
    const host::Vec3 endIn = atRadius(o, P(10, 10), rIn), endOut = atRadius(o, P(10, 10), rOut);
    // Two quarter arcs sagging below X, about (5,5) and (15,5), turning 90
    // degrees right at (10,0): on the outside of the turn their circles of
    // radius r50 - 1 cross at x = 10, above their ends.
    const LwPolylineGeom arcArc{{{0, 0, quarter}, {10, 0, quarter}, {20, 0, 0}}, false};
    const host::Vec3 jArcs = P(10, 5 - std::sqrt(rIn * rIn - 25));
    // A corner rounded with radius 1: offset inside by 2 the arc's radius
    // would be -1, so it goes and the lines meet; by 0.5 it stays.
    const LwPolylineGeom rounded{{{0, 0, 0}, {9, 0, quarter}, {10, 1, 0}, {10, 10, 0}}, false};
    // Two half circles of radius 5 joined by lines along y = 0 and y = 10.
    const LwPolylineGeom slot{{{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 1}}, true};
    struct Case {
        const char* what;
        LwPolylineGeom polyline;
        const char* answers;  // distance, pick, side
        std::vector<Vx> want;
    };
    const std::vector<Case> cases = {
        {"line into arc, inside",
         lineArc,
         "1\npick 5,0\n5,0.5\n",
         {{0, 1, 0}, {jIn.x, jIn.y, bulgeAbout(o, jIn, endIn)}, {endIn.x, endIn.y, 0}}},
        {"line into arc, outside",
         lineArc,
         "1\npick 5,0\n5,-0.5\n",
         {{0, -1, 0}, {jOut.x, jOut.y, bulgeAbout(o, jOut, endOut)}, {endOut.x, endOut.y, 0}}},
        {"arc into arc, outside the turn",
         arcArc,
         "1\npick 5,-2.0710678\n5,-1\n",
         {{atRadius(o, P(0, 0), rIn).x, atRadius(o, P(0, 0), rIn).y,
           bulgeAbout(o, atRadius(o, P(0, 0), rIn), jArcs)},
          {jArcs.x, jArcs.y, bulgeAbout(P(15, 5), jArcs, atRadius(P(15, 5), P(20, 0), rIn))},
          {atRadius(P(15, 5), P(20, 0), rIn).x, atRadius(P(15, 5), P(20, 0), rIn).y, 0}}},
        {"a rounded corner whose arc goes",
         rounded,
         "2\npick 5,0\n5,1\n",
         {{0, 2, 0}, {8, 2, 0}, {8, 10, 0}}},
        {"a closed slot outwards: every join tangent, the closing one too",
         slot,
         "1\npick 5,0\n5,-2\n",
         {{0, -1, 0}, {10, -1, 1}, {10, 11, 0}, {0, 11, 1}}},
        {"a closed slot inwards",
         slot,
         "2\npick 5,0\n5,1\n",
         {{0, 2, 0}, {10, 2, 1}, {10, 8, 0}, {0, 8, 1}}},
        {"a rounded corner whose arc stays",
         rounded,
         "0.5\npick 5,0\n5,0.2\n",
         {{0, 0.5, 0}, {9, 0.5, quarter}, {9.5, 1, 0}, {9.5, 10, 0}}},
    };
    for (const auto& c : cases) {
        Session r(std::string("OFFSET\n") + c.answers + "\n",
                  [&](host::Drawing& d) { add(d, c.polyline); });
        const auto ps = all<LwPolylineGeom>(r.d());
        ASSERT_EQ(ps.size(), 2u) << c.what << r.h.transcript();
        const auto& p = ps[1];
        ASSERT_EQ(p.vertices.size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < p.vertices.size(); ++i) {
            EXPECT_TRUE(Near(P(p.vertices[i].x, p.vertices[i].y), P(c.want[i].x, c.want[i].y)))
                << c.what << " vertex " << i;
            EXPECT_NEAR(p.vertices[i].bulge, c.want[i].bulge, 1e-9) << c.what << " vertex " << i;
        }
    }
}

TEST(Offset, APolylineOffsetUndoesAndRedoes) {
    auto fill = [](host::Drawing& d) {
        add(d, LwPolylineGeom{{{0, 0, 0}, {9, 0, std::tan(M_PI / 8)}, {10, 1, 0}, {10, 10, 0}},
                              false});
    };
    const std::string offset = "OFFSET\n2\npick 5,0\n5,1\n\n";
    Session undone(offset + "U\n", fill);
    EXPECT_EQ(all<LwPolylineGeom>(undone.d()).size(), 1u);
    Session redone(offset + "U\nREDO\n", fill);
    ASSERT_EQ(all<LwPolylineGeom>(redone.d()).size(), 2u);
    EXPECT_EQ(all<LwPolylineGeom>(redone.d())[1].vertices.size(), 3u);
}

// Two lines meeting at a corner (10, 0): one along the X axis, one up.
void corner(host::Drawing& d) {
    add(d, LineGeom{P(0, 0), P(10, 0)});
    add(d, LineGeom{P(10, 0), P(10, 10)});
}

TEST(Fillet, TwoLinesMeetInAnArcOrACorner) {
    struct Case {
        const char* what;
        void (*fill)(host::Drawing&);
        const char* answers;
        std::vector<host::Vec3> lineEnds;  // each line's ends, in order
        std::optional<ArcGeom> arc;
    };
    const std::vector<Case> cases = {
        {"radius 2 at a square corner",
         corner,
         "R\n2\npick 5,0\npick 10,5\n",
         {P(0, 0), P(8, 0), P(10, 2), P(10, 10)},
         ArcGeom{P(8, 2), 2, deg(270), 0}},
        {"radius 0 extends lines apart to their corner",
         [](host::Drawing& d) {
             add(d, LineGeom{P(0, 0), P(6, 0)});
             add(d, LineGeom{P(12, 2), P(12, 10)});
         },
         "R\n0\npick 5,0\npick 12,5\n",
         {P(0, 0), P(12, 0), P(12, 0), P(12, 10)},
         std::nullopt},
        {"crossing lines keep the picked sides",
         [](host::Drawing& d) {
             add(d, LineGeom{P(0, 0), P(10, 0)});
             add(d, LineGeom{P(5, -5), P(5, 5)});
         },
         "pick 2,0\npick 5,3\n",
         {P(0, 0), P(5, 0), P(5, 0), P(5, 5)},
         std::nullopt},
        {"no trim leaves the lines",
         corner,
         "T\nN\nR\n2\npick 5,0\npick 10,5\n",
         {P(0, 0), P(10, 0), P(10, 0), P(10, 10)},
         ArcGeom{P(8, 2), 2, deg(270), 0}},
    };
    for (const auto& c : cases) {
        Session r(std::string("FILLET\n") + c.answers, c.fill);
        const auto lines = all<LineGeom>(r.d());
        ASSERT_EQ(lines.size(), 2u) << c.what;
        const host::Vec3 got[] = {lines[0].a, lines[0].b, lines[1].a, lines[1].b};
        for (int i = 0; i < 4; ++i) {
            // Either end may come first.
            const int pair = i / 2 * 2;
            const bool same =
                Near(got[pair], c.lineEnds[pair]) && Near(got[pair + 1], c.lineEnds[pair + 1]);
            const bool swapped =
                Near(got[pair], c.lineEnds[pair + 1]) && Near(got[pair + 1], c.lineEnds[pair]);
            EXPECT_TRUE(same || swapped) << c.what << " line " << pair / 2;
        }
        const auto arcs = all<ArcGeom>(r.d());
        ASSERT_EQ(arcs.size(), c.arc ? 1u : 0u) << c.what << r.h.transcript();
        if (c.arc) {
            EXPECT_TRUE(Near(arcs[0].centre, c.arc->centre)) << c.what;
            EXPECT_DOUBLE_EQ(arcs[0].radius, c.arc->radius) << c.what;
            EXPECT_TRUE(SameAngle(arcs[0].startAngle, c.arc->startAngle)) << c.what;
            EXPECT_TRUE(SameAngle(arcs[0].endAngle, c.arc->endAngle)) << c.what;
        }
        EXPECT_EQ(r.d().undoSteps(), 1u) << c.what;
    }
}

TEST(Fillet, RefusalsLeaveTheLinesAsTheyWere) {
    struct Case {
        void (*fill)(host::Drawing&);
        const char* answers;
        const char* message;
    };
    const Case cases[] = {
        {corner, "R\n20\npick 5,0\npick 10,5\n\n", "Radius is too large."},
        {[](host::Drawing& d) {
             add(d, LineGeom{P(0, 0), P(10, 0)});
             add(d, LineGeom{P(20, 0), P(30, 0)});
         },
         "pick 5,0\npick 25,0\n\n", "Cannot fillet collinear lines."},
    };
    for (const auto& c : cases) {
        Session r(std::string("FILLET\n") + c.answers, c.fill);
        EXPECT_NE(r.h.transcript().find(c.message), std::string::npos) << r.h.transcript();
        EXPECT_TRUE(Near(all<LineGeom>(r.d()).at(0).b, P(10, 0)));
        EXPECT_TRUE(all<ArcGeom>(r.d()).empty());
    }
}

TEST(Fillet, APolylinesCornersAreRounded) {
    Session r("FILLET\nR\n2\nP\npick 5,0\n", [](host::Drawing& d) { add(d, square(10)); });
    const auto p = all<LwPolylineGeom>(r.d()).at(0);
    ASSERT_EQ(p.vertices.size(), 8u);
    // Each corner: where the arc leaves the side coming in (bulging a
    // quarter turn anticlockwise), then where it joins the side going out.
    EXPECT_TRUE(Near(P(p.vertices[0].x, p.vertices[0].y), P(0, 2)));
    EXPECT_DOUBLE_EQ(p.vertices[0].bulge, std::tan(M_PI / 8));
    EXPECT_TRUE(Near(P(p.vertices[1].x, p.vertices[1].y), P(2, 0)));
    EXPECT_DOUBLE_EQ(p.vertices[1].bulge, 0);
    EXPECT_NE(r.h.transcript().find("4 lines were filleted"), std::string::npos);
}

TEST(Chamfer, TwoLinesCutAtTheirDistances) {
    struct Case {
        const char* what;
        const char* answers;
        host::Vec3 cut1, cut2;  // where each line is cut
    };
    const Case cases[] = {
        {"distances 2 and 3", "D\n2\n3\npick 5,0\npick 10,5\n", P(8, 0), P(10, 3)},
        {"the second distance as the first by default", "D\n2\n\npick 5,0\npick 10,5\n", P(8, 0),
         P(10, 2)},
        {"length 2 at 45 degrees", "A\n2\n45\npick 5,0\npick 10,5\n", P(8, 0), P(10, 2)},
        {"length 2 at 60 degrees", "A\n2\n60\npick 5,0\npick 10,5\n", P(8, 0),
         P(10, 2 * std::tan(deg(60)))},
    };
    for (const auto& c : cases) {
        Session r(std::string("CHAMFER\n") + c.answers, corner);
        const auto lines = all<LineGeom>(r.d());
        ASSERT_EQ(lines.size(), 3u) << c.what << r.h.transcript();
        EXPECT_TRUE(Near(lines[0].b, c.cut1)) << c.what;
        EXPECT_TRUE(Near(lines[1].a, c.cut2)) << c.what;
        EXPECT_TRUE(Near(lines[2].a, c.cut1)) << c.what;
        EXPECT_TRUE(Near(lines[2].b, c.cut2)) << c.what;
    }
}

TEST(Chamfer, DistancesBeyondTheLinesAreRefused) {
    Session r("CHAMFER\nD\n20\n20\npick 5,0\npick 10,5\n", corner);
    EXPECT_NE(r.h.transcript().find("Distance is too large."), std::string::npos);
    EXPECT_EQ(all<LineGeom>(r.d()).size(), 2u);
}

}  // namespace
