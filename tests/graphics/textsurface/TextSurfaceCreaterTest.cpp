#include "graphics/textsurface/DashTextSurfaceCreater.h"
#include "graphics/textsurface/TextSurfaceCreater.h"
#include "tests/graphics/textsurface/TextSurfaceFixture.h"
#include "tests/support/PeakAllocation.h"
#include "tests/support/SurfacePng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using textsurface::CTextSurfaceProperty;
using texttest::Byte;
using texttest::SurfacePtr;

CTextSurfaceProperty CreaterProperty(int fontType, int size, float weight = 0, float edge = 0)
{
    return CTextSurfaceProperty(fontType, size, 10, 20, 30, weight, edge, 200, 150, 100);
}

// One font of the pack at size 4 x 4 (a character size of 4): "A" a solid
// 4 x 4 square, "B" one ink sample in its top-left corner, "C" 10 pack
// pixels wide.
std::vector<fontpack::SFont> SmallPack()
{
    fontpack::SGlyph one;
    one.width = 4;
    one.rows.assign(4 * 16, 0);
    one.rows[0] = 0x80;
    fontpack::SFont font;
    font.sizes.push_back({16, {{33, testsupport::SolidGlyph(16, 16)}, {34, one}, {35, testsupport::SolidGlyph(10, 16)}}});
    return {font};
}

class TextSurfaceCreaterTest : public texttest::CTextSurfaceTest {
protected:
    TextSurfaceCreaterTest()
    {
        Attach(m_creater);
        WritePack(SmallPack());
        m_creater.SetFontPackFileName(kPackName);
    }
    SurfacePtr Create(const CTextSurfaceProperty& property, std::string_view text)
    {
        return SurfacePtr(m_creater.Create(property, text));
    }

    textsurface::CTextSurfaceCreater m_creater;
};

TEST_F(TextSurfaceCreaterTest, SurfaceSizesFollowTheCellAndTheMargins)
{
    const struct {
        int fontType, size;
        float weight, edge;
        const char* text;
        int width, height;
    } kCases[] = {
        {0, 16, 0, 0, texttest::kHalfWidth, 8, 16},
        {0, 16, 0, 0, texttest::kFullWidth, 16, 16},
        {0, 15, 0, 0, texttest::kHalfWidth, 8, 15},
        {1, 16, 1.5f, 0, texttest::kFullWidth, 20, 20},
        {2, 16, 0, 2, texttest::kFullWidth, 20, 20},
        // The margin is capped by the size.
        {0, 8, 30, 0, texttest::kHalfWidth, 4 + 16, 8 + 16},
        // Weights that are not numbers count as 0.
        {0, 16, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), texttest::kFullWidth,
         16, 16},
        // An empty text has no cell; with bold it is a blank of the margins.
        {0, 16, 2, 0, "", 4, 4},
    };
    for (const auto& c : kCases) {
        const CTextSurfaceProperty property = CreaterProperty(c.fontType, c.size, c.weight, c.edge);
        SurfacePtr surface = Create(property, c.text);
        ASSERT_TRUE(surface) << c.size << " " << c.text;
        EXPECT_EQ(surface->GetWidth(), c.width) << c.size << " " << c.text;
        EXPECT_EQ(surface->GetHeight(), c.height) << c.size << " " << c.text;
        int measured = 0;
        EXPECT_TRUE(m_creater.Measure(property, c.text, measured));
        EXPECT_EQ(measured, c.width);
    }
    EXPECT_FALSE(Create(CreaterProperty(0, 16), ""));
    EXPECT_EQ(CreaterProperty(0, 15).GetSurfaceHeight(), 16);
    EXPECT_EQ(CreaterProperty(0, 16, 1.5f, 3).GetSurfaceHeight(), 22);
}

TEST_F(TextSurfaceCreaterTest, SystemGlyphsHaveCoverageAndTheTextColour)
{
    SurfacePtr surface = Create(CreaterProperty(0, 16), texttest::kFullWidth);
    ASSERT_TRUE(surface);
    // Larger ones to look at: bold and edged, Mincho, and the vertical face.
    for (int fontType : {0, 1, 2}) {
        SurfacePtr look = Create(CreaterProperty(fontType, 48, 1.5f, 2), texttest::kFullWidth);
        ASSERT_TRUE(look);
        EXPECT_FALSE(testsupport::SaveSurfacePng(look.get(), "text-" + std::to_string(fontType)).empty());
    }
    int covered = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(Byte(surface.get(), x, y, 0), 10);
            EXPECT_EQ(Byte(surface.get(), x, y, 2), 30);
            covered += Byte(surface.get(), x, y, 3) > 0;
        }
    }
    EXPECT_GT(covered, 20);
    EXPECT_LT(covered, 200);
}

