/*
 * Cuts a 200 x 20 bar to a fraction and checks which part of it is shown, where it lands on screen
 * and where it can be hit. Shown reads the result back from the engine sprite, so ApplyBlender has
 * to run first to place it. The horizontal and vertical gauges share the CGaugeSprite interface
 * and differ in the direction of the cut. The last test takes the settings through the current
 * record, an older one and the text form.
 */
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "graphics/ririduri/Sprite.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/GaugeSprite.h"
#include "tests/parts/sprites/SpriteRoundTrip.h"

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using partsengine::CGaugeSprite;
using partsengine::CHGaugeSprite;
using partsengine::CVGaugeSprite;

// A 200 x 20 bar.
class GaugeSprite : public spritetest::CCGSpriteTest {
protected:
    void SetUp() override { StartWith({{"bar", {200, 20}}, {"other", {30, 30}}}); }

    // The part at (100, 50).
    static partsengine::CPartsModelBlender PartBlender() { return spritetest::PartBlenderAt(100.0f, 50.0f); }
};

// What the engine sprite shows: the screen rectangle, the texture
// rectangle, and whether it is drawn.
struct SShown {
    int left, top, right, bottom;
    int u0, v0, u1, v1;
    bool shown;

    bool operator==(const SShown&) const = default;
};

// GoogleTest prints both sides of a failed comparison through this; without it they would appear
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const SShown& s)
{
    return out << "screen (" << s.left << ", " << s.top << ")-(" << s.right << ", " << s.bottom << ") texture ("
               << s.u0 << ", " << s.v0 << ")-(" << s.u1 << ", " << s.v1 << ") shown " << s.shown;
}

SShown Shown(CGaugeSprite& gauge)
{
    // The sprite is used without a null check, so a CG must have been loaded.
    const ririduri::CSprite& sprite = *gauge.GetSpriteSurface().GetSprite();
    auto round = [](float v) { return int(std::lround(v)); };
    // Corners 0 and 3 lie opposite each other and give the whole rectangle as long as the part is
    // not rotated. Rounding absorbs small float errors of the projection.
    return {round(sprite.projected[0].x), round(sprite.projected[0].y), round(sprite.projected[3].x),
            round(sprite.projected[3].y), round(sprite.texCoords[0].u), round(sprite.texCoords[0].v),
            round(sprite.texCoords[3].u), round(sprite.texCoords[3].v), sprite.shown != 0};
}

