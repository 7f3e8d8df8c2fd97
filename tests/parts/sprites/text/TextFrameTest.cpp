// A text part drawn by the sprite engine on the GL device (Mesa's llvmpipe
// where there is no GPU), read back and compared with the same glyph
// pictures composed here. The frames are kept as PNG files.

#include "tests/graphics/FrameCompare.h"
#include "tests/graphics/ririduri/SpriteFixture.h"
#include "tests/parts/sprites/text/TextComposition.h"
#include "tests/parts/sprites/text/TextFixture.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::CTestSurface;

constexpr int kWidth = 160;
constexpr int kHeight = 112;

class TextFrame : public texttest::CTextSpriteTest, public spritetest::GlSpriteEngineFixture {
protected:
    TextFrame() : GlSpriteEngineFixture(kWidth, kHeight) {}
    void SetUp() override
    {
        texttest::CTextSpriteTest::SetUp();
        partsengine::SetDefaultProjection(kWidth, kHeight);
        if (!StartGl())
            GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
        ASSERT_NE(ririduri::GetCurrentDrawList(), nullptr);
    }
    void TearDown() override
    {
        StopGl();
        texttest::CTextSpriteTest::TearDown();
    }

    // The frame of the text laid out at the view's top left.
    void DrawText(partsengine::CTextSprite& text, CTestSurface& frame)
    {
        partsengine::CPartsModelBlender blender;
        blender.ApplyModel(partsengine::SPartsModelValues());
        text.ApplyBlender(blender);
        ririduri::GetCurrentDrawList()->Clear();
        text.AddToDrawList();
        ASSERT_EQ(m_sprites->FrameUpdate(), 1);
        DrawInto(frame);
    }
    // The text drawn under the blender, kept as <name>.png, against its
    // glyphs composed here.
    void DrawAndCompare(partsengine::CTextSprite& text, partsengine::CPartsModelBlender& blender,
                        const std::string& name)
    {
        text.ApplyBlender(blender);
        ririduri::GetCurrentDrawList()->Clear();
        text.AddToDrawList();
        ASSERT_EQ(m_sprites->FrameUpdate(), 1);
        CTestSurface frame(kWidth, kHeight);
        DrawInto(frame);
        const std::vector<double> expected = texttest::Compose(text, kWidth, kHeight);
        graphtest::CompareFrame(name, frame, [&](int x, int y) {
            const double* p = &expected[std::size_t((y * kWidth + x) * 4)];
            return graphtest::SExpectedPixel{p[0], p[1], p[2], p[3]};
        });
    }
};

TEST_F(TextFrame, ATextPartMatchesItsGlyphsComposedOnTheProcessor)
{
    auto* text = new partsengine::CTextSprite;
    text->SetTagProcessing(true);
    text->SetCharacterTime(40);
    text->SetText(texttest::kFramedText);
    text->AddHighlight(2, 2, 40, 80, 200);
    partsengine::SPartsModelValues values;
    values.x = 8;
    values.y = 24;
    partsengine::CPartsModelBlender blender;
    blender.ApplyModel(values);
    for (int elapsed : {0, 150, 1000}) {
        SCOPED_TRACE(elapsed);
        text->Restart();
        text->Update(elapsed);
        DrawAndCompare(*text, blender, "text_part_" + std::to_string(elapsed));
    }
    // Something was drawn at the end: every character is shown.
    EXPECT_TRUE(text->IsDisplayFinished());
    text->Release();
}

