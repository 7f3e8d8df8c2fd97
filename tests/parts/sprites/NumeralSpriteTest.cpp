/*
 * Checks a sprite that shows an integer as a row of glyphs, from turning the value into glyph
 * indices to laying them out, cutting, hit testing and storing them. Glyphs come from one CG per
 * index, from one strip cut by a list of widths, or from a font, and the row logic is tested
 * mainly with the first. A value or digit change rebuilds the glyph list, while positions and
 * visibility are read after a blender is applied, which the Row helper does before it looks at the
 * glyphs.
 */
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "graphics/ririduri/Sprite.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/NumeralSprite.h"
#include "tests/parts/sprites/SpriteRoundTrip.h"

#include <climits>
#include <cstring>
#include <tuple>
#include <cmath>
#include <string>
#include <vector>

namespace {

using partsengine::CNumeralSprite;

// Digits are their own glyph indices, so a list such as {M, 0, 0, 5} reads like the text "-005".
constexpr int M = CNumeralSprite::kMinusGlyph;
constexpr int C = CNumeralSprite::kCommaGlyph;

// Tests the conversion by itself, without CGs; even the sprite at the end has no images and only
// reports its glyph count.
TEST(NumeralGlyphs, ValuesBecomeDigitsCommasAndAMinusSign)
{
    struct SCase {
        int value, digits;
        bool comma;
        std::vector<int> glyphs;
    };
    // The digit count is a minimum: 12345 with 2 stays whole, and the minus sign is not counted,
    // so -5 with 3 gives a sign and three digits. Padding zeros are grouped like other digits, so
    // 5 with 4 digits and commas becomes 0,005. INT_MIN has no positive counterpart in an int, so
    // its digits cannot be had by plain negation.
    const SCase cases[] = {
        {0, 0, false, {0}},
        {5, 3, false, {0, 0, 5}},
        {-5, 3, false, {M, 0, 0, 5}},
        {1000, 0, true, {1, C, 0, 0, 0}},
        {999, 0, true, {9, 9, 9}},
        {12345, 2, false, {1, 2, 3, 4, 5}},
        {-1234567, 0, true, {M, 1, C, 2, 3, 4, C, 5, 6, 7}},
        {5, 4, true, {0, C, 0, 0, 5}},
        {INT_MIN, 0, false, {M, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
        {INT_MAX, 0, true, {2, C, 1, 4, 7, C, 4, 8, 3, C, 6, 4, 7}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CNumeralSprite::MakeGlyphList(c.value, c.digits, c.comma), c.glyphs) << c.value;
    // The digit count is held to 1,024.
    EXPECT_EQ(CNumeralSprite::MakeGlyphList(7, 100000, false).size(), 1024u);
    auto* sprite = new CNumeralSprite;
    // The setter keeps the same limit as the static function, and a negative count acts like 0,
    // which leaves the single digit of the value 1.
    sprite->SetDigits(5000);
    sprite->SetValue(1);
    EXPECT_EQ(sprite->GetGlyphCount(), 1024);
    sprite->SetDigits(-3);
    EXPECT_EQ(sprite->GetGlyphCount(), 1);
    sprite->Release();
}

// Glyph CGs "n0" to "n11", 20 x 10 each, and "cells", a 200 x 12 strip.
class NumeralSprite : public spritetest::CCGSpriteTest {
protected:
    void SetUp() override
    {
        std::vector<std::pair<std::string, std::pair<int, int>>> cgs;
        // One CG for each glyph index, the minus sign and the comma included, so the pattern "n%d"
        // finds an image for all of them.
        for (int i = 0; i < CNumeralSprite::kGlyphCount; ++i)
            cgs.push_back({"n" + std::to_string(i), {20, 10}});
        cgs.push_back({"cells", {200, 12}});
        StartWith(cgs);
    }

    // The part at (100, 50).
    static partsengine::CPartsModelBlender PartBlender() { return spritetest::PartBlenderAt(100.0f, 50.0f); }

    // Each glyph's drawn screen span [left, right) and shown flag after a
    // blender update, as "left-right" or "-" when hidden.
    static std::vector<std::string> Row(CNumeralSprite& sprite)
    {
        partsengine::CPartsModelBlender blender = PartBlender();
        // The shown flags and projected corners come from this call, so it must precede the loop.
        sprite.ApplyBlender(blender);
        std::vector<std::string> row;
        for (int i = 0; i < sprite.GetGlyphCount(); ++i) {
            const ririduri::CSprite* glyph = sprite.GetGlyph(i).GetSprite();
            // A glyph without an image and one that is hidden give the same "-".
            if (!glyph || !glyph->shown) {
                row.push_back("-");
                continue;
            }
            // Corners 0 and 3 give the left and right edges. They are floats, so they are rounded
            // before being turned into text.
            row.push_back(std::to_string(std::lround(glyph->projected[0].x)) + "-" +
                          std::to_string(std::lround(glyph->projected[3].x)));
        }
        return row;
    }
};

// Uses one sprite throughout, and settings carry over: zero padding stays off from the second
// check to the end.
TEST_F(NumeralSprite, LeadingZerosFollowThePaddingAndKeepTheirPlace)
{
    auto* sprite = new CNumeralSprite;
    EXPECT_EQ(sprite->GetType(), 22);
    ASSERT_TRUE(sprite->SetCG("n%d"));
    sprite->SetValue(5);
    sprite->SetDigits(3);
    EXPECT_EQ(Row(*sprite), (std::vector<std::string>{"100-120", "120-140", "140-160"}));
    sprite->SetZeroPadding(false);
    EXPECT_EQ(Row(*sprite), (std::vector<std::string>{"-", "-", "140-160"}));
    // Hidden zeros still take their room, three glyphs of 20, so the digits do not shift when
    // padding is switched. They are not hit, though: x 105.5 lies in the first hidden zero and x
    // 145.5 in the visible 5.
    EXPECT_EQ(sprite->GetWidth(), 60);
    EXPECT_FALSE(sprite->HitTest(105.5f, 55.5f, PartBlender(), false));
    EXPECT_TRUE(sprite->HitTest(145.5f, 55.5f, PartBlender(), false));
    // A minus sign in front keeps the zeros.
    sprite->SetValue(-5);
    // Padding is still off here. The glyphs are the sign, two zeros and the 5, and hiding the
    // zeros would leave a gap after the sign.
    EXPECT_EQ(Row(*sprite), (std::vector<std::string>{"100-120", "120-140", "140-160", "160-180"}));
    // The last glyph always shows.
    sprite->SetDigits(0);
    sprite->SetValue(0);
    // The only 0 is also a leading zero, but hiding it would leave nothing to see for the value 0.
    EXPECT_EQ(Row(*sprite), (std::vector<std::string>{"100-120"}));
    // Spacing goes between glyphs; the area cuts the row.
    sprite->SetValue(123);
    sprite->SetSpacing(4);
    EXPECT_EQ(Row(*sprite), (std::vector<std::string>{"100-120", "124-144", "148-168"}));
    // Three glyphs of 20 and two gaps of 4 make 68; no gap follows the last glyph.
    EXPECT_EQ(sprite->GetWidth(), 68);
    sprite->SetSpacing(0);
    sprite->SetArea(common::CRect(0, 0, 30, 10));
    // Of the 60 pixels 30 remain: the first glyph whole, 10 pixels of the second and nothing of
    // the third, which is hidden.
    EXPECT_EQ(Row(*sprite), (std::vector<std::string>{"100-120", "120-130", "-"}));
    // An area further right shows the row from there.
    sprite->SetArea(common::CRect(15, 0, 30, 10));
    // The area starts 15 pixels into the row, so 5 pixels of the first glyph remain, then 20 and
    // 5, again 30 in all. The cut row moves to the part's left edge.
    EXPECT_EQ(Row(*sprite), (std::vector<std::string>{"100-105", "105-125", "125-130"}));
    // Bad patterns are refused.
    for (const char* pattern : {"n", "n%s", "n%d%d", "n%*d"})
        EXPECT_FALSE(sprite->SetCG(pattern)) << pattern;
    // A refused pattern must not replace the name in use.
    EXPECT_EQ(sprite->GetCGName(), "n%d");
    sprite->Release();
}

TEST_F(NumeralSprite, CellsOfOneCGAreCutByTheWidthList)
{
    auto* sprite = new CNumeralSprite;
    // The widths also set where the cells start: 0, 10, 22 and 36. Glyph 2 is therefore the 14
    // pixels from x 22, over the full height of 12.
    sprite->SetCGWidths("cells", {10, 12, 14, 16});
    sprite->SetValue(2);
    ASSERT_EQ(sprite->GetGlyphCount(), 1);
    ISurface* glyph = sprite->GetGlyph(0).GetSurface();
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->GetWidth(), 14);
    EXPECT_EQ(glyph->GetHeight(), 12);
    // Pixel (0, 0) of glyph 2 is pixel (22, 0) of the strip (seed 12).
    ISurface* strip = imagetest::Pattern(200, 12, true, true, 12);
    EXPECT_EQ(std::memcmp(glyph->GetPixelAddress(0, 0), strip->GetPixelAddress(22, 0), 4), 0);
    strip->Release();
    // A glyph without a width is empty and takes no room.
    sprite->SetValue(42);
    // The value 42 needs glyph 4, but the list only covers 0 to 3. The width stays at the 14
    // pixels of the digit 2.
    EXPECT_EQ(sprite->GetGlyph(0).GetSurface(), nullptr);
    EXPECT_EQ(sprite->GetWidth(), 14);
    EXPECT_FALSE(sprite->SetDisplayType(3));
    sprite->Release();
}

// One sprite for each source of glyphs, set to values far from the defaults so that a lost field
// shows in the bytes.
TEST_F(NumeralSprite, RecordsAndEXTextOfEveryDisplayTypeReadBack)
{
    auto* cg = new CNumeralSprite;
    ASSERT_TRUE(cg->SetCG("n%d"));
    cg->SetValue(-1234);
    cg->SetComma(true);
    cg->SetDigits(6);
    cg->SetZeroPadding(false);
    cg->SetSpacing(-2);
    cg->SetArea(common::CRect(0, 0, 50, 8));
    auto* cells = new CNumeralSprite;
    cells->SetCGWidths("cells", {10, 12, 14});
    // The digits 2, 1 and 0 use exactly the three cells that have a width.
    cells->SetValue(210);
    auto* font = new CNumeralSprite;
    font->SetFont(textsurface::CTextSurfaceProperty(3, 24, 10, 20, 30, 1.5f, 2.0f, 40, 50, 60));
    font->SetFullWidth(true);
    font->SetValue(7);
    for (CNumeralSprite* source : {cg, cells, font}) {
        SCOPED_TRACE(source->GetDisplayType());
        const auto bytes = spritetest::Saved(*source);
        auto* loaded = new CNumeralSprite;
        fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
        ASSERT_TRUE(loaded->Load(40, reader, false));
        EXPECT_EQ(spritetest::Saved(*loaded), bytes);
        // The glyph list and width are compared as well, because equal records alone would not
        // show that the row was rebuilt after loading.
        EXPECT_EQ(loaded->GetGlyphIndices(), source->GetGlyphIndices());
        EXPECT_EQ(loaded->GetWidth(), source->GetWidth());
        for (std::size_t cut = 0; cut < bytes.size(); cut += 3) {
            fileimage::CFileImageAnalyser shortReader(bytes.data(), bytes.data() + cut);
            EXPECT_FALSE(loaded->Load(40, shortReader, false)) << cut;
        }
        // The cut records were loaded into the same sprite, so a partly applied one would show
        // here.
        EXPECT_EQ(spritetest::Saved(*loaded), bytes);
        loaded->Release();

        std::vector<std::string> lines;
        source->DumpEX(lines);
        auto* read = new CNumeralSprite;
        spritetest::ReadLines(*read, lines);
        EXPECT_EQ(spritetest::Saved(*read), bytes);
        read->Release();
    }
    std::vector<std::string> lines;
    cells->DumpEX(lines);
    ASSERT_GE(lines.size(), 3u);
    // The text always fills the list up to twelve entries, one per glyph index, and ends with a
    // comma and a space before the bracket.
    EXPECT_EQ(lines[2], "\x95\x9d\x83\x8a\x83\x58\x83\x67 = [10, 12, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, ]");

    // A display type outside 0 to 2, a negative width count and a bad
    // pattern fail the load and change nothing.
    const auto before = spritetest::Saved(*cg);
    // Each row spoils one field and leaves the other two valid, so every check has to refuse by
    // itself.
    for (const auto& [type, count, pattern] :
         std::vector<std::tuple<int, int, std::string>>{{3, 0, "n%d"}, {0, -1, "n%d"}, {0, 0, "n%s"}}) {
        fileimage::CFileImageMaker bad;
        bad.WriteString(pattern);
        bad.WriteInt32(type);
        bad.WriteInt32(count);
        // The zeros keep the record from ending right after the field under test, so the refusal
        // does not come merely from running out of data there.
        for (int i = 0; i < 20; ++i)
            bad.WriteInt32(0);
        fileimage::CFileImageAnalyser reader(bad.GetData(), bad.GetData() + bad.GetSize());
        EXPECT_FALSE(cg->Load(40, reader, false)) << type << " " << count << " " << pattern;
        EXPECT_EQ(spritetest::Saved(*cg), before);
    }
    font->Release();
    cells->Release();
    cg->Release();
}

} // namespace
