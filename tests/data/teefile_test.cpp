#include "teefile.h"

#include <gtest/gtest.h>

#include <string>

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

const std::string kHeader = "main X main = run, main X branch = branch\n";
const std::string kTee100 = "100 100X100:105 100X80:98 100X50:89\n";

const std::string kNotFound100 = "口径100里的没有你所选择管件的数据!";
const std::string kBadData100 = "口径100里的三通数据有问题!";

struct TeeCase {
    const char* name;
    std::string content;  // tee.txt
    int a;
    int b;
    // LookupTee(a, b): values when it succeeds, else the message.
    double run;
    double branch;
    std::string teeMessage;
    // LookupTeeBranch(a, "b"): its result and message.
    double branchOnly;
    std::string branchMessage;
};

void PrintTo(const TeeCase& c, std::ostream* os) { *os << c.name; }

const TeeCase kCases[] = {
    {"ReducingTee", kHeader + kTee100, 100, 80, 105, 98, "", 98, ""},
    {"SmallerBoreFirst", kHeader + kTee100, 80, 100, 105, 98, "", 98, ""},
    {"EqualTeeGivesBothValues", kHeader + kTee100, 100, 100, 105, 105, "", 105, ""},
    {"LastEntryKeepsItsLineEnd", kHeader + kTee100, 100, 50, 105, 89, "", 89, ""},
    {"EntriesInAnyOrder", kHeader + "100 100X80:98 100X100:105\n", 100, 80, 105, 98, "", 98, ""},
    {"RunsOfSpacesSeparate", kHeader + "100  100X100:105   100X80:98\n", 100, 80, 105, 98, "", 98,
     ""},
    {"CrLfLineEnds", "h\r\n100 100X100:105 100X80:98\r\n", 100, 80, 105, 98, "", 98, ""},
    {"OtherRowsSkipped", kHeader + "80 80X80:86\n\n1000 1000X100:1\n" + kTee100, 100, 80, 105, 98,
     "", 98, ""},
    {"NoRunEntry", kHeader + "100 100X80:98\n", 100, 80, 0, 0, kBadData100, 98, ""},
    {"ZeroBranchValue", kHeader + "100 100X100:105 100X80:0\n", 100, 80, 0, 0, kBadData100, 0, ""},
    {"ZeroRunValue", kHeader + "100 100X100:0 100X80:98\n", 100, 80, 0, 0, kBadData100, 98, ""},
    {"TextValueCountsAsZero", kHeader + "100 100X100:105 100X80:abc\n", 100, 80, 0, 0, kBadData100,
     0, ""},
    {"NumberPrefixIsRead", kHeader + "100 100X100:105mm 100X80:98.5;\n", 100, 80, 105, 98.5, "",
     98.5, ""},
    {"EntryKeyIsTextUpToColon", kHeader + kTee100, 100, 10, 0, 0, kNotFound100, 0, kNotFound100},
    {"MissingPair", kHeader + kTee100, 100, 65, 0, 0, kNotFound100, 0, kNotFound100},
    {"MissingMainRow", kHeader + kTee100, 125, 100, 0, 0, "口径125里的没有你所选择管件的数据!", 0,
     "口径125里的没有你所选择管件的数据!"},
    {"HeaderIsNeverARow", kTee100, 100, 80, 0, 0, kNotFound100, 0, kNotFound100},
    {"EmptyFile", "", 100, 80, 0, 0, kNotFound100, 0, kNotFound100},
    {"TabHidesTheNextEntry", kHeader + "100 100X100:105\t100X80:98\n", 100, 80, 0, 0, kNotFound100,
     0, kNotFound100},
    {"TabJoinedTokenAnswersItsFirstKey", kHeader + "100 100X100:105\t100X80:98\n", 100, 100, 105,
     105, "", 105, ""},
    {"EntryWithoutColonIgnored", kHeader + "100 100X80 100X100:105 100X80:98\n", 100, 80, 105, 98,
     "", 98, ""},
    {"LaterEntryOverwrites", kHeader + "100 100X80:1 100X100:105 100X80:98\n", 100, 80, 105, 98, "",
     98, ""},
    {"FirstRowWithThePairWins", kHeader + kTee100 + "100 100X100:1 100X80:2\n", 100, 80, 105, 98,
     "", 98, ""},
    {"RunValueCarriesToTheRowWithThePair", kHeader + "100 100X100:105\n100 100X80:98\n", 100, 80,
     105, 98, "", 98, ""},
    {"LongLineRestIsNotTheRow", kHeader + "100 100X100:105" + std::string(484, ' ') + "100X80:98\n",
     100, 80, 0, 0, kNotFound100, 0, kNotFound100},
};

