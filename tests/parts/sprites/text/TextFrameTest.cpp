// A text part drawn by the sprite engine on the GL device (Mesa's llvmpipe
// where there is no GPU), read back and compared with the same glyph
// pictures composed here. The frames are kept as PNG files.

#include "tests/graphics/FrameCompare.h"
#include "tests/graphics/ririduri/SpriteFixture.h"
#include "tests/parts/sprites/text/TextFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using testsupport::CTestSurface;

constexpr int kWidth = 160;
constexpr int kHeight = 64;

// A font tag, a ruby over two kanji, three joined dashes, a highlight
// behind the ruby's base, characters showing 40 ms apart.
const std::string kText = "${font r=255 g=160 b=0 size=20}Ab${/font}${ruby text=\"\x82\xa9\x82\xc8\"}"
                          "\x8a\xbf\x8e\x9a${/ruby}\x81\x5c\x81\x5c\x81\x5c" "C";

class TextFrame : public texttest::CTextSpriteTest, public spritetest::SpriteEngineFixture {
protected:
    void SetUp() override
    {
        texttest::CTextSpriteTest::SetUp();
        partsengine::SetDefaultProjection(kWidth, kHeight);
        ASSERT_NE(m_window.Get(), nullptr);
        m_engine = new graphengined3d11::CGraphEngine({kWidth, kHeight}, {kWidth, kHeight}, m_window.Get(), nullptr,
                                                      &m_settings, false, platform::CreateGlDevice());
        if (!m_engine->CreateIfNeeded())
            GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
        StartEngine(m_engine, kWidth, kHeight);
        ASSERT_NE(ririduri::GetCurrentDrawList(), nullptr);
    }
    void TearDown() override
    {
        if (m_engine) {
            StopEngine();
            m_engine->Release();
        }
        texttest::CTextSpriteTest::TearDown();
    }

    void DrawInto(CTestSurface& frame)
    {
        IRenderTexture* target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(target->Create(kWidth, kHeight, 1, 1, 0, true));
        ASSERT_TRUE(m_engine->BeginFrame());
        ASSERT_TRUE(m_engine->SetBackBufferTarget());
        ASSERT_TRUE(target->Begin());
        ASSERT_TRUE(m_engine->Clear(0xFF306090));
        EXPECT_TRUE(m_engine->DrawPlugins());
        ASSERT_TRUE(target->End());
        ASSERT_TRUE(target->CopyToSurface(&frame));
        target->Release();
    }

    graphtest::CTestWindow m_window{kWidth, kHeight};
    graphtest::CSettings m_settings;
    graphengined3d11::CGraphEngine* m_engine = nullptr;
};

// The drawn sprites of the text composed in drawing order, each pixel of a
// sprite blended over what lies below by its texel's alpha times the
// sprite's, and rounded to bytes after each sprite as the target does.
std::vector<double> Compose(const partsengine::CTextSprite& text)
{
    std::vector<double> rgba(std::size_t(kWidth * kHeight * 4), 0.0);
    const auto draw = [&](const partsengine::CSpriteSurface& sprite) {
        const ririduri::CSprite* s = sprite.GetSprite();
        if (!s || !s->shown || !s->GetSurface() || (s->alpha & 0xff) == 0)
            return;
        ISurface* surface = s->GetSurface();
        const int left = int(std::lround(s->projected[0].x)), top = int(std::lround(s->projected[0].y));
        const int right = int(std::lround(s->projected[3].x)), bottom = int(std::lround(s->projected[3].y));
        const int u0 = int(std::lround(s->texCoords[0].u)), v0 = int(std::lround(s->texCoords[0].v));
        for (int y = std::max(top, 0); y < std::min(bottom, kHeight); ++y)
            for (int x = std::max(left, 0); x < std::min(right, kWidth); ++x) {
                const std::uint8_t* t = surface->GetPixelAddress(u0 + x - left, v0 + y - top);
                const double a = t[3] / 255.0 * (s->alpha / 255.0);
                double* d = &rgba[std::size_t((y * kWidth + x) * 4)];
                for (int c = 0; c < 3; ++c)
                    d[c] = std::round((t[c] / 255.0 * a + d[c] * (1 - a)) * 255.0) / 255.0;
                d[3] = std::round(a * 255.0) / 255.0;
            }
    };
    for (const auto& run : text.GetRuns()) {
        for (const auto* list : {&run->GetHighlightSprites(), &run->GetGlyphs(), &run->GetRubyGlyphs()})
            for (const auto& sprite : *list)
                draw(*sprite);
    }
    return rgba;
}

TEST_F(TextFrame, ATextPartMatchesItsGlyphsComposedOnTheProcessor)
{
    auto* text = new partsengine::CTextSprite;
    text->SetTagProcessing(true);
    text->SetCharacterTime(40);
    text->SetText(kText);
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
        text->ApplyBlender(blender);
        ririduri::GetCurrentDrawList()->Clear();
        text->AddToDrawList();
        ASSERT_EQ(m_sprites->FrameUpdate(), 1);
        CTestSurface frame(kWidth, kHeight);
        DrawInto(frame);
        const std::vector<double> expected = Compose(*text);
        graphtest::CompareFrame("text_part_" + std::to_string(elapsed), frame, [&](int x, int y) {
            const double* p = &expected[std::size_t((y * kWidth + x) * 4)];
            return graphtest::SExpectedPixel{p[0], p[1], p[2], p[3]};
        });
    }
    // Something was drawn at the end: every character is shown.
    EXPECT_TRUE(text->IsDisplayFinished());
    text->Release();
}

} // namespace
