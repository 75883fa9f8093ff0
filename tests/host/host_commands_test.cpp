// Host commands typed at the command prompt make the entities, layers and
// colours a user expects.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "test_support.h"

using testing_support::ScriptedHost;

namespace {

template <class G>
std::vector<const host::Entity*> entitiesOf(const host::Drawing& d) {
    std::vector<const host::Entity*> out;
    for (const auto& e : d.entities())
        if (host::holds<G>(e.geom)) out.push_back(&e);
    return out;
}

// TEXT's Justify option: the text stands by the point given, aligned as
// the option says; a start point alone is left on the baseline as before.
TEST(HostCommands, TextStandsByItsJustification) {
    struct Case {
        const char* option;
        int hAlign, vAlign;
    };
    const Case cases[] = {{"C", 1, 0},  {"M", 4, 0},  {"R", 2, 0},  {"TL", 0, 3},
                          {"tc", 1, 3}, {"TR", 2, 3}, {"ML", 0, 2}, {"MC", 1, 2},
                          {"MR", 2, 2}, {"BL", 0, 1}, {"BC", 1, 1}, {"br", 2, 1}};
    for (const auto& c : cases) {
        ScriptedHost h(std::string("TEXT\nJ\n") + c.option + "\n10,20\n3.5\n90\nP-1001\n");
        h.host().run();
        const auto texts = entitiesOf<host::TextGeom>(h.drawing());
        ASSERT_EQ(texts.size(), 1u) << c.option;
        const auto& t = (*host::geomIf<host::TextGeom>(texts[0]->geom));
        EXPECT_EQ(t.hAlign, c.hAlign) << c.option;
        EXPECT_EQ(t.vAlign, c.vAlign) << c.option;
        EXPECT_EQ(t.alignPoint, (host::Vec3{10, 20, 0})) << c.option;
        EXPECT_EQ(t.position, (host::Vec3{10, 20, 0})) << c.option;
        EXPECT_NEAR(t.rotation, std::acos(-1.0) / 2, 1e-12);
        EXPECT_EQ(t.text, "P-1001");
    }
    ScriptedHost plain("TEXT\n10,20\n3.5\n0\nA\n");
    plain.host().run();
    const auto texts = entitiesOf<host::TextGeom>(plain.drawing());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ((*host::geomIf<host::TextGeom>(texts[0]->geom)).hAlign, 0);
    EXPECT_EQ((*host::geomIf<host::TextGeom>(texts[0]->geom)).vAlign, 0);
    // A justification that is none stops the script with the host's word.
    ScriptedHost wrong("TEXT\nJ\nXX\n");
    EXPECT_ANY_THROW(wrong.host().run());
}

TEST(HostCommands, TypedDrawingCommandsMakeEntitiesOnLayersInColours) {
    ScriptedHost h(
        "LAYER\nM\npipes\nC\nred\npipes\n\n"
        "LINE\n0,0\n100,0\n100,50\n\n"
        "color\n3\n"
        "arc\n0,0\n50,50\n100,0\n"
        "circle\n50,50\n20\n"
        "LAYER\nM\nmarks\n\n"
        "color\nBYLAYER\n"
        "DONUT\n0\n10\n200,200\n\n");
    h.host().run();
    const auto& d = h.drawing();
    const host::Layer* pipes = d.findLayer("PIPES");
    ASSERT_NE(pipes, nullptr);
    EXPECT_EQ(pipes->color, 1);
    EXPECT_EQ(d.currentLayer(), "marks");

    auto lines = entitiesOf<host::LineGeom>(d);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->layer, "pipes");
    EXPECT_EQ(lines[0]->color, host::kColorByLayer);
    EXPECT_EQ(std::get<host::LineGeom>(lines[1]->geom).b, (host::Vec3{100, 50, 0}));