TEST_F(TextFrame, AScrolledWindowShowsTheTextMovedByTheWindowAndCut)
{
    // Four lines of eight characters at size 24, then lines with ruby and
    // highlights; the window (0, 30, 150, 50) shows the text from 30 pixels
    // down, cut to 150 x 50 at the top left.
    struct SCase {
        const char* name;
        std::string text;
        bool highlights;
    };
    const std::string line = "\x8d\x73\x96\xda\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67";
    const SCase cases[] = {
        {"four_lines",
         "${font size=24}\x88\xea" + line + "\n\x93\xf1" + line + "\n\x8e\x4f" + line + "\n\x8e\x6c" + line, false},
        {"ruby_and_highlights",
         "${font size=24}\x88\xea" + line + "\n${ruby text=\"\x82\xa9\x82\xf1\x82\xb6\"}\x8a\xbf\x8e\x9a${/ruby}"
         "\x82\xc5\x82\xb7" "AB\n\x8e\x4f" + line,
         true},
    };
    CTestSurface blank(kWidth, kHeight);
    ririduri::GetCurrentDrawList()->Clear();
    m_sprites->FrameUpdate();
    DrawInto(blank);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* text = new partsengine::CTextSprite;
        text->SetTagProcessing(true);
        text->SetText(c.text);
        if (c.highlights) {
            text->AddHighlight(6, 4, 40, 80, 200);
            text->AddHighlight(12, 3, 200, 40, 40);
        }
        CTestSurface whole(kWidth, kHeight);
        DrawText(*text, whole);
        ASSERT_TRUE(text->SetSurfaceArea(0, 30, 150, 50));
        CTestSurface scrolled(kWidth, kHeight);
        DrawText(*text, scrolled);
        text->Release();
        testsupport::WritePng(testsupport::FrameFolder() + "/text_window_" + std::string(c.name) + "_whole.png",
                              whole.Pixel(0, 0), kWidth, kHeight, whole.GetPitch());
        graphtest::CompareFrame("text_window_" + std::string(c.name), scrolled, [&](int x, int y) {
            CTestSurface& source = x < 150 && y < 50 ? whole : blank;
            const std::uint8_t* p = source.Pixel(x, x < 150 && y < 50 ? y + 30 : y);
            return graphtest::SExpectedPixel{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
        });
    }
}

// A text far taller than the view: a glyph's page gets its texture only
// once a glyph of it shows in the view, and the lines moved into the view
// show their glyphs as composed here.
TEST_F(TextFrame, AGlyphsPageGetsItsTextureOnceTheGlyphShowsInTheView)
{
    // 200 distinct kanji at 64 pixels, eight a line: 25 lines over five
    // pages, two of them in the view at a time.
    std::string kanji = "${font size=64}";
    int made = 0;
    for (int lead = 0x88; made < 200; ++lead)
        for (int trail = lead == 0x88 ? 0x9F : 0x40; trail <= 0xFC && made < 200; ++trail) {
            if (trail == 0x7F)
                continue;
            kanji += char(lead);
            kanji += char(trail);
            if (++made % 8 == 0)
                kanji += "\n";
        }
    auto* text = new partsengine::CTextSprite;
    text->SetTagProcessing(true);
    text->SetText(kanji);
    const auto glyphs = [&] {
        std::vector<const partsengine::CSpriteSurface*> all;
        for (const auto& run : text->GetRuns())
            for (const auto& sprite : run->GetGlyphs())
                all.push_back(sprite.get());
        return all;
    };
    // Where the text lies, and the most pages with a texture by then: the
    // first two lines' page, then also the pages of lines 15 and 16.
    for (const auto& [y, most] : {std::pair{0, 1u}, std::pair{-1000, 3u}, std::pair{0, 3u}}) {
        SCOPED_TRACE(y);
        partsengine::SPartsModelValues values;
        values.y = float(y);
        partsengine::CPartsModelBlender blender;
        blender.ApplyModel(values);
        DrawAndCompare(*text, blender, "text_taller_than_the_view_" + std::to_string(-y));
        std::set<ISurface*> pages, textured;
        for (const partsengine::CSpriteSurface* glyph : glyphs()) {
            const ririduri::CSprite* sprite = glyph->GetSprite();
            ASSERT_NE(sprite, nullptr);
            pages.insert(sprite->GetSurface());
            const bool seen = sprite->projected[3].x > 0 && sprite->projected[0].x < kWidth &&
                              sprite->projected[3].y > 0 && sprite->projected[0].y < kHeight;
            if (seen) {
                EXPECT_NE(sprite->GetTexture(), nullptr) << "a glyph in the view";
            }
            if (sprite->GetTexture())
                textured.insert(sprite->GetSurface());
        }
        EXPECT_GE(pages.size(), 4u);
        EXPECT_LE(textured.size(), most);
    }
    text->Release();
}

} // namespace
