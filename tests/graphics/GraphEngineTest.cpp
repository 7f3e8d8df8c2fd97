/*
 * Drives the graphics engine against a fake device and judges it by what that device recorded:
 * call counts, bound state ids, blend descriptions, texture bytes and the order of creations.
 * Apart from the last test, which builds a device directly, the tests run on a fixture that has
 * already made a 64 by 48 engine with its device. Since that set-up issues calls of its own, many
 * checks take a count first and compare the difference afterwards. Engine objects and surfaces are
 * reference counted and released by hand.
 */
#include "graphics/graphengined3d11/ConstantBuffer.h"
#include "graphics/graphengined3d11/Direct3DDevice.h"
#include "tests/graphics/EngineFixture.h"
#include "tests/support/TestSurface.h"

#include <algorithm>
#include <cstring>

namespace {

using graphtest::FakeEngineTest;
using testsupport::CTestSurface;

// A plug-in that counts its calls and lets a test choose what Prepare answers.
class CPlugin final : public IGraphPlugin {
public:
    // The comma operator counts the call before giving the answer, so a refused preparation is
    // counted as well.
    bool Prepare() override { return ++prepared, prepareAnswer; }
    bool Draw() override { return ++drawn, true; }
    void ReleaseResources() override {}
    bool WantsToDraw() override { return false; }
    bool prepareAnswer = true;
    int prepared = 0;
    int drawn = 0;
};

// Element codes of the sprite vertex shared by several tests; the device loss test supplies 28
// bytes a vertex for it.
const int kSpriteCodes[] = {1, 6, 7};

TEST_F(FakeEngineTest, BindingTheSameObjectTwiceIssuesOneCall)
{
    IVertexBuffer* vertices = m_engine->CreateVertexBuffer();
    IIndexBuffer* indices = m_engine->CreateIndexBuffer();
    ASSERT_TRUE(vertices->Create(6, kSpriteCodes, 3, false));
    ASSERT_TRUE(indices->Create(6, false));
    auto surface = new CTestSurface(4, 4);
    ITexture* texture = m_engine->CreateTexture();
    ASSERT_TRUE(texture->Create(surface, false));
    // Binding the back buffer clears the engine's state caches, so the first round below has to
    // reach the device. The snapshot is taken after it to keep its own calls out of the
    // differences.
    m_engine->SetBackBufferTarget();
    const std::map<std::string, int> before = m_record.calls;

    // Both rounds ask for exactly the same state: the first is sent to the device, the second is
    // to be absorbed by the caches while still answering true.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(vertices->Bind());
        EXPECT_TRUE(indices->Bind());
        EXPECT_TRUE(texture->Bind(3, 2, 0, true));
        EXPECT_TRUE(m_engine->SetBlendMode(1));
        EXPECT_TRUE(m_engine->SetDepthTest(true));
        EXPECT_TRUE(m_engine->SetupSpriteDraw(1, false, 0, true, 0xFFFFFFFF, 0, false, false, 0, 0, 0, 0, 0, 0, 0,
                                              false, 0, 0, 0, 0, 0, 0));
        EXPECT_TRUE(vertices->DrawTriangles(0, 2));
    }
    for (const char* call : {"SetVertexBuffer", "SetIndexBuffer", "SetTexture", "SetSampler", "SetBlendState",
                             "SetDepthState", "SetVertexShader", "SetPixelShader", "SetInputLayout", "SetTopology"}) {
        SCOPED_TRACE(call);
        // A call the device had not received before the snapshot has no entry in the map, hence
        // the search with 0 as the fallback. A difference of 0 would mean that the binding was
        // lost, 2 that the cache missed.
        const auto found = before.find(call);
        EXPECT_EQ(Calls(call) - (found == before.end() ? 0 : found->second), 1);
    }
    // Draws must not be cached, so both rounds count. No draw precedes the loop, which is why the
    // plain total can be used here.
    EXPECT_EQ(Calls("Draw"), 2);
    // A draw that would read past the buffer's vertices is refused.
    EXPECT_FALSE(vertices->DrawTriangles(1, 2));
    // The six vertices make two triangles. An empty draw stays within them and is accepted, not
    // treated as an error.
    EXPECT_TRUE(vertices->DrawTriangles(0, 0));
    vertices->Release();
    indices->Release();
    texture->Release();
    surface->Release();
}

