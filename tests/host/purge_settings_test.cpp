// MATCHPROP's settings (which properties go from the source) and PURGE of
// layers: what may be deleted, what stays and why, and its undo.
#include <gtest/gtest.h>

#include "acdrawing/dimension.h"
#include "achost/properties.h"
#include "modify_support.h"

using namespace modify_test;
using host::LineGeom;
using host::TextGeom;

namespace {

// The source at y = 5 on layer A, green, CENTER at scale 4, 0.50 mm; the
// destination at y = 0 with every property as a new object has it.
void sourceAndDestination(host::Drawing& d) {
    add(d, LineGeom{P(0, 0), P(10, 0)});
    host::Entity src;
    src.geom = LineGeom{P(0, 5), P(10, 5)};
    src.layer = host::Name("A");
    d.addLayer("A");
    src.color = 3;
    src.linetype = host::Name("CENTER");
    src.setLinetypeScale(4);
    src.lineweight = 50;
    d.addEntityRaw(src);
}

/// The Settings option with these toggles typed, one a line, then Enter.
std::string settings(const std::string& toggled) {
    return "S\n" + (toggled.empty() ? "" : toggled + "\n") + "\n";
}

TEST(Matchprop, EachSettingTurnedOffLeavesItsPropertyUnmatched) {
    struct Case {
        const char* toggled;  // typed at the toggle prompt
        bool layer, color, linetype, scale, weight;
    };
    const Case cases[] = {
        {"", true, true, true, true, true},
        {"C", true, false, true, true, true},
        {"LA", false, true, true, true, true},
        {"LT", true, true, false, true, true},
        {"S", true, true, true, false, true},
        {"LW", true, true, true, true, false},
        {"LA\nC\nLT\nS\nLW", false, false, false, false, false},
        {"C\nC", true, true, true, true, true},  // toggled twice: on again
    };
    for (const auto& c : cases) {
        Session r("MATCHPROP\npick 5,5\n" + settings(c.toggled) + "pick 5,0\n\n",
                  sourceAndDestination);
        const host::Entity& e = r.d().entities()[0];
        EXPECT_EQ(e.layer == "A", c.layer) << c.toggled;
        EXPECT_EQ(e.color == 3, c.color) << c.toggled;
        EXPECT_EQ(e.linetype == "CENTER", c.linetype) << c.toggled;
        EXPECT_EQ(e.linetypeScale() == 4, c.scale) << c.toggled;
        EXPECT_EQ(e.lineweight == 50, c.weight) << c.toggled;
        EXPECT_EQ(r.d().undoSteps(), 1u) << c.toggled;
    }
}

TEST(Matchprop, TheSettingsAreKeptForTheSessionAndListed) {
    // Colour off in the first MATCHPROP; the second matches without it.
    Session r("MATCHPROP\npick 5,5\nS\nC\n\n\nMATCHPROP\npick 5,5\npick 5,0\n\n",
              sourceAndDestination);
    const host::Entity& e = r.d().entities()[0];
    EXPECT_EQ(e.layer, "A");
    EXPECT_EQ(e.color, host::kColorByLayer);
    const std::string& t = r.h.transcript();
    EXPECT_NE(t.find("Current active settings:  Color Layer Ltype Ltscale Lineweight Text Dim"),
              std::string::npos)
        << t;
    EXPECT_NE(t.substr(t.rfind("MATCHPROP"))
                  .find("Current active settings:  Layer Ltype Ltscale Lineweight Text Dim"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Enter property settings to toggle [Color/LAyer/LType/ltScale/LWeight/Text/"
                     "Dim] <done>:"),
              std::string::npos)
        << t;
}

TEST(Matchprop, AWordThatIsNoSettingStopsTheScript) {
    testing_support::ScriptedHost h("MATCHPROP\npick 5,5\nS\nBOGUS\n");
    sourceAndDestination(h.drawing());
    EXPECT_THROW(h.host().run(), host::ScriptError);
    EXPECT_NE(h.transcript().find("Invalid option keyword."), std::string::npos);
}

TEST(Matchprop, TextAndDimensionSettings) {
    struct Case {
        const char* toggled;
        bool text, dim;
    };
    const Case cases[] = {{"", true, true}, {"T", false, true}, {"D", true, false}};
    for (const auto& c : cases) {
        // Two texts, then a dimension in style FINE (the source) and one in
        // Standard; the source text and dimension are matched onto the others.
        Session r(std::string("DIMSTYLE\nS\nFINE\nDIMLINEAR\n0,100\n40,100\n20,110\n"
                              "DIMSTYLE\nR\nStandard\nDIMLINEAR\n0,200\n40,200\n20,210\n"
                              "MATCHPROP\npick 0,0\n") +
                      settings(c.toggled) + "pick 50,0\n\nMATCHPROP\npick 20,110\npick 20,210\n\n",
                  [](host::Drawing& d) {
                      TextGeom a;
                      a.text = "A";
                      a.height = 5;
                      a.style = "HZ";
                      add(d, host::Indirect<TextGeom>(a));
                      TextGeom b;
                      b.position = P(50, 0);
                      b.text = "B";
                      b.height = 1;
                      add(d, host::Indirect<TextGeom>(b));
                  });
        const auto texts = all<TextGeom>(r.d());
        EXPECT_EQ(texts[1].height == 5 && texts[1].style == "HZ", c.text) << c.toggled;
        std::vector<std::string> styles;
        for (const auto& e : r.d().entities())
            if (const auto def = host::readDimension(r.d(), e)) styles.push_back(def->style.name);
        ASSERT_EQ(styles.size(), 2u) << r.h.transcript();
        EXPECT_EQ(styles[0], "FINE");
        EXPECT_EQ(styles[1] == "FINE", c.dim) << c.toggled << r.h.transcript();
    }
}

// ------------------------------------------------------------------ PURGE

// Layers: USED has a line, INBLOCK is used only inside a block, ATTR only
// by an insert's attribute, FREE and SPARE by nothing, X|WALLS is an
// external reference's; CUR is current.
void layeredDrawing(host::Drawing& d) {
    for (const char* n :
         {"USED", "INBLOCK", "ATTR", "FREE", "SPARE", "X|WALLS", "CUR", "Defpoints"})
        d.addLayer(n);
    add(d, LineGeom{P(0, 0), P(10, 0)}, "USED");
    host::Block& b = d.addBlock("VALVE");
    host::Entity inner;
    inner.geom = LineGeom{P(0, 0), P(1, 1)};
    inner.layer = host::Name("INBLOCK");
    b.entities.push_back(inner);
    host::InsertGeom ins;
    ins.block = "VALVE";
    ins.position = P(20, 0);
    host::AttribGeom tag;
    tag.tag = "TAG";
    tag.layer = "ATTR";
    ins.attribs.push_back(tag);
    add(d, host::Indirect<host::InsertGeom>(ins));
    d.setCurrentLayer("CUR");
}

TEST(Purge, ALayerNeededStaysAndSaysWhy) {
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"0", "Layer \"0\" cannot be deleted."},
        {"Defpoints", "Layer \"Defpoints\" cannot be deleted."},
        {"CUR", "Layer \"CUR\" cannot be deleted: it is the current layer."},
        {"USED", "Layer \"USED\" cannot be deleted: objects are on it."},
        {"INBLOCK", "Layer \"INBLOCK\" cannot be deleted: objects are on it."},
        {"ATTR", "Layer \"ATTR\" cannot be deleted: objects are on it."},
        {"X|WALLS", "Layer \"X|WALLS\" cannot be deleted: it belongs to an external reference."},
    };
    for (const auto& c : cases) {
        Session r(std::string("PURGE\nLA\n") + c.name + "\nN\n", layeredDrawing);
        EXPECT_NE(r.d().findLayer(c.name), nullptr) << c.name;
        EXPECT_NE(r.h.transcript().find(c.message), std::string::npos) << r.h.transcript();
        EXPECT_NE(r.h.transcript().find("No unreferenced layers found."), std::string::npos);
        EXPECT_EQ(host::layerDeleteRefusal(r.d(), c.name), c.message);
        EXPECT_EQ(r.d().undoSteps(), 0u) << c.name;
    }
}

