// Every transition type number makes its effect with its settings, and each
// effect draws its two buffers through the transition object.

#include "graphics/viewtrans/DXTransition.h"
#include "graphics/viewtrans/DXTransitionBlindLR.h"
#include "graphics/viewtrans/DXTransitionBlindTB.h"
#include "graphics/viewtrans/DXTransitionBlindTBLR.h"
#include "graphics/viewtrans/DXTransitionCrossFade.h"
#include "graphics/viewtrans/DXTransitionCrossFadeLR.h"
#include "graphics/viewtrans/DXTransitionCrossFadeTB.h"
#include "graphics/viewtrans/DXTransitionCrossFadeUneuneY.h"
#include "graphics/viewtrans/DXTransitionRotateZ.h"
#include "graphics/viewtrans/DXTransitionStretchLR.h"
#include "graphics/viewtrans/DXTransitionZoomInCrossFade.h"
#include "graphics/viewtrans/DXTransitionPolyExplosion.h"
#include "graphics/viewtrans/DXTransitionRotate.h"
#include "graphics/viewtrans/DXTransitionZoomStar.h"
#include "graphics/viewtrans/TransitionTable.h"
#include "tests/graphics/EngineFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace viewtrans;

// What type `type` must make: a description of its class and settings
// (empty when refused) and the vertex counts of its two draws at 64 x 48.
struct SExpected {
    // The wording Describe gives for the effect, which the tests compare as a whole string.
    std::string effect;
    // First and second draw, in that order. It stays {0, 0} for the effects drawn through the
    // model pass, and the draw test skips a type by that value.
    std::pair<int, int> draws;
};

// Holds the table by hand, apart from MakeTransitionEffect, so that a change to either one shows
// up as a mismatch. The flags are written as 1 or 0 in the same words and order as in Describe. It
// has an answer for numbers outside 1 to 60 too, so callers must keep to that range.
SExpected Expected(int type)
{
    const auto flag = [](bool b) { return b ? std::string("1") : std::string("0"); };
    switch (type) {
    case 7: return {"blinds down", {4, 96}};
    case 8: return {"blinds across", {4, 96}};
    case 9: return {"blinds both", {4, 192}};
    case 12: case 13: return {"wipe down from top " + flag(type == 12), {4, 6}};
    // The even types grow, and 16 and 17 have six points. Type 15, for example, gives "star grow 0
    // six 0" with 12 vertices in its second draw, and type 16 gives "star grow 1 six 1" with 6.
    case 14: case 15: case 16: case 17:
        return {"star grow " + flag(type % 2 == 0) + " six " + flag(type >= 16), {4, type >= 16 ? 6 : 12}};
    // Two settings in four numbers: 20 and 22 shrink the old picture, 20 and 21 turn
    // counter-clockwise. Type 22 therefore reads "spin shrink 1 ccw 0".
    case 20: case 21: case 22: case 23:
        return {"spin shrink " + flag(type % 2 == 0) + " ccw " + flag(type <= 21), {4, 4}};
    case 25: return {"card flip about x 0 reversed 0", {}};
    case 26: return {"card flip about x 0 reversed 1", {}};
    // About X the lower number is the reversed one, the other way round from 25 and 26.
    case 28: return {"card flip about x 1 reversed 1", {}};
    case 29: return {"card flip about x 1 reversed 0", {}};
    case 34: return {"explosion", {}};
    // The one number inside 1 to 60 that is refused: no effect is made, and Begin must return
    // false.
    case 53: return {"", {}};
    // The vertex count grows with the view's height: 18 for each of its 48 rows, 864 in either
    // draw. Another height in the fixture's Prepare call would need another factor here.
    case 39: return {"wave 0.5 scroll 1", {18 * 48, 18 * 48}};
    case 54: return {"wave 0.25 scroll 1", {18 * 48, 18 * 48}};
    case 55: return {"wave 0.125 scroll 1", {18 * 48, 18 * 48}};
    case 56: return {"wave 0.0625 scroll 1", {18 * 48, 18 * 48}};
    case 57: return {"wave 0.5 scroll 0", {18 * 48, 18 * 48}};
    case 58: return {"wave 0.25 scroll 0", {18 * 48, 18 * 48}};
    case 59: return {"wave 0.125 scroll 0", {18 * 48, 18 * 48}};
    case 60: return {"wave 0.0625 scroll 0", {18 * 48, 18 * 48}};
    case 43: case 44: return {"stretch from right " + flag(type == 44), {4, 4}};
    case 45: case 46: return {"wipe across from left " + flag(type == 45), {4, 6}};
    case 48: return {"zoom out fade", {4, 4}};
    // Every number without a case of its own must be a plain cross-fade, so a type given a new
    // effect fails the table test until it gets a case here.
    default: return {"cross-fade", {4, 4}};
    }
}

