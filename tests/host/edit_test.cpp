// Selection sets, ERASE, MOVE, COPY, OOPS, object snap, views, SETVAR,
// LIST and ID as a user types them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "acdxf/dxf.h"
#include "test_support.h"

using testing_support::ScriptedHost;
using testing_support::TempDir;

namespace {

// Three lines along the X axis, a vertical line and a circle.
const char* kFixture =
    "LINE\n0,0\n100,0\n\n"     // a
    "LINE\n200,0\n300,0\n\n"   // b
    "LINE\n400,0\n500,0\n\n"   // c
    "LINE\n50,-50\n50,50\n\n"  // d, crossing a at 50,0
    "CIRCLE\n200,200\n20\n";   // e

std::vector<double> startXs(const host::Drawing& d) {
    std::vector<double> xs;
    for (const auto& e : d.entities()) {
        if (const auto* l = std::get_if<host::LineGeom>(&e.geom))
            xs.push_back(l->a.x);
        else if (const auto* c = std::get_if<host::CircleGeom>(&e.geom))
            xs.push_back(c->centre.x);
    }
    return xs;
}

TEST(Select, EraseTakesWhatEachWayOfSelectingFinds) {
    struct Case {
        const char* what;
        const char* selection;
        std::vector<double> left;  // start X of what stays
    };
    const std::vector<Case> cases = {
        {"a pick", "pick 250,0.5\n", {0, 400, 50, 200}},
        {"a plain point picks too", "450,0\n", {0, 200, 50, 200}},
        {"a window left to right takes what lies wholly inside",
         "-10,-10\n310,10\n",
         {400, 50, 200}},
        {"a window right to left crosses", "310,10\n90,-10\n", {400, 50, 200}},
        {"C crosses whichever way", "C\n90,-10\n310,10\n", {400, 50, 200}},
        {"W", "W\n-10,-60\n110,60\n", {200, 400, 200}},
        {"L is the last made", "L\n", {0, 200, 400, 50}},
        {"ALL then R removes", "ALL\nR\npick 250,0\n", {200}},
        {"R then A adds again", "ALL\nR\npick 250,0\nA\npick 250,0\n", {}},
        {"a pick in the empty starts a window", "pick 600,600\n150,-100\n", {0, 50}},
    };
    for (const auto& c : cases) {
        ScriptedHost h(std::string(kFixture) + "ERASE\n" + c.selection + "\n");
        h.host().run();
        EXPECT_EQ(startXs(h.drawing()), c.left) << c.what << "\n" << h.transcript();
    }
}

TEST(Select, PreviousAndCountsAndOops) {
    ScriptedHost h(std::string(kFixture) +
                   "MOVE\nW\n-10,-10\n310,10\n\n0,0\n0,1000\n"
                   "ERASE\nP\n\n"
                   "OOPS\n");
    h.host().run();
    const auto& t = h.transcript();
    EXPECT_NE(t.find("2 found"), std::string::npos) << t;
    // Both moved lines were erased by P and brought back by OOPS.
    ASSERT_EQ(h.drawing().entities().size(), 5u);
    int high = 0;
    for (const auto& e : h.drawing().entities())
        if (const auto* l = std::get_if<host::LineGeom>(&e.geom); l && l->a.y == 1000) ++high;
    EXPECT_EQ(high, 2);
    EXPECT_EQ(h.drawing().undoSteps(), 5u + 3u);
}

TEST(Edit, OopsBringsBackOnlyWhatIsStillMissing) {
    ScriptedHost h("CIRCLE\n0,0\n5\nERASE\nL\n\nU\nOOPS\nERASE\nL\n\nOOPS\n");
    h.host().run();
    EXPECT_EQ(h.drawing().entities().size(), 1u);
    EXPECT_NE(h.transcript().find("Nothing to restore"), std::string::npos);
}

TEST(Select, ABadSelectionStopsTheScriptNamingTheLine) {
    ScriptedHost h(std::string(kFixture) + "ERASE\nQ\n\n");
    try {
        h.host().run();
        FAIL() << "the run went on";
    } catch (const host::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("line 21"), std::string::npos) << e.what();
    }
    EXPECT_NE(h.transcript().find("*Invalid selection*"), std::string::npos);
    EXPECT_EQ(h.drawing().entities().size(), 5u);  // nothing was lost
}

