// Saving a drawing and reading it back keeps everything it holds.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <sstream>

#include "acdxf/dxf.h"
#include "compare_drawings.h"
#include "sample_drawing.h"

namespace fs = std::filesystem;
using namespace host;

namespace {

class DxfFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kelda-dxf-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    static std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

/// The (code, value) pairs of a file, values with their line ends stripped.
std::vector<std::pair<int, std::string>> pairsOf(const std::string& text) {
    std::vector<std::pair<int, std::string>> out;
    std::istringstream in(text);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value))
        out.emplace_back(std::stoi(code), value);
    return out;
}

TEST_F(DxfFiles, EverythingTheDrawingHoldsSurvivesSaveAndRead) {
    auto original = kelda::test::sampleDrawing();
    writeDxf(*original, path("a.dxf"));
    auto read = readDxf(path("a.dxf"));
    kelda::test::expectSameDrawing(*original, *read);
    EXPECT_EQ(read->path(), path("a.dxf"));

    // Saving what was read gives the same drawing again, handles included.
    writeDxf(*read, path("b.dxf"));
    auto again = readDxf(path("b.dxf"));
    kelda::test::expectSameDrawing(*read, *again);
    for (std::size_t i = 0; i < read->blocks().size(); ++i)
        for (std::size_t k = 0; k < read->blocks()[i].entities.size(); ++k)
            EXPECT_EQ(read->blocks()[i].entities[k].handle, again->blocks()[i].entities[k].handle);
}