TEST_F(FakeEngineTest, AfterACacheClearModeZeroWithColourWriteAppliesTheDefaultBlendState)
{
    ASSERT_TRUE(m_engine->SetBackBufferTarget());
    // A transition leaves alpha blending bound...
    ASSERT_TRUE(m_engine->SetBlendMode(1));
    EXPECT_NE(m_record.boundBlend, 0u);
    // ...and binding the back buffer clears the caches: the opaque mode
    // that follows must really be applied.
    ASSERT_TRUE(m_engine->SetBackBufferTarget());
    // Binding the target has itself put state 0 back on the device in place of the alpha blending
    // state.
    EXPECT_EQ(m_record.boundBlend, 0u);
    const int calls = Calls("SetBlendState");
    // With state 0 already bound, mode 0 succeeds without another device call.
    EXPECT_TRUE(m_engine->SetBlendMode(0));
    EXPECT_EQ(Calls("SetBlendState"), calls);
    // Colour write off binds a state that writes nothing.
    EXPECT_TRUE(m_engine->SetColorWrite(false));
    EXPECT_EQ(m_record.blends.at(m_record.boundBlend).writeMask, 0);
}

TEST_F(FakeEngineTest, BlendModesAndTheirFactors)
{
    using platform::EGpuBlend;
    // Through, the alpha holds the grey share let through: replacing lets
    // none through, blending 1 - source alpha, the others keep it. Tint,
    // the colour holds the tinting share: screen lets 1 - source through,
    // multiply the source, the others keep it, and the alpha is kept.
    struct SCase {
        // Source and destination are the colour factors for Straight and Through. The last two
        // columns replace one factor each: the alpha destination under Through and the colour
        // destination under Tint.
        int mode;
        bool enable;
        EGpuBlend source;
        EGpuBlend destination;
        EGpuBlend throughDestination;
        EGpuBlend tintDestination;
    };
    // Worked example for mode 1 under Through: the source alpha factor is Zero and the destination
    // factor InvSrcAlpha, so a pixel of alpha 0.25 drawn over a share of 0.8 leaves 0.8 * (1 -
    // 0.25) = 0.6.
    const SCase cases[] = {
        {0, false, EGpuBlend::One, EGpuBlend::Zero, EGpuBlend::Zero, EGpuBlend::One},
        {1, true, EGpuBlend::SrcAlpha, EGpuBlend::InvSrcAlpha, EGpuBlend::InvSrcAlpha, EGpuBlend::One},
        {2, true, EGpuBlend::One, EGpuBlend::One, EGpuBlend::One, EGpuBlend::One},
        {3, true, EGpuBlend::SrcAlpha, EGpuBlend::One, EGpuBlend::One, EGpuBlend::One},
        {4, true, EGpuBlend::InvDestColor, EGpuBlend::One, EGpuBlend::One, EGpuBlend::InvSrcColor},
        {5, true, EGpuBlend::Zero, EGpuBlend::SrcColor, EGpuBlend::One, EGpuBlend::SrcColor},
        {6, true, EGpuBlend::InvSrcAlpha, EGpuBlend::Zero, EGpuBlend::Zero, EGpuBlend::One}};
    m_engine->SetBackBufferTarget();
    for (const EBlendCompose compose : {EBlendCompose::Straight, EBlendCompose::Through, EBlendCompose::Tint}) {
        ASSERT_TRUE(m_engine->SetBlendCompose(compose));
        for (const SCase& c : cases) {
            SCOPED_TRACE(c.mode * 10 + int(compose));
            ASSERT_TRUE(m_engine->SetBlendMode(c.mode));
            // Opaque drawing without a compose uses state 0, so there is no description to look up
            // and the remaining checks are skipped.
            if (compose == EBlendCompose::Straight && c.mode == 0) {
                EXPECT_EQ(m_record.boundBlend, 0u) << "the default state";
                continue;
            }
            const platform::SGpuBlendDesc& desc = m_record.blends.at(m_record.boundBlend);
            // Through and Tint need blending on even for opaque mode 0, because the stored share
            // has to be computed from what the target already holds.
            EXPECT_EQ(desc.enable, c.enable || compose != EBlendCompose::Straight);
            const bool tint = compose == EBlendCompose::Tint;
            // Under Tint the drawn colour is not added to the target; it can act only through the
            // destination factor, which scales the share already there.
            EXPECT_EQ(desc.source, tint ? EGpuBlend::Zero : c.source);
            EXPECT_EQ(desc.destination, tint ? c.tintDestination : c.destination);
            // Straight, the alpha written is the source's.
            EXPECT_EQ(desc.sourceAlpha, compose == EBlendCompose::Straight ? EGpuBlend::One : EGpuBlend::Zero);
            EXPECT_EQ(desc.destinationAlpha, compose == EBlendCompose::Straight ? EGpuBlend::Zero
                                             : tint                              ? EGpuBlend::One
                                                                                 : c.throughDestination);
            EXPECT_EQ(desc.writeMask, 15);
        }
    }
    // Screen and multiply drawn Through tell that what lies under is
    // tinted, until the compose is set to Through again.
    ASSERT_TRUE(m_engine->SetBlendCompose(EBlendCompose::Through));
    // These five modes do not tint. The flag outlasts later mode changes, as the loop below shows,
    // so one check after the last of them covers the whole list.
    for (const int mode : {0, 1, 2, 3, 6})
        ASSERT_TRUE(m_engine->SetBlendMode(mode));
    EXPECT_FALSE(m_engine->WasThroughTinted());
    // Setting Through clears the flag at the start of each pass, so mode 5 cannot pass on what
    // mode 4 left. The plain mode 1 after the tinting one, and then the change to Straight, show
    // that neither wipes the flag.
    for (const int mode : {4, 5}) {
        ASSERT_TRUE(m_engine->SetBlendCompose(EBlendCompose::Through));
        ASSERT_TRUE(m_engine->SetBlendMode(1));
        ASSERT_TRUE(m_engine->SetBlendMode(mode));
        ASSERT_TRUE(m_engine->SetBlendMode(1));
        ASSERT_TRUE(m_engine->SetBlendCompose(EBlendCompose::Straight));
        EXPECT_TRUE(m_engine->WasThroughTinted()) << mode;
    }
    ASSERT_TRUE(m_engine->SetBlendCompose(EBlendCompose::Through));
    EXPECT_FALSE(m_engine->WasThroughTinted());
    // A reset of the draw state ends it.
    ASSERT_TRUE(m_engine->ResetDrawState());
    ASSERT_TRUE(m_engine->SetBlendMode(1));
    // Zero is the Straight factor for the destination alpha; under Through, mode 1 would have
    // given InvSrcAlpha. The reset has therefore ended the compose as well.
    EXPECT_EQ(m_record.blends.at(m_record.boundBlend).destinationAlpha, EGpuBlend::Zero);
    // Mode 7 is stored and refused; colour-write changes then fail too
    // until a valid mode is set.
    EXPECT_FALSE(m_engine->SetBlendMode(7));
    EXPECT_FALSE(m_engine->SetColorWrite(true));
    EXPECT_TRUE(m_engine->SetBlendMode(2));
    EXPECT_TRUE(m_engine->SetColorWrite(true));
    // Cull mode 3 is refused, while mode 2 is accepted and leaves rasteriser state 0 bound.
    EXPECT_FALSE(m_engine->SetCullMode(3));
    EXPECT_TRUE(m_engine->SetCullMode(2));
    EXPECT_EQ(m_record.boundRasterizer, 0u);
}

