// Text runs: joined dashes, fading characters, glyphs cut to the window,
// runs that move on the screen, decorations, and hits on packed glyphs.

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/sprites/text/GlyphAtlas.h"
#include "tests/parts/sprites/SpriteFixture.h"
#include "tests/parts/sprites/text/TextFixture.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using partsengine::CTextDecoration;
using partsengine::CTextLineSprite;
using partsengine::SGlyphCut;

constexpr const char* kDash = "\x81\x5c";

class TextLineSprite : public texttest::CTextSpriteTest {
protected:
    static void Place(CTextLineSprite& run, int elapsed)
    {
        partsengine::CPartsModelBlender blender;
        blender.ApplyModel(partsengine::SPartsModelValues());
        run.ApplyText(run.GetHeight(), blender, 0, 0, 0, 0, common::CRect(), elapsed);
    }
};

// Pixel (x, y) of the picture a sprite shows (its area of a shared
// surface, or its own surface).
const std::uint8_t* Shown(const partsengine::CSpriteSurface& sprite, int x, int y)
{
    const int left = sprite.IsAreaSet() ? sprite.GetArea().pos.x : 0;
    const int top = sprite.IsAreaSet() ? sprite.GetArea().pos.y : 0;
    return sprite.GetSurface()->GetPixelAddress(left + x, top + y);
}

TEST_F(TextLineSprite, DashesJoinIntoOneBarAndASingleOneIsAGlyph)
{
    CTextLineSprite run;
    int cursor = 0;
    run.SetText(std::string(kDash) + kDash + kDash + "a" + kDash, "", true, 0, cursor);
    const auto& sprites = run.GetGlyphs();
    ASSERT_EQ(sprites.size(), 5u);
    const int g = sprites[0]->GetWidth();
    const int d = sprites[0]->GetHeight();
    ASSERT_GT(g, 0);
    EXPECT_EQ(d, 16);
    // The three pieces have pictures of their own; the single dash and the
    // letter are glyphs of one shared pack.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(sprites[i]->IsAreaSet()) << i;
        EXPECT_EQ(sprites[i]->GetWidth(), g) << i;
    }
    EXPECT_TRUE(sprites[3]->IsAreaSet());
    EXPECT_TRUE(sprites[4]->IsAreaSet());
    EXPECT_EQ(sprites[3]->GetSurface(), sprites[4]->GetSurface());

    // Side by side the pieces make one bar: every column from the end of
    // the first piece's inset to the start of the last one's is the same.
    int inked = -1;
    for (int x = 0; x < g && inked < 0; ++x)
        for (int y = 0; y < d; ++y)
            if (Shown(*sprites[0], x, y)[3])
                inked = x;
    ASSERT_GE(inked, 0);
    const auto column = [&](int x, int y) { return Shown(*sprites[std::size_t(x / g)], x % g, y); };
    int seams = 0;
    for (int x = inked; x < 3 * g - inked; ++x)
        for (int y = 0; y < d; ++y)
            if (std::memcmp(column(x, y), column(inked, y), 4) != 0)
                ++seams;
    EXPECT_EQ(seams, 0);

    // With joining off every dash is a glyph.
    CTextLineSprite plain;
    cursor = 0;
    plain.SetText(std::string(kDash) + kDash, "", false, 0, cursor);
    ASSERT_EQ(plain.GetGlyphs().size(), 2u);
    EXPECT_TRUE(plain.GetGlyphs()[0]->IsAreaSet());
}

TEST_F(TextLineSprite, EqualCharactersShowOnePlaceOfThePageAndOthersTheirOwn)
{
    // One- and two-byte characters, repeated; a two-byte one whose second
    // byte is a one-byte character of the text.
    const std::vector<std::string> characters = {"a", "b", "c", "a", "\x82\xa0", "b", "\x82\x61", "\x82\xa0", "c"};
    std::string text;
    for (const std::string& character : characters)
        text += character;
    CTextLineSprite run;
    int cursor = 0;
    run.SetText(text, "", true, 0, cursor);
    Place(run, 0);
    const auto& glyphs = run.GetGlyphs();
    ASSERT_EQ(glyphs.size(), characters.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        for (std::size_t j = 0; j < glyphs.size(); ++j) {
            const ririduri::CSprite& a = *glyphs[i]->GetSprite();
            const ririduri::CSprite& b = *glyphs[j]->GetSprite();
            const bool same =
                a.GetSurface() == b.GetSurface() && std::memcmp(a.texCoords, b.texCoords, sizeof a.texCoords) == 0;
            EXPECT_EQ(same, characters[i] == characters[j]) << "glyphs " << i << " and " << j;
        }
    }
}

