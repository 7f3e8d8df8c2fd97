/*
 * Checks the script functions for a part's options: its flags, effect sounds, update lock,
 * suspended textures and comment. Values go in through a numbered setter and come back through its
 * getter, or from the model or component in the main scene where a test looks further. Rows that
 * make a part use a new number each time, so that defaults are read from untouched parts. Comments
 * depend on a debug mode that outlives a single test, which is why a second fixture turns it on
 * and puts it back.
 */
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIScene.h"
#include "parts/core/PartsDebugMode.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

namespace {

using partsscripttest::PartsScriptTest;
using partsscripttest::Result;

TEST_F(PartsScriptTest, OptionGettersAnswerFalseWithoutAPartAndTheDefaultsOfANewOne)
{
    const struct {
        unsigned function;
        Result noPart;
        Result fresh;
    } rows[] = {
        {174, Result::Bool(false), Result::Bool(false)}, {176, Result::Bool(false), Result::Bool(false)},
        {178, Result::Text(""), Result::Text("")},       {180, Result::Bool(false), Result::Bool(false)},
        {182, Result::Int(0), Result::Int(0)},           {185, Result::Bool(false), Result::Bool(false)},
        {187, Result::Bool(false), Result::Bool(false)}, {190, Result::Bool(false), Result::Bool(false)},
        {194, Result::Bool(false), Result::Bool(false)}, {196, Result::Bool(false), Result::Bool(false)},
        {198, Result::Bool(false), Result::Bool(false)}, {206, Result::Bool(false), Result::Bool(true)},
    };
    // The getter itself makes the part, so the number moves on with each row and each default
    // comes from a new part.
    int number = 5;
    for (const auto& row : rows) {
        EXPECT_EQ(Call(row.function, {I(0)}), row.noPart) << row.function;
        ASSERT_FALSE(Exists(number));
        EXPECT_EQ(Call(row.function, {I(number)}), row.fresh) << row.function;
        EXPECT_TRUE(Exists(number)) << row.function;
        ++number;
    }
    // 192 takes a slot as well as a part, so it cannot share the one-argument calls of the table.
    EXPECT_EQ(Call(192, {I(0), I(2)}), Result::Text(""));
}

TEST_F(PartsScriptTest, OptionSettersStoreWhatTheirGettersRead)
{
    // 186 sets four flags at once, read by 187 to 190. The pattern 0, 1, 0, 1 shows up a getter
    // that reads its neighbour's flag. 205 is given 0 because a new part already answers true, and
    // a 1 would prove nothing.
    const struct {
        unsigned setter;
        std::vector<int> values;
        unsigned getter;
        Result expected;
    } rows[] = {
        {173, {1}, 174, Result::Bool(true)},         {175, {1}, 176, Result::Bool(true)},
        {179, {1}, 180, Result::Bool(true)},         {181, {-7}, 182, Result::Int(-7)},
        {184, {1}, 185, Result::Bool(true)},         {186, {0, 1, 0, 1}, 187, Result::Bool(false)},
        {186, {0, 1, 0, 1}, 188, Result::Bool(true)}, {186, {0, 1, 0, 1}, 189, Result::Bool(false)},
        {186, {0, 1, 0, 1}, 190, Result::Bool(true)}, {193, {1}, 194, Result::Bool(true)},
        {195, {1}, 196, Result::Bool(true)},         {205, {0}, 206, Result::Bool(false)},
    };
    int number = 10;
    for (const auto& row : rows) {
        std::vector<tarnvm::CHLLArg> arguments{I(number)};
        for (const int value : row.values)
            arguments.push_back(I(value));
        Call(row.setter, arguments);
        EXPECT_EQ(Call(row.getter, {I(number)}), row.expected) << row.setter << " read by " << row.getter;
        ++number;
    }
    // The flag set by 199 is checked in the model, not through a getter.
    Call(199, {I(40), B(true)});
    EXPECT_TRUE(Engine().GetMainScene().GetComponent(40)->GetModel().wheelEnabled);
    for (const unsigned setter : {173u, 175u, 181u, 186u, 199u, 205u})
        Call(setter, {I(0), I(1), I(1), I(1), I(1)});
    EXPECT_FALSE(Exists(0));
}

// Slots 2 and 3 are the on-cursor and click sounds; indices outside the
// table store nothing, name nothing and make no part.
TEST_F(PartsScriptTest, EffectSoundsLiveInFourSlotsAndOtherIndicesDoNothing)
{
    // The sound's name comes before its slot, and the slots are filled in reverse order, so the
    // result cannot depend on the order of the calls.
    Call(191, {I(3), S("click"), I(3)});
    Call(191, {I(3), S("over"), I(2)});
    EXPECT_EQ(Call(192, {I(3), I(3)}), Result::Text("click"));
    EXPECT_EQ(Call(192, {I(3), I(2)}), Result::Text("over"));
    EXPECT_EQ(Call(192, {I(3), I(0)}), Result::Text(""));
    // -1 and 4 lie just outside the slots 0 to 3, and 1000 lies far outside.
    for (const int index : {-1, 4, 1000}) {
        Call(191, {I(3), S("bad"), I(index)});
        EXPECT_EQ(Call(192, {I(3), I(index)}), Result::Text("")) << index;
        // The setter uses part 8 and the getter part 9, so that the checks at the end can tell
        // which of the two made a part.
        Call(191, {I(8), S("bad"), I(index)});
        EXPECT_EQ(Call(192, {I(9), I(index)}), Result::Text("")) << index;
    }
    // Looking at all four slots at once shows that no refused name ended up in another slot.
    EXPECT_EQ(Engine().GetMainScene().GetComponent(3)->GetModel().GetSoundNames(),
              (std::array<std::string, 4>{"", "", "over", "click"}));
    EXPECT_FALSE(Exists(8));
    EXPECT_FALSE(Exists(9));
}

// A locked part takes one more update and stays locked.
TEST_F(PartsScriptTest, TheUpdateLockHoldsAfterTheLockedPartsLastUpdate)
{
    Call(197, {I(4), B(true)});
    EXPECT_EQ(Call(198, {I(4)}), Result::Bool(true));
    m_frame->Update(16);
    // The stored lock is a number, not a flag: after the one update it stands at 2, and 198 still
    // answers true.
    EXPECT_EQ(Engine().GetMainScene().GetComponent(4)->GetModel().updateLock, 2);
    EXPECT_EQ(Call(198, {I(4)}), Result::Bool(true));
    // Unlocking must also work from that later value, not only straight after locking.
    Call(197, {I(4), B(false)});
    EXPECT_EQ(Call(198, {I(4)}), Result::Bool(false));
}

TEST_F(PartsScriptTest, TexturesAreSuspendedAndResumedWithTheFlag)
{
    Call(203, {I(4)});
    // The call for part 0 comes between suspending part 4 and checking it, and must leave that
    // part's state alone.
    EXPECT_EQ(Call(203, {I(0)}), Result::Void());
    const partsengine::CGUIComponent* part = Engine().GetMainScene().GetComponent(4);
    EXPECT_TRUE(part->IsTextureSuspended());
    Call(204, {I(4)});
    EXPECT_FALSE(part->IsTextureSuspended());
}

TEST_F(PartsScriptTest, ACommentIsKeptOnlyInDebugMode)
{
    // The text is dropped without a sign to the script, and 178 answers as for a part that never
    // had a comment. This holds only while debug mode is off.
    Call(177, {I(4), S("menu")});
    EXPECT_EQ(Call(178, {I(4)}), Result::Text(""));
}

// Starts the engine in debug mode. The mode is set by a free function and not held by the fixture,
// so the teardown turns it off; left on, it would let later tests in the same process keep
// comments and break the test above that expects none.
class PartsScriptDebugTest : public PartsScriptTest {
protected:
    void Configure(testsupport::CPartsFrameFixture::SOptions& options) override { options.debugMode = true; }
    void TearDown() override
    {
        PartsScriptTest::TearDown();
        partsengine::SetPartsDebugMode(false);
    }
};

TEST_F(PartsScriptDebugTest, ACommentIsKeptInDebugMode)
{
    Call(177, {I(4), S("menu")});
    EXPECT_EQ(Call(178, {I(4)}), Result::Text("menu"));
}

} // namespace