TEST_F(FakeEngineTest, ConstantBufferUploadsOnlyWhenAByteChanged)
{
    graphengined3d11::CConstantBuffer buffer;
    std::uint8_t data[16] = {};
    // An update before Create has no buffer to go to and fails.
    EXPECT_FALSE(buffer.Update(data, *m_engine));
    ASSERT_TRUE(buffer.Create(16, *m_engine));
    // Counted after Create, so that anything uploaded while creating stays out of the comparison.
    const int before = Calls("UpdateBuffer");
    // A non-zero byte makes the first update a real change even if a new buffer is taken to hold
    // zeros.
    data[0] = 1;
    EXPECT_TRUE(buffer.Update(data, *m_engine));
    EXPECT_TRUE(buffer.Update(data, *m_engine));
    EXPECT_EQ(Calls("UpdateBuffer"), before + 1);
    // The last of the 16 bytes is changed, so a comparison that stopped short of the end would
    // miss it.
    data[15] = 9;
    EXPECT_TRUE(buffer.Update(data, *m_engine));
    EXPECT_EQ(Calls("UpdateBuffer"), before + 2);
    // Stage 4 is accepted and binds nothing.
    const int binds = Calls("SetConstantBuffer");
    EXPECT_TRUE(buffer.BindVertex(4, *m_engine));
    EXPECT_EQ(Calls("SetConstantBuffer"), binds);
}

