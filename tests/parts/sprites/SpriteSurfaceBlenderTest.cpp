/*
 * Checks what ApplyBlender writes into the engine sprite: projected corners, texture corners,
 * colours, clip, filters and visibility. The tests fill a picture, build a blender from part
 * values, apply it and read the sprite back from the holder. Two more tests guard work that is
 * carried over between frames: a look must recognise a blender that would produce the same look,
 * and a sprite taken through many changes must equal one made fresh. The origin offsets behind the
 * corner positions are checked on their own.
 */
#include "graphics/ririduri/Sprite.h"
#include "parts/sprites/SpriteSurface.h"
#include "tests/parts/sprites/SpriteFixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using partsengine::CPartsModelBlender;
using partsengine::CSpriteSurface;
using partsengine::SPartsModelValues;
using spritetest::BlenderOf;

class SpriteSurfaceBlender : public spritetest::CSpriteTest {};

struct SXY {
    float x, y;
};

// Corners and texture corners go row by row: top left, top right, bottom left, bottom right. An
// empty display area stands for the whole picture.
struct SBlenderCase {
    const char* name;
    int originMode;
    partsengine::SPartsRect displayArea;
    SXY corners[4];
    SXY texture[4];
};

TEST_F(SpriteSurfaceBlender, QuadAndTextureFollowTheOriginModeAndTheDisplayArea)
{
    // The picture is 40 x 40 and the part stands at (100, 50). Mode 5 takes off half the size,
    // giving (80, 30), and mode 9 all of it, giving (60, 10). The area from (10, 10) is cut to the
    // 30 x 30 that the picture has left, so centred it starts at (85, 35). An area of width 0, or
    // one starting at x 40 where the picture ends, leaves nothing to show and the whole picture is
    // used instead.
    const SBlenderCase cases[] = {
        {"mode 1", 1, {}, {{100, 50}, {140, 50}, {100, 90}, {140, 90}}, {{0, 0}, {40, 0}, {0, 40}, {40, 40}}},
        {"mode 5", 5, {}, {{80, 30}, {120, 30}, {80, 70}, {120, 70}}, {{0, 0}, {40, 0}, {0, 40}, {40, 40}}},
        {"mode 9", 9, {}, {{60, 10}, {100, 10}, {60, 50}, {100, 50}}, {{0, 0}, {40, 0}, {0, 40}, {40, 40}}},
        {"area", 1, {10, 10, 50, 50}, {{100, 50}, {130, 50}, {100, 80}, {130, 80}},
         {{10, 10}, {40, 10}, {10, 40}, {40, 40}}},
        {"area centred", 5, {10, 10, 50, 50}, {{85, 35}, {115, 35}, {85, 65}, {115, 65}},
         {{10, 10}, {40, 10}, {10, 40}, {40, 40}}},
        {"area of width 0", 1, {10, 10, 0, 50}, {{100, 50}, {140, 50}, {100, 90}, {140, 90}},
         {{0, 0}, {40, 0}, {0, 40}, {40, 40}}},
        {"area past the picture", 1, {40, 0, 10, 10}, {{100, 50}, {140, 50}, {100, 90}, {140, 90}},
         {{0, 0}, {40, 0}, {0, 40}, {40, 40}}},
    };
    for (const SBlenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSpriteSurface holder;
        ASSERT_TRUE(holder.CreateFilled(40, 40, 10, 20, 30, 255));
        SPartsModelValues values;
        values.x = 100.0f;
        values.y = 50.0f;
        values.originMode = c.originMode;
        values.displayArea = c.displayArea;
        holder.ApplyBlender(BlenderOf(values));
        const ririduri::CSprite& sprite = *holder.GetSprite();
        for (int i = 0; i < 4; ++i) {
            // An unturned sprite lands on exact pixels.
            EXPECT_EQ(sprite.projected[i].x, c.corners[i].x) << i;
            EXPECT_EQ(sprite.projected[i].y, c.corners[i].y) << i;
            EXPECT_EQ(sprite.texCoords[i].u, c.texture[i].x) << i;
            EXPECT_EQ(sprite.texCoords[i].v, c.texture[i].y) << i;
        }
        // The blender was given no camera of its own, so the size is that of the default
        // projection from the fixture.
        EXPECT_EQ(sprite.viewSize, common::CSize(640, 480));
    }
}

