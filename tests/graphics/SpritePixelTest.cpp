// Sprites drawn on the GL device (Mesa's llvmpipe where there is no GPU),
// read back and compared with a reference computed here on the CPU.

#include "tests/graphics/EngineFixture.h"
#include "tests/graphics/FrameCompare.h"
#include "tests/support/TestSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

using testsupport::CTestSurface;

// Window, target and texture share this size, so a full quad puts one texel on each pixel. The
// byte ramps in SetUp depend on it: at x = 127, x * 2 is 254 and x / 32 * 85 is 255, both still
// inside a byte.
constexpr int kSize = 128;

// Channels on a scale where 1 is a full byte. Values may leave 0 to 1 while a reference is being
// computed; Blend clamps the source before using it.
struct SColour {
    double r = 0, g = 0, b = 0, a = 0;
};

// Reads the bytes in the order R, G, B, A, so a byte of 255 becomes 1.0.
SColour Texel(CTestSurface& surface, int x, int y)
{
    const std::uint8_t* p = surface.Pixel(x, y);
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

// Takes a word laid out as A, R, G, B from the high byte down: 0xFF306090 gives red 48/255, green
// 96/255, blue 144/255 and alpha 1. The vertex colours further down use another order and must not
// go through here.
SColour FromWord(std::uint32_t colour)
{
    return {((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
            (colour >> 24) / 255.0};
}

double Clamp(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// The colour the blend stage writes for mode, alpha always the source's.
SColour Blend(int mode, SColour s, const SColour& d)
{
    // Sums and the YUV conversion can push the source past either end, so it is clamped before the
    // formula. The result is not clamped here: modes 2 and 3 can return more than 1.
    s = {Clamp(s.r), Clamp(s.g), Clamp(s.b), Clamp(s.a)};
    // Runs one formula on red, green and blue in turn and passes the source alpha through.
    const auto each = [&](const std::function<double(double, double)>& f) {
        return SColour{f(s.r, d.r), f(s.g, d.g), f(s.b, d.b), s.a};
    };
    // Worked for mode 1: white with alpha 128/255 over red 48/255 gives (128 + 48 * 127/255) /
    // 255, about 152/255. Mode 6 ignores the destination colour, and mode 0 falls to the default,
    // which replaces it.
    switch (mode) {
    case 1: return each([&](double sc, double dc) { return sc * s.a + dc * (1 - s.a); });
    case 2: return each([](double sc, double dc) { return sc + dc; });
    case 3: return each([&](double sc, double dc) { return sc * s.a + dc; });
    case 4: return each([](double sc, double dc) { return sc * (1 - dc) + dc; });
    case 5: return each([](double sc, double dc) { return dc * sc; });
    case 6: return each([&](double sc, double) { return sc * (1 - s.a); });
    default: return s;
    }
}

// Holds the engine, the target and the source images for one test. A drawing test calls
// BeginTarget, sets up a pipeline, binds its textures, draws a quad and calls EndAndCompare, and
// may repeat that round for many cases because BeginTarget clears the previous picture.
class SpritePixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_window.Get(), nullptr);
        m_engine = new graphengined3d11::CGraphEngine({kSize, kSize}, {kSize, kSize}, m_window.Get(), nullptr,
                                                      &m_settings, false, platform::CreateGlDevice());
        // A machine without the context skips the tests instead of failing them. TearDown still
        // runs after a skip, with m_engine set and m_target still null.
        if (!m_engine->CreateIfNeeded())
            GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
        m_target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_target->Create(kSize, kSize, 0, 1, 0, false));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Red rises with x and green with y, so a shifted, mirrored or swapped picture
                // differs from the reference. Alpha comes in four bands 32 pixels wide, which
                // covers fully transparent, fully opaque and two steps between: x = 70 falls in
                // band 2 and gets 170.
                std::uint8_t* p = m_texture.Pixel(x, y);
                p[0] = std::uint8_t(x * 2);
                p[1] = std::uint8_t(y * 2);
                p[2] = std::uint8_t((x * 3 + y * 5) & 0xFF);
                p[3] = std::uint8_t((x / 32) * 85); // 0, 85, 170, 255
            }
        // Only the alpha byte of the mask is filled, the one the reference reads. It wraps at 256:
        // x = 10, y = 50 gives 260, stored as 4.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                m_mask.Pixel(x, y)[3] = std::uint8_t((y * 5 + x) & 0xFF);
    }
    // SetUp can stop before either pointer is set, hence the null checks. The target is released
    // before the engine that created it.
    void TearDown() override
    {
        if (m_target)
            m_target->Release();
        if (m_engine)
            m_engine->Release();
    }

    // Begins the target and clears it to the destination colour.
    void BeginTarget()
    {
        ASSERT_TRUE(m_engine->SetBackBufferTarget());
        ASSERT_TRUE(m_target->Begin());
        ASSERT_TRUE(m_engine->Clear(m_destination));
        // Sets mode 0 again for every case, so a test that wants another cull mode has to set it
        // after BeginTarget.
        ASSERT_TRUE(m_engine->SetCullMode(0));
    }

    // A quad over the whole target, texel (x, y) at pixel (x, y).
    void DrawSpriteQuad()
    {
        struct SVertex {
            float x, y, z, u, v, w, unused;
        };
        // The corner at (-1, 1) carries u = 0, v = 0 and y = -1 carries v = 1, so texture row 0
        // ends up at the top. The two triangles share the diagonal between (1, 1) and (-1, -1).
        const SVertex quad[6] = {{-1, 1, 0, 0, 0, 1, 0}, {1, 1, 0, 1, 0, 1, 0},  {-1, -1, 0, 0, 1, 1, 0},
                                 {1, 1, 0, 1, 0, 1, 0},  {1, -1, 0, 1, 1, 1, 0}, {-1, -1, 0, 0, 1, 1, 0}};
        const int codes[] = {1, 6, 7};
        IVertexBuffer* vertices = m_engine->CreateVertexBuffer();
        ASSERT_TRUE(vertices->CreateWithData(6, codes, 3, quad));
        ASSERT_TRUE(vertices->Bind());
        ASSERT_TRUE(vertices->DrawTriangles(0, 2));
        vertices->Release();
    }

    // A quad in pixels with one vertex colour.
    void DrawTransformedQuad(std::uint32_t rgba, const float (&corners)[3][2], int triangles)
    {
        // Positions are in pixels, 0 to 128, with w = 1. The colour is one 32-bit word between the
        // floats, so a vertex takes 28 bytes with no padding.
        struct SVertex {
            float x, y, z, w;
            std::uint32_t colour;
            float u, v;
        };
        const float size = float(kSize);
        const SVertex quad[6] = {{0, 0, 0, 1, rgba, 0, 0},       {size, 0, 0, 1, rgba, 1, 0},
                                 {0, size, 0, 1, rgba, 0, 1},    {size, 0, 0, 1, rgba, 1, 0},
                                 {size, size, 0, 1, rgba, 1, 1}, {0, size, 0, 1, rgba, 0, 1}};
        SVertex vertices[6];
        std::copy(quad, quad + 6, vertices);
        // The corners count only when one triangle is drawn; callers that draw two pass {} and get
        // the full quad. The replaced vertices keep the quad's u and v.
        if (triangles == 1) {
            for (int i = 0; i < 3; ++i) {
                vertices[i].x = corners[i][0];
                vertices[i].y = corners[i][1];
            }
        }
        const int codes[] = {0, 4, 6};
        IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
        ASSERT_TRUE(buffer->Create(6, codes, 3, false));
        void* mapped = buffer->Map();
        ASSERT_NE(mapped, nullptr);
        // Copies all six vertices, 168 bytes, even when only the first three are drawn. The write
        // has to happen between Map and Unmap.
        std::memcpy(mapped, vertices, sizeof(vertices));
        ASSERT_TRUE(buffer->Unmap());
        ASSERT_TRUE(buffer->Bind());
        ASSERT_TRUE(buffer->DrawTriangles(0, triangles));
        buffer->Release();
    }

    // Ends the target, reads it, keeps it as a PNG and compares every
    // pixel with the reference within 1 a channel.
    void EndAndCompare(const std::string& name, const std::function<SColour(int, int)>& reference)
    {
        // Drawing into the target ends before its pixels are copied out.
        ASSERT_TRUE(m_target->End());
        CTestSurface frame(kSize, kSize);
        ASSERT_TRUE(m_target->CopyToSurface(&frame));
        graphtest::CompareFrame(name, frame, [&](int x, int y) {
            const SColour c = reference(x, y);
            return graphtest::SExpectedPixel{c.r, c.g, c.b, c.a};
        });
    }

    // Declared ahead of the engine pointer, and destroyed only after TearDown has released the
    // engine that was given this window.
    graphtest::CTestWindow m_window{kSize, kSize};
    graphtest::CSettings m_settings;
    // Raw pointers to counted objects; TearDown gives back the reference to each.
    graphengined3d11::CGraphEngine* m_engine = nullptr;
    IRenderTexture* m_target = nullptr;
    CTestSurface m_texture{kSize, kSize};
    CTestSurface m_mask{100, 100};
    // Three different channels, none of them 0 or 255, so a formula that mixes up channels or
    // drops the destination shows in the result.
    std::uint32_t m_destination = 0xFF306090;
};

