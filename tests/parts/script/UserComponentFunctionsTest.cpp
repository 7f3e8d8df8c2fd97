/*
 * Checks through script calls that a user component keeps its name and a set of texts by key, that
 * a repeated key replaces the earlier text, and that components do not share their data.
 */
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

namespace {

using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

using UserComponentFunctions = WidgetScriptTest;

TEST_F(UserComponentFunctions, TheNameAndTheDataByKeyReadBack)
{
    Call(629, {I(5), S("\x83\x81\x83\x43\x83\x93")});
    Call(631, {I(5), S("a"), S("1")});
    Call(631, {I(5), S("b"), S("2")});
    Call(631, {I(5), S("a"), S("3")});
    // The empty string is a key like the others, distinct from a key that was never set.
    Call(631, {I(5), S(""), S("empty key")});
    EXPECT_EQ(Call(630, {I(5)}), Result::Text("\x83\x81\x83\x43\x83\x93"));
    EXPECT_EQ(Call(632, {I(5), S("a")}), Result::Text("3")) << "replaced";
    EXPECT_EQ(Call(632, {I(5), S("b")}), Result::Text("2"));
    EXPECT_EQ(Call(632, {I(5), S("")}), Result::Text("empty key"));
    EXPECT_EQ(Call(632, {I(5), S("c")}), Result::Text("")) << "a key never set";
    EXPECT_EQ(Call(632, {I(6), S("a")}), Result::Text("")) << "another component";
    // Part number 0 holds nothing, so both getters answer an empty text.
    EXPECT_EQ(Call(630, {I(0)}), Result::Text(""));
    EXPECT_EQ(Call(632, {I(0), S("a")}), Result::Text(""));
}

} // namespace
