#include "vm/tarnvm/NameIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using tarnvm::CNameIndex;

// Names of every length up to three words, and ones that differ only in
// their last byte or in a byte past the first word, so that both the word
// loop and the tail of the hash decide.
std::vector<std::string> NameIndexSamples()
{
    std::vector<std::string> names;
    for (std::size_t length = 0; length <= 24; ++length) {
        names.push_back(std::string(length, 'a'));
        if (length > 0) {
            names.push_back(std::string(length - 1, 'a') + 'b');
            names.push_back(std::string(length - 1, 'a') + '\0');
        }
    }
    for (int i = 0; i < 3000; ++i)
        names.push_back("Scene" + std::to_string(i / 10) + "@Method" + std::to_string(i % 10));
    return names;
}

TEST(NameIndex, FindsEveryNameItGrewToHold)
{
    const std::vector<std::string> names = NameIndexSamples();
    CNameIndex index;
    EXPECT_EQ(index.Find("a"), -1);
    // No room asked for: the table grows as names come.
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_TRUE(index.Insert(names[i], static_cast<std::int32_t>(i))) << i;
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(index.Find(names[i]), static_cast<std::int32_t>(i)) << i;
    EXPECT_EQ(index.Find("Scene300@Method0"), -1);
    EXPECT_EQ(index.Find(std::string(25, 'a')), -1);

    index.Clear();
    EXPECT_EQ(index.Find(names[0]), -1);
    index.Reserve(4);
    EXPECT_TRUE(index.Insert(names[5], 9));
    EXPECT_EQ(index.Find(names[5]), 9);
}

TEST(NameIndex, ASecondInsertKeepsTheFirstAndForgettingHidesTheName)
{
    CNameIndex index;
    index.Reserve(2);
    ASSERT_TRUE(index.Insert("same", 1));
    ASSERT_TRUE(index.Insert("other", 2));
    EXPECT_FALSE(index.Insert("same", 3));
    EXPECT_EQ(index.Find("same"), 1);

    index.Forget("same");
    index.Forget("never there");
    EXPECT_EQ(index.Find("same"), -1);
    EXPECT_FALSE(index.Insert("same", 4));
    EXPECT_EQ(index.Find("same"), -1);
    EXPECT_EQ(index.Find("other"), 2);
}

TEST(NameIndex, InsertingAllAtOnceFindsWhatInsertingOneByOneFinds)
{
    // Repeats near and far, so that the names fetched ahead include ones
    // entered or forgotten just before.
    std::vector<std::string> names = NameIndexSamples();
    for (const std::size_t repeated : {std::size_t{0}, std::size_t{3}, std::size_t{40}, std::size_t{2000}})
        names.push_back(names[repeated]);
    names.push_back(names.back());
    const std::vector<std::string_view> views(names.begin(), names.end());
    for (const bool forgetRepeated : {false, true}) {
        CNameIndex one;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!one.Insert(names[i], static_cast<std::int32_t>(i)) && forgetRepeated)
                one.Forget(names[i]);
        }
        CNameIndex all;
        all.InsertAll(views, forgetRepeated);
        for (const std::string& name : names)
            EXPECT_EQ(all.Find(name), one.Find(name)) << name << forgetRepeated;
        EXPECT_EQ(all.Find(names[3]), forgetRepeated ? -1 : 3);
    }
}

} // namespace
