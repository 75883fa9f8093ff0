// BREAK, EXPLODE, PLINE and RECTANG: pieces and polylines worked out from
// the points given.
#include <gtest/gtest.h>

#include "modify_support.h"

using namespace modify_test;
using host::ArcGeom;
using host::CircleGeom;
using host::InsertGeom;
using host::LineGeom;
using host::LwPolylineGeom;
using host::TextGeom;

namespace {

TEST(Break, ALineLosesThePartBetweenThePoints) {
    struct Case {
        const char* what;
        const char* answers;
        std::vector<std::pair<double, double>> pieces;  // x from, x to
    };
    const std::vector<Case> cases = {
        {"the pick and a second point", "pick 2,0\n6,0\n", {{0, 2}, {6, 10}}},
        {"the second point first", "pick 6,0\n2,0\n", {{0, 2}, {6, 10}}},
        {"First point", "pick 9,0\nF\n3,0\n5,0\n", {{0, 3}, {5, 10}}},
        {"the same point twice splits", "pick 4,0\n@\n", {{0, 4}, {4, 10}}},
        {"a second point off the line counts where it is nearest",
         "pick 2,0\n7,3\n",
         {{0, 2}, {7, 10}}},
        {"beyond an end: the end goes", "pick 8,0\n12,0\n", {{0, 8}}},
    };
    for (const auto& c : cases) {
        Session r(std::string("BREAK\n") + c.answers, [](host::Drawing& d) {
            add(d, LineGeom{P(0, 0), P(10, 0)});
        });
        const auto lines = all<LineGeom>(r.d());
        ASSERT_EQ(lines.size(), c.pieces.size()) << c.what << r.h.transcript();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(Near(lines[i].a, P(c.pieces[i].first, 0))) << c.what;
            EXPECT_TRUE(Near(lines[i].b, P(c.pieces[i].second, 0))) << c.what;
        }
        EXPECT_EQ(r.d().undoSteps(), 1u);
    }
}

TEST(Break, ACircleLosesThePartAnticlockwiseFromTheFirstPoint) {
    Session r("BREAK\npick 5,0\n0,5\n", [](host::Drawing& d) { add(d, CircleGeom{P(0, 0), 5}); });
    const auto a = all<ArcGeom>(r.d()).at(0);
    EXPECT_TRUE(SameAngle(a.startAngle, deg(90)));
    EXPECT_TRUE(SameAngle(a.endAngle, 0));
    Session same("BREAK\npick 5,0\n@\n", [](host::Drawing& d) { add(d, CircleGeom{P(0, 0), 5}); });
    EXPECT_NE(same.h.transcript().find("Arc cannot be full 360 degrees."), std::string::npos);
    EXPECT_EQ(all<CircleGeom>(same.d()).size(), 1u);
}

TEST(Break, ThePiecesOfAnItemStayInItsGroupAndUUndoesIt) {
    Session r("BREAK\npick 2,0\n6,0\n", [](host::Drawing& d) {
        makeGroup(d, {add(d, LineGeom{P(0, 0), P(10, 0)})});
    });
    const auto entries = host::groupDictionary(r.d(), false)->entries();
    const auto* g = dynamic_cast<const AcDbGroup*>(r.d().objectAt(entries[0].second.handle()));
    EXPECT_EQ(g->numEntities(), 2u);
    ASSERT_TRUE(r.d().undoStep());
    EXPECT_EQ(all<LineGeom>(r.d()).size(), 1u);
    EXPECT_TRUE(Near(all<LineGeom>(r.d()).at(0).b, P(10, 0)));
}

TEST(Explode, APolylineBecomesLinesAndArcs) {
    Session r("EXPLODE\nL\n\n", [](host::Drawing& d) {
        LwPolylineGeom p;
        p.vertices = {{0, 0, 0}, {10, 0, 1}, {10, 10, 0}};  // a straight piece, a half circle
        host::Entity e;
        e.geom = p;
        e.color = 3;
        d.addEntityRaw(e);
    });
    const auto lines = all<LineGeom>(r.d());
    const auto arcs = all<ArcGeom>(r.d());
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_TRUE(Near(lines[0].b, P(10, 0)));
    // Anticlockwise from (10,0) to (10,10) round (10,5): by its right side.
    EXPECT_TRUE(Near(arcs[0].centre, P(10, 5)));
    EXPECT_DOUBLE_EQ(arcs[0].radius, 5);
    EXPECT_TRUE(SameAngle(arcs[0].startAngle, deg(270)));
    EXPECT_TRUE(SameAngle(arcs[0].endAngle, deg(90)));
    for (const auto& e : r.d().entities()) EXPECT_EQ(e.color, 3);  // the properties stay
}

