// Files as other programs write them: older releases, other code pages,
// entity kinds we do not keep, paper space, old-style polylines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <locale>
#include <numbers>
#include <set>
#include <sstream>
#include <string>

#include "acad/dbobj.h"
#include "acdxf/dxf.h"
#include "compare_drawings.h"

using namespace host;

namespace {

/// A file from "code value" tokens, one pair per two tokens; "_" is an empty value.
std::string dxfOf(const std::string& tokens) {
    std::istringstream in(tokens);
    std::string code, value, out;
    while (in >> code >> value) out += code + "\n" + (value == "_" ? "" : value) + "\n";
    return out;
}

/// The drawing saved to a scratch file and read back.
std::unique_ptr<Drawing> savedAndReadAgain(const Drawing& d, const std::string& name) {
    const auto saved = std::filesystem::temp_directory_path() /
                       ("kelda-" + name + "-" + std::to_string(::getpid()) + ".dxf");
    writeDxf(d, saved.string());
    auto again = readDxf(saved.string());
    std::filesystem::remove(saved);
    return again;
}

TEST(ForeignDxf, Release12WithOldPolylinesAndKindsWeKeep) {
    const std::string text = dxfOf(
        "0 SECTION 2 HEADER 9 $ACADVER 1 AC1009 0 ENDSEC "
        "0 SECTION 2 ENTITIES "
        "0 POLYLINE 8 PIPE 66 1 70 1 40 0.5 41 0.5 "
        "0 VERTEX 8 PIPE 10 0 20 0 42 1 "
        "0 VERTEX 8 PIPE 10 4 20 0 42 1 "
        "0 SEQEND 8 PIPE "
        "0 POLYLINE 8 0 66 1 70 8 "  // a 3D polyline: kept as it came
        "0 VERTEX 10 0 20 0 30 5 "
        "0 SEQEND "
        "0 SPLINE 8 0 72 30000 73 30000 74 30000 "  // counts without the points
        "0 MTEXT 8 0 10 0 20 0 1 skipped "
        "0 LINE 8 0 67 1 10 0 20 0 11 1 21 1 "  // paper space
        "0 ARC 8 0 10 3 20 4 40 2 50 0 51 90 210 0 220 0 230 -1 "
        "0 LINE 8 0 10 1 20 2 11 3 21 4 "
        "0 ENDSEC 0 EOF");
    DxfReadNotes notes;
    const auto d = readDxfText(text, "r12.dxf", &notes);
    ASSERT_EQ(d->entities().size(), 6u);
    EXPECT_TRUE(notes.problems.empty());
    EXPECT_EQ(notes.keptUnchanged, "kept unchanged: 1 POLYLINE");

    const auto& poly = std::get<LwPolylineGeom>(d->entities()[0].geom);
    EXPECT_EQ(d->entities()[0].layer, "PIPE");
    EXPECT_TRUE(poly.closed);
    EXPECT_DOUBLE_EQ(poly.constantWidth, 0.5);
    ASSERT_EQ(poly.vertices.size(), 2u);
    EXPECT_DOUBLE_EQ(poly.vertices[1].x, 4);
    EXPECT_DOUBLE_EQ(poly.vertices[1].bulge, 1);

    // The 3D polyline with its vertices; the spline and the text.
    const auto& poly3d = geomGet<KeptGeom>(d->entities()[1].geom);
    EXPECT_EQ(poly3d.kind, "POLYLINE");
    const std::vector<DxfPair> expected{{66, "1"}, {70, "8"}, {0, "VERTEX"}, {10, "0"},
                                        {20, "0"}, {30, "5"}, {0, "SEQEND"}};
    EXPECT_EQ(poly3d.pairs, expected);
    EXPECT_EQ(geomGet<KeptGeom>(d->entities()[2].geom).kind, "SPLINE");
    EXPECT_EQ(*geomGet<KeptGeom>(d->entities()[3].geom).find(1), "skipped");

    // Seen from below (extrusion -Z): the arc from 0 to 90 degrees is the
    // one from 90 to 180 around the mirrored centre.
    const auto& arc = std::get<ArcGeom>(d->entities()[4].geom);
    EXPECT_DOUBLE_EQ(arc.centre.x, -3);
    EXPECT_DOUBLE_EQ(arc.centre.y, 4);
    EXPECT_NEAR(arc.startAngle, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(arc.endAngle, std::numbers::pi, 1e-12);

    EXPECT_EQ(std::get<LineGeom>(d->entities()[5].geom).b, (Vec3{3, 4, 0}));
    // No handles in the file: each entity still gets its own.
    EXPECT_NE(d->entities()[0].handle, 0u);
    EXPECT_NE(d->entities()[0].handle, d->entities()[5].handle);
}

// Records other programs write that hold names or nothing where a handle
// could stand: each file reads, with its LINE.
struct Record {
    const char* name;
    std::string tables;  // pairs of the TABLES section
};

void PrintTo(const Record& r, std::ostream* os) { *os << r.name; }

class OddRecords : public ::testing::TestWithParam<Record> {};

TEST_P(OddRecords, Read) {
    DxfReadNotes notes;
    const auto d = readDxfText(dxfOf("0 SECTION 2 TABLES " + GetParam().tables +
                                     " 0 ENDSEC 0 SECTION 2 ENTITIES "
                                     "0 LINE 8 0 10 0 20 0 11 1 21 1 0 ENDSEC 0 EOF"),
                               "odd.dxf", &notes);
    EXPECT_EQ(d->entities().size(), 1u);
    EXPECT_TRUE(notes.problems.empty()) << notes.problems.front();
}

INSTANTIATE_TEST_SUITE_P(
    Files, OddRecords,
    ::testing::Values(
        // LibreCAD's writer: the text style and the leader arrow by name.
        Record{"dimstyle_340_name",
               "0 TABLE 2 DIMSTYLE 70 1 0 DIMSTYLE 105 27 2 Standard 70 0 340 Standard 0 ENDTAB"},
        Record{"dimstyle_340_341_empty",
               "0 TABLE 2 DIMSTYLE 70 1 0 DIMSTYLE 105 27 2 Standard 70 0 340 _ 341 _ 0 ENDTAB"},
        // Release 12 (as ezdxf writes it): code 5 is the arrow block's name.
        Record{"dimstyle_5_arrow_name",
               "0 TABLE 2 DIMSTYLE 70 1 0 DIMSTYLE 2 EZDXF 70 0 5 _ARCHTICK 6 _ 7 _ 0 ENDTAB"},
        Record{"entity_handle_not_hex",
               "0 TABLE 2 LAYER 70 1 0 LAYER 5 XYZ 2 0 70 0 62 7 6 CONTINUOUS 0 ENDTAB"}),
    [](const ::testing::TestParamInfo<Record>& p) { return std::string(p.param.name); });

TEST(ForeignDxf, KindsKeptUnchangedAreNamedAndWrittenBackInPlace) {
    const std::string text = dxfOf(
        "0 SECTION 2 ENTITIES "
        "0 LINE 8 0 10 0 20 0 11 1 21 1 "
        "0 XLINE 5 2A 100 AcDbEntity 8 AUX 62 3 100 AcDbXline 10 1 20 2 30 0 11 1 21 0 31 0 "
        "0 XLINE 100 AcDbEntity 8 AUX 100 AcDbXline 10 5 20 5 30 0 11 0 21 1 31 0 "
        "0 RAY 100 AcDbEntity 8 0 100 AcDbRay 10 0 20 0 30 0 11 1 21 0 31 0 "
        "0 CIRCLE 8 0 10 0 20 0 40 2 "
        "0 ENDSEC "
        // Set-up objects every drawing of some programs carries are kept
        // without a word; an image definition is named.
        "0 SECTION 2 OBJECTS "
        "0 DICTIONARY 5 C 330 0 100 AcDbDictionary 3 ACAD_MATERIAL 350 40 3 ACAD_IMAGE_DICT 350 43 "
        "0 MATERIAL 5 40 330 C 100 AcDbMaterial 1 Global "
        "0 DICTIONARYVAR 5 41 330 C 100 DictionaryVariables 280 0 1 2 "
        "0 VISUALSTYLE 5 42 330 C 100 AcDbVisualStyle 2 2dWireframe 70 4 "
        "0 IMAGEDEF 5 43 330 C 100 AcDbRasterImageDef 1 plan.png 10 640 20 480 "
        "0 ENDSEC 0 EOF");
    DxfReadNotes notes;
    const auto d = readDxfText(text, "kept.dxf", &notes);
    EXPECT_EQ(notes.keptUnchanged, "kept unchanged: 1 IMAGEDEF, 1 RAY, 2 XLINE");
    ASSERT_EQ(d->entities().size(), 5u);
    const Entity& xline = d->entities()[1];
    EXPECT_EQ(xline.handle, 0x2Au);
    EXPECT_EQ(xline.layer, "AUX");
    EXPECT_EQ(xline.color, 3);

    const auto dir =
        std::filesystem::temp_directory_path() / ("kelda-kept-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "kept.dxf").string();
    writeDxf(*d, path);
    const auto again = readDxf(path);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(again->entities().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(entityTypeName(again->entities()[i]), entityTypeName(d->entities()[i]));
        EXPECT_EQ(again->entities()[i].handle, d->entities()[i].handle);
    }
    EXPECT_EQ(geomGet<KeptGeom>(again->entities()[1].geom).pairs,
              geomGet<KeptGeom>(xline.geom).pairs);
    EXPECT_EQ(again->entities()[1].layer, "AUX");
}

/// The objects of a DXF text: type and the pairs after it.
struct FileObject {
    std::string type;
    std::vector<std::pair<int, std::string>> pairs;
    /// The last value of a code (a layout's name follows its plot
    /// settings' name).
    std::string at(int code) const {
        for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
            if (it->first == code) return it->second;
        return {};
    }
    /// Whether a dictionary lists this handle under this name.
    bool lists(const std::string& name, const std::string& handle) const {
        for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
            if (pairs[i] == std::pair<int, std::string>{3, name} &&
                pairs[i + 1] == std::pair<int, std::string>{350, handle})
                return true;
        return false;
    }
};
std::vector<FileObject> objectsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<FileObject> out;
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        const int c = std::stoi(code);
        if (c == 0)
            out.push_back({value, {}});
        else if (!out.empty())
            out.back().pairs.emplace_back(c, value);
    }
    return out;
}
const FileObject* findObject(const std::vector<FileObject>& all, const std::string& type, int code,
                             const std::string& value) {
    for (const auto& o : all)
        if (o.type == type && o.at(code) == value) return &o;
    return nullptr;
}

// Paper space as release 2000 files hold it: the active layout's entities in
// ENTITIES (67 1), a further layout's in its own block, and the layouts in
// OBJECTS naming their block records by handle.
TEST(ForeignDxf, PaperSpaceAndLayoutsSurviveOpenAndSave) {
    const std::string text = dxfOf(
        "0 SECTION 2 CLASSES "
        "0 CLASS 1 LAYOUT 2 AcDbLayout 3 ObjectDBX_Classes 90 0 91 3 280 0 281 0 "
        "0 ENDSEC "
        "0 SECTION 2 TABLES "
        "0 TABLE 2 LAYER 70 2 "
        "0 LAYER 5 10 100 AcDbSymbolTableRecord 2 0 70 0 62 7 6 CONTINUOUS "
        "0 LAYER 5 11 100 AcDbSymbolTableRecord 2 HIDDEN_IN_VIEWPORT 70 0 62 3 6 CONTINUOUS "
        "0 ENDTAB "
        "0 TABLE 2 BLOCK_RECORD 70 3 "
        "0 BLOCK_RECORD 5 1F 2 *Model_Space 340 40 "
        "0 BLOCK_RECORD 5 1E 2 *Paper_Space 340 41 "
        "0 BLOCK_RECORD 5 1D 2 *Paper_Space0 340 42 "
        "0 ENDTAB 0 ENDSEC "
        "0 SECTION 2 BLOCKS "
        "0 BLOCK 5 20 330 1F 8 0 2 *Model_Space 70 0 10 0 20 0 30 0 3 *Model_Space "
        "0 ENDBLK 5 21 8 0 "
        "0 BLOCK 5 22 330 1E 67 1 8 0 2 *Paper_Space 70 0 10 0 20 0 30 0 3 *Paper_Space "
        "0 ENDBLK 5 23 67 1 8 0 "
        "0 BLOCK 5 24 330 1D 67 1 8 0 2 *Paper_Space0 70 0 10 0 20 0 30 0 3 *Paper_Space0 "
        "0 CIRCLE 5 30 330 1D 67 1 8 0 10 5 20 5 30 0 40 2 "
        "0 ENDBLK 5 25 67 1 8 0 "
        "0 BLOCK 5 26 8 0 2 VALVE 70 2 10 0 20 0 30 0 3 VALVE "
        "0 LINE 5 34 8 0 10 0 20 0 11 1 21 1 "
        "0 ENDBLK 5 27 8 0 "
        "0 BLOCK 5 28 8 0 2 PARTS 70 4 10 0 20 0 30 0 3 PARTS 1 parts.dxf "
        "0 ENDBLK 5 29 8 0 "
        "0 ENDSEC "
        "0 SECTION 2 ENTITIES "
        "0 LINE 5 31 8 0 10 0 20 0 11 10 21 0 "
        "0 LINE 5 32 330 1E 67 1 8 0 62 1 10 0 20 50 11 100 21 50 "
        "0 VIEWPORT 5 33 330 1E 100 AcDbEntity 67 1 8 0 100 AcDbViewport "
        "10 50 20 50 30 0 40 100 41 80 69 2 331 11 "
        "0 ENDSEC "
        "0 SECTION 2 OBJECTS "
        "0 DICTIONARY 5 C 330 0 100 AcDbDictionary 3 ACAD_LAYOUT 350 D "
        "0 DICTIONARY 5 D 330 C 100 AcDbDictionary 3 Model 350 40 3 Layout1 350 41 3 Sheet 350 42 "
        "0 LAYOUT 5 40 330 D 100 AcDbPlotSettings 1 _ 100 AcDbLayout 1 Model 71 0 340 1F "
        "0 LAYOUT 5 41 330 D 100 AcDbPlotSettings 1 _ 100 AcDbLayout 1 Layout1 71 1 340 1E "
        "331 33 "
        "0 LAYOUT 5 42 330 D 100 AcDbPlotSettings 1 _ 44 420 45 297 100 AcDbLayout 1 Sheet "
        "71 2 340 1D "
        "0 ENDSEC 0 EOF");
    DxfReadNotes notes;
    const auto d = readDxfText(text, "paper.dxf", &notes);
    EXPECT_TRUE(notes.problems.empty());
    EXPECT_EQ(notes.keptUnchanged, "kept unchanged: 3 LAYOUT, 1 VIEWPORT");
    // Model space holds the model's entities only.
    ASSERT_EQ(d->entities().size(), 1u);
    EXPECT_EQ(d->entities()[0].handle, 0x31u);
    const Block* active = d->findBlock("*Paper_Space");
    const Block* sheet = d->findBlock("*Paper_Space0");
    ASSERT_TRUE(active && sheet);
    ASSERT_EQ(active->entities.size(), 2u);
    ASSERT_EQ(sheet->entities.size(), 1u);

    const auto dir =
        std::filesystem::temp_directory_path() / ("kelda-paper-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "paper.dxf").string();
    writeDxf(*d, path);
    std::ifstream f(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto again = readDxf(path);
    std::filesystem::remove_all(dir);

    // Every entity where it was, under its handle.
    ASSERT_EQ(again->entities().size(), 1u);
    const Block* active2 = again->findBlock("*Paper_Space");
    const Block* sheet2 = again->findBlock("*Paper_Space0");
    ASSERT_TRUE(active2 && sheet2);
    ASSERT_EQ(active2->entities.size(), 2u);
    EXPECT_EQ(active2->entities[0].handle, 0x32u);
    EXPECT_EQ(active2->entities[0].color, 1);
    EXPECT_STREQ(entityTypeName(active2->entities[1]), "VIEWPORT");
    ASSERT_EQ(sheet2->entities.size(), 1u);
    EXPECT_EQ(sheet2->entities[0].handle, 0x30u);
    // Block flags and an external reference's path as they came.
    ASSERT_TRUE(again->findBlock("VALVE") && again->findBlock("PARTS"));
    EXPECT_EQ(again->findBlock("VALVE")->flags, 2);
    EXPECT_EQ(again->findBlock("PARTS")->flags, 4);
    EXPECT_EQ(again->findBlock("PARTS")->xrefPath, "parts.dxf");

    // The layouts name the block records written for them, and back; the
    // viewport's frozen layer is the layer's new record; the class is there.
    const auto objects = objectsOf(saved);
    for (const auto& [layout, block] :
         {std::pair<std::string, std::string>{"Model", "*Model_Space"},
          {"Layout1", "*Paper_Space"},
          {"Sheet", "*Paper_Space0"}}) {
        const FileObject* lo = findObject(objects, "LAYOUT", 1, layout);
        const FileObject* br = findObject(objects, "BLOCK_RECORD", 2, block);
        ASSERT_TRUE(lo && br) << layout;
        EXPECT_EQ(lo->at(340), br->at(5)) << layout;
        EXPECT_EQ(br->at(340), lo->at(5)) << layout;
    }
    EXPECT_EQ(findObject(objects, "LAYOUT", 1, "Sheet")->at(44), "420");
    const FileObject* viewport = findObject(objects, "VIEWPORT", 5, "33");
    const FileObject* layer = findObject(objects, "LAYER", 2, "HIDDEN_IN_VIEWPORT");
    ASSERT_TRUE(viewport && layer);
    EXPECT_EQ(viewport->at(331), layer->at(5));
    EXPECT_EQ(viewport->at(67), "1");
    EXPECT_TRUE(findObject(objects, "CLASS", 1, "LAYOUT"));
    const FileObject* root = findObject(objects, "DICTIONARY", 5, "C");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->lists("ACAD_LAYOUT", "D"));
}

// Kept objects owned by an entity (an image's reactor, its extension
// dictionary and what that holds) stay while the entity does, linked to it
// again, and go with it.
TEST(ForeignDxf, ObjectsOwnedByAnErasedEntityGoWithIt) {
    const std::string text = dxfOf(
        "0 SECTION 2 ENTITIES "
        "0 IMAGE 5 50 100 AcDbEntity 8 0 100 AcDbRasterImage 10 0 20 0 30 0 11 1 21 0 31 0 "
        "12 0 22 1 32 0 13 64 23 48 340 60 360 61 "
        "0 LINE 5 51 8 0 10 0 20 0 11 1 21 1 "
        "0 ENDSEC "
        "0 SECTION 2 OBJECTS "
        "0 DICTIONARY 5 C 330 0 100 AcDbDictionary 3 ACAD_IMAGE_DICT 350 E "
        "0 DICTIONARY 5 E 330 C 100 AcDbDictionary 3 photo 350 60 "
        "0 IMAGEDEF 5 60 102 {ACAD_REACTORS 330 61 102 } 330 E 100 AcDbRasterImageDef "
        "1 photo.png "
        "0 IMAGEDEF_REACTOR 5 61 330 50 100 AcDbRasterImageDefReactor 90 2 "
        "0 DICTIONARY 5 62 330 50 100 AcDbDictionary 3 DATA 350 63 "
        "0 XRECORD 5 63 330 62 100 AcDbXrecord 1 x "
        "0 ENDSEC 0 EOF");
    const auto dir =
        std::filesystem::temp_directory_path() / ("kelda-owned-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "owned.dxf").string();
    const auto savedAfter = [&](bool erase) {
        const auto d = readDxfText(text, "owned.dxf");
        if (erase) {
            EXPECT_EQ(d->eraseEntities({0x50}), 1u);
        }
        writeDxf(*d, path);
        std::ifstream f(path, std::ios::binary);
        return objectsOf(
            std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
    };
    const auto kept = savedAfter(false);
    const auto gone = savedAfter(true);
    std::filesystem::remove_all(dir);
    for (const std::string h : {"60", "61", "62", "63", "E"})
        EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&](const FileObject& o) {
            return o.at(5) == h;
        })) << h;
    // The image points at its extension dictionary again.
    const FileObject* image = findObject(kept, "IMAGE", 5, "50");
    ASSERT_TRUE(image && image->pairs.size() > 3);
    EXPECT_EQ(image->pairs[1], (std::pair<int, std::string>{102, "{ACAD_XDICTIONARY"}));
    EXPECT_EQ(image->pairs[2], (std::pair<int, std::string>{360, "62"}));
    EXPECT_FALSE(findObject(gone, "IMAGE", 5, "50"));
    EXPECT_TRUE(findObject(gone, "IMAGEDEF", 5, "60"));
    EXPECT_FALSE(findObject(gone, "IMAGEDEF_REACTOR", 5, "61"));
    EXPECT_FALSE(findObject(gone, "DICTIONARY", 5, "62"));
    EXPECT_FALSE(findObject(gone, "XRECORD", 5, "63"));
    const FileObject* images = findObject(gone, "DICTIONARY", 5, "E");
    ASSERT_TRUE(images);
    EXPECT_TRUE(images->lists("photo", "60"));
}

TEST(ForeignDxf, XrecordDataKeepsEverythingButHandlesAndSavesAgain) {
    const std::string text = dxfOf(
        "0 SECTION 2 OBJECTS "
        "0 DICTIONARY 5 C 330 0 100 AcDbDictionary 3 APP 350 D "
        "0 XRECORD 5 D 102 {ACAD_REACTORS 330 C 102 } 330 C 100 AcDbXrecord 280 1 "
        "1 first 5 1F 330 ABC 100 Sub 40 2.5 11 1 21 2 31 3 1071 70000 "
        "0 ENDSEC 0 EOF");
    const auto d = readDxfText(text, "xr.dxf");
    AcDbDictionary* root = nullptr;
    ASSERT_EQ(d->getNamedObjectsDictionary(root, AcDb::kForRead), Acad::eOk);
    AcDbObject* obj = nullptr;
    ASSERT_EQ(root->getAt("APP", obj, AcDb::kForRead), Acad::eOk);
    const auto* x = dynamic_cast<AcDbXrecord*>(obj);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(obj->ownerId().handle(), 0xCu);
    const auto items = x->items();
    obj->close();
    root->close();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].text, "first");
    EXPECT_EQ(items[1].code, 330);
    EXPECT_EQ(items[1].text, "ABC");
    EXPECT_EQ(items[2].text, "Sub");
    EXPECT_EQ(items[3].real, 2.5);
    EXPECT_EQ(items[4].kind, XrecordItem::kPoint);
    EXPECT_EQ(items[4].point, (ads_point{1, 2, 3}));
    EXPECT_EQ(items[5].integer, 70000);

    const auto again = savedAndReadAgain(*d, "xr");
    auto* x2 = dynamic_cast<AcDbXrecord*>(again->objectAt(0xD));
    ASSERT_NE(x2, nullptr);
    ASSERT_EQ(x2->items().size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(x2->items()[i].code, items[i].code);
        EXPECT_EQ(x2->items()[i].text, items[i].text);
        EXPECT_EQ(x2->items()[i].point, items[i].point);
    }
}