// A run that takes another text keeps the glyphs of the characters both
// texts begin with; every glyph then shows what a fresh run of the new
// text shows, whichever bytes, two-byte characters, line breaks or dashes
// the two texts share.
TEST_F(TextLineSprite, ARunTakingAnotherTextShowsTheGlyphsOfAFreshRun)
{
    struct SCase {
        std::string previous;
        std::string text;
    };
    const SCase cases[] = {
        {"abc", "abd"},
        {"abc", "xbc"},
        {"ab", "abc"},
        {"abc", "ab"},
        {"\x82\xa0" "b", "\x82\xa1" "b"},
        {"a\nb", "a\nc"},
        {std::string("a") + kDash + "b", std::string("a") + kDash + "c"},
        {std::string(kDash) + kDash + "a", std::string(kDash) + kDash + "b"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.previous + " to " + c.text);
        int cursor = 0;
        // The atlas has every character already: no page is copied below.
        CTextLineSprite().SetText(c.previous + c.text, "", true, 0, cursor);
        CTextLineSprite taken;
        CTextLineSprite fresh;
        cursor = 0;
        taken.SetText(c.previous, "", true, 0, cursor);
        Place(taken, 0);
        cursor = 0;
        taken.SetText(c.text, "", true, 0, cursor);
        cursor = 0;
        fresh.SetText(c.text, "", true, 0, cursor);
        ASSERT_EQ(taken.GetGlyphs().size(), fresh.GetGlyphs().size());
        for (std::size_t i = 0; i < fresh.GetGlyphs().size(); ++i) {
            const partsengine::CSpriteSurface& a = *taken.GetGlyphs()[i];
            const partsengine::CSpriteSurface& b = *fresh.GetGlyphs()[i];
            EXPECT_EQ(a.IsAreaSet(), b.IsAreaSet()) << "glyph " << i;
            if (a.IsAreaSet() && b.IsAreaSet()) {
                EXPECT_EQ(a.GetSurface(), b.GetSurface()) << "glyph " << i;
                EXPECT_EQ(a.GetArea(), b.GetArea()) << "glyph " << i;
            }
        }
    }
}

// After the atlas started again, a run that takes a text beginning with
// the characters it shows leaves the old page for the one the other runs'
// glyphs show: one texture for all of them, and the old page goes.
TEST_F(TextLineSprite, ARunKeepingItsFirstCharactersMovesThemToThePageOfTheOtherRuns)
{
    CTextLineSprite held;
    CTextLineSprite other;
    int cursor = 0;
    held.SetText("ab", "", true, 0, cursor);
    ISurface* old = held.GetGlyphs()[0]->GetSurface();
    // As when texts in ever new looks filled every page.
    partsengine::GetGlyphAtlas().Clear();
    cursor = 0;
    other.SetText("abc", "", true, 0, cursor);
    ISurface* copy = other.GetGlyphs()[0]->GetSurface();
    ASSERT_NE(old, copy);
    cursor = 0;
    held.SetText("abc", "", true, 0, cursor);
    ASSERT_EQ(held.GetGlyphs().size(), 3u);
    for (const auto& glyph : held.GetGlyphs())
        EXPECT_EQ(glyph->GetSurface(), copy);
    Place(held, 0);
    Place(other, 0);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(held.GetGlyphs()[i]->GetSprite()->texCoords, other.GetGlyphs()[i]->GetSprite()->texCoords,
                              sizeof(ririduri::STexCoord[4])),
                  0)
            << "glyph " << i;
}

