#include "dimfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace kelda {
namespace {

// Names a parameterised test after the name of its case.
template <class Case>
std::string NameOfCase(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

using test::Messages;
using test::TempFolder;

// Columns 2 to 18 of a row that satisfies every relation with some room:
// half OD 50, elbow 60, start elbow 60, flange OD 200, flange length 30,
// ring 20, hub 80, every valve length 50 (two rings are 40).
const std::map<int, std::string> kBaseRow = {
    {2, "100"}, {3, "60"},  {4, "1"},   {5, "60"},  {6, "200"}, {7, "30"},
    {8, "20"},  {9, "80"},  {10, "1"},  {11, "50"}, {12, "50"}, {13, "50"},
    {14, "50"}, {15, "50"}, {16, "50"}, {17, "1"},  {18, "1"},
};

// The row for bore with the given columns replaced, ending after lastColumn.
std::string Row(const std::string& bore, const std::map<int, std::string>& changes = {},
                int lastColumn = 18) {
    std::string row = bore;
    for (int column = 2; column <= lastColumn; ++column) {
        const auto changed = changes.find(column);
        row += " " + (changed != changes.end() ? changed->second : kBaseRow.at(column));
    }
    return row;
}

const std::string kHeader = "DN OD elbow ...\n";
const std::string kGoodRow = Row("100") + "\n";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// ---------------------------------------------------------------- messages

struct ReadCase {
    const char* name;
    std::string content;  // written as 150lb.txt; asked for as 150LB, bore 100
    std::string message;  // "" when the read succeeds; {path} is the file's path
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const std::string kMissingBore = "当前压力等级里缺少口径100的数据!";
const std::string kShortRow = "口径100里面少数据!";

std::string NotNumber(int position) {
    return "文件{path}里口径100里的第" + std::to_string(position) + "列数据不是数字!";
}

std::string Padded(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

const ReadCase kRoutingCases[] = {
    {"GoodRow", kHeader + kGoodRow, ""},
    {"EmptyFile", "", kMissingBore},
    {"HeaderOnly", kHeader, kMissingBore},
    {"HeaderIsNeverARow", kGoodRow, kMissingBore},
    {"KeyMustMatchExactly",
     kHeader + Row("100.0") + "\n" + Row("0100") + "\n" + Row(" 100x") + "\n" + Row("10") + "\n",
     kMissingBore},
    {"OtherRowsBeforeTheBore", kHeader + Row("80") + "\n" + Row("1000") + "\n" + kGoodRow, ""},
    {"BlankAndSpaceLinesSkipped", kHeader + "\n   \n\n" + kGoodRow, ""},
    {"FirstOfTwoRowsWinsEvenIfFaulty", kHeader + Row("100", {}, 10) + "\n" + kGoodRow, kShortRow},
    {"KeyAlone", kHeader + "100\n" + kGoodRow, kShortRow},
    {"FifteenNumbers", kHeader + Row("100", {}, 16) + "\n", kShortRow},
    {"SixteenNumbersAreEnough", kHeader + Row("100", {}, 17) + "\n", ""},
    {"ExtraTokensIgnored", kHeader + Row("100") + " 7 x -1\n", ""},
    {"NoNewlineAtEnd", kHeader + Row("100"), ""},
    {"BadFirstNumber", kHeader + Row("100", {{2, "60.30"}}) + "\n", NotNumber(1)},
    {"BadFifthNumber", kHeader + Row("100", {{6, "-5"}}) + "\n", NotNumber(5)},
    {"BadCapLength", kHeader + Row("100", {{18, "1e3"}}) + "\n", NotNumber(17)},
    {"TabJoinsTwoNumbers", kHeader + Replace(Row("100"), "100 60", "100\t60") + "\n", NotNumber(1)},
    {"CommaJoinsTwoNumbers", kHeader + Replace(Row("100"), "100 60", "100,60") + "\n",
     NotNumber(1)},
    {"HashIsNoSeparator", kHeader + Replace(Row("100"), "100 60", "100#60") + "\n", NotNumber(1)},
    {"CrLfLineEnds", Replace(kHeader + Row("80") + "\n" + kGoodRow, "\n", "\r\n"), ""},
    {"LoneCarriageReturnStaysInToken", kHeader + Row("100") + "\r\r\n", NotNumber(17)},
    // A 600-character line is read as a piece of 499 characters and the rest.
    {"LongLineRestIsALineOfItsOwn", kHeader + Padded("999", 499) + Row("100") + "\n", ""},
    {"LongLineCutsTheRow",
     kHeader + Padded("100 100 60 1", 499) + "60 200 30 20 80 1 50 50 50 50 50 50 1 1\n",
     kShortRow},
    {"LongHeaderRestIsARow", Padded("header", 499) + kGoodRow, ""},
};

class DataDimFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DataDimFileRead, GivesTheMessageOfItsCase) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    folder.Write("150lb.txt", c.content);
    Messages messages;
    DimValues dest{};
    const bool ok = ReadDimRow(folder.Folder(), "150LB", "100", dest, messages.Fn());

    EXPECT_EQ(ok, c.message.empty());
    if (c.message.empty()) {
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    } else {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], Replace(c.message, "{path}", folder.Folder() + "150LB.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(Data, DataDimFileRead, ::testing::ValuesIn(kRoutingCases),
                         NameOfCase<ReadCase>);

TEST(DataDimFile, MissingFileNamesThePathAsAskedFor) {
    TempFolder folder;
    Messages messages;
    DimValues dest{};
    EXPECT_FALSE(ReadDimRow(folder.Folder(), "300LB", "100", dest, messages.Fn()));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "无法打开该口径该压力对应的文件" + folder.Folder() +
                                     "300LB.txt,请检查该文件是否存在!");
}

// A folder where the file should be cannot be opened: the same message as
// a missing file, not the message of a file without the bore.
TEST(DataDimFile, FolderInPlaceOfTheFileCannotBeOpened) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Folder() + "300LB.txt");
    Messages messages;
    DimValues dest{};
    EXPECT_FALSE(ReadDimRow(folder.Folder(), "300LB", "100", dest, messages.Fn()));
    EXPECT_FALSE(ReadNozzleDimRow(folder.Folder(), "300LB", "100", dest, messages.Fn()));
    EXPECT_EQ(messages.shown,
              (std::vector<std::string>{"无法打开该口径该压力对应的文件" + folder.Folder() +
                                            "300LB.txt,请检查该文件是否存在!",
                                        "无法打开该口径该压力对应的文件" + folder.Folder() +
                                            "300LB.txt请检查该文件是否存在!"}));
}