TEST(Select, AcedCommandGivesTheSelectionAsArguments) {
    ScriptedHost h(kFixture);
    h.host().run();
    EXPECT_EQ(h.host().issueCommand({CommandArg("ERASE"), CommandArg("C"),
                                     CommandArg(ads_point{90, -10, 0}),
                                     CommandArg(ads_point{310, 10, 0}), CommandArg("")}),
              RTNORM);
    EXPECT_EQ(startXs(h.drawing()), (std::vector<double>{400, 50, 200}));
    EXPECT_EQ(h.drawing().undoSteps(), 6u);
}

TEST(Edit, CopyRepeatsUntilEnter) {
    ScriptedHost h("CIRCLE\n0,0\n5\nCOPY\nL\n\n0,0\n10,0\n20,0\n30,5\n\n");
    h.host().run();
    EXPECT_EQ(startXs(h.drawing()), (std::vector<double>{0, 10, 20, 30}));
    // One step for the whole COPY.
    EXPECT_EQ(h.drawing().undoSteps(), 2u);
}

TEST(Edit, MoveWithEnterUsesTheBasePointAsDisplacement) {
    ScriptedHost h("CIRCLE\n0,0\n5\nMOVE\nL\n\n7,3\n\n");
    h.host().run();
    const auto& c = std::get<host::CircleGeom>(h.drawing().entities()[0].geom);
    EXPECT_EQ(c.centre, (host::Vec3{7, 3, 0}));
}

// ID reports the point a pick ends up at.
std::string idOf(const std::string& setup, const std::string& point) {
    ScriptedHost h(std::string(kFixture) + setup + "ID\n" + point + "\n");
    h.host().run();
    const auto& t = h.transcript();
    const auto at = t.rfind("X = ");
    return at == std::string::npos ? t : t.substr(at, t.find('\n', at) - at);
}