TEST_F(TextLineSprite, CharactersFadeInOneAfterAnother)
{
    CTextLineSprite run;
    int cursor = 300;
    run.SetText("abcd", "", true, 100, cursor);
    EXPECT_EQ(run.GetStartTime(), 300);
    EXPECT_EQ(cursor, 700);
    Place(run, 600);
    const auto alpha = [&](int i) { return run.GetGlyphs()[std::size_t(i)]->GetSprite()->alpha; };
    EXPECT_EQ(alpha(0), 255);
    EXPECT_EQ(alpha(1), 255);
    EXPECT_EQ(alpha(2), 127); // (600 - 500) x 0.005 = 0.5
    EXPECT_EQ(alpha(3), 0);
    EXPECT_FALSE(run.IsDisplayFinished(600));
    EXPECT_TRUE(run.IsDisplayFinished(800));
    // Once all were shown the run stays shown, whatever the time.
    Place(run, 1000);
    EXPECT_EQ(run.GetCharacterTime(), 0);
    Place(run, 0);
    EXPECT_EQ(alpha(3), 255);

    // Times beyond the int range stop at its end.
    CTextLineSprite late;
    cursor = INT_MAX - 10;
    late.SetText("ab", "", true, INT_MAX, cursor);
    EXPECT_EQ(cursor, INT_MAX);
    Place(late, INT_MAX);
    EXPECT_EQ(late.GetGlyphs()[0]->GetSprite()->alpha, 12); // 10 ms of 200
    EXPECT_EQ(late.GetGlyphs()[1]->GetSprite()->alpha, 0);
}

TEST_F(TextLineSprite, GlyphsAreCutToTheWindow)
{
    // A 10 x 20 glyph against the window (100, 50, 200, 100) with the
    // anchor (0, 0).
    struct SCase {
        const char* name;
        std::int64_t x, y;
        SGlyphCut cut;
    };
    const SCase cases[] = {
        {"inside", 150, 80, {true, 50, 30, common::CRect()}},
        {"on the left edge", 100, 80, {true, 0, 30, common::CRect(0, 0, 10, 20)}},
        {"across the left edge", 96, 80, {true, 0, 30, common::CRect(4, 0, 6, 20)}},
        {"left of the window", 80, 80, {false, 80, 80, common::CRect()}},
        {"across the bottom", 150, 140, {true, 50, 90, common::CRect(0, 0, 10, 10)}},
        {"below the window", 150, 150, {false, 150, 150, common::CRect()}},
    };
    for (const SCase& c : cases) {
        const SGlyphCut cut = partsengine::ClipGlyphToWindow(c.x, c.y, 10, 20, 0, 0, common::CRect(100, 50, 200, 100));
        EXPECT_EQ(cut.shown, c.cut.shown) << c.name;
        if (!cut.shown)
            continue;
        EXPECT_EQ(cut.x, c.cut.x) << c.name;
        EXPECT_EQ(cut.y, c.cut.y) << c.name;
        EXPECT_EQ(cut.area, c.cut.area) << c.name;
    }
    // Without a window nothing is cut.
    const SGlyphCut whole = partsengine::ClipGlyphToWindow(5, 6, 10, 20, 0, 0, common::CRect(0, 0, 0, 10));
    EXPECT_TRUE(whole.shown);
    EXPECT_EQ(whole.x, 5);
    EXPECT_EQ(whole.area, common::CRect());
}

// What a glyph's engine sprite holds after its placement: equal bits for
// equal placements.
void ExpectSamePlacement(const partsengine::CSpriteSurface& moved, const partsengine::CSpriteSurface& fresh,
                         const std::string& where)
{
    const ririduri::CSprite& a = *moved.GetSprite();
    const ririduri::CSprite& b = *fresh.GetSprite();
    const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    EXPECT_TRUE(same(a.corners, b.corners)) << where;
    EXPECT_TRUE(same(a.projected, b.projected)) << where;
    EXPECT_TRUE(same(a.texCoords, b.texCoords)) << where;
    EXPECT_TRUE(same(a.colour, b.colour) && same(a.addColour, b.addColour) && same(a.scale, b.scale)) << where;
    EXPECT_EQ(a.alpha, b.alpha) << where;
    EXPECT_EQ(a.shown, b.shown) << where;
    EXPECT_EQ(a.blendType, b.blendType) << where;
    EXPECT_EQ(a.filter, b.filter) << where;
    EXPECT_EQ(a.clip, b.clip) << where;
    EXPECT_EQ(a.clipRect, b.clipRect) << where;
    EXPECT_EQ(a.viewSize, b.viewSize) << where;
    EXPECT_EQ(moved.IsShown(), fresh.IsShown()) << where;
    EXPECT_EQ(moved.rotated, fresh.rotated) << where;
}