TEST(DataDimFile, FileNameMatchesWithoutRegardToCase) {
    TempFolder folder;
    folder.Write("600Lb.TXT", kHeader + kGoodRow);
    Messages messages;
    DimValues dest{};
    EXPECT_TRUE(ReadDimRow(folder.Folder(), "600LB", "100", dest, messages.Fn()));
    EXPECT_TRUE(messages.shown.empty());
}

TEST(DataDimFile, ReadsWithoutAMessageCallback) {
    TempFolder folder;
    DimValues dest{};
    EXPECT_FALSE(ReadDimRow(folder.Folder(), "150LB", "100", dest, nullptr));
}

// ------------------------------------------------------------------ values

class DataDimFileValues : public ::testing::Test {
protected:
    // Reads bore 100 from content with every destination preset to -1.
    bool Read(const std::string& content) {
        folder_.Write("150lb.txt", content);
        dest_.fill(-1);
        return ReadDimRow(folder_.Folder(), "150LB", "100", dest_, messages_.Fn());
    }

    TempFolder folder_;
    Messages messages_;
    DimValues dest_{};
};

TEST_F(DataDimFileValues, StoresColumnsInOrderWithTheDiameterHalved) {
    ASSERT_TRUE(
        Read(kHeader + "100 114.3 152 .5 152 230 75 22.3 135 0.0 229 292 229 54 0 292 102 64\n"));
    const DimValues expected = {57.15, 152, 0.5, 152, 230, 75,  22.3, 135, 0,
                                229,   292, 229, 54,  0,   292, 102,  64};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(dest_[i], expected[i]) << i;
}

TEST_F(DataDimFileValues, SixteenNumbersKeepTheCapLength) {
    ASSERT_TRUE(Read(kHeader + Row("100", {}, 17) + "\n"));
    EXPECT_EQ(dest_[15], 1);
    EXPECT_EQ(dest_[16], -1);
}

TEST_F(DataDimFileValues, ReaderTellsACapLengthOfZeroFromNone) {
    struct Case {
        std::string row;
        bool given;
        double stored;  // destination 17, preset to -1
    };
    for (const Case& c :
         {Case{Row("100", {{18, "0"}}), true, 0}, Case{Row("100", {{18, "64"}}), true, 64},
          Case{Row("100", {}, 17), false, -1}, Case{Row("100", {}, 17) + "   ", false, -1}}) {
        folder_.Write("150lb.txt", kHeader + c.row + "\n" + Row("100") + "\n");
        dest_.fill(-1);
        bool given = !c.given;
        ASSERT_TRUE(ReadDimRow(folder_.Folder(), "150LB", "100", dest_, messages_.Fn(), &given));
        EXPECT_EQ(given, c.given) << c.row;
        EXPECT_EQ(dest_[16], c.stored) << c.row;
    }
}