TEST(Osnap, PicksSnapByModeWithinTheAperture) {
    struct Case {
        const char* what;
        const char* setup;
        const char* point;
        const char* expected;
    };
    const Case cases[] = {
        {"endpoint", "-osnap\nend\n", "pick 98,2", "X = 100.0000     Y = 0.0000"},
        {"midpoint", "OSNAP\nmid\n", "pick 252,3", "X = 250.0000     Y = 0.0000"},
        {"centre", "-osnap\ncen\n", "pick 219,201", "X = 200.0000     Y = 200.0000"},
        {"quadrant", "-osnap\nqua\n", "pick 201,219", "X = 200.0000     Y = 220.0000"},
        {"intersection", "-osnap\nint\n", "pick 52,3", "X = 50.0000     Y = 0.0000"},
        {"nearest", "-osnap\nnea\n", "pick 430,2", "X = 430.0000     Y = 0.0000"},
        {"several: the closest wins", "-osnap\nend,mid\n", "pick 47,-3",
         "X = 50.0000     Y = 0.0000"},
        {"typed points never snap", "-osnap\nend\n", "98,2", "X = 98.0000     Y = 2.0000"},
        {"nothing within the aperture", "-osnap\nend\n", "pick 150,150",
         "X = 150.0000     Y = 150.0000"},
        {"suspended by -osnap off", "-osnap\nend\n-osnap\noff\n", "pick 98,2",
         "X = 98.0000     Y = 2.0000"},
        {"an override snaps a typed point once", "", "_mid 252,3", "X = 250.0000     Y = 0.0000"},
        {"an override alone holds for the next point", "", "_cen\npick 219,201",
         "X = 200.0000     Y = 200.0000"},
        {"an override wins over the running modes", "-osnap\nend\n", "_int pick 52,3",
         "X = 50.0000     Y = 0.0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idOf(c.setup, c.point), std::string(c.expected) + "     Z = 0.0000") << c.what;
}

TEST(Osnap, SnapComesBeforeOrthoAndPerpendicularUsesTheBasePoint) {
    ScriptedHost h(std::string(kFixture) +
                   "ORTHO\nON\n-osnap\nend\n"
                   "LINE\n0,100\npick 52,48\npick 10,200\n\n"
                   "-osnap\nper\n"
                   "LINE\n250,80\npick 252,3\n\n");
    h.host().run();
    const auto& es = h.drawing().entities();
    ASSERT_EQ(es.size(), 8u);
    // Snapped to d's end at (50,50); the next pick found nothing and ortho
    // pulled it onto the vertical.
    EXPECT_EQ(std::get<host::LineGeom>(es[5].geom).b, (host::Vec3{50, 50, 0}));
    EXPECT_EQ(std::get<host::LineGeom>(es[6].geom).b, (host::Vec3{50, 200, 0}));
    EXPECT_EQ(std::get<host::LineGeom>(es[7].geom).b, (host::Vec3{250, 0, 0}));
}

TEST(Osnap, AnOverrideThatFindsNothingStopsTheScript) {
    ScriptedHost h(std::string(kFixture) + "ID\n_end 150,150\n");
    EXPECT_THROW(h.host().run(), host::ScriptError);
    EXPECT_NE(h.transcript().find("No object snap point found"), std::string::npos);
}

TEST(View, ZoomAndPanChangeTheViewWhichIsSavedAndReadBack) {
    TempDir tmp;
    const auto file = (tmp / "v.dxf").string();
    ScriptedHost h(std::string(kFixture) +
                   "ZOOM\nW\n0,0\n150,50\n"
                   "ZOOM\n2x\n"
                   "PAN\n0,0\n10,0\n"
                   "SAVE\n" +
                   file + "\n");
    h.host().run();
    ASSERT_TRUE(h.drawing().view());
    const host::View v = *h.drawing().view();
    EXPECT_DOUBLE_EQ(v.centre.x, 65);
    EXPECT_DOUBLE_EQ(v.centre.y, 25);
    EXPECT_DOUBLE_EQ(v.height, 50);  // 150 wide at 1.5 : 1, halved
    auto back = host::readDxf(file);
    ASSERT_TRUE(back->view());
    EXPECT_NEAR(back->view()->centre.x, v.centre.x, 1e-9);
    EXPECT_NEAR(back->view()->centre.y, v.centre.y, 1e-9);
    EXPECT_NEAR(back->view()->height, v.height, 1e-9);
    EXPECT_NEAR(back->view()->aspect, v.aspect, 1e-9);
}

TEST(View, ZoomOptions) {
    struct Case {
        const char* what;
        const char* zoom;
        double cx, cy, height;
    };
    // Extents of the fixture: 0..500 by -50..220.
    const Case cases[] = {
        {"extents", "E\n", 250, 85, 500 / 1.5 * 1.1},
        {"centre with a height", "C\n10,20\n40\n", 10, 20, 40},
        {"centre with a magnification", "W\n0,0\n30,10\nZOOM\nC\n10,20\n2x\n", 10, 20, 10},
        {"scale relative to the view", "W\n0,0\n30,10\nZOOM\nS\n0.5x\n", 15, 5, 40},
        {"previous", "W\n0,0\n30,10\nZOOM\nW\n0,0\n300,100\nZOOM\nP\n", 15, 5, 20},
        // A window's record: a gesture's first view leaves the one before
        // to ZOOM Previous, the rest of the gesture and a resize do not.
        {"previous past a gesture",
         "W\n0,0\n30,10\n<view+ 100,100,50,1.5,600>\n<view 110,100,40,1.5,600>\nZOOM\nP\n", 15, 5,
         20},
        {"previous past no gesture", "W\n0,0\n30,10\n<view 100,100,50,1.5,600>\nZOOM\nP\n", 250, 85,
         500 / 1.5 * 1.1},
    };
    for (const auto& c : cases) {
        ScriptedHost h(std::string(kFixture) + "ZOOM\n" + c.zoom);
        h.host().run();
        ASSERT_TRUE(h.drawing().view()) << c.what;
        EXPECT_NEAR(h.drawing().view()->centre.x, c.cx, 1e-9) << c.what;
        EXPECT_NEAR(h.drawing().view()->centre.y, c.cy, 1e-9) << c.what;
        EXPECT_NEAR(h.drawing().view()->height, c.height, 1e-9) << c.what;
    }
}

TEST(Variables, SetvarAndBareNames) {
    ScriptedHost h(
        "SETVAR\nORTHOMODE\n1\n"
        "OSMODE\n33\n"
        "CMDECHO\n0\n"
        "LAYER\nM\npipes\n\nCLAYER\n0\n"
        "SETVAR\nDWGNAME\n"
        "DIMSCALE\n2.5\n");
    h.host().run();
    const auto& d = h.drawing();
    EXPECT_EQ(std::get<int>(*d.headerVar("ORTHOMODE")), 1);
    EXPECT_EQ(std::get<int>(*d.headerVar("OSMODE")), 33);
    EXPECT_EQ(h.host().cmdecho(), 0);
    EXPECT_EQ(d.currentLayer(), "0");
    EXPECT_NE(h.transcript().find("DWGNAME = \"Drawing1.dwg\" (read only)"), std::string::npos);
    EXPECT_EQ(std::get<double>(*d.headerVar("DIMSCALE")), 2.5);
}

TEST(Variables, BadValuesAreRefused) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"CMDECHO\n7\n", "Requires an integer between 0 and 1."},
        {"SETVAR\nNOSUCHVAR\n", "Unknown variable name"},
        {"CLAYER\nnowhere\n", "Cannot find layer \"nowhere\"."},
        {"SETVAR\nDIMSCALE\n-1\n", "Requires a number of zero or more."},
    };
    for (const auto& c : cases) {
        ScriptedHost h(c.script);
        EXPECT_THROW(h.host().run(), host::ScriptError) << c.script;
        EXPECT_NE(h.transcript().find(c.message), std::string::npos) << h.transcript();
    }
    // From a module's argument list the command fails and the run goes on.
    ScriptedHost h("");
    EXPECT_EQ(h.host().issueCommand({CommandArg("CMDECHO"), CommandArg("7")}), RTERROR);
    EXPECT_EQ(h.host().cmdecho(), 1);
}

