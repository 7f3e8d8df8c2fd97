/*
 * Loads plain and looping CGs into the states of a part through numbered script functions, then
 * reads names, sizes and areas back through the matching getters. Some checks look past the script
 * at the sprite object itself, because only its pointer and changed flag can tell a skipped load
 * from a repeated one. A state holds one sprite of one kind, and a getter may replace that kind,
 * so the order of calls within a test matters. The closing test plays a part's look sound on a
 * virtual device whose clock it advances by hand.
 */
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIScene.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/CGSprite.h"
#include "platform/TextCodec.h"
#include "sound/SoundSystem.h"
#include "tests/parts/core/PartsFrameSound.h"
#include "tests/sound/engine/SoundEngineFixture.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using partsscripttest::PartsScriptTest;
using partsscripttest::Result;

class PlainPartCG : public PartsScriptTest {
protected:
    // Fetches the sprite behind a part's state. The type number is tested before the static cast:
    // 17 is the CG sprite, and any other kind gives null instead of a wrongly typed pointer.
    partsengine::CCGSprite* Sprite(int number, int state)
    {
        partsengine::CGUIPartsView* view = Engine().GetMainScene().GetStack().GetPartsView(number);
        auto* sprite = view->GetLLParts().GetSprite(state);
        return sprite->GetType() == 17 ? static_cast<partsengine::CCGSprite*>(sprite) : nullptr;
    }
};