// A number is written as the shortest text that reads back as it, with a
// point or an exponent and never as -0, whichever way the writer takes.
TEST_F(DxfFiles, NumbersAreWrittenShortestAndReadBackTheSame) {
    const std::vector<std::pair<double, std::string>> cases{
        {0.0, "0.0"},
        {-0.0, "0.0"},
        {7.0, "7.0"},
        {-7.0, "-7.0"},
        {99999.0, "99999.0"},
        {-99999.0, "-99999.0"},
        {100000.0, "1e+05"},
        {-100000.0, "-1e+05"},
        {123456.0, "123456.0"},
        {1500.5, "1500.5"},
        {0.1, "0.1"},
        {1e-7, "1e-07"},
        {15000000.0, "1.5e+07"},
        {99999.00000000001, "99999.00000000001"}};
    auto d = Drawing::createDefault();
    for (const auto& [v, text] : cases) d->addEntity(LineGeom{{v, 1, 0}, {2, v, 0}});
    writeDxf(*d, path("a.dxf"));
    std::vector<std::string> xs, ys;
    for (const auto& [code, value] : pairsOf(slurp(path("a.dxf")))) {
        if (code == 10) xs.push_back(value);
        if (code == 21) ys.push_back(value);
    }
    ASSERT_GE(xs.size(), cases.size());
    ASSERT_GE(ys.size(), cases.size());
    // The lines are the last entities written.
    xs.erase(xs.begin(), xs.end() - static_cast<std::ptrdiff_t>(cases.size()));
    ys.erase(ys.begin(), ys.end() - static_cast<std::ptrdiff_t>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(xs[i], cases[i].second) << i;
        EXPECT_EQ(ys[i], cases[i].second) << i;
    }
    auto read = readDxf(path("a.dxf"));
    ASSERT_EQ(read->entities().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(std::get<LineGeom>(read->entities()[i].geom).a.x, cases[i].first) << i;
}

// The writer's own formatting of short decimals gives exactly what the
// general formatter gives, over numbers of every size and decimal count
// around the limits of that formatting (six decimals, a billion, the fixed
// form against the exponent form) and arbitrary doubles.
TEST_F(DxfFiles, NumbersAreWrittenAsTheGeneralFormatterWritesThem) {
    const auto expected = [](double v) {
        char b[40];
        std::string s(b, std::to_chars(b, b + sizeof b, v).ptr);
        if (s == "-0") s = "0";
        if (s.find_first_of(".e") == std::string::npos) s += ".0";
        return s;
    };
    std::vector<double> values{0.001,        0.0001,       0.00015,
                               0.0015,       1e-6,         1.5e-6,
                               5e-7,         0.000001,     99999.5,
                               100000.0,     100000.5,     1000000.0,
                               1200000.0,    123456789.5,  999999999.0,
                               999999999.5,  1e9,          1e9 + 0.5,
                               0.1,          0.3,          2.675,
                               1234.5678,    1498.5,       0x1p50 / 1e6,
                               0x1p49 / 1e6, 0x1p50 / 1e5, 4503599627.370496,
                               0.1 + 0.2};
    std::mt19937_64 rng(20270103);
    for (int i = 0; i < 6000; ++i) {
        // m / 10^k with k up to eight decimals and m of up to sixteen digits.
        const int k = static_cast<int>(rng() % 9);
        const int digits = 1 + static_cast<int>(rng() % 16);
        std::uint64_t limit = 1;
        for (int d = 0; d < digits; ++d) limit *= 10;
        const auto m = static_cast<double>(rng() % limit);
        values.push_back(m / std::pow(10.0, k));
    }
    for (int i = 0; i < 2000; ++i) {
        // Arbitrary doubles between 1e-9 and 1e12.
        std::uniform_real_distribution<double> exponent(-9, 12);
        values.push_back(std::pow(10.0, exponent(rng)));
    }
    for (std::size_t i = 0, n = values.size(); i < n; ++i) values.push_back(-values[i]);
    // Numbers again soon after (as the end of one line is the start of the
    // next), each beside others and its own negative.
    for (std::size_t i = 0, n = values.size() / 2; i + 2 < n; i += 3)
        for (const std::size_t j : {i, i + n, i + 1, i, i + 2, i + n, i + 1, i + 2 + n})
            values.push_back(values[j]);
    // And next to the numbers a bit away.
    for (std::size_t i = 0; i < 4000; ++i) {
        const double v = values[i];
        for (const double w : {v, std::nextafter(v, 1e300), v, std::nextafter(v, -1e300), v})
            values.push_back(w);
    }

    auto d = Drawing::createDefault();
    for (double v : values) d->addEntity(LineGeom{{v, 0, 0}, {1, 1, 0}});
    writeDxf(*d, path("a.dxf"));
    std::vector<std::string> xs;
    for (const auto& [code, value] : pairsOf(slurp(path("a.dxf"))))
        if (code == 10) xs.push_back(value);
    ASSERT_GE(xs.size(), values.size());
    xs.erase(xs.begin(), xs.end() - static_cast<std::ptrdiff_t>(values.size()));
    int wrong = 0;
    for (std::size_t i = 0; i < values.size() && wrong < 10; ++i)
        if (xs[i] != expected(values[i])) {
            ++wrong;
            ADD_FAILURE() << std::hexfloat << values[i] << ": wrote " << xs[i] << ", expected "
                          << expected(values[i]);
        }
}

TEST_F(DxfFiles, EveryObjectHasItsOwnHandleAndAnOwnerThatExists) {
    // Entities the caller numbered badly: in model space the same handle
    // twice (so that its handles do not rise), or a model-space entity
    // without one and a block's entity with another's (model space's still
    // rise); and a block's entity without one.
    for (const bool modelRises : {false, true}) {
        SCOPED_TRACE(modelRises ? "model space's handles rise" : "they do not");
        auto d = kelda::test::sampleDrawing();
        auto& blockEntity = const_cast<Block*>(d->findBlock("阀"))->entities;
        ASSERT_GE(blockEntity.size(), 2u);
        if (modelRises) {
            d->entities()[1].handle = 0;
            blockEntity[1].handle = d->entities()[0].handle;
        } else {
            d->entities()[1].handle = d->entities()[0].handle;
        }
        blockEntity[0].handle = 0;
        writeDxf(*d, path("a.dxf"));
        const auto pairs = pairsOf(slurp(path("a.dxf")));

        std::set<std::string> handles;
        std::vector<std::string> owners;
        std::string seed;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const auto& [code, value] = pairs[i];
            if (code == 5 || code == 105) {
                if (i > 0 && pairs[i - 1].second == "$HANDSEED") {
                    seed = value;
                    continue;
                }
                EXPECT_TRUE(handles.insert(value).second) << "handle " << value << " used twice";
            }
            if (code == 330) owners.push_back(value);
        }
        ASSERT_FALSE(seed.empty());
        const auto seedValue = std::stoull(seed, nullptr, 16);
        for (const auto& h : handles) EXPECT_LT(std::stoull(h, nullptr, 16), seedValue) << h;
        for (const auto& o : owners) {
            if (o != "0") {
                EXPECT_TRUE(handles.count(o)) << "owner " << o << " is not an object";
            }
        }
        // The first entity kept its handle; the second got a new one, and so
        // did the block's entities that had none or another's.
        const auto read = readDxf(path("a.dxf"));
        EXPECT_EQ(read->entities()[0].handle, d->entities()[0].handle);
        EXPECT_NE(read->entities()[1].handle, read->entities()[0].handle);
        EXPECT_NE(read->entities()[1].handle, 0u);
        EXPECT_EQ(read->entities()[2].handle, d->entities()[2].handle);
        const auto& readBlock = read->findBlock("阀")->entities;
        EXPECT_NE(readBlock[0].handle, 0u);
        EXPECT_NE(readBlock[1].handle, read->entities()[0].handle);
    }
}