TEST_F(DataDimFileValues, FirstOfTwoRowsIsUsed) {
    ASSERT_TRUE(Read(kHeader + Row("100", {{17, "7"}}) + "\n" + Row("100", {{17, "9"}}) + "\n"));
    EXPECT_EQ(dest_[15], 7);
}

TEST_F(DataDimFileValues, FailedReadKeepsWhatWasStored) {
    ASSERT_FALSE(Read(kHeader + Row("100", {{6, "x"}}) + "\n"));
    EXPECT_EQ(dest_[0], 50);
    EXPECT_EQ(dest_[3], 60);
    EXPECT_EQ(dest_[4], -1);
}

TEST_F(DataDimFileValues, NumberCutByTheLineBufferEndsThere) {
    // The cap length "64" starts at the 499th character: only "6" is in the
    // first piece, "4" comes back as a line of its own.
    const std::string row = Row("100", {{18, ""}});
    ASSERT_TRUE(Read(kHeader + Padded(row, 498) + "64\n"));
    EXPECT_EQ(dest_[16], 6);
}

TEST_F(DataDimFileValues, NulByteEndsTheLine) {
    ASSERT_TRUE(Read(kHeader + Row("100", {}, 17) + std::string(" \0 5", 4) + "\n"));
    EXPECT_EQ(dest_[16], -1);
}

// --------------------------------------------------------------- relations

struct RelationCase {
    const char* name;
    std::map<int, std::string> changes;
    const char* message;  // after "文件<path>里口径100"; nullptr when the row passes
};

void PrintTo(const RelationCase& c, std::ostream* os) { *os << c.name; }

const RelationCase kRelationCases[] = {
    {"R1Equal", {{3, "50"}}, nullptr},
    {"R1Fails", {{3, "49.9"}}, "第1列的数据应小于第2列!"},
    {"R1EqualAtPipe120", {{2, "120"}}, nullptr},
    {"R1FailsAtPipe120", {{2, "120"}, {3, "59.9"}}, "第1列的数据应小于第2列!"},
    {"R2Equal", {{5, "50"}}, nullptr},
    {"R2Fails", {{5, "49.9"}}, "第2列的数据应小于第5列!"},
    {"R3Equal", {{6, "50"}, {9, "50"}}, nullptr},
    {"R3Fails", {{6, "49.9"}, {9, "50"}}, "第2列的数据应小于第6列!"},
    {"R4Equal", {{7, "20"}}, nullptr},
    {"R4Fails", {{7, "19.9"}}, "第8列的数据应小于第7列!"},
    {"R5Equal", {{9, "50"}}, nullptr},
    {"R5Fails", {{9, "49.9"}}, "第2列的数据应小于第9列!"},
    {"R6Equal", {{9, "200"}}, nullptr},
    {"R6Fails", {{9, "200.1"}}, "第9列的数据应小于第6列!"},
    {"R7Equal", {{11, "40"}}, nullptr},
    {"R7Fails", {{11, "39.9"}}, "第8列的数据应小于第11列的一半!"},
    {"R8Equal", {{12, "40"}}, nullptr},
    {"R8Fails", {{12, "39.9"}}, "第8列的数据应小于第12列的一半!"},
    {"R9Equal", {{13, "40"}}, nullptr},
    {"R9Fails", {{13, "39.9"}}, "第8列的数据应小于第13列的一半!"},
    {"R10Equal", {{14, "40"}}, nullptr},
    {"R10Fails", {{14, "39.9"}}, "第8列的数据应小于第14列的一半!"},
    {"R11Equal", {{15, "40"}}, nullptr},
    {"R11Fails", {{15, "39.9"}}, "第8列的数据应小于第15列的一半!"},
    {"R11SkippedForZero", {{15, "0"}}, nullptr},
    {"R11SkippedForZeroWithThickRing",
     {{7, "500"},
      {8, "400"},
      {11, "800"},
      {12, "800"},
      {13, "800"},
      {14, "800"},
      {15, "0.0"},
      {16, "800"}},
     nullptr},
    {"R11FailsForOne", {{8, "1"}, {15, "1"}}, "第8列的数据应小于第15列的一半!"},
    {"R12Equal", {{16, "40"}}, nullptr},
    {"R12Fails", {{16, "39.9"}}, "第8列的数据应小于第16列的一半!"},
    {"FirstFailingRelationIsReported", {{3, "1"}, {16, "1"}}, "第1列的数据应小于第2列!"},
};

