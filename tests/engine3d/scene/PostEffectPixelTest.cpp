// The scene's offscreen passes on the GL device (Mesa's llvmpipe where there
// is no GPU), each frame kept as a PNG file: the two-pass blur against a CPU
// convolution, depth of field at no and at full blur, and a screen quad
// whose buffer the device lost.

#include "engine3d/scene/DepthOfFieldBuffer.h"
#include "tests/engine3d/scene/SceneEngineFixture.h"
#include "tests/graphics/FrameCompare.h"

#include <cmath>
#include <functional>

namespace scenetest {
namespace {

using testsupport::CTestSurface;

constexpr int kSize = 32;

class PostEffectPixelTest : public SceneEngineFixture {
protected:
    PostEffectPixelTest() : SceneEngineFixture(true, kSize, kSize) {}

    // A picture of the engine from a function of the pixel (R, G, B, A).
    ITexture* Picture(const std::function<std::uint32_t(int, int)>& rgba)
    {
        auto* surface = new CTestSurface(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                for (int c = 0; c < 4; ++c)
                    surface->Pixel(x, y)[c] = std::uint8_t(rgba(x, y) >> (24 - 8 * c));
        ITexture* texture = m_engine->CreateTexture();
        EXPECT_TRUE(texture->Create(surface, false));
        surface->Release();
        return texture;
    }

    // A render target of the view's size, format 1.
    IRenderTexture* Target()
    {
        IRenderTexture* target = m_scene->CreateRenderTexture();
        EXPECT_TRUE(target->Create(kSize, kSize, 1, 1, 0, false));
        return target;
    }

    // Copies a picture into a target through the transformed-sprite
    // pipeline, unfiltered, composed as told.
    void Fill(IRenderTexture* target, ITexture* picture, EBlendCompose compose = EBlendCompose::Straight)
    {
        ASSERT_TRUE(target->Begin());
        ASSERT_TRUE(m_engine->Clear(0xFF000000));
        ASSERT_TRUE(m_engine->SetBlendCompose(compose));
        ASSERT_TRUE(m_engine->SetDepthTest(false));
        ASSERT_TRUE(picture->Bind(0, 0, 0, true));
        ASSERT_TRUE(m_engine->SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFF));
        graphtest::DrawFlatQuad(*m_engine, kSize, kSize);
        ASSERT_TRUE(m_engine->SetBlendCompose(EBlendCompose::Straight));
        ASSERT_TRUE(target->End());
    }