/// Handles given to records in a file, with the $HANDSEED left out.
std::vector<std::string> handlesOf(const std::vector<std::pair<int, std::string>>& pairs) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if ((pairs[i].first == 5 || pairs[i].first == 105) &&
            !(i > 0 && pairs[i - 1].second == "$HANDSEED"))
            out.push_back(pairs[i].second);
    return out;
}

TEST_F(DxfFiles, HandlesStayOneEachWhenModelSpaceHandlesRise) {
    // Model space handles rising as drawn, but one of them also on a block
    // entity, or on an object (the last entity takes the last object's).
    for (const bool onBlock : {true, false}) {
        auto d = kelda::test::sampleDrawing();
        auto& es = d->entities();
        std::size_t keeps = es.size();  // entities before this keep their handles
        if (onBlock) {
            d->findBlock("阀")->entities[0].handle = es[2].handle;
        } else {
            ASSERT_FALSE(d->objects().empty());
            const std::uint64_t object = d->objects().rbegin()->first;
            ASSERT_GT(object, es[es.size() - 2].handle);
            es.back().handle = object;
            keeps = es.size() - 1;
        }
        writeDxf(*d, path("a.dxf"));
        const auto handles = handlesOf(pairsOf(slurp(path("a.dxf"))));
        const std::set<std::string> distinct(handles.begin(), handles.end());
        EXPECT_EQ(distinct.size(), handles.size()) << onBlock;
        const auto read = readDxf(path("a.dxf"));
        ASSERT_EQ(read->entities().size(), es.size());
        for (std::size_t i = 0; i < keeps; ++i)
            EXPECT_EQ(read->entities()[i].handle, es[i].handle) << onBlock << " " << i;
        if (!onBlock) {
            EXPECT_NE(read->entities().back().handle, es.back().handle);
        }
    }
}

TEST_F(DxfFiles, AnInsertWithoutABlockNameIsLeftOutAndNamed) {
    auto d = Drawing::createDefault();
    const std::uint64_t line = d->addEntity(LineGeom{{0, 0, 0}, {1, 1, 0}}).handle;
    InsertGeom nameless;
    nameless.attribs.push_back(AttribGeom{"TAG", TextGeom{{0, 0, 0}, 2.5, 0, "v"}});
    const std::uint64_t withAttribs = d->addEntity(nameless).handle;
    const std::uint64_t bare = d->addEntity(InsertGeom{}).handle;
    const DxfSaveResult r = writeDxf(*d, path("a.dxf"));
    EXPECT_EQ(r.leftOut, (std::vector<std::uint64_t>{withAttribs, bare}));
    const auto read = readDxf(path("a.dxf"));
    ASSERT_EQ(read->entities().size(), 1u);
    EXPECT_EQ(read->entities()[0].handle, line);
}