class DataDimFileRelation : public ::testing::TestWithParam<RelationCase> {};

TEST_P(DataDimFileRelation, HoldsOrFailsAtItsBoundary) {
    const RelationCase& c = GetParam();
    TempFolder folder;
    folder.Write("150lb.txt", kHeader + Row("100", c.changes) + "\n");
    Messages messages;
    DimValues dest{};
    const bool ok = ReadDimRow(folder.Folder(), "150LB", "100", dest, messages.Fn());

    if (!c.message) {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    } else {
        EXPECT_FALSE(ok);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], "文件" + folder.Folder() + "150LB.txt里口径100" + c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Data, DataDimFileRelation, ::testing::ValuesIn(kRelationCases),
                         NameOfCase<RelationCase>);

// ------------------------------------------------------------- number form

struct NumberCase {
    const char* text;
    bool accepted;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

const NumberCase kNumberCases[] = {
    {"0", true},    {"0.0", true},    {"0.5", true},     {".5", true},        {"60.3", true},
    {"9", true},    {"1397", true},   {"1234567", true}, {"123456.7", false}, {"12345678", false},
    {"", false},    {"60.30", false}, {"60.", false},    {"5.", false},       {".", false},
    {".0", false},  {"05", false},    {"00", false},     {"00.5", false},     {"1.2.3", false},
    {"..5", false}, {"-5", false},    {"+5", false},     {"1e3", false},      {"1,5", false},
    {" 1", false},  {"1\t", false},   {"1\r", false},    {"６", false},
};

class DataDimFileNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DataDimFileNumber, FollowsTheAcceptedForm) {
    EXPECT_EQ(IsNumericText(GetParam().text), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Data, DataDimFileNumber, ::testing::ValuesIn(kNumberCases));

// ----------------------------------------------------------- nozzle reader

const ReadCase kNozzleCases[] = {
    {"GoodRow", kHeader + kGoodRow, ""},
    {"HashAndCommaSeparate", kHeader + "100#100,60, 1 60##200 30 20 80 1 50,50 50 50 50 50 1 1\n",
     ""},
    {"KeyEndsAtHash", kHeader + "100#" + Row("100").substr(4) + "\n", ""},
    {"NoRelationsChecked", kHeader + Row("100", {{3, "1"}, {8, "900"}}) + "\n", ""},
    {"NotANumber", kHeader + Row("100", {{9, "8O"}}) + "\n", "口径100里的数据不是数字!"},
    {"TabJoinsTwoNumbers", kHeader + Replace(Row("100"), "100 60", "100\t60") + "\n",
     "口径100里的数据不是数字!"},
    {"ShortRow", kHeader + Row("100", {}, 12) + "\n", kShortRow},
    {"SixteenNumbersAreEnough", kHeader + Row("100", {}, 17) + "\n", ""},
    {"HeaderIsNeverARow", kGoodRow, kMissingBore},
    {"MissingBore", kHeader + Row("80") + "\n", kMissingBore},
    {"CrLfLineEnds", Replace(kHeader + kGoodRow, "\n", "\r\n"), ""},
};

class DataDimFileNozzle : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DataDimFileNozzle, GivesTheMessageOfItsCase) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    folder.Write("150lb.txt", c.content);
    Messages messages;
    DimValues dest{};
    const bool ok = ReadNozzleDimRow(folder.Folder(), "150LB", "100", dest, messages.Fn());

    EXPECT_EQ(ok, c.message.empty());
    if (c.message.empty()) {
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
        EXPECT_EQ(dest[0], 50);
    } else {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Data, DataDimFileNozzle, ::testing::ValuesIn(kNozzleCases),
                         NameOfCase<ReadCase>);

TEST(DataDimFile, NozzleMissingFileMessageHasNoComma) {
    TempFolder folder;
    Messages messages;
    DimValues dest{};
    EXPECT_FALSE(ReadNozzleDimRow(folder.Folder(), "150LB", "100", dest, messages.Fn()));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "无法打开该口径该压力对应的文件" + folder.Folder() +
                                     "150LB.txt请检查该文件是否存在!");
}

}  // namespace
}  // namespace kelda
