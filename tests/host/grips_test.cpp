// Grips of the pick-first selection: a pick on one stretches that point;
// Enter steps on to MOVE, ROTATE, SCALE and MIRROR about it.
#include "achost/grips.h"

#include <gtest/gtest.h>

#include "modify_support.h"

using namespace modify_test;
using host::ArcGeom;
using host::CircleGeom;
using host::LineGeom;

namespace {

void line(host::Drawing& d) { add(d, LineGeom{P(0, 0), P(10, 0)}); }

TEST(Grips, ADraggedGripStretchesThatPoint) {
    struct Case {
        const char* what;
        const char* script;
        host::Vec3 a, b;  // the line afterwards
    };
    const Case cases[] = {
        {"an end", "pick 5,0\npick 10,0\n20,5\n", P(0, 0), P(20, 5)},
        {"the middle moves the line", "pick 2,0\npick 5,0\n5,3\n", P(0, 3), P(10, 3)},
        {"Base point: the grip goes as far as the point from it",
         "pick 2,0\npick 10,0\nB\n100,100\n101,102\n", P(0, 0), P(11, 2)},
        {"Enter twice: ROTATE about the grip", "pick 5,0\npick 0,0\n\n\n90\n", P(0, 0), P(0, 10)},
        {"SCALE about the grip", "pick 5,0\npick 0,0\n\n\n\n3\n", P(0, 0), P(30, 0)},
        {"MIRROR about the grip", "pick 5,0\npick 10,0\n\n\n\n\n10,10\n", P(20, 0), P(10, 0)},
        {"Esc leaves it", "pick 5,0\npick 10,0\nESC\n", P(0, 0), P(10, 0)},
    };
    for (const auto& c : cases) {
        Session r(c.script, line);
        const auto lines = all<LineGeom>(r.d());
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_TRUE(Near(lines[0].a, c.a)) << c.what << "\n" << r.h.transcript();
        EXPECT_TRUE(Near(lines[0].b, c.b)) << c.what;
    }
}

TEST(Grips, CircleArcAndCopies) {
    Session circle("pick 5,0\npick 0,5\n0,8\n", [](host::Drawing& d) {
        add(d, CircleGeom{P(0, 0), 5});
    });
    EXPECT_DOUBLE_EQ(all<CircleGeom>(circle.d()).at(0).radius, 8);
    // The upper half circle's middle grip pulled down to (0, 2): the arc
    // through (5, 0), (0, 2) and (-5, 0).
    Session arc("pick 5,0\npick 0,5\n0,2\n", [](host::Drawing& d) {
        add(d, ArcGeom{P(0, 0), 5, 0, M_PI});
    });
    const auto a = all<ArcGeom>(arc.d()).at(0);
    EXPECT_TRUE(Near(a.centre, P(0, -5.25)));
    EXPECT_DOUBLE_EQ(a.radius, 7.25);
    Session copies("pick 5,0\npick 0,0\n\nC\n0,5\n0,10\n\n", line);
    const auto lines = all<LineGeom>(copies.d());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(Near(lines[2].a, P(0, 10)));
}

TEST(Grips, EachEditIsOneUndoStep) {
    Session r("pick 5,0\npick 10,0\n20,5\nU\n", line);
    EXPECT_TRUE(Near(all<LineGeom>(r.d()).at(0).b, P(10, 0)));
    ASSERT_TRUE(r.d().redo());
    EXPECT_TRUE(Near(all<LineGeom>(r.d()).at(0).b, P(20, 5)));
}

TEST(Grips, WhereTheyAre) {
    host::Entity e;
    e.geom = LineGeom{P(0, 0), P(4, 2)};
    const auto g = host::gripPoints(e);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_TRUE(Near(g[1], P(2, 1)));
    e.geom = CircleGeom{P(1, 1), 2};
    const auto c = host::gripPoints(e);
    ASSERT_EQ(c.size(), 5u);  // the centre and four quadrants
    EXPECT_TRUE(Near(c[2], P(1, 3)));
}

}  // namespace