    auto arcs = entitiesOf<host::ArcGeom>(d);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0]->color, 3);
    const auto& arc = std::get<host::ArcGeom>(arcs[0]->geom);
    EXPECT_NEAR(arc.centre.x, 50, 1e-9);
    EXPECT_NEAR(arc.centre.y, 0, 1e-9);
    EXPECT_NEAR(arc.radius, 50, 1e-9);
    // Clockwise through the top: stored anticlockwise from the end point.
    EXPECT_NEAR(arc.startAngle, 0, 1e-9);
    EXPECT_NEAR(arc.endAngle, M_PI, 1e-9);

    auto donuts = entitiesOf<host::LwPolylineGeom>(d);
    ASSERT_EQ(donuts.size(), 1u);
    EXPECT_EQ(donuts[0]->layer, "marks");
    const auto& pl = std::get<host::LwPolylineGeom>(donuts[0]->geom);
    EXPECT_TRUE(pl.closed);
    EXPECT_DOUBLE_EQ(pl.constantWidth, 5.0);
    ASSERT_EQ(pl.vertices.size(), 2u);
    EXPECT_DOUBLE_EQ(pl.vertices[0].bulge, 1.0);
    EXPECT_DOUBLE_EQ(pl.vertices[1].x - pl.vertices[0].x, 5.0);
}

TEST(HostCommands, ZeroLengthLineIsDrawn) {
    ScriptedHost h("LINE\n5,5\n5,5\n\n");
    h.host().run();
    EXPECT_EQ(entitiesOf<host::LineGeom>(h.drawing()).size(), 1u);
}

TEST(HostCommands, ArcThroughCollinearOrCoincidentPointsIsRefused) {
    for (const char* pts : {"0,0\n1,1\n2,2\n", "3,3\n3,3\n3,3\n", "0,0\n0,0\n1,0\n"}) {
        ScriptedHost h(std::string("arc\n") + pts);
        h.host().run();
        EXPECT_TRUE(entitiesOf<host::ArcGeom>(h.drawing()).empty()) << pts;
        EXPECT_NE(h.transcript().find("Invalid arc"), std::string::npos) << pts;
    }
}

TEST(HostCommands, LayerSequencesFailOnUnknownLayerOrLinetype) {
    struct Case {
        std::vector<CommandArg> args;
        int expected;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"LAYER", "M", "kdpipe", ""}, RTNORM, nullptr},
        {{"LAYER", "S", "nosuchlayer", ""}, RTERROR, "Cannot find layer"},
        {{"LAYER", "L", "NOSUCHTYPE", "0", ""}, RTERROR, "not found"},
        {{"LAYER", "L", "center", "nosuchlayer", ""}, RTERROR, "No matching layer"},
        {{"LAYER", "C", "purple", "0", ""}, RTERROR, "Invalid color"},
        {{"LAYER", "L", "hidden", "0", ""}, RTNORM, nullptr},
    };
    for (const auto& c : cases) {
        ScriptedHost h("");
        EXPECT_EQ(h.host().issueCommand(c.args), c.expected) << c.args[2].text;
        if (c.message) {
            EXPECT_NE(h.transcript().find(c.message), std::string::npos) << h.transcript();
        }
    }
    ScriptedHost h("");
    h.host().issueCommand({"LAYER", "L", "hidden", "0", ""});
    EXPECT_EQ(h.drawing().findLayer("0")->linetype, "HIDDEN");
}

TEST(HostCommands, ColourByNumberOrName) {
    struct Case {
        const char* text;
        int rc;
        int aci;
    };
    for (const Case& c :
         {Case{"RED", RTNORM, 1}, Case{"white", RTNORM, 7}, Case{"8", RTNORM, 8},
          Case{"256", RTERROR, 256}, Case{"mauve", RTERROR, 256}, Case{"0", RTERROR, 256}}) {
        ScriptedHost h("");
        EXPECT_EQ(h.host().issueCommand({"color", c.text}), c.rc) << c.text;
        EXPECT_EQ(h.drawing().currentColor(), c.aci) << c.text;
    }
}