TEST_F(FakeEngineTest, TextureReleasedDuringAFrameLivesUntilTheNextBeginFrame)
{
    auto surface = new CTestSurface(8, 8);
    ITexture* texture = m_engine->GetCachedTexture(surface, false);
    ASSERT_NE(texture, nullptr);
    // The surface is the key: asking again hands out the same texture with one more reference,
    // which is why two releases follow.
    EXPECT_EQ(m_engine->GetCachedTexture(surface, false), texture);
    texture->Release();
    texture->Release();
    const int destroyed = Calls("Destroy");
    // Using the pointer after its last release is valid here only because destruction waits for
    // the next BeginFrame.
    EXPECT_TRUE(texture->IsCreated()); // still alive
    // Taken again before the collection, it survives it.
    ITexture* again = m_engine->GetCachedTexture(surface, false);
    EXPECT_EQ(again, texture);
    // BeginFrame collects the textures that are still unreferenced; this one was taken again in
    // the meantime and must stay.
    ASSERT_TRUE(m_engine->BeginFrame());
    EXPECT_EQ(Calls("Destroy"), destroyed);
    EXPECT_TRUE(again->IsCreated());
    again->Release();
    // Released once more and not taken again, the texture now goes, with exactly one destroyed
    // device object.
    ASSERT_TRUE(m_engine->BeginFrame());
    EXPECT_EQ(Calls("Destroy"), destroyed + 1);
    surface->Release();
}

TEST_F(FakeEngineTest, CacheKeepsOneTexturePerSurfaceAndUpgradesItToMipmapsInPlace)
{
    auto surface = new CTestSurface(16, 16);
    ITexture* plain = m_engine->GetCachedTexture(surface, false);
    // The mipmap wish is not part of the key. Asking with it upgrades the existing entry, and the
    // later request without it does not take the levels away again.
    ITexture* mipmapped = m_engine->GetCachedTexture(surface, true);
    ITexture* later = m_engine->GetCachedTexture(surface, false);
    EXPECT_EQ(plain, mipmapped);
    EXPECT_EQ(plain, later);
    // The proxy now shows the mipmapped texture; the old one is collected.
    m_engine->BeginFrame();
    int textures = 0;
    // Render targets and textures without recorded level data are passed over, which leaves those
    // made from surfaces. A single one with five levels (16, 8, 4, 2, 1) shows that the plain
    // version is gone.
    for (const auto& [id, texture] : m_record.textures) {
        if (!texture.desc.renderTarget && texture.levels.size() > 0) {
            ++textures;
            EXPECT_EQ(texture.desc.levels, 5);
        }
    }
    EXPECT_EQ(textures, 1);
    // Three requests returned this one pointer, so it is owed three releases.
    for (int i = 0; i < 3; ++i)
        plain->Release();
    surface->Release();
}

// A cached texture keeps the pixels it was made of until its surface's
// owner tells it rows were written: then it holds what a texture made
// afresh of the surface holds, every mip level too, rows above and below
// included. A surface without a texture has nothing to take them.
TEST_F(FakeEngineTest, ACachedTextureTakesTheRowsWrittenAsAFreshTextureHasThem)
{
    for (const bool mipmaps : {false, true}) {
        SCOPED_TRACE(mipmaps);
        auto surface = new CTestSurface(32, 16);
        // Fills rows top up to but not including bottom. The seed shifts the whole pattern: byte 0
        // at x 1, y 5 is 7 + 65 = 72 with seed 0 and 171 with seed 99, so repainted rows differ in
        // every byte.
        const auto paint = [&](int top, int bottom, int seed) {
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < 32; ++x)
                    for (int b = 0; b < 4; ++b)
                        surface->Pixel(x, y)[b] = std::uint8_t((x * 7 + y * 13 + b * 61 + seed) & 0xFF);
        };
        paint(0, 16, 0);
        ITexture* cached = m_engine->GetCachedTexture(surface, mipmaps);
        ASSERT_NE(cached, nullptr);
        // The newest texture is the last entry, which relies on the fake giving out rising ids.
        // This is a reference, so it follows the update below, while the next line keeps a copy of
        // the first state.
        const auto& levels = std::prev(m_record.textures.end())->second.levels;
        const auto made = levels;
        paint(5, 7, 99);
        EXPECT_EQ(levels, made) << "untold, the texture keeps its pixels";
        // Rows 5 and 6 were written. In the first mip level they fall into rows 2 and 3, which
        // also sum rows 4 and 7, so the update has to read unchanged neighbours to match a fresh
        // texture.
        ASSERT_TRUE(m_engine->UpdateCachedTexture(surface, 5, 7));
        ITexture* fresh = m_engine->CreateTexture();
        ASSERT_TRUE(fresh->Create(surface, mipmaps));
        // The last entry is now the fresh texture, so this compares the updated levels with newly
        // built ones, byte for byte.
        EXPECT_EQ(levels, std::prev(m_record.textures.end())->second.levels);
        EXPECT_EQ(levels.size(), mipmaps ? 5u : 1u);
        fresh->Release();
        cached->Release();
        surface->Release();
    }
    auto alone = new CTestSurface(8, 8);
    EXPECT_FALSE(m_engine->UpdateCachedTexture(alone, 0, 8));
    alone->Release();
}

