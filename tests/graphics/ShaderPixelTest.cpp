// The 3-D passes' own shaders on the GL device (Mesa's llvmpipe where there
// is no GPU): every switch set is packed and each key bit compiles, the bicubic screen filter
// matches a CPU Catmull-Rom reference and the model pipeline places a
// textured quad where its matrices say.

#include "foundation/win32only/Resource.h"
#include "graphics/graphengine/ShaderArchive.h"
#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"
#include "graphics/sealengine/ShaderParam.h"
#include "graphics/viewtrans/DXTransitionModel.h"
#include "tests/graphics/EngineFixture.h"
#include "tests/support/PngWriter.h"
#include "tests/support/TestSurface.h"
#include "tools/slk/ModelShaderKeys.h"
#include "tools/slk/VariantReducer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using testsupport::CTestSurface;

// Draws with the engine's shaders on a GL device and compares the pixels with values worked out on
// the CPU. The fixture builds a window, an engine, a render target and a small texture for each
// test; the two drawing tests then call Begin, set up a pass, bind the texture, draw, end the pass
// and read the target back through EndAndRead. m_picture is the shared reference, since it fills
// the texture and later supplies the expected colours. The other two tests draw nothing: they read
// programs from the packed archive by key and hand them to the device, and one also cuts variants
// out of the template sources.
constexpr int kFrameWidth = 96;
constexpr int kFrameHeight = 72;
// The frame is exactly three times the source both ways (96 / 32 and 72 / 24), and the sampling
// positions worked out in the filter test rest on that ratio.
constexpr int kSourceWidth = 32;
constexpr int kSourceHeight = 24;

class ShaderPixelTest : public ::testing::Test {
protected:
    // A skip or a fatal failure in here keeps the test body from running, but googletest still
    // calls TearDown, so the pointers start as null and are tested there.
    void SetUp() override
    {
        ASSERT_NE(m_window.Get(), nullptr);
        // The engine is made with new but given up through Release in TearDown. It receives the
        // address of m_settings and the window handle, so both have to outlive it.
        m_engine = new graphengined3d11::CGraphEngine({kFrameWidth, kFrameHeight}, {kFrameWidth, kFrameHeight},
                                                      m_window.Get(), nullptr, &m_settings, false,
                                                      platform::CreateGlDevice());
        if (!m_engine->CreateIfNeeded())
            GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
        m_target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_target->Create(kFrameWidth, kFrameHeight, 0, 1, 0, false));
        // Smooth ramps with a hard-edged block, so that the filter's
        // overshoot shows.
        for (int y = 0; y < kSourceHeight; ++y)
            for (int x = 0; x < kSourceWidth; ++x) {
                // The ramps stay within a byte (31 * 6 = 186 and 23 * 9 = 207). The third channel
                // wraps instead: in row 0 it goes from 247 at x = 19 to 4 at x = 20, which adds
                // more hard steps. Each channel has its own pattern, so swapped channels would
                // show.
                std::uint8_t* p = m_picture.Pixel(x, y);
                const bool block = x >= 10 && x < 20 && y >= 8 && y < 16;
                p[0] = std::uint8_t(block ? 250 : x * 6);
                p[1] = std::uint8_t(block ? 10 : y * 9);
                p[2] = std::uint8_t((x * 13 + y * 7) & 0xFF);
                p[3] = 255;
            }
        m_texture = m_engine->CreateTexture();
        ASSERT_TRUE(m_texture->Create(&m_picture, false));
    }
    void TearDown() override
    {
        // The texture and the target came from the engine, so they are released before it. After a
        // skip both are still null.
        if (m_texture)
            m_texture->Release();
        if (m_target)
            m_target->Release();
        if (m_engine)
            m_engine->Release();
    }

    // Opens a frame on the target and clears it to opaque black, the colour the model test expects
    // outside its quad. It returns void because the ASSERT macros can only be used in such a
    // function.
    void Begin()
    {
        ASSERT_TRUE(m_engine->SetBackBufferTarget());
        ASSERT_TRUE(m_target->Begin());
        ASSERT_TRUE(m_engine->Clear(0xFF000000));
        ASSERT_TRUE(m_engine->SetCullMode(0));
    }

    // Closes the target before copying it out. The PNG is written before the caller compares
    // anything, so a failing comparison still leaves a picture to look at.
    void EndAndRead(const std::string& name, CTestSurface& frame)
    {
        EXPECT_TRUE(m_target->End());
        EXPECT_TRUE(m_target->CopyToSurface(&frame));
        testsupport::WritePng(testsupport::FrameFolder() + "/" + name + ".png", frame.Pixel(0, 0), kFrameWidth,
                              kFrameHeight, frame.GetPitch());
    }

    // Members are destroyed only after TearDown has run, so the window and the settings are still
    // alive when the engine is released.
    graphtest::CTestWindow m_window{kFrameWidth, kFrameHeight};
    graphtest::CSettings m_settings;
    graphengined3d11::CGraphEngine* m_engine = nullptr;
    IRenderTexture* m_target = nullptr;
    ITexture* m_texture = nullptr;
    CTestSurface m_picture{kSourceWidth, kSourceHeight};
};