// Tells the class by trying one cast after another, and the first that succeeds names the effect.
// A class derived from another one in this chain therefore has to be tried before its base. The
// effect stays the caller's.
std::string Describe(CDXTransitionType* effect)
{
    const auto flag = [](bool b) { return b ? std::string("1") : std::string("0"); };
    if (!effect)
        return "";
    if (dynamic_cast<CDXTransitionBlindTB*>(effect))
        return "blinds down";
    if (dynamic_cast<CDXTransitionBlindLR*>(effect))
        return "blinds across";
    if (dynamic_cast<CDXTransitionBlindTBLR*>(effect))
        return "blinds both";
    if (auto* e = dynamic_cast<CDXTransitionCrossFadeTB*>(effect))
        return "wipe down from top " + flag(e->IsFromTop());
    if (auto* e = dynamic_cast<CDXTransitionCrossFadeLR*>(effect))
        return "wipe across from left " + flag(e->IsFromLeft());
    if (auto* e = dynamic_cast<CDXTransitionZoomStar*>(effect))
        return "star grow " + flag(e->Grows()) + " six " + flag(e->HasSixPoints());
    if (auto* e = dynamic_cast<CDXTransitionRotateZ*>(effect))
        return "spin shrink " + flag(e->ShrinksOld()) + " ccw " + flag(e->IsCounterClockwise());
    if (auto* e = dynamic_cast<CDXTransitionCrossFadeUneuneY*>(effect)) {
        // to_string writes six decimals, so 0.0625 comes out as "0.062500"; cutting the trailing
        // zeros leaves "0.0625", as Expected spells it.
        std::string amplitude = std::to_string(e->GetAmplitude());
        amplitude.erase(amplitude.find_last_not_of('0') + 1);
        return "wave " + amplitude + " scroll " + flag(e->Scrolls());
    }
    if (auto* e = dynamic_cast<CDXTransitionStretchLR*>(effect))
        return "stretch from right " + flag(e->IsFromRight());
    if (dynamic_cast<CDXTransitionZoomInCrossFade*>(effect))
        return "zoom out fade";
    if (dynamic_cast<CDXTransitionCrossFade*>(effect))
        return "cross-fade";
    if (auto* e = dynamic_cast<CDXTransitionRotate*>(effect))
        return "card flip about x " + flag(e->IsAboutX()) + " reversed " + flag(e->IsReversed());
    if (dynamic_cast<CDXTransitionPolyExplosion*>(effect))
        return "explosion";
    // Matches no entry of Expected, so a class missing from the chain fails the test instead of
    // slipping through.
    return "unknown";
}

TEST(TransitionTable, EveryTypeMakesItsEffectWithItsSettings)
{
    // The temporary effect lives until the whole expression ends, which is long enough for
    // Describe to look at it through the raw pointer.
    for (int type = 1; type <= 60; ++type)
        EXPECT_EQ(Describe(MakeTransitionEffect(type).get()), Expected(type).effect) << "type " << type;
    // Both neighbours of the range, a negative and a far number must give null, not the cross-fade
    // that the default case of Expected would name.
    for (int type : {0, -1, 61, 1000})
        EXPECT_EQ(MakeTransitionEffect(type), nullptr) << "type " << type;
}

// Runs a transition on the recording engine of the base fixture. The base is set up first because
// Prepare needs m_engine, and the transition is released before the base is taken down.
class TransitionEffectsTest : public graphtest::FakeEngineTest {
protected:
    void SetUp() override
    {
        graphtest::FakeEngineTest::SetUp();
        m_transition = static_cast<CDXTransition*>(CreateViewTransition());
        // The vertex counts in Expected hold for this size.
        ASSERT_TRUE(m_transition->Prepare(m_engine, 64, 48, 0));
    }
    void TearDown() override
    {
        m_transition->Release();
        graphtest::FakeEngineTest::TearDown();
    }

    CDXTransition* m_transition = nullptr;
};

TEST_F(TransitionEffectsTest, EveryEffectDrawsItsTwoBuffersWhole)
{
    for (int type = 1; type <= 60; ++type) {
        const SExpected expected = Expected(type);
        // Has to come before the check on draws: a refused type has {0, 0} there as well and would
        // be skipped without Begin being tried.
        if (expected.effect.empty()) {
            EXPECT_FALSE(m_transition->Begin(type)) << "type " << type;
            EXPECT_FALSE(m_transition->IsRunning());
            continue;
        }
        // The 3-D effects draw through the model pass; their own tests
        // check them on the GL device.
        if (expected.draws == std::pair<int, int>{})
            continue;
        ASSERT_TRUE(m_transition->Begin(type)) << "type " << type;
        // Start, middle and end must give the same vertex counts, since progress may change what
        // is drawn but not how much of the buffers.
        for (float progress : {0.0f, 0.5f, 1.0f}) {
            m_transition->SetProgress(progress);
            // Drops the draws of the step before, so that exactly two are expected in the record.
            m_record.draws.clear();
            ASSERT_TRUE(m_transition->Draw(m_engine)) << "type " << type;
            // The first step draws over the cleared back buffer, the second
            // over it; a strip or a list, each from vertex 0 with all of its
            // buffer.
            const std::pair<int, int> counts{m_record.draws.size() == 2 ? m_record.draws[0].first : -1,
                                             m_record.draws.size() == 2 ? m_record.draws[1].first : -1};
            // Any number of draws other than two turns both counts into -1, which equals no
            // expected pair and keeps the test from reading past the record.
            EXPECT_EQ(counts, expected.draws) << "type " << type;
        }
        EXPECT_TRUE(m_transition->End()) << "type " << type;
    }
}

TEST_F(TransitionEffectsTest, AnEffectThatCannotMakeItsBuffersLeavesNothingRunning)
{
    // A view of height 0 has no rows for the wave and no picture for the
    // others: every effect refuses it.
    for (int type : {7, 12, 14, 20, 43, 45, 48, 57}) {
        // Made straight from the table, without a transition object, so that the result of Init
        // itself is seen.
        std::unique_ptr<CDXTransitionType> effect = MakeTransitionEffect(type);
        ASSERT_NE(effect, nullptr);
        EXPECT_FALSE(effect->Init(m_engine, 64, 0)) << "type " << type;
        // The same effect, after its failed Init, must also refuse a missing engine at a good
        // size.
        EXPECT_FALSE(effect->Init(nullptr, 64, 48)) << "type " << type;
    }
}

} // namespace