TEST_F(FakeEngineTest, MipLevelsAreTheTwoByTwoSumShiftedRight)
{
    struct SCase {
        int width;
        int height;
        int levels;
    };
    // Halving goes on while both sides are even: 640 by 480 reaches 20 by 15 after five steps and
    // so has six levels, 100 by 76 stops at 25 by 19 with three, and 100 by 75 keeps just its full
    // size.
    for (const SCase& c : {SCase{640, 480, 6}, SCase{100, 76, 3}, SCase{100, 75, 1}}) {
        SCOPED_TRACE(c.width * 1000 + c.height);
        auto surface = new CTestSurface(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int b = 0; b < 4; ++b)
                    surface->Pixel(x, y)[b] = std::uint8_t((x * 7 + y * 13 + b * 61) & 0xFF);
        ITexture* texture = m_engine->CreateTexture();
        ASSERT_TRUE(texture->Create(surface, true));
        const auto& levels = std::prev(m_record.textures.end())->second.levels;
        ASSERT_EQ(int(levels.size()), c.levels);
        for (int j = 1; j < c.levels; ++j) {
            const int w = c.width >> j;
            const int h = c.height >> j;
            // Row offsets in the source level need that level's own width, twice the width of the
            // one being checked.
            const int above = c.width >> (j - 1);
            ASSERT_EQ(levels[j].size(), std::size_t(w) * h * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int b = 0; b < 4; ++b) {
                        const auto at = [&](int xx, int yy) { return levels[j - 1][(yy * above + xx) * 4 + b]; };
                        // The bytes are widened to int before adding, so four values of 255 give
                        // 1020 without wrapping. At the first pixel of level 1, channel 0 sums 0 +
                        // 7 + 13 + 20 = 40, and 40 >> 2 = 10.
                        const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                        at(2 * x + 1, 2 * y + 1);
                        ASSERT_EQ(levels[j][(y * w + x) * 4 + b], sum >> 2) << x << "," << y << " level " << j;
                    }
        }
        texture->Release();
        surface->Release();
    }
}

TEST_F(FakeEngineTest, MipLevelColouringShowsOnlyTheFillColours)
{
    auto surface = new CTestSurface(8, 8);
    // A fill that none of the expected colours contains, so any surface byte that got through
    // would show.
    std::memset(surface->Pixel(0, 0), 0x77, std::size_t(surface->GetPitch()) * 8);
    ITexture* texture = m_engine->CreateTexture();
    // Set before Create, because the levels are filled while the texture is being made.
    m_engine->SetMipLevelColoring(true);
    ASSERT_TRUE(texture->Create(surface, true));
    const auto& levels = std::prev(m_record.textures.end())->second.levels;
    ASSERT_EQ(levels.size(), 4u);
    const std::uint8_t expected[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}};
    // Every level is a fresh surface: its alpha is 0, level 0 too.
    for (std::size_t j = 0; j < levels.size(); ++j)
        for (std::size_t p = 0; p < levels[j].size(); p += 4) {
            ASSERT_EQ(0, std::memcmp(&levels[j][p], expected[j], 3)) << "level " << j;
            ASSERT_EQ(levels[j][p + 3], 0) << "level " << j;
        }
    // Without mipmaps colouring does not apply.
    ASSERT_TRUE(texture->Create(surface, false));
    // Colouring is still switched on here, yet the new texture carries the surface's own bytes.
    EXPECT_EQ(std::prev(m_record.textures.end())->second.levels[0][0], 0x77);
    texture->Release();
    surface->Release();
}

