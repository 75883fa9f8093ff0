// The chunked list the drawing keeps its entities in.
#include "acdrawing/chunked_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using host::ChunkedList;

namespace {
// Small chunks, so that a few elements cross several edges.
using List = ChunkedList<std::string, 2>;

std::string joined(const List& l) {
    std::string out;
    for (const auto& s : l) out += s;
    return out;
}
}  // namespace

TEST(ChunkedList, GrowsWithoutMovingWhatItHolds) {
    List l;
    l.push_back("a");
    const std::string* first = &l[0];
    for (char c = 'b'; c <= 'k'; ++c) l.emplace_back(1, c);
    EXPECT_EQ(first, &l[0]);
    EXPECT_EQ(l.size(), 11u);
    EXPECT_EQ(joined(l), "abcdefghijk");
    EXPECT_EQ(l.back(), "k");
    EXPECT_EQ(l.end() - l.begin(), 11);
    EXPECT_EQ(*(l.begin() + 5), "f");
    EXPECT_EQ(std::find(l.begin(), l.end(), "h") - l.begin(), 7);
}

TEST(ChunkedList, ShrinksGrowsCopiesAndMoves) {
    List l;
    for (char c = 'a'; c <= 'j'; ++c) l.emplace_back(20, c);  // long enough to own memory
    l.resize(3);
    EXPECT_EQ(l.size(), 3u);
    l.resize(6);
    EXPECT_EQ(l[5], "");
    l.pop_back();
    l[4] = "x";
    List copy = l;
    l[0] = "changed";
    EXPECT_EQ(copy[0], std::string(20, 'a'));
    EXPECT_EQ(copy[4], "x");
    EXPECT_EQ(copy.size(), 5u);
    List moved = std::move(copy);
    EXPECT_EQ(moved.size(), 5u);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from list is empty
    moved = l;
    EXPECT_EQ(moved[0], "changed");
    moved.clear();
    EXPECT_TRUE(moved.empty());
    moved.push_back("again");
    EXPECT_EQ(joined(moved), "again");
}

TEST(ChunkedList, SortsInPlace) {
    ChunkedList<int, 3> l;
    for (int i = 0; i < 50; ++i) l.push_back((i * 37) % 50);
    std::sort(l.begin(), l.end());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(l[static_cast<std::size_t>(i)], i);
}
