// Leaders and their notes: the path and the format the prompts choose, the
// kinds of note, the link from a leader to its note (340) through copying,
// erasing, moving, undoing, saving and opening; MTEXT line spacing; text
// and dimension styles in the undo log; an MTEXT found by all its lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "acdrawing/annotation_links.h"
#include "acdrawing/dimension.h"
#include "acdrawing/entity_geom.h"
#include "acdxf/dxf.h"
#include "test_support.h"

using testing_support::ScriptedHost;

namespace {

using host::KeptGeom;
using host::LeaderNote;
using host::Vec3;

std::vector<const host::Entity*> ofKind(const host::Drawing& d, const std::string& kind) {
    std::vector<const host::Entity*> out;
    for (const auto& e : d.entities())
        if (std::string(host::entityTypeName(e)) == kind) out.push_back(&e);
    return out;
}

const KeptGeom& keptOf(const host::Entity* e) { return host::geomGet<KeptGeom>(e->geom); }

/// Why a script run stopped at a line that does not fit ("" when it ran on).
std::string stoppedBecause(ScriptedHost& h) {
    try {
        h.host().run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

/// The leader's note as the drawing holds it: the entity its 340 names.
const host::Entity* noteOf(const host::Drawing& d, const host::Entity* leader) {
    return d.findEntity(host::leaderNoteHandle(keptOf(leader)));
}

// A leader 0,0 -> 1000,1000 -> 2000,1000 at DIMSCALE 50: its note stands a
// text gap (0.625 x 50) beyond the last point, 2.5 x 50 high.
constexpr const char* kLeaderStart = "DIMSCALE\n50\nLEADER\n0,0\n1000,1000\n";
constexpr double kNoteX = 2000 + 0.625 * 50;

TEST(Leader, FormatAndAnnotationOptions) {
    struct Case {
        const char* name;
        const char* script;  // after the first two points
        int arrow, spline;
        LeaderNote note;
        const char* noteKind;  // the entity named by 340 ("" none)
        Vec3 noteAt;
    };
    const Case cases[] = {
        {"text lines",
         "2000,1000\n\nOne\nTwo\n\n",
         1,
         0,
         LeaderNote::Mtext,
         "MTEXT",
         {kNoteX, 1000, 0}},
        {"spline",
         "F\nS\n2000,1000\n\nNote\n\n",
         1,
         1,
         LeaderNote::Mtext,
         "MTEXT",
         {kNoteX, 1000, 0}},
        {"spline, then straight again",
         "F\nS\n2000,1000\nF\nST\n\nNote\n\n",
         1,
         0,
         LeaderNote::Mtext,
         "MTEXT",
         {kNoteX, 1000, 0}},
        {"no arrowhead",
         "F\nN\n2000,1000\n\nNote\n\n",
         0,
         0,
         LeaderNote::Mtext,
         "MTEXT",
         {kNoteX, 1000, 0}},
        {"Mtext option",
         "2000,1000\n\n\nM\nFirst\nSecond\n\n",
         1,
         0,
         LeaderNote::Mtext,
         "MTEXT",
         {kNoteX, 1000, 0}},
        {"None", "2000,1000\n\n\nN\n", 1, 0, LeaderNote::None, "", {}},
        // Tolerance is refused with its reason; None then ends it.
        {"Tolerance refused", "2000,1000\n\n\nT\nN\n", 1, 0, LeaderNote::None, "", {}},
        {"Block at the end",
         "2000,1000\n\n\nB\nTAG\n\n2\n\n30\n",
         1,
         0,
         LeaderNote::Insert,
         "INSERT",
         {2000, 1000, 0}},
        {"Block at a point",
         "2000,1000\n\n\nB\nTAG\n2100,900\n\n\n\n",
         1,
         0,
         LeaderNote::Insert,
         "INSERT",
         {2100, 900, 0}},
        // Copy of an MTEXT whose insertion point is at 5000,5000, of a
        // block reference at 6000,6000 and of a TEXT (made an MTEXT).
        {"Copy an MTEXT",
         "2000,1000\n\n\nC\n5001,4999\n",
         1,
         0,
         LeaderNote::Mtext,
         "MTEXT",
         {kNoteX, 1000, 0}},
        {"Copy a block reference",
         "2000,1000\n\n\nC\n6000,6000\n",
         1,
         0,
         LeaderNote::Insert,
         "INSERT",
         {kNoteX, 1000, 0}},
        {"Copy a TEXT",
         "2000,1000\n\n\nC\n7010,7005\n",
         1,
         0,
         LeaderNote::Mtext,
         "MTEXT",
         {kNoteX, 1000, 0}},
    };
    const std::string existing =
        "MTEXT\n5000,5000\n5300,4800\nexisting\n\n"
        "INSERT\nTAG\n6000,6000\n\n\n\n"
        "TEXT\n7000,7000\n20\n0\nplain\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost h(existing + kLeaderStart + c.script);
        host::Block& tag = h.drawing().addBlock("TAG");
        tag.entities.push_back(host::Entity{});
        tag.entities.back().geom = host::CircleGeom{{0, 0, 0}, 10};
        h.host().run();
        const auto leaders = ofKind(h.drawing(), "LEADER");
        ASSERT_EQ(leaders.size(), 1u) << h.transcript();
        const KeptGeom& g = keptOf(leaders[0]);
        EXPECT_EQ(g.real(71), c.arrow);
        EXPECT_EQ(g.real(72), c.spline);
        EXPECT_EQ(g.real(73), static_cast<int>(c.note));
        EXPECT_EQ(host::leaderVertices(g).size(), 3u);
        const host::Entity* note = noteOf(h.drawing(), leaders[0]);
        if (!*c.noteKind) {
            EXPECT_EQ(note, nullptr);
            EXPECT_EQ(g.find(340), nullptr);
            continue;
        }
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(host::entityTypeName(*note), std::string(c.noteKind));
        // The note is the last entity made, a new one (not what was copied).
        EXPECT_EQ(note, &h.drawing().entities()[h.drawing().entities().size() - 1]);
        Vec3 at;
        if (const auto* ins = host::geomIf<host::InsertGeom>(note->geom))
            at = ins->position;
        else
            at = {keptOf(note).real(10), keptOf(note).real(20), 0};
        EXPECT_NEAR(at.x, c.noteAt.x, 1e-9);
        EXPECT_NEAR(at.y, c.noteAt.y, 1e-9);
    }
}

TEST(Leader, TheBlockNotesScaleAndRotationAndTheCopiedTextsWords) {
    ScriptedHost h(std::string("TEXT\n7000,7000\n20\n0\nplain words\n") + kLeaderStart +
                   "2000,1000\n\n\nC\n7001,7001\n" + "LEADER\n0,0\n100,0\n\n\nB\nTAG\n\n2\n\n30\n");
    h.drawing().addBlock("TAG");
    h.host().run();
    const auto leaders = ofKind(h.drawing(), "LEADER");
    ASSERT_EQ(leaders.size(), 2u);
    const KeptGeom& copied = keptOf(noteOf(h.drawing(), leaders[0]));
    EXPECT_EQ(*copied.find(1), "plain words");
    EXPECT_NEAR(copied.real(40), 20, 1e-9);  // the text's own height
    const auto& ins = host::geomGet<host::InsertGeom>(noteOf(h.drawing(), leaders[1])->geom);
    EXPECT_EQ(ins.block, "TAG");
    EXPECT_NEAR(ins.xScale, 2, 1e-12);
    EXPECT_NEAR(ins.yScale, 2, 1e-12);  // Y as X
    EXPECT_NEAR(ins.rotation, std::acos(-1.0) / 6, 1e-12);
}

TEST(Leader, ABlockNameTheDrawingLacksIsRefused) {
    ScriptedHost h(std::string(kLeaderStart) + "2000,1000\n\n\nB\nNOSUCH\n");
    EXPECT_NE(stoppedBecause(h).find("\"NOSUCH\" does not fit"), std::string::npos);
    EXPECT_TRUE(ofKind(h.drawing(), "LEADER").empty());
    EXPECT_TRUE(ofKind(h.drawing(), "INSERT").empty());
}

// The spline runs through every vertex, leaves the first along the first
// leg and reaches the last along the last leg; between them it bends away
// from the straight legs.
TEST(Leader, SplineRunsThroughTheVerticesAlongTheEndLegs) {
    const std::vector<Vec3> pts{{0, 0, 0}, {100, 100, 0}, {200, 0, 0}, {300, 100, 0}};
    const int per = 20;
    const auto curve = host::splineThrough(pts, per);
    ASSERT_EQ(curve.size(), 3u * per + 1);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(curve[i * per].x, pts[i].x, 1e-9);
        EXPECT_NEAR(curve[i * per].y, pts[i].y, 1e-9);
    }
    const auto direction = [](const Vec3& a, const Vec3& b) {
        return std::atan2(b.y - a.y, b.x - a.x);
    };
    const auto fine = host::splineThrough(pts, 2000);  // its ends' directions
    EXPECT_NEAR(direction(fine[0], fine[1]), direction(pts[0], pts[1]), 0.005);
    EXPECT_NEAR(direction(fine[fine.size() - 2], fine.back()), direction(pts[2], pts[3]), 0.005);
    // Half way along the first leg the curve is off the chord (y = x).
    const Vec3 mid = curve[per / 2];
    EXPECT_GT(std::fabs(mid.y - mid.x) / std::sqrt(2.0), 2);
    // Two points: a straight line.
    EXPECT_EQ(host::splineThrough({{0, 0, 0}, {10, 0, 0}}, per).size(), 2u);
    // Repeated points do not break it.
    const auto repeated = host::splineThrough({{0, 0, 0}, {0, 0, 0}, {10, 10, 0}, {20, 0, 0}}, 4);
    for (const auto& p : repeated) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// A pick on the curve finds a spline leader where its straight legs are not.
TEST(Leader, APickFindsTheSplineWhereItRuns) {
    ScriptedHost h("LEADER\n0,0\n100,100\nF\nS\n200,0\n300,100\n\n\nN\n");
    h.host().run();
    const auto leaders = ofKind(h.drawing(), "LEADER");
    ASSERT_EQ(leaders.size(), 1u);
    const auto path = host::leaderPath(keptOf(leaders[0]), 16);
    const Vec3 onCurve = path[16 + 8];
    const ads_point p{onCurve.x, onCurve.y, 0};
    EXPECT_EQ(h.host().pickEntity(p, 0.5), leaders[0]->handle);
}

struct LinkCase {
    const char* name;
    const char* script;   // after a leader with a note, made first
    std::size_t leaders;  // left in the drawing
    std::size_t linked;   // of them, with a note that exists
    std::size_t notes;    // MTEXT left
};

TEST(Leader, TheLinkToTheNoteFollowsEdits) {
    // Leader 0,0-1000,1000-2000,1000; its note at 2031.25,1000, 125 high.
    const LinkCase cases[] = {
        {"copy both", "COPY\nC\n-10,-10\n2200,1100\n\n0,0\n0,5000\n\n", 2, 2, 2},
        {"copy the leader alone", "COPY\n500,500\n\n0,0\n0,5000\n\n", 2, 1, 1},
        {"copy the note alone", "COPY\n2050,1000\n\n0,0\n0,5000\n\n", 1, 1, 2},
        {"mirror both as copies", "MIRROR\nC\n-10,-10\n2200,1100\n\n0,-100\n10,-100\nN\n", 2, 2, 2},
        {"move both", "MOVE\nC\n-10,-10\n2200,1100\n\n0,0\n300,300\n", 1, 1, 1},
        {"erase the note", "ERASE\n2050,1000\n\n", 1, 0, 0},
        {"erase the note, undone", "ERASE\n2050,1000\n\nU\n", 1, 1, 1},
        {"copy undone and redone", "COPY\nC\n-10,-10\n2200,1100\n\n0,0\n0,5000\n\nU\nREDO\n", 2, 2,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost h(std::string(kLeaderStart) + "2000,1000\n\nNote\n\n" + c.script);
        h.host().run();
        const auto leaders = ofKind(h.drawing(), "LEADER");
        EXPECT_EQ(leaders.size(), c.leaders) << h.transcript();
        std::size_t linked = 0;
        std::vector<std::uint64_t> named;
        for (const auto* l : leaders) {
            const host::Entity* note = noteOf(h.drawing(), l);
            if (!note) continue;
            ++linked;
            named.push_back(note->handle);
            EXPECT_EQ(keptOf(l).real(73), 0);
            // The note stands beside its own leader's end.
            const auto v = host::leaderVertices(keptOf(l));
            EXPECT_NEAR(std::fabs(keptOf(note).real(10) - v.back().x), 31.25, 1e-6);
            EXPECT_NEAR(keptOf(note).real(20), v.back().y, 1e-6);
        }
        EXPECT_EQ(linked, c.linked);
        std::sort(named.begin(), named.end());
        EXPECT_EQ(std::unique(named.begin(), named.end()), named.end());  // one note each
        EXPECT_EQ(ofKind(h.drawing(), "MTEXT").size(), c.notes);
        for (const auto* l : leaders)
            if (!noteOf(h.drawing(), l)) {
                EXPECT_EQ(keptOf(l).find(340) == nullptr,
                          std::string(c.name).find("erase") == std::string::npos);
            }
    }
}

/// The saved file's LEADERs and MTEXTs by handle, as read back.
struct SavedLinks {
    std::vector<std::pair<int, std::string>> leaders;  // 73, 340
    std::vector<std::string> reactors;                 // each MTEXT's (102 group) leader
    std::vector<std::string> handles;                  // every entity handle
};
SavedLinks savedLinks(const std::string& path) {
    SavedLinks s;
    const auto lines = testing_support::readLines(path);
    std::string type;
    bool inEntities = false;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = std::stoi(lines[i]);
        const std::string& v = lines[i + 1];
        if (code == 2 && type == "SECTION") inEntities = v == "ENTITIES";
        if (code == 0) {
            type = v;
            if (inEntities && type == "LEADER") s.leaders.push_back({3, ""});
            continue;
        }
        if (!inEntities) continue;
        if (code == 5) s.handles.push_back(v);
        if (type == "LEADER" && code == 73) s.leaders.back().first = std::stoi(v);
        if (type == "LEADER" && code == 340) s.leaders.back().second = v;
        if (type == "MTEXT" && code == 102 && v == "{ACAD_REACTORS")
            s.reactors.push_back(lines[i + 3]);
    }
    return s;
}

TEST(Leader, TheSavedFileLinksOnlyNotesItHolds) {
    testing_support::TempDir tmp;
    const std::string kept = (tmp / "kept.dxf").string(), erased = (tmp / "erased.dxf").string();
    {
        ScriptedHost h(std::string(kLeaderStart) + "2000,1000\n\nNote\n\n");
        h.host().run();
        host::writeDxf(h.drawing(), kept);
        ScriptedHost e(std::string(kLeaderStart) + "2000,1000\n\nNote\n\nERASE\n2050,1000\n\n");
        e.host().run();
        host::writeDxf(e.drawing(), erased);
    }
    const SavedLinks k = savedLinks(kept);
    ASSERT_EQ(k.leaders.size(), 1u);
    EXPECT_EQ(k.leaders[0].first, 0);
    ASSERT_EQ(k.reactors.size(), 1u);
    // 340 names the MTEXT; the MTEXT's reactor names the leader.
    EXPECT_NE(std::find(k.handles.begin(), k.handles.end(), k.leaders[0].second), k.handles.end());
    EXPECT_EQ(k.handles.front(), k.reactors[0]);
    EXPECT_EQ(k.handles.back(), k.leaders[0].second);
    const SavedLinks e = savedLinks(erased);
    ASSERT_EQ(e.leaders.size(), 1u);
    EXPECT_EQ(e.leaders[0], (std::pair<int, std::string>{3, ""}));
    EXPECT_TRUE(e.reactors.empty());

    // Opened again, the link is the same, and a copy links its own note.
    ScriptedHost o("COPY\nC\n-10,-10\n2200,1100\n\n0,0\n0,5000\n\n");
    o.host().openDrawing(kept);
    o.host().run();
    const auto leaders = ofKind(o.drawing(), "LEADER");
    ASSERT_EQ(leaders.size(), 2u);
    const host::Entity* a = noteOf(o.drawing(), leaders[0]);
    const host::Entity* b = noteOf(o.drawing(), leaders[1]);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NEAR(keptOf(b).real(20) - keptOf(a).real(20), 5000, 1e-9);
}

// --------------------------------------------------------- line spacing

TEST(Mtext, LineSpacingTypeAndFactorOrDistance) {
    struct Case {
        const char* name;
        const char* options;
        int type;
        double factor;
    };
    // Single spacing is 5/3 of the height (2.5 here): a distance of 10
    // between baselines is 10 / (2.5 x 5/3) = 2.4 times it.
    const Case cases[] = {
        {"exactly, a factor", "L\nE\n2x\n", 2, 2},
        {"at least (Enter), a factor", "L\n\n1.5X\n", 1, 1.5},
        {"at least, a distance", "L\nA\n10\n", 1, 2.4},
        {"exactly, Enter keeps the factor", "L\nE\n\n", 2, 1},
        {"height first, then a distance", "H\n5\nL\nE\n25\n", 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost h(std::string("MTEXT\n0,100\n") + c.options + "200,0\nOne\nTwo\n\n");
        h.host().run();
        const auto notes = ofKind(h.drawing(), "MTEXT");
        ASSERT_EQ(notes.size(), 1u) << h.transcript();
        EXPECT_EQ(keptOf(notes[0]).real(73), c.type);
        EXPECT_NEAR(keptOf(notes[0]).real(44), c.factor, 1e-9);
    }
    // Out of range (0.25 to 4 times): refused, and the script stops there.
    for (const char* options : {"L\nE\n5x\n", "L\nE\n0.1x\n", "L\nE\n100\n", "L\nE\nwide\n"}) {
        SCOPED_TRACE(options);
        ScriptedHost h(std::string("MTEXT\n0,100\n") + options + "200,0\nOne\n\n");
        EXPECT_NE(stoppedBecause(h).find("a distance"), std::string::npos);
        EXPECT_TRUE(ofKind(h.drawing(), "MTEXT").empty());
    }
}

TEST(Mtext, LineSpacingIsKeptThroughSaveAndOpen) {
    testing_support::TempDir tmp;
    const std::string path = (tmp / "spacing.dxf").string();
    {
        ScriptedHost h("MTEXT\n0,100\nL\nE\n2.5x\n200,0\nOne\nTwo\n\n");
        h.host().run();
        host::writeDxf(h.drawing(), path);
    }
    auto d = host::readDxf(path);
    const auto notes = ofKind(*d, "MTEXT");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(keptOf(notes[0]).real(73), 2);
    EXPECT_NEAR(keptOf(notes[0]).real(44), 2.5, 1e-12);
}

// ------------------------------------------------------ an MTEXT's extent

TEST(Mtext, PicksAndWindowsFindItByAllItsLines) {
    // Three lines 10 high, top left at 0,100: baselines at 90, 73.33 and
    // 56.67; a fourth paragraph twice the height adds 33.33 more.
    ScriptedHost h(
        "MTEXT\n0,100\nH\n10\n300,0\nfirst line\nsecond\nthird\n\n"
        "MTEXT\n1000,100\nH\n10\nR\n90\n1300,0\nturned\nup\n\n");
    h.host().run();
    const auto notes = ofKind(h.drawing(), "MTEXT");
    ASSERT_EQ(notes.size(), 2u);
    const host::Drawing& d = h.drawing();
    struct Pick {
        const char* name;
        double x, y;
        bool found;
    };
    const Pick picks[] = {
        {"on the first line", 20, 95, true},
        {"on the third line", 20, 60, true},
        {"beside the lines, in the rectangle's width", 250, 80, true},
        {"below the last line", 20, 30, false},
        // Turned a quarter: its lines run up from 1000,100, the next to
        // the right of the first.
        {"along the turned text", 1005, 140, true},
        {"on its second line", 1020, 110, true},
        {"where it would stand unturned", 1040, 95, false},
    };
    for (const auto& p : picks) {
        SCOPED_TRACE(p.name);
        const ads_point at{p.x, p.y, 0};
        EXPECT_EQ(h.host().pickEntity(at, 1.0) != 0, p.found);
    }
    const host::Box all = host::entityBox(*notes[0]);
    EXPECT_LE(all.minY, 56.67 - 2);  // the third line's baseline and a little below
    EXPECT_GT(all.minY, 40);
    EXPECT_NEAR(all.maxY, 100, 1e-9);
    EXPECT_NEAR(all.minX, 0, 1e-9);
    EXPECT_NEAR(all.maxX, 300, 1e-9);  // its width
    // A window round the first line only does not hold it; one round all does.
    EXPECT_FALSE(host::Box({-1, 80, 301, 101}).contains(all));
    EXPECT_TRUE(host::Box({-1, 40, 301, 101}).contains(all));
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    ASSERT_TRUE(d.extents(minX, minY, maxX, maxY));
    EXPECT_LE(minY, 56.67 - 2);
}

// ------------------------------------------------------------ undo log

TEST(Styles, TextAndDimensionStylesAndVariablesAreUndoneAndRedone) {
    struct Case {
        const char* name;
        const char* script;
        double dimtxt;     // in force at the end
        const char* font;  // of style Mine ("" none)
        bool isoSaved;     // dimension style ISO
    };
    const Case cases[] = {
        {"a variable", "DIMTXT\n5\n", 5, "", false},
        {"a variable undone", "DIMTXT\n5\nU\n", 2.5, "", false},
        {"a variable redone", "DIMTXT\n5\nU\nREDO\n", 5, "", false},
        {"two variables, one undone", "DIMTXT\n5\nDIMTXT\n7\nU\n", 5, "", false},
        {"a text style", "STYLE\nMine\narial.ttf\n3\n1\n0\n", 2.5, "arial.ttf", false},
        {"a text style undone", "STYLE\nMine\narial.ttf\n3\n1\n0\nU\n", 2.5, "", false},
        {"a text style changed, undone",
         "STYLE\nMine\narial.ttf\n3\n1\n0\nSTYLE\nMine\nsimplex.shx\n\n\n\nU\n", 2.5, "arial.ttf",
         false},
        {"a text style undone and redone", "STYLE\nMine\narial.ttf\n3\n1\n0\nU\nREDO\n", 2.5,
         "arial.ttf", false},
        {"a dimension style saved", "DIMTXT\n4\nDIMSTYLE\nS\nISO\n", 4, "", true},
        {"a dimension style saved, undone", "DIMTXT\n4\nDIMSTYLE\nS\nISO\nU\n", 4, "", false},
        {"restored, undone", "DIMTXT\n4\nDIMSTYLE\nS\nISO\nDIMSTYLE\nR\nStandard\nU\n", 4, "",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost h(c.script);
        h.host().run();
        const host::Drawing& d = h.drawing();
        EXPECT_NEAR(host::currentDimStyle(d).txt, c.dimtxt, 1e-12);
        std::string font;
        bool iso = false;
        for (const auto& r : d.keptRecords()) {
            if (r.table == "STYLE" && r.name == "Mine")
                for (const auto& p : r.pairs)
                    if (p.code == 3) font = p.value;
            iso = iso || (r.table == "DIMSTYLE" && r.name == "ISO");
        }
        EXPECT_EQ(font, c.font);
        EXPECT_EQ(iso, c.isoSaved);
    }
}

// ---------------------------------------------------- the Standard style

TEST(Styles, TheStandardStyleIsSavedAsTheDrawingHasIt) {
    testing_support::TempDir tmp;
    const auto standardFonts = [](const std::string& path) {
        const auto lines = testing_support::readLines(path);
        std::string fonts;
        bool inStandard = false;
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
            const int code = std::stoi(lines[i]);
            if (code == 0) inStandard = false;
            if (code == 2 && lines[i + 1] == "Standard" && i >= 2) inStandard = true;
            if (inStandard && (code == 3 || code == 4 || code == 41))
                fonts += std::to_string(code) + "=" + lines[i + 1] + ";";
        }
        return fonts;
    };
    const std::string fresh = (tmp / "fresh.dxf").string(),
                      changed = (tmp / "changed.dxf").string();
    {
        ScriptedHost h("LINE\n0,0\n1,1\n\n");
        h.host().run();
        host::writeDxf(h.drawing(), fresh);
        ScriptedHost c("STYLE\nStandard\nsimplex.shx\n0\n0.8\n0\n");
        c.host().run();
        host::writeDxf(c.drawing(), changed);
    }
    // The text style table's Standard (the dimension style's comes later).
    EXPECT_NE(standardFonts(fresh).find("41=1.0;3=txt;4=gbcbig.shx;"), std::string::npos);
    EXPECT_NE(standardFonts(changed).find("41=0.8;3=simplex.shx;4=gbcbig.shx;"), std::string::npos);
    // Read back and saved again: the same.
    const std::string again = (tmp / "again.dxf").string();
    host::writeDxf(*host::readDxf(changed), again);
    EXPECT_EQ(standardFonts(again), standardFonts(changed));
}

}  // namespace