TEST(ForeignDxf, ADamagedHeaderValueLosesOnlyItsVariable) {
    // A program that wrote its header with decimal commas: the variables
    // that read stay, the units and code page among them.
    const std::string text = dxfOf(
        "0 SECTION 2 HEADER 9 $ACADVER 1 AC1015 "
        "9 $EXTMIN 10 -6,5 20 -0,25 30 0 "
        "9 $INSUNITS 70 4 9 $DWGCODEPAGE 3 ANSI_936 "
        "9 $EXTMAX 10 7 20 0,9 30 0 9 $LTSCALE 40 2.5 0 ENDSEC "
        "0 SECTION 2 ENTITIES 0 LINE 8 0 10 0 20 0 11 1 21 1 0 ENDSEC 0 EOF");
    DxfReadNotes notes;
    const auto d = readDxfText(text, "comma.dxf", &notes);
    EXPECT_EQ(d->entities().size(), 1u);
    ASSERT_EQ(notes.problems.size(), 2u);
    EXPECT_NE(notes.problems[0].find("variable $EXTMIN was skipped"), std::string::npos)
        << notes.problems[0];
    EXPECT_NE(notes.problems[1].find("variable $EXTMAX was skipped"), std::string::npos)
        << notes.problems[1];
    EXPECT_FALSE(d->headerVar("EXTMIN"));
    ASSERT_TRUE(d->headerVar("INSUNITS"));
    EXPECT_EQ(std::get<int>(*d->headerVar("INSUNITS")), 4);
    ASSERT_TRUE(d->headerVar("LTSCALE"));
    EXPECT_EQ(std::get<double>(*d->headerVar("LTSCALE")), 2.5);
}