TEST(Inquiry, ListAndId) {
    ScriptedHost h("LAYER\nM\npipes\n\nLINE\n0,0\n30,40\n\nLIST\nL\n\nID\n3,4\n");
    h.host().run();
    const auto& t = h.transcript();
    EXPECT_NE(t.find("LINE Layer: \"pipes\""), std::string::npos) << t;
    EXPECT_NE(t.find("to point, X=   30.0000  Y=   40.0000"), std::string::npos) << t;
    EXPECT_NE(t.find("Length = 50.0000"), std::string::npos) << t;
    EXPECT_NE(t.find("X = 3.0000     Y = 4.0000     Z = 0.0000"), std::string::npos) << t;
}

}  // namespace

// What a view drawing part of the drawing draws whatever the spatial index
// finds (here wide polylines) follows erasing, undo and changes, through
// enough of them that the index settles its list more than once.
TEST(Edit, EntitiesDrawnBeyondTheirBoxesFollowEdits) {
    ScriptedHost h("");
    host::Drawing& d = h.drawing();
    const auto loose = [&] {
        std::vector<std::uint64_t> v = d.entitiesDrawnBeyondBoxes();
        std::sort(v.begin(), v.end());
        return v;
    };
    const auto widePolyline = [](double x, double width) {
        host::LwPolylineGeom p;
        p.vertices = {{x, 0, 1}, {x + 1, 0, 1}};
        p.closed = true;
        p.constantWidth = width;
        return p;
    };
    EXPECT_TRUE(loose().empty());  // the index exists from here on

    std::vector<std::uint64_t> wide, lines;
    d.beginCommand("DRAW");
    for (int i = 0; i < 6000; ++i) {
        const double x = i * 10.0;
        if (i % 3 == 0)
            wide.push_back(d.addEntity(widePolyline(x, 2)).handle);
        else
            lines.push_back(d.addEntity(host::LineGeom{{x, 0, 0}, {x + 5, 5, 0}}).handle);
    }
    d.endCommand();
    ASSERT_EQ(loose(), wide);

    // Every line and every other wide polyline erased: 4,000 lines and
    // 1,000 polylines taken away.
    std::vector<std::uint64_t> erased = lines, stay;
    for (std::size_t i = 0; i < wide.size(); ++i) (i % 2 ? erased : stay).push_back(wide[i]);
    d.beginCommand("ERASE");
    ASSERT_EQ(d.eraseEntities(erased), erased.size());
    d.endCommand();
    EXPECT_EQ(loose(), stay);
    ASSERT_TRUE(d.undoStep());
    EXPECT_EQ(loose(), wide);
    ASSERT_TRUE(d.redo());
    EXPECT_EQ(loose(), stay);

    // A polyline made thin is no longer loose; made wide again, it is.
    host::Entity thin = *d.findEntity(stay[0]);
    std::get<host::LwPolylineGeom>(thin.geom).constantWidth = 0;
    d.replaceEntity(thin);
    EXPECT_EQ(loose(), std::vector<std::uint64_t>(stay.begin() + 1, stay.end()));
    std::get<host::LwPolylineGeom>(thin.geom).constantWidth = 3;
    d.replaceEntity(thin);
    EXPECT_EQ(loose(), stay);

    // A long run drawn while the index waits, then entities before it
    // erased, before anything asks: the run's wide polylines are found.
    std::vector<std::uint64_t> more;
    d.beginCommand("DRAW");
    for (int i = 0; i < 6000; ++i) {
        const double x = 100000 + i * 10.0;
        if (i % 3 == 0)
            more.push_back(d.addEntity(widePolyline(x, 2)).handle);
        else
            d.addEntity(host::LineGeom{{x, 0, 0}, {x + 5, 5, 0}});
    }
    d.endCommand();
    d.beginCommand("ERASE");
    ASSERT_EQ(d.eraseEntities({stay[0], stay[1], stay[2]}), 3u);
    d.endCommand();
    std::vector<std::uint64_t> now(stay.begin() + 3, stay.end());
    now.insert(now.end(), more.begin(), more.end());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(loose(), now);
    // And a run taken back before anything asks: nothing of it stays.
    d.beginCommand("DRAW");
    for (int i = 0; i < 3000; ++i)
        d.addEntity(i % 3 ? host::Geometry(host::LineGeom{{i * 1.0, 9, 0}, {i + 1.0, 9, 0}})
                          : host::Geometry(widePolyline(-100000 - i * 10.0, 2)));
    d.endCommand();
    ASSERT_TRUE(d.undoStep());
    EXPECT_EQ(loose(), now);
}