TEST(HostCommands, SolidHatchFillsTheClosedBoundaryInsideTheWindow) {
    // A right half circle and an S-curve, with the left half circle outside
    // the window: one boundary of three arcs.
    ScriptedHost h("");
    auto& hh = h.host();
    ads_point c{0, 0, 0}, top{0, 10, 0}, bottom{0, -10, 0}, left{-10, 0, 0}, right{10, 0, 0};
    ads_point m1{-3.5355, 3.5355, 0}, m2{3.5355, -3.5355, 0};
    hh.issueCommand({"arc", top, left, bottom});
    hh.issueCommand({"arc", top, right, bottom});
    hh.issueCommand({"arc", top, m1, c});
    hh.issueCommand({"arc", bottom, m2, c});
    ads_point w1{-5, 10, 0}, w2{10, -10, 0};
    EXPECT_EQ(hh.issueCommand({"HATCH", "solid", "w", CommandArg(RT3DPOINT, w1),
                               CommandArg(RT3DPOINT, w2), ""}),
              RTNORM);
    auto hatches = entitiesOf<host::HatchGeom>(h.drawing());
    ASSERT_EQ(hatches.size(), 1u);
    const auto& hatch = host::geomGet<host::HatchGeom>(hatches[0]->geom);
    ASSERT_EQ(hatch.loops.size(), 1u);
    EXPECT_EQ(hatch.loops[0].size(), 3u);
}

TEST(HostCommands, HatchWithoutClosedBoundaryMakesNoHatch) {
    ScriptedHost h("");
    ads_point a{0, 0, 0}, b{10, 0, 0}, c{10, 10, 0};
    h.host().issueCommand({"LINE", a, b, c, ""});
    ads_point w1{-1, -1, 0}, w2{11, 11, 0};
    EXPECT_NE(h.host().issueCommand({"HATCH", "solid", "w", w1, w2, ""}), RTNORM);
    EXPECT_TRUE(entitiesOf<host::HatchGeom>(h.drawing()).empty());
    EXPECT_NE(h.transcript().find("hatch boundary not found"), std::string::npos);
}

TEST(HostCommands, UnknownCommandFails) {
    ScriptedHost h("");
    EXPECT_NE(h.host().issueCommand({"FROBNICATE"}), RTNORM);
    EXPECT_NE(h.transcript().find("Unknown command \"FROBNICATE\""), std::string::npos);
}

// Commands issued over and over by many names, some of them variables, run
// what their names mean at that moment, also after a command is defined anew.
TEST(HostCommands, CommandsIssuedAgainRunWhatTheirNamesMeanNow) {
    ScriptedHost h("");
    host::Host& host = h.host();
    int ran = 0;
    host.defineCommand("PING", [&](host::Host&, host::CommandInput&) { return ++ran, RTNORM; });
    for (int round = 0; round < 3; ++round)
        for (const char* name : {"PING", "_ping", ".Ping", "LINE", "color", "CMDECHO", "-osnap",
                                 "ortho", "FROBNICATE", "LAYER", "ping"}) {
            if (std::string_view(name) == "LINE")
                EXPECT_EQ(host.issueCommand({name, ads_point{0, 0, 0},
                                             ads_point{1, static_cast<double>(round), 0}, ""}),
                          RTNORM);
            else if (std::string_view(name) == "color")
                EXPECT_EQ(host.issueCommand({name, std::to_string(round + 1)}), RTNORM);
            else if (std::string_view(name) == "CMDECHO")
                EXPECT_EQ(host.issueCommand({name, "1"}), RTNORM);
            else if (std::string_view(name) == "-osnap")
                EXPECT_EQ(host.issueCommand({name, "off"}), RTNORM);
            else if (std::string_view(name) == "ortho")
                EXPECT_EQ(host.issueCommand({name, round % 2 ? "on" : "off"}), RTNORM);
            else if (std::string_view(name) == "LAYER")
                EXPECT_EQ(host.issueCommand({name, "M", "L" + std::to_string(round), ""}), RTNORM);
            else if (std::string_view(name) == "FROBNICATE")
                EXPECT_EQ(host.issueCommand({name}), RTERROR);
            else
                EXPECT_EQ(host.issueCommand({name}), RTNORM);
        }
    EXPECT_EQ(ran, 12);
    EXPECT_EQ(entitiesOf<host::LineGeom>(h.drawing()).size(), 3u);
    EXPECT_EQ(h.drawing().currentColor(), 3);
    EXPECT_EQ(h.drawing().currentLayer(), "L2");
    const auto unknown = [&] {
        const std::string said = "Unknown command \"FROBNICATE\"";
        std::size_t n = 0;
        for (auto at = h.transcript().find(said); at != std::string::npos;
             at = h.transcript().find(said, at + said.size()))
            ++n;
        return n;
    };
    EXPECT_EQ(unknown(), 3u);
    // Defined anew: the new command runs, by every name.
    int second = 0;
    host.defineCommand("PING", [&](host::Host&, host::CommandInput&) { return ++second, RTNORM; });
    EXPECT_EQ(host.issueCommand({"PING"}), RTNORM);
    EXPECT_EQ(host.issueCommand({"_ping"}), RTNORM);
    EXPECT_EQ(ran, 12);
    EXPECT_EQ(second, 2);
    // Defined anew as one that leaves the drawing as it was, and back.
    host.defineCommand(
        "PING", [&](host::Host&, host::CommandInput&) { return RTNORM; }, false);
    h.drawing().markSaved();
    EXPECT_EQ(host.issueCommand({"_ping"}), RTNORM);
    EXPECT_FALSE(h.drawing().isModified());
    host.defineCommand("PING", [&](host::Host&, host::CommandInput&) { return RTNORM; });
    EXPECT_EQ(host.issueCommand({"_ping"}), RTNORM);
    EXPECT_TRUE(h.drawing().isModified());
    // A name not known before is known once defined.
    host.defineCommand("FROBNICATE", [&](host::Host&, host::CommandInput&) { return RTNORM; });
    EXPECT_EQ(host.issueCommand({"FROBNICATE"}), RTNORM);
}