TEST_F(TextLineSprite, ARunPlacedAgainAfterAMoveHasTheGlyphsOfAFreshPlacement)
{
    // A line of a scrolled list moves up and down frame after frame, now and
    // then also sideways, faded, tinted or scaled, or under another centre
    // or camera as it moves; its glyphs are those of the same run placed for
    // the first time there. One window cuts the last glyphs and touches the
    // others' edges; the other shows every glyph whole, so that a plain move
    // takes each of them by the edges of its own height.
    struct SStep {
        float x, y, scale;
        int alpha, red;
        float centreX;
        int camera;
    };
    const SStep steps[] = {
        {10, 10, 1, 255, 255, 640, 0},    {10, 58, 1, 255, 255, 640, 0},    {10, -38, 1, 255, 255, 640, 0},
        {10, 41.5f, 1, 255, 255, 640, 0}, {13, 41.5f, 1, 255, 255, 640, 0}, {13, 500, 1, 255, 255, 640, 0},
        {13, 500, 1, 128, 255, 640, 0},   {13, 452, 1, 128, 255, 640, 0},   {13, 452, 1, 128, 40, 640, 0},
        {13, 404, 1, 128, 40, 640, 0},    {13, 404, 2, 128, 40, 640, 0},    {13, 356, 2, 128, 40, 640, 0},
        {13, 1e30f, 1, 255, 255, 640, 0}, {13, 20, 1, 255, 255, 640, 0},    {13, 20, 1, 255, 255, 640, 0},
        {13, 68, 1, 255, 255, 600, 0},    {13, 20, 1, 255, 255, 600, 0},    {13, 68, 1, 255, 255, 600, 1},
        {13, 20, 1, 255, 255, 600, 1},
    };
    const std::string text = "item 1234 Wj";
    const partsengine::CProjection cameras[] = {partsengine::CProjection(1280, 720, 30.0f),
                                                partsengine::CProjection(800, 600, 45.0f)};
    const auto blenderAt = [&](const SStep& step) {
        partsengine::CPartsModelBlender blender;
        blender.SetProjection(cameras[step.camera]);
        // The view's centre, as a running program has it.
        blender.transform.centreX = step.centreX;
        blender.transform.centreY = 360.0f;
        partsengine::SPartsModelValues values;
        values.x = step.x;
        values.y = step.y;
        values.scaleX = values.scaleY = step.scale;
        values.alpha = step.alpha;
        values.multiplyColor.r = step.red;
        blender.ApplyModel(values);
        return blender;
    };
    for (const int windowWidth : {70, 1000}) {
        CTextLineSprite moved;
        int cursor = 0;
        moved.SetText(text, "", true, 0, cursor);
        const std::int64_t height = moved.GetHeight();
        const common::CRect window(0, 0, windowWidth, int(height));
        for (const SStep& step : steps) {
            const partsengine::CPartsModelBlender blender = blenderAt(step);
            CTextLineSprite fresh;
            cursor = 0;
            fresh.SetText(text, "", true, 0, cursor);
            for (CTextLineSprite* run : {&moved, &fresh})
                run->ApplyText(height, blender, 2, 0, 0, 0, window, 0);
            const auto& a = moved.GetGlyphs();
            const auto& b = fresh.GetGlyphs();
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(a[i]->GetArea(), b[i]->GetArea());
                ExpectSamePlacement(*a[i], *b[i],
                                    "glyph " + std::to_string(i) + " at " + std::to_string(step.x) + ", " +
                                        std::to_string(step.y) + " scale " + std::to_string(step.scale) + " alpha " +
                                        std::to_string(step.alpha) + " red " + std::to_string(step.red) +
                                        " centre " + std::to_string(step.centreX) + " camera " +
                                        std::to_string(step.camera) + " window " + std::to_string(windowWidth));
            }
        }
    }
}