TEST_F(FakeEngineTest, SpecularTableRowsAndColumns)
{
    CTestSurface table(256, 256, true, false);
    ASSERT_TRUE(graphengine::CSpecularTableTexture::Fill(table, 32.0f));
    for (int j = 0; j < 256; ++j)
        EXPECT_EQ(table.Pixel(j, 0)[0], 255) << j;
    // Starts at 1 because the corner belongs to row 0, which is 255 throughout; below it the first
    // column is 0.
    for (int i = 1; i < 256; ++i)
        EXPECT_EQ(table.Pixel(0, i)[0], 0) << i;
    // Alpha is 0 at the corner, and the next check finds the first two colour channels equal.
    EXPECT_EQ(table.Pixel(0, 0)[3], 0);
    EXPECT_EQ(table.Pixel(200, 100)[1], table.Pixel(200, 100)[0]);
}

TEST_F(FakeEngineTest, SimulatedLossRebuildsEveryListedResourceInOrder)
{
    const std::uint8_t data[28 * 3] = {};
    IVertexBuffer* fixed = m_engine->CreateVertexBuffer();
    IVertexBuffer* writable = m_engine->CreateVertexBuffer();
    IIndexBuffer* indices = m_engine->CreateIndexBuffer();
    // The three buffers differ in what a loss costs them: this one is made with its contents, the
    // other two are created empty.
    ASSERT_TRUE(fixed->CreateWithData(3, kSpriteCodes, 3, data));
    ASSERT_TRUE(writable->Create(3, kSpriteCodes, 3, false));
    ASSERT_TRUE(indices->Create(3, true));
    auto surface = new CTestSurface(4, 4);
    ITexture* texture = m_engine->CreateTexture();
    ASSERT_TRUE(texture->Create(surface, false));
    IRenderTexture* target = m_engine->CreateRenderTexture();
    ASSERT_TRUE(target->Create(32, 32, 0, 1, 3, false));
    ASSERT_TRUE(m_engine->SetupSpriteDraw(1, false, 0, false, 0xFFFFFFFF, 0, false, false, 0, 0, 0, 0, 0, 0, 0, false,
                                          0, 0, 0, 0, 0, 0));

    ASSERT_TRUE(m_engine->Present());
    EXPECT_FALSE(m_engine->IsDeviceLost());
    m_engine->Device().Gpu().SimulateDeviceLoss();
    // The loss is simulated on the device, and a Present lets the engine meet it. Its answer is
    // not checked, only the state it leaves.
    m_engine->Present();
    EXPECT_TRUE(m_engine->IsDeviceLost());
    // Minimised, the loss is not reported.
    platform::ShowHostWindow(m_window.Get(), platform::EShow::Minimize);
    // Minimising may have no effect on a given window system, so the check runs only where the
    // window really is minimised.
    if (platform::IsWindowMinimized(m_window.Get())) {
        EXPECT_FALSE(m_engine->IsDeviceLost());
    }
    platform::ShowHostWindow(m_window.Get(), platform::EShow::Restore);

    ASSERT_TRUE(m_engine->ReleaseDeviceResources());
    EXPECT_FALSE(m_engine->HasDevice());
    EXPECT_FALSE(writable->IsFilled());
    // Cleared so that the list holds nothing but the creations of the rebuild.
    m_record.creations.clear();
    ASSERT_TRUE(m_engine->RestoreDeviceResources());
    EXPECT_FALSE(m_engine->IsDeviceLost());

    // The device and its fixed objects first; then the lists in their
    // order (vertex and index buffers, textures, render textures, vertex
    // shaders with their layouts, pixel shaders), then the pipelines'
    // constant buffers, the blend states and the sampler states.
    std::vector<std::string> runs;
    // Folds neighbouring creations of one kind into a single entry, so the check depends on the
    // order of the kinds and not on how many objects there are. The kind is the text before the
    // colon.
    for (const std::string& creation : m_record.creations) {
        const std::string kind = creation.substr(0, creation.find(':'));
        if (runs.empty() || runs.back() != kind)
            runs.push_back(kind);
    }
    const std::vector<std::string> rebuild = {"buffer",       "texture", "target", "vertexshader", "layout",
                                              "pixelshader", "buffer",  "blend",  "sampler"};
    // The device's fixed objects come first in the list. The first texture run marks the place,
    // and one step back takes in the run of vertex and index buffers before it.
    auto start = std::find(runs.begin(), runs.end(), "texture");
    ASSERT_NE(start, runs.end());
    --start;
    EXPECT_EQ(std::vector<std::string>(start, runs.end()), rebuild);

    // The buffer made with data is filled again by the restore. The writable one and the index
    // buffer come back empty, and their user has to write them anew.
    EXPECT_TRUE(fixed->IsFilled());
    EXPECT_FALSE(writable->IsFilled());
    EXPECT_TRUE(indices->IsCreated());
    EXPECT_FALSE(indices->IsFilled());
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_TRUE(target->IsCreated());
    int multisampled = 0;
    // Width 32 tells the render texture's surfaces from those of the 64 wide back buffer.
    for (const auto& [id, t] : m_record.textures)
        multisampled += t.desc.samples == 8 && t.desc.width == 32;
    EXPECT_EQ(multisampled, 2); // colour and depth at level 3's eight samples
    for (IInterface* object : std::initializer_list<IInterface*>{fixed, writable, indices, texture, target})
        object->Release();
    surface->Release();
}