// One SetupSpriteDraw call. The two colours are A, R, G, B words for FromWord, and blendType is a
// row in the modes table of the test, not a mode number for Blend.
struct SSpriteCase {
    const char* name;
    int blendType;
    bool textureAlpha;
    std::uint32_t mulColor;
    std::uint32_t addColor;
    bool yuv;
    bool mask;
    bool clip;
};

// Draws each case once and then repeats the pipeline in doubles for every pixel: clip, texel or
// YUV, multiply, add, alpha, then blend. That order matters, since each step works on the result
// of the one before.
TEST_F(SpritePixelTest, SpritePipelineMatchesTheReference)
{
    const SSpriteCase cases[] = {
        {"sprite_key0_opaque", 0, false, 0xFFFFFFFF, 0, false, false, false},
        {"sprite_key4_half_alpha", 0, false, 0x80FFFFFF, 0, false, false, false},
        {"sprite_key8_texture_alpha", 0, true, 0xFFFFFFFF, 0, false, false, false},
        {"sprite_mul_add", 0, true, 0xFF804020, 0x00102030, false, false, false},
        {"sprite_additive", 1, true, 0xC0FFFFFF, 0, false, false, false},
        {"sprite_multiply", 2, true, 0xFFFFFFFF, 0, false, false, false},
        {"sprite_screen", 3, true, 0xFFFFFFFF, 0, false, false, false},
        {"sprite_yuv", 0, false, 0xFFFFFFFF, 0, true, false, false},
        {"sprite_mask_and_clip", 0, true, 0xFFFFFFFF, 0, false, true, true},
        {"sprite_clip_only", 0, false, 0xFFFFFFFF, 0, false, false, true},
    };
    const float maskRect[4] = {0, 0, 100, 100};
    const float clipRect[4] = {50, 50, 200, 200};
    ITexture* texture = m_engine->CreateTexture();
    ITexture* mask = m_engine->CreateTexture();
    ASSERT_TRUE(texture->Create(&m_texture, false));
    ASSERT_TRUE(mask->Create(&m_mask, false));
    for (const SSpriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        BeginTarget();
        ASSERT_TRUE(m_engine->SetupSpriteDraw(1, false, c.blendType, c.textureAlpha, c.mulColor, c.addColor, c.yuv,
                                              c.mask, maskRect[0], maskRect[1], maskRect[2], maskRect[3], 100, 100, 0,
                                              c.clip, clipRect[0], clipRect[1], clipRect[2], clipRect[3], 0, 0));
        ASSERT_TRUE(texture->Bind(0, 0, 0, true));
        ASSERT_TRUE(mask->Bind(1, 0, 0, true));
        DrawSpriteQuad();

        // A sprite counts as opaque when neither the texture, the multiply colour nor a mask can
        // lower its alpha. That picks the column in modes: sprite_key4_half_alpha has a multiply
        // alpha of 0x80, so blend type 0 gives mode 1 instead of 0.
        const bool opaque = !c.textureAlpha && (c.mulColor >> 24) == 255 && !c.mask;
        const int modes[4][2] = {{0, 1}, {2, 3}, {5, 5}, {4, 4}};
        const int mode = modes[c.blendType][opaque ? 0 : 1];
        const SColour mul = FromWord(c.mulColor);
        const SColour add = FromWord(c.addColor);
        const SColour destination = FromWord(m_destination);
        EndAndCompare(c.name, [&](int x, int y) {
            // The one case with a mask clips as well, so it draws where both rectangles meet,
            // pixels 50 to 99. With the clip alone the far limit of 200 lies beyond the 128-pixel
            // target, so only the left and top edges cut. Pixels outside keep the clear colour.
            const int right = c.mask ? 100 : 200;
            if ((c.mask || c.clip) && (x < 50 || y < 50 || x >= right || y >= right))
                return destination;
            SColour t = Texel(m_texture, x, y);
            // Brightness comes from the red of the pixel's own texel, the two chroma values from
            // green and blue at half the coordinates: pixel (101, 40) reads chroma at (50, 20).
            // Results can leave the range: at (0, 0) all three inputs are 0 and red is -0.87971,
            // which Blend clamps to 0.
            if (c.yuv) {
                const SColour chroma = Texel(m_texture, x / 2, y / 2);
                const double Y = t.r, U = chroma.g, V = chroma.b;
                t = {1.16364 * Y - 0.00275 * U + 1.59907 * V - 0.87971,
                     1.16364 * Y - 0.39128 * U - 0.81847 * V + 0.53433,
                     1.16364 * Y + 2.02626 * U + 0.00177 * V - 1.09726, t.a};
            }
            SColour s = t;
            // Multiply comes before add: in sprite_mul_add a red of 1 becomes 128/255 and then
            // 144/255. The alpha byte is masked off here because it is handled separately below.
            if ((c.mulColor & 0xFFFFFF) != 0xFFFFFF)
                s.r *= mul.r, s.g *= mul.g, s.b *= mul.b;
            if ((c.addColor & 0xFFFFFF) != 0)
                s.r += add.r, s.g += add.g, s.b += add.b;
            const bool mulAlpha = (c.mulColor >> 24) < 255;
            // Without a multiply alpha or a mask, s.a stays the texel's alpha even when
            // textureAlpha is false. The opaque cases therefore still expect the texture's alpha
            // bands in the target.
            if (mulAlpha || c.mask) {
                s.a = (c.textureAlpha ? t.a : 1.0) * (mulAlpha ? mul.a : 1.0) *
                      (c.mask ? m_mask.Pixel(x, y)[3] / 255.0 : 1.0);
            }
            // Fades the colour towards white as alpha drops, because mode 5 multiplies by it and 1
            // leaves the destination alone. With alpha 1/3 a channel of 0.5 becomes 1 - 0.5/3,
            // about 0.83.
            if (c.blendType == 2)
                s = {1 + s.a * (s.r - 1), 1 + s.a * (s.g - 1), 1 + s.a * (s.b - 1), s.a};
            // Fades towards black instead: mode 4 leaves the destination alone where the source is
            // 0.
            if (c.blendType == 3)
                s = {s.r * s.a, s.g * s.a, s.b * s.a, s.a};
            return Blend(mode, s, destination);
        });
    }
    texture->Release();
    mask->Release();
}

