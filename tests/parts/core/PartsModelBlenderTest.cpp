/*
 * Checks how a blender gathers the drawing state of a part: values enter through ApplyModel, a
 * parent's state through BlendParent, and the result is read back from the blender's own fields.
 * The later tests feed such blenders to the hit test and to the input order keys, which turn the
 * transform into screen places. Blenders without their own camera use one default projection
 * shared by the whole program, so tests that depend on its size set it before blending and set it
 * to 0 by 0 at the end. Surfaces and clippers here are counting stubs, which makes ownership
 * visible as plain reference counts.
 */
#include "foundation/common/RefCounter.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"
#include "parts/core/ZSortData.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using partsengine::CPartsModelBlender;
using partsengine::SPartsModelValues;

// A surface that only counts; no pixels.
class CCountedSurface : public common::NotifyRefCounter<ISurface> {
public:
    std::uint8_t* GetPixelAddress(int, int) override { return nullptr; }
    std::uint8_t* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return 0; }
    int GetAlphaPitch() override { return 0; }
    bool HasColor() override { return true; }
    bool HasAlpha() override { return true; }

protected:
    // Does nothing at any count: the tests keep these objects on the stack, so their lifetime ends
    // with the scope and not with the last reference.
    void OnReferenceCountChanged(int) override {}
};

// Hands out whatever surface the test has set and offers no sprite, so a blender can take its clip
// shape from the surface alone.
class CClipperPart : public common::NotifyRefCounter<partsengine::IAlphaClipperPart> {
public:
    ISurface* GetAlphaClipperSurface() override { return surface; }
    ririduri::CSprite* GetAlphaClipperSprite() override { return nullptr; }
    // Borrowed: no reference is taken here, so references on the surface beyond its first come
    // from the blenders. It must be set before the clipper is applied.
    ISurface* surface = nullptr;

protected:
    void OnReferenceCountChanged(int) override {}
};

// A fresh blender with one part at (x, y) folded in.
CPartsModelBlender BlenderAt(float x, float y)
{
    CPartsModelBlender blender;
    SPartsModelValues values;
    values.x = x;
    values.y = y;
    blender.ApplyModel(values);
    return blender;
}

TEST(PartsModelBlender, ColoursAndAlphaMultiplyDownTheTreeAsTheScreenDoes)
{
    CPartsModelBlender parent;
    parent.alpha = 128;
    parent.multiplyColor = {255, 128, 0};
    parent.addColor = {200, -10, 5};
    CPartsModelBlender child;
    child.alpha = 128;
    child.multiplyColor = {255, 255, 255};
    child.addColor = {100, 20, 5};
    child.BlendParent(parent);
    EXPECT_EQ(child.alpha, 64);  // int(16384 / 255), truncated
    EXPECT_EQ(child.multiplyColor, (partsengine::SPartsColor{255, 128, 0}));  // 255 x 255 stays 255
    EXPECT_EQ(child.addColor, (partsengine::SPartsColor{300, 10, 10}));  // not clamped

    // The same product reached through ApplyModel. The blender's multiply colour starts at 255 per
    // channel, so 1 and 254 must come back unchanged: 255 x 1 / 255 is 1, with no loss from
    // rounding.
    CPartsModelBlender blender;
    blender.alpha = 128;
    SPartsModelValues values;
    values.alpha = 128;
    values.multiplyColor = {255, 1, 254};
    blender.ApplyModel(values);
    EXPECT_EQ(blender.alpha, 64);
    EXPECT_EQ(blender.multiplyColor, (partsengine::SPartsColor{255, 1, 254}));
    // Values read unclamped from EX text do not overflow.
    EXPECT_EQ(partsengine::MultiplyColorChannel(INT_MAX, INT_MAX), INT_MAX);
}