TEST_F(TextSurfaceCreaterTest, ReductionAveragesFourByFourSamples)
{
    const int pack = CTextSurfaceProperty::kFirstPackFont;
    SurfacePtr solid = Create(CreaterProperty(pack, 4), "A");
    SurfacePtr one = Create(CreaterProperty(pack, 4), "B");
    ASSERT_TRUE(solid && one);
    EXPECT_EQ(Byte(solid.get(), 0, 0, 3), 255);
    EXPECT_EQ(Byte(solid.get(), 3, 3, 3), 255);
    EXPECT_EQ(Byte(one.get(), 0, 0, 3), 15);
    EXPECT_EQ(Byte(one.get(), 1, 0, 3), 0);
}

TEST_F(TextSurfaceCreaterTest, BoldThickensByItsWeight)
{
    // The square of 4 x 4 pixels grown by 1.5 pixels in a margin of 2: the
    // pixel next to its edge is covered whole, the one after it by the
    // half pixel's two sample rows of four.
    SurfacePtr surface = Create(CreaterProperty(CTextSurfaceProperty::kFirstPackFont, 4, 1.5f), "A");
    ASSERT_TRUE(surface);
    ASSERT_EQ(surface->GetWidth(), 8);
    EXPECT_EQ(Byte(surface.get(), 2, 4, 3), 255);
    EXPECT_EQ(Byte(surface.get(), 1, 4, 3), 255);
    EXPECT_EQ(Byte(surface.get(), 0, 4, 3), 127);
    EXPECT_EQ(Byte(surface.get(), 4, 0, 3), 127);
    EXPECT_EQ(Byte(surface.get(), 0, 0, 3), 0);
    EXPECT_EQ(Byte(surface.get(), 0, 4, 0), 10);
}

TEST_F(TextSurfaceCreaterTest, EdgesLieUnderTheTextColour)
{
    const int pack = CTextSurfaceProperty::kFirstPackFont;
    // An edge hidden under a larger bold: the text colour only.
    SurfacePtr hidden = Create(CreaterProperty(pack, 4, 2, 1), "A");
    ASSERT_TRUE(hidden);
    for (int y = 0; y < hidden->GetHeight(); ++y) {
        for (int x = 0; x < hidden->GetWidth(); ++x)
            ASSERT_EQ(Byte(hidden.get(), x, y, 1), 20) << x << "," << y;
    }
    // Edge 2: the edge colour around, the text colour from (2, 2).
    SurfacePtr edged = Create(CreaterProperty(pack, 4, 0, 2), "A");
    ASSERT_TRUE(edged);
    ASSERT_EQ(edged->GetWidth(), 8);
    EXPECT_EQ(Byte(edged.get(), 2, 2, 0), 10);
    EXPECT_EQ(Byte(edged.get(), 5, 5, 0), 10);
    EXPECT_EQ(Byte(edged.get(), 1, 1, 0), 200);
    EXPECT_EQ(Byte(edged.get(), 6, 2, 0), 200);
    EXPECT_EQ(Byte(edged.get(), 1, 2, 3), 255);
    // The corner pixel holds three samples of the disc's rim.
    EXPECT_EQ(Byte(edged.get(), 0, 0, 3), 47);
    // Bold 1 under edge 2: the thickened text sits at the margin less the bold.
    SurfacePtr both = Create(CreaterProperty(pack, 4, 1, 2), "A");
    ASSERT_TRUE(both);
    EXPECT_EQ(Byte(both.get(), 1, 2, 0), 10);
    EXPECT_EQ(Byte(both.get(), 0, 2, 0), 200);
}

TEST_F(TextSurfaceCreaterTest, PackGlyphsAndTheirFallbacks)
{
    const int pack = CTextSurfaceProperty::kFirstPackFont;
    // 10 pack pixels are 2.5 character pixels: the cell is 3 wide.
    SurfacePtr narrow = Create(CreaterProperty(pack, 4), "C");
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->GetWidth(), 3);
    EXPECT_EQ(Byte(narrow.get(), 2, 0, 3), 127);
    int width = 0;
    EXPECT_TRUE(m_creater.Measure(CreaterProperty(pack, 4), "C", width));
    EXPECT_EQ(width, 3);
    // A character the pack lacks is a blank cell of the system width, and
    // measuring says so.
    SurfacePtr blank = Create(CreaterProperty(pack, 4), texttest::kFullWidth);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->GetWidth(), 4);
    EXPECT_EQ(Byte(blank.get(), 1, 1, 3), 0);
    EXPECT_FALSE(m_creater.Measure(CreaterProperty(pack + 1, 4, 1), "A", width));
    EXPECT_EQ(width, 2 + 2);
}