// Entities are found by handle whatever handles a file gave them: a few far
// beyond the rest, the table of positions growing over a handle first kept
// aside, and through erasing and undo.
TEST(Edit, EntitiesAreFoundByTheirHandles) {
    ScriptedHost h("");
    host::Drawing& d = h.drawing();
    const auto add = [&](std::uint64_t handle, double x) {
        host::Entity e;
        e.handle = handle;
        e.layer = "0";
        e.geom = host::LineGeom{{x, 0, 0}, {x + 1, 1, 0}};
        return d.addEntityRaw(std::move(e)).handle;
    };
    EXPECT_EQ(d.findEntity(1000), nullptr);  // the positions are kept from here on
    std::vector<std::uint64_t> handles{add(50000, 0), add(std::uint64_t{1} << 62, 1)};
    for (std::uint64_t k = 0; k < 30000; ++k)
        handles.push_back(add(100 + k, 2.0 + static_cast<double>(k)));
    const auto allFound = [&](const std::vector<std::uint64_t>& present) {
        for (const std::uint64_t handle : present) {
            const host::Entity* e = d.findEntity(handle);
            if (!e || e->handle != handle) return ::testing::AssertionFailure() << handle;
        }
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(allFound(handles));
    for (const std::uint64_t absent : {std::uint64_t{99}, std::uint64_t{30100},
                                       std::uint64_t{50001}, (std::uint64_t{1} << 62) + 1})
        EXPECT_EQ(d.findEntity(absent), nullptr) << absent;

    // Erased, every other one: the rest move down the list.
    std::vector<std::uint64_t> erased, kept;
    for (std::size_t i = 0; i < handles.size(); ++i) (i % 2 ? erased : kept).push_back(handles[i]);
    d.beginCommand("ERASE");
    ASSERT_EQ(d.eraseEntities(erased), erased.size());
    d.endCommand();
    EXPECT_TRUE(allFound(kept));
    for (const std::uint64_t handle : erased) EXPECT_EQ(d.findEntity(handle), nullptr) << handle;
    ASSERT_TRUE(d.undoStep());
    EXPECT_TRUE(allFound(handles));
    // New entities after the far handles take handles beyond them.
    const std::uint64_t next = d.addEntity(host::LineGeom{{0, 5, 0}, {1, 5, 0}}).handle;
    EXPECT_GT(next, std::uint64_t{1} << 62);
    handles.push_back(next);
    EXPECT_TRUE(allFound(handles));
}

// Searches and extents find what is in the drawing now, through long runs of
// changes (more than the index keeps queued: it packs its tree anew), short
// ones, erasing the entities at the edges, undo and redo.
TEST(Edit, SearchesFindWhatIsThereThroughLongRunsOfChanges) {
    ScriptedHost h("");
    host::Drawing& d = h.drawing();
    struct Seg {
        double x0, y0, x1, y1;
    };
    std::map<std::uint64_t, Seg> drawn;  // what should be there
    std::uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 65536.0 + 0.37;  // 0 .. 256
    };
    const auto add = [&](int n) {
        d.beginCommand("LINE");
        for (int i = 0; i < n; ++i) {
            const Seg s{next(), next(), next(), next()};
            drawn[d.addEntity(host::LineGeom{{s.x0, s.y0, 0}, {s.x1, s.y1, 0}}).handle] = s;
        }
        d.endCommand();
    };
    // Erases every k-th entity, and the ones at the far left and right.
    const auto erase = [&](std::size_t k) {
        std::vector<std::uint64_t> gone;
        std::size_t i = 0;
        double lo = 1e9, hi = -1e9;
        for (const auto& [handle, s] : drawn) {
            lo = std::min({lo, s.x0, s.x1});
            hi = std::max({hi, s.x0, s.x1});
        }
        for (const auto& [handle, s] : drawn)
            if (++i % k == 0 || std::min(s.x0, s.x1) == lo || std::max(s.x0, s.x1) == hi)
                gone.push_back(handle);
        d.beginCommand("ERASE");
        ASSERT_EQ(d.eraseEntities(gone), gone.size());
        d.endCommand();
        for (const auto handle : gone) drawn.erase(handle);
    };
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const auto& [handle, s] : drawn) {
            minX = std::min({minX, s.x0, s.x1});
            minY = std::min({minY, s.y0, s.y1});
            maxX = std::max({maxX, s.x0, s.x1});
            maxY = std::max({maxY, s.y0, s.y1});
        }
        double e[4] = {};
        ASSERT_TRUE(d.extents(e[0], e[1], e[2], e[3]));
        EXPECT_EQ(std::vector<double>(e, e + 4), (std::vector<double>{minX, minY, maxX, maxY}));
        for (const double at : {10.0, 100.0, 200.0}) {
            const double x0 = at, y0 = at / 2, x1 = at + 20, y1 = at / 2 + 30;
            std::vector<std::uint64_t> want;
            for (const auto& [handle, s] : drawn)
                if (std::max(s.x0, s.x1) >= x0 && std::min(s.x0, s.x1) <= x1 &&
                    std::max(s.y0, s.y1) >= y0 && std::min(s.y0, s.y1) <= y1)
                    want.push_back(handle);
            std::vector<std::uint64_t> got = d.entitiesNear(x0, y0, x1, y1);
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, want) << at;
        }
    };
    EXPECT_TRUE(d.entitiesNear(0, 0, 1, 1).empty());  // the index exists from here on
    add(5000);
    check("after a long run of additions");
    erase(3);
    check("after erasing a third");
    add(300);
    check("after a short run");
    const std::size_t before = drawn.size();
    add(6000);
    check("after a long run over a tree");
    add(12000);
    erase(2);  // removes as the tree waits to be packed anew
    check("after a long run and erasing half");
    ASSERT_TRUE(d.undoStep());
    ASSERT_TRUE(d.undoStep());
    ASSERT_TRUE(d.undoStep());
    // Undone: the entities erased are back, the last two runs are gone.
    const auto drawnNow = [&] {
        drawn.clear();
        for (const auto& e : std::as_const(d).entities()) {
            const auto& l = std::get<host::LineGeom>(e.geom);
            drawn[e.handle] = Seg{l.a.x, l.a.y, l.b.x, l.b.y};
        }
    };
    drawnNow();
    EXPECT_EQ(drawn.size(), before);
    check("after undoing two steps");
    // A long run taken back and made again before anything is searched.
    add(7000);
    erase(5);
    ASSERT_TRUE(d.undoStep());
    ASSERT_TRUE(d.undoStep());
    drawnNow();
    EXPECT_EQ(drawn.size(), before);
    check("after undoing a run nothing had searched");
    // A run longer than what was there, taken back at once.
    add(static_cast<int>(2 * before + 3000));
    ASSERT_TRUE(d.undoStep());
    drawnNow();
    EXPECT_EQ(drawn.size(), before);
    check("after undoing a run longer than the rest at once");
}

