#include "platform/TextFont.h"

#include <gtest/gtest.h>

namespace {

// "ＭＳ ゴシック" and its vertical form, "一" (a horizontal bar) and "A".
constexpr const char* kGothic = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr const char* kVerticalGothic = "@\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr const char* kBar = "\x88\xEA";

struct SInkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

std::unique_ptr<platform::CDibSection> MakeBitmap(int width, int height)
{
    platform::SBitmapInfo info;
    info.header.size = sizeof(platform::SBitmapInfoHeader);
    info.header.width = width;
    info.header.height = -height;
    info.header.planes = 1;
    info.header.bitCount = 8;
    return platform::CDibSection::Create(info);
}

SInkBox Ink(platform::CDibSection& bitmap, int width, int height)
{
    SInkBox box;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t v = bitmap.GetBits()[y * bitmap.GetStride() + x];
            EXPECT_TRUE(v == 0 || v == 200);
            if (v) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
        }
    }
    return box;
}

TEST(TextFontTest, DrawsTwoLevelGlyphsOnTheAscentBaseline)
{
    auto font = platform::CTextFont::Create(kGothic, 64);
    ASSERT_TRUE(font);
    EXPECT_GT(font->GetAscent(), 32);
    EXPECT_LE(font->GetAscent(), 64);
    auto bitmap = MakeBitmap(64, 64);
    font->Draw(*bitmap, 0, 0, "A", 200);
    const SInkBox a = Ink(*bitmap, 64, 64);
    ASSERT_GT(a.count, 0);
    // A capital stands just above the baseline (this face lifts its Latin
    // letters a little), within a half-width cell.
    EXPECT_LT(a.bottom, font->GetAscent());
    EXPECT_GE(a.bottom, font->GetAscent() - 6);
    EXPECT_LT(a.right, 32);

    // Drawn past the bitmap's edges, the glyph is clipped.
    auto small = MakeBitmap(16, 16);
    font->Draw(*small, -8, -40, kBar, 200);
    font->Draw(*small, 8, -30, "A", 200);
    EXPECT_GT(Ink(*small, 16, 16).count, 0);

    // A closed shape keeps its hole: "口" is ink on its sides only.
    auto box = MakeBitmap(64, 64);
    font->Draw(*box, 0, 0, "\x8C\xFB", 200);
    const SInkBox mouth = Ink(*box, 64, 64);
    const int middle = (mouth.top + mouth.bottom) / 2;
    EXPECT_EQ(box->GetBits()[middle * box->GetStride() + (mouth.left + mouth.right) / 2], 0);
    EXPECT_EQ(box->GetBits()[middle * box->GetStride() + mouth.left + 1], 200);

    EXPECT_FALSE(platform::CTextFont::Create(kGothic, 0));
}

TEST(TextFontTest, VerticalFacesTurnTwoByteCharactersCounterClockwise)
{
    auto upright = platform::CTextFont::Create(kGothic, 64);
    auto vertical = platform::CTextFont::Create(kVerticalGothic, 64);
    ASSERT_TRUE(upright && vertical);
    auto a = MakeBitmap(64, 64);
    auto b = MakeBitmap(64, 64);
    upright->Draw(*a, 0, 0, kBar, 200);
    vertical->Draw(*b, 0, 0, kBar, 200);
    const SInkBox flat = Ink(*a, 64, 64);
    const SInkBox turned = Ink(*b, 64, 64);
    ASSERT_GT(flat.count, 0);
    EXPECT_GT(flat.right - flat.left, 4 * (flat.bottom - flat.top));
    EXPECT_GT(turned.bottom - turned.top, 4 * (turned.right - turned.left));
    EXPECT_EQ(flat.count, turned.count);
    // The bar's distance from the em's top becomes its distance from the left.
    EXPECT_EQ(turned.left, flat.top);
    // Its left end goes to the bottom.
    EXPECT_EQ(turned.bottom, 63 - flat.left);

    // One-byte characters stay upright.
    auto c = MakeBitmap(64, 64);
    auto d = MakeBitmap(64, 64);
    upright->Draw(*c, 0, 0, "-", 200);
    vertical->Draw(*d, 0, 0, "-", 200);
    const SInkBox dash = Ink(*d, 64, 64);
    EXPECT_EQ(Ink(*c, 64, 64).count, dash.count);
    EXPECT_GT(dash.right - dash.left, dash.bottom - dash.top);
}

} // namespace
