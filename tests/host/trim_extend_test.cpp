// TRIM and EXTEND: what is cut off and how far things reach, worked out
// from where the edges cross.
#include <gtest/gtest.h>

#include "modify_support.h"

using namespace modify_test;
using host::ArcGeom;
using host::CircleGeom;
using host::LineGeom;
using host::LwPolylineGeom;

namespace {

LwPolylineGeom poly(std::vector<host::Vec3> pts, bool closed = false) {
    LwPolylineGeom g;
    g.closed = closed;
    for (const auto& p : pts) g.vertices.push_back({p.x, p.y, 0, 0, 0});
    return g;
}

std::vector<host::Vec3> ends(const host::Entity& e) {
    if (const auto* l = host::geomIf<LineGeom>(e.geom)) return {l->a, l->b};
    if (const auto* p = host::geomIf<LwPolylineGeom>(e.geom)) {
        std::vector<host::Vec3> v;
        for (const auto& x : p->vertices) v.push_back(P(x.x, x.y));
        return v;
    }
    return {};
}

TEST(Trim, ThePickedSideGoes) {
    struct Case {
        const char* what;
        const char* picks;                          // the objects to trim
        std::vector<std::vector<host::Vec3>> left;  // the lines' ends afterwards
    };
    // The line (0,0)-(10,0); edges x = 3 and x = 7 (selected by picks).
    const std::vector<Case> cases = {
        {"the right end", "pick 9,0\n", {{P(0, 0), P(7, 0)}}},
        {"the left end", "pick 1,0\n", {{P(3, 0), P(10, 0)}}},
        {"the middle: two pieces", "pick 5,0\n", {{P(0, 0), P(3, 0)}, {P(7, 0), P(10, 0)}}},
        {"twice", "pick 9,0\npick 5,0\n", {{P(0, 0), P(3, 0)}}},
    };
    for (const auto& c : cases) {
        Session r(std::string("TRIM\npick 3,4\npick 7,4\n\n") + c.picks + "\n",
                  [](host::Drawing& d) {
                      add(d, LineGeom{P(0, 0), P(10, 0)});
                      add(d, LineGeom{P(3, -5), P(3, 5)});
                      add(d, LineGeom{P(7, -5), P(7, 5)});
                  });
        std::vector<std::vector<host::Vec3>> got;
        for (const auto& e : r.d().entities())
            if (const auto* l = host::geomIf<LineGeom>(e.geom); l && l->a.y == l->b.y)
                got.push_back(ends(e));
        ASSERT_EQ(got.size(), c.left.size()) << c.what << r.h.transcript();
        for (std::size_t i = 0; i < got.size(); ++i)
            for (std::size_t j = 0; j < 2; ++j)
                EXPECT_TRUE(Near(got[i][j], c.left[i][j])) << c.what;
        EXPECT_EQ(r.d().undoSteps(), 1u) << c.what;
    }
}

TEST(Trim, EnterAloneMakesEveryObjectAnEdge) {
    Session r("TRIM\n\npick 9,0\n\n", [](host::Drawing& d) {
        add(d, LineGeom{P(0, 0), P(10, 0)});
        add(d, CircleGeom{P(5, 0), 2});
    });
    // The circle cuts the line at x = 3 and x = 7.
    const auto l = all<LineGeom>(r.d()).at(0);
    EXPECT_TRUE(Near(l.b, P(7, 0)));
}

TEST(Trim, CirclesArcsAndPolylines) {
    // Circle: the edge y = 0 crosses at 0 and 180 degrees; the pick on top
    // takes the upper half, the lower half stays as an arc.
    {
        Session r("TRIM\npick 8,0\n\npick 0,5\n\n", [](host::Drawing& d) {
            add(d, CircleGeom{P(0, 0), 5});
            add(d, LineGeom{P(-10, 0), P(10, 0)});
        });
        const auto arcs = all<ArcGeom>(r.d());
        ASSERT_EQ(arcs.size(), 1u) << r.h.transcript();
        EXPECT_TRUE(SameAngle(arcs[0].startAngle, deg(180)));
        EXPECT_TRUE(SameAngle(arcs[0].endAngle, 0));
        EXPECT_TRUE(all<CircleGeom>(r.d()).empty());
    }
    // Arc 0..180 cut by x = 0 at 90 degrees; the pick at 45 goes.
    {
        Session r("TRIM\npick 0,-8\n\npick 3.5355339059,3.5355339059\n\n", [](host::Drawing& d) {
            add(d, ArcGeom{P(0, 0), 5, 0, M_PI});
            add(d, LineGeom{P(0, -10), P(0, 10)});
        });
        const auto a = all<ArcGeom>(r.d()).at(0);
        EXPECT_TRUE(SameAngle(a.startAngle, deg(90)));
        EXPECT_TRUE(SameAngle(a.endAngle, deg(180)));
    }
    // A polyline (0,0)-(10,0)-(10,10) cut by y = 5 on its second segment.
    {
        Session r("TRIM\npick 13,5\n\npick 10,8\n\n", [](host::Drawing& d) {
            add(d, poly({P(0, 0), P(10, 0), P(10, 10)}));
            add(d, LineGeom{P(5, 5), P(15, 5)});
        });
        const auto v = ends(r.d().entities()[0]);
        ASSERT_EQ(v.size(), 3u);
        EXPECT_TRUE(Near(v[2], P(10, 5)));
    }
}

TEST(Trim, WhatCannotBeTrimmedIsSaidAndTheNextPickAsked) {
    struct Case {
        const char* pick;
        const char* message;
    };
    const Case cases[] = {{"pick 20,20\n", "Object does not intersect an edge."},
                          {"pick 40,40\n", "Cannot trim this object."}};
    for (const auto& c : cases) {
        Session r(std::string("TRIM\npick 3,4\n\n") + c.pick + "pick 9,0\n\n",
                  [](host::Drawing& d) {
                      add(d, LineGeom{P(0, 0), P(10, 0)});
                      add(d, LineGeom{P(3, -5), P(3, 5)});
                      add(d, LineGeom{P(20, 20), P(30, 20)});
                      host::TextGeom t;
                      t.position = P(40, 40);
                      t.text = "T";
                      add(d, host::Indirect<host::TextGeom>(t));
                  });
        EXPECT_NE(r.h.transcript().find(c.message), std::string::npos) << r.h.transcript();
        EXPECT_TRUE(Near(all<LineGeom>(r.d()).at(0).b, P(3, 0)));
    }
}

TEST(Trim, UndoInsideTheCommandAndOneUForTheWhole) {
    Session inside("TRIM\npick 3,4\n\npick 9,0\nU\n\n", [](host::Drawing& d) {
        add(d, LineGeom{P(0, 0), P(10, 0)});
        add(d, LineGeom{P(3, -5), P(3, 5)});
    });
    EXPECT_TRUE(Near(all<LineGeom>(inside.d()).at(0).b, P(10, 0)));
    Session whole("TRIM\npick 3,4\npick 7,4\n\npick 5,0\npick 1,0\n\nU\n", [](host::Drawing& d) {
        add(d, LineGeom{P(0, 0), P(10, 0)});
        add(d, LineGeom{P(3, -5), P(3, 5)});
        add(d, LineGeom{P(7, -5), P(7, 5)});
    });
    EXPECT_EQ(whole.d().entities().size(), 3u);
    EXPECT_TRUE(Near(all<LineGeom>(whole.d()).at(0).a, P(0, 0)));
    EXPECT_TRUE(Near(all<LineGeom>(whole.d()).at(0).b, P(10, 0)));
}

TEST(Trim, ThePiecesOfAnItemStayInItsGroup) {
    std::uint64_t leg = 0;
    Session r("TRIM\npick 5,2\n\npick 5,0\n\n", [&](host::Drawing& d) {
        leg = add(d, LineGeom{P(0, 0), P(10, 0)});
        add(d, CircleGeom{P(5, 0), 2});
        makeGroup(d, {leg});
    });
    AcDbDictionary* groups = host::groupDictionary(r.d(), false);
    ASSERT_NE(groups, nullptr);
    const auto entries = groups->entries();
    ASSERT_EQ(entries.size(), 1u);
    const auto* g = dynamic_cast<const AcDbGroup*>(r.d().objectAt(entries[0].second.handle()));
    EXPECT_EQ(g->numEntities(), 2u);  // both pieces of the leg
}

TEST(Extend, TheEndNearerThePickReachesTheBoundary) {
    struct Case {
        const char* what;
        host::Geometry object;
        const char* pick;
        std::vector<host::Vec3> ends;  // afterwards
    };
    // The boundary is the line x = 10 from (10,-20) to (10,20).
    const std::vector<Case> cases = {
        {"a line's nearer end", LineGeom{P(0, 0), P(4, 0)}, "pick 3,0\n", {P(0, 0), P(10, 0)}},
        {"a sloping line", LineGeom{P(0, 0), P(2, 1)}, "pick 2,1\n", {P(0, 0), P(10, 5)}},
        {"a polyline's last segment",
         poly({P(0, 10), P(0, 4), P(4, 4)}),
         "pick 3,4\n",
         {P(0, 10), P(0, 4), P(10, 4)}},
        {"a polyline's first segment",
         poly({P(6, 2), P(0, 2), P(0, 0)}),
         "pick 5,2\n",
         {P(10, 2), P(0, 2), P(0, 0)}},
    };
    for (const auto& c : cases) {
        Session r(std::string("EXTEND\npick 10,-15\n\n") + c.pick + "\n", [&](host::Drawing& d) {
            add(d, c.object);
            add(d, LineGeom{P(10, -20), P(10, 20)});
        });
        const auto got = ends(r.d().entities()[0]);
        ASSERT_EQ(got.size(), c.ends.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(Near(got[i], c.ends[i])) << c.what << "\n" << r.h.transcript();
    }
}

TEST(Extend, AnArcFollowsItsCircle) {
    // The quarter arc from 0 to 90 degrees, radius 5; the boundary y = -3
    // meets its circle at -36.87 degrees: the start goes back to there.
    const double a = deg(10);
    Session r("EXTEND\npick 0,-3\n\npick " + std::to_string(5 * std::cos(a)) + "," +
                  std::to_string(5 * std::sin(a)) + "\n\n",
              [](host::Drawing& d) {
                  add(d, ArcGeom{P(0, 0), 5, 0, M_PI / 2});
                  add(d, LineGeom{P(-10, -3), P(10, -3)});
              });
    const auto arc = all<ArcGeom>(r.d()).at(0);
    EXPECT_TRUE(SameAngle(arc.startAngle, std::asin(-3.0 / 5.0)));
    EXPECT_TRUE(SameAngle(arc.endAngle, M_PI / 2));
}

TEST(Extend, WhatCannotReachIsSaid) {
    struct Case {
        host::Geometry object;
        const char* pick;
        const char* message;
    };
    const std::vector<Case> cases = {
        {LineGeom{P(0, 0), P(4, 0)}, "pick 1,0\n", "Object does not intersect an edge."},
        {LineGeom{P(0, 30), P(4, 30)}, "pick 3,30\n", "Object does not intersect an edge."},
        {CircleGeom{P(0, 0), 3}, "pick 3,0\n", "Cannot extend this object."},
    };
    for (const auto& c : cases) {
        Session r(std::string("EXTEND\npick 10,-15\n\n") + c.pick + "\n", [&](host::Drawing& d) {
            add(d, c.object);
            add(d, LineGeom{P(10, -20), P(10, 20)});
        });
        EXPECT_NE(r.h.transcript().find(c.message), std::string::npos) << r.h.transcript();
    }
}

TEST(Extend, EveryObjectIsABoundaryWhenNoneIsChosen) {
    Session r("EXTEND\n\npick 3,0\n\n", [](host::Drawing& d) {
        add(d, LineGeom{P(0, 0), P(4, 0)});
        add(d, CircleGeom{P(20, 0), 5});
    });
    EXPECT_TRUE(Near(all<LineGeom>(r.d()).at(0).b, P(15, 0)));
}

TEST(Extend, AnAddOnIssuesIt) {
    testing_support::ScriptedHost h("");
    add(h.drawing(), LineGeom{P(0, 0), P(4, 0)});
    add(h.drawing(), LineGeom{P(10, -20), P(10, 20)});
    EXPECT_EQ(
        h.host().issueCommand({CommandArg("EXTEND"), CommandArg(ads_point{10, 5, 0}),
                               CommandArg(""), CommandArg(ads_point{3, 0, 0}), CommandArg("")}),
        RTNORM);
    EXPECT_TRUE(Near(all<LineGeom>(h.drawing()).at(0).b, P(10, 0)));
}

}  // namespace
