// A text part drawn by the sprite engine on the GL device (Mesa's llvmpipe
// where there is no GPU), read back and compared with the same glyph
// pictures composed here. The frames are kept as PNG files.

#include "tests/graphics/FrameCompare.h"
#include "tests/graphics/ririduri/SpriteFixture.h"
#include "tests/parts/sprites/text/TextComposition.h"
#include "tests/parts/sprites/text/TextFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using testsupport::CTestSurface;

constexpr int kWidth = 160;
constexpr int kHeight = 64;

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
        text->ApplyBlender(blender);
        ririduri::GetCurrentDrawList()->Clear();
        text->AddToDrawList();
        ASSERT_EQ(m_sprites->FrameUpdate(), 1);
        CTestSurface frame(kWidth, kHeight);
        DrawInto(frame);
        const std::vector<double> expected = texttest::Compose(*text, kWidth, kHeight);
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