TEST(Explode, AnInsertBecomesItsBlockPlacedAsTheInsertPlacedIt) {
    Session r("EXPLODE\nALL\n\n", [](host::Drawing& d) {
        host::Block& b = d.addBlock("B");
        b.base = P(1, 0);
        host::Entity line;
        line.geom = LineGeom{P(1, 0), P(2, 0)};  // on layer 0: takes the insert's
        b.entities.push_back(line);
        host::Entity circle;
        circle.geom = CircleGeom{P(1, 1), 0.5};
        circle.layer = host::Name("KEEP");
        circle.color = host::kColorByBlock;  // takes the insert's colour
        b.entities.push_back(circle);
        InsertGeom i;
        i.block = "B";
        i.position = P(10, 10);
        i.xScale = i.yScale = 2;
        i.rotation = M_PI / 2;
        host::AttribGeom at;
        at.tag = "TAG";
        at.text.text = "V1";
        at.text.position = P(12, 12);
        i.attribs.push_back(at);
        host::Entity ins;
        ins.geom = host::Indirect<InsertGeom>(i);
        ins.layer = host::Name("INS");
        d.addLayer("INS");
        ins.color = 3;
        d.addEntityRaw(ins);
    });
    // (x, y) of the block lands at (10, 10) + 2 R90 ((x, y) - (1, 0)).
    const auto lines = all<LineGeom>(r.d());
    ASSERT_EQ(lines.size(), 1u) << r.h.transcript();
    EXPECT_TRUE(Near(lines[0].a, P(10, 10)));
    EXPECT_TRUE(Near(lines[0].b, P(10, 12)));
    const auto circles = all<CircleGeom>(r.d());
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_TRUE(Near(circles[0].centre, P(8, 10)));
    EXPECT_DOUBLE_EQ(circles[0].radius, 1);
    for (const auto& e : r.d().entities()) {
        if (host::holds<LineGeom>(e.geom)) {
            EXPECT_EQ(e.layer, "INS");
        }
        if (host::holds<CircleGeom>(e.geom)) {
            EXPECT_EQ(e.layer, "KEEP");
            EXPECT_EQ(e.color, 3);
        }
    }
    const auto texts = all<TextGeom>(r.d());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "V1");
    EXPECT_TRUE(all<InsertGeom>(r.d()).empty());
}

TEST(Explode, AnItemTakenApartLeavesItsGroupAndWhatCannotBeIsSaid) {
    Session r("EXPLODE\nALL\n\n", [](host::Drawing& d) {
        LwPolylineGeom p;
        p.vertices = {{0, 0}, {10, 0}};
        const auto a = add(d, p);
        const auto b = add(d, LineGeom{P(0, 5), P(10, 5)});
        makeGroup(d, {a, b});
    });
    const auto entries = host::groupDictionary(r.d(), false)->entries();
    const auto* g = dynamic_cast<const AcDbGroup*>(r.d().objectAt(entries[0].second.handle()));
    EXPECT_EQ(g->numEntities(), 0u);
    const auto& t = r.h.transcript();
    EXPECT_NE(t.find("1 item was taken apart"), std::string::npos) << t;
    EXPECT_NE(t.find("Cannot explode a LINE."), std::string::npos) << t;
    EXPECT_NE(t.find("1 was not able to be exploded."), std::string::npos) << t;
    EXPECT_EQ(all<LineGeom>(r.d()).size(), 2u);
}

TEST(Explode, AnArrayTooLargeIsRefusedWhole) {
    Session r("EXPLODE\nALL\n\n", [](host::Drawing& d) {
        host::Block& b = d.addBlock("B");
        host::Entity line;
        line.geom = LineGeom{P(0, 0), P(1, 0)};
        b.entities.push_back(line);
        InsertGeom i;
        i.block = "B";
        i.columns = i.rows = 2000;
        i.columnSpacing = i.rowSpacing = 2;
        add(d, host::Indirect<InsertGeom>(i));
    });
    EXPECT_NE(r.h.transcript().find("Cannot explode an array of more than a million pieces."),
              std::string::npos)
        << r.h.transcript();
    EXPECT_EQ(all<InsertGeom>(r.d()).size(), 1u);
    EXPECT_TRUE(all<LineGeom>(r.d()).empty());
}

LwPolylineGeom onlyPolyline(host::Drawing& d) {
    const auto ps = all<LwPolylineGeom>(d);
    EXPECT_EQ(ps.size(), 1u);
    return ps.empty() ? LwPolylineGeom{} : ps[0];
}

