/*
 * Feeds short blocks of samples to the filter processes directly, without an engine, and compares
 * the results with values worked out by hand. A process changes the block in place, keeps its
 * delayed samples for the next call, and may lengthen a block that holds fewer frames than asked
 * for. Impulses are the usual input, since the output then shows each delay and gain by itself.
 * The last test puts a stage inside a reverb and checks the mix.
 */
#include "sound/filter/BiquadFilterProcess.h"
#include "sound/filter/DelayFilterProcess.h"
#include "sound/filter/ReverbProcess.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Block = std::vector<float>;

TEST(BiquadFilter, LowPassCoefficientsAndATransparentEqualiser)
{
    zure::CLowPassFilterProcess lowPass(1000.0f, 0.7071f, 44100);
    // The coefficients are already divided by a0. They let a constant signal through unchanged:
    // the b values add up to 0.018416, and 1 + a1 + a2 is about 0.0184.
    EXPECT_NEAR(lowPass.b0, 0.004604f, 1e-6f);
    EXPECT_NEAR(lowPass.b1, 0.009208f, 1e-6f);
    EXPECT_NEAR(lowPass.b2, 0.004604f, 1e-6f);
    EXPECT_NEAR(lowPass.a1, -1.7991f, 1e-4f);
    EXPECT_NEAR(lowPass.a2, 0.8175f, 1e-4f);

    zure::CEqualizerProcess flat(2000.0f, 1.0f, 1.0f, 44100);
    // At a gain of 1 the numerator equals the denominator, so the filter cancels out and only
    // rounding is left.
    EXPECT_FLOAT_EQ(flat.b0, 1.0f);
    EXPECT_FLOAT_EQ(flat.b1, flat.a1);
    EXPECT_FLOAT_EQ(flat.b2, flat.a2);
    Block block{1000.0f, -2000.0f, 3000.0f, 0.0f, 12.0f};
    const Block input = block;
    flat.ProcessMono(block, 5);
    for (std::size_t i = 0; i < block.size(); ++i)
        EXPECT_NEAR(block[i], input[i], 1e-2f);
}

TEST(CombFilter, AnImpulseEchoesEveryDelayAcrossBlocks)
{
    const Block expected{1, 0, 0, 0, 0.5f, 0, 0, 0, 0.25f};
    zure::CCombFilterProcess whole(4, 1.0f, 0.5f);
    Block block{1, 0, 0, 0, 0, 0, 0, 0, 0};
    whole.ProcessMono(block, 9);
    EXPECT_EQ(block, expected);

    zure::CCombFilterProcess split(4, 1.0f, 0.5f);
    Block first{1, 0, 0};
    Block second{0, 0, 0, 0, 0, 0};
    // The echo of frame 0 is due at frame 4, the second sample of the next block, so it comes only
    // if the delayed samples survive between calls.
    split.ProcessMono(first, 3);
    split.ProcessMono(second, 6);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, expected);

    // A short read is filled up to the frames asked for.
    zure::CCombFilterProcess tail(2, 1.0f, 0.5f);
    Block shortBlock{1};
    tail.ProcessMono(shortBlock, 5);
    // One sample went in and 5 frames were asked for: the block grows, and the echoes fall on
    // frames 2 and 4.
    EXPECT_EQ(shortBlock, (Block{1, 0, 0.5f, 0, 0.25f}));
}

TEST(CombFilter, TheTailLastsUntilFortyDecibelsDown)
{
    struct SCase {
        float feedback;
        unsigned tail;
    };
    // The tail is the delay times the echoes needed to fall to a hundredth: 0.5 needs 7, so 700
    // frames, and 0.1 needs 2. A feedback of 1 never fades and gives 0, while 0 and -1 give one
    // delay.
    for (const SCase& c : {SCase{0.5f, 700}, SCase{1.0f, 0}, SCase{0.0f, 100}, SCase{-1.0f, 100}, SCase{0.1f, 200}})
        EXPECT_EQ(zure::CCombFilterProcess(100, 1.0f, c.feedback).GetTailLength(), c.tail) << c.feedback;
}

TEST(AllPassFilter, DelaysByItsRingAndPlaysItsTailOut)
{
    // A delay of 3 rings over 4 samples.
    zure::CAllPassFilterProcess allPass(3, 0.5f);
    Block block{1, 0, 0, 0, 0, 0, 0, 0, 0};
    allPass.ProcessMono(block, 9);
    // The impulse leaves at once as -0.5, returns after 4 samples as 1 - 0.5 x 0.5 = 0.75, and is
    // halved on each further round.
    EXPECT_EQ(block, (Block{-0.5f, 0, 0, 0, 0.75f, 0, 0, 0, 0.375f}));
    Block empty;
    zure::CAllPassFilterProcess fresh(3, 0.5f);
    fresh.ProcessMono(empty, 50);
    // Unlike the comb, which fills the block to the frames asked for, this stops at the end of its
    // tail: 21 frames, not 50.
    EXPECT_EQ(empty.size(), 21u) << "the tail: 7 periods of 3";
}

