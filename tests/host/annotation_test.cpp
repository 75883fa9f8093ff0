// Dimensions, leaders and multiline text made by the host's commands: the
// definition points and measurements follow from the picked points, the
// blocks show them at the style's sizes times DIMSCALE, and editing keeps
// them in step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "acdrawing/dimension.h"
#include "acdrawing/entity_geom.h"
#include "acdxf/dxf.h"
#include "test_support.h"

using testing_support::ScriptedHost;

namespace {

using host::DimKind;
using host::Vec3;

std::vector<const host::Entity*> kept(const host::Drawing& d, const std::string& kind) {
    std::vector<const host::Entity*> out;
    for (const auto& e : d.entities())
        if (const auto* g = host::geomIf<host::KeptGeom>(e.geom); g && g->kind == kind)
            out.push_back(&e);
    return out;
}

std::vector<host::DimensionDef> dimensions(const host::Drawing& d) {
    std::vector<host::DimensionDef> out;
    for (const auto* e : kept(d, "DIMENSION")) {
        auto def = host::readDimension(d, *e);
        EXPECT_TRUE(def.has_value());
        if (def) out.push_back(*def);
    }
    return out;
}

void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    // Within the rounding of the arc's points as typed.
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

// Geometry of a few shapes to dimension: a line 0,0-100,0, a line
// 0,0-80,60 (length 100, 36.87 degrees), a circle at 200,0 radius 25 and
// an arc at 300,0 radius 40 from 0 to 90 degrees.
const char* kShapes =
    "LINE\n0,0\n100,0\n\n"
    "LINE\n0,0\n80,60\n\n"
    "circle\n200,0\n25\n"
    "arc\n340,0\n328.2843,28.2843\n300,40\n";

struct DimCase {
    const char* name;
    const char* script;
    DimKind kind;
    double measurement;
    const char* text;
    Vec3 p10, p13, p14, p15;  // those the kind has; the others unchecked (NaN)
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const Vec3 kAny{kNaN, kNaN, 0};

TEST(Dimensions, CommandsGiveTheDefinitionPointsAndMeasurementsOfThePicks) {
    // The 80,60 line's direction is (0.8, 0.6) and its normal (-0.6, 0.8):
    // a location 20,60 lies 0.8*20... off it by (20,60)-(80,60)=(-60,0),
    // whose normal part is 36, so the dimension line runs through
    // (80,60)+36*(-0.6,0.8) = (58.4, 88.8).
    const DimCase cases[] = {
        {"horizontal above",
         "DIMLINEAR\n0,0\n100,30\n50,50\n",
         DimKind::Rotated,
         100,
         "100",
         {100, 50, 0},
         {0, 0, 0},
         {100, 30, 0},
         kAny},
        {"vertical beside",
         "DIMLINEAR\n0,0\n100,30\n130,10\n",
         DimKind::Rotated,
         30,
         "30",
         {130, 30, 0},
         {0, 0, 0},
         {100, 30, 0},
         kAny},
        {"vertical forced",
         "DIMLINEAR\n0,0\n100,30\nV\n50,50\n",
         DimKind::Rotated,
         30,
         "30",
         {50, 30, 0},
         {0, 0, 0},
         {100, 30, 0},
         kAny},
        {"rotated 45",
         "DIMLINEAR\n0,0\n100,0\nR\n45\n0,100\n",
         DimKind::Rotated,
         100 / std::sqrt(2.0),
         "71",
         {0, 100, 0},
         {0, 0, 0},
         {100, 0, 0},
         kAny},
        {"selected line",
         "DIMLINEAR\n\n50,0\n50,-20\n",
         DimKind::Rotated,
         100,
         "100",
         {100, -20, 0},
         {0, 0, 0},
         {100, 0, 0},
         kAny},
        {"typed text",
         "DIMLINEAR\n0,0\n100,0\nT\nL=<> mm\n50,20\n",
         DimKind::Rotated,
         100,
         "L=100 mm",
         {100, 20, 0},
         {0, 0, 0},
         {100, 0, 0},
         kAny},
        {"aligned",
         "DIMALIGNED\n0,0\n80,60\n20,60\n",
         DimKind::Aligned,
         100,
         "100",
         {58.4, 88.8, 0},
         {0, 0, 0},
         {80, 60, 0},
         kAny},
        {"radius",
         "DIMRADIUS\n225,0\n240,30\n",
         DimKind::Radius,
         25,
         "R25",
         {200, 0, 0},
         kAny,
         kAny,
         {200 + 25 * 0.8, 15, 0}},
        {"diameter",
         "DIMDIAMETER\n175,0\n160,-30\n",
         DimKind::Diameter,
         50,
         "%%c50",
         {200 + 20, 15, 0},
         kAny,
         kAny,
         {200 - 20, -15, 0}},
        {"vertex and two points",
         "DIMANGULAR\n\n0,0\n100,0\n0,50\n30,30\n",
         DimKind::Angular3,
         90,
         "90%%d",
         {30, 30, 0},
         {100, 0, 0},
         {0, 50, 0},
         {0, 0, 0}},
        {"vertex, the other side",
         "DIMANGULAR\n\n0,0\n100,0\n0,50\n-30,-30\n",
         DimKind::Angular3,
         270,
         "270%%d",
         {-30, -30, 0},
         {0, 50, 0},
         {100, 0, 0},
         {0, 0, 0}},
        {"arc",
         "DIMANGULAR\n340,0\n360,50\n",
         DimKind::Angular3,
         90,
         "90%%d",
         {360, 50, 0},
         {340, 0, 0},
         {300, 40, 0},
         {300, 0, 0}},
        // Two lines through 0,0: the sweep from the horizontal one to the
        // slanted one holds the pick at 70,20 (36.87 degrees, shown 37).
        {"two lines",
         "DIMANGULAR\n50,0\n40,30\n70,20\n",
         DimKind::Angular,
         std::atan2(60.0, 80.0) * 180 / M_PI,
         "37%%d",
         {80, 60, 0},
         {0, 0, 0},
         {100, 0, 0},
         {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost h(std::string(kShapes) + c.script);
        h.host().run();
        const auto dims = dimensions(h.drawing());
        ASSERT_EQ(dims.size(), 1u);
        const auto& d = dims[0];
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_NEAR(host::dimMeasurement(d), c.measurement, 1e-3);
        EXPECT_EQ(host::dimText(d), c.text);
        if (!std::isnan(c.p10.x)) expectNear(d.p10, c.p10, "10");
        if (!std::isnan(c.p13.x)) expectNear(d.p13, c.p13, "13");
        if (!std::isnan(c.p14.x)) expectNear(d.p14, c.p14, "14");
        if (!std::isnan(c.p15.x)) expectNear(d.p15, c.p15, "15");
        // Its block holds what shows it.
        const host::Block* b = h.drawing().findBlock(d.block);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->name.rfind("*D", 0), 0u);
        EXPECT_EQ(b->flags & 1, 1);
        int texts = 0, arrows = 0;
        for (const auto& e : b->entities) {
            if (const auto* t = host::geomIf<host::TextGeom>(e.geom)) {
                ++texts;
                EXPECT_EQ(t->text, c.text);
            }
            if (const auto* k = host::geomIf<host::KeptGeom>(e.geom); k && k->kind == "SOLID")
                ++arrows;
        }
        EXPECT_EQ(texts, 1);
        EXPECT_EQ(arrows, c.kind == DimKind::Radius ? 1 : 2);
    }
}

TEST(Dimensions, ContinueAndBaselineChainFromTheLastDimension) {
    ScriptedHost h(
        "DIMLINEAR\n0,0\n100,0\n50,20\n"
        "DIMCONTINUE\n150,0\n250,0\nU\n230,0\n\n\n"
        "DIMBASELINE\n300,0\n\n\n");
    h.host().run();
    const auto dims = dimensions(h.drawing());
    // 0-100, then continued 100-150 and 150-230 (250 undone), then a
    // baseline from 150 (the first origin of the last) to 300, a spacing
    // (3.75) further out.
    ASSERT_EQ(dims.size(), 4u);
    const double lengths[] = {100, 50, 80, 150};
    const double firstX[] = {0, 100, 150, 150};
    const double lineY[] = {20, 20, 20, 23.75};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(host::dimMeasurement(dims[i]), lengths[i], 1e-9);
        EXPECT_NEAR(dims[i].p13.x, firstX[i], 1e-9);
        EXPECT_NEAR(dims[i].p10.y, lineY[i], 1e-9);
    }
}

// Sizes on paper: at DIMSCALE 50 the text is 2.5 * 50 high and the arrows
// 2.5 * 50 long, and the text stands its gap and half its height above
// the dimension line.
TEST(Dimensions, SizesAreTheStylesTimesDimscale) {
    ScriptedHost h("DIMSCALE\n50\nDIMLINEAR\n0,0\n10000,0\n5000,3000\n");
    h.host().run();
    const auto dims = dimensions(h.drawing());
    ASSERT_EQ(dims.size(), 1u);
    const host::Block* b = h.drawing().findBlock(dims[0].block);
    ASSERT_NE(b, nullptr);
    bool sawText = false;
    for (const auto& e : b->entities) {
        if (const auto* t = host::geomIf<host::TextGeom>(e.geom)) {
            sawText = true;
            EXPECT_NEAR(t->height, 125, 1e-9);
            EXPECT_NEAR(t->alignPoint.y, 3000 + (0.625 + 1.25) * 50, 1e-9);
            EXPECT_NEAR(t->alignPoint.x, 5000, 1e-9);
            EXPECT_EQ(t->text, "10000");
        }
        if (const auto* k = host::geomIf<host::KeptGeom>(e.geom); k && k->kind == "SOLID") {
            const double len = std::hypot(k->real(10) - (k->real(11) + k->real(12)) / 2,
                                          k->real(20) - (k->real(21) + k->real(22)) / 2);
            EXPECT_NEAR(len, 125, 1e-9);
        }
    }
    EXPECT_TRUE(sawText);
    // Extension lines start DIMEXO off the origin and pass DIMEXE beyond.
    bool sawExtension = false;
    for (const auto& e : b->entities)
        if (const auto* l = host::geomIf<host::LineGeom>(e.geom); l && l->a.x == 0 && l->b.x == 0) {
            sawExtension = true;
            EXPECT_NEAR(l->a.y, 0.625 * 50, 1e-9);
            EXPECT_NEAR(l->b.y, 3000 + 1.25 * 50, 1e-9);
        }
    EXPECT_TRUE(sawExtension);
}

TEST(Dimensions, DecimalsAndStylesAreSavedAndRestored) {
    ScriptedHost h(
        "DIMDEC\n2\nDIMTXT\n3.5\n"
        "DIMSTYLE\nS\nFINE\n"
        "DIMDEC\n0\n"
        "DIMLINEAR\n0,0\n12.345,0\n5,5\n"
        "DIMSTYLE\nR\nFINE\n"
        "DIMLINEAR\n0,0\n12.345,0\n5,10\n"
        "DIMSTYLE\nR\nNOSUCH\n");
    h.host().run();
    const auto dims = dimensions(h.drawing());
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_EQ(host::dimText(dims[0]), "12");
    EXPECT_EQ(host::dimText(dims[1]), "12.35");
    EXPECT_EQ(dims[1].style.name, "FINE");
    EXPECT_NEAR(dims[1].style.txt, 3.5, 1e-12);
    EXPECT_NE(h.transcript().find("Dimension style \"NOSUCH\" not found."), std::string::npos);
}

TEST(Dimensions, MovingAndCopyingRebuildTheBlock) {
    ScriptedHost h(
        "DIMLINEAR\n0,0\n100,0\n50,20\n"
        "MOVE\nALL\n\n0,0\n10,5\n"
        "COPY\nALL\n\n0,0\n0,100\n\n");
    h.host().run();
    const auto dims = dimensions(h.drawing());
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_NE(dims[0].block, dims[1].block);  // the copy has a block of its own
    const double dy[] = {0, 100};
    for (std::size_t i = 0; i < 2; ++i) {
        expectNear(dims[i].p13, {10, 5 + dy[i], 0}, "13");
        expectNear(dims[i].p10, {110, 25 + dy[i], 0}, "10");
        const host::Block* b = h.drawing().findBlock(dims[i].block);
        ASSERT_NE(b, nullptr);
        for (const auto& e : b->entities)
            if (const auto* t = host::geomIf<host::TextGeom>(e.geom))
                expectNear(t->alignPoint, {60, 25 + 1.875 + dy[i], 0}, "text");
    }
}

TEST(Dimensions, DdeditChangesTheTextAndBackToTheValue) {
    ScriptedHost h(
        "DIMLINEAR\n0,0\n100,0\n50,20\n"
        "DDEDIT\n50,21\nabout <>\n\n");
    h.host().run();
    auto dims = dimensions(h.drawing());
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(host::dimText(dims[0]), "about 100");
    const host::Block* b = h.drawing().findBlock(dims[0].block);
    ASSERT_NE(b, nullptr);
    bool shown = false;
    for (const auto& e : b->entities)
        if (const auto* t = host::geomIf<host::TextGeom>(e.geom)) shown = t->text == "about 100";
    EXPECT_TRUE(shown);

    ScriptedHost back("DIMLINEAR\n0,0\n100,0\n50,20\nDDEDIT\n50,21\nx\n50,21\n<>\n\n");
    back.host().run();
    dims = dimensions(back.drawing());
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(host::dimText(dims[0]), "100");
}

// The Angle option turns the text and is kept (53); without it the text
// runs along the dimension line.
TEST(Dimensions, TextAngleIsKept) {
    ScriptedHost h("DIMLINEAR\n0,0\n100,0\nA\n30\n50,20\nDIMALIGNED\n0,0\n0,100\n-20,50\n");
    h.host().run();
    const auto dims = dimensions(h.drawing());
    ASSERT_EQ(dims.size(), 2u);
    ASSERT_TRUE(dims[0].textAngle.has_value());
    EXPECT_NEAR(*dims[0].textAngle, M_PI / 6, 1e-12);
    EXPECT_FALSE(dims[1].textAngle.has_value());
    const double expected[] = {M_PI / 6, M_PI / 2};  // the second reads upwards
    for (std::size_t i = 0; i < 2; ++i) {
        const host::Block* b = h.drawing().findBlock(dims[i].block);
        ASSERT_NE(b, nullptr);
        for (const auto& e : b->entities) {
            if (const auto* t = host::geomIf<host::TextGeom>(e.geom)) {
                EXPECT_NEAR(t->rotation, expected[i], 1e-12) << i;
            }
        }
    }
}

TEST(Dimensions, WrongPicksAreRefusedAndAskedAgain) {
    ScriptedHost h(std::string(kShapes) +
                   "DIMRADIUS\n50,0\n225,0\n260,0\n"
                   "DIMANGULAR\n50,0\n200,25\n40,30\n70,20\n");
    h.host().run();
    EXPECT_NE(h.transcript().find("Object selected is not a circle or arc."), std::string::npos);
    EXPECT_NE(h.transcript().find("Object selected is not a line."), std::string::npos);
    EXPECT_EQ(dimensions(h.drawing()).size(), 2u);
}

TEST(Dimensions, ParallelLinesAndPointsOnTheVertexHaveNoAngle) {
    ScriptedHost h(
        "LINE\n0,0\n100,0\n\nLINE\n0,10\n100,10\n\nDIMANGULAR\n50,0\n50,10\n"
        "DIMANGULAR\n\n0,0\n0,0\n10,10\n");
    h.host().run();
    EXPECT_NE(h.transcript().find("Lines are parallel."), std::string::npos);
    EXPECT_NE(h.transcript().find("An angle endpoint is the vertex"), std::string::npos);
    EXPECT_TRUE(dimensions(h.drawing()).empty());
}

// --------------------------------------------------------------- leader

TEST(Leader, LeaderWithArrowAndItsNote) {
    ScriptedHost h(
        "DIMSCALE\n50\n"
        "LEADER\n0,0\n1000,1000\nU\n1000,1000\n2000,1000\n\nFirst line\nSecond\n\n");
    h.host().run();
    const auto leaders = kept(h.drawing(), "LEADER");
    ASSERT_EQ(leaders.size(), 1u);
    const auto& g = host::geomGet<host::KeptGeom>(leaders[0]->geom);
    EXPECT_EQ(*g.find(76), "3");
    EXPECT_EQ(*g.find(71), "1");
    // Its arrowhead is the style's times DIMSCALE (kept as an override).
    const host::DimStyle s = host::entityDimStyle(h.drawing(), *leaders[0]);
    EXPECT_NEAR(s.asz * s.scale, 125, 1e-9);
    const auto notes = kept(h.drawing(), "MTEXT");
    ASSERT_EQ(notes.size(), 1u);
    const auto& m = host::geomGet<host::KeptGeom>(notes[0]->geom);
    EXPECT_EQ(*m.find(1), "First line\\PSecond");
    EXPECT_NEAR(m.real(10), 2000 + 0.625 * 50, 1e-9);
    EXPECT_NEAR(m.real(20), 1000, 1e-9);
    EXPECT_NEAR(m.real(40), 125, 1e-9);
    EXPECT_EQ(*m.find(71), "4");  // middle left, beside the last point
}

// --------------------------------------------------------------- mtext

TEST(Mtext, CornersOptionsAndLines) {
    struct Case {
        const char* name;
        const char* script;
        Vec3 at;
        double height, width;
        int attach;
        const char* text;
    };
    const Case cases[] = {
        {"top left",
         "MTEXT\n0,100\n200,0\nNote:\nAll sizes in mm\n\n",
         {0, 100, 0},
         2.5,
         200,
         1,
         "Note:\\PAll sizes in mm"},
        {"corners either way", "-MTEXT\n200,0\n0,100\nOne\n\n", {0, 100, 0}, 2.5, 200, 1, "One"},
        {"height and middle centre",
         "MTEXT\n0,0\nH\n5\nJ\nMC\n100,50\nX\n\n",
         {50, 25, 0},
         5,
         100,
         5,
         "X"},
        {"width", "MTEXT\n10,10\nW\n300\nlong\n\n", {10, 10, 0}, 2.5, 300, 1, "long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost h(c.script);
        h.host().run();
        const auto notes = kept(h.drawing(), "MTEXT");
        ASSERT_EQ(notes.size(), 1u);
        const auto& m = host::geomGet<host::KeptGeom>(notes[0]->geom);
        EXPECT_NEAR(m.real(10), c.at.x, 1e-9);
        EXPECT_NEAR(m.real(20), c.at.y, 1e-9);
        EXPECT_NEAR(m.real(40), c.height, 1e-9);
        EXPECT_NEAR(m.real(41), c.width, 1e-9);
        EXPECT_EQ(m.real(71), c.attach);
        EXPECT_EQ(*m.find(1), c.text);
    }
}

TEST(Mtext, LongTextGoesInPiecesThatKeepCharactersWhole) {
    std::string line;
    for (int i = 0; i < 200; ++i) line += "管";  // three bytes each
    ScriptedHost h("MTEXT\n0,10\n100,0\n" + line + "\n\nDDEDIT\n1,9\nshort\n\n");
    h.host().run();
    const auto notes = kept(h.drawing(), "MTEXT");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(*host::geomGet<host::KeptGeom>(notes[0]->geom).find(1), "short");

    ScriptedHost long1("MTEXT\n0,10\n100,0\n" + line + "\n\n");
    long1.host().run();
    const auto& g = host::geomGet<host::KeptGeom>(kept(long1.drawing(), "MTEXT")[0]->geom);
    std::string joined;
    for (const auto& p : g.pairs)
        if (p.code == 3) {
            EXPECT_LE(p.value.size(), 250u);
            EXPECT_EQ(p.value.size() % 3, 0u);
            joined += p.value;
        }
    joined += *g.find(1);
    EXPECT_EQ(joined, line);
}

// ----------------------------------------------------------------- text

TEST(Text, JustificationsStylesAndTheLastHeight) {
    struct Case {
        const char* name;
        const char* script;
        int h, v;
        Vec3 align;
        double height;
    };
    const Case cases[] = {
        {"start point", "TEXT\n10,10\n3.5\n0\nabc\n", 0, 0, {0, 0, 0}, 3.5},
        {"centre", "TEXT\nJ\nC\n10,10\n3.5\n0\nabc\n", 1, 0, {10, 10, 0}, 3.5},
        {"middle centre typed at once", "TEXT\nMC\n10,10\n3.5\n0\nabc\n", 1, 2, {10, 10, 0}, 3.5},
        {"bottom right", "DTEXT\nJ\nBR\n10,10\n3.5\n0\nabc\n", 2, 1, {10, 10, 0}, 3.5},
        {"aligned: no height", "TEXT\nJ\nA\n0,0\n100,0\nabc\n", 3, 0, {100, 0, 0}, 2.5},
        {"height offered is the last",
         "TEXT\n0,0\n7\n0\na\nTEXT\nJ\nTL\n10,10\n\n0\nb\n",
         0,
         3,
         {10, 10, 0},
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost h(c.script);
        h.host().run();
        const host::TextGeom* t = nullptr;
        for (const auto& e : h.drawing().entities())
            if (const auto* g = host::geomIf<host::TextGeom>(e.geom)) t = g;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->hAlign, c.h);
        EXPECT_EQ(t->vAlign, c.v);
        if (c.h != 0 || c.v != 0) expectNear(t->alignPoint, c.align, "align");
        EXPECT_NEAR(t->height, c.height, 1e-12);
    }
}

TEST(Text, StyleMakesACurrentStyleThatTextUses) {
    ScriptedHost h(
        "STYLE\nCJK\nwqy-zenhei.ttc\n0\n0.8\n15\n"
        "TEXT\n0,0\n5\n0\n说明\n"
        "TEXT\nS\nNOSUCH\nStandard\n0,20\n5\n0\nplain\n");
    h.host().run();
    const auto& d = h.drawing();
    std::vector<const host::TextGeom*> texts;
    for (const auto& e : d.entities())
        if (const auto* g = host::geomIf<host::TextGeom>(e.geom)) texts.push_back(g);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->style, "CJK");
    EXPECT_NEAR(texts[0]->widthFactor, 0.8, 1e-12);
    EXPECT_NEAR(texts[0]->oblique, 15, 1e-12);
    EXPECT_EQ(texts[1]->style, "");  // the standard style
    EXPECT_NE(h.transcript().find("Cannot find text style \"NOSUCH\"."), std::string::npos);
    bool record = false;
    for (const auto& r : d.keptRecords())
        if (r.table == "STYLE" && r.name == "CJK")
            for (const auto& p : r.pairs)
                record = record || (p.code == 3 && p.value == "wqy-zenhei.ttc");
    EXPECT_TRUE(record);
}

TEST(Annotations, PicksFindThemAndNotWhatTheyMeasure) {
    ScriptedHost h(
        "LINE\n0,0\n100,0\n\nDIMLINEAR\n0,0\n100,0\n50,20\nMTEXT\n0,-20\n50,-40\nnote\n\n");
    h.host().run();
    const auto& d = h.drawing();
    const ads_point onLine{50, 0, 0}, onDim{30, 20, 0}, onNote{10, -21, 0};
    auto kindAt = [&](const ads_point& p) {
        const host::Entity* e = d.findEntity(h.host().pickEntity(p, 2.0));
        return e ? std::string(host::entityTypeName(*e)) : std::string();
    };
    EXPECT_EQ(kindAt(onLine), "LINE");
    EXPECT_EQ(kindAt(onDim), "DIMENSION");
    EXPECT_EQ(kindAt(onNote), "MTEXT");
}

// A TEXT is picked anywhere on its letters (from its baseline to its
// height, as wide as its characters: 0.8 of the height a narrow one, 1.4 a
// Chinese one), as it stands by its justification and rotation; beside
// them it is not.
TEST(Annotations, ATextIsPickedAnywhereOnItsLetters) {
    struct Case {
        const char* name;
        const char* text;  // TEXT's answers after the command
        double x, y;       // a pick 2 units wide
        bool found;
    };
    const Case cases[] = {
        // "PIPE-1001" at 0,0, 5 high: 9 letters, 36 wide.
        {"on its last letters", "0,0\n5\n0\nPIPE-1001\n", 34, 3, true},
        {"on its middle", "0,0\n5\n0\nPIPE-1001\n", 18, 2.5, true},
        {"beyond its end", "0,0\n5\n0\nPIPE-1001\n", 42, 2.5, false},
        {"above its letters", "0,0\n5\n0\nPIPE-1001\n", 18, 9, false},
        // Centred on 100,0: from 82 to 118.
        {"centred, on its left", "J\nC\n100,0\n5\n0\nPIPE-1001\n", 84, 2, true},
        {"centred, left of it", "J\nC\n100,0\n5\n0\nPIPE-1001\n", 78, 2, false},
        // Turned a quarter: it reads upwards from 0,0, its letters left of x = 0.
        {"turned, on it", "0,0\n5\n90\nPIPE-1001\n", -2.5, 30, true},
        {"turned, right of it", "0,0\n5\n90\nPIPE-1001\n", 4, 30, false},
        // Four Chinese characters 5 high: 28 wide.
        {"Chinese, on its last", "0,0\n5\n0\n管道编号\n", 26, 2.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost h(std::string("TEXT\n") + c.text);
        h.host().run();
        const ads_point p{c.x, c.y, 0};
        const host::Entity* e = h.drawing().findEntity(h.host().pickEntity(p, 1.0));
        EXPECT_EQ(e != nullptr, c.found) << h.host().transcript();
    }
}

}  // namespace

namespace {

// ROTATE, MIRROR, SCALE and STRETCH map a dimension's definition points and
// make its block again; what it measures follows from the mapped points.
TEST(Dimensions, TransformsMapTheDefinitionPoints) {
    struct Case {
        const char* name;
        const char* script;
        double measurement;
        Vec3 p13, p14;
        double textX, textY;  // where its text stands now (the block made again)
    };
    // A dimension 0,0-100,0 with its line at y = 20: text at 50, 21.875.
    const Case cases[] = {
        // A quarter turn about the origin: along y, its line at x = -20,
        // the text to the left of it, reading upwards.
        {"rotate", "ROTATE\nALL\n\n0,0\n90\n", 100, {0, 0, 0}, {0, 100, 0}, -21.875, 50},
        // Mirrored in the x axis: the line at y = -20, the text above it.
        {"mirror", "MIRROR\nALL\n\n0,0\n10,0\nY\n", 100, {0, 0, 0}, {100, 0, 0}, 50, -18.125},
        {"scale", "SCALE\nALL\n\n0,0\n2\n", 200, {0, 0, 0}, {200, 0, 0}, 100, 41.875},
        // A crossing window about the second origin and the line's end.
        {"stretch",
         "STRETCH\n90,-5\n110,30\n\n0,0\n50,0\n",
         150,
         {0, 0, 0},
         {150, 0, 0},
         75,
         21.875},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost h(std::string("DIMLINEAR\n0,0\n100,0\n50,20\n") + c.script);
        h.host().run();
        const auto dims = dimensions(h.drawing());
        ASSERT_EQ(dims.size(), 1u);
        EXPECT_NEAR(host::dimMeasurement(dims[0]), c.measurement, 1e-9);
        expectNear(dims[0].p13, c.p13, "13");
        expectNear(dims[0].p14, c.p14, "14");
        const host::Block* b = h.drawing().findBlock(dims[0].block);
        ASSERT_NE(b, nullptr);
        for (const auto& e : b->entities)
            if (const auto* t = host::geomIf<host::TextGeom>(e.geom)) {
                EXPECT_NEAR(t->alignPoint.x, c.textX, 1e-9);
                EXPECT_NEAR(t->alignPoint.y, c.textY, 1e-9);
            }
    }
    // An angle mirrored keeps its measure: its sides change places.
    ScriptedHost h("DIMANGULAR\n\n0,0\n100,0\n0,50\n30,30\nMIRROR\nALL\n\n0,0\n0,10\nY\n");
    h.host().run();
    const auto dims = dimensions(h.drawing());
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_NEAR(host::dimMeasurement(dims[0]), 90, 1e-9);
    expectNear(dims[0].p13, {0, 50, 0}, "13");
    expectNear(dims[0].p14, {-100, 0, 0}, "14");
}

}  // namespace

namespace {

// Saved and opened again, a dimension is the same dimension: its points,
// text and style read back, and editing it regenerates its block.
TEST(Dimensions, SavedAndOpenedTheyEditAsBefore) {
    testing_support::TempDir tmp;
    const std::string path = (tmp / "dims.dxf").string();
    {
        ScriptedHost h("DIMSCALE\n50\nDIMLINEAR\n0,0\n1000,0\nT\nabout <>\n500,400\n");
        h.host().run();
        EXPECT_TRUE(host::writeDxf(h.drawing(), path).leftOut.empty());
    }
    ScriptedHost h("MOVE\nALL\n\n0,0\n100,0\n");
    h.host().openDrawing(path);
    h.host().run();
    const auto dims = dimensions(h.drawing());
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(dims[0].text, "about <>");
    EXPECT_NEAR(dims[0].style.scale, 50, 1e-12);
    expectNear(dims[0].p13, {100, 0, 0}, "13");
    const host::Block* b = h.drawing().findBlock(dims[0].block);
    ASSERT_NE(b, nullptr);
    bool text = false;
    for (const auto& e : b->entities) {
        if (const auto* t = host::geomIf<host::TextGeom>(e.geom)) {
            text = true;
            EXPECT_EQ(t->text, "about 1000");
            EXPECT_NEAR(t->alignPoint.x, 600, 1e-9);
            EXPECT_NEAR(t->height, 125, 1e-9);
        }
    }
    EXPECT_TRUE(text);
}

}  // namespace
