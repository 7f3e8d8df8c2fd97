// The sprite engine drawing on the GL device (Mesa's llvmpipe where there is
// no GPU), read back and compared with a reference computed here. The
// frames are kept as PNG files in the build's frame folder.

#include "tests/graphics/FrameCompare.h"
#include "tests/graphics/ririduri/SpriteFixture.h"


namespace {

using spritetest::MakeSprite;
using testsupport::CTestSurface;

constexpr int kSize = 128;

using SPixel = graphtest::SExpectedPixel;

class SpritePixelsTest : public ::testing::Test, public spritetest::SpriteEngineFixture {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_window.Get(), nullptr);
        m_engine = new graphengined3d11::CGraphEngine({kSize, kSize}, {kSize, kSize}, m_window.Get(), nullptr,
                                                      &m_settings, false, platform::CreateGlDevice());
        if (!m_engine->CreateIfNeeded())
            GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
        StartEngine(m_engine, kSize, kSize);
        ASSERT_NE(ririduri::GetCurrentDrawList(), nullptr);
    }
    void TearDown() override
    {
        ReleaseOwned();
        StopEngine();
        if (m_engine)
            m_engine->Release();
    }

    // Draws the view as the graph engine's frame does, into a target first
    // cleared to an opaque colour, and reads it back.
    void DrawInto(CTestSurface& frame)
    {
        IRenderTexture* target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(target->Create(kSize, kSize, 1, 1, 0, true));
        ASSERT_TRUE(m_engine->BeginFrame());
        ASSERT_TRUE(m_engine->SetBackBufferTarget());
        ASSERT_TRUE(target->Begin());
        ASSERT_TRUE(m_engine->Clear(0xFF306090));
        EXPECT_TRUE(m_engine->DrawPlugins());
        ASSERT_TRUE(target->End());
        ASSERT_TRUE(target->CopyToSurface(&frame));
        target->Release();
    }

    graphtest::CTestWindow m_window{kSize, kSize};
    graphtest::CSettings m_settings;
    graphengined3d11::CGraphEngine* m_engine = nullptr;
};

TEST_F(SpritePixelsTest, EmptyListClearsToTransparentBlack)
{
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    CTestSurface frame(kSize, kSize);
    DrawInto(frame);
    graphtest::CompareFrame("sprites_empty_list", frame, [](int, int) { return SPixel{}; });
}

TEST_F(SpritePixelsTest, MaskedAndClippedSpriteMatchesTheReference)
{
    CTestSurface* picture = new CTestSurface(96, 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            std::uint8_t* p = picture->Pixel(x, y);
            p[0] = std::uint8_t(x * 2);
            p[1] = std::uint8_t(y * 2);
            p[2] = std::uint8_t((x * 3 + y * 5) & 0xFF);
            p[3] = std::uint8_t(85 + (x / 32) * 85); // 85, 170, 255
        }
    CTestSurface* maskPicture = new CTestSurface(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            maskPicture->Pixel(x, y)[3] = std::uint8_t((y * 5 + x) & 0xFF);

    // The sprite over (16, 8)-(112, 104) texel for pixel, clipped to
    // (24, 16, 64, 80), its alpha clipper over (20, 12)-(120, 112).
    ririduri::CSprite* sprite = Add(MakeSprite(picture, 16, 8, 112, 104, kSize, kSize));
    ririduri::CSprite* mask = MakeSprite(maskPicture, 20, 12, 120, 112, kSize, kSize);
    sprite->SetMask(mask);
    sprite->filter = 0;
    sprite->clip = 1;
    sprite->clipRect = {24, 16, 64, 80};
    mask->Release();
    picture->Release();
    maskPicture->Release();

    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    CTestSurface frame(kSize, kSize);
    DrawInto(frame);
    CTestSurface& texels = *static_cast<CTestSurface*>(sprite->GetSurface());
    CTestSurface& maskTexels = *static_cast<CTestSurface*>(mask->GetSurface());
    graphtest::CompareFrame("sprites_mask_and_clip", frame, [&](int x, int y) {
        const bool inside = x >= 24 && x < 88 && y >= 16 && y < 96 && x >= 20 && y >= 12;
        if (!inside)
            return SPixel{};
        const std::uint8_t* t = texels.Pixel(x - 16, y - 8);
        const double alpha = t[3] / 255.0 * (maskTexels.Pixel(x - 20, y - 12)[3] / 255.0);
        return SPixel{t[0] / 255.0 * alpha, t[1] / 255.0 * alpha, t[2] / 255.0 * alpha, alpha};
    });
}

TEST_F(SpritePixelsTest, CrossFadeAtHalfBlendsTheSavedFrameIntoTheNewOne)
{
    const auto plain = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        CTestSurface* surface = new CTestSurface(kSize, kSize, true, false);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                std::uint8_t* p = surface->Pixel(x, y);
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            }
        return surface;
    };
    CTestSurface* red = plain(255, 0, 0);
    CTestSurface* blue = plain(0, 0, 255);
    Add(MakeSprite(red, 0, 0, kSize, kSize, kSize, kSize));
    ASSERT_EQ(m_sprites->FrameUpdate(), 1); // keeps the red frame
    ririduri::GetCurrentDrawList()->Clear();
    Add(MakeSprite(blue, 0, 0, kSize, kSize, kSize, kSize));
    red->Release();
    blue->Release();

    ASSERT_TRUE(m_sprites->BeginTransition(1));
    ASSERT_TRUE(m_sprites->BuildTransitionFrame(0.5f));
    CTestSurface frame(kSize, kSize);
    DrawInto(frame);
    const double a = 127 / 255.0;
    graphtest::CompareFrame("sprites_cross_fade_half", frame, [&](int, int) { return SPixel{1 - a, 0, a, a}; });
    EXPECT_TRUE(m_sprites->EndTransition());
}

} // namespace
