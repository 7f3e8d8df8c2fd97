/*
 * Checks how a draw state records a part's chain of transform steps and follows another state.
 * CaptureFromChain takes the steps innermost first, stores them root first with the values the
 * link flags leave out made neutral, and builds the blender's transform from the result.
 * InheritFrom then overwrites the values whose link is 1 with those of another state, matching the
 * steps from the innermost end. A link of 0 drops a value at capture, while the other numbers
 * tried, 2 and 5, keep it as captured.
 */
#include "parts/core/PartsDrawState.h"
#include "parts/core/Projection.h"

#include <gtest/gtest.h>

namespace {

using partsengine::CPartsDrawState;
using partsengine::SPartsLinkFlags;
using partsengine::SPartsTransformStep;

// The origin is 3 in every step, and the callers mostly pass turns, scales and flips that are not
// neutral, so a value that should have been dropped shows up.
SPartsTransformStep Step(float x, float y, float rotationZ, float scale, bool flip)
{
    SPartsTransformStep step;
    step.x = x;
    step.y = y;
    step.originX = 3;
    step.rotationZ = rotationZ;
    step.scaleX = scale;
    step.scaleY = scale;
    step.horizontalFlip = flip;
    return step;
}

TEST(PartsDrawState, ACapturedChainKeepsOnlyTheLinkedValuesRootFirst)
{
    partsengine::CPartsModelBlender blender;
    blender.alpha = 100;
    blender.addColor = {1, 2, 3};
    SPartsLinkFlags links;
    links.position = 1;
    links.alpha = 1;
    CPartsDrawState state;
    // Collected innermost first: an animation key, then its part.
    state.CaptureFromChain({Step(5, 6, 30.0f, 2.0f, true), Step(100, 200, 45.0f, 3.0f, true)}, blender, links);
    ASSERT_EQ(state.GetSteps().size(), 2u);
    const SPartsTransformStep& root = state.GetSteps()[0];
    EXPECT_EQ(root.x, 100);
    EXPECT_EQ(root.y, 200);
    // The origin 3, turn 45, scale 3 and flip of this step have no link, so each falls back to its
    // neutral value.
    EXPECT_EQ(root.originX, 0);
    EXPECT_EQ(root.rotationZ, 0.0f);
    EXPECT_EQ(root.scaleX, 1.0f);
    EXPECT_FALSE(root.horizontalFlip);
    EXPECT_EQ(state.GetSteps()[1].x, 5);
    EXPECT_EQ(state.GetBlender().alpha, 100);
    // The colour went in as {1, 2, 3} without a link; black adds nothing.
    EXPECT_EQ(state.GetBlender().addColor, (partsengine::SPartsColor{0, 0, 0}));

    // The transform is the kept steps applied root first: two moves.
    partsengine::SPartsTransform expected;
    const partsengine::CProjection& projection = partsengine::GetDefaultProjection();
    expected.ApplyStep(100, 200, projection, 1, 1, 0, 0, 0, 0, 0, false, false);
    expected.ApplyStep(5, 6, projection, 1, 1, 0, 0, 0, 0, 0, false, false);
    // The elements are compared exactly, which holds because both sides take the same steps in the
    // same order with the default projection.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(state.GetBlender().transform.matrix.m[i], expected.matrix.m[i]) << i;

    state.Reset();
    EXPECT_TRUE(state.GetSteps().empty());
    EXPECT_EQ(state.GetBlender().alpha, 255);
}

TEST(PartsDrawState, InheritingPadsTheChainAndCopiesTheInnermostLinkedSteps)
{
    SPartsLinkFlags all;
    all.position = all.origin = all.alpha = all.rotation = all.scale = 1;
    all.addColor = all.multiplyColor = all.drawFilter = all.horizontalFlip = all.verticalFlip = 1;
    partsengine::CPartsModelBlender blender;
    blender.alpha = 50;
    CPartsDrawState other;
    other.CaptureFromChain({Step(7, 8, 10.0f, 2.0f, true), Step(1, 2, 0.0f, 1.0f, false)}, blender, all);
    CPartsDrawState own;
    // This chain has one step against the other's two, which forces the padding.
    own.CaptureFromChain({Step(9, 9, 0.0f, 1.0f, false)}, partsengine::CPartsModelBlender(), all);

    SPartsLinkFlags rotationOnly;
    rotationOnly.rotation = 1;
    rotationOnly.alpha = 1;
    own.InheritFrom(other, rotationOnly);
    ASSERT_EQ(own.GetSteps().size(), 2u);
    // Padded at the front with a neutral step; the innermost steps line up.
    EXPECT_EQ(own.GetSteps()[0].x, 0);
    EXPECT_EQ(own.GetSteps()[0].rotationZ, 0.0f);
    // The innermost step keeps its own x of 9 and scale of 1 and takes just the turn of 10 from
    // the other state's innermost step, whose x is 7 and scale 2.
    EXPECT_EQ(own.GetSteps()[1].x, 9);
    EXPECT_EQ(own.GetSteps()[1].rotationZ, 10.0f);
    EXPECT_EQ(own.GetSteps()[1].scaleX, 1.0f);
    EXPECT_EQ(own.GetBlender().alpha, 50);
    // The inherited turn has to reach the transform as well, not only the list of steps.
    EXPECT_TRUE(own.GetBlender().transform.rotated);
}

TEST(PartsDrawState, AValueOfAnyOtherLinkIsKeptAsCapturedAndNeverFollowed)
{
    SPartsLinkFlags kept;
    kept.position = 2;
    kept.rotation = 5;
    kept.alpha = 2;
    partsengine::CPartsModelBlender blender;
    blender.alpha = 90;
    CPartsDrawState birth;
    // A part between pixels keeps its fraction.
    birth.CaptureFromChain({Step(1.5f, 2.25f, 30.0f, 2.0f, true), Step(10.25f, 20.5f, 0.0f, 1.0f, false)}, blender,
                           kept);
    ASSERT_EQ(birth.GetSteps().size(), 2u);
    EXPECT_EQ(birth.GetSteps()[0].x, 10.25f);
    EXPECT_EQ(birth.GetSteps()[0].y, 20.5f);
    EXPECT_EQ(birth.GetSteps()[1].rotationZ, 30.0f);
    EXPECT_EQ(birth.GetSteps()[1].scaleX, 1.0f) << "scale is not linked";
    EXPECT_FALSE(birth.GetSteps()[1].horizontalFlip);
    EXPECT_EQ(birth.GetBlender().alpha, 90);

    partsengine::CPartsModelBlender later;
    later.alpha = 10;
    CPartsDrawState now;
    // The root step is the same as at birth, so whatever was wrongly followed shows in the inner
    // step or in the alpha.
    now.CaptureFromChain({Step(7, 8, 60.0f, 1.0f, false), Step(10.25f, 20.5f, 0.0f, 1.0f, false)}, later, kept);
    // The copy leaves birth as captured for the matrix check at the end.
    CPartsDrawState followed = birth;
    followed.InheritFrom(now, kept);
    EXPECT_EQ(followed.GetSteps()[1].x, 1.5f);
    EXPECT_EQ(followed.GetSteps()[1].rotationZ, 30.0f);
    EXPECT_EQ(followed.GetBlender().alpha, 90);

    // The transform places the origin at the fractional sum.
    partsengine::SPartsTransform expected;
    const partsengine::CProjection& projection = partsengine::GetDefaultProjection();
    expected.ApplyStep(10.25f, 20.5f, projection, 1, 1, 0, 0, 0, 0, 0, false, false);
    // The captured step had scale 2, origin 3 and a flip, but none of these is linked, so the
    // expected step has scale 1, origin 0 and no flip. The moves add up to (11.75, 22.75).
    expected.ApplyStep(1.5f, 2.25f, projection, 1, 1, 0, 0, 30, 0, 0, false, false);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(birth.GetBlender().transform.matrix.m[i], expected.matrix.m[i]) << i;
}

} // namespace
