/*
 * Checks the particle effect's data model without any rendering: defaults, random draws, frame
 * ranges and look-ups. The draw tests run two generators from one seed, one through the ranges and
 * one by hand, so both the value drawn and the number of words used are compared. Frame ranges are
 * worked out per object from position keys, count and life, and the effect then joins them over
 * its objects. Look-ups go by index, UID or name, and the next free UID depends on those already
 * held.
 */
#include "engine3d/particles/ParticleEffect.h"
#include "foundation/math/GFSRRand.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

using sealengine::CParticleEffect;
using sealengine::CParticleEffectObject;
using sealengine::FloatRange;
using sealengine::IntRange;

TEST(ParticleEffectModel, ANewObjectHasItsDefaults)
{
    const CParticleEffectObject o;
    EXPECT_EQ(o.uid, 0);
    EXPECT_EQ(o.kind, 0);
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(o.life, IntRange(0, 0));
    // Sizes and the move curve start at 1 with no spread, so a new object is drawn at its plain
    // size and takes no random word for them.
    for (const FloatRange* size : {&o.startSize, &o.endSize, &o.startSizeX, &o.endSizeX, &o.startSizeY, &o.endSizeY,
                                   &o.startSizeZ, &o.endSizeZ, &o.moveCurve})
        EXPECT_EQ(*size, FloatRange(1.0f, 0.0f));
    EXPECT_EQ(o.attitudeType, 1);
    EXPECT_EQ(o.blendType, 1);
    EXPECT_EQ(o.goalInfluence, 1.0f);
    EXPECT_EQ(o.directionAngleZScale, 1.0f);
    EXPECT_EQ(o.textureAnimationFrame, 1.0f);
    for (bool flag : {o.endSizeEnabled, o.endSizeXEnabled, o.endSizeYEnabled, o.endSizeZEnabled, o.endRotationXEnabled,
                      o.endRotationYEnabled, o.endRotationZEnabled, o.softFogEdge, o.visible})
        EXPECT_TRUE(flag);
    for (bool flag : {o.freeFall, o.drawShadow, o.castShadow, o.detachAfterSpawn})
        EXPECT_FALSE(flag);
    EXPECT_EQ(o.parentFolderUID, -1);
    EXPECT_EQ(o.damage, (std::vector<std::int32_t>{0, 0}));
    for (std::int32_t enabled : o.keyListEnabled)
        EXPECT_EQ(enabled, 1);
    // Only the last of the four editor flags starts set.
    EXPECT_EQ(o.editorFlags, (std::array<bool, 4>{false, false, false, true}));
    EXPECT_EQ(o.frameReference, 0);
    EXPECT_TRUE(o.name.empty());
    EXPECT_TRUE(o.positionKeys.empty());
}

// Draws replay the generator's words: a spread takes one word, none takes
// nothing.
TEST(ParticleEffectModel, DrawsTakeAWordOnlyForASpread)
{
    math::CGFSRRand random;
    random.Seed(1234);
    // The reference takes its words by hand and must be advanced once for every word a draw is
    // expected to use; one word too many or too few shifts every later comparison.
    math::CGFSRRand reference;
    reference.Seed(1234);

    // A float range of 0 gives the value and leaves the generator alone.
    EXPECT_EQ(FloatRange(2.5f, 0.0f).Draw(random), 2.5f);
    EXPECT_EQ(IntRange(7, 0).Draw(random), 7);
    // A negative range counts as no spread: the value comes back unchanged and no word is used.
    EXPECT_EQ(IntRange(7, -3).Draw(random), 7);
    // Range 1 adds 0 - 0 but spends a word.
    EXPECT_EQ(IntRange(7, 1).Draw(random), 7);
    reference.Next();
    // Range 3: value + (w mod 3) - 1.
    for (int i = 0; i < 50; ++i) {
        const std::uint32_t word = reference.Next();
        const int drawn = IntRange(10, 3).Draw(random);
        // The remainder is 0, 1 or 2, so the draws are 9, 10 or 11, evenly placed around the
        // value.
        EXPECT_EQ(drawn, 10 + static_cast<int>(word % 3u) - 1);
    }
    // Range 4: value - 2 .. value + 1.
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const std::uint32_t word = reference.Next();
        const int drawn = IntRange(10, 4).Draw(random);
        // An even range is lopsided: 10 + (0..3) - 2 reaches 8 but stops at 11.
        EXPECT_EQ(drawn, 10 + static_cast<int>(word % 4u) - 2);
        seen.insert(drawn);
    }
    // All four values have to turn up in the 200 draws, which shows that both ends of the span are
    // reached.
    EXPECT_EQ(seen, (std::set<int>{8, 9, 10, 11}));
    // A float spread: value + (u - 0.5) * range, u = w / (2^32 - 1).
    const std::uint32_t word = reference.Next();
    const float u = static_cast<float>(static_cast<double>(word) / 4294967295.0);
    // With u from 0 to 1 the result lies between 0 and 2. The comparison is approximate because
    // the order of float rounding may differ.
    EXPECT_NEAR(FloatRange(1.0f, 2.0f).Draw(random), 1.0f + (u - 0.5f) * 2.0f, 1e-6f);
    // Both generators stand at the same word.
    EXPECT_EQ(random.Next(), reference.Next());
}