class DataTeeFile : public ::testing::TestWithParam<TeeCase> {};

TEST_P(DataTeeFile, LookupTeeGivesBothValuesOrItsMessage) {
    const TeeCase& c = GetParam();
    TempFolder folder;
    folder.Write("tee.txt", c.content);
    Messages messages;
    const TeeValues tee = LookupTee(folder.Folder(), c.a, c.b, messages.Fn());

    EXPECT_EQ(tee.ok, c.teeMessage.empty());
    EXPECT_EQ(tee.run, c.run);
    EXPECT_EQ(tee.branch, c.branch);
    if (c.teeMessage.empty()) {
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    } else {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], c.teeMessage);
    }
}

TEST_P(DataTeeFile, LookupTeeBranchGivesTheBranchValueOrItsMessage) {
    const TeeCase& c = GetParam();
    TempFolder folder;
    folder.Write("tee.txt", c.content);
    Messages messages;
    EXPECT_EQ(LookupTeeBranch(folder.Folder(), c.a, std::to_string(c.b), messages.Fn()),
              c.branchOnly);
    if (c.branchMessage.empty()) {
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    } else {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], c.branchMessage);
    }
}

INSTANTIATE_TEST_SUITE_P(Data, DataTeeFile, ::testing::ValuesIn(kCases), NameOfCase<TeeCase>);

TEST(DataTeeFileMissing, BothLookupsReportTheFile) {
    TempFolder folder;
    Messages messages;
    const TeeValues tee = LookupTee(folder.Folder(), 100, 80, messages.Fn());
    EXPECT_FALSE(tee.ok);
    EXPECT_EQ(tee.run, 0);
    EXPECT_EQ(tee.branch, 0);
    EXPECT_EQ(LookupTeeBranch(folder.Folder(), 100, "80", messages.Fn()), 0);
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"无法打开和三通有关的数据文件!",
                                                        "无法打开和三通有关的数据文件!"}));
}

TEST(DataTeeFileMissing, FileNameMatchesWithoutRegardToCase) {
    TempFolder folder;
    folder.Write("TEE.TXT", kHeader + kTee100);
    EXPECT_TRUE(LookupTee(folder.Folder(), 100, 80, nullptr).ok);
}

struct OtherSizeCase {
    const char* text;
    double branch;
    const char* message;
};

void PrintTo(const OtherSizeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

const OtherSizeCase kOtherSizes[] = {
    {"80", 98, nullptr},
    {" 80", 98, nullptr},
    {"+80", 98, nullptr},
    {"80.0", 98, nullptr},
    {"80mm", 98, nullptr},
    {"", 0, "口径100里的没有你所选择管件的数据!"},
    {"abc", 0, "口径100里的没有你所选择管件的数据!"},
    {"1000", 0, "口径1000里的没有你所选择管件的数据!"},
    {"99999999999999999999", 0, "口径2147483647里的没有你所选择管件的数据!"},
};

class DataTeeFileOtherSize : public ::testing::TestWithParam<OtherSizeCase> {};

TEST_P(DataTeeFileOtherSize, IsReadAsADecimalInteger) {
    const OtherSizeCase& c = GetParam();
    TempFolder folder;
    folder.Write("tee.txt", kHeader + kTee100);
    Messages messages;
    EXPECT_EQ(LookupTeeBranch(folder.Folder(), 100, c.text, messages.Fn()), c.branch);
    if (!c.message) {
        EXPECT_TRUE(messages.shown.empty());
    } else {
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
    }
}

INSTANTIATE_TEST_SUITE_P(Data, DataTeeFileOtherSize, ::testing::ValuesIn(kOtherSizes));

}  // namespace
}  // namespace kelda