TEST_F(SpritePixelTest, BlendModesFollowTheirFormulas)
{
    ITexture* texture = m_engine->CreateTexture();
    ASSERT_TRUE(texture->Create(&m_texture, false));
    const SColour destination = FromWord(m_destination);
    for (int mode = 0; mode <= 6; ++mode) {
        SCOPED_TRACE(mode);
        BeginTarget();
        ASSERT_TRUE(m_engine->SetupTransformedSpriteDraw(true, false, false, true, false, 0xFFFFFFFF));
        // Has to follow the setup call, which picks a blend mode of its own, as the next test
        // relies on.
        ASSERT_TRUE(m_engine->SetBlendMode(mode));
        ASSERT_TRUE(texture->Bind(0, 0, 0, true));
        DrawTransformedQuad(0xFFFFFFFF, {}, 2);
        EndAndCompare("blend_mode_" + std::to_string(mode),
                      [&](int x, int y) { return Blend(mode, Texel(m_texture, x, y), destination); });
    }
    texture->Release();
}

TEST_F(SpritePixelTest, TransformedPipelineMatchesTheReference)
{
    ITexture* texture = m_engine->CreateTexture();
    ASSERT_TRUE(texture->Create(&m_texture, false));
    const std::uint32_t vertexColour = 0x80326496; // A B G R in memory order R, G, B, A
    // Written out by hand because red is the low byte of this word; FromWord would take 0x32 for
    // red.
    const SColour vertex{0x96 / 255.0, 0x64 / 255.0, 0x32 / 255.0, 0x80 / 255.0};
    const SColour destination = FromWord(m_destination);
    struct SCase {
        const char* name;
        bool useTexture, vertexColor, vertexAlpha, textureAlpha;
        std::uint32_t mul;
    };
    const SCase cases[] = {{"transformed_key0_white", false, false, false, false, 0xFFFFFFFF},
                           {"transformed_all", true, true, true, true, 0x20FF8040},
                           {"transformed_texture_colour", true, true, false, false, 0xFFFFFFFF}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        BeginTarget();
        ASSERT_TRUE(m_engine->SetupTransformedSpriteDraw(c.useTexture, c.vertexColor, c.vertexAlpha, c.textureAlpha,
                                                         false, c.mul));
        ASSERT_TRUE(texture->Bind(0, 0, 0, true));
        DrawTransformedQuad(vertexColour, {}, 2);
        const SColour mul = FromWord(c.mul);
        EndAndCompare(c.name, [&](int x, int y) {
            const SColour t = Texel(m_texture, x, y);
            // Starts from white, so the case with every switch off expects a white frame although
            // a texture is bound and the vertices carry a colour.
            SColour s{1, 1, 1, 1};
            if (c.useTexture)
                s = {t.r, t.g, t.b, c.textureAlpha ? t.a : 1.0};
            if (c.vertexColor)
                s.r *= vertex.r, s.g *= vertex.g, s.b *= vertex.b;
            // Only the colour of mul is applied. transformed_all has 0x20 as its alpha, yet s.a
            // stays texture alpha times vertex alpha.
            if (c.mul != 0xFFFFFFFF)
                s.r *= mul.r, s.g *= mul.g, s.b *= mul.b;
            if (c.vertexAlpha)
                s.a *= vertex.a;
            return Blend(c.vertexAlpha ? 1 : 0, s, destination);
        });
    }
    texture->Release();
}