// The current colour comes from an integer code only: written under a code
// that holds a number or a text it is no colour (and not whatever integer
// the file held before it), and the drawing keeps its own.
TEST(ForeignDxf, ACurrentColourUnderAnotherCodeIsNoColour) {
    for (const char* spelling : {"62 1", "24 3", "8 3", "62 300"}) {
        SCOPED_TRACE(spelling);
        const auto d = readDxfText(
            dxfOf(std::string("0 SECTION 2 HEADER 9 $INSUNITS 70 5 9 $CECOLOR ") + spelling +
                  " 0 ENDSEC 0 SECTION 2 ENTITIES 0 LINE 8 0 62 2 10 0 20 0 11 1 21 1 "
                  "0 ENDSEC 0 EOF"),
            "colour.dxf");
        EXPECT_EQ(d->currentColor(), std::string(spelling) == "62 1" ? 1 : kColorByLayer);
    }
}

TEST(ForeignDxf, TextStyleWidthAndObliqueSurviveSaving) {
    const std::string text = dxfOf(
        "0 SECTION 2 TABLES 0 TABLE 2 STYLE 70 1 "
        "0 STYLE 2 NARROW 70 0 40 0 41 0.8 50 0 71 0 42 2.5 3 txt 4 _ 0 ENDTAB 0 ENDSEC "
        "0 SECTION 2 ENTITIES "
        "0 TEXT 8 0 10 1 20 2 40 2.5 1 A 41 0.8 51 15 7 narrow "
        "0 TEXT 8 0 10 1 20 2 40 2.5 1 B 7 GONE "
        "0 ENDSEC 0 EOF");
    const auto d = readDxfText(text, "style.dxf");
    ASSERT_EQ(d->entities().size(), 2u);
    const auto again = savedAndReadAgain(*d, "style");
    ASSERT_EQ(again->entities().size(), 2u);
    const auto& a = geomGet<TextGeom>(again->entities()[0].geom);
    EXPECT_EQ(a.style, "NARROW");  // the table's spelling
    EXPECT_DOUBLE_EQ(a.widthFactor, 0.8);
    EXPECT_DOUBLE_EQ(a.oblique, 15);
    // A style the file does not define is written as the standard one.
    const auto& b = geomGet<TextGeom>(again->entities()[1].geom);
    EXPECT_EQ(b.style, "Standard");
    EXPECT_DOUBLE_EQ(b.widthFactor, 1.0);
    EXPECT_DOUBLE_EQ(b.oblique, 0.0);
}

