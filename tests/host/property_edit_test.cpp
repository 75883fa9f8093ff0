// -PROPERTIES: each kind's own properties set from the command line (as
// the Properties panel sets them), values refused with a message, one
// undo step each.
#include <gtest/gtest.h>

#include "achost/properties.h"
#include "modify_support.h"

using namespace modify_test;
using host::ArcGeom;
using host::InsertGeom;
using host::LwPolylineGeom;
using host::TextGeom;

namespace {

void oneText(host::Drawing& d) {
    TextGeom t;
    t.position = P(10, 10);
    t.text = "OLD";
    t.height = 2.5;
    add(d, host::Indirect<TextGeom>(t));
}

void oneInsert(host::Drawing& d) {
    host::Block& b = d.addBlock("VALVE");
    host::Entity inner;
    inner.geom = host::LineGeom{P(0, 0), P(1, 0)};
    b.entities.push_back(inner);
    InsertGeom i;
    i.block = "VALVE";
    i.position = P(10, 10);
    add(d, host::Indirect<InsertGeom>(i));
}

TEST(Properties, EachPropertyOfATextIsSet) {
    Session r("-PROPERTIES\nALL\n\nC\nNEW TEXT\nH\n5\nR\n90\nP\n100,50\nS\nstandard\n\n", oneText);
    const auto t = all<TextGeom>(r.d()).at(0);
    EXPECT_EQ(t.text, "NEW TEXT");
    EXPECT_DOUBLE_EQ(t.height, 5);
    EXPECT_NEAR(t.rotation, deg(90), kTol);
    EXPECT_TRUE(Near(t.position, P(100, 50)));
    EXPECT_EQ(t.style, "");  // the standard style
    EXPECT_EQ(r.d().undoSteps(), 1u);
    ASSERT_TRUE(r.d().undoStep());
    EXPECT_EQ(all<TextGeom>(r.d()).at(0).text, "OLD");
    EXPECT_TRUE(Near(all<TextGeom>(r.d()).at(0).position, P(10, 10)));
}

TEST(Properties, AMultilineTextsContentsHeightRotationAndPosition) {
    // Drawn from (0,0) to (50,-20): it stands by its top left corner.
    Session r(
        "MTEXT\n0,0\n50,-20\nHello\n\n"
        "-PROPERTIES\nALL\n\nC\nBye\nH\n7\nR\n30\nP\n5,5\n\n");
    const auto& e = r.d().entities()[0];
    const auto* g = host::geomIf<host::KeptGeom>(e.geom);
    ASSERT_NE(g, nullptr);
    const std::vector<host::PropertyField> fields = host::commonFields({&e});
    ASSERT_EQ(fields.size(), 5u);
    std::map<std::string, std::string> shown;
    for (const auto& f : fields) shown[f.keyword] = host::fieldValue(e, f);
    EXPECT_EQ(shown["Contents"], "Bye");
    EXPECT_EQ(shown["Height"], "7.0000");
    EXPECT_EQ(shown["Rotation"], "30.0000");
    EXPECT_EQ(shown["Position"], "5.0000,5.0000");
    EXPECT_EQ(r.d().undoSteps(), 2u);
}

TEST(Properties, AnInsertsPositionRotationAndScales) {
    Session r("-PROPERTIES\nALL\n\nP\n20,30\nR\n45\nX\n2\nY\n-1\nZ\n3\n\n", oneInsert);
    const auto i = all<InsertGeom>(r.d()).at(0);
    EXPECT_TRUE(Near(i.position, P(20, 30)));
    EXPECT_NEAR(i.rotation, deg(45), kTol);
    EXPECT_DOUBLE_EQ(i.xScale, 2);
    EXPECT_DOUBLE_EQ(i.yScale, -1);
    EXPECT_DOUBLE_EQ(i.zScale, 3);
    EXPECT_EQ(i.block, "VALVE");
    // The block's name is shown, never offered.
    const auto& e = r.d().entities()[0];
    EXPECT_EQ(host::fieldValue(e, host::commonFields({&e}).front()), "VALVE");
    EXPECT_EQ(r.h.transcript().find("[Name"), std::string::npos);
    EXPECT_NE(r.h.transcript().find("[Position/Rotation/Xscale/Yscale/Zscale]"), std::string::npos);
}

TEST(Properties, AnArcsAndAPolylinesGeometry) {
    Session r("-PROPERTIES\nALL\n\nC\n5,5\nR\n3\nST\n10\nE\n200\n\n", [](host::Drawing& d) {
        add(d, ArcGeom{P(0, 0), 1, 0, deg(90)});
    });
    const auto a = all<ArcGeom>(r.d()).at(0);
    EXPECT_TRUE(Near(a.centre, P(5, 5)));
    EXPECT_DOUBLE_EQ(a.radius, 3);
    EXPECT_NEAR(a.startAngle, deg(10), kTol);
    EXPECT_NEAR(a.endAngle, deg(200), kTol);
    Session p("-PROPERTIES\nALL\n\nC\nY\nW\n2\n\n", [](host::Drawing& d) {
        LwPolylineGeom g;
        g.vertices = {{0, 0}, {10, 0}, {10, 10}};
        add(d, g);
    });
    const auto pl = all<LwPolylineGeom>(p.d()).at(0);
    EXPECT_TRUE(pl.closed);
    EXPECT_DOUBLE_EQ(pl.constantWidth, 2);
    for (const auto& v : pl.vertices) EXPECT_DOUBLE_EQ(v.startWidth, 2);
}

TEST(Properties, ValuesThatAreNoneAreRefusedAndChangeNothing) {
    struct Case {
        const char* answers;
        const char* message;
    };
    const Case cases[] = {
        {"H\nabc\n", "Requires a positive number."},
        {"H\n-2\n", "Requires a positive number."},
        {"H\nnan\n", "Requires a positive number."},
        {"H\n1e300\n", "Requires a positive number."},
        {"R\ninf\n", "Requires an angle in degrees."},
        {"P\n1e300,0\n", "The point is beyond the drawing's range."},
        {"P\nfive\n", "Requires a point as x,y."},
        {"S\nNOSUCH\n", "Cannot find text style \"NOSUCH\"."},
        {"Q\n", "Invalid option keyword."},
    };
    for (const auto& c : cases) {
        testing_support::ScriptedHost h(std::string("-PROPERTIES\nALL\n\n") + c.answers);
        oneText(h.drawing());
        EXPECT_THROW(h.host().run(), host::ScriptError) << c.answers;
        EXPECT_NE(h.transcript().find(c.message), std::string::npos) << h.transcript();
        const auto t = all<TextGeom>(h.drawing()).at(0);
        EXPECT_DOUBLE_EQ(t.height, 2.5);
        EXPECT_TRUE(Near(t.position, P(10, 10)));
    }
    testing_support::ScriptedHost h("-PROPERTIES\nALL\n\nX\n0\n");
    oneInsert(h.drawing());
    EXPECT_THROW(h.host().run(), host::ScriptError);
    EXPECT_NE(h.transcript().find("Requires a number other than zero."), std::string::npos);
}

TEST(Properties, ObjectsOfDifferentKindsHaveNoneInCommon) {
    Session r("-PROPERTIES\nALL\n\n", [](host::Drawing& d) {
        oneText(d);
        add(d, host::LineGeom{P(0, 0), P(1, 1)});
    });
    EXPECT_NE(r.h.transcript().find("no property of their own in common"), std::string::npos);
    std::vector<const host::Entity*> both;
    for (const auto& e : r.d().entities()) both.push_back(&e);
    EXPECT_TRUE(host::commonFields(both).empty());
    // Two texts share theirs, and one value goes to both.
    Session two("-PROPERTIES\nALL\n\nH\n4\n\n", [](host::Drawing& d) {
        oneText(d);
        oneText(d);
    });
    for (const auto& t : all<TextGeom>(two.d())) EXPECT_DOUBLE_EQ(t.height, 4);
}

}  // namespace