TEST(PartsModelBlender, FiltersAndVisibilityFollowTheirOwnRules)
{
    // Each property has a parent's value, the child's own value and the expected result, in that
    // order.
    struct SCase {
        int parentFilter, ownFilter, filter;
        int parentFiltering, ownFiltering, filtering;
        int parentAddressing, ownAddressing, addressing;
    };
    // In these rows a parent's draw filter wins unless it is 0: 4 over 3 gives 4, 0 over 3 gives
    // 3. A parent's filtering wins when it is 0 and otherwise leaves the child's, so 1 over 2
    // gives 2. A parent's addressing wins when it is 1, while 0 and 2 leave the child's.
    const SCase cases[] = {
        {0, 3, 3, 1, 2, 2, 0, 2, 2},
        {4, 3, 4, 0, 2, 0, 1, 0, 1},
        {4, 0, 4, 5, 0, 0, 2, 0, 0},
    };
    for (const SCase& c : cases) {
        CPartsModelBlender parent;
        parent.drawFilter = c.parentFilter;
        parent.textureFiltering = c.parentFiltering;
        parent.textureAddressing = c.parentAddressing;
        // Hiding a parent hides the child, although the child itself was never set to hidden.
        parent.shown = false;
        parent.originMode = 7;
        CPartsModelBlender child;
        child.drawFilter = c.ownFilter;
        child.textureFiltering = c.ownFiltering;
        child.textureAddressing = c.ownAddressing;
        child.BlendParent(parent);
        EXPECT_EQ(child.drawFilter, c.filter);
        EXPECT_EQ(child.textureFiltering, c.filtering);
        EXPECT_EQ(child.textureAddressing, c.addressing);
        EXPECT_FALSE(child.shown);
        EXPECT_EQ(child.originMode, 7);

        // A part's own values fold in the same way, the part standing above.
        CPartsModelBlender blender;
        blender.drawFilter = c.ownFilter;
        blender.textureFiltering = c.ownFiltering;
        blender.textureAddressing = c.ownAddressing;
        SPartsModelValues values;
        values.drawFilter = c.parentFilter;
        values.textureFiltering = c.parentFiltering;
        values.textureAddressing = c.parentAddressing;
        // The origin mode follows no such choice: the value folded in last replaces the one
        // before, here as well as from a parent.
        values.originMode = 9;
        blender.ApplyModel(values);
        EXPECT_EQ(blender.drawFilter, c.filter);
        EXPECT_EQ(blender.textureFiltering, c.filtering);
        EXPECT_EQ(blender.textureAddressing, c.addressing);
        EXPECT_EQ(blender.originMode, 9);
    }
}

TEST(PartsModelBlender, ClipsIntersectAndDisjointOnesLeaveNothing)
{
    CPartsModelBlender blender;
    // The first clip on a fresh blender is taken as it is; there is no earlier rectangle to cut it
    // with.
    blender.IntersectClip({10, 10, 100, 50});
    EXPECT_TRUE(blender.clipEnabled);
    EXPECT_EQ(blender.clip, (partsengine::SPartsRect{10, 10, 100, 50}));
    // The first clip spans x 10 to 110 and y 10 to 60, this one x 50 to 250 and y 0 to 40. They
    // share x 50 to 110 and y 10 to 40, which is 60 by 30 at (50, 10).
    blender.IntersectClip({50, 0, 200, 40});
    EXPECT_EQ(blender.clip, (partsengine::SPartsRect{50, 10, 60, 30}));
    blender.IntersectClip({500, 500, 10, 10});
    EXPECT_LE(blender.clip.width, 0);
    EXPECT_LE(blender.clip.height, 0);
    // Edges far out do not overflow.
    CPartsModelBlender wide;
    // The right edge, INT_MAX - 1 + INT_MAX, does not fit an int. Cut with a clip ending at
    // INT_MAX, one column remains.
    wide.IntersectClip({INT_MAX - 1, 0, INT_MAX, 10});
    wide.IntersectClip({0, 0, INT_MAX, 10});
    EXPECT_EQ(wide.clip.width, 1);

    blender.ClearClipAndAlphaClipper();
    EXPECT_FALSE(blender.clipEnabled);
    EXPECT_EQ(blender.clip, partsengine::SPartsRect{});
}

