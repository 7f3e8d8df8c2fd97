/*
 * Checks the drawing operations of a sprite surface by the bytes they leave behind. A table runs
 * single operations on a freshly filled 8 x 8 sprite and compares the return value and chosen
 * pixels, among them neighbours that must stay as they were. Further tests cover surfaces without
 * alpha, holders without a picture, copies cut at the edges, and a surface shared by two holders,
 * which has to be left alone when one of them draws.
 */
#include "graphics/ririduri/Sprite.h"
#include "graphics/surfacefactory/Surface.h"
#include "parts/sprites/SpriteSurface.h"
#include "tests/parts/sprites/SpriteFixture.h"

#include <array>
#include <functional>
#include <string>

namespace {

using partsengine::CSpriteSurface;
using Pixel = std::array<int, 4>;

class SpritePixels : public spritetest::CSpriteTest {};

// The four bytes come in the order in which CreateFilled takes its values, alpha last. Nothing is
// checked here, so x and y must lie inside the surface.
Pixel At(ISurface* surface, int x, int y)
{
    const std::uint8_t* p = surface->GetPixelAddress(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// One operation on a sprite filled with the start pixel. The result is the operation's own return
// value, which in the table is false where the shape misses the sprite and no pixel changes.
struct SPixelCase {
    const char* name;
    Pixel start;
    std::function<bool(CSpriteSurface&)> operation;
    bool result;
    // Pixels (x, y) of the 8 x 8 sprite and what they hold afterwards.
    std::vector<std::pair<std::array<int, 2>, Pixel>> expected;
};

TEST_F(SpritePixels, OperationsClipClampAndComputeAsDocumented)
{
    const Pixel grey{10, 20, 30, 40};
    // Some numbers need working out. A rate of 128 + 256 counts as its low byte: 1 * 128 / 255
    // drops to 0, where clamping to 255 would keep 1. A width of -2 from x 4 fills columns 2 and
    // 3. The extreme rectangle has an x plus width beyond the int range and must not wrap round
    // into the sprite. Lines are uneven at the edges: x from -5 to -1 is pulled onto column 0 and
    // drawn, an end at 8 is pulled back to 7, but a line lying wholly at x 8 is refused.
    const SPixelCase cases[] = {
        {"grey of red", {255, 0, 0, 9}, [](CSpriteSurface& s) { return s.Greyscale(0, 0, 8, 8); }, true,
         {{{0, 0}, {76, 76, 76, 9}}}},
        {"grey of white", {255, 255, 255, 9}, [](CSpriteSurface& s) { return s.Greyscale(0, 0, 8, 8); }, true,
         {{{3, 3}, {255, 255, 255, 9}}}},
        {"alpha times 128", {1, 2, 3, 255}, [](CSpriteSurface& s) { return s.MultiplyAlpha(0, 0, 8, 8, 128); },
         true, {{{0, 0}, {1, 2, 3, 128}}}},
        {"alpha 1 times 128", {1, 2, 3, 1}, [](CSpriteSurface& s) { return s.MultiplyAlpha(0, 0, 8, 8, 128 + 256); },
         true, {{{0, 0}, {1, 2, 3, 0}}}},
        {"colour add saturates", {200, 0, 0, 7}, [](CSpriteSurface& s) { return s.AddColor(0, 0, 8, 8, 100, 0, 0); },
         true, {{{5, 5}, {255, 0, 0, 7}}}},
        {"fill cut to the sprite", grey, [](CSpriteSurface& s) { return s.FillColor(6, 6, 10, 10, 1, 2, 3); },
         true, {{{7, 7}, {1, 2, 3, 40}}, {{5, 5}, grey}}},
        {"fill wholly outside", grey, [](CSpriteSurface& s) { return s.FillColor(8, 0, 4, 4, 1, 2, 3); }, false,
         {{{7, 0}, grey}}},
        {"negative width fills to the left", grey,
         [](CSpriteSurface& s) { return s.FillColorAlpha(4, 0, -2, 1, 1, 2, 3, 4); }, true,
         {{{2, 0}, {1, 2, 3, 4}}, {{3, 0}, {1, 2, 3, 4}}, {{4, 0}, grey}, {{1, 0}, grey}}},
        {"extreme rectangle", grey,
         [](CSpriteSurface& s) { return s.FillAlpha(2147483647, 0, 2147483647, 8, 1); }, false, {{{7, 7}, grey}}},
        {"blend rate clamped", grey,
         [](CSpriteSurface& s) { return s.BlendFill(0, 0, 8, 8, 200, 100, 50, 1000); }, true,
         {{{0, 0}, {200, 100, 50, 40}}}},
        {"line clamped to x 0", grey, [](CSpriteSurface& s) { return s.DrawLine(-5, 3, -1, 8, 9, 9, 9); }, true,
         {{{0, 3}, {9, 9, 9, 40}}, {{0, 7}, {9, 9, 9, 40}}, {{0, 2}, grey}, {{1, 5}, grey}}},
        {"line along the right edge", grey, [](CSpriteSurface& s) { return s.DrawLine(8, 0, 8, 5, 9, 9, 9); },
         false, {{{7, 0}, grey}}},
        {"line onto the last column", grey, [](CSpriteSurface& s) { return s.DrawLine(0, 0, 8, 0, 9, 9, 9); },
         true, {{{7, 0}, {9, 9, 9, 40}}, {{0, 0}, {9, 9, 9, 40}}}},
        {"one-pixel line", grey, [](CSpriteSurface& s) { return s.DrawLine(3, 4, 3, 4, 9, 9, 9); }, true,
         {{{3, 4}, {9, 9, 9, 40}}, {{4, 4}, grey}, {{3, 5}, grey}}},
        {"diagonal line", grey, [](CSpriteSurface& s) { return s.DrawAlphaLine(0, 0, 6, 3, 200); }, true,
         {{{0, 0}, {10, 20, 30, 200}}, {{2, 1}, {10, 20, 30, 200}}, {{6, 3}, {10, 20, 30, 200}},
          {{1, 1}, grey}}},
    };
    for (const SPixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new holder for each case keeps one operation's pixels out of the next.
        CSpriteSurface holder;
        ASSERT_TRUE(holder.CreateFilled(8, 8, c.start[0], c.start[1], c.start[2], c.start[3]));
        EXPECT_EQ(c.operation(holder), c.result);
        for (const auto& [place, pixel] : c.expected)
            EXPECT_EQ(At(holder.GetSurface(), place[0], place[1]), pixel) << place[0] << "," << place[1];
    }
}

TEST_F(SpritePixels, AnAlphaLineWithoutAlphaAndOperationsWithoutAPicture)
{
    CSpriteSurface colourOnly;
    ASSERT_TRUE(colourOnly.CreateColorSurface(8, 8));
    // Read beforehand, because CreateColorSurface is given no fill values to compare with.
    const Pixel before = At(colourOnly.GetSurface(), 2, 2);
    // Having no alpha to write still counts as success; only the pixels show that nothing was
    // drawn.
    EXPECT_TRUE(colourOnly.DrawAlphaLine(0, 2, 7, 2, 99));
    EXPECT_EQ(At(colourOnly.GetSurface(), 2, 2), before);

    CSpriteSurface empty;
    EXPECT_FALSE(empty.FillColor(0, 0, 1, 1, 0, 0, 0));
    EXPECT_FALSE(empty.DrawLine(0, 0, 1, 1, 0, 0, 0));
    EXPECT_FALSE(empty.DrawAlphaLine(0, 0, 1, 1, 0));
    // A picture of width 0 is refused, so the holder stays without one.
    EXPECT_FALSE(empty.CreateFilled(0, 5, 0, 0, 0, 0));
}

TEST_F(SpritePixels, CopiesClipToTheSourceAndMoveItsOffsetWithTheClip)
{
    // Each source pixel stores its own x and y in the first two bytes, so a copied pixel tells
    // which place it came from.
    surfacefactory::CSurface* source = surfacefactory::CreateSurface(4, 4, true, true);
    ASSERT_NE(source, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = source->GetPixelAddress(x, y);
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = 100, p[3] = 255;
        }
    CSpriteSurface holder;
    ASSERT_TRUE(holder.CreateFilled(8, 8, 0, 0, 0, 0));
    // Asked for 10 x 10 from (-1, 6): the source gives 4 x 4, the sprite
    // keeps columns 0-2 of rows 6-7, read from source column 1 on.
    EXPECT_TRUE(holder.CopyPixels(-1, 6, source, 10, 10));
    // Column 0 holds source column 1, as the column cut off at x -1 moves the read position along;
    // likewise (2, 7) holds source pixel (3, 1).
    EXPECT_EQ(At(holder.GetSurface(), 0, 6), (Pixel{1, 0, 100, 255}));
    EXPECT_EQ(At(holder.GetSurface(), 2, 7), (Pixel{3, 1, 100, 255}));
    EXPECT_EQ(At(holder.GetSurface(), 3, 6), (Pixel{0, 0, 0, 0}));
    EXPECT_FALSE(holder.CopyPixels(8, 0, source, 4, 4));
    source->Release();
}

TEST_F(SpritePixels, DrawingOnASharedSurfaceLeavesTheOtherHoldersPictureAlone)
{
    // The surface a cache would hand to two sprites.
    surfacefactory::CSurface* cached = surfacefactory::CreateSurface(8, 8, true, true);
    ASSERT_NE(cached, nullptr);
    CSpriteSurface first, second;
    // Both holders point at one surface, and the test keeps its own reference until the end, so
    // the surface can still be read after the first holder has left it.
    first.SetSurface(cached);
    second.SetSurface(cached);
    EXPECT_TRUE(first.FillColorAlpha(0, 0, 8, 8, 50, 60, 70, 80));
    EXPECT_NE(first.GetSurface(), static_cast<ISurface*>(cached));
    EXPECT_EQ(At(first.GetSurface(), 4, 4), (Pixel{50, 60, 70, 80}));
    EXPECT_EQ(At(cached, 4, 4), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(second.GetSurface(), static_cast<ISurface*>(cached));
    // Once private, the surface is drawn on in place.
    ISurface* own = first.GetSurface();
    // The pointer noted above shows that a second drawing makes no further copy.
    EXPECT_TRUE(first.Greyscale(0, 0, 8, 8));
    EXPECT_EQ(first.GetSurface(), own);
    cached->Release();
}

} // namespace