TEST_F(DxfFiles, TextsAreWrittenAsGbkUnderCodePage936) {
    auto d = Drawing::createDefault();
    d->addLayer("管道");
    d->setCurrentLayer("管道");
    // Hangul and the emoji have no GBK code: they travel as escapes.
    d->addEntity(TextGeom{{0, 0, 0}, 2.5, 0, "水管 € 한 😀"});
    writeDxf(*d, path("a.dxf"));
    const std::string bytes = slurp(path("a.dxf"));
    EXPECT_NE(bytes.find("$DWGCODEPAGE\n  3\nANSI_936\n"), std::string::npos);
    EXPECT_NE(bytes.find("$ACADVER\n  1\nAC1015\n"), std::string::npos);
    EXPECT_NE(bytes.find("\xB9\xDC\xB5\xC0"), std::string::npos) << "管道 in GBK";
    EXPECT_EQ(bytes.find("管道"), std::string::npos) << "no UTF-8 in the file";
    EXPECT_NE(bytes.find("\x80 \\U+D55C"), std::string::npos) << "euro is 0x80 in code page 936";
    EXPECT_NE(bytes.find("\\U+D83D\\U+DE00"), std::string::npos);
    const auto read = readDxf(path("a.dxf"));
    EXPECT_EQ(geomGet<TextGeom>(read->entities()[0].geom).text, "水管 € 한 😀");
    EXPECT_EQ(read->entities()[0].layer, "管道");
}

TEST_F(DxfFiles, TextsAndAttributesKeepTheirMirroredLetters) {
    auto d = Drawing::createDefault();
    for (int flags : {0, TextGeom::kBackward, TextGeom::kUpsideDown,
                      TextGeom::kBackward | TextGeom::kUpsideDown}) {
        TextGeom t{{0, static_cast<double>(flags), 0}, 2.5, 0, "t"};
        t.generation = flags;
        d->addEntity(t);
    }
    d->addBlock("B");
    InsertGeom ins;
    ins.block = "B";
    AttribGeom at{"TAG", TextGeom{{0, 0, 0}, 2.5, 0, "v"}};
    at.text.generation = TextGeom::kUpsideDown;
    ins.attribs.push_back(at);
    d->addEntity(ins);
    writeDxf(*d, path("g.dxf"));
    const auto read = readDxf(path("g.dxf"));
    for (int i = 0; i < 4; ++i) {
        const auto& t = geomGet<TextGeom>(read->entities()[i].geom);
        EXPECT_EQ(t.generation, static_cast<int>(t.position.y));
    }
    EXPECT_EQ(geomGet<InsertGeom>(read->entities()[4].geom).attribs.at(0).text.generation,
              TextGeom::kUpsideDown);
}

TEST_F(DxfFiles, LineBreaksInTextsCannotBreakTheFile) {
    auto d = Drawing::createDefault();
    d->addEntity(TextGeom{{0, 0, 0}, 2.5, 0, "one\ntwo\r\nthree"});
    writeDxf(*d, path("a.dxf"));
    const auto read = readDxf(path("a.dxf"));
    EXPECT_EQ(geomGet<TextGeom>(read->entities()[0].geom).text, "one two  three");
}

TEST_F(DxfFiles, LongNamesAndTextsComeBackWhole) {
    // Longer than libdxflib's 1024-byte lines, and 7 bytes a character in
    // the file where GBK has no code.
    const std::string layer = "L" + std::string(1500, 'x');
    std::string hangul;
    for (int i = 0; i < 3000; ++i) hangul += "한";
    auto d = Drawing::createDefault();
    d->addLayer(layer).color = 3;
    d->setCurrentLayer(layer);
    d->addEntity(TextGeom{{0, 0, 0}, 2.5, 0, hangul});
    writeDxf(*d, path("a.dxf"));
    const auto read = readDxf(path("a.dxf"));
    ASSERT_NE(read->findLayer(layer), nullptr);
    EXPECT_EQ(read->findLayer(layer)->color, 3);
    EXPECT_EQ(read->entities()[0].layer, layer);
    EXPECT_EQ(geomGet<TextGeom>(read->entities()[0].geom).text, hangul);
}