TEST_F(PlainPartCG, TheSameCGTwiceLoadsOnceAndAnUnknownOneKeepsThePicture)
{
    ASSERT_EQ(Call(633, {I(3), S("bg"), I(1), I(1)}), Result::Bool(true));
    const ririduri::CSprite* shown = Sprite(3, 1)->GetSpriteSurface().GetSprite();
    ASSERT_NE(shown, nullptr);
    // Clearing the flag first means that any reload by the next call would set it again and be
    // noticed. The unchanged surface pointer is the second proof.
    Sprite(3, 1)->ClearChanged();
    EXPECT_EQ(Call(633, {I(3), S("bg"), I(1), I(1)}), Result::Bool(true));
    EXPECT_EQ(Sprite(3, 1)->GetSpriteSurface().GetSprite(), shown);
    EXPECT_FALSE(Sprite(3, 1)->IsChanged()) << "not loaded again";

    testing::internal::CaptureStderr();
    // The failing call passes 0 where the loaded CG had 1. The getters below must still answer bg,
    // 1 and a width of 100, so none of the call's values may be stored before the file is found.
    EXPECT_EQ(Call(633, {I(3), S("nothing"), I(0), I(1)}), Result::Bool(false));
    // "ＣＧファイルが存在しませんでした。【nothing】"
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              platform::Cp932ToUtf8("\x82\x62\x82\x66\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x91\xb6\x8d\xdd\x82\xb5"
                                    "\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\x81\x79nothing\x81\x7a\n\n"));
    EXPECT_EQ(Sprite(3, 1)->GetSpriteSurface().GetSprite(), shown);
    EXPECT_EQ(Call(635, {I(3), I(1)}), Result::Text("bg"));
    EXPECT_EQ(Call(636, {I(3), I(1)}), Result::Int(1));
    EXPECT_EQ(Call(97, {I(3), I(1)}), Result::Int(100));

    EXPECT_EQ(Call(633, {I(3), S(""), I(0), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(97, {I(3), I(1)}), Result::Int(0));
    // Part number 0 is refused by the setter, and the getter answers with blank text rather than
    // failing.
    EXPECT_EQ(Call(633, {I(0), S("bg"), I(0), I(1)}), Result::Bool(false));
    EXPECT_EQ(Call(635, {I(0), I(1)}), Result::Text(""));
}

TEST_F(PlainPartCG, AGetterSwitchesTheStateToACGSpriteAndTheLoadingQueryDoesNot)
{
    auto& parts = Engine().GetMainScene().GetStack().GetPartsView(4)->GetLLParts();
    // Puts a sprite of another kind into state 2 directly, so a change of kind can be seen.
    parts.SetSpriteType(23, 2);
    // The loading query has to run before 636. That getter turns the sprite into kind 17 as a side
    // effect, after which there would be nothing left to tell the two apart.
    EXPECT_EQ(Call(788, {I(4), I(2)}), Result::Bool(false));
    EXPECT_EQ(parts.GetSpriteType(2), 23) << "the loading query reads the kind as it is";
    EXPECT_EQ(Call(636, {I(4), I(2)}), Result::Int(0));
    EXPECT_EQ(parts.GetSpriteType(2), 17);
    EXPECT_EQ(Call(73, {I(4), I(2)}), Result::Int(17));
}

TEST_F(PlainPartCG, TheSurfaceAreaRefusesNegativeValues)
{
    EXPECT_EQ(Call(637, {I(3), I(1), I(2), I(30), I(40), I(1)}), Result::Bool(true));
    // The call answers true although its width of -1 makes it a refused area. The result therefore
    // tells a script nothing; only reading back 1, 2, 30, 40 instead of 5, 5, -1, 5 shows that the
    // old area stayed.
    EXPECT_EQ(Call(637, {I(3), I(5), I(5), I(-1), I(5), I(1)}), Result::Bool(true));
    std::vector<std::int32_t> out;
    std::vector<tarnvm::CHLLArg> arguments{I(3)};
    for (int i = 0; i < 4; ++i) {
        // The outputs start at -9, a value no expected result has, so an output the function
        // failed to write would be seen.
        out.push_back(m_caller.NewInt(-9));
        arguments.push_back(m_caller.RefInt(out.back()));
    }
    arguments.push_back(I(1));
    Call(638, arguments);
    EXPECT_EQ((std::vector<int>{m_caller.IntOf(out[0]), m_caller.IntOf(out[1]), m_caller.IntOf(out[2]),
                                m_caller.IntOf(out[3])}),
              (std::vector<int>{1, 2, 30, 40}));
}

// The name alone loads on the CG manager's worker; the state counts as
// loading until the picture is in.
TEST_F(PlainPartCG, TheNameAloneLoadsOnTheWorker)
{
    ASSERT_EQ(Call(634, {I(3), S("small"), I(1)}), Result::Bool(true));
    // The worker finishes at a time the test cannot know, so it polls every 5 ms. The limit of 30
    // seconds turns a load that never ends into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Call(788, {I(3), I(1)}) == Result::Bool(true) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asked again because the loop also ends when the deadline passes. Only a false here shows
    // that the picture is in.
    EXPECT_EQ(Call(788, {I(3), I(1)}), Result::Bool(false));
    EXPECT_EQ(Call(97, {I(3), I(1)}), Result::Int(20));
    EXPECT_EQ(Call(635, {I(3), I(1)}), Result::Text("small"));
}

// A loop CG keeps the values it was given, restarts without loading again
// when they are the same, and keeps its old values when a frame is missing.
TEST_F(PlainPartCG, ALoopCGKeepsItsSequenceAndAFailedFrameChangesNothing)
{
    // The first number is 1 and the count 2, so the pattern names loop1 and loop2. The 100 is read
    // back through 645, and the last argument is the state.
    ASSERT_EQ(Call(639, {I(5), S("loop%d"), I(1), I(2), I(100), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(73, {I(5), I(1)}), Result::Int(18));
    EXPECT_EQ(Call(642, {I(5), I(1)}), Result::Text("loop%d"));
    EXPECT_EQ(Call(643, {I(5), I(1)}), Result::Int(1));
    EXPECT_EQ(Call(644, {I(5), I(1)}), Result::Int(2));
    EXPECT_EQ(Call(645, {I(5), I(1)}), Result::Int(100));
    EXPECT_EQ(Call(97, {I(5), I(1)}), Result::Int(8));

    testing::internal::CaptureStderr();
    // First number 2 with count 2 needs loop2 and loop3. The first of them exists, yet the
    // sequence is refused as a whole and the old 1 and 2 remain.
    EXPECT_EQ(Call(639, {I(5), S("loop%d"), I(2), I(2), I(100), I(1)}), Result::Bool(false)) << "no loop3";
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Call(643, {I(5), I(1)}), Result::Int(1));
    EXPECT_EQ(Call(644, {I(5), I(1)}), Result::Int(2));
    // A count of 0 is accepted and stored, unlike a missing frame.
    EXPECT_EQ(Call(639, {I(5), S("loop%d"), I(1), I(0), I(100), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(644, {I(5), I(1)}), Result::Int(0));

    // Here -1 is kept as given, whereas the area of a plain CG refuses a negative width.
    EXPECT_EQ(Call(640, {I(5), I(-1), I(2), I(3), I(4), I(1)}), Result::Bool(true));
    std::vector<std::int32_t> out;
    std::vector<tarnvm::CHLLArg> arguments{I(5)};
    for (int i = 0; i < 4; ++i) {
        out.push_back(m_caller.NewInt(-9));
        arguments.push_back(m_caller.RefInt(out.back()));
    }
    arguments.push_back(I(1));
    Call(641, arguments);
    EXPECT_EQ((std::vector<int>{m_caller.IntOf(out[0]), m_caller.IntOf(out[1]), m_caller.IntOf(out[2]),
                                m_caller.IntOf(out[3])}),
              (std::vector<int>{-1, 2, 3, 4}));

    EXPECT_EQ(Call(642, {I(0), I(1)}), Result::Text(""));
    EXPECT_EQ(Call(639, {I(5), S("loop%d"), I(1), I(2), I(100), I(4)}), Result::Bool(false)) << "state 4";
    // Reading the plain CG name is enough to lose the loop: the state becomes kind 17 and has no
    // name.
    EXPECT_EQ(Call(635, {I(5), I(1)}), Result::Text("")) << "a CG getter makes the state a CG sprite again";
    EXPECT_EQ(Call(73, {I(5), I(1)}), Result::Int(17));
}

} // namespace

namespace {

using partsscripttest::PartsScriptTest;
using partsscripttest::Result;

// The part's look sounds on the sound engine's virtual device: a name
// given by the script plays at once, on sound number 3.
TEST_F(PartsScriptTest, AnEffectSoundPlaysTheNameOfItsLook)
{
    // The wave holds a constant level of 8000, so the peak of the mixed output shows directly
    // whether it is heard.
    partstest::CPartsFrameSound sound(*m_frame, {{"hover.wav", soundtest::LevelWav(8000, 44100)}});
    ASSERT_TRUE(sound.IsStarted());
    testsupport::CSoundClock& clock = sound.Clock();
    // Only slot 2 of part 3 gets a name. The four calls that follow miss it by slot or by part,
    // and since 790 returns nothing, silence is the only proof that they did nothing.
    Call(191, {I(3), S("hover"), I(2)});
    EXPECT_EQ(Call(790, {I(3), I(4)}), Result::Void());
    EXPECT_EQ(Call(790, {I(3), I(3)}), Result::Void()) << "slot 3 has no name";
    EXPECT_EQ(Call(790, {I(5), I(2)}), Result::Void()) << "nor has another part";
    EXPECT_EQ(Call(790, {I(0), I(2)}), Result::Void());
    // One voice is already playing before the effect starts, so the effect itself is recognised by
    // the count reaching two further down.
    ASSERT_TRUE(clock.WaitForPlaying(1));
    EXPECT_FALSE(zure::GetSoundSystem()->GetHighLevelList().IsSoundPlaying(3));
    EXPECT_EQ(soundtest::Peak(clock.Advance(441)), 0);

    Call(790, {I(3), I(2)});
    ASSERT_TRUE(clock.WaitForPlaying(2));
    EXPECT_TRUE(zure::GetSoundSystem()->GetHighLevelList().IsSoundPlaying(3));
    // The level of 8000 comes out at about half, 4000, and a deviation of up to 8 is allowed.
    EXPECT_NEAR(soundtest::Peak(clock.Advance(441)), 4000, 8);
}

} // namespace
