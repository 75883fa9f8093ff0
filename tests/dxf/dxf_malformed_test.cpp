// Malformed files: a damaged part is skipped with a note naming the file and
// the line, and the rest is read; a file with nothing readable gives a
// DxfError naming the file and the line. None crashes or hangs the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "acdxf/dxf.h"

using namespace host;

namespace {

// A well-formed frame around some entities.
std::string withEntities(const std::string& entities) {
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

struct Case {
    const char* name;
    std::string text;
    int line;             // the line the message must name
    const char* mention;  // and a word of what is wrong
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Malformed : public ::testing::TestWithParam<Case> {};

TEST_P(Malformed, IsRejectedWithFileAndLine) {
    const Case& c = GetParam();
    try {
        readDxfText(c.text, "bad.dxf");
        FAIL() << "accepted";
    } catch (const DxfError& e) {
        const std::string msg = e.what();
        EXPECT_EQ(msg.rfind("bad.dxf:" + std::to_string(c.line) + ":", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.mention), std::string::npos) << msg;
    }
}

const std::string kLine = "0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n";

INSTANTIATE_TEST_SUITE_P(
    Files, Malformed,
    ::testing::Values(
        Case{"empty", "", 1, "empty"}, Case{"lone_code", "0\n", 1, "no value"},
        Case{"cut_inside_pair", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10", 7, "no value"},
        Case{"code_not_a_number", withEntities("0\nLINE\nabc\n1\n"), 7, "group code expected"},
        Case{"code_with_fraction", withEntities("0\nLINE\n10.5\n1\n"), 7, "group code expected"},
        Case{"unknown_code", withEntities("0\nLINE\n85\n1\n"), 7, "unknown group code 85"},
        Case{"code_out_of_range", withEntities("0\nLINE\n99999\n1\n"), 7, "unknown group code"},
        Case{"negative_code", withEntities("0\nLINE\n-3\n1\n"), 7, "unknown group code"},
        Case{"real_not_a_number", withEntities("0\nLINE\n10\nten\n"), 8, "not a number"},
        Case{"real_infinite", withEntities("0\nLINE\n10\n1e999\n"), 8, "finite"},
        Case{"real_nan", withEntities("0\nLINE\n10\nnan\n"), 8, "finite"},
        Case{"int16_overflow", withEntities("0\nLINE\n62\n99999\n"), 8, "16-bit"},
        Case{"int32_overflow", withEntities("0\nLWPOLYLINE\n90\n99999999999\n"), 8, "32-bit"},
        Case{"int16_just_over", withEntities("0\nLINE\n62\n65536\n"), 8, "16-bit"},
        Case{"int16_just_under", withEntities("0\nLINE\n62\n-32769\n"), 8, "16-bit"},
        Case{"int32_just_over", withEntities("0\nLWPOLYLINE\n90\n4294967296\n"), 8, "32-bit"},
        Case{"real_with_two_signs", withEntities("0\nLINE\n10\n++1\n"), 8, "not a number"},
        Case{"real_then_junk", withEntities("0\nLINE\n10\n1.5 7\n"), 8, "not a number"},
        Case{"code_with_sign_inside", withEntities("0\nLINE\n1 0\n1\n"), 7, "group code expected"},
        Case{"nul_in_a_long_text",
             withEntities("0\nTEXT\n1\n" + std::string(100, 'a') + '\0' + "b\n"), 8, "binary"},
        Case{"blanks_make_a_line_too_long",
             withEntities("0\nLINE\n10\n" + std::string(70000, ' ') + "1\n"), 8, "too long"},
        Case{"blanks_make_a_code_line_too_long",
             withEntities("0\nLINE\n" + std::string(70000, ' ') + "10\n1\n"), 7, "too long"},
        Case{"int_with_junk", withEntities("0\nLINE\n62\n1x\n"), 8, "integer"},
        Case{"nul_byte", withEntities(std::string("0\nTEXT\n1\na") + '\0' + "b\n"), 8, "binary"},
        Case{"binary_dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), 1, "binary"},
        Case{"garbage", "\x89PNG\r\n\x1a\n\x01\x02\x03", 1, "group code expected"},
        Case{"polyline_count_short",
             withEntities("0\nLWPOLYLINE\n90\n3\n70\n0\n10\n0\n20\n0\n10\n1\n20\n1\n"), 7,
             "says 3 vertices but has 2"},
        Case{"polyline_count_huge", withEntities("0\nLWPOLYLINE\n90\n2000000000\n10\n0\n20\n0\n"),
             7, "out of range"},
        Case{"polyline_count_negative", withEntities("0\nLWPOLYLINE\n90\n-1\n"), 7, "out of range"},
        Case{"polyline_without_count", withEntities("0\nLWPOLYLINE\n10\n0\n20\n0\n"), 5,
             "vertex count"},
        Case{"bulge_before_vertex", withEntities("0\nLWPOLYLINE\n90\n1\n42\n1\n10\n0\n20\n0\n"), 9,
             "before the first vertex"},
        Case{"pair_before_any_object", "8\n0\n0\nEOF\n", 1, "before the first object"},
        Case{"object_outside_section", kLine + "0\nEOF\n", 1, "outside any section"},
        Case{"endsec_outside_section", "0\nENDSEC\n0\nEOF\n", 1, "ENDSEC outside"},
        Case{"section_in_section",
             "0\nSECTION\n2\nENTITIES\n0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n0\nEOF\n", 5,
             "SECTION inside"},
        Case{"section_without_name", "0\nSECTION\n0\nENDSEC\n0\nEOF\n", 1, "without a name"},
        Case{"eof_inside_section", "0\nSECTION\n2\nENTITIES\n0\nEOF\n", 5, "inside section"},
        Case{"line_too_long", withEntities("0\nTEXT\n1\n" + std::string(100000, 'x') + "\n"), 8,
             "too long"},
        Case{"dictionary_without_handle",
             "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n3\nA\n350\n1F\n0\nENDSEC\n0\nEOF\n", 5,
             "DICTIONARY without a handle"}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// A damaged entity between two good ones: the file opens with the good ones
// and a note that names the line and what was skipped.
struct Damage {
    const char* name;
    std::string entity;   // starts on line 17, after the first LINE
    int line;             // the line the note must name
    const char* mention;  // and a word of what is wrong
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class DamagedEntity : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedEntity, IsSkippedAndTheRestRead) {
    const Damage& c = GetParam();
    DxfReadNotes notes;
    const auto d = readDxfText(withEntities(kLine + c.entity + kLine), "bad.dxf", &notes);
    ASSERT_EQ(d->entities().size(), 2u);
    EXPECT_EQ(std::get<LineGeom>(d->entities()[1].geom).b, (Vec3{3, 4, 0}));
    ASSERT_EQ(notes.problems.size(), 1u);
    const std::string& msg = notes.problems[0];
    EXPECT_EQ(msg.rfind("bad.dxf:" + std::to_string(c.line) + ":", 0), 0u) << msg;
    EXPECT_NE(msg.find(c.mention), std::string::npos) << msg;
    EXPECT_NE(msg.find("skipped"), std::string::npos) << msg;
    EXPECT_EQ(notes.skippedEntities, 1u);
    const auto lines = notes.messages();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 damaged entity was skipped"), lines.end());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedEntity,
    ::testing::Values(
        Damage{"real_not_a_number", "0\nCIRCLE\n10\nten\n40\n1\n", 20, "not a number"},
        // After the damage a value 0 followed by a number is no object.
        Damage{"resync_past_values", "0\nCIRCLE\n10\nten\n20\n0\n40\n1\n", 20, "not a number"},
        Damage{"code_not_a_number", "0\nCIRCLE\nabc\n1\n40\n1\n", 19, "group code expected"},
        Damage{"unknown_code", "0\nCIRCLE\n85\n1\n", 19, "unknown group code 85"},
        Damage{"int16_overflow", "0\nCIRCLE\n62\n99999\n", 20, "16-bit"},
        Damage{"nul_byte", std::string("0\nTEXT\n1\na") + '\0' + "b\n", 20, "binary"},
        Damage{"line_too_long", "0\nTEXT\n1\n" + std::string(100000, 'x') + "\n", 20, "too long"},
        Damage{"polyline_count_short", "0\nLWPOLYLINE\n90\n3\n70\n0\n10\n0\n20\n0\n10\n1\n20\n1\n",
               19, "says 3 vertices but has 2"},
        Damage{"bulge_before_vertex", "0\nLWPOLYLINE\n90\n1\n42\n1\n10\n0\n20\n0\n", 21,
               "before the first vertex"},
        Damage{"vertex_without_polyline", "0\nVERTEX\n10\n0\n20\n0\n", 17, "VERTEX without"}),
    [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

TEST(MalformedDxf, ACutShortFileOpensWithWhatItHolds) {
    DxfReadNotes notes;
    const auto d = readDxfText("0\nSECTION\n2\nENTITIES\n" + kLine, "cut.dxf", &notes);
    EXPECT_EQ(d->entities().size(), 1u);
    ASSERT_EQ(notes.problems.size(), 1u);
    EXPECT_EQ(notes.problems[0].rfind("cut.dxf:16:", 0), 0u) << notes.problems[0];
    EXPECT_NE(notes.problems[0].find("cut short"), std::string::npos);
}

TEST(MalformedDxf, AStrayVertexAloneStillOpens) {
    // Older readers passed over it; the file holds nothing else to refuse.
    DxfReadNotes notes;
    const auto d = readDxfText(withEntities("0\nVERTEX\n10\n0\n20\n0\n"), "stray.dxf", &notes);
    EXPECT_TRUE(d->entities().empty());
    ASSERT_EQ(notes.problems.size(), 1u);
    EXPECT_EQ(notes.problems[0].rfind("stray.dxf:5:", 0), 0u) << notes.problems[0];
}

TEST(MalformedDxf, ErrorDeepInAHugeFileNamesItsLine) {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    const int lines = 200000;
    text.reserve(static_cast<std::size_t>(lines) * 40);
    for (int i = 0; i < lines; ++i) text += kLine;
    const std::size_t badLine = 4 + static_cast<std::size_t>(lines) * 12 + 4;
    text += "0\nLINE\n10\n1..5\n0\nENDSEC\n0\nEOF\n";
    DxfReadNotes notes;
    const auto d = readDxfText(text, "big.dxf", &notes);
    EXPECT_EQ(d->entities().size(), static_cast<std::size_t>(lines));
    ASSERT_EQ(notes.problems.size(), 1u);
    EXPECT_EQ(notes.problems[0].rfind("big.dxf:" + std::to_string(badLine) + ":", 0), 0u)
        << notes.problems[0];
}

TEST(MalformedDxf, OneHugeLineIsRejected) {
    std::string text = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n";
    text += std::string(50u << 20, 'A');  // 50 MB without a line end
    try {
        readDxfText(text, "long.dxf");
        FAIL();
    } catch (const DxfError& e) {
        EXPECT_NE(std::string(e.what()).find("long.dxf:8:"), std::string::npos) << e.what();
    }
}

// Damaged copies of a good file: each either reads or gives a DxfError.
TEST(MalformedDxf, RandomDamageNeverCrashes) {
    const std::string good = withEntities(
        kLine + "0\nLWPOLYLINE\n90\n2\n70\n1\n43\n1\n10\n0\n20\n0\n42\n1\n10\n4\n20\n0\n42\n1\n" +
        "0\nHATCH\n8\n0\n2\nSOLID\n70\n1\n91\n1\n92\n1\n93\n2\n72\n1\n10\n0\n20\n0\n11\n1\n21\n0\n"
        "72\n2\n10\n0.5\n20\n0\n40\n0.5\n50\n0\n51\n180\n73\n1\n97\n0\n75\n0\n76\n1\n98\n0\n" +
        "0\nTEXT\n10\n1\n20\n1\n40\n2\n1\nabc\n0\nINSERT\n2\nB\n10\n0\n20\n0\n");
    std::mt19937 rng(12345);
    int accepted = 0, rejected = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string t = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < edits && !t.empty(); ++k) {
            const std::size_t at = rng() % t.size();
            switch (rng() % 4) {
                case 0:
                    t[at] = static_cast<char>(rng() % 256);
                    break;
                case 1:
                    t.erase(at, 1 + rng() % 8);
                    break;
                case 2:
                    t.insert(at, 1, "0123456789\n-.eE "[rng() % 16]);
                    break;
                default:
                    t.resize(at);
                    break;
            }
        }
        try {
            readDxfText(t, "damaged.dxf");
            ++accepted;
        } catch (const DxfError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("damaged.dxf:", 0), 0u) << e.what();
            ++rejected;
        }
    }
    EXPECT_GT(rejected, 0);
    EXPECT_GT(accepted, 0);
}

}  // namespace
