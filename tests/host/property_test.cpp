// CHPROP, MATCHPROP, LAYER's options and the pick-first selection.
#include <gtest/gtest.h>

#include "modify_support.h"

using namespace modify_test;
using host::LineGeom;
using host::TextGeom;

namespace {

void twoLines(host::Drawing& d) {
    add(d, LineGeom{P(0, 0), P(10, 0)});
    add(d, LineGeom{P(0, 5), P(10, 5)}, "A");
}

TEST(Chprop, EachPropertyOfEverySelectedObject) {
    Session r("LAYER\nM\nX\n\nCHPROP\nALL\n\nC\nred\nLA\nX\nLT\nDASHED\nS\n2.5\n\n", twoLines);
    for (const auto& e : r.d().entities()) {
        EXPECT_EQ(e.color, 1);
        EXPECT_EQ(e.layer, "X");
        EXPECT_EQ(e.linetype, "DASHED");
        EXPECT_DOUBLE_EQ(e.linetypeScale(), 2.5);
    }
    EXPECT_EQ(r.d().undoSteps(), 2u);
}

TEST(Chprop, ALayerOrLinetypeThatIsNotThereStopsTheScriptAndChangesNothing) {
    struct Case {
        const char* answers;
        const char* message;
    };
    const Case cases[] = {{"LA\nNOPE\n", "Cannot find layer \"NOPE\"."},
                          {"LT\nNOPE\n", "Linetype \"NOPE\" not found."},
                          {"C\n300\n", "Invalid color \"300\"."},
                          {"S\n0\n", "Requires a positive number."}};
    for (const auto& c : cases) {
        testing_support::ScriptedHost h(std::string("CHPROP\nALL\n\n") + c.answers);
        twoLines(h.drawing());
        EXPECT_THROW(h.host().run(), host::ScriptError) << c.answers;
        EXPECT_NE(h.transcript().find(c.message), std::string::npos) << h.transcript();
        EXPECT_EQ(h.drawing().entities()[0].layer, "0");
        EXPECT_EQ(h.drawing().entities()[0].color, host::kColorByLayer);
    }
}

TEST(Matchprop, TheSourcesPropertiesGoToEachDestination) {
    Session r("MATCHPROP\npick 5,5\npick 5,0\npick 20,20\n\n", [](host::Drawing& d) {
        add(d, LineGeom{P(0, 0), P(10, 0)});
        host::Entity src;
        src.geom = LineGeom{P(0, 5), P(10, 5)};
        src.layer = host::Name("A");
        d.addLayer("A");
        src.color = 3;
        src.linetype = host::Name("CENTER");
        src.setLinetypeScale(4);
        d.addEntityRaw(src);
        TextGeom t;
        t.position = P(20, 20);
        t.text = "X";
        t.height = 1;
        add(d, host::Indirect<TextGeom>(t));
    });
    for (std::size_t i : {0u, 2u}) {
        const auto& e = r.d().entities()[i];
        EXPECT_EQ(e.layer, "A");
        EXPECT_EQ(e.color, 3);
        EXPECT_EQ(e.linetype, "CENTER");
        EXPECT_DOUBLE_EQ(e.linetypeScale(), 4);
    }
    EXPECT_EQ(r.d().undoSteps(), 1u);
}

TEST(Matchprop, TextHeightAndStyleGoBetweenTexts) {
    Session r("MATCHPROP\npick 0,0\npick 50,0\n\n", [](host::Drawing& d) {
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
    EXPECT_DOUBLE_EQ(texts[1].height, 5);
    EXPECT_EQ(texts[1].style, "HZ");
    EXPECT_EQ(texts[1].text, "B");
}

const host::Layer& layer(host::Drawing& d, const char* name) {
    const host::Layer* l = d.findLayer(name);
    EXPECT_NE(l, nullptr) << name;
    static const host::Layer none;
    return l ? *l : none;
}

TEST(Layer, OnOffFreezeThawLockUnlock) {
    struct Case {
        const char* answers;
        bool off, frozen, locked;
    };
    const Case cases[] = {
        {"OFF\nA\n", true, false, false}, {"OFF\nA\nON\nA\n", false, false, false},
        {"F\nA,B\n", false, true, false}, {"F\n*\nT\nA\n", false, false, false},
        {"LO\nA\n", false, false, true},  {"LOCK\nA\nU\nA\n", false, false, false},
    };
    for (const auto& c : cases) {
        Session r(std::string("LAYER\nM\nB\nM\nA\nS\n0\n") + c.answers + "\n");
        const host::Layer& l = layer(r.d(), "A");
        EXPECT_EQ(l.color < 0, c.off) << c.answers;
        EXPECT_EQ(l.frozen, c.frozen) << c.answers;
        EXPECT_EQ(l.locked, c.locked) << c.answers;
        EXPECT_FALSE(layer(r.d(), "0").frozen) << c.answers;  // the current layer never freezes
    }
}

TEST(Layer, TheCurrentLayerCannotBeFrozen) {
    Session r("LAYER\nM\nA\nF\nA\n\n");
    EXPECT_FALSE(layer(r.d(), "A").frozen);
    EXPECT_NE(r.h.transcript().find("It is the CURRENT layer."), std::string::npos);
}

TEST(Layer, RenameTakesTheObjectsAndTheCurrentLayerAlongAndUndoes) {
    Session r("LAYER\nM\nA\nR\nA\nPIPES\n\n", twoLines);
    EXPECT_EQ(r.d().findLayer("A"), nullptr);
    EXPECT_EQ(r.d().currentLayer(), "PIPES");
    EXPECT_EQ(r.d().entities()[1].layer, "PIPES");
    ASSERT_TRUE(r.d().undoStep());
    EXPECT_EQ(r.d().entities()[1].layer, "A");
    EXPECT_NE(r.d().findLayer("A"), nullptr);
    EXPECT_EQ(r.d().findLayer("PIPES"), nullptr);
    EXPECT_EQ(r.d().currentLayer(), "0");
}

TEST(Layer, RenameRefusals) {
    const std::pair<const char*, const char*> cases[] = {
        {"R\nA\n0\n\n", "Layer \"0\" already exists."},
        {"R\n0\nZ\n\n", "Layer 0 cannot be renamed."},
        {"R\nNOPE\nZ\n\n", "Cannot find layer \"NOPE\"."},
        {"R\nA\nB<C\n\n", "Invalid layer name \"B<C\"."},
    };
    for (const auto& [answers, message] : cases) {
        Session r(std::string("LAYER\nM\nA\nS\n0\n") + answers, twoLines);
        EXPECT_NE(r.h.transcript().find(message), std::string::npos) << r.h.transcript();
        EXPECT_EQ(r.d().entities()[1].layer, "A");
    }
}

TEST(Layer, ObjectsOnAFrozenOrLockedLayerAreNotPicked) {
    for (const char* option : {"LO", "F"}) {
        Session r(std::string("LAYER\n") + option + "\nA\n\nERASE\nALL\n\n", twoLines);
        ASSERT_EQ(r.d().entities().size(), 1u) << option;
        EXPECT_EQ(r.d().entities()[0].layer, "A");
    }
}

TEST(PickFirst, APickAtTheCommandPromptIsTakenByTheNextCommand) {
    struct Case {
        const char* what;
        const char* script;
        std::size_t left;
    };
    const Case cases[] = {
        {"a pick, then ERASE without asking", "pick 5,0\nERASE\n", 1},
        {"two picks", "pick 5,0\npick 5,5\nERASE\n", 0},
        {"a window in the empty", "pick -1,-1\n11,1\nERASE\n", 1},
        {"Esc clears it: ERASE asks", "pick 5,0\nESC\nERASE\npick 5,5\n\n", 1},
        {"Delete erases it", "pick 5,0\npick 5,5\n<Delete>\n", 0},
        {"Delete with nothing chosen does nothing", "<Delete>\n", 2},
    };
    for (const auto& c : cases) {
        Session r(c.script, twoLines);
        EXPECT_EQ(r.d().entities().size(), c.left) << c.what << "\n" << r.h.transcript();
    }
    // A transform takes it too.
    Session rot("pick 5,0\nROTATE\n0,0\n90\n", twoLines);
    EXPECT_TRUE(Near(all<LineGeom>(rot.d()).at(0).b, P(0, 10)));
    EXPECT_TRUE(Near(all<LineGeom>(rot.d()).at(1).b, P(10, 5)));
}

// What an add-on issues with its own answers (charu's ERASE of a pipe's
// lines, a label's replacement) selects what they name, never the objects
// the user chose at the Command prompt, which stay chosen for the command
// he types next.
TEST(PickFirst, AnAddOnsCommandTakesWhatItNamesAndLeavesTheUsersChoice) {
    testing_support::ScriptedHost h("pick 5,0\n");
    twoLines(h.drawing());
    h.host().run();
    auto& d = h.drawing();
    ASSERT_EQ(h.host().pickFirst().size(), 1u);
    const std::uint64_t chosen = h.host().pickFirst()[0], named = d.entities()[1].handle;
    ASSERT_NE(chosen, named);
    EXPECT_EQ(
        h.host().issueCommand({"ERASE", ads_name{named, reinterpret_cast<std::uintptr_t>(&d)}, ""}),
        RTNORM);
    ASSERT_EQ(d.entities().size(), 1u);
    EXPECT_EQ(d.entities()[0].handle, chosen);
    EXPECT_EQ(h.host().pickFirst(), std::vector<std::uint64_t>{chosen});
    // An issued selection that asks (no answers) does not take it either.
    EXPECT_EQ(h.host().issueCommand({"ERASE", "ALL", ""}), RTNORM);
    EXPECT_TRUE(d.entities().empty());
}

}  // namespace