// LibreCAD gives some layers the linetype ByLayer or the colour 0:
// meaningless on a layer, but what the file says, so saved as they came.
TEST(ForeignDxf, LayerLinetypeByLayerSurvivesSaving) {
    const std::string text = dxfOf(
        "0 SECTION 2 TABLES 0 TABLE 2 LAYER 70 2 "
        "0 LAYER 2 ESK 70 0 62 7 6 ByLayer 0 LAYER 2 AUX 70 0 62 0 6 ByBlock 0 ENDTAB 0 ENDSEC "
        "0 SECTION 2 ENTITIES 0 LINE 8 ESK 10 0 20 0 11 1 21 1 0 ENDSEC 0 EOF");
    const auto again = savedAndReadAgain(*readDxfText(text, "bylayer.dxf"), "bylayer");
    ASSERT_NE(again->findLayer("ESK"), nullptr);
    EXPECT_EQ(again->findLayer("ESK")->linetype, "ByLayer");
    ASSERT_NE(again->findLayer("AUX"), nullptr);
    EXPECT_EQ(again->findLayer("AUX")->linetype, "ByBlock");
    EXPECT_EQ(again->findLayer("AUX")->color, 0);  // by block, as written
}

// A handle given twice: the first entity read keeps it, an object's is
// never taken, and every entity ends with a handle of its own; whether model
// space's handles rise (as a file's mostly do) or not.
TEST(ForeignDxf, HandlesUsedTwiceAreGivenAgain) {
    struct Case {
        const char* model;  // the handles of model space's lines, in file order
        std::vector<bool> kept;
    };
    for (const Case& c : {Case{"2A 2B 2C", {true, false, true}},
                          Case{"2C 2A 2A 2B 2D", {true, true, false, false, true}}}) {
        SCOPED_TRACE(c.model);
        std::string entities;
        std::vector<std::uint64_t> given;
        std::istringstream in(c.model);
        for (std::string h; in >> h;) {
            entities += "0 LINE 5 " + h + " 8 0 10 0 20 0 11 1 21 1 ";
            given.push_back(std::stoull(h, nullptr, 16));
        }
        const std::string text = dxfOf(
            "0 SECTION 2 BLOCKS 0 BLOCK 8 0 2 B 70 0 10 0 20 0 "
            "0 LINE 5 2A 8 0 10 0 20 0 11 1 21 1 0 ENDBLK 0 ENDSEC "
            "0 SECTION 2 ENTITIES " +
            entities +
            "0 ENDSEC "
            "0 SECTION 2 OBJECTS 0 DICTIONARY 5 2B 330 0 100 AcDbDictionary 0 ENDSEC 0 EOF");
        const auto d = readDxfText(text, "twice.dxf");
        const auto& model = d->entities();
        ASSERT_EQ(model.size(), given.size());
        std::set<std::uint64_t> handles{0x2B};  // the dictionary's
        for (std::size_t i = 0; i < given.size(); ++i) {
            if (c.kept[i])
                EXPECT_EQ(model[i].handle, given[i]) << i;  // model space is read first
            else
                EXPECT_NE(model[i].handle, given[i]) << i;
            EXPECT_TRUE(handles.insert(model[i].handle).second) << i;
        }
        const Block* b = d->findBlock("B");
        ASSERT_TRUE(b && b->entities.size() == 1);
        EXPECT_TRUE(handles.insert(b->entities[0].handle).second);
        EXPECT_EQ(handles.count(0), 0u);
    }
}