// A drawing just read has its index packed on a thread: what searches and
// the extents find is what is there, whether they come before the tree is
// done (through the boxes, the changes since on top) or after, through
// moves, erasing, adding and undoing, and a change longer than the drawing.
// Meanwhile a search looks in the cells of a grid its box meets, and among
// the boxes too large for a cell.
TEST(Edit, SearchesFindWhatIsThereWhileTheIndexIsPackedOnAThread) {
    ScriptedHost h("");
    host::Drawing& d = h.drawing();
    const auto line = [](double x, double y) {
        return host::LineGeom{{x, y, 0}, {x + 0.75, y + 0.5, 0}};
    };
    // As a file is read; every hundredth line crosses many others.
    for (int i = 0; i < 120000; ++i) {
        const double x = i % 400, y = i / 400;
        if (i % 100 == 0)
            d.addEntity(host::LineGeom{{x, y, 0}, {x + 120, y + 60, 0}});
        else
            d.addEntity(line(x, y));
    }
    d.prepareIndex();
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const auto& e : std::as_const(d).entities()) {
            const auto& l = std::get<host::LineGeom>(e.geom);
            minX = std::min({minX, l.a.x, l.b.x});
            minY = std::min({minY, l.a.y, l.b.y});
            maxX = std::max({maxX, l.a.x, l.b.x});
            maxY = std::max({maxY, l.a.y, l.b.y});
        }
        // The edited box, one on a corner of the drawing, one reaching
        // beyond its far side, and points along a row, each on a line that
        // starts before it (in a cell before the point's, now and then).
        struct Query {
            double minX, minY, maxX, maxY;
        };
        std::vector<Query> boxes{{100, 50, 103, 52}, {-5, -5, 0.5, 0.2}, {390, 250, 1e6, 1e6}};
        for (int i = 0; i < 40; ++i) boxes.push_back({i + 0.6, 3.2, i + 0.6, 3.2});
        for (const auto& q : boxes) {
            std::vector<std::uint64_t> want;
            for (const auto& e : std::as_const(d).entities()) {
                const auto& l = std::get<host::LineGeom>(e.geom);
                if (std::max(l.a.x, l.b.x) >= q.minX && std::min(l.a.x, l.b.x) <= q.maxX &&
                    std::max(l.a.y, l.b.y) >= q.minY && std::min(l.a.y, l.b.y) <= q.maxY)
                    want.push_back(e.handle);
            }
            std::vector<std::uint64_t> got = d.entitiesNear(q.minX, q.minY, q.maxX, q.maxY);
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << q.minX << "," << q.minY;
        }
        double e[4] = {};
        ASSERT_TRUE(d.extents(e[0], e[1], e[2], e[3]));
        EXPECT_EQ(std::vector<double>(e, e + 4), (std::vector<double>{minX, minY, maxX, maxY}));
    };
    const auto handlesNear = [&](double x0, double y0, double x1, double y1) {
        return d.entitiesNear(x0, y0, x1, y1);
    };
    // Moved into the searched box, some there erased, the top row erased
    // (the extents shrink), new ones added.
    d.beginCommand("MOVE");
    std::vector<host::Entity> moved;
    for (const auto handle : handlesNear(10, 10, 12, 11)) {
        moved.push_back(*d.findEntity(handle));
        auto& l = std::get<host::LineGeom>(moved.back().geom);
        l.a.x += 91, l.b.x += 91, l.a.y += 40.5, l.b.y += 40.5;
    }
    ASSERT_FALSE(moved.empty());
    d.replaceEntities(std::move(moved));
    d.endCommand();
    check("after a move");
    d.beginCommand("ERASE");
    std::vector<std::uint64_t> gone = handlesNear(101, 50, 102, 51);
    const std::vector<std::uint64_t> top = handlesNear(-1, 299, 500, 400);
    gone.insert(gone.end(), top.begin(), top.end());
    ASSERT_GT(d.eraseEntities(gone), top.size());
    d.endCommand();
    check("after erasing");
    d.beginCommand("LINE");
    for (int i = 0; i < 50; ++i) d.addEntity(line(100 + i * 0.05, 50.5));
    d.endCommand();
    check("after adding");
    ASSERT_TRUE(d.undoStep());
    ASSERT_TRUE(d.undoStep());
    check("after undoing");
    d.beginCommand("LINE");
    for (int i = 0; i < 130000; ++i) d.addEntity(line(-50 + i % 7, i % 11));
    d.endCommand();
    check("after a change longer than the drawing");
}