// Values a module passes are shown after their prompts as "%.4f" shows them,
// however large, and texts of any length.
TEST(HostCommands, ValuesPassedAreShownAfterTheirPrompts) {
    ScriptedHost h("");
    const std::string longName(300, 'n');
    ASSERT_EQ(h.host().issueCommand({"LINE", ads_point{1, 2, 0}, ads_point{1e9, -2.5, 0},
                                     ads_point{0.00025, 1e17, 3}, ""}),
              RTNORM);
    ASSERT_EQ(h.host().issueCommand({"LAYER", "M", longName, ""}), RTNORM);
    ASSERT_EQ(h.host().issueCommand({"DONUT", "0", 1.5e12, ads_point{-0.5, 0.5, 0}, ""}), RTNORM);
    const std::string& t = h.transcript();
    for (const std::string& line :
         {std::string("Specify first point: (1.0000,2.0000)\n"),
          std::string("Specify next point or [Undo]: (1000000000.0000,-2.5000)\n"),
          std::string("Specify next point or [Undo]: (0.0003,100000000000000000.0000,3.0000)\n"),
          "Enter name for new layer (becomes the current layer) <0>: " + longName + "\n",
          std::string("Specify outside diameter of donut <1.0000>: 1500000000000.0000\n"),
          std::string("Specify center of donut or <exit>: (-0.5000,0.5000)\n")})
        EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
}

TEST(HostCommands, JournalWritesEveryCallToFourDecimals) {
    ScriptedHost h("");
    ads_point a{1.23456, -0.00001, 0}, b{2, 3, 4};
    h.host().issueCommand({"LINE", a, b, ""});
    h.host().issueCommand({"DONUT", "0", 1.2 * 100, a, ""});
    ASSERT_EQ(h.journal().size(), 2u);
    EXPECT_EQ(h.journal()[0], "\"LINE\" (1.2346,0.0000) (2.0000,3.0000,4.0000) \"\"");
    EXPECT_EQ(h.journal()[1], "\"DONUT\" \"0\" 120.0000 (1.2346,0.0000) \"\"");
}

TEST(HostCommands, CommandLeftOpenAsksTheUser) {
    // dist with no points asks for them at its own prompts.
    ScriptedHost h("0,0\n3,4\n");
    EXPECT_EQ(h.host().issueCommand({"dist"}), RTNORM);
    EXPECT_NE(h.transcript().find("Distance = 5.0000"), std::string::npos);
}