TEST(Pline, SegmentsArcsWidthsAndOptions) {
    struct V {
        double x, y, bulge, w0, w1;
    };
    struct Case {
        const char* what;
        const char* script;
        bool closed;
        std::vector<V> vertices;
    };
    const double quarter = std::tan(M_PI / 8);
    const std::vector<Case> cases = {
        {"straight",
         "0,0\n10,0\n10,10\n\n",
         false,
         {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {10, 10, 0, 0, 0}}},
        {"Close",
         "0,0\n10,0\n10,10\nC\n",
         true,
         {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {10, 10, 0, 0, 0}}},
        {"an arc tangent to the last segment: a half circle",
         "0,0\n10,0\nA\n10,10\n\n",
         false,
         {{0, 0, 0, 0, 0}, {10, 0, 1, 0, 0}, {10, 10, 0, 0, 0}}},
        {"an arc then a line",
         "0,0\n10,0\nA\n15,5\nL\n15,10\n\n",
         false,
         {{0, 0, 0, 0, 0}, {10, 0, quarter, 0, 0}, {15, 5, 0, 0, 0}, {15, 10, 0, 0, 0}}},
        {"an arc by a second point",
         "0,0\nA\nS\n5,5\n10,0\n\n",
         false,
         {{0, 0, -1, 0, 0}, {10, 0, 0, 0, 0}}},
        {"a tapered width, then the ending width on",
         "0,0\nW\n1\n2\n10,0\n20,0\n\n",
         false,
         {{0, 0, 0, 1, 2}, {10, 0, 0, 2, 2}, {20, 0, 0, 2, 2}}},
        {"half-widths", "0,0\nH\n0.5\n\n10,0\n\n", false, {{0, 0, 0, 1, 1}, {10, 0, 0, 1, 1}}},
        {"Length goes on the way the last segment went",
         "0,0\n10,0\nL\n5\n\n",
         false,
         {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {15, 0, 0, 0, 0}}},
        {"Undo takes back the last segment",
         "0,0\n10,0\n20,5\nU\n30,0\n\n",
         false,
         {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {30, 0, 0, 0, 0}}},
        {"Esc keeps what was drawn",
         "0,0\n10,0\nESC\n",
         false,
         {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        Session r(std::string("PLINE\n") + c.script);
        const auto p = onlyPolyline(r.d());
        EXPECT_EQ(p.closed, c.closed) << c.what;
        ASSERT_EQ(p.vertices.size(), c.vertices.size()) << c.what << r.h.transcript();
        for (std::size_t i = 0; i < p.vertices.size(); ++i) {
            const auto& g = p.vertices[i];
            const auto& w = c.vertices[i];
            EXPECT_TRUE(Near(P(g.x, g.y), P(w.x, w.y))) << c.what << " vertex " << i;
            EXPECT_NEAR(g.bulge, w.bulge, 1e-12) << c.what << " vertex " << i;
            EXPECT_DOUBLE_EQ(g.startWidth, w.w0) << c.what << " vertex " << i;
            EXPECT_DOUBLE_EQ(g.endWidth, w.w1) << c.what << " vertex " << i;
        }
        EXPECT_EQ(r.d().undoSteps(), 1u) << c.what;
    }
}

TEST(Rectang, AClosedPolylineWithItsCornersAsAsked) {
    struct Case {
        const char* what;
        const char* script;
        std::vector<std::array<double, 3>> vertices;  // x, y, bulge
        double width;
    };
    const double round = std::tan(M_PI / 8);
    const std::vector<Case> cases = {
        {"two corners", "0,0\n10,5\n", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 0},
        {"either way round", "10,5\n0,0\n", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 0},
        {"a width", "W\n0.5\n0,0\n10,5\n", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 0.5},
        {"rounded corners",
         "F\n1\n0,0\n10,5\n",
         {{0, 1, round},
          {1, 0, 0},
          {9, 0, round},
          {10, 1, 0},
          {10, 4, round},
          {9, 5, 0},
          {1, 5, round},
          {0, 4, 0}},
         0},
        {"cut corners",
         "C\n1\n2\n0,0\n10,5\n",
         {{0, 1, 0}, {2, 0, 0}, {9, 0, 0}, {10, 2, 0}, {10, 4, 0}, {8, 5, 0}, {1, 5, 0}, {0, 3, 0}},
         0},
    };
    for (const auto& c : cases) {
        Session r(std::string("RECTANG\n") + c.script);
        const auto p = onlyPolyline(r.d());
        EXPECT_TRUE(p.closed) << c.what;
        EXPECT_DOUBLE_EQ(p.constantWidth, c.width) << c.what;
        ASSERT_EQ(p.vertices.size(), c.vertices.size()) << c.what << r.h.transcript();
        for (std::size_t i = 0; i < p.vertices.size(); ++i) {
            EXPECT_TRUE(
                Near(P(p.vertices[i].x, p.vertices[i].y), P(c.vertices[i][0], c.vertices[i][1])))
                << c.what << " vertex " << i;
            EXPECT_NEAR(p.vertices[i].bulge, c.vertices[i][2], 1e-12) << c.what << " vertex " << i;
        }
    }
}

}  // namespace