// Every handle is found where its entity stands, and none of those erased,
// through erasing scattered entities, undoing, redoing and adding more (the
// positions are kept up to date as entities move, not found again).
TEST(Edit, HandlesAreFoundWhereTheirEntitiesStandThroughEraseUndoRedo) {
    ScriptedHost h("");
    host::Drawing& d = h.drawing();
    const auto add = [&](int n) {
        d.beginCommand("LINE");
        for (int i = 0; i < n; ++i)
            d.addEntity(host::LineGeom{{double(i), 0, 0}, {double(i), 1, 0}});
        d.endCommand();
    };
    std::vector<std::uint64_t> erased;
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto& list = std::as_const(d).entities();
        for (std::size_t i = 0; i < list.size(); ++i) ASSERT_EQ(d.entityIndex(list[i].handle), i);
        for (const auto handle : erased) EXPECT_EQ(d.findEntity(handle), nullptr);
    };
    add(3000);
    check("after adding");
    // Every seventh, the first and the last.
    const auto& list = std::as_const(d).entities();
    erased = {list.front().handle, list.back().handle};
    for (std::size_t i = 7; i + 1 < list.size(); i += 7) erased.push_back(list[i].handle);
    d.beginCommand("ERASE");
    ASSERT_EQ(d.eraseEntities(erased), erased.size());
    d.endCommand();
    check("after erasing");
    add(500);
    check("after adding after the erase");
    const std::vector<std::uint64_t> gone = erased;
    erased.clear();
    ASSERT_TRUE(d.undoStep());
    ASSERT_TRUE(d.undoStep());
    for (const auto handle : gone) EXPECT_NE(d.findEntity(handle), nullptr);
    check("after undoing both");
    ASSERT_TRUE(d.redo());
    erased = gone;
    check("after redoing them");
}