std::string ReadTemplate(const std::string& name)
{
    // Binary mode keeps the line endings as they are on disk. A template that cannot be opened
    // comes back as an empty string.
    std::ifstream in(std::string(MEREL_SHADER_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program of a key without its first two lines (version and key).
std::string ReducedBody(const std::string& text, std::uint32_t key)
{
    std::string source;
    std::string error;
    // EXPECT is used because ASSERT cannot return from a function with a result; after a failure
    // the body is still cut from whatever source holds.
    EXPECT_TRUE(slkpack::ReduceVariantSource(text, key, source, error)) << key << ": " << error;
    std::size_t start = source.find('\n');
    // Finds the second line break, and the result starts with that break: "a\nb\nc" gives "\nc".
    // With fewer than two breaks the body is empty. Without this cut the key line alone would make
    // any two variants differ.
    start = start == std::string::npos ? start : source.find('\n', start + 1);
    return start == std::string::npos ? std::string() : source.substr(start);
}

TEST_F(ShaderPixelTest, EverySwitchSetIsPackedAndEachKeyBitCompiles)
{
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(LoadResourceBytes(nullptr, 133, "SLK", bytes));
    graphengine::CShaderArchive archive;
    ASSERT_TRUE(archive.OpenMemory(bytes));
    // Every key the switch set-up produces, and the twelve filters with
    // their vertex program.
    const slkpack::SModelShaderKeys keys = slkpack::EnumerateModelShaderKeys();
    // The reads below show that each expected key is present; the count shows that the archive
    // holds nothing beyond them.
    EXPECT_EQ(archive.GetEntryCount(), keys.vertex.size() + keys.pixel.size() + 13);
    platform::IGpuDevice& gpu = m_engine->Device().Gpu();
    std::vector<std::uint8_t> code;
    // These programs are only read, not compiled, which keeps the test short; compiling them all
    // is left to the disabled test below.
    for (const auto* set : {&keys.vertex, &keys.pixel})
        for (std::uint32_t key : *set)
            ASSERT_TRUE(archive.Read(key, code) && !code.empty()) << key;
    for (std::uint32_t filter = 1; filter <= 13; ++filter) {
        // The first pass takes the vertex program's key 1. The later ones compute the pixel keys,
        // from 2 * 16 + 5 = 37 up to 13 * 16 + 5 = 213.
        const std::uint32_t key = filter == 1 ? 1 : filter * 16 + 5;
        ASSERT_TRUE(archive.Read(key, code)) << key;
        const platform::GpuId shader = filter == 1 ? gpu.CreateVertexShader(code.data(), int(code.size()))
                                                   : gpu.CreatePixelShader(code.data(), int(code.size()));
        EXPECT_NE(shader, 0u) << "filter " << key;
        gpu.Destroy(shader);
    }

    // A branch for every bit: of the keys that have a bit, taking it away
    // changes the program of at least one (others may have a second bit
    // that needs the same work).
    const std::string vertexTemplate = ReadTemplate("Model.vert");
    const std::string pixelTemplate = ReadTemplate("Model.frag");
    // Starts at bit 3 because the low three bits tell the shader families apart (3 and 7 for the
    // model pass, 2 and 6 for the shadow map) and are not switches.
    for (int bit = 3; bit < 32; ++bit) {
        const std::uint32_t mask = 1u << bit;
        for (const auto& [set, text] : {std::pair{&keys.vertex, &vertexTemplate}, std::pair{&keys.pixel, &pixelTemplate}}) {
            bool has = false;
            bool branches = false;
            for (std::uint32_t key : *set) {
                if (!(key & mask))
                    continue;
                has = true;
                // The key without the bit need not be one the switch set-up produces, since it is
                // reduced from the template and not looked up in the archive. One differing key
                // settles the bit, so the search stops there.
                if (ReducedBody(*text, key) != ReducedBody(*text, key & ~mask)) {
                    branches = true;
                    break;
                }
            }
            // A bit that no key of the stage carries passes, as there is nothing for it to change.
            EXPECT_TRUE(!has || branches) << "bit " << bit << (set == &keys.vertex ? " (vertex)" : " (pixel)");
        }
    }

    // Each bit alone, and the shadow-map family's, compile and link.
    const int vertexBits[] = {3, 4, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 25};
    // Both lists match the bits ShaderVariantTest expects from the single switches, with pixel bit
    // 24 added. Fields wider than one bit appear bit by bit, so 17 and 18 stand for bump modes 1
    // and 2. A new switch bit has to be added here by hand.
    const int pixelBits[] = {3, 4, 5, 6, 7, 9, 10, 11, 12, 16, 17, 18, 20, 21, 22, 24};
    // The flag is true for a vertex program. 0x4000 is bit 14, 0x2000000 bit 25 and 0x1000000 bit
    // 24; the plain 3 and 7 are the model pass with no switch on.
    std::vector<std::pair<std::uint32_t, bool>> alone = {{2, true}, {2 | 0x4000, true}, {2 | 0x2000000, true},
                                                         {6, false}, {6 | 0x1000000, false}, {3, true}, {7, false}};
    for (int bit : vertexBits)
        alone.emplace_back(3u | (1u << bit), true);
    for (int bit : pixelBits)
        alone.emplace_back(7u | (1u << bit), false);
    for (const auto& [key, vertex] : alone) {
        std::string source;
        std::string error;
        // The source comes from the templates, not the archive, so a bit can be tried alone even
        // if the switch set-up never produces that key.
        ASSERT_TRUE(slkpack::ReduceVariantSource(vertex ? vertexTemplate : pixelTemplate, key, source, error)) << error;
        const platform::GpuId shader = vertex ? gpu.CreateVertexShader(source.data(), int(source.size()))
                                              : gpu.CreatePixelShader(source.data(), int(source.size()));
        EXPECT_NE(shader, 0u) << (vertex ? "vertex " : "pixel ") << key;
        gpu.Destroy(shader);
    }
}

// Compiles every packed variant: minutes on a software driver, so it runs
// only on request (--gtest_also_run_disabled_tests).
TEST_F(ShaderPixelTest, DISABLED_EveryPackedVariantCompiles)
{
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(LoadResourceBytes(nullptr, 133, "SLK", bytes));
    graphengine::CShaderArchive archive;
    ASSERT_TRUE(archive.OpenMemory(bytes));
    const slkpack::SModelShaderKeys keys = slkpack::EnumerateModelShaderKeys();
    platform::IGpuDevice& gpu = m_engine->Device().Gpu();
    // Covers the model and shadow-map keys only; the filter programs are compiled in the test
    // above.
    for (const bool vertex : {true, false})
        for (std::uint32_t key : vertex ? keys.vertex : keys.pixel) {
            std::vector<std::uint8_t> code;
            ASSERT_TRUE(archive.Read(key, code));
            const platform::GpuId shader = vertex ? gpu.CreateVertexShader(code.data(), int(code.size()))
                                                  : gpu.CreatePixelShader(code.data(), int(code.size()));
            EXPECT_NE(shader, 0u) << (vertex ? "vertex " : "pixel ") << key;
            gpu.Destroy(shader);
        }
}

// Catmull-Rom weights of the four taps around a fraction.
void CatmullRom(double f, double (&w)[4])
{
    // The weights add up to 1 for any f, so flat areas keep their value. At f = 0 they are 0, 1,
    // 0, 0, and at f = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625; the negative outer taps
    // cause the overshoot.
    const double f2 = f * f;
    const double f3 = f2 * f;
    w[0] = 0.5 * (-f3 + 2 * f2 - f);
    w[1] = 0.5 * (3 * f3 - 5 * f2 + 2);
    w[2] = 0.5 * (-3 * f3 + 4 * f2 + f);
    w[3] = 0.5 * (f3 - f2);
}

TEST_F(ShaderPixelTest, ScreenFilterScalesAsCatmullRom)
{
    Begin();
    ASSERT_TRUE(m_engine->SetupScreenFilter(0, 0, kSourceWidth, kSourceHeight));
    ASSERT_TRUE(m_texture->Bind(0, 1, 0, true));
    graphtest::DrawFlatQuad(*m_engine, float(kFrameWidth), float(kFrameHeight));
    ASSERT_TRUE(m_engine->EndEffectPass());
    CTestSurface frame(kFrameWidth, kFrameHeight);
    EndAndRead("bicubic-screen-filter", frame);

    int bad = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            // Maps the pixel's centre to source texels, with whole numbers at texel centres. x = 1
            // gives 1.5 / 3 - 0.5 = 0, an exact copy of texel 0, while x = 0 gives -0.333, so the
            // base texel is -1 and the fraction 0.667.
            const double px = (x + 0.5) / kFrameWidth * kSourceWidth - 0.5;
            const double py = (y + 0.5) / kFrameHeight * kSourceHeight - 0.5;
            const double bx = std::floor(px);
            const double by = std::floor(py);
            double wx[4];
            double wy[4];
            CatmullRom(px - bx, wx);
            CatmullRom(py - by, wy);
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int j = 0; j < 4; ++j)
                    for (int k = 0; k < 4; ++k) {
                        // Taps beyond the border repeat the edge texel: for x = 0 the columns -2,
                        // -1, 0 and 1 become 0, 0, 0 and 1.
                        const int tx = std::clamp(int(bx) - 1 + k, 0, kSourceWidth - 1);
                        const int ty = std::clamp(int(by) - 1 + j, 0, kSourceHeight - 1);
                        sum += wx[k] * wy[j] * m_picture.Pixel(tx, ty)[c];
                    }
                // Overshoot has to be cut to a byte. At x = 32 inside the block's rows the first
                // channel's taps are 54, 250, 250, 250 with a fraction of 1/3, which sums to about
                // 264.5 and is stored as 255.
                const int want = int(std::lround(std::clamp(sum, 0.0, 255.0)));
                // The tolerance of 2 leaves room for the device's lower precision. Each miss is
                // counted, but only the first five are printed.
                if (std::abs(frame.Pixel(x, y)[c] - want) > 2 && bad++ < 5)
                    ADD_FAILURE() << "at " << x << "," << y << " channel " << c << ": " << int(frame.Pixel(x, y)[c])
                                  << " against " << want;
            }
        }
    EXPECT_EQ(bad, 0);
}