TEST(MultiTapDelay, EachTapAddsTheInputOfItsFramesEarlier)
{
    struct SCase {
        const char* what;
        std::vector<std::uint32_t> taps;
        Block expected;
    };
    const SCase cases[] = {
        {"taps 0 and 2", {0, 2}, {1.5f, 0, 0.5f, 0}},
        {"taps out of order", {2, 0}, {1.5f, 0, 0.5f, 0}},
        {"no taps", {}, {1, 0, 0, 0}},
    };
    for (const SCase& c : cases) {
        // Taps add half of the earlier input to the full input, so tap 0 makes 1.5 of the first
        // sample. The order of the taps must not matter.
        zure::CMultiTapDelayProcess delay(c.taps, {1}, 1.0f, 0.5f);
        Block left{1, 0, 0, 0};
        Block right{1, 0, 0, 0};
        delay.ProcessStereo(left, right, 4);
        EXPECT_EQ(left, c.expected) << c.what;
        EXPECT_EQ(right, (Block{1, 0.5f, 0, 0})) << c.what;
    }
}

TEST(MultiComb, SumsItsCombsAndAChannelWithoutTapsIsSilent)
{
    zure::CMultiCombFilterProcess combs({1, 2}, {}, 1.0f, 0.0f);
    Block left{1, 0, 0, 0};
    Block right{5, 5, 5, 5};
    combs.ProcessStereo(left, right, 4);
    // Without feedback each of the two combs passes the impulse once, and their sum is 2.
    EXPECT_EQ(left, (Block{2, 0, 0, 0}));
    EXPECT_EQ(right, (Block{0, 0, 0, 0}));
    Block mono{3};
    combs.ProcessMono(mono, 1);
    EXPECT_EQ(mono, (Block{3})) << "stereo only";
}

TEST(LevelStages, GainClipAndLimiter)
{
    Block clipped{20000, -20000, 1000};
    zure::CClipProcess(16383.0f).ProcessMono(clipped, 3);
    EXPECT_EQ(clipped, (Block{16383, -16383, 1000}));

    Block limited{200, 50};
    zure::CLimitProcess(100.0f, 0).ProcessMono(limited, 2);
    // With a return time of 0 the gain is back at 1 on the very next sample, so 50 stays 50.
    EXPECT_EQ(limited, (Block{100, 50}));

    // With a return time the gain climbs back geometrically.
    Block slow{200, 50, 50, 50};
    zure::CLimitProcess(100.0f, 2).ProcessMono(slow, 4);
    EXPECT_FLOAT_EQ(slow[0], 100.0f);
    // The peak of 200 sets the gain to 0.5. Over 2 samples it grows by the square root of 2 each
    // time: 0.707, then 1.
    EXPECT_NEAR(slow[1], 50.0f * 0.70710677f, 1e-3f);
    EXPECT_NEAR(slow[2], 50.0f, 1e-3f);

    // Linked: the louder channel sets one gain for both.
    Block left{300, 10};
    Block right{-150, 10};
    zure::CLimitProcess(100.0f, 0).ProcessStereo(left, right, 2);
    EXPECT_FLOAT_EQ(left[0], 100.0f);
    // 300 against a limit of 100 gives a gain of a third, which also takes the right channel from
    // -150 to -50.
    EXPECT_FLOAT_EQ(right[0], -50.0f);
    EXPECT_EQ(left[1], 10.0f);

    Block gained{1, -2};
    zure::CGainProcess(2.0f).ProcessMono(gained, 2);
    EXPECT_EQ(gained, (Block{2, -4}));
}

TEST(Reverb, PreDelayedWetMixedWithDryAndItsTail)
{
    // A reverb chain of one gain stage: the wet signal is the dry one
    // doubled, two frames later within the block.
    zure::CReverbProcess reverb({new zure::CGainProcess(2.0f)}, {}, 0.25f, 2, false);
    // A gain stage has no tail of its own, so only the pre-delay of 2 remains.
    EXPECT_EQ(reverb.GetTailLength(), 2u);
    Block left{4, 8, 0, 0};
    Block right{0, 0, 0, 0};
    reverb.ProcessStereo(left, right, 4);
    // A quarter is wet and three quarters dry: 4 x 0.75 = 3 and 8 x 0.75 = 6, then the doubled
    // input two frames late, 8 x 0.25 = 2 and 16 x 0.25 = 4.
    EXPECT_EQ(left, (Block{3, 6, 2, 4}));
    EXPECT_EQ(right, (Block{0, 0, 0, 0}));
}

} // namespace