    static void Read(IRenderTexture* target, CTestSurface& frame) { ASSERT_TRUE(target->CopyToSurface(&frame)); }
};

// One axis of the blur: the weight of the texel d away. Without flag w the
// taps are texels -n to n weighed equally; with it every tap but the centre
// reads two texels at once, so the kernel spans 2n on each side, one
// weight a texel.
double Kernel(int taps, bool w, int d)
{
    const int n = taps / 2;
    const int reach = w ? 2 * n : n;
    return std::abs(d) <= reach ? 1.0 / (2 * reach + 1) : 0.0;
}

TEST_F(PostEffectPixelTest, BlurOfADotIsTheConvolutionWithItsKernel)
{
    struct Case {
        const char* name;
        int format;
        int taps;
        bool g;
        bool w;
    };
    const Case cases[] = {
        {"shadow", 3, 5, true, false},
        {"depth_of_field", 1, 11, false, true},
        {"ambient_occlusion", 1, 3, false, true},
    };
    constexpr int kDot = 16;
    ITexture* dot = Picture([](int x, int y) { return x == kDot && y == kDot ? 0xFFFFFFFFu : 0x000000FFu; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sealengine::CBlurBuffer blur;
        ASSERT_TRUE(blur.Create(c.format, kSize, kSize, c.taps, *m_scene, c.g, c.w));
        ASSERT_TRUE(blur.Run(*m_scene, dot, kSize, kSize));
        // Two float channels come back as red and green; eight-bit targets
        // keep every channel, and the first pass is rounded to them.
        const bool halfFloat = c.format == 3;
        const auto stored = [&](double value) { return halfFloat ? value : std::round(value * 255.0) / 255.0; };
        const auto pixel = [&](double grey) {
            return graphtest::SExpectedPixel{grey, grey, halfFloat ? 0.0 : grey, 1.0};
        };
        CTestSurface across(kSize, kSize);
        Read(blur.GetTargetA().GetTarget(), across);
        graphtest::CompareFrame(std::string("blur_") + c.name + "_across", across, [&](int x, int y) {
            return pixel(y == kDot ? Kernel(c.taps, c.w, x - kDot) : 0.0);
        });
        CTestSurface both(kSize, kSize);
        Read(blur.GetResult().GetTarget(), both);
        graphtest::CompareFrame(std::string("blur_") + c.name, both, [&](int x, int y) {
            return pixel(stored(Kernel(c.taps, c.w, x - kDot)) * Kernel(c.taps, c.w, y - kDot));
        });
    }
    dot->Release();
}

TEST_F(PostEffectPixelTest, DepthOfFieldWithoutBlurKeepsTheSourceAndWithFullBlurShowsTheBlur)
{
    // Hard edges and steps, which any blur would soften.
    ITexture* pattern = Picture([](int x, int y) {
        const std::uint32_t r = ((x / 4 + y / 4) & 1) ? 230 : 20;
        const std::uint32_t g = std::uint32_t(x * 8);
        const std::uint32_t b = std::uint32_t(255 - y * 8);
        return r << 24 | g << 16 | b << 8 | 0xFF;
    });
    // View depth 1.0 everywhere, in the focus's unit.
    ITexture* depth = Picture([](int, int) { return 0xFF0000FFu; });
    // Drawn over black as the layer draws its scene: opaque, it lets
    // nothing of what lies under it through.
    IRenderTexture* source = Target();
    Fill(source, pattern, EBlendCompose::Through);
    CTestSurface sharp(kSize, kSize);
    Read(source, sharp);

    sealengine::DepthOfFieldBuffer buffer;
    ASSERT_TRUE(buffer.Create(kSize, kSize, *m_scene));
    IRenderTexture* out = Target();
    struct Case {
        const char* name;
        float third; // the blur factor, in thousandths
    };
    for (const Case c : {Case{"depth_of_field_none", 0.0f}, Case{"depth_of_field_full", 500.0f}}) {
        SCOPED_TRACE(c.name);
        sealengine::DepthOfFieldSetting setting;
        setting.Enabled = true;
        setting.Values[0] = 0.25f; // the focus, far before the picture's depth
        setting.Values[1] = 1.0f;
        setting.Values[2] = c.third;
        ASSERT_TRUE(out->Begin());
        ASSERT_TRUE(m_engine->Clear(0xFF000000));
        ASSERT_TRUE(buffer.Draw(source, depth, *m_scene, 0, setting));
        ASSERT_TRUE(out->End());
        CTestSurface frame(kSize, kSize);
        Read(out, frame);
        CTestSurface blurred(kSize, kSize);
        Read(buffer.GetBlur().GetResult().GetTarget(), blurred);
        CTestSurface& expected = c.third == 0.0f ? sharp : blurred;
        graphtest::CompareFrame(c.name, frame, [&](int x, int y) {
            const std::uint8_t* p = expected.Pixel(x, y);
            return graphtest::SExpectedPixel{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, 1.0};
        });
    }
    // The blurred copy is not the source: the full-blur case shows a blur.
    CTestSurface blurred(kSize, kSize);
    Read(buffer.GetBlur().GetResult().GetTarget(), blurred);
    int differing = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            differing += std::abs(blurred.Pixel(x, y)[0] - sharp.Pixel(x, y)[0]) > 8;
    EXPECT_GT(differing, kSize * kSize / 4);
    out->Release();
    source->Release();
    depth->Release();
    pattern->Release();
}

TEST_F(PostEffectPixelTest, ALostScreenQuadIsFilledAgain)
{
    sealengine::ScreenQuad quad;
    ASSERT_TRUE(quad.Create(8.0f, 4.0f, *m_scene, 16.0f, 12.0f));
    // Intact: nothing to do.
    m_scene->log.clear();
    EXPECT_TRUE(quad.Restore());
    EXPECT_TRUE(m_scene->log.empty());

    ASSERT_TRUE(m_engine->ReleaseDeviceResources());
    ASSERT_TRUE(m_engine->RestoreDeviceResources());
    ASSERT_FALSE(quad.GetBuffer()->IsFilled());
    EXPECT_TRUE(quad.Restore());
    EXPECT_EQ(m_scene->log, CallLog{"vb1.Map"});
    EXPECT_TRUE(quad.GetBuffer()->IsFilled());

    ITexture* white = Picture([](int, int) { return 0xFFFFFFFFu; });
    IRenderTexture* out = Target();
    ASSERT_TRUE(out->Begin());
    ASSERT_TRUE(m_engine->Clear(0xFF000000));
    ASSERT_TRUE(m_engine->SetDepthTest(false));
    ASSERT_TRUE(white->Bind(0, 0, 0, true));
    ASSERT_TRUE(m_engine->SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFF));
    ASSERT_TRUE(quad.Draw());
    ASSERT_TRUE(out->End());
    CTestSurface frame(kSize, kSize);
    Read(out, frame);
    graphtest::CompareFrame("screen_quad_restored", frame, [](int x, int y) {
        const double v = x >= 8 && x < 24 && y >= 4 && y < 16 ? 1.0 : 0.0;
        return graphtest::SExpectedPixel{v, v, v, 1.0};
    });
    out->Release();
    white->Release();
}

} // namespace
} // namespace scenetest
