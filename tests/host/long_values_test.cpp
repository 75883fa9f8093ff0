// What the host writes, it reads: a text or a name that no drawing file can
// hold is refused where it is made and leaves the drawing as it was, what
// fits comes back byte for byte, and what came from elsewhere is never cut
// without a word.
#include <gtest/gtest.h>

#include "acdrawing/file_text.h"
#include "acdxf/dxf.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

std::string repeated(std::string_view unit, std::size_t times) {
    std::string s;
    s.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) s += unit;
    return s;
}

// In a file: 中 two bytes (GBK), 😀 fourteen (two escapes), ASCII one.
const std::string kAsciiTooLong(100'000, 'x');
const std::string kCjkTooLong = repeated("中", 40'000);   // 80,000 bytes in the file
const std::string kNonBmpTooLong = repeated("😀", 5'000);  // 70,000
const std::string kAsciiOverLimit(host::kMaxFileValue + 1, 'x');
const std::string kCjkAtLimit = repeated("中", 32'768);     // 65,536
const std::string kNonBmpNearLimit = repeated("😀", 4'681);  // 65,534

/// The drawing as a file holds it: what a command that was refused must
/// leave unchanged.
std::string asFile(const host::Drawing& d, const fs::path& file) {
    host::writeDxf(d, file.string());
    return readFile(file);
}

TEST(LongValues, AValueNoFileCanHoldIsRefusedWhereItIsMadeAndChangesNothing) {
    struct Case {
        const char* name;
        std::vector<CommandArg> setUp;  // what the refused part needs first
        std::vector<CommandArg> command;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"TEXT of 100 kB", {}, {"TEXT", "0,0", 2.5, 0.0, kAsciiTooLong}, "The text is too long"},
        {"TEXT a byte over",
         {},
         {"TEXT", "0,0", 2.5, 0.0, kAsciiOverLimit},
         "The text is too long: it takes 65537 bytes in a drawing file, which holds at most 65536"},
        {"TEXT of 40,000 CJK characters",
         {},
         {"TEXT", "0,0", 2.5, 0.0, kCjkTooLong},
         "The text is too long: it takes 80000 bytes"},
        {"TEXT outside the BMP",
         {},
         {"TEXT", "0,0", 2.5, 0.0, kNonBmpTooLong},
         "The text is too long: it takes 70000 bytes"},
        {"LAYER Make", {}, {"LAYER", "M", kAsciiTooLong, ""}, "The layer name is too long"},
        {"LAYER New, one name of a list",
         {},
         {"LAYER", "N", "P1,P2," + kCjkTooLong, ""},
         "No layer was made"},
        {"LAYER Rename",
         {"LAYER", "N", "OLD", ""},
         {"LAYER", "R", "OLD", kAsciiTooLong, ""},
         "The layer keeps its name"},
        {"STYLE name", {}, {"STYLE", kAsciiTooLong}, "The text style name is too long"},
        {"STYLE font", {}, {"STYLE", "S1", kCjkTooLong}, "The font name is too long"},
        {"DIMSTYLE Save",
         {},
         {"DIMSTYLE", "S", kNonBmpTooLong},
         "The dimension style name is too long"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        ScriptedHost h("");
        if (!c.setUp.empty()) h.host().issueCommand(c.setUp);
        const std::string before = asFile(h.drawing(), dir / "before.dxf");
        h.host().issueCommand(c.command);
        EXPECT_NE(h.transcript().find(c.message), std::string::npos)
            << c.name << "\n"
            << h.transcript().substr(0, 2000);
        EXPECT_TRUE(asFile(h.drawing(), dir / "after.dxf") == before) << c.name;
    }
}

/// A file of the drawing read back.
std::unique_ptr<host::Drawing> savedAndRead(host::Host& h, const fs::path& file) {
    h.saveDrawing(file.string());
    return host::readDxf(file.string());
}

TEST(LongValues, WhatFitsComesBackByteForByte) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"CJK at the limit", kCjkAtLimit},
        {"outside the BMP, near the limit", kNonBmpNearLimit},
        // Written as the file's escapes are: each must come back as typed.
        {"an escape of nothing", "a\\U+0000b"},
        {"an escape of a character", "\\U+4E2D and \\u+00e9 typed"},
        {"an escape among CJK", "管道\\U+D83D\\U+DE00一"},
        {"a backslash before an escape", "\\\\U+0041"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        ScriptedHost h("");
        h.host().issueCommand({"LAYER", "M", c.text, ""});
        h.host().issueCommand({"TEXT", "0,0", 2.5, 0.0, c.text});
        const auto back = savedAndRead(h.host(), dir / "a.dxf");
        EXPECT_NE(back->findLayer(c.text), nullptr) << c.name;
        EXPECT_TRUE(back->currentLayer() == c.text) << c.name << ": the header whole";
        EXPECT_EQ(back->entities().size(), 1u) << c.name << h.transcript().substr(0, 500);
        if (back->entities().size() != 1) continue;
        const auto& e = back->entities()[0];
        EXPECT_TRUE(host::geomGet<host::TextGeom>(e.geom).text == c.text) << c.name;
        EXPECT_TRUE(e.layer == c.text) << c.name;
    }
}

TEST(LongValues, MtextOfAnyLengthGoesInPiecesAndComesBackWhole) {
    // Pieces of 250 bytes split what the file's escapes would read: each
    // piece is written so that it comes back as it was.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"escapes as typed", repeated("\\U+0000\\U+4E2D", 20'000)},
        {"escapes among characters outside the BMP", repeated("😀\\u+0041管", 30'000)},
    };
    TempDir dir;
    for (const auto& [name, text] : cases) {
        ScriptedHost h("");
        h.host().issueCommand({"MTEXT", "0,0", "100,-100", text, ""});
        const auto back = savedAndRead(h.host(), dir / "m.dxf");
        ASSERT_EQ(back->entities().size(), 1u) << name;
        const auto& k = host::geomGet<host::KeptGeom>(back->entities()[0].geom);
        std::string joined;
        for (const auto& p : k.pairs)
            if (p.code == 3) joined += p.value;
        joined += *k.find(1);
        EXPECT_TRUE(joined == text) << name << ": " << joined.size() << " of " << text.size();
    }
}

TEST(LongValues, ForeignValuesThatDoNotFitAreSplitLeftOutOrRefusedNeverCut) {
    // A UTF-8 file (release 2007) may hold in one line what GBK escapes
    // take seven bytes a character for: 20,000 Hangul are 60,000 bytes
    // there and 140,000 in a file of ours.
    const std::string hangul = repeated("한", 20'000);
    const auto fileWith = [](const std::string& tables, const std::string& entities) {
        return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n"
               "0\nSECTION\n2\nTABLES\n" +
               tables + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    };
    TempDir dir;
    {  // MTEXT contents in one group: written in pieces, read back whole.
        ScriptedHost h("");
        h.drawing().addEntityRaw(
            host::readDxfText(
                fileWith("", "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\n" + hangul + "\n"), "m.dxf")
                ->entities()[0]);
        const auto back = savedAndRead(h.host(), dir / "m.dxf");
        ASSERT_EQ(back->entities().size(), 1u);
        const auto& k = host::geomGet<host::KeptGeom>(back->entities()[0].geom);
        std::string joined;
        for (const auto& p : k.pairs)
            if (p.code == 3) joined += p.value;
        joined += *k.find(1);
        EXPECT_TRUE(joined == hangul) << joined.size();
    }
    {  // A TEXT: left out and named, the rest saved.
        ScriptedHost h("");
        auto read =
            host::readDxfText(fileWith("", "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\n" + hangul +
                                               "\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"),
                              "t.dxf");
        for (const auto& e : read->entities()) h.drawing().addEntityRaw(e);
        const auto back = savedAndRead(h.host(), dir / "t.dxf");
        ASSERT_EQ(back->entities().size(), 1u);
        EXPECT_TRUE(host::holds<host::LineGeom>(back->entities()[0].geom));
        EXPECT_NE(h.transcript().find("holds a text longer than a drawing file holds"),
                  std::string::npos)
            << h.transcript();
    }
    {  // A layer name: the save is refused naming it; the previous file stays.
        ScriptedHost h("");
        writeFile(dir / "l.dxf", "previous");
        h.drawing().addLayer(hangul);
        try {
            host::writeDxf(h.drawing(), (dir / "l.dxf").string());
            ADD_FAILURE() << "a layer name no file holds was written";
        } catch (const host::DxfError& e) {
            EXPECT_NE(std::string(e.what()).find("the layer '"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("name too long"), std::string::npos) << e.what();
        }
        EXPECT_EQ(readFile(dir / "l.dxf"), "previous");
    }
}

TEST(LongValues, TheSdkRefusesTextsNoFileCanHoldAndKeepsWhatWasThere) {
    ScriptedHost h("");
    host::Drawing& d = h.drawing();
    ASSERT_EQ(acdbRegApp("KELDA"), RTNORM);
    EXPECT_EQ(acdbRegApp(kAsciiTooLong.c_str()), RTERROR);
    EXPECT_NE(h.transcript().find("The application name is too long"), std::string::npos);
    EXPECT_FALSE(host::hasRegisteredApp(d, kAsciiTooLong));

    AcDbDictionary* root = nullptr;
    ASSERT_EQ(d.getNamedObjectsDictionary(root, AcDb::kForWrite), Acad::eOk);
    auto* x = new AcDbXrecord;
    AcDbObjectId id;
    EXPECT_EQ(root->setAt(kCjkTooLong.c_str(), x, id), Acad::eStringTooLong);
    EXPECT_TRUE(id.isNull());
    ASSERT_EQ(root->setAt("KEPT", x, id), Acad::eOk);
    resbuf good, bad;
    good.restype = 1;
    good.resval.rstring = "fits";
    good.rbnext = nullptr;
    ASSERT_EQ(x->setFromRbChain(good), Acad::eOk);
    bad = good;
    bad.resval.rstring = kNonBmpTooLong;
    EXPECT_EQ(x->setFromRbChain(bad), Acad::eStringTooLong);
    ASSERT_EQ(x->items().size(), 1u);
    EXPECT_EQ(x->items()[0].text, "fits");

    resbuf app, value;
    app.restype = 1001;
    app.resval.rstring = "KELDA";
    app.rbnext = &value;
    value.restype = 1000;
    value.resval.rstring = "kept";
    value.rbnext = nullptr;
    ASSERT_EQ(x->setXData(&app), Acad::eOk);
    value.resval.rstring = kAsciiTooLong;
    EXPECT_EQ(x->setXData(&app), Acad::eStringTooLong);
    const auto items = x->xDataItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].text, "kept");
    x->close();

    auto* g = new AcDbGroup("before");
    ASSERT_EQ(root->setAt("G", g, id), Acad::eOk);
    EXPECT_EQ(g->setDescription(kCjkTooLong.c_str()), Acad::eStringTooLong);
    EXPECT_STREQ(g->description(), "before");
    g->close();
    root->close();
}

}  // namespace