// Handles of every length a file may give, in either case, are kept and
// written back in capitals; the handles given out beside them are new.
TEST(ForeignDxf, HandlesOfAnyLengthAreKeptAndWrittenInCapitals) {
    const std::vector<std::string> given{"1F", "a0", "10000", "ABCDEF0123456789",
                                         "FFFFFFFFFFFFFFFF"};
    std::string entities;
    for (const auto& h : given) entities += "0 LINE 5 " + h + " 8 0 10 0 20 0 11 1 21 1 ";
    const auto d =
        readDxfText(dxfOf("0 SECTION 2 ENTITIES " + entities + "0 ENDSEC 0 EOF"), "handles.dxf");
    const auto saved = std::filesystem::temp_directory_path() /
                       ("kelda-handles-" + std::to_string(::getpid()) + ".dxf");
    writeDxf(*d, saved.string());
    std::ifstream in(saved, std::ios::binary);
    std::vector<std::string> lineHandles;
    std::multiset<std::string> all;
    std::string code, value, kind;
    while (std::getline(in, code) && std::getline(in, value)) {
        if (code == "  0") kind = value;
        if (code == "  5" || code == "105") {
            all.insert(value);
            if (kind == "LINE") lineHandles.push_back(value);
        }
    }
    std::filesystem::remove(saved);
    EXPECT_EQ(lineHandles, (std::vector<std::string>{"1F", "A0", "10000", "ABCDEF0123456789",
                                                     "FFFFFFFFFFFFFFFF"}));
    for (const auto& h : all) EXPECT_EQ(all.count(h), 1u) << h;
}