TEST_F(DxfFiles, TextsTooLongForAnyReaderAreLeftOutAndNamedNeverCut) {
    // 140,000 bytes as escapes: made here only by a program that skips the
    // commands' checks, or read from a UTF-8 file.
    std::string hangul;
    for (int i = 0; i < 20000; ++i) hangul += "한";
    auto d = Drawing::createDefault();
    const auto kept = d->addEntity(TextGeom{{0, 0, 0}, 2.5, 0, "short"}).handle;
    const auto tooLong = d->addEntity(TextGeom{{0, 0, 0}, 2.5, 0, hangul}).handle;
    const DxfSaveResult r = writeDxf(*d, path("a.dxf"));
    EXPECT_EQ(r.leftOut, std::vector<std::uint64_t>{tooLong});
    const auto read = readDxf(path("a.dxf"));
    ASSERT_EQ(read->entities().size(), 1u);
    EXPECT_EQ(read->entities()[0].handle, kept);
    EXPECT_EQ(geomGet<TextGeom>(read->entities()[0].geom).text, "short");
}

/// A drawing with what the writer numbers or leaves out as it goes: kept
/// polylines with their vertices and inserts with attributes (the objects
/// that follow them take handles in writing order), entities no file can
/// hold among them, and groups: members left out, extended data no file can
/// hold, an entry that is not a group.
std::unique_ptr<Drawing> drawingOfEveryKind(int count) {
    std::string text =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i) {
        const std::string x = std::to_string(i), y = std::to_string(i % 17);
        if (i % 5 == 0) {  // a 3D polyline, kept as it came, with 1 to 3 vertices
            text += "0\nPOLYLINE\n8\n0\n66\n1\n70\n8\n";
            for (int v = 0; v <= i % 3; ++v)
                text += "0\nVERTEX\n10\n" + x + "\n20\n" + std::to_string(v) + "\n30\n1\n";
            text += "0\nSEQEND\n";
        } else {
            text += "0\nLINE\n8\nPIPE\n10\n" + x + "\n20\n" + y + "\n11\n" + x + ".5\n21\n7\n";
        }
    }
    text += "0\nENDSEC\n0\nEOF\n";
    auto d = readDxfText(text, "kinds.dxf");
    Block& b = d->addBlock("阀");
    b.entities.push_back(Entity{.geom = LineGeom{{0, 0, 0}, {1, 1, 0}}});
    std::vector<std::uint64_t> handles;
    for (const auto& e : d->entities()) handles.push_back(e.handle);
    for (int i = 0; i < count; ++i) {
        const double x = i * 0.1;
        std::uint64_t h = 0;
        if (i % 7 == 0) {
            // Every seventh insert cannot be stored: its attributes go with it.
            InsertGeom ins{"阀", {x, i % 49 == 0 ? std::nan("") : 1.0, 0}};
            for (int a = 0; a <= i % 2; ++a)
                ins.attribs.push_back(
                    AttribGeom{"TAG", TextGeom{{x, 2, 0}, 2.5, 0, "值 " + std::to_string(i)}});
            h = d->addEntity(ins).handle;
        } else if (i % 23 == 0) {
            h = d->addEntity(LineGeom{{x, 0, 0}, {std::nan(""), 1, 0}}).handle;  // left out
        } else if (i % 3 == 0) {
            h = d->addEntity(TextGeom{{x, 3, 0}, 2.5, 0.1 * i, "管道 " + std::to_string(i)}).handle;
        } else {
            h = d->addEntity(LwPolylineGeom{{{x, 0, 0.5}, {x + 1, 1 / (x + 3), 0}}, i % 2 == 0, 0})
                    .handle;
        }
        handles.push_back(h);
    }
    AcDbDictionary* root = nullptr;
    d->getNamedObjectsDictionary(root, AcDb::kForWrite);
    auto* groups = new AcDbDictionary;
    AcDbObjectId groupsId;
    root->setAt("ACAD_GROUP", groups, groupsId);
    auto* notAGroup = new AcDbXrecord;
    AcDbObjectId xId;
    groups->setAt("NOT A GROUP", notAGroup, xId);
    notAGroup->close();
    root->close();
    for (int i = 0; i < count; ++i) {
        auto* g = new AcDbGroup(("第 " + std::to_string(i) + " 组").c_str());
        for (int m = 0; m < 3; ++m)
            g->append(AcDbObjectId(
                d.get(), handles[(static_cast<std::size_t>(i) * 7 + m * 13) % handles.size()]));
        if (i % 2 == 0) g->setAnonymous();
        AcDbObjectId id;
        groups->setAt(i % 2 == 0 ? "*" : ("G" + std::to_string(i)).c_str(), g, id);
        resbuf app, value;
        app.restype = 1001;
        app.resval.rstring = const_cast<char*>("ACAD");
        app.rbnext = &value;
        value.restype = 1040;
        value.resval.rreal = i % 11 == 0 ? std::numeric_limits<double>::infinity() : i * 0.3;
        value.rbnext = nullptr;
        g->setXData(&app);
        g->close();
    }
    groups->close();
    return d;
}