namespace {

// An add-on names the entities to erase: exactly those go, even where
// others lie on top of them; one that is gone already, or of another
// drawing, selects nothing; a name where a point is wanted draws nothing.
TEST(Select, AnEntityNameInTheArgumentsSelectsThatEntity) {
    ScriptedHost h("LINE\n0,0\n100,0\n\nLINE\n0,0\n100,0\n\nLINE\n200,0\n300,0\n\n");
    h.host().run();
    auto& d = h.drawing();
    ASSERT_EQ(d.entities().size(), 3u);
    const auto name = [&](std::size_t i) {
        return ads_name{d.entities()[i].handle, reinterpret_cast<std::uintptr_t>(&d)};
    };
    const ads_name lower = name(0), upper = name(1), other = name(2);

    EXPECT_EQ(h.host().issueCommand({"ERASE", upper, ""}), RTNORM);
    ASSERT_EQ(d.entities().size(), 2u);
    EXPECT_EQ(d.entities()[0].handle, lower.handle);
    EXPECT_EQ(d.entities()[1].handle, other.handle);
    char journal[64];
    std::snprintf(journal, sizeof journal, "\"ERASE\" <Entity %llX> \"\"",
                  static_cast<unsigned long long>(upper.handle));
    EXPECT_EQ(h.journal().back(), journal);

    EXPECT_EQ(h.host().issueCommand({"ERASE", upper, ""}), RTNORM);  // gone already
    ads_name elsewhere = other;
    elsewhere.drawing += 1;
    EXPECT_EQ(h.host().issueCommand({"ERASE", elsewhere, ""}), RTNORM);
    EXPECT_EQ(d.entities().size(), 2u);

    EXPECT_NE(h.host().issueCommand({"LINE", other, ads_point{5, 5, 0}, ""}), RTNORM);
    EXPECT_EQ(d.entities().size(), 2u);

    EXPECT_EQ(h.host().issueCommand({"ERASE", lower, other, ""}), RTNORM);
    EXPECT_TRUE(d.entities().empty());
}

}  // namespace