// Draws the same triangle in both windings. The clockwise one must appear, and the other must
// leave the clear colour.
TEST_F(SpritePixelTest, DefaultCullingKeepsTrianglesClockwiseOnScreen)
{
    const SColour destination = FromWord(m_destination);
    const float clockwise[3][2] = {{0, 0}, {128, 0}, {0, 128}};
    const float counter[3][2] = {{0, 0}, {0, 128}, {128, 0}};
    for (const auto* corners : {&clockwise, &counter}) {
        const bool drawn = corners == &clockwise;
        BeginTarget();
        ASSERT_TRUE(m_engine->SetCullMode(2));
        ASSERT_TRUE(m_engine->SetupTransformedSpriteDraw(false, false, false, false, false, 0xFFFFFFFF));
        DrawTransformedQuad(0xFFFFFFFF, *corners, 1);
        EndAndCompare(drawn ? "cull_clockwise" : "cull_counter", [&](int x, int y) {
            // The slanted edge runs along x + y = 128, and pixel centres add 0.5 to each
            // coordinate, so it passes exactly through the pixels with x + y = 127. Whether those
            // are covered depends on the edge rule, so they get an alpha of -1, which no byte can
            // produce.
            if (x + y == kSize - 1)
                return SColour{0, 0, 0, -1};
            return drawn && x + y < kSize - 1 ? SColour{1, 1, 1, 1} : destination;
        });
    }
}

TEST_F(SpritePixelTest, CaptureFrameDrawsThePluginsIntoTheSurface)
{
    // Stands in for a plugin that only clears. Its word has alpha 0x80 and full red, hence the
    // 255, 0 and 128 expected below.
    struct SPlugin final : IGraphPlugin {
        bool Prepare() override { return true; }
        bool Draw() override { return engine->Clear(0x80FF0000); }
        void ReleaseResources() override {}
        bool WantsToDraw() override { return true; }
        IGraphEngine* engine = nullptr;
    } plugin;
    plugin.engine = m_engine;
    m_engine->AddPlugin(&plugin);
    CTestSurface capture(40, 30);
    ASSERT_TRUE(m_engine->CaptureFrame(&capture));
    // The last pixel of a surface smaller than the window shows that the picture reaches its far
    // corner.
    EXPECT_EQ(capture.Pixel(39, 29)[0], 255);
    EXPECT_EQ(capture.Pixel(0, 0)[1], 0);
    EXPECT_EQ(capture.Pixel(0, 0)[3], 128);
    // The plugin is a local variable, so it is taken out before it goes out of scope; Present then
    // runs without it.
    m_engine->RemovePlugin(&plugin);
    EXPECT_TRUE(m_engine->Present());
}

} // namespace