// An unnamed group all of whose members were erased is not written (other
// programs take it for damage and drop it); one with a member left, and a
// named group even when empty, are.
TEST_F(DxfFiles, AnUnnamedGroupWithNothingLeftIsNotWritten) {
    auto d = Drawing::createDefault();
    const std::uint64_t gone = d->addEntity(LineGeom{{0, 0, 0}, {10, 0, 0}}).handle;
    const std::uint64_t kept = d->addEntity(LineGeom{{0, 5, 0}, {10, 5, 0}}).handle;
    AcDbDictionary* root = nullptr;
    d->getNamedObjectsDictionary(root, AcDb::kForWrite);
    auto* groups = new AcDbDictionary;
    AcDbObjectId groupsId;
    root->setAt("ACAD_GROUP", groups, groupsId);
    root->close();
    const struct {
        const char* name;
        std::uint64_t member;
        bool anonymous;
    } made[] = {{"*A1", gone, true}, {"*A2", kept, true}, {"NAMED", gone, false}};
    for (const auto& m : made) {
        auto* g = new AcDbGroup(m.name);
        g->append(AcDbObjectId(d.get(), m.member));
        if (m.anonymous) g->setAnonymous();
        AcDbObjectId id;
        groups->setAt(m.name, g, id);
        g->close();
    }
    groups->close();
    d->eraseEntities({gone});
    writeDxf(*d, path("groups.dxf"));

    auto back = readDxf(path("groups.dxf"));
    const AcDbDictionary* backGroups = groupDictionary(*back, false);
    ASSERT_NE(backGroups, nullptr);
    std::vector<std::pair<std::string, std::size_t>> names;
    for (const auto& [name, id] : backGroups->entries()) {
        const auto* g = dynamic_cast<const AcDbGroup*>(back->objectAt(id.handle()));
        names.emplace_back(name, g ? g->numEntities() : 99);
    }
    EXPECT_EQ(names, (std::vector<std::pair<std::string, std::size_t>>{{"*A2", 1}, {"NAMED", 0}}));
}

TEST_F(DxfFiles, ASaveFormattedOnSeveralThreadsIsTheSameByteForByte) {
    const auto d = drawingOfEveryKind(400);
    DxfWriteOptions alone;
    alone.threads = 1;
    const DxfSaveResult one = writeDxf(*d, path("one.dxf"), alone);
    const std::string expected = slurp(path("one.dxf"));
    ASSERT_FALSE(one.leftOut.empty());
    ASSERT_FALSE(one.leftOutObjects.empty());
    ASSERT_NE(expected.find("\nVERTEX\n"), std::string::npos);
    ASSERT_NE(expected.find("\nATTRIB\n"), std::string::npos);
    // Pieces of one item upwards, a piece a thread and many pieces each.
    const struct {
        unsigned threads;
        std::size_t piece;
    } cases[] = {{2, 1}, {3, 2}, {4, 7}, {5, 3}, {2, 64}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, pieces of " << c.piece);
        DxfWriteOptions options;
        options.threads = c.threads;
        options.piece = c.piece;
        const DxfSaveResult r = writeDxf(*d, path("many.dxf"), options);
        EXPECT_TRUE(slurp(path("many.dxf")) == expected) << "the files differ";
        EXPECT_EQ(r.leftOut, one.leftOut);
        EXPECT_EQ(r.leftOutObjects, one.leftOutObjects);
        EXPECT_EQ(r.leftOutVariables, one.leftOutVariables);
    }
}

