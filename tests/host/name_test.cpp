// Names that entities share: one copy, and one number, per spelling.
#include "acdrawing/name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::Name;

TEST(Name, EachSpellingIsOneNameWhereverItIsKept) {
    EXPECT_TRUE(Name().empty());
    EXPECT_EQ(Name(), Name(""));
    EXPECT_EQ(Name("PIPE"), Name(std::string("PIPE")));
    EXPECT_NE(Name("PIPE"), Name("pipe"));  // spellings, not layers: no case folding
    EXPECT_LT(Name("A-PIPE"), Name("B-PIPE"));
    EXPECT_EQ(Name("中心线").str(), "中心线");

    // More names than one block of spellings holds.
    const auto spelling = [](int i) { return "name-test-" + std::to_string(i); };
    std::vector<Name> names;
    for (int i = 0; i < 70'001; ++i) names.emplace_back(spelling(i));
    int wrong = 0;
    for (int i = 0; i < 70'001; ++i) {
        const Name& n = names[static_cast<std::size_t>(i)];
        if (n.str() != spelling(i) || !(n == Name(spelling(i))) ||
            (i > 0 && n == names[static_cast<std::size_t>(i) - 1]))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}