TEST(HostCommands, SystemVariablesTheAddOnTouches) {
    ScriptedHost h("ortho\non\n-osnap\noff\ndimscale\n50\n");
    h.host().run();
    resbuf v;
    ASSERT_TRUE(h.host().getVar("ORTHOMODE", v));
    EXPECT_EQ(v.resval.rint, 1);
    ASSERT_TRUE(h.host().getVar("OSMODE", v));
    EXPECT_TRUE(v.resval.rint & 16384);
    ASSERT_TRUE(h.host().getVar("DIMSCALE", v));
    EXPECT_DOUBLE_EQ(v.resval.rreal, 50.0);
    resbuf echo;
    echo.restype = RTSHORT;
    echo.resval.rint = 0;
    EXPECT_TRUE(h.host().setVar("CMDECHO", echo));
    EXPECT_EQ(h.host().cmdecho(), 0);
    ASSERT_TRUE(h.host().getVar("dwgname", v));
    EXPECT_EQ(v.restype, RTSTR);
}

}  // namespace

#include "acdxf/dxf.h"

namespace {

TEST(HostCommands, InsertFindsADrawingOnTheSearchPathAndSaveWritesDxf) {
    testing_support::TempDir dir;
    // A frame drawing saved as a3.dxf in the support folder; asked for as a3.dwg.
    auto frame = host::Drawing::createDefault();
    frame->addLayer("frame").color = 3;
    frame->setCurrentLayer("frame");
    frame->addEntity(host::LineGeom{{0, 0, 0}, {420, 0, 0}});
    std::filesystem::create_directories(dir / "support");
    host::writeDxf(*frame, (dir / "support" / "A3.DXF").string());

    ScriptedHost h("", (dir / "acad.exe").string());
    ads_point origin{0, 0, 0};
    EXPECT_EQ(h.host().issueCommand({"insert", "a3.dwg", origin, 50.0, 50.0, ""}), RTNORM)
        << h.transcript();
    const auto& ents = h.drawing().entities();
    ASSERT_EQ(ents.size(), 1u);
    const auto* ins = host::geomIf<host::InsertGeom>(ents[0].geom);
    ASSERT_NE(ins, nullptr);
    EXPECT_DOUBLE_EQ(ins->xScale, 50.0);
    EXPECT_DOUBLE_EQ(ins->rotation, 0.0);
    ASSERT_NE(h.drawing().findBlock(ins->block), nullptr);
    EXPECT_EQ(h.drawing().findBlock(ins->block)->entities.size(), 1u);
    EXPECT_NE(h.drawing().findLayer("frame"), nullptr);

    EXPECT_NE(h.host().issueCommand({"insert", "a9.dwg", origin, 1.0, 1.0, ""}), RTNORM);
    EXPECT_NE(h.transcript().find("Can't find file"), std::string::npos);

    const std::string target = (dir / "new.dwg").string();
    EXPECT_EQ(h.host().issueCommand({"save", target}), RTNORM);
    EXPECT_TRUE(std::filesystem::exists(dir / "new.dxf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "new.dwg"));
    EXPECT_NE(h.transcript().find("writes no DWG"), std::string::npos);
    // Opening the .dwg name finds the .dxf of the same name.
    h.host().openDrawing(target);
    EXPECT_EQ(h.drawing().entities().size(), 1u);
}

TEST(HostCommands, OpeningADamagedDrawingSaysWhatWasSkippedAndKept) {
    testing_support::TempDir dir;
    const std::string path = (dir / "theirs.dxf").string();
    {
        std::ofstream f(path);
        f << "0\nSECTION\n2\nENTITIES\n"
             "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
             "0\nCIRCLE\n8\n0\n10\nten\n20\n0\n40\n1\n"
             "0\nWIPEOUT\n8\n0\n10\n0\n20\n0\n"
             "0\nENDSEC\n0\nEOF\n";
    }
    ScriptedHost h("", (dir / "acad.exe").string());
    h.host().openDrawing(path);
    EXPECT_EQ(h.drawing().entities().size(), 2u);
    const std::string t = h.transcript();
    EXPECT_NE(t.find("theirs.dxf:22: value of group code 10 is not a number"), std::string::npos)
        << t;
    EXPECT_NE(t.find("1 damaged entity was skipped"), std::string::npos) << t;
    EXPECT_NE(t.find("kept unchanged: 1 WIPEOUT"), std::string::npos) << t;
}

}  // namespace