TEST_F(DxfFiles, ASaveThatFailsInAPieceFailsAsItWouldOnOneThread) {
    // Segment widths are not among the numbers checked before an entity is
    // written, so these two fail the save where they are formatted: the
    // first of them is the one named, whichever thread formats it.
    auto d = Drawing::createDefault();
    std::uint64_t first = 0;
    for (int i = 0; i < 3000; ++i) {
        if (i == 1500 || i == 2600) {
            LwPolylineGeom p{{{0, 0, 0}, {1, static_cast<double>(i), 0}}, false, 0};
            p.vertices[0].startWidth = std::numeric_limits<double>::quiet_NaN();
            const std::uint64_t h = d->addEntity(p).handle;
            if (first == 0) first = h;
        } else {
            d->addEntity(LineGeom{{i * 0.5, 0, 0}, {i * 0.5, 1, 0}});
        }
    }
    writeDxf(*Drawing::createDefault(), path("a.dxf"));
    const std::string before = slurp(path("a.dxf"));
    for (const unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        DxfWriteOptions options;
        options.threads = threads;
        options.piece = 7;
        try {
            writeDxf(*d, path("a.dxf"), options);
            ADD_FAILURE() << "the save succeeded";
        } catch (const DxfError& e) {
            const std::string what = e.what();
            char hex[24];
            const auto end = std::to_chars(hex, hex + sizeof hex, first, 16).ptr;
            std::string handle(hex, end);
            for (char& c : handle)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_NE(what.find("handle " + handle + " "), std::string::npos) << what;
            EXPECT_NE(what.find("not finite"), std::string::npos) << what;
        }
        EXPECT_EQ(slurp(path("a.dxf")), before);
    }
}

TEST_F(DxfFiles, AFailedSaveLeavesThePreviousFileAndNoLitter) {
    auto d = kelda::test::sampleDrawing();
    writeDxf(*d, path("a.dxf"));
    const std::string before = slurp(path("a.dxf"));

    // A file size limit stops the save half-way, as a full disk would.
    d->addEntity(CircleGeom{{1, 2, 0}, 3});
    {
        struct FileSizeLimit {
            rlimit old{};
            void (*oldHandler)(int) = nullptr;
            explicit FileSizeLimit(rlim_t bytes) {
                getrlimit(RLIMIT_FSIZE, &old);
                oldHandler = std::signal(SIGXFSZ, SIG_IGN);
                rlimit small = old;
                small.rlim_cur = bytes;
                setrlimit(RLIMIT_FSIZE, &small);
            }
            ~FileSizeLimit() {
                setrlimit(RLIMIT_FSIZE, &old);
                std::signal(SIGXFSZ, oldHandler);
            }
        };
        // On this thread alone and with others formatting ahead of it.
        DxfWriteOptions options;
        const auto failsAndKeeps = [&](const Drawing& drawing, rlim_t bytes) {
            SCOPED_TRACE(testing::Message()
                         << bytes << " bytes, " << options.threads << " threads");
            const FileSizeLimit limit(bytes);
            try {
                writeDxf(drawing, path("a.dxf"), options);
                ADD_FAILURE() << "a save beyond the file size limit succeeded";
            } catch (const DxfError& e) {
                EXPECT_NE(std::string(e.what()).find(path("a.dxf")), std::string::npos) << e.what();
            }
        };
        failsAndKeeps(*d, before.size() / 2);
        // A drawing of many megabytes stops while earlier parts are being
        // written as later ones are made, and at its very end.
        auto large = Drawing::createDefault();
        for (int i = 0; i < 30000; ++i)
            large->addEntity(LineGeom{{i * 0.25, 1.0 / (i + 3), 0}, {i * 0.5, 7.0 / (i + 1), 0}});
        const std::string whole = [&] {
            writeDxf(*large, path("large.dxf"));
            // Written whole, the disk set to work on it as it went.
            EXPECT_EQ(readDxf(path("large.dxf"))->entities().size(), 30000u);
            const std::string text = slurp(path("large.dxf"));
            fs::remove(path("large.dxf"));
            return text;
        }();
        ASSERT_GT(whole.size(), 4u << 20);
        for (const unsigned threads : {1u, 3u}) {
            options.threads = threads;
            failsAndKeeps(*large, 1u << 20);
            failsAndKeeps(*large, 3u << 20);
            failsAndKeeps(*large, whole.size() - 1);
        }
    }
    EXPECT_EQ(slurp(path("a.dxf")), before);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 1u) << "temporary file left behind";

    EXPECT_THROW(writeDxf(*d, path("no/such/dir/a.dxf")), DxfError);
}