TEST(ForeignDxf, NumbersReadTheSameWhateverTheProgramsLocale) {
    // A program running with a decimal comma in its global locale.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
    const auto d = readDxfText(
        dxfOf("0 SECTION 2 ENTITIES 0 CIRCLE 10 1.25 20 -2.5 40 0.75 0 ENDSEC 0 EOF"), "c.dxf");
    const std::locale during = std::locale::global(before);
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(during).decimal_point(), ',')
        << "the program's locale is back";
    ASSERT_EQ(d->entities().size(), 1u);
    const auto& c = std::get<CircleGeom>(d->entities()[0].geom);
    EXPECT_EQ(c.centre, (Vec3{1.25, -2.5, 0}));
    EXPECT_EQ(c.radius, 0.75);
}

struct CodePageCase {
    const char* name;
    std::string header;  // header pairs
    std::string text;    // bytes of the TEXT value
    std::string utf8;    // what it reads as
};

class CodePages : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CodePages, TextsReadAsUtf8) {
    const auto& c = GetParam();
    const std::string file =
        "0\nSECTION\n2\nHEADER\n" + c.header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
        "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + c.text + "\n0\nENDSEC\n0\nEOF\n";
    const auto d = readDxfText(file, "cp.dxf");
    ASSERT_EQ(d->entities().size(), 1u);
    EXPECT_EQ(geomGet<TextGeom>(d->entities()[0].geom).text, c.utf8);
}