TEST(Purge, AnUnusedLayerGoesInOneStepThatUBringsBack) {
    Session r("-PURGE\nLA\nfree\nN\n", layeredDrawing);
    EXPECT_EQ(r.d().findLayer("FREE"), nullptr);
    EXPECT_EQ(host::layerDeleteRefusal(r.d(), "SPARE"), "");
    EXPECT_NE(r.h.transcript().find("Deleting layer \"FREE\"."), std::string::npos);
    EXPECT_NE(r.h.transcript().find("1 layer deleted."), std::string::npos);
    EXPECT_EQ(r.d().undoSteps(), 1u);
    const std::size_t before = r.d().layers().size();
    // The layer comes back where it stood in the table, and REDO takes it
    // out again.
    ASSERT_TRUE(r.d().undoStep());
    ASSERT_EQ(r.d().layers().size(), before + 1);
    EXPECT_EQ(r.d().findLayer("free")->name, "FREE");
    EXPECT_EQ(r.d().layers()[4].name, "FREE");
    r.d().beginUndoCommand();
    r.d().endUndoCommand();
    EXPECT_TRUE(r.d().redo());
    EXPECT_EQ(r.d().findLayer("FREE"), nullptr);
}

TEST(Purge, AWildcardTakesTheUnusedAndAsksOfEachWhenVerifying) {
    // * verified: FREE yes, SPARE no (Enter); the layers in use are passed
    // over without a word.
    Session r("PURGE\nLA\n*\nY\nY\n\n", layeredDrawing);
    EXPECT_EQ(r.d().findLayer("FREE"), nullptr);
    EXPECT_NE(r.d().findLayer("SPARE"), nullptr);
    for (const char* n : {"0", "USED", "INBLOCK", "ATTR", "X|WALLS", "CUR", "Defpoints"})
        EXPECT_NE(r.d().findLayer(n), nullptr) << n;
    const std::string& t = r.h.transcript();
    EXPECT_NE(t.find("Purge layer \"FREE\"? [Yes/No] <N>:"), std::string::npos) << t;
    EXPECT_EQ(t.find("cannot be deleted"), std::string::npos) << t;
    Session all("PURGE\nLA\n\nN\n", layeredDrawing);
    EXPECT_EQ(all.d().findLayer("FREE"), nullptr);
    EXPECT_EQ(all.d().findLayer("SPARE"), nullptr);
    EXPECT_NE(all.h.transcript().find("2 layers deleted."), std::string::npos);
    EXPECT_EQ(all.d().undoSteps(), 1u);
}

TEST(Purge, ALayerWhoseNameReadsAsAWildcardIsTakenByItsName) {
    // "[F]REE" fits FREE as a wildcard; named, it is that layer alone.
    Session r("PURGE\nLA\n[F]REE\nN\n", [](host::Drawing& d) {
        layeredDrawing(d);
        d.addLayer("[F]REE");
    });
    EXPECT_EQ(r.d().findLayer("[F]REE"), nullptr);
    EXPECT_NE(r.d().findLayer("FREE"), nullptr);
    Session w("PURGE\nLA\nF?EE\nN\n", layeredDrawing);
    EXPECT_EQ(w.d().findLayer("FREE"), nullptr);
}

TEST(Purge, ANameThatIsNoLayerOrOptionIsSaid) {
    Session r("PURGE\nLA\nNOSUCH\nN\n", layeredDrawing);
    EXPECT_NE(r.h.transcript().find("No layer named \"NOSUCH\" was found."), std::string::npos);
    testing_support::ScriptedHost h("PURGE\nBLOCKS\n");
    EXPECT_THROW(h.host().run(), host::ScriptError);
    EXPECT_NE(h.transcript().find("Invalid option keyword."), std::string::npos);
}

}  // namespace