TEST_F(FakeEngineTest, RestoreWithoutDeviceDoesNothing)
{
    m_engine->ReleaseDevice();
    // This engine gets no window and has made no device. It shares the record, so anything it
    // created would show in the count.
    auto fresh = new graphengined3d11::CGraphEngine({8, 8}, {8, 8}, nullptr, nullptr, &m_settings, false,
                                                    std::make_unique<testsupport::CFakeGpuDevice>(m_record));
    const int creations = int(m_record.creations.size());
    // With nothing to restore the call succeeds and creates nothing, whereas asking for a device
    // without a window fails.
    EXPECT_TRUE(fresh->RestoreDeviceResources());
    EXPECT_EQ(int(m_record.creations.size()), creations);
    EXPECT_FALSE(fresh->CreateIfNeeded());
    fresh->Release();
}

TEST_F(FakeEngineTest, PluginsRegisterOnceAndRunInOrder)
{
    CPlugin first;
    CPlugin second;
    EXPECT_TRUE(m_engine->AddPlugin(&first));
    // Registering the same plug-in twice is refused, so it cannot run twice a frame.
    EXPECT_FALSE(m_engine->AddPlugin(&first));
    EXPECT_TRUE(m_engine->AddPlugin(&second));
    first.prepareAnswer = false;
    // The first refusal ends the preparation: BeginFrame fails and the second plug-in is not
    // asked.
    EXPECT_FALSE(m_engine->BeginFrame());
    EXPECT_EQ(first.prepared, 1);
    EXPECT_EQ(second.prepared, 0);
    // Drawing does not look back at that refusal, nor at WantsToDraw, which answers false here.
    EXPECT_TRUE(m_engine->DrawPlugins());
    EXPECT_EQ(first.drawn, 1);
    EXPECT_TRUE(m_engine->RemovePlugin(&first));
    EXPECT_FALSE(m_engine->RemovePlugin(&first));
}

TEST_F(FakeEngineTest, RenderTextureCases)
{
    IRenderTexture* target = m_engine->CreateRenderTexture();
    // The fourth argument decides: 5 is refused, while 1 is accepted on the same object straight
    // afterwards.
    EXPECT_FALSE(target->Create(16, 16, 0, 5, 0, false));
    ASSERT_TRUE(target->Create(16, 16, 0, 1, 0, false));
    // Begin and End have to pair up: an End without a Begin and a second Begin before the End are
    // both refused.
    EXPECT_FALSE(target->End());
    EXPECT_TRUE(target->Begin());
    EXPECT_FALSE(target->Begin());
    EXPECT_TRUE(target->End());
    EXPECT_FALSE(target->Unbind(8));

    // One column narrower than the target. The copy must refuse it before writing anything, which
    // the 0x11 fill makes visible.
    CTestSurface narrow(15, 16);
    std::memset(narrow.Pixel(0, 0), 0x11, std::size_t(narrow.GetPitch()) * 16);
    EXPECT_FALSE(target->CopyToSurface(&narrow));
    EXPECT_EQ(narrow.Pixel(7, 7)[0], 0x11);
    CTestSurface exact(16, 16);
    EXPECT_TRUE(target->CopyToSurface(&exact));
    target->Release();

    // A plug-in that refuses to prepare leaves the capture untouched.
    CPlugin refusing;
    refusing.prepareAnswer = false;
    m_engine->AddPlugin(&refusing);
    CTestSurface capture(16, 16);
    std::memset(capture.Pixel(0, 0), 0x22, std::size_t(capture.GetPitch()) * 16);
    // The capture prepares the plug-ins before it writes to the surface, so a refusal leaves the
    // 0x22 fill in place.
    EXPECT_FALSE(m_engine->CaptureFrame(&capture));
    EXPECT_EQ(capture.Pixel(3, 3)[2], 0x22);
    m_engine->RemovePlugin(&refusing);
}