void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Files, CodePages,
    ::testing::Values(
        CodePageCase{"gbk", "9\n$DWGCODEPAGE\n3\nANSI_936\n", "\xCB\xAE\xB9\xDC", "水管"},
        CodePageCase{"latin_by_default", "9\n$ACADVER\n1\nAC1015\n", "caf\xE9", "café"},
        CodePageCase{"escapes_in_latin", "9\n$DWGCODEPAGE\n3\nANSI_1252\n", "\\U+6C34\\U+7BA1",
                     "水管"},
        CodePageCase{"utf8_from_2007_on", "9\n$ACADVER\n1\nAC1021\n9\n$DWGCODEPAGE\n3\nANSI_936\n",
                     "水管", "水管"},
        CodePageCase{"bytes_gbk_lacks", "9\n$DWGCODEPAGE\n3\nANSI_936\n",
                     "a\xFF"
                     "b",
                     "a\xEF\xBF\xBD"
                     "b"}),
    [](const ::testing::TestParamInfo<CodePageCase>& p) { return std::string(p.param.name); });

}  // namespace

// A file large enough that reading gives back the pages of the entities it
// has passed: everything after them, and everything kept from before them,
// still reads as written (the header's values, the tables that follow the
// entities, an old-style polyline and a text in the file's code page).
// Writers space their lines differently: codes right-aligned or not, CR LF
// line ends, blanks and tabs around codes and numbers, a plus before a
// number. Each spelling of the same entities reads as the same drawing.
TEST(ForeignDxf, PairsReadTheSameHoweverTheirLinesAreSpaced) {
    struct Item {
        int code;
        std::string value;
    };
    const std::vector<Item> items{
        {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"},       {8, "PIPE"},       {62, "3"},
        {370, "-1"},    {10, "1.5"},     {20, "-2"},        {30, "0"},         {11, "3e2"},
        {21, "0.125"},  {31, "-0"},      {0, "LWPOLYLINE"}, {8, "0"},          {90, "3"},
        {70, "1"},      {43, "0.5"},     {10, "0"},         {20, "0"},         {42, "1"},
        {10, "10"},     {20, "0"},       {10, "10"},        {20, "4294967.5"}, {0, "TEXT"},
        {8, "NOTE"},    {10, "5"},       {20, "6"},         {40, "2.5"},       {1, "管道 A-1"},
        {72, "1"},      {11, "5"},       {21, "6"},         {0, "CIRCLE"},     {8, "0"},
        {10, "-7.25"},  {20, "8"},       {40, "65535"},     {0, "ENDSEC"},     {0, "EOF"}};
    const auto isNumber = [](const Item& i) { return i.code >= 10 && i.code < 1000; };
    using Spell = std::function<std::string(const Item&)>;
    const std::vector<std::pair<const char*, Spell>> spellings{
        {"plain", [](const Item& i) { return std::to_string(i.code) + "\n" + i.value + "\n"; }},
        {"aligned",
         [](const Item& i) {
             std::string c = std::to_string(i.code);
             return std::string(3 - std::min<std::size_t>(3, c.size()), ' ') + c + "\n" + i.value +
                    "\n";
         }},
        {"crlf", [](const Item& i) { return std::to_string(i.code) + "\r\n" + i.value + "\r\n"; }},
        {"blanks",
         [&](const Item& i) {
             std::string v = i.value;
             if (isNumber(i)) v = (v[0] == '-' ? "  " : " \t+") + v + " \t";
             return " \t" + std::to_string(i.code) + "\t \r\n" + v + "\r\n";
         }},
        {"tabs", [&](const Item& i) {
             return "\t" + std::to_string(i.code) + "\n" + (isNumber(i) ? "\t" : "") + i.value +
                    "\n";
         }}};
    std::unique_ptr<Drawing> plain;
    for (const auto& [name, spell] : spellings) {
        SCOPED_TRACE(name);
        std::string text;
        for (const auto& i : items) text += spell(i);
        DxfReadNotes notes;
        auto d = readDxfText(text, std::string(name) + ".dxf", &notes);
        EXPECT_TRUE(notes.problems.empty()) << notes.problems.front();
        ASSERT_EQ(d->entities().size(), 4u);
        if (!plain) {
            const auto& line = std::get<LineGeom>(d->entities()[0].geom);
            EXPECT_EQ(line.a, (Vec3{1.5, -2, 0}));
            EXPECT_EQ(line.b, (Vec3{300, 0.125, 0}));
            EXPECT_EQ(d->entities()[0].color, 3);
            EXPECT_EQ(d->entities()[0].layer, "PIPE");
            const auto& poly = std::get<LwPolylineGeom>(d->entities()[1].geom);
            ASSERT_EQ(poly.vertices.size(), 3u);
            EXPECT_EQ(poly.vertices[2].y, 4294967.5);
            EXPECT_EQ(std::get<CircleGeom>(d->entities()[3].geom).radius, 65535);
            plain = std::move(d);
            continue;
        }
        kelda::test::expectSameDrawing(*plain, *d);
    }
}

// A file is read half a megabyte ahead of its reader: lines that cross the
// end of what has been read so far, a byte order mark, a last line without
// its end, and a file with no size (a pipe), which is read whole first.
TEST(ForeignDxf, FilesAreReadAsTheirReaderReachesThem) {
    const std::string head = "0\nSECTION\n2\nENTITIES\n";
    std::string text = "\xEF\xBB\xBF" + head;
    const std::string value(60'000, 'x');  // a long value, under the longest line
    int lines = 0;
    const auto addLines = [&](std::size_t until) {
        while (text.size() < until) {
            const std::string n = std::to_string(lines++);
            text += "0\nLINE\n8\n0\n10\n" + n + "\n20\n0\n11\n" + n + "\n21\n1\n";
        }
    };
    // Values that start before and end after 4 and 8 MiB.
    std::vector<int> textsAfter;
    for (const std::size_t mib : {4, 8}) {
        addLines((mib << 20) - value.size() / 2);
        textsAfter.push_back(lines);
        text += "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + value + "\n";
    }
    addLines(9u << 20);
    text += "0\nENDSEC\n0\nEOF";  // no line end

    const auto check = [&](const Drawing& d, const std::string& how) {
        SCOPED_TRACE(how);
        ASSERT_EQ(d.entities().size(), static_cast<std::size_t>(lines) + 2);
        int line = 0, texts = 0;
        std::size_t wrong = 0;
        for (const auto& e : d.entities()) {
            if (const auto* t = geomIf<TextGeom>(e.geom)) {
                EXPECT_EQ(t->text, value);
                EXPECT_EQ(line, textsAfter.at(static_cast<std::size_t>(texts++)));
                continue;
            }
            const auto* l = std::get_if<LineGeom>(&e.geom);
            const double x = line++;
            if (!l || l->a != Vec3{x, 0, 0} || l->b != Vec3{x, 1, 0}) ++wrong;
        }
        EXPECT_EQ(texts, 2);
        EXPECT_EQ(wrong, 0u);
    };

    const auto dir =
        std::filesystem::temp_directory_path() / ("kelda-ahead-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "file.dxf", pipe = dir / "pipe.dxf";
    std::ofstream(file, std::ios::binary) << text;
    DxfReadNotes notes;
    check(*readDxf(file.string(), &notes), "a file");
    EXPECT_TRUE(notes.problems.empty()) << notes.problems.front();

    // A FIFO is no drawing: refused at once, not waited on for a writer.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    try {
        readDxf(pipe.string());
        ADD_FAILURE() << "a FIFO was read";
    } catch (const DxfError& e) {
        EXPECT_NE(std::string(e.what()).find("it is a FIFO, not a regular file"), std::string::npos)
            << e.what();
    }
    std::filesystem::remove_all(dir);
}

TEST(ForeignDxf, ALargeFileReadsWholeWhileItsPassedBytesAreGivenBack) {
    constexpr int kLines = 330'001;
    constexpr int kVertices = 5'000;
    std::string text =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_936\n"
        "9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    text.reserve(std::size_t{kLines} * 80 + std::size_t{kVertices} * 60 + 4096);
    for (int i = 0; i < kLines; ++i) {
        if (i == kLines / 2) {
            text += "0\nPOLYLINE\n8\nPIPE\n66\n1\n70\n0\n";
            for (int v = 0; v < kVertices; ++v)
                text += "0\nVERTEX\n8\nPIPE\n10\n" + std::to_string(v) + "\n20\n" +
                        std::to_string(-v) + "\n";
            text += "0\nSEQEND\n";
        }
        const std::string n = std::to_string(i);
        text += "0\nLINE\n8\nPIPE\n10\n" + n + "\n20\n0.5\n11\n" + n + "\n21\n" + n + ".25\n";
    }
    text += "0\nTEXT\n8\nPIPE\n10\n0\n20\n0\n40\n2.5\n1\n\xCB\xAE\xB9\xDC\n";  // 水管 in GBK
    text +=
        "0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nVPORT\n0\nVPORT\n2\n*ACTIVE\n70\n0\n"
        "12\n500.5\n22\n-20\n40\n300\n41\n1.25\n0\nENDTAB\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nPIPE\n"
        "70\n0\n62\n3\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
    ASSERT_GT(text.size(), std::size_t{16} << 20) << "more than one step of pages to give back";

    const auto path = std::filesystem::temp_directory_path() /
                      ("kelda-large-" + std::to_string(::getpid()) + ".dxf");
    std::ofstream(path, std::ios::binary) << text;
    const auto d = readDxf(path.string());
    std::filesystem::remove(path);

    ASSERT_EQ(d->entities().size(), std::size_t{kLines} + 2);
    std::size_t wrong = 0;
    int line = 0;
    for (const auto& e : d->entities()) {
        const auto* l = std::get_if<LineGeom>(&e.geom);
        if (!l) continue;
        const double x = line++;
        if (l->a != Vec3{x, 0.5, 0} || l->b != Vec3{x, x + 0.25, 0} || e.layer != "PIPE") ++wrong;
    }
    EXPECT_EQ(line, kLines);
    EXPECT_EQ(wrong, 0u);
    const auto* poly = std::get_if<LwPolylineGeom>(&d->entities()[kLines / 2].geom);
    ASSERT_TRUE(poly);
    ASSERT_EQ(poly->vertices.size(), std::size_t{kVertices});
    EXPECT_EQ(poly->vertices.back().x, kVertices - 1);
    EXPECT_EQ(poly->vertices.back().y, 1 - kVertices);
    const auto* words = geomIf<TextGeom>(d->entities()[kLines + 1].geom);
    ASSERT_TRUE(words);
    EXPECT_EQ(words->text, "水管");
    ASSERT_TRUE(d->headerVar("INSUNITS"));
    EXPECT_EQ(std::get<int>(*d->headerVar("INSUNITS")), 4);
    ASSERT_TRUE(d->view());
    EXPECT_EQ(*d->view(), (View{{500.5, -20, 0}, 300, 1.25}));
    const Layer* pipe = d->findLayer("PIPE");
    ASSERT_TRUE(pipe);
    EXPECT_EQ(pipe->color, 3);
}
