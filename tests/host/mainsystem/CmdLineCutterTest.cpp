/*
 * Checks how a command line is cut into name and value pairs. Each line goes to a fresh cutter,
 * and the pairs are flattened to text so that a whole result compares at once. A plain word
 * becomes a pair with an empty name.
 */
#include "host/mainsystem/CmdLineCutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SPair = mainsystem::CCmdLineCutter::SPair;

// The bar separates name from value, so "C|1" is a switch and "|word" a plain value.
std::vector<std::string> Flatten(const std::vector<SPair>& pairs)
{
    std::vector<std::string> out;
    for (const SPair& pair : pairs)
        out.push_back(pair.name + "|" + pair.value);
    return out;
}

TEST(CmdLineCutter, CutsSwitchesAndValues)
{
    struct SCase {
        const char* line;
        std::vector<std::string> pairs;
    };
    // An empty value after the equals sign is accepted, and a repeated switch keeps both pairs in
    // the order given.
    const SCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"-C=1", {"C|1"}},
        {"/H=1a2b -P=42", {"H|1a2b", "P|42"}},
        {"-D=\"my plugins\" -A=", {"D|my plugins", "A|"}},
        {"word \"two words\" -h=x", {"|word", "|two words", "h|x"}},
        // A quote before the minus makes the whole switch a plain value.
        {"\"-C=1\"", {"|-C=1"}},
        // Shift-JIS in a quoted value keeps its trail bytes.
        {"-D=\"\x83\x5c\"", {"D|\x83\x5c"}},
        {"-C=1 -C=2", {"C|1", "C|2"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.line);
        mainsystem::CCmdLineCutter cutter;
        ASSERT_TRUE(cutter.Cut(c.line));
        EXPECT_EQ(Flatten(cutter.GetPairs()), c.pairs);
    }
}

// One bad part rejects the whole line. In "-C=1 -A" the first switch is well formed, yet no pair
// is left after the second lacks its equals sign.
TEST(CmdLineCutter, MalformedLineKeepsNoSwitch)
{
    for (const char* line : {"-C", "-C=1 -A", "-C=1 /", "-C=1 \"open", "-D=\"open", "-CC=1", "-C =1"}) {
        SCOPED_TRACE(line);
        mainsystem::CCmdLineCutter cutter;
        EXPECT_FALSE(cutter.Cut(line));
        EXPECT_TRUE(cutter.GetPairs().empty());
    }
}

} // namespace