TEST(PartsModelBlender, CopiesShareTheAlphaClipperAndTheCamera)
{
    CCountedSurface surface;
    CClipperPart clipper;
    clipper.surface = &surface;
    {
        // The inner scope destroys the blenders before the final counts are read, so both must be
        // back at 1 there.
        CPartsModelBlender blender;
        SPartsModelValues values;
        values.alphaClipper = &clipper;
        blender.ApplyModel(values);
        EXPECT_EQ(blender.GetAlphaClipper(), &clipper);
        EXPECT_EQ(blender.GetAlphaClipperSurface(), &surface);
        // One reference is the object's own from its creation, the other the blender's. The
        // blender holds the surface as well as the clipper, so both counts move together.
        EXPECT_EQ(clipper.GetReferenceCount(), 2);
        EXPECT_EQ(surface.GetReferenceCount(), 2);

        CPartsModelBlender copy = blender;
        EXPECT_EQ(clipper.GetReferenceCount(), 3);
        // A child without a clipper of its own takes its parent's.
        CPartsModelBlender child;
        child.BlendParent(copy);
        EXPECT_EQ(child.GetAlphaClipper(), &clipper);
        EXPECT_EQ(surface.GetReferenceCount(), 4);
        CPartsModelBlender moved = std::move(child);
        // A move hands the references over: the source ends up without a clipper and the count
        // stays at 4.
        EXPECT_EQ(child.GetAlphaClipper(), nullptr);
        EXPECT_EQ(clipper.GetReferenceCount(), 4);
        moved.ClearClipAndAlphaClipper();
        // What remains is the object's own reference and those of blender and copy.
        EXPECT_EQ(clipper.GetReferenceCount(), 3);

        // The camera: an equal one keeps the holder the copies share.
        blender.SetProjection(partsengine::CProjection(640, 480, 30.0f));
        const auto holder = blender.GetProjectionHolder();
        copy = blender;
        // Floats near 30 lie about 2e-6 apart, so adding 1e-8 rounds back to exactly 30 and the
        // camera is equal to the shared one.
        copy.SetProjection(partsengine::CProjection(640, 480, 30.0f + 1e-8f));
        EXPECT_EQ(copy.GetProjectionHolder(), holder);
        EXPECT_EQ(blender.GetProjectionHolder(), holder);
        // A different camera must give this copy a holder of its own. Writing into the shared one
        // would also change blender, which has to stay at 30.
        copy.SetProjection(partsengine::CProjection(640, 480, 45.0f));
        EXPECT_NE(copy.GetProjectionHolder(), holder);
        EXPECT_EQ(copy.GetProjection().GetFieldOfView(), 45.0f);
        EXPECT_EQ(blender.GetProjection().GetFieldOfView(), 30.0f);
    }
    EXPECT_EQ(clipper.GetReferenceCount(), 1);
    EXPECT_EQ(surface.GetReferenceCount(), 1);
    // Without a camera of its own a blender uses the engine's.
    EXPECT_EQ(&CPartsModelBlender().GetProjection(), &partsengine::GetDefaultProjection());
}