TEST_F(SpriteSurfaceBlender, FlipsExchangeTheCornersAndKeepTheWinding)
{
    // Bit 0 flips horizontally and bit 1 vertically, so 1 to 3 are the two single flips and both
    // together.
    for (int flips = 1; flips < 4; ++flips) {
        SCOPED_TRACE(flips);
        CSpriteSurface holder;
        ASSERT_TRUE(holder.CreateFilled(40, 20, 0, 0, 0, 255));
        SPartsModelValues values;
        values.x = 100.0f;
        values.y = 50.0f;
        // Centred, the 40 x 20 picture covers x 80 to 120 and y 40 to 60, and a flip about the
        // centre keeps it there.
        values.originMode = 5;
        values.horizontalFlip = (flips & 1) != 0;
        values.verticalFlip = (flips & 2) != 0;
        holder.ApplyBlender(BlenderOf(values));
        const ririduri::CSprite& sprite = *holder.GetSprite();
        const auto* p = sprite.projected;
        // Corner 0 is still drawn at the top left, so the triangles turn
        // the same way as an unflipped sprite's.
        EXPECT_FLOAT_EQ(p[0].x, 80.0f);
        EXPECT_FLOAT_EQ(p[0].y, 40.0f);
        EXPECT_FLOAT_EQ(p[3].x, 120.0f);
        EXPECT_FLOAT_EQ(p[3].y, 60.0f);
        // The sign of this cross product gives the turning direction of the triangle. Here it is
        // 40 * 20 = 800; a single flip that mirrored the corners without exchanging them would
        // give -800.
        const float cross = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
        EXPECT_GT(cross, 0.0f);
        // What is drawn there is the far side of the picture.
        EXPECT_EQ(sprite.texCoords[0].u, values.horizontalFlip ? 40.0f : 0.0f);
        EXPECT_EQ(sprite.texCoords[0].v, values.verticalFlip ? 20.0f : 0.0f);
        EXPECT_EQ(sprite.texCoords[3].u, values.horizontalFlip ? 0.0f : 40.0f);
    }
}

TEST_F(SpriteSurfaceBlender, ColoursAreClampedAndClipAlphaAndFiltersCopied)
{
    CSpriteSurface holder;
    ASSERT_TRUE(holder.CreateFilled(8, 8, 0, 0, 0, 255));
    CPartsModelBlender blender = BlenderOf(SPartsModelValues{});
    blender.multiplyColor = {300, -5, 128};
    blender.addColor = {-20, 999, 7};
    blender.clipEnabled = true;
    blender.clip = {1, 2, 3, 4};
    blender.alpha = 77;
    blender.drawFilter = 2;
    blender.textureFiltering = 0;
    blender.textureAddressing = 1;
    holder.ApplyBlender(blender);
    // The sprite is bound once and read again after the later ApplyBlender calls, which relies on
    // them writing into the same engine sprite.
    const ririduri::CSprite& sprite = *holder.GetSprite();
    // 300 is cut to 255 and -5 raised to 0. The blender colours have three parts; the fourth is
    // 255 for the multiplied colour and 0 for the added one, the values that change nothing.
    EXPECT_EQ(std::vector<int>(sprite.colour, sprite.colour + 4), (std::vector<int>{255, 0, 128, 255}));
    EXPECT_EQ(std::vector<int>(sprite.addColour, sprite.addColour + 4), (std::vector<int>{0, 255, 7, 0}));
    EXPECT_EQ(sprite.clip, 1);
    EXPECT_EQ(sprite.clipRect, common::CRect(1, 2, 3, 4));
    EXPECT_EQ(sprite.alpha, 77);
    EXPECT_EQ(sprite.blendType, 2);
    EXPECT_EQ(sprite.filter, 0);
    EXPECT_EQ(sprite.tile, 1);
    EXPECT_EQ(sprite.shown, 1);
    // Hidden by the blender or by the holder.
    blender.shown = false;
    holder.ApplyBlender(blender);
    EXPECT_EQ(sprite.shown, 0);
    blender.shown = true;
    // The blender is visible again here, so the 0 below can only come from the holder: both must
    // agree before the sprite is shown.
    holder.SetShown(false);
    holder.ApplyBlender(blender);
    EXPECT_EQ(sprite.shown, 0);
}