TEST_F(GaugeSprite, TheBarIsCutToTheFractionAndKeepsItsAnchoredEnd)
{
    struct SCase {
        const char* name;
        bool vertical;
        float numerator, denominator;
        bool reverse;
        common::CRect area;
        SShown expected;
    };
    const common::CRect whole;
    // Screen positions start from the part at (100, 50). For the third of the area from 50, the
    // shown width is 33 of 100, and reversed it keeps the right end: it begins 67 in, at 100 + 67
    // = 167 on screen and 50 + 67 = 117 in the texture. The upright quarter is 5 of 20 rows, so
    // the bottom piece begins at row 15, at 50 + 15 = 65 on screen.
    const SCase cases[] = {
        {"half shows the left half", false, 50, 100, false, whole, {100, 50, 200, 70, 0, 0, 100, 20, true}},
        {"reversed, the right half in place", false, 50, 100, true, whole, {200, 50, 300, 70, 100, 0, 200, 20, true}},
        {"above the denominator: full", false, 150, 100, false, whole, {100, 50, 300, 70, 0, 0, 200, 20, true}},
        {"equal: full", false, 100, 100, true, whole, {100, 50, 300, 70, 0, 0, 200, 20, true}},
        {"denominator 0: full", false, 5, 0, false, whole, {100, 50, 300, 70, 0, 0, 200, 20, true}},
        {"a third of 100 is 33", false, 1, 3, false, {0, 0, 100, 20}, {100, 50, 133, 70, 0, 0, 33, 20, true}},
        {"a third of an area from 50", false, 1, 3, true, {50, 0, 100, 20}, {167, 50, 200, 70, 117, 0, 150, 20, true}},
        {"a quarter shows the bottom", true, 25, 100, false, whole, {100, 65, 300, 70, 0, 15, 200, 20, true}},
        {"reversed, the top quarter", true, 25, 100, true, whole, {100, 50, 300, 55, 0, 0, 200, 5, true}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The deleter calls Release because the gauges are given up that way, and it also runs
        // when the ASSERT below leaves the test early.
        std::unique_ptr<CGaugeSprite, void (*)(CGaugeSprite*)> gauge(
            c.vertical ? static_cast<CGaugeSprite*>(new CVGaugeSprite) : new CHGaugeSprite,
            [](CGaugeSprite* g) { g->Release(); });
        ASSERT_TRUE(gauge->SetCG("bar"));
        gauge->SetFraction(c.numerator, c.denominator);
        gauge->SetReverse(c.reverse);
        gauge->SetArea(c.area);
        partsengine::CPartsModelBlender blender = PartBlender();
        gauge->ApplyBlender(blender);
        EXPECT_EQ(Shown(*gauge), c.expected);
        // The full bar's size, whatever the fraction.
        EXPECT_EQ(gauge->GetWidth(), c.area.size.cx > 0 ? c.area.size.cx : 200);
        EXPECT_EQ(gauge->GetHeight(), 20);
    }
}

TEST_F(GaugeSprite, AnEmptyBarIsNeitherDrawnNorHit)
{
    auto* gauge = new CHGaugeSprite;
    EXPECT_EQ(gauge->GetType(), 20);
    ASSERT_TRUE(gauge->SetCG("bar"));
    const partsengine::CPartsModelBlender blender = PartBlender();
    gauge->SetFraction(40, 100);
    // 40 of 100 shows 80 pixels, from 100 to 180 on screen: 150.5 lies inside, while 190.5 is
    // still on the CG but past the cut.
    EXPECT_TRUE(gauge->HitTest(150.5f, 60.5f, blender, false));
    EXPECT_FALSE(gauge->HitTest(190.5f, 60.5f, blender, false));
    // The last value would be 0.8 of a pixel, which is cut down to 0 and not rounded up to 1.
    for (const float numerator : {-5.0f, 0.0f, 0.4f}) {
        gauge->SetFraction(numerator, 100);
        // ApplyBlender gets a copy, so HitTest works with the blender as it was made.
        partsengine::CPartsModelBlender drawn = blender;
        gauge->ApplyBlender(drawn);
        EXPECT_FALSE(gauge->GetSpriteSurface().GetSprite()->shown) << numerator;
        // The point is in the bar's first pixel, which even the narrowest visible bar would cover.
        EXPECT_FALSE(gauge->HitTest(100.5f, 50.5f, blender, false)) << numerator;
    }
    // A missing CG keeps the bar.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gauge->SetCG("missing"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gauge->GetCGName(), "bar");
    EXPECT_EQ(gauge->GetWidth(), 200);
    gauge->Release();
}

TEST_F(GaugeSprite, RecordsOfEveryVersionAndEXTextReadBack)
{
    auto* gauge = new CVGaugeSprite;
    EXPECT_EQ(gauge->GetType(), 21);
    ASSERT_TRUE(gauge->SetCG("bar"));
    gauge->SetFraction(12.5f, 50.0f);
    gauge->SetReverse(true);
    gauge->SetArea(common::CRect(1, 2, 30, 10));
    const auto bytes = spritetest::Saved(*gauge);

    auto* loaded = new CVGaugeSprite;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(loaded->Load(40, reader, false));
    EXPECT_EQ(spritetest::Saved(*loaded), bytes);
    // Tries every shorter length, from no bytes at all to one byte too few.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        fileimage::CFileImageAnalyser shortReader(bytes.data(), bytes.data() + cut);
        EXPECT_FALSE(loaded->Load(40, shortReader, false)) << cut;
    }
    // None of the failed loads may leave half-read values behind, so the gauge still saves the
    // same record.
    EXPECT_EQ(spritetest::Saved(*loaded), bytes);

    // Version 32 has no reverse byte.
    fileimage::CFileImageMaker old;
    // The name comes first, then two floats with the numerator leading, then four integers.
    old.WriteString("other");
    old.WriteFloat(1.0f);
    old.WriteFloat(4.0f);
    old.WriteInt32(0);
    old.WriteInt32(0);
    old.WriteInt32(0);
    old.WriteInt32(0);
    fileimage::CFileImageAnalyser oldReader(old.GetData(), old.GetData() + old.GetSize());
    ASSERT_TRUE(loaded->Load(32, oldReader, false));
    // The gauge was reversed by the first load, so this shows that the older record resets the
    // setting and does not just leave it alone.
    EXPECT_FALSE(loaded->IsReversed());
    EXPECT_EQ(loaded->GetCGName(), "other");
    EXPECT_EQ(loaded->GetNumerator(), 1.0f);
    // A CG that does not load fails the load.
    fileimage::CFileImageMaker missing;
    missing.WriteString("missing");
    // Six zero integers fill the same 24 bytes as the two floats and four integers, so the record
    // is complete and only the CG name can make it fail.
    for (int i = 0; i < 6; ++i)
        missing.WriteInt32(0);
    fileimage::CFileImageAnalyser missingReader(missing.GetData(), missing.GetData() + missing.GetSize());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loaded->Load(32, missingReader, false));
    testing::internal::GetCapturedStderr();
    loaded->Release();

    std::vector<std::string> lines;
    gauge->DumpEX(lines);
    // The denominator is written before the numerator, the other way round from SetFraction. Both
    // values are exact in six decimals, so the text loses nothing.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "\x82\x62\x82\x66\x96\xbc = \"bar\"", "\x95\xaa\x95\xea = 50.000000",
                         "\x95\xaa\x8e\x71 = 12.500000", "\x94\xbd\x93\x5d = 1",
                         "\x83\x54\x81\x5b\x83\x74\x83\x46\x83\x43\x83\x58\x83\x47\x83\x8a\x83\x41 = [1, 2, 30, 10]"}));
    auto* read = new CVGaugeSprite;
    spritetest::ReadLines(*read, lines);
    // A new gauge filled from the text saves the same bytes, so the text carries everything the
    // record does.
    EXPECT_EQ(spritetest::Saved(*read), bytes);
    read->Release();
    gauge->Release();
}

} // namespace