TEST(PartsModelBlender, HitsFollowTheOriginModeAndTheDiagonalIsInside)
{
    partsengine::SetDefaultProjection(800, 600);
    CPartsModelBlender blender = BlenderAt(100.0f, 50.0f);
    // A rectangle without width or height contains nothing, not even its own corner.
    EXPECT_FALSE(partsengine::IsPointInPartRect(100.0f, 50.0f, blender, 0, 10));
    EXPECT_FALSE(partsengine::IsPointInPartRect(100.0f, 50.0f, blender, 10, 0));
    // In the default mode the place is the top left corner: x 100 to 140 and y 50 to 70, with both
    // far edges inside. The line from (100, 70) to (140, 50) passes through (110, 65), and a point
    // on it must not fall between two halves.
    EXPECT_TRUE(partsengine::IsPointInPartRect(100.0f, 50.0f, blender, 40, 20));
    EXPECT_TRUE(partsengine::IsPointInPartRect(110.0f, 65.0f, blender, 40, 20));  // on the diagonal
    EXPECT_TRUE(partsengine::IsPointInPartRect(140.0f, 70.0f, blender, 40, 20));
    EXPECT_FALSE(partsengine::IsPointInPartRect(141.0f, 60.0f, blender, 40, 20));
    EXPECT_FALSE(partsengine::IsPointInPartRect(99.0f, 60.0f, blender, 40, 20));

    // Centred (mode 5), the rectangle reaches half its size each way.
    blender.originMode = 5;
    // The rectangle now spans x 80 to 120 and y 40 to 60.
    EXPECT_TRUE(partsengine::IsPointInPartRect(81.0f, 41.0f, blender, 40, 20));
    EXPECT_FALSE(partsengine::IsPointInPartRect(121.0f, 50.0f, blender, 40, 20));
    // Bottom right (mode 9).
    blender.originMode = 9;
    // The rectangle now ends at the part's place: x 60 to 100 and y 30 to 50.
    EXPECT_TRUE(partsengine::IsPointInPartRect(61.0f, 31.0f, blender, 40, 20));
    EXPECT_FALSE(partsengine::IsPointInPartRect(101.0f, 51.0f, blender, 40, 20));
    partsengine::SetDefaultProjection(0, 0);
}

TEST(PartsModelBlender, LinkedValuesAreKeptOrCopied)
{
    CPartsModelBlender blender;
    blender.alpha = 10;
    blender.addColor = {1, 2, 3};
    blender.multiplyColor = {4, 5, 6};
    blender.drawFilter = 2;
    partsengine::SPartsTransform moved;
    moved.matrix(3, 0) = 7.0f;
    CPartsModelBlender reset = blender;
    // The flags stand for alpha, add colour, multiply colour and draw filter. A true one keeps the
    // blender's value, a false one puts back the default, and the transform is replaced in either
    // case.
    reset.ResetUnlinked(moved, true, false, true, false);
    EXPECT_EQ(reset.alpha, 10);
    EXPECT_EQ(reset.addColor, (partsengine::SPartsColor{0, 0, 0}));
    EXPECT_EQ(reset.multiplyColor, (partsengine::SPartsColor{4, 5, 6}));
    EXPECT_EQ(reset.drawFilter, 0);
    EXPECT_EQ(reset.transform.matrix(3, 0), 7.0f);

    CPartsModelBlender copied;
    // Same flag order, but here true takes the value from the source. Alpha and multiply colour
    // are not linked and stay at the 255 of a fresh blender.
    copied.CopyLinked(blender, moved, false, true, false, true);
    EXPECT_EQ(copied.alpha, 255);
    EXPECT_EQ(copied.addColor, (partsengine::SPartsColor{1, 2, 3}));
    EXPECT_EQ(copied.multiplyColor, (partsengine::SPartsColor{255, 255, 255}));
    EXPECT_EQ(copied.drawFilter, 2);
}

TEST(PartsModelBlender, ScreenPlacesForTheInputOrderSaturate)
{
    partsengine::SetDefaultProjection(800, 600);
    const CPartsModelBlender blender = BlenderAt(120.7f, 33.2f);
    partsengine::CZSortData key;
    key.UpdateFrom(5, blender);
    EXPECT_EQ(key.GetAbsoluteZ(), 5);
    EXPECT_EQ(key.GetScreenX(), 120);
    EXPECT_EQ(key.GetScreenY(), 33);

    CPartsModelBlender far = blender;
    // Converting a float outside the int range, or a NaN, to int is undefined in C++, so the key
    // has to settle these itself: too large becomes INT_MAX and NaN becomes 0.
    far.transform.matrix(3, 0) = 1e30f;
    far.transform.matrix(3, 1) = std::numeric_limits<float>::quiet_NaN();
    key.UpdateFrom(0, far);
    EXPECT_EQ(key.GetScreenX(), INT_MAX);
    EXPECT_EQ(key.GetScreenY(), 0);

    // Z first, then y, then x.
    partsengine::CZSortData upper;
    upper.UpdateFrom(5, blender);
    partsengine::CZSortData lower;
    far.transform.matrix(3, 1) = 0.0f;
    // The x of this key is INT_MAX against 120, yet its z of 4 against 5 alone puts it first.
    lower.UpdateFrom(4, far);
    EXPECT_TRUE(partsengine::CZSortData::IsBefore(lower, upper));
    EXPECT_FALSE(partsengine::CZSortData::IsBefore(upper, lower));
    partsengine::SetDefaultProjection(0, 0);
}