TEST_F(SpriteSurfaceBlender, ALookIsOfABlenderExactlyWhenTheBlenderMakesTheSameLook)
{
    // A moved text keeps its look while the blender it is given would make
    // the same one: every value the look reads tells, colours as they are
    // clamped and scales by their bits; what it does not read does not.
    CSpriteSurface picture;
    // The clipper keeps a bare pointer to this picture's sprite, so the picture is declared first
    // and outlives it.
    ASSERT_TRUE(picture.CreateFilled(8, 8, 0, 0, 0, 255));
    spritetest::CClipperPart clipper(picture.GetSprite());
    // Differs from the fixture's 640 x 480, so that setting it really changes the camera.
    const partsengine::CProjection camera(800, 600, 45.0f);
    struct SCase {
        const char* name;
        std::function<void(CPartsModelBlender&)> change;
        bool same;
    };
    // Each change is made alone on a copy of the base. The cases marked true are colours that
    // clamp to the base's value, such as green 300 becoming 255, and values a look leaves out:
    // alpha, place and display area. An added green of 300 is different, since it clamps to 255
    // and not to the base's 0.
    const SCase cases[] = {
        {"nothing", [](CPartsModelBlender&) {}, true},
        {"a colour clamped alike", [](CPartsModelBlender& b) { b.multiplyColor.g = 300; }, true},
        {"an added colour clamped alike", [](CPartsModelBlender& b) { b.addColor.b = -9; }, true},
        {"alpha, place and area",
         [](CPartsModelBlender& b) {
             b.alpha = 3;
             b.transform.matrix(3, 1) = 7.0;
             b.displayArea = {1, 2, 3, 4};
         },
         true},
        {"clip on", [](CPartsModelBlender& b) { b.clipEnabled = true; }, false},
        {"clip rectangle", [](CPartsModelBlender& b) { b.clip.width = 9; }, false},
        {"red", [](CPartsModelBlender& b) { b.multiplyColor.r = 254; }, false},
        {"green", [](CPartsModelBlender& b) { b.multiplyColor.g = 0; }, false},
        {"blue", [](CPartsModelBlender& b) { b.multiplyColor.b = 7; }, false},
        {"added red", [](CPartsModelBlender& b) { b.addColor.r = 1; }, false},
        {"added green", [](CPartsModelBlender& b) { b.addColor.g = 300; }, false},
        {"added blue", [](CPartsModelBlender& b) { b.addColor.b = 2; }, false},
        {"draw filter", [](CPartsModelBlender& b) { b.drawFilter = 2; }, false},
        {"texture filtering", [](CPartsModelBlender& b) { b.textureFiltering = 0; }, false},
        {"texture addressing", [](CPartsModelBlender& b) { b.textureAddressing = 1; }, false},
        {"scale x", [](CPartsModelBlender& b) { b.transform.scaleX = 2.0f; }, false},
        {"scale y", [](CPartsModelBlender& b) { b.transform.scaleY = 0.5f; }, false},
        {"turned", [](CPartsModelBlender& b) { b.transform.rotated = true; }, false},
        {"camera", [&](CPartsModelBlender& b) { b.SetProjection(camera); }, false},
        {"alpha clipper", [&](CPartsModelBlender& b) { b.SetAlphaClipper(&clipper); }, false},
    };
    CPartsModelBlender base = BlenderOf(SPartsModelValues{});
    // A scale of zero, so that its sign alone makes another look.
    base.transform.scaleY = 0.0f;
    const partsengine::SSpriteLook look(base);
    for (const SCase& c : cases) {
        CPartsModelBlender other = base;
        c.change(other);
        // The question is asked in two ways, against the blender itself and against a look built
        // from it. Both must agree, so a value added to a look has to be added to both
        // comparisons.
        EXPECT_EQ(look.IsLookOf(other), c.same) << c.name;
        EXPECT_EQ(look.SameAs(partsengine::SSpriteLook(other)), c.same) << c.name;
    }
    CPartsModelBlender negativeZero = base;
    // 0.0f == -0.0f holds for floats, so an ordinary comparison would call these looks the same;
    // only the bits tell them apart.
    negativeZero.transform.scaleY = -0.0f;
    EXPECT_FALSE(look.IsLookOf(negativeZero));
}

TEST_F(SpriteSurfaceBlender, OriginOffsetsByMode)
{
    // Modes 1 to 9 run in rows of three: left, middle, right across, then top, middle, bottom
    // down. For a width of 11 the middle is 11 / 2 = 5, for a height of 7 it is 3, both with the
    // fraction dropped. Mode 0 gives no offset.
    const int expectedX[10] = {0, 0, -5, -11, 0, -5, -11, 0, -5, -11};
    const int expectedY[10] = {0, 0, 0, 0, -3, -3, -3, -7, -7, -7};
    for (int mode = 0; mode < 10; ++mode) {
        EXPECT_EQ(partsengine::OriginOffsetX(mode, 11), expectedX[mode]) << mode;
        EXPECT_EQ(partsengine::OriginOffsetY(mode, 7), expectedY[mode]) << mode;
    }
    // A mode past 9 falls back to no offset.
    EXPECT_EQ(partsengine::OriginOffsetX(10, 11), 0);
    // Halving drops the fraction towards zero for negative sizes too: -11 / 2 is -5, so the offset
    // is 5, where rounding down would give 6.
    EXPECT_EQ(partsengine::OriginOffsetX(2, -11), 5);
}

} // namespace