TEST_F(TextLineSprite, AMovedRunMasksItsGlyphsAgainWithTheClipper)
{
    // A part that lets its alpha clipper go takes the mask off the sprites
    // below it; the run's next move under the clipper masks every glyph
    // again, as a fresh placement would.
    partsengine::CSpriteSurface picture;
    ASSERT_TRUE(picture.CreateFilled(8, 8, 0, 0, 0, 255));
    spritetest::CClipperPart clipper(picture.GetSprite());
    const auto blenderAt = [&](float y) {
        partsengine::CPartsModelBlender blender;
        // The view's centre, as a running program has it.
        blender.transform.centreX = 320.0f;
        blender.transform.centreY = 240.0f;
        partsengine::SPartsModelValues values;
        values.y = y;
        values.alphaClipper = &clipper;
        blender.ApplyModel(values);
        return blender;
    };
    CTextLineSprite run;
    int cursor = 0;
    run.SetText("item 1234 Wj", "", true, 0, cursor);
    const auto masks = [&] {
        std::vector<const ririduri::CSprite*> shown;
        for (const auto& glyph : run.GetGlyphs())
            shown.push_back(glyph->GetSprite()->GetMask());
        return shown;
    };
    const std::vector<const ririduri::CSprite*> all(run.GetGlyphs().size(), picture.GetSprite());
    for (const float y : {10.0f, 58.0f}) {
        run.ApplyText(run.GetHeight(), blenderAt(y), 0, 0, 0, 0, common::CRect(), 0);
        EXPECT_EQ(masks(), all) << y;
    }
    for (const auto& glyph : run.GetGlyphs())
        glyph->ReleaseMask();
    run.ApplyText(run.GetHeight(), blenderAt(106.0f), 0, 0, 0, 0, common::CRect(), 0);
    EXPECT_EQ(masks(), all);
}

TEST_F(TextLineSprite, DecorationsSaveTheirValuesAndLoadOpaque)
{
    CTextDecoration decoration;
    decoration.property = textsurface::CTextSurfaceProperty(3, 24, 10, 20, 30, 1.5f, 2.25f, 40, 50, 60);
    decoration.property.color.a = 7;
    decoration.property.edgeColor.a = 9;
    decoration.tracking = -2;
    decoration.leading = 6;
    fileimage::CFileImageMaker maker;
    decoration.Save(maker);
    const auto& bytes = maker.GetImage();
    ASSERT_EQ(bytes.size(), 48u);
    // Blue, green, red in that order.
    EXPECT_EQ(bytes[8], 30);
    EXPECT_EQ(bytes[16], 10);

    CTextDecoration back;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(back.Load(reader));
    CTextDecoration expected = decoration;
    expected.property.color.a = 255;
    expected.property.edgeColor.a = 255;
    EXPECT_TRUE(back == expected);
    EXPECT_FALSE(back == decoration);

    CTextDecoration unchanged;
    fileimage::CFileImageAnalyser shortReader(bytes.data(), bytes.data() + bytes.size() - 1);
    EXPECT_FALSE(unchanged.Load(shortReader));
    EXPECT_TRUE(unchanged == CTextDecoration());
}

TEST_F(TextLineSprite, TheAlphaTestOfAPackedGlyphReadsThatGlyph)
{
    // "i" and "W" share a pack; every pixel of the "W" as drawn is hit
    // exactly where the "W" itself has ink.
    auto* sprite = new partsengine::CTextSprite;
    sprite->SetFontSize(32);
    sprite->SetText("iW");
    partsengine::CPartsModelBlender blender;
    partsengine::SPartsModelValues values;
    values.x = 40;
    values.y = 30;
    blender.ApplyModel(values);
    sprite->ApplyBlender(blender);
    const auto& glyphs = sprite->GetRuns()[0]->GetGlyphs();
    ASSERT_EQ(glyphs[0]->GetSurface(), glyphs[1]->GetSurface());
    ISurface* w = textsurface::GetTextSurfaceManager()->GetTextSurface(sprite->GetDecoration().property, "W");
    ASSERT_NE(w, nullptr);
    const int left = 40 + glyphs[0]->GetWidth();
    int inked = 0, wrong = 0;
    for (int y = 0; y < w->GetHeight(); ++y)
        for (int x = 0; x < w->GetWidth(); ++x) {
            const bool ink = w->GetPixelAddress(x, y)[3] != 0;
            inked += ink;
            if (sprite->HitTest(float(left + x) + 0.5f, float(30 + y) + 0.5f, blender, true) != ink)
                ++wrong;
        }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(wrong, 0);
    w->Release();
    sprite->Release();
}

} // namespace