TEST_F(TextSurfaceCreaterTest, DashBars)
{
    textsurface::CDashTextSurfaceCreater dash;
    Attach(dash);
    SurfacePtr bar(dash.Create(16, 24, CreaterProperty(0, 24)));
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->GetWidth(), 16);
    // About height / 12 thick around the middle row, inset at both ends.
    EXPECT_EQ(Byte(bar.get(), 8, 12, 3), 255);
    EXPECT_EQ(Byte(bar.get(), 8, 11, 3), 255);
    EXPECT_EQ(Byte(bar.get(), 8, 9, 3), 0);
    EXPECT_EQ(Byte(bar.get(), 0, 12, 3), 0);
    SurfacePtr outlined(dash.Create(16, 24, CreaterProperty(0, 24, 0, 2)));
    ASSERT_TRUE(outlined);
    // The thinner bar of the smaller inner box lies over the edge colour.
    EXPECT_LT(Byte(outlined.get(), 8, 12, 0), 100);
    EXPECT_EQ(Byte(outlined.get(), 8, 9, 0), 200);
    EXPECT_GT(Byte(outlined.get(), 8, 9, 3), 0);
    // A bar no larger than twice its margin has no room.
    EXPECT_FALSE(SurfacePtr(dash.Create(4, 24, CreaterProperty(0, 24, 2))));
    EXPECT_FALSE(SurfacePtr(dash.Create(16, 3, CreaterProperty(0, 24, 0, 1.5f))));
}

TEST_F(TextSurfaceCreaterTest, CharactersLargerThanAPackPageAreNotRendered)
{
    if (!testsupport::CanCountAllocations())
        GTEST_SKIP() << "this build cannot count its allocations";
    constexpr std::int64_t kLimit = std::int64_t(256) << 20;
    // The largest character a page takes: its surface and border fill the
    // page exactly.
    SurfacePtr largest;
    const auto createLargest = [&] { largest = Create(CreaterProperty(0, 2042, 1, 2), texttest::kFullWidth); };
    EXPECT_LT(testsupport::PeakAllocationGrowth(createLargest), kLimit);
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->GetWidth() + 2, textsurface::CTextComposer::kPackPage);
    largest.reset();
    const struct {
        int fontType, size;
        float weight, edge;
        const char* text;
    } kCases[] = {
        {0, 2043, 1, 2, texttest::kFullWidth},
        {0, 8000, 1, 1, texttest::kFullWidth},
        {0, 8191, 0, 0, texttest::kHalfWidth},
        {0, 4000, 0, 0, texttest::kHalfWidth},
        {256, 8000, 1, 1, "A"},
    };
    for (const auto& c : kCases) {
        SurfacePtr huge;
        EXPECT_LT(testsupport::PeakAllocationGrowth(
                      [&] { huge = Create(CreaterProperty(c.fontType, c.size, c.weight, c.edge), c.text); }),
                  kLimit)
            << c.size;
        EXPECT_FALSE(huge) << c.size;
    }
    // A normal character still renders after them.
    EXPECT_TRUE(Create(CreaterProperty(0, 16), texttest::kFullWidth));
}

TEST_F(TextSurfaceCreaterTest, ALongBarGivesItsBuffersBack)
{
    if (!testsupport::CanCountAllocations())
        GTEST_SKIP() << "this build cannot count its allocations";
    textsurface::CDashTextSurfaceCreater dash;
    Attach(dash);
    // 8000 x 600 pixels, drawn at four times that: 77 MB while drawing,
    // nothing kept after.
    SurfacePtr bar;
    std::int64_t kept = 0;
    testsupport::PeakAllocationGrowth([&] {
        bar.reset(dash.Create(8000, 600, CreaterProperty(0, 24)));
        const std::int64_t surface = std::int64_t(bar ? bar->GetPitch() : 0) * 600;
        kept = testsupport::HeldAllocationGrowth() - surface;
    });
    ASSERT_TRUE(bar);
    EXPECT_LT(kept, std::int64_t(4) << 20);
}

} // namespace