// A key keeps its part's projected origin between frames; after every move,
// camera or window factor it holds what a fresh key would, also when the
// factor alone changes under a blender of the stamp it has seen.
TEST(PartsModelBlender, AKeptInputOrderKeyFollowsEveryMoveCameraAndFactor)
{
    struct SStep {
        float x, y;
        int viewWidth;
        float windowScale;
        // 0: none.
        std::uint64_t stamp;
    };
    // Neighbouring steps repeat a state or change the x, the y, the view width or the factor. The
    // three steps with stamp 7 share place and camera, and the last of them changes only the
    // factor, so a key that trusted the stamp alone would keep an outdated place.
    const SStep steps[] = {{120.7f, 33.2f, 800, 1.0f, 0}, {120.7f, 33.2f, 800, 1.0f, 0}, {300.2f, 33.2f, 800, 1.0f, 0},
                           {300.2f, 90.9f, 800, 1.0f, 0}, {300.2f, 90.9f, 640, 1.0f, 0}, {300.2f, 90.9f, 640, 2.0f, 0},
                           {120.7f, 33.2f, 800, 1.5f, 7}, {120.7f, 33.2f, 800, 1.5f, 7}, {120.7f, 33.2f, 800, 1.0f, 7},
                           {120.7f, 33.2f, 800, 2.0f, 0}};
    // Lives across all steps and so carries what it remembered, while the fresh key in the loop
    // has nothing to reuse.
    partsengine::CZSortData kept;
    for (const SStep& step : steps) {
        partsengine::SetDefaultProjection(step.viewWidth, 600);
        CPartsModelBlender blender = BlenderAt(step.x, step.y);
        blender.SetStamp(step.stamp);
        kept.UpdateFrom(3, blender, step.windowScale);
        partsengine::CZSortData fresh;
        fresh.UpdateFrom(3, blender, step.windowScale);
        EXPECT_EQ(kept.GetScreenX(), fresh.GetScreenX());
        EXPECT_EQ(kept.GetScreenY(), fresh.GetScreenY());
    }
    // The factor divides the place before truncation: 120.7 / 2 is 60.35 and 33.2 / 2 is 16.6.
    // This also rules out both keys being wrong in the same way.
    EXPECT_EQ(kept.GetScreenX(), 60);
    EXPECT_EQ(kept.GetScreenY(), 16);
    partsengine::SetDefaultProjection(0, 0);
}

TEST(PartsModelBlender, TheLowestOriginMovesAsFarAsItSays)
{
    partsengine::SetDefaultProjection(800, 600);
    // The move grows with the origin: the lowest int goes 2^31 times as far
    // as -1.
    const auto moved = [](int origin) {
        CPartsModelBlender blender;
        SPartsModelValues values;
        // INT_MIN has no positive counterpart in int, so negating it there would overflow; the
        // move has to be worked out in a wider type or in floating point.
        values.originX = values.originY = origin;
        blender.ApplyModel(values);
        return std::make_pair(blender.transform.matrix(3, 0), blender.transform.matrix(3, 1));
    };
    const auto one = moved(-1);
    const auto lowest = moved(INT_MIN);
    EXPECT_FLOAT_EQ(lowest.first, one.first * 2147483648.0f);
    EXPECT_FLOAT_EQ(lowest.second, one.second * 2147483648.0f);
    partsengine::SetDefaultProjection(0, 0);
}

} // namespace