TEST_F(DxfFiles, SavingReplacesAnExistingFile) {
    auto d = Drawing::createDefault();
    writeDxf(*d, path("a.dxf"));
    d->addEntity(CircleGeom{{1, 2, 0}, 3});
    writeDxf(*d, path("a.dxf"));
    EXPECT_EQ(readDxf(path("a.dxf"))->entities().size(), 1u);
}

TEST_F(DxfFiles, MissingFileIsAnErrorNamingIt) {
    try {
        readDxf(path("missing.dxf"));
        FAIL();
    } catch (const DxfError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.dxf"), std::string::npos);
    }
}

TEST_F(DxfFiles, ReferencedButUndefinedNamesAreDefinedInTheFile) {
    // An entity on a layer and with a linetype the drawing does not list,
    // and an insert of a block it does not have: the file still has to be
    // consistent for other programs.
    auto d = Drawing::createDefault();
    Entity e;
    e.layer = "GHOST";
    e.linetype = "PHANTOM";
    e.geom = InsertGeom{"NOBLOCK", {0, 0, 0}, 1, 1, 0};
    d->addEntityRaw(e);
    writeDxf(*d, path("a.dxf"));
    const auto read = readDxf(path("a.dxf"));
    EXPECT_NE(read->findLayer("GHOST"), nullptr);
    EXPECT_NE(read->findLinetype("PHANTOM"), nullptr);
    EXPECT_NE(read->findBlock("NOBLOCK"), nullptr);
}

TEST_F(DxfFiles, EachNameIsDefinedOnceWhateverItsCase) {
    // Layers, linetypes and blocks are named without regard to case: an
    // entity naming one in another case refers to the same record.
    auto d = Drawing::createDefault();
    for (const char* layer : {"Pipes", "PIPES", "pipes"}) {
        Entity e;
        e.layer = layer;
        e.linetype = std::string(layer) == "Pipes" ? "Dashed" : "DASHED";
        e.geom = InsertGeom{layer, {0, 0, 0}, 1, 1, 0};
        d->addEntityRaw(e);
    }
    writeDxf(*d, path("a.dxf"));
    const auto pairs = pairsOf(slurp(path("a.dxf")));
    // Records of a type named like name, in any case.
    const auto records = [&](const char* type, const char* name) {
        int n = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (pairs[i] != std::pair<int, std::string>{0, type}) continue;
            for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
                if (pairs[j].first == 2 && equalsNoCase(pairs[j].second, name)) ++n;
        }
        return n;
    };
    EXPECT_EQ(records("LAYER", "PIPES"), 1);
    EXPECT_EQ(records("LTYPE", "DASHED"), 1);
    EXPECT_EQ(records("BLOCK_RECORD", "PIPES"), 1);
}

}  // namespace

namespace {

/// The value written for a header variable, "" when there is none.
std::string headerValue(const std::string& text, const std::string& name) {
    const auto pairs = pairsOf(text);
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
        if (pairs[i].first == 9 && pairs[i].second == "$" + name) return pairs[i + 1].second;
    return "";
}

TEST_F(DxfFiles, NewDrawingsSayTheyAreInMillimetresAndReadOnesKeepTheirUnits) {
    // 4: millimetres; 1: metric linetypes and patterns.
    const auto made = Drawing::createDefault();
    writeDxf(*made, path("new.dxf"));
    const std::string text = slurp(path("new.dxf"));
    EXPECT_EQ(headerValue(text, "INSUNITS"), "4");
    EXPECT_EQ(headerValue(text, "MEASUREMENT"), "1");
    // Inches and imperial, as another program wrote them, stay so.
    auto inches = Drawing::createDefault();
    inches->setHeaderVar("INSUNITS", 1);
    inches->setHeaderVar("MEASUREMENT", 0);
    writeDxf(*inches, path("inches.dxf"));
    const auto read = readDxf(path("inches.dxf"));
    writeDxf(*read, path("again.dxf"));
    const std::string again = slurp(path("again.dxf"));
    EXPECT_EQ(headerValue(again, "INSUNITS"), "1");
    EXPECT_EQ(headerValue(again, "MEASUREMENT"), "0");
}

}  // namespace