TEST_F(ShaderPixelTest, ModelPassPlacesTheTexturedQuadByItsMatrices)
{
    Begin();
    sealengine::CRenderParam render;
    sealengine::CDrawParam draw;
    // Moved a quarter of the view to the right (clip space is 2 wide).
    math3d::MatrixTranslation(draw.worldMatrix, {0.5f, 0.0f, 0.0f});
    // The draw parameters are filled in before Setup, which takes them to work out the switches.
    // With lighting off, the expected colours are simply the texture's.
    draw.texture = m_texture;
    draw.lighting = false;
    sealengine::CShaderParam switches;
    ASSERT_TRUE(switches.Setup(draw, render, {2, 0}, true));
    ASSERT_TRUE(m_engine->SetupModelShader(&render, &draw, &switches));
    ASSERT_TRUE(m_texture->Bind(0, 0, 0, true));
    viewtrans::SModelVertex quad[4] = {};
    // Each row is x, y, u, v in strip order: top left, top right, bottom left, bottom right. v
    // runs downwards while y runs upwards, so the picture stands upright.
    const float corners[4][4] = {{-1, 1, 0, 0}, {0, 1, 1, 0}, {-1, -1, 0, 1}, {0, -1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position[0] = corners[i][0];
        quad[i].position[1] = corners[i][1];
        quad[i].position[2] = 0.5f;
        // White in both colours, so that multiplying by them leaves the texel unchanged.
        quad[i].colours[0] = quad[i].colours[1] = 0xFFFFFFFF;
        quad[i].uv[0] = corners[i][2];
        quad[i].uv[1] = corners[i][3];
    }
    // The 10 handed to CreateWithData is the length of this list, so the two have to change
    // together.
    const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    IVertexBuffer* vertices = m_engine->CreateVertexBuffer();
    ASSERT_TRUE(vertices->CreateWithData(4, codes, 10, quad));
    ASSERT_TRUE(vertices->Bind());
    ASSERT_TRUE(vertices->DrawStrip());
    vertices->Release();
    ASSERT_TRUE(m_engine->EndEffectPass());
    CTestSurface frame(kFrameWidth, kFrameHeight);
    EndAndRead("model-pass-quad", frame);

    // The quad covers x 24 to 72 (half the width from a quarter in), the
    // picture stretched over it with point sampling; pixels whose centre
    // falls on a texel edge are left to the rasteriser.
    int bad = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const bool inside = x >= 24 && x < 72;
            // Across, 48 pixels show 32 texels: x = 24 gives 0.333 and x = 26 gives 1.667, but x =
            // 25 lands on 1.0 and is skipped, as is every third column after it. Down, the centres
            // fall at 1/6, 1/2 and 5/6 of a texel, so no row is skipped.
            const double fx = (x + 0.5 - 24) * kSourceWidth / 48.0;
            const double fy = (y + 0.5) * kSourceHeight / double(kFrameHeight);
            if (inside && (std::abs(fx - std::round(fx)) < 0.02 || std::abs(fy - std::round(fy)) < 0.02))
                continue;
            const std::uint8_t* got = frame.Pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                // fx is negative left of the quad, but it is used as an index only inside, where
                // the cast rounds down to texels 0 to 31.
                const int want = inside ? m_picture.Pixel(int(fx), int(fy))[c] : 0;
                if (std::abs(got[c] - want) > 1 && bad++ < 5)
                    ADD_FAILURE() << "at " << x << "," << y << " channel " << c << ": " << int(got[c]) << " against "
                                  << want;
            }
        }
    EXPECT_EQ(bad, 0);
}

} // namespace