TEST(ParticleEffectModel, IntDrawsWrapAtTheIntLimits)
{
    math::CGFSRRand random;
    random.Seed(5);
    math::CGFSRRand reference;
    reference.Seed(5);
    // INT_MAX + (w mod INT_MAX) - INT_MAX / 2, taken modulo 2^32.
    const std::uint32_t expected = static_cast<std::uint32_t>(INT_MAX) +
                                   reference.Next() % static_cast<std::uint32_t>(INT_MAX) -
                                   static_cast<std::uint32_t>(INT_MAX / 2);
    EXPECT_EQ(IntRange(INT_MAX, INT_MAX).Draw(random), static_cast<std::int32_t>(expected));
}

TEST(ParticleEffectModel, FrameRanges)
{
    struct SCase {
        const char* what;
        std::vector<int> keyFrames;
        int count;
        IntRange life;
        int first;
        int last;
    };
    // The longest life is life + range / 2, with the division cut towards zero. Life 30 with range
    // 10 gives 35 from frame 0; with range -7 it gives 30 - 3 = 27, so a last key of 20 ends at
    // 47. With count 1 the life runs from the first key instead: 10 + 5 = 15 is before the last
    // key, so 20 stands, while 10 + 30 gives 40.
    const SCase cases[] = {
        {"no keys, count 2, life 30 range 10", {}, 2, {30, 10}, 0, 35},
        {"count 1 takes the later of last key and first + life", {10, 20}, 1, {5, 0}, 10, 20},
        {"count 1 with a long life", {10, 20}, 1, {30, 0}, 10, 40},
        {"count 0 ignores the life", {10, 20}, 0, {30, 0}, 10, 20},
        {"count 3 adds the life to the last key", {10, 20}, 3, {30, -7}, 10, 47},
        {"a life past the int limit wraps", {0, INT_MAX}, 2, {1, 0}, 0, INT_MIN},
    };
    for (const SCase& c : cases) {
        CParticleEffectObject o;
        for (int frame : c.keyFrames) {
            sealengine::SPositionKey key;
            key.frame = frame;
            o.positionKeys.push_back(key);
        }
        o.count = c.count;
        o.life = c.life;
        // The position list's switch takes no part.
        o.keyListEnabled[sealengine::kListPosition] = 0;
        // No case expects -1, so an output left unwritten fails the comparison.
        int first = -1;
        int last = -1;
        o.GetFrameRange(first, last);
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
    }
}

TEST(ParticleEffectModel, EffectFrameRangeAndLoopFrames)
{
    CParticleEffect effect("e", "e.3de");
    int first = -1;
    int last = -1;
    effect.GetFrameRange(first, last);
    // An effect without objects reports 0 to 0 and still writes both outputs.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);

    ASSERT_TRUE(effect.InsertNewObject(0));
    ASSERT_TRUE(effect.InsertNewObject(1));
    effect.GetObject(0)->positionKeys = {{5, 1}, {15, 1}};
    effect.GetObject(1)->positionKeys = {{-3, 1}};
    effect.GetObject(1)->life = IntRange(40, 0);
    // Object 0 spans 5 to 15. Object 1 has a single key at -3 and a life of 40, so it spans -3 to
    // 37, and the joined range takes the smallest first and the largest last frame.
    effect.GetFrameRange(first, last);
    EXPECT_EQ(first, -3);
    EXPECT_EQ(last, 37);

    int start = 0;
    int end = 0;
    EXPECT_FALSE(effect.GetLoopFrames(start, end));
    effect.SetLoopStartFrame(10);
    // A loop needs both ends. With only the start set the call fails and writes -1 to both
    // outputs, so the start of 10 does not leak out.
    EXPECT_FALSE(effect.GetLoopFrames(start, end));
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
    effect.SetLoopEndFrame(20);
    EXPECT_TRUE(effect.GetLoopFrames(start, end));
    EXPECT_EQ(start, 10);
    EXPECT_EQ(end, 20);
}

TEST(ParticleEffectModel, LookUps)
{
    CParticleEffect effect("e", "e.3de");
    EXPECT_EQ(effect.FindObjectIndexByName(""), -1);
    EXPECT_EQ(effect.NextUID(), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(effect.InsertNewObject(i));
    effect.GetObject(1)->uid = 9;
    effect.GetObject(2)->name = "Fire";
    // Three objects make 0 to 2 the valid indices; one step outside on either side gives null.
    EXPECT_EQ(effect.GetObject(3), nullptr);
    EXPECT_EQ(effect.GetObject(-1), nullptr);
    EXPECT_EQ(effect.IndexOfUID(9), 1);
    EXPECT_EQ(effect.FindObjectByUID(9), effect.GetObject(1));
    EXPECT_EQ(effect.IndexOfUID(4), -1);
    EXPECT_EQ(effect.FindObjectIndexByName("Fire"), 2);
    // A name has to match in full and in case, so neither "fire" nor "Fir" finds "Fire".
    EXPECT_EQ(effect.FindObjectIndexByName("fire"), -1);
    EXPECT_EQ(effect.FindObjectIndexByName("Fir"), -1);
    // The next UID is one above the largest held, 9 + 1, even though smaller ones are free.
    EXPECT_EQ(effect.NextUID(), 10);
    // Past the largest int the next UID is the smallest free one.
    effect.GetObject(0)->uid = INT_MAX;
    // The UIDs held are now INT_MAX, 9 and 0. Nothing fits above INT_MAX, and 0 is taken, so the
    // answer is 1.
    effect.GetObject(2)->uid = 0;
    EXPECT_EQ(effect.NextUID(), 1);
}

} // namespace