TEST_F(FakeEngineTest, VertexFormatsAndIndexBuffers)
{
    IVertexBuffer* vertices = m_engine->CreateVertexBuffer();
    // Code 12 is not accepted, while 11 is, as the stride check below shows. One bad code fails
    // the whole layout and leaves the buffer uncreated and unmappable.
    const int bad[] = {1, 12};
    EXPECT_FALSE(vertices->Create(3, bad, 2, false));
    EXPECT_FALSE(vertices->IsCreated());
    EXPECT_EQ(vertices->Map(), nullptr);
    // The temporary list lives until the end of the full expression, so the pointer to its codes
    // is valid during the call.
    EXPECT_EQ(graphengined3d11::VertexStride(std::initializer_list<int>{1, 11}.begin(), 2), 28);
    vertices->Release();

    IIndexBuffer* indices = m_engine->CreateIndexBuffer();
    EXPECT_EQ(indices->Map(), nullptr);
    EXPECT_FALSE(indices->Unmap());
    ASSERT_TRUE(indices->Create(4, false));
    EXPECT_TRUE(indices->Is16Bit());
    EXPECT_NE(indices->Map(), nullptr);
    EXPECT_TRUE(indices->Unmap());
    // Mapping and unmapping is what marks the buffer as filled; Create alone does not.
    EXPECT_TRUE(indices->IsFilled());
    // Four 16-bit indices take 8 bytes. It is a lower bound because other engine resources may
    // count towards the total too.
    EXPECT_EQ(m_engine->GetGpuMemorySize() >= 8, true);
    indices->Release();
}

TEST_F(FakeEngineTest, AntiAliasSettings)
{
    // Option 0 holds the level and is read anew at each call. A value of 5 is out of range and
    // counts as level 0.
    m_settings.options[0] = 5;
    EXPECT_EQ(m_engine->GetAntiAliasLevel(), 0);
    m_settings.options[0] = 3;
    EXPECT_EQ(m_engine->GetAntiAliasLevel(), 3);
    // The sample count is fixed when the device is made, so a changed level takes effect only
    // after the device is released and created again; level 3 then gives 8 samples.
    m_engine->ReleaseDevice();
    ASSERT_TRUE(m_engine->CreateIfNeeded());
    EXPECT_EQ(m_engine->Device().GetSampleCount(), 8);
    EXPECT_FALSE(m_engine->SetupModelShader(nullptr, nullptr, nullptr));
}

TEST(Direct3DDevice, DrawsOverTheBackBufferTheDeviceMadeWhereTheWindowIsLarger)
{
    // A window wider than the device can draw into: the back buffer keeps
    // within the device's limit, and the picture covers all of it.
    testsupport::CFakeGpuDevice::SRecord record;
    // The limit must be in the record before the device is created, since the back buffer is sized
    // then: a width of 64 is cut to 32, while the height of 24 fits and stays.
    record.maxTextureSize = 32;
    graphengined3d11::CDirect3DDevice device(std::make_unique<testsupport::CFakeGpuDevice>(record));
    ASSERT_TRUE(device.Create(nullptr, 64, 24, 0, false));
    int width = 0;
    int height = 0;
    device.Gpu().GetBackBufferSize(width, height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 24);
    // The viewport has to follow the back buffer actually made. Taken from the window's width of
    // 64, it would leave half the picture outside the 32 columns.
    const platform::SGpuViewport viewport = device.Gpu().GetViewport();
    EXPECT_EQ(viewport.width, 32.0f);
    EXPECT_EQ(viewport.height, 24.0f);
}

} // namespace