// One sprite taken through a series of changes must hold, after each, the
// very corners, texture corners and view size of a sprite that never saw
// the steps before: a kept quad that misses a change fails here.
TEST_F(SpriteSurfaceBlender, KeptCornersFollowEveryChangeOfPartPictureAndCamera)
{
    // The full state for one step, not a difference from the step before, so that a fresh sprite
    // can be built from a single row.
    struct SStep {
        const char* name;
        float x, y, rotation;
        int originMode;
        bool horizontalFlip, verticalFlip;
        partsengine::SPartsRect displayArea;
        int pictureWidth;
        // The picture's place inside a larger surface; -1 for none.
        int areaX;
        int viewWidth;
        bool newSprite;
    };
    // The order matters, since each row is judged against what the kept sprite still holds from
    // the row above. "kept" repeats "first" so that nothing has changed; most later rows alter a
    // single value, so the name of a failing row points to the change that was missed.
    const SStep steps[] = {
        {"first", 100, 50, 0, 1, false, false, {}, 40, -1, 640, false},
        {"kept", 100, 50, 0, 1, false, false, {}, 40, -1, 640, false},
        {"moved", 101, 50, 0, 1, false, false, {}, 40, -1, 640, false},
        {"turned", 101, 50, 30, 1, false, false, {}, 40, -1, 640, false},
        {"centred", 101, 50, 30, 5, false, false, {}, 40, -1, 640, false},
        {"mirrored", 101, 50, 30, 5, true, false, {}, 40, -1, 640, false},
        {"upside down", 101, 50, 30, 5, true, true, {}, 40, -1, 640, false},
        {"display area", 101, 50, 0, 5, false, false, {5, 5, 20, 10}, 40, -1, 640, false},
        {"wider picture", 101, 50, 0, 5, false, false, {}, 60, -1, 640, false},
        {"area in a surface", 101, 50, 0, 5, false, false, {}, 60, 7, 640, false},
        {"area moved", 101, 50, 0, 5, false, false, {}, 60, 9, 640, false},
        {"another camera", 101, 50, 0, 5, false, false, {}, 60, 9, 320, false},
        {"new engine sprite", 101, 50, 0, 5, false, false, {}, 60, 9, 320, true},
    };
    // Shared by both holders so that they differ only in their past. An ASSERT in here leaves just
    // the lambda, not the test.
    auto prepare = [](CSpriteSurface& holder, const SStep& step) {
        ASSERT_TRUE(holder.CreateFilled(step.pictureWidth, 30, 10, 20, 30, 255));
        // The kept holder may still carry the area of the step before, so the area is set or
        // cleared outright in every step.
        if (step.areaX >= 0)
            holder.SetArea(common::CRect(step.areaX, 3, 20, 20));
        else
            holder.ClearArea();
    };
    CSpriteSurface kept;
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.name);
        partsengine::SetDefaultProjection(step.viewWidth, 480);
        // The new engine sprite has received no corners yet, so they must be written again
        // although part, picture and camera are those of the previous row.
        if (step.newSprite)
            kept.CreateSprite();
        prepare(kept, step);
        CSpriteSurface fresh;
        prepare(fresh, step);
        SPartsModelValues values;
        values.x = step.x;
        values.y = step.y;
        values.rotationZ = step.rotation;
        values.originMode = step.originMode;
        values.horizontalFlip = step.horizontalFlip;
        values.verticalFlip = step.verticalFlip;
        values.displayArea = step.displayArea;
        const CPartsModelBlender blender = BlenderOf(values);
        kept.ApplyBlender(blender);
        fresh.ApplyBlender(blender);
        // Fetched anew in each step, because CreateSprite may have replaced the engine sprite.
        const ririduri::CSprite& a = *kept.GetSprite();
        const ririduri::CSprite& b = *fresh.GetSprite();
        // Bytes are compared instead of floats with a tolerance: a kept quad has to be the very
        // result of the full calculation, down to the sign of a zero.
        EXPECT_EQ(std::memcmp(a.corners, b.corners, sizeof(a.corners)), 0);
        EXPECT_EQ(std::memcmp(a.projected, b.projected, sizeof(a.projected)), 0);
        EXPECT_EQ(std::memcmp(a.texCoords, b.texCoords, sizeof(a.texCoords)), 0);
        EXPECT_EQ(a.viewSize, b.viewSize);
        // The flag must also fall back to false once the part stands straight again, as it does
        // from "display area" on.
        EXPECT_EQ(kept.rotated, step.rotation != 0.0f);
    }
}
