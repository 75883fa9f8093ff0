// Undo and redo: every command typed at the prompt is one step, whatever it
// changed, and undoing it restores the drawing exactly.
#include <gtest/gtest.h>

#include <utility>

#include "acad/dbobj.h"
#include "acdxf/dxf.h"
#include "test_support.h"

using testing_support::ScriptedHost;

namespace {

struct State {
    std::size_t entities;
    std::size_t layers;
    std::string currentLayer;
    int currentColor;
    int ortho;
    bool view;
};

State stateOf(const host::Drawing& d) {
    auto o = d.headerVar("ORTHOMODE");
    return {d.entities().size(),
            d.layers().size(),
            d.currentLayer(),
            d.currentColor(),
            o && std::holds_alternative<int>(*o) ? std::get<int>(*o) : -1,
            d.view().has_value()};
}

void expectState(const State& s, const host::Drawing& d, const std::string& what) {
    const State now = stateOf(d);
    EXPECT_EQ(now.entities, s.entities) << what;
    EXPECT_EQ(now.layers, s.layers) << what;
    EXPECT_EQ(now.currentLayer, s.currentLayer) << what;
    EXPECT_EQ(now.currentColor, s.currentColor) << what;
    EXPECT_EQ(now.ortho, s.ortho) << what;
    EXPECT_EQ(now.view, s.view) << what;
}

TEST(Undo, EachCommandIsOneStepAndUndoRestoresWhatItChanged) {
    struct Case {
        const char* what;
        const char* setup;
        const char* command;
    };
    const Case cases[] = {
        {"a line of two segments", "", "LINE\n0,0\n10,0\n10,10\n\n"},
        {"a line cancelled half way keeps one step", "", "LINE\n0,0\n10,0\n20,0\nESC\n"},
        {"a new current layer with a colour", "", "LAYER\nM\npipes\nC\nred\npipes\n\n"},
        {"a layer's colour and linetype", "LAYER\nM\npipes\n\n",
         "LAYER\nC\n3\npipes\nL\nHIDDEN\npipes\n\n"},
        {"the current colour", "", "color\n3\n"},
        {"ortho", "", "ORTHO\nON\n"},
        {"a zoom", "LINE\n0,0\n100,100\n\n", "ZOOM\nW\n0,0\n10,10\n"},
        {"an erase", "LINE\n0,0\n100,100\n\n", "ERASE\nALL\n\n"},
        {"a move", "LINE\n0,0\n100,100\n\n", "MOVE\nALL\n\n0,0\n5,5\n"},
        {"a system variable by name", "", "ORTHOMODE\n1\n"},
        {"a text edit", "TEXT\n0,0\n2.5\n0\nold\n", "DDEDIT\n0,0\nnew\n\n"},
    };
    for (const auto& c : cases) {
        ScriptedHost h(std::string(c.setup) + c.command + "U\n");
        // Run the setup, note the state, then the command and U.
        ScriptedHost before(c.setup);
        before.host().run();
        h.host().run();
        expectState(stateOf(before.drawing()), h.drawing(), c.what);
        EXPECT_EQ(h.drawing().redoSteps(), 1u) << c.what;
    }
}

// Layers and blocks are found by name through an index: it follows names
// that come and go with undo and a rename, whatever the letters' case.
TEST(Undo, TableRecordsAreFoundByNameAfterUndoAndRename) {
    auto d = host::Drawing::createDefault();
    d->beginCommand("LAYER");
    d->addLayer("Pipe");
    d->addBlock("Valve");
    d->endCommand();
    EXPECT_NE(d->findLayer("PIPE"), nullptr);
    EXPECT_NE(d->findBlock("valve"), nullptr);
    ASSERT_TRUE(d->undoStep());
    EXPECT_EQ(d->findLayer("pipe"), nullptr);
    EXPECT_EQ(d->findBlock("VALVE"), nullptr);
    d->beginCommand("LAYER");
    d->addLayer("Steam");  // where Pipe was
    d->endCommand();
    EXPECT_EQ(d->findLayer("Pipe"), nullptr);
    ASSERT_NE(d->findLayer("steam"), nullptr);
    EXPECT_EQ(d->findLayer("steam")->name, "Steam");
    d->beginCommand("RENAME");
    ASSERT_TRUE(d->renameLayer("Steam", "Water"));
    d->endCommand();
    EXPECT_EQ(d->findLayer("Steam"), nullptr);
    ASSERT_NE(d->findLayer("WATER"), nullptr);
    ASSERT_TRUE(d->undoStep());
    EXPECT_EQ(d->findLayer("Water"), nullptr);
    EXPECT_NE(d->findLayer("Steam"), nullptr);
    EXPECT_NE(d->findLayer("0"), nullptr);
}

// Text and dimension styles, applications: one index over the kept records
// of every table, by table and name, that follows undo as the layers' does.
TEST(Undo, KeptRecordsAreFoundByTableAndNameAfterUndo) {
    auto d = host::Drawing::createDefault();
    d->addKeptRecord({"DIMSTYLE", "Iso", {{2, "Iso"}}});
    d->beginCommand("STYLE");
    d->setKeptRecord({"STYLE", "Iso", {{2, "Iso"}, {3, "txt"}}});
    d->setKeptRecord({"STYLE", "Fang", {{2, "Fang"}}});
    d->endCommand();
    ASSERT_NE(d->findKeptRecord("STYLE", "ISO"), nullptr);
    EXPECT_EQ(d->findKeptRecord("STYLE", "iso")->pairs.size(), 2u) << "the style, not the dimstyle";
    EXPECT_EQ(d->findKeptRecord("DIMSTYLE", "iso")->pairs.size(), 1u);
    EXPECT_EQ(d->findKeptRecord("LAYER", "Iso"), nullptr);
    d->beginCommand("STYLE");
    d->setKeptRecord({"STYLE", "fang", {{2, "fang"}, {40, "5"}}});  // replaced, not added
    d->endCommand();
    EXPECT_EQ(d->keptRecords().size(), 3u);
    EXPECT_EQ(d->findKeptRecord("STYLE", "FANG")->name, "fang");
    ASSERT_TRUE(d->undoStep());
    EXPECT_EQ(d->findKeptRecord("STYLE", "FANG")->name, "Fang");
    ASSERT_TRUE(d->undoStep());
    EXPECT_EQ(d->findKeptRecord("STYLE", "Iso"), nullptr);
    EXPECT_EQ(d->findKeptRecord("STYLE", "Fang"), nullptr);
    EXPECT_NE(d->findKeptRecord("DIMSTYLE", "Iso"), nullptr);
    d->beginCommand("STYLE");
    d->setKeptRecord({"STYLE", "Song", {{2, "Song"}}});  // where Iso was
    d->endCommand();
    EXPECT_EQ(d->findKeptRecord("STYLE", "Iso"), nullptr);
    EXPECT_EQ(d->findKeptRecord("STYLE", "song")->name, "Song");
    EXPECT_TRUE(host::hasRegisteredApp(*d, "acad"));
    host::registerApp(*d, "Kelda");
    EXPECT_TRUE(host::hasRegisteredApp(*d, "KELDA"));
    EXPECT_FALSE(host::hasRegisteredApp(*d, "Song"));
}

TEST(Undo, TextEditAndMoveComeBackExactly) {
    ScriptedHost h(
        "TEXT\n0,0\n2.5\n0\nold\n"
        "LINE\n0.1,0.2\n100.3,100.7\n\n"
        "DDEDIT\n0,0\nnew\n\n"
        "MOVE\nALL\n\n0,0\n0.1,0.3\n"
        "U\nU\n");
    h.host().run();
    const auto& d = h.drawing();
    ASSERT_EQ(d.entities().size(), 2u);
    EXPECT_EQ(host::geomGet<host::TextGeom>(d.entities()[0].geom).text, "old");
    const auto& l = std::get<host::LineGeom>(d.entities()[1].geom);
    EXPECT_EQ(l.a, (host::Vec3{0.1, 0.2, 0}));
    EXPECT_EQ(l.b, (host::Vec3{100.3, 100.7, 0}));
}

TEST(Undo, CountBackMarkRedoAndTheBeginning) {
    ScriptedHost h(
        "LINE\n0,0\n1,0\n\n"
        "UNDO\nMark\n"
        "LINE\n0,0\n2,0\n\n"
        "LINE\n0,0\n3,0\n\n"
        "LINE\n0,0\n4,0\n\n"
        "UNDO\n2\n"
        "REDO\n"
        "UNDO\nBack\n"
        "U\nU\n"
        "REDO\n");
    h.host().run();
    const auto& t = h.transcript();
    EXPECT_NE(t.find("Mark encountered"), std::string::npos) << t;
    EXPECT_NE(t.find("Everything has been undone"), std::string::npos) << t;
    // Back stopped at the mark with the first line left; U took it and the
    // second U found nothing; REDO brought back what the first U undid.
    ASSERT_EQ(h.drawing().entities().size(), 1u);
    EXPECT_EQ(std::get<host::LineGeom>(h.drawing().entities()[0].geom).b.x, 1.0);
}

TEST(Undo, RedoAfterUndoCountRestoresAllOfIt) {
    ScriptedHost h(
        "LINE\n0,0\n1,0\n\n"
        "LINE\n0,0\n2,0\n\n"
        "color\n5\n"
        "UNDO\n3\n"
        "REDO\n");
    h.host().run();
    EXPECT_EQ(h.drawing().entities().size(), 2u);
    EXPECT_EQ(h.drawing().currentColor(), 5);
    EXPECT_EQ(h.drawing().undoSteps(), 3u);
}

TEST(Undo, ANewCommandEndsRedo) {
    ScriptedHost h("LINE\n0,0\n1,0\n\nU\nLINE\n0,0\n2,0\n\nREDO\n");
    h.host().run();
    EXPECT_EQ(h.drawing().entities().size(), 1u);
    EXPECT_NE(h.transcript().find("Nothing to redo"), std::string::npos);
}

TEST(Undo, TheLogKeepsAtMostUndolevelsSteps) {
    ScriptedHost h(
        "UNDOLEVELS\n2\n"
        "LINE\n0,0\n1,0\n\nLINE\n0,0\n2,0\n\nLINE\n0,0\n3,0\n\n"
        "UNDO\n5\n");
    h.host().run();
    EXPECT_EQ(h.drawing().entities().size(), 1u);
    EXPECT_NE(h.transcript().find("Everything has been undone"), std::string::npos);
}

TEST(Undo, DictionariesAndXrecordsComeBack) {
    ScriptedHost h("");
    host::Drawing& d = h.drawing();
    auto setRecord = [&](double value) {
        AcDbDictionary* root = nullptr;
        ASSERT_EQ(d.getNamedObjectsDictionary(root, AcDb::kForWrite), Acad::eOk);
        AcDbObject* sub = nullptr;
        AcDbDictionary* dict = nullptr;
        if (root->getAt("DUZ_DICT", sub, AcDb::kForWrite) == Acad::eOk) {
            dict = dynamic_cast<AcDbDictionary*>(sub);
        } else {
            dict = new AcDbDictionary;
            AcDbObjectId id;
            ASSERT_EQ(root->setAt("DUZ_DICT", dict, id), Acad::eOk);
        }
        auto* rec = new AcDbXrecord;
        resbuf rb;
        rb.restype = 40;
        rb.resval.rreal = value;
        rec->setFromRbChain(rb);
        AcDbObjectId rid;
        ASSERT_EQ(dict->setAt("CHANSHU", rec, rid), Acad::eOk);
        rec->close();
        dict->close();
        root->close();
    };
    auto value = [&]() -> double {
        AcDbDictionary* root = nullptr;
        d.getNamedObjectsDictionary(root, AcDb::kForRead);
        AcDbObject* sub = nullptr;
        double v = -1;
        if (root->getAt("DUZ_DICT", sub, AcDb::kForRead) == Acad::eOk) {
            auto* dict = dynamic_cast<AcDbDictionary*>(sub);
            AcDbObject* r = nullptr;
            if (dict->getAt("CHANSHU", r, AcDb::kForRead) == Acad::eOk) {
                v = dynamic_cast<AcDbXrecord*>(r)->items().at(0).real;
                r->close();
            }
            sub->close();
        }
        root->close();
        return v;
    };
    d.beginCommand("SCALE");
    setRecord(100);
    d.endCommand();
    d.beginCommand("SCALE");
    setRecord(50);
    d.endCommand();
    EXPECT_EQ(value(), 50);
    ASSERT_TRUE(d.undoStep());
    EXPECT_EQ(value(), 100);
    ASSERT_TRUE(d.undoStep());
    EXPECT_EQ(value(), -1);
    EXPECT_EQ(d.objects().size(), 1u);  // only the root is left
    ASSERT_TRUE(d.redo());              // the last undo undid one step
    EXPECT_EQ(value(), 100);

    // One command opening the dictionary again and again, the record
    // replaced each time: one step, back to the state before all of it.
    const std::size_t objects = d.objects().size();
    d.beginCommand("SCALE");
    for (const double v : {30.0, 40.0, 60.0}) setRecord(v);
    d.endCommand();
    EXPECT_EQ(value(), 60);
    ASSERT_TRUE(d.undoStep());
    EXPECT_EQ(value(), 100);
    EXPECT_EQ(d.objects().size(), objects);
    ASSERT_TRUE(d.redo());
    EXPECT_EQ(value(), 60);
    EXPECT_EQ(d.objects().size(), objects);
    ASSERT_TRUE(d.undoStep());
    ASSERT_TRUE(d.undoStep());
    EXPECT_EQ(value(), -1);
}

// A command that sets the colour and layer for each piece it draws, adds
// objects by the dozen and changes one it then erases: undo returns what
// was there before all of it, redo what was there after.
TEST(Undo, ManySmallChangesInOneCommandComeBackWhole) {
    ScriptedHost h("");
    host::Drawing& d = h.drawing();
    d.addLayer("pipes");
    AcDbObjectId keptId;
    {
        AcDbDictionary* root = nullptr;
        ASSERT_EQ(d.getNamedObjectsDictionary(root, AcDb::kForWrite), Acad::eOk);
        auto* kept = new AcDbXrecord;
        ASSERT_EQ(root->setAt("KEPT", kept, keptId), Acad::eOk);
        kept->close();
        root->close();
    }
    const State before = stateOf(d);
    const std::size_t objectsBefore = d.objects().size();

    d.beginCommand("ROUTE");
    for (int i = 0; i < 12; ++i) {
        d.setCurrentColor(i % 2 ? 1 : 3);
        d.setCurrentLayer(i % 2 ? "pipes" : "0");
        d.addEntity(host::LineGeom{{0, 0, 0}, {double(i), 1, 0}});
        AcDbDictionary* root = nullptr;
        ASSERT_EQ(d.getNamedObjectsDictionary(root, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbXrecord;
        AcDbObjectId id;
        ASSERT_EQ(root->setAt(("R" + std::to_string(i)).c_str(), rec, id), Acad::eOk);
        rec->close();
        root->close();
    }
    {
        AcDbObject* kept = nullptr;
        ASSERT_EQ(acdbOpenObject(kept, keptId, AcDb::kForWrite), Acad::eOk);
        kept->close();
        d.eraseObject(keptId.handle());
    }
    // One of the new records changed after it was made.
    const auto firstNew = [&](AcDb::OpenMode mode) -> AcDbXrecord* {
        AcDbDictionary* root = nullptr;
        if (d.getNamedObjectsDictionary(root, AcDb::kForRead) != Acad::eOk) return nullptr;
        AcDbObject* rec = nullptr;
        const bool found = root->getAt("R0", rec, mode) == Acad::eOk;
        root->close();
        return found ? dynamic_cast<AcDbXrecord*>(rec) : nullptr;
    };
    {
        AcDbXrecord* rec = firstNew(AcDb::kForWrite);
        ASSERT_NE(rec, nullptr);
        resbuf rb;
        rb.restype = 40;
        rb.resval.rreal = 2.5;
        rec->setFromRbChain(rb);
        rec->close();
    }
    d.setCurrentColor(5);
    d.endCommand();
    const State after = stateOf(d);
    const std::size_t objectsAfter = d.objects().size();
    ASSERT_EQ(after.entities, before.entities + 12);
    ASSERT_EQ(objectsAfter, objectsBefore + 12 - 1);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(d.undoStep());
        expectState(before, d, "undone");
        EXPECT_EQ(d.objects().size(), objectsBefore);
        EXPECT_TRUE(d.objects().count(keptId.handle())) << "the erased object is back";
        ASSERT_TRUE(d.redo());
        expectState(after, d, "redone");
        EXPECT_EQ(d.objects().size(), objectsAfter);
        EXPECT_FALSE(d.objects().count(keptId.handle()));
        AcDbXrecord* rec = firstNew(AcDb::kForRead);
        ASSERT_NE(rec, nullptr);
        ASSERT_EQ(rec->items().size(), 1u);
        EXPECT_EQ(rec->items()[0].real, 2.5) << "the change made after it was made";
        rec->close();
    }
}

TEST(Undo, AChangeOutsideAnyCommandEndsTheLog) {
    ScriptedHost h("LINE\n0,0\n1,0\n\n");
    h.host().run();
    ASSERT_EQ(h.drawing().undoSteps(), 1u);
    h.drawing().addEntity(host::LineGeom{{0, 0, 0}, {5, 5, 0}});
    EXPECT_EQ(h.drawing().undoSteps(), 0u);
}

TEST(Undo, UndoneHandlesAreGivenOutAgain) {
    ScriptedHost h("LINE\n0,0\n1,0\n\nU\nLINE\n0,0\n1,0\n\n");
    ScriptedHost fresh("LINE\n0,0\n1,0\n\n");
    h.host().run();
    fresh.host().run();
    ASSERT_EQ(h.drawing().entities().size(), 1u);
    EXPECT_EQ(h.drawing().entities()[0].handle, fresh.drawing().entities()[0].handle);
    EXPECT_EQ(h.drawing().nextHandle(), fresh.drawing().nextHandle());
}

}  // namespace
