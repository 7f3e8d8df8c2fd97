#include "parts/sprites/DetectionMask.h"
#include "tests/parts/sprites/SpriteFixture.h"

#include <vector>

namespace {

using partsengine::CDetectionMask;
using partsengine::SPartsModelValues;
using spritetest::BlenderOf;

class DetectionMask : public spritetest::CSpriteTest {
protected:
    // A 40 x 40 picture, transparent but for the alpha given at (12, 11)
    // and an opaque column at x = 30.
    static CDetectionMask Mask(std::uint8_t alpha, bool hasAlpha = true)
    {
        std::vector<std::uint8_t> pixels(40 * 40 * 4, 0);
        pixels[(11 * 40 + 12) * 4 + 3] = alpha;
        for (int y = 0; y < 40; ++y)
            pixels[(y * 40 + 30) * 4 + 3] = 255;
        CDetectionMask mask;
        mask.Take(pixels.data(), 40 * 4, 40, 40, hasAlpha);
        return mask;
    }
    static partsengine::CPartsModelBlender At(float x, float y, bool flip = false, float rotation = 0.0f)
    {
        SPartsModelValues values;
        values.x = x;
        values.y = y;
        values.horizontalFlip = flip;
        values.rotationZ = rotation;
        return BlenderOf(values);
    }
};

TEST_F(DetectionMask, OnlyPixelsThatAreNotTransparentHit)
{
    const auto blender = At(100.0f, 50.0f);
    EXPECT_FALSE(Mask(0).HitTest(112.5f, 61.5f, blender, {}));
    EXPECT_TRUE(Mask(1).HitTest(112.5f, 61.5f, blender, {}));
    EXPECT_FALSE(Mask(1).HitTest(113.5f, 61.5f, blender, {}));
    EXPECT_FALSE(Mask(1).HitTest(150.5f, 61.5f, blender, {}));
    // Without alpha nothing hits, though the size is kept.
    const CDetectionMask opaque = Mask(255, false);
    EXPECT_FALSE(opaque.HitTest(112.5f, 61.5f, blender, {}));
    EXPECT_EQ(opaque.GetShown({}), common::CRect(0, 0, 40, 40));
}

TEST_F(DetectionMask, AnAreaCutsAndShiftsWhatIsTested)
{
    const CDetectionMask mask = Mask(1);
    // Width 0 with a height: nothing is shown, nothing hits.
    EXPECT_EQ(mask.GetShown(common::CRect(10, 10, 0, 50)).size.cx, 0);
    for (int x = 95; x < 150; x += 3)
        EXPECT_FALSE(mask.HitTest(float(x) + 0.5f, 61.5f, At(100.0f, 50.0f), common::CRect(10, 10, 0, 50)));
    // From (10, 10), the pixel (12, 11) shows at (2, 1); cut at the right.
    const common::CRect area(10, 10, 50, 50);
    EXPECT_EQ(mask.GetShown(area), common::CRect(10, 10, 30, 30));
    EXPECT_TRUE(mask.HitTest(102.5f, 51.5f, At(100.0f, 50.0f), area));
    EXPECT_FALSE(mask.HitTest(112.5f, 61.5f, At(100.0f, 50.0f), area));
}

TEST_F(DetectionMask, AMirroredMaskIsHitWhereItIsDrawn)
{
    const CDetectionMask mask = Mask(1);
    const auto plain = At(100.0f, 50.0f);
    const auto mirrored = At(100.0f, 50.0f, true);
    // Whatever the flip's pivot, the column at x = 30 is hit somewhere on
    // its row, and the plain column's place only without the flip.
    int plainHits = 0, mirroredHits = 0;
    for (int x = 40; x < 180; ++x) {
        plainHits += mask.HitTest(float(x) + 0.5f, 60.5f, plain, {});
        mirroredHits += mask.HitTest(float(x) + 0.5f, 60.5f, mirrored, {});
    }
    EXPECT_EQ(plainHits, 1);
    EXPECT_EQ(mirroredHits, 1);
    EXPECT_TRUE(mask.HitTest(130.5f, 60.5f, plain, {}));
    EXPECT_FALSE(mask.HitTest(130.5f, 60.5f, mirrored, {}));
}

} // namespace
