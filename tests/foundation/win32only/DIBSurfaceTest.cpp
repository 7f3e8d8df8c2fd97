/*
 * Checks the memory layout, bitmap header, colour tables and lifetime of CDIBSurface. Create makes
 * the DIB, which the pixel address, pitch, DC and header then all describe; before Create, after a
 * failed Create and after the last Release there is none, and the getters answer null or zero. The
 * surface object itself outlives its DIB and can be created again.
 */
#include "foundation/win32only/DIBSurface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using win32only::CDIBSurface;

TEST(DIBSurface, RowsArePaddedAndTheDibIsOneRowTaller)
{
    struct SCase {
        int bits;
        int width;
        int height;
        int pitch;
        int headerWidth;
        std::uint32_t compression;
    };
    // Rows are padded to a multiple of 16 bytes. Ten pixels of 32 bits take 40 bytes, padded to
    // 48, so the header width is 12. Ten pixels of 24 bits take 30, padded to 32, which holds only
    // 10 whole pixels.
    const SCase cases[] = {
        {32, 10, 5, 48, 12, platform::kBiRgb},
        {24, 10, 3, 32, 10, platform::kBiRgb},
        {16, 9, 2, 32, 16, platform::kBiBitfields},
        {8, 17, 4, 32, 32, platform::kBiRgb},
        {32, 4, 2, 16, 4, platform::kBiRgb},
    };
    for (const SCase& c : cases) {
        CDIBSurface surface;
        ASSERT_TRUE(surface.Create(nullptr, c.width, c.height, c.bits)) << c.bits;
        EXPECT_EQ(surface.GetPitch(), c.pitch) << c.bits << " " << c.width;
        EXPECT_EQ(surface.GetWidth(), c.width);
        EXPECT_EQ(surface.GetHeight(), c.height);
        EXPECT_EQ(surface.GetBitsPerPixel(), c.bits);
        auto info = std::make_unique<platform::SBitmapInfo>();
        surface.FillBitmapInfo(*info);
        EXPECT_EQ(info->header.size, 40u);
        EXPECT_EQ(info->header.width, c.headerWidth) << c.bits << " " << c.width;
        // A negative height marks a top-down bitmap, so row 0 comes first in memory. A height of 5
        // is stored as -6 because of the extra row.
        EXPECT_EQ(info->header.height, -(c.height + 1));
        EXPECT_EQ(info->header.planes, 1);
        EXPECT_EQ(info->header.bitCount, c.bits);
        EXPECT_EQ(info->header.compression, c.compression);
        EXPECT_EQ(info->header.sizeImage, 0u);

        // The whole DIB, padding and the extra row included, is there to be written.
        std::uint8_t* first = surface.GetPixelAddress(0, 0);
        ASSERT_NE(first, nullptr);
        // In the first case this is 4 + 2 * 48 = 100 bytes on. Where the height is 2, row 2 is the
        // extra row, which is addressable too.
        EXPECT_EQ(surface.GetPixelAddress(1, 2), first + c.bits / 8 + 2 * c.pitch);
        std::memset(first, 0xAB, static_cast<std::size_t>(c.pitch) * (c.height + 1));
        // The bounds are those of the padded DIB, not of the size asked for: in the first case
        // column 12 is the first one refused, and row 6 likewise.
        EXPECT_EQ(surface.GetPixelAddress(c.headerWidth, 0), nullptr);
        EXPECT_EQ(surface.GetPixelAddress(0, c.height + 1), nullptr);
        EXPECT_EQ(surface.GetPixelAddress(-1, 0), nullptr);
        EXPECT_EQ(surface.GetDC()->GetSelected()->GetBits(), first);
    }
}

TEST(DIBSurface, ColourTablesOfTheSmallDepths)
{
    CDIBSurface grey;
    ASSERT_TRUE(grey.Create(nullptr, 8, 8, 8));
    auto info = std::make_unique<platform::SBitmapInfo>();
    grey.FillBitmapInfo(*info);
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(info->colors[i].blue, i);
        EXPECT_EQ(info->colors[i].green, i);
        EXPECT_EQ(info->colors[i].red, i);
        EXPECT_EQ(info->colors[i].reserved, 0);
    }

    CDIBSurface highColour;
    ASSERT_TRUE(highColour.Create(nullptr, 8, 8, 16));
    highColour.FillBitmapInfo(*info);
    // With bit fields the colour table starts with three 32-bit masks, here red, green and blue as
    // 5-6-5, so the entries are read as raw bytes.
    std::uint32_t masks[3];
    std::memcpy(masks, info->colors, sizeof masks);
    EXPECT_EQ(masks[0], 0xF800u);
    EXPECT_EQ(masks[1], 0x07E0u);
    EXPECT_EQ(masks[2], 0x001Fu);
}

TEST(DIBSurface, TheLastReleaseFreesTheDibButNotTheSurface)
{
    CDIBSurface surface;
    EXPECT_EQ(surface.GetPixelAddress(0, 0), nullptr);
    EXPECT_FALSE(surface.HasColor());
    ASSERT_TRUE(surface.Create(nullptr, 3, 3, 32));
    EXPECT_TRUE(surface.HasColor());
    EXPECT_FALSE(surface.HasAlpha());
    EXPECT_EQ(surface.GetAlphaAddress(0, 0), nullptr);
    EXPECT_EQ(surface.GetAlphaPitch(), 0);

    // Create leaves one reference. AddRef makes it two, so the first Release answers 1 and keeps
    // the DIB, and the second answers 0 and frees it.
    surface.AddRef();
    EXPECT_EQ(surface.Release(), 1);
    EXPECT_TRUE(surface.HasColor());
    EXPECT_EQ(surface.Release(), 0);
    EXPECT_FALSE(surface.HasColor());
    EXPECT_FALSE(surface.IsCreated());
    EXPECT_EQ(surface.GetPixelAddress(0, 0), nullptr);
    EXPECT_EQ(surface.GetPitch(), 0);
    EXPECT_EQ(surface.GetDC(), nullptr);
    // The owner may make it again.
    EXPECT_TRUE(surface.Create(nullptr, 2, 2, 24));
    EXPECT_NE(surface.GetPixelAddress(1, 1), nullptr);
}

TEST(DIBSurface, SizesAndDepthsItCannotHoldLeaveNoDib)
{
    struct SCase {
        int width;
        int height;
        int bits;
    };
    // At 30000 x 30000 x 32 a row takes 120000 bytes and 30001 rows take 3600120000, more than a
    // signed 32-bit int can hold.
    const SCase cases[] = {{0, 4, 32}, {4, 0, 32}, {-4, 4, 32}, {4, -4, 32}, {4, 4, 4},
                           {4, 4, 1},  {4, 4, 0},  {4, 4, 48},  {30000, 30000, 32}, {1 << 20, 1, 32}};
    for (const SCase& c : cases) {
        CDIBSurface surface;
        // Starts from a valid DIB to show that a failed Create also drops the old one rather than
        // keeping it.
        ASSERT_TRUE(surface.Create(nullptr, 2, 2, 32));
        EXPECT_FALSE(surface.Create(nullptr, c.width, c.height, c.bits)) << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_FALSE(surface.HasColor());
        EXPECT_EQ(surface.GetPixelAddress(0, 0), nullptr);
        EXPECT_EQ(surface.GetWidth(), 0);
    }
}

} // namespace
