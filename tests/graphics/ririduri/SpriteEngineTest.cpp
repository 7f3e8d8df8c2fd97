// The sprite engine on the counting device: what a frame builds and which
// draws it issues.

#include "tests/graphics/ririduri/SpriteFixture.h"

#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/ririduri/SpriteDrawing.h"

#include "foundation/common/RefCounter.h"
#include "graphics/GraphicsLibraries.h"
#include "tests/support/LibraryCaller.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using spritetest::MakeSprite;
using testsupport::CTestSurface;

using spritetest::kHeight;
using spritetest::kWidth;

// A 3-D layer's plug-in that counts its draws.
class CFakeDrawPlugin final : public common::SuicideRefCounter<IDrawD3DPlugin> {
public:
    bool Build() override { return true; }
    bool Draw() override { return ++draws, true; }
    int draws = 0;
};

using SpriteEngineTest = spritetest::FakeDeviceSpriteTest;

TEST_F(SpriteEngineTest, EmptyListBuildsAndDrawsNothingButTheClear)
{
    const int clears = Calls("ClearRenderTarget");
    EXPECT_EQ(m_sprites->FrameUpdate(), 1);
    ASSERT_TRUE(DrawFrame());
    EXPECT_TRUE(m_record.draws.empty());
    EXPECT_EQ(Calls("ClearRenderTarget"), clears + 1);
    EXPECT_TRUE(Notices().empty());
}

struct SBatchCase {
    const char* name;
    // Per sprite: 's' same state as the first, 'p' a draw plug-in, 'c' scale
    // changed, 'a' alpha changed, 'm' texture option (mipmaps) changed, 'r'
    // the first colour word, 'k' the clip switch, 'x' the clip rectangle,
    // 'y' YUV.
    const char* sprites;
    // Vertex count and first vertex; a plug-in sprite keeps its vertices.
    std::vector<std::pair<int, int>> draws;
    int pluginDraws;
};

TEST_F(SpriteEngineTest, NeighboursOfEqualStateShareOneDraw)
{
    const SBatchCase cases[] = {
        {"three equal", "sss", {{18, 0}}, 0},
        {"plug-in between", "sps", {{6, 0}, {6, 12}}, 1},
        {"scale differs only", "scs", {{18, 0}}, 0},
        {"alpha differs", "sas", {{6, 0}, {6, 6}, {6, 12}}, 0},
        {"mipmaps differ", "sm", {{6, 0}, {6, 6}}, 0},
        {"first colour word differs", "sr", {{6, 0}, {6, 6}}, 0},
        {"clip switch differs", "sk", {{6, 0}, {6, 6}}, 0},
        {"clip rectangle differs", "sx", {{6, 0}, {6, 6}}, 0},
        {"yuv differs", "sy", {{6, 0}, {6, 6}}, 0},
    };
    ISurface* surface = Surface(16, 16);
    for (const SBatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ririduri::GetCurrentDrawList()->Clear();
        ReleaseOwned();
        CFakeDrawPlugin* plugin = new CFakeDrawPlugin();
        for (const char* kind = c.sprites; *kind; ++kind) {
            ririduri::CSprite* sprite = Add(MakeSprite(surface, 0, 0, 16, 16, kWidth, kHeight));
            switch (*kind) {
            case 'p': sprite->SetDrawPlugin(plugin); break;
            case 'c': sprite->scale[0] = 2.0f; break;
            case 'a': sprite->alpha = 128; break;
            case 'm': sprite->textureOption = 1; break;
            case 'r': sprite->colour[0] = 254; break;
            case 'k': sprite->clip = 1; break;
            case 'x': sprite->clipRect = {0, 0, 1, 0}; break;
            case 'y': sprite->yuv = 1; break;
            default: break;
            }
        }
        ASSERT_EQ(m_sprites->FrameUpdate(), 1);
        ASSERT_TRUE(DrawFrame());
        EXPECT_EQ(m_record.draws, c.draws);
        EXPECT_EQ(plugin->draws, c.pluginDraws);
        plugin->Release();
    }
}

// A 3-D layer's plug-in that notes the blend state it finds bound, then
// binds a blend mode of its own.
class CBlendingPlugin final : public common::SuicideRefCounter<IDrawD3DPlugin> {
public:
    CBlendingPlugin(IGraphEngine& engine, const testsupport::CFakeGpuDevice::SRecord& record)
        : m_engine(engine), m_record(record)
    {
    }
    bool Build() override { return true; }
    bool Draw() override
    {
        found.push_back(m_record.boundBlend);
        return m_engine.SetBlendMode(4);
    }
    std::vector<platform::GpuId> found;

private:
    IGraphEngine& m_engine;
    const testsupport::CFakeGpuDevice::SRecord& m_record;
};

TEST_F(SpriteEngineTest, ABatchAfterAPlugInBindsItsStateAgain)
{
    // Batches of one state apart from their pictures; the plug-in's blend
    // mode must not outlive it into the batch after it.
    CBlendingPlugin* plugin = new CBlendingPlugin(*m_engine, m_record);
    ISurface* first = Surface(16, 16);
    ISurface* second = Surface(16, 16);
    Add(MakeSprite(first, 0, 0, 16, 16, kWidth, kHeight));
    Add(MakeSprite(second, 0, 0, 16, 16, kWidth, kHeight))->SetDrawPlugin(plugin);
    Add(MakeSprite(first, 0, 0, 16, 16, kWidth, kHeight));
    Add(MakeSprite(second, 0, 0, 16, 16, kWidth, kHeight))->SetDrawPlugin(plugin);
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ASSERT_TRUE(DrawFrame());
    ASSERT_EQ(plugin->found.size(), 2u);
    EXPECT_EQ(plugin->found[1], plugin->found[0]);
    EXPECT_EQ(m_record.draws, (std::vector<std::pair<int, int>>{{6, 0}, {6, 12}}));
    plugin->Release();
}

TEST_F(SpriteEngineTest, ASecondDrawWithoutABuildDrawsNothing)
{
    Add(MakeSprite(Surface(8, 8), 0, 0, 8, 8, kWidth, kHeight));
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ASSERT_TRUE(DrawFrame());
    EXPECT_EQ(m_record.draws.size(), 1u);
    ASSERT_TRUE(DrawFrame());
    EXPECT_TRUE(m_record.draws.empty());
}

TEST_F(SpriteEngineTest, OversizedSurfaceIsToldOncePerProcessAndStillDrawn)
{
    const bool toldBefore = ririduri::WasLargeTextureReported();
    Add(MakeSprite(Surface(2049, 4), 0, 0, 8, 8, kWidth, kHeight));
    Add(MakeSprite(Surface(4, 2049), 8, 0, 16, 8, kWidth, kHeight));
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ASSERT_TRUE(DrawFrame());
    EXPECT_EQ(m_record.draws.size(), 2u);
    EXPECT_TRUE(ririduri::WasLargeTextureReported());
    // "テクスチャの幅または高さが2048pxを超えています。"
    const std::string message = "\x83\x65\x83\x4e\x83\x58\x83\x60\x83\x83\x82\xcc\x95\x9d\x82\xdc\x82\xbd\x82\xcd\x8d"
                                "\x82\x82\xb3\x82\xaa" "2048px\x82\xf0\x92\xb4\x82\xa6\x82\xc4\x82\xa2\x82\xdc\x82\xb7"
                                "\x81\x42";
    EXPECT_EQ(Notices(), toldBefore ? std::vector<std::string>{} : std::vector<std::string>{message + "\n"});
}

TEST_F(SpriteEngineTest, UnchangedSpritesKeepTheirTexturesAndNewSurfacesGetNewOnes)
{
    ISurface* first = Surface(8, 8);
    ririduri::CSprite* sprite = Add(MakeSprite(first, 0, 0, 8, 8, kWidth, kHeight));
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ririduri::CTexture* texture = sprite->GetTexture();
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    EXPECT_EQ(sprite->GetTexture(), texture);
    // The same surface given again makes the texture again.
    sprite->SetSurface(first);
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    EXPECT_NE(sprite->GetTexture(), nullptr);
    sprite->SetSurface(Surface(4, 4));
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ASSERT_NE(sprite->GetTexture(), nullptr);
    EXPECT_EQ(sprite->GetTexture()->GetTexture()->GetWidth(), 4);
}

TEST_F(SpriteEngineTest, SpritesWithoutPicturesAreToldAndLeftOut)
{
    Add(MakeSprite(Surface(0, 8), 0, 0, 8, 8, kWidth, kHeight));
    ririduri::CSprite* lost = Add(MakeSprite(Surface(8, 8), 0, 0, 8, 8, kWidth, kHeight));
    lost->z = 42;
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    lost->SetSurface(nullptr);
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ASSERT_TRUE(DrawFrame());
    EXPECT_TRUE(m_record.draws.empty());
    ASSERT_EQ(Notices().size(), 2u);
    EXPECT_NE(Notices()[1].find("42"), std::string::npos);
    // Told once, not every frame.
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    EXPECT_EQ(Notices().size(), 2u);
}

TEST_F(SpriteEngineTest, VerticesPlaceCornersInClipSpaceWithTheViewOffset)
{
    Add(MakeSprite(Surface(16, 8), 0, 0, 32, 24, kWidth, kHeight));
    m_sprites->SetViewOffset(16, 0);
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    const ririduri::CDrawSpriteList& list = *ririduri::GetCurrentDrawList();
    ASSERT_NE(list.GetCurrentBuffer(), nullptr);
    // The buffer's contents as the device got them: the newest 6-vertex
    // sprite buffer.
    const std::vector<std::uint8_t>* bytes = nullptr;
    for (const auto& [id, data] : m_record.buffers)
        if (data.size() == 6 * sizeof(ririduri::SSpriteVertex))
            bytes = &data;
    ASSERT_NE(bytes, nullptr);
    const auto* v = reinterpret_cast<const ririduri::SSpriteVertex*>(bytes->data());
    // Corner 1 (0, 0) moved by 16 pixels: x = 2 * 16 / 64 - 1.
    EXPECT_FLOAT_EQ(v[0].x, -0.5f);
    EXPECT_FLOAT_EQ(v[0].y, 1.0f);
    // Corner 4 (32, 24) last: x = 2 * 48 / 64 - 1, y = 1 - 2 * 24 / 48.
    EXPECT_FLOAT_EQ(v[5].x, 0.5f);
    EXPECT_FLOAT_EQ(v[5].y, 0.0f);
    EXPECT_FLOAT_EQ(v[5].u, 1.0f);
    EXPECT_FLOAT_EQ(v[5].v, 1.0f);
    EXPECT_FLOAT_EQ(v[5].w, 1.0f);
}



// Every vertex to the bit as the formula gives it one value at a time, for
// sprites with w other than 1, negative and fractional corners, a view
// offset, odd sizes and tiling, written by one writer one after another
// (which works the view size's and the texture's multipliers out again
// only when they change) and by a writer of their own.
TEST_F(SpriteEngineTest, VerticesAreTheFormulaToTheBit)
{
    ISurface* textures[] = {Surface(24, 10), Surface(7, 33)};
    const common::CRect view(-7, 13, 333, 217);
    const ririduri::SViewToClip toClip(view);
    ririduri::CSpriteVertexWriter shared(toClip);
    struct SCase {
        const char* name;
        ririduri::SCorner corners[4];
        int tile;
        float scale[2];
        common::CSize viewSize;
        int texture;
    };
    const ririduri::SCorner plain[4] = {{-1, 1, 0, 1}, {1, 1, 0, 1}, {-1, -1, 0, 1}, {1, -1, 0, 1}};
    // At w -0 and no view size a corner's place is a zero whose sign
    // counts.
    const ririduri::SCorner flat[4] = {{-1, 1, 0, -0.0f}, {1, 1, 0, -0.0f}, {-1, -1, 0, 1}, {1, -1, 0, 1}};
    const ririduri::SCorner perspective[4] = {{-0.37f, 0.91f, 0.25f, 1.7f}, {0.613f, 0.77f, 0.5f, 0.3f},
                                              {-2.9f, -0.11f, 0.75f, 3.1f}, {1.01f, -1.3f, 1.0f, 0.01f}};
    const ririduri::SCorner tiled[4] = {
        {0.1f, 0.2f, 0.3f, 1.1f}, {0.4f, 0.5f, 0.6f, 0.9f}, {0.7f, 0.8f, 0.9f, 1.3f}, {1, 1, 1, 2.5f}};
    const auto corners = [](const ririduri::SCorner (&from)[4], SCase c) {
        std::copy(std::begin(from), std::end(from), c.corners);
        return c;
    };
    const SCase cases[] = {
        corners(flat, {"no view size", {}, 0, {1, 1}, {0, 0}, 0}),
        corners(plain, {"plain", {}, 0, {1, 1}, {331, 199}, 0}),
        corners(perspective, {"perspective", {}, 0, {1, 1}, {331, 199}, 0}),
        corners(perspective, {"another texture", {}, 0, {1, 1}, {331, 199}, 1}),
        corners(tiled, {"tiled", {}, 1, {2.5f, 0.3f}, {331, 199}, 1}),
        corners(plain, {"after a tiled one", {}, 0, {2.5f, 0.3f}, {331, 199}, 1}),
        corners(perspective, {"another view size", {}, 0, {1, 1}, {64, 199}, 1}),
        corners(perspective, {"another view height", {}, 0, {1, 1}, {64, 48}, 1}),
        corners(tiled, {"back to the first", {}, 0, {1, 1}, {331, 199}, 0}),
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sprite = new ririduri::CSprite();
        sprite->viewSize = c.viewSize;
        sprite->tile = c.tile;
        sprite->scale[0] = c.scale[0];
        sprite->scale[1] = c.scale[1];
        for (int i = 0; i < 4; ++i) {
            sprite->corners[i] = c.corners[i];
            sprite->texCoords[i] = {float(i * 7) + 0.5f, float(i * 3) + 0.25f};
        }
        sprite->SetSurface(textures[c.texture]);
        ASSERT_TRUE(sprite->PrepareTexture(m_engine));
        const float halfWidth = float(sprite->viewSize.cx) * 0.5f;
        const float halfHeight = float(sprite->viewSize.cy) * -0.5f;
        const float toU = 1.0f / float(sprite->GetTexture()->GetWidth());
        const float toV = 1.0f / float(sprite->GetTexture()->GetHeight());
        const float uScale = c.tile == 1 ? c.scale[0] * toU : toU;
        const float vScale = c.tile == 1 ? c.scale[1] * toV : toV;
        const int order[6] = {0, 1, 2, 2, 1, 3};
        const float zero = 0.0f;
        // Written from a 16-byte boundary, from 8 bytes past one, and from
        // neither; the last time by a writer of its own.
        struct SWrite {
            int first;
            bool own;
        };
        for (const SWrite write : {SWrite{0, false}, SWrite{6, false}, SWrite{1, false}, SWrite{1, true}}) {
            const int first = write.first;
            SCOPED_TRACE(first);
            alignas(16) unsigned char bytes[14 * sizeof(ririduri::SSpriteVertex)];
            std::memset(bytes, 0xA5, sizeof(bytes));
            auto* out = reinterpret_cast<ririduri::SSpriteVertex*>(bytes);
            int index = first;
            if (write.own)
                sprite->WriteVertices(out, index, toClip);
            else
                shared.Write(*sprite, out, index);
            EXPECT_EQ(index, first + 6);
            EXPECT_EQ(sprite->GetFirstVertex(), first);
            for (int k = 0; k < 6; ++k) {
                const ririduri::SCorner& corner = c.corners[order[k]];
                const ririduri::STexCoord& tex = sprite->texCoords[order[k]];
                const ririduri::SSpriteVertex& v = out[first + k];
                const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
                EXPECT_EQ(bits(v.x),
                          bits((corner.x * halfWidth + toClip.offsetX * corner.w) * toClip.toClipX - corner.w))
                    << k;
                EXPECT_EQ(bits(v.y),
                          bits((corner.y * halfHeight + toClip.offsetY * corner.w) * toClip.toClipY + corner.w))
                    << k;
                EXPECT_EQ(v.z, corner.z) << k;
                EXPECT_EQ(v.u, tex.u * uScale) << k;
                EXPECT_EQ(v.v, tex.v * vScale) << k;
                EXPECT_EQ(v.w, corner.w) << k;
                EXPECT_EQ(std::memcmp(&v.zero, &zero, sizeof(zero)), 0) << k;
            }
            // Nothing written outside the sprite's six vertices.
            const std::size_t begin = std::size_t(first) * sizeof(ririduri::SSpriteVertex);
            const std::size_t end = begin + 6 * sizeof(ririduri::SSpriteVertex);
            for (std::size_t i = 0; i < sizeof(bytes); ++i) {
                if (i < begin || i >= end) {
                    ASSERT_EQ(bytes[i], 0xA5) << i;
                }
            }
        }
        sprite->Release();
    }
}

TEST_F(SpriteEngineTest, ReleasedResourcesLeaveTheEngineDrawingNothingUntilItStartsAgain)
{
    ririduri::CSprite* sprite = Add(MakeSprite(Surface(8, 8), 0, 0, 8, 8, kWidth, kHeight));
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ASSERT_TRUE(m_sprites->BeginTransition(1));
    EXPECT_EQ(sprite->GetReferenceCount(), 2); // the test's and the list's
    m_engine->ReleasePluginResources();
    EXPECT_EQ(sprite->GetReferenceCount(), 1);
    EXPECT_EQ(ririduri::GetCurrentDrawList()->GetCount(), 0u);
    EXPECT_EQ(m_sprites->FrameUpdate(), 0);
    EXPECT_FALSE(m_sprites->BeginTransition(1));
    ASSERT_TRUE(DrawFrame());
    EXPECT_TRUE(m_record.draws.empty());

    ASSERT_TRUE(m_sprites->CreateSceneView());
    Add(MakeSprite(Surface(8, 8), 0, 0, 8, 8, kWidth, kHeight));
    EXPECT_EQ(m_sprites->FrameUpdate(), 1);
    ASSERT_TRUE(DrawFrame());
    EXPECT_EQ(m_record.draws.size(), 1u);
}

TEST_F(SpriteEngineTest, TheSavedListKeepsCopiesOfTheLastFrameBeforeATransition)
{
    ririduri::CSprite* sprite = Add(MakeSprite(Surface(8, 8), 0, 0, 8, 8, kWidth, kHeight));
    sprite->alpha = 77;
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ririduri::CDrawSpriteList& saved = m_sprites->GetSceneView()->GetSavedList();
    ASSERT_EQ(saved.GetCount(), 1u);
    const ririduri::CSprite* copy = saved.GetSprite(0);
    EXPECT_NE(copy, sprite);
    EXPECT_EQ(copy->alpha, 77);
    EXPECT_EQ(copy->GetSurface(), sprite->GetSurface());
    EXPECT_EQ(copy->GetTexture(), nullptr);

    // While the transition runs, frames build both lists and leave the
    // saved one alone; both are drawn into the targets.
    ASSERT_TRUE(m_sprites->BeginTransition(1));
    ririduri::GetCurrentDrawList()->Clear();
    ASSERT_TRUE(m_sprites->BuildTransitionFrame(0.25f));
    EXPECT_EQ(saved.GetSprite(0), copy);
    EXPECT_NE(copy->GetTexture(), nullptr);
    ASSERT_TRUE(DrawFrame());
    // The saved sprite, then the transition's two strips.
    EXPECT_EQ(m_record.draws, (std::vector<std::pair<int, int>>{{6, 0}, {4, 0}, {4, 0}}));
    // A capture meanwhile leaves the old picture alone.
    testsupport::CTestSurface* shot = Surface(kWidth, kHeight);
    EXPECT_TRUE(CaptureSceneToSurface(shot));
    ASSERT_EQ(saved.GetCount(), 1u);
    EXPECT_EQ(saved.GetSprite(0), copy);
    EXPECT_TRUE(m_sprites->EndTransition());
    EXPECT_FALSE(m_sprites->EndTransition());

    // Switching keep-previous-frame off empties the saved list.
    m_sprites->SetKeepPreviousFrame(false);
    EXPECT_EQ(saved.GetCount(), 0u);
}

TEST_F(SpriteEngineTest, CaptureNeedsASurfaceAndAStartedEngine)
{
    EXPECT_FALSE(CaptureSceneToSurface(nullptr));
    EXPECT_FALSE(SaveSurfaceAsQNT("shot.qnt", Surface(4, 4)));
    testsupport::CTestSurface* surface = Surface(kWidth, kHeight);
    EXPECT_TRUE(CaptureSceneToSurface(surface));
    DestroySpriteEngine();
    EXPECT_FALSE(CaptureSceneToSurface(surface));
}



TEST_F(SpriteEngineTest, SavedCopiesAreRewrittenOnlyWhileNobodyElseHoldsThem)
{
    ririduri::CSprite* sprite = Add(MakeSprite(Surface(8, 8), 0, 0, 8, 8, kWidth, kHeight));
    ririduri::CDrawSpriteList& saved = m_sprites->GetSceneView()->GetSavedList();
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ririduri::CSprite* held = saved.GetSprite(0);
    held->AddRef();
    sprite->alpha = 9;
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ASSERT_EQ(saved.GetCount(), 1u);
    EXPECT_NE(saved.GetSprite(0), held);
    EXPECT_EQ(held->alpha, 255);
    EXPECT_EQ(saved.GetSprite(0)->alpha, 9);
    EXPECT_EQ(held->GetReferenceCount(), 1);
    held->Release();

    // A rewritten copy showing another surface has no texture of the old.
    ririduri::CSprite* copy = saved.GetSprite(0);
    ASSERT_TRUE(m_sprites->BeginTransition(1));
    ASSERT_TRUE(m_sprites->BuildTransitionFrame(0.5f));
    ASSERT_NE(copy->GetTexture(), nullptr);
    ASSERT_TRUE(m_sprites->EndTransition());
    sprite->SetSurface(Surface(4, 4));
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ASSERT_EQ(saved.GetSprite(0), copy);
    EXPECT_EQ(copy->GetSurface(), sprite->GetSurface());
    EXPECT_EQ(copy->GetTexture(), nullptr);
}



// The saved list shows the frame it was taken at, whatever the sprites do
// before anybody looks at the copies, and keeps what that frame showed
// alive meanwhile.
TEST_F(SpriteEngineTest, SavedCopiesShowTheFrameTheyWereTakenAt)
{
    auto* shown = new CTestSurface(8, 8);
    ririduri::CSprite* mask = MakeSprite(Surface(8, 8), 0, 0, 8, 8, kWidth, kHeight);
    ririduri::CSprite* sprite = Add(MakeSprite(shown, 0, 0, 8, 8, kWidth, kHeight));
    sprite->alpha = 77;
    sprite->SetMask(mask);
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    const ririduri::SCorner taken = sprite->corners[3];

    // The next update empties the list and rewrites the sprite; the old
    // surface and mask are given up by everybody else.
    ririduri::GetCurrentDrawList()->Clear();
    sprite->alpha = 5;
    sprite->corners[3] = {0.5f, 0.5f, 0.0f, 1.0f};
    sprite->SetSurface(Surface(4, 4));
    sprite->ReleaseTexture();
    sprite->SetMask(nullptr);
    shown->Release();
    mask->Release();

    ririduri::CDrawSpriteList& saved = m_sprites->GetSceneView()->GetSavedList();
    ASSERT_EQ(saved.GetCount(), 1u);
    ririduri::CSprite* copy = saved.GetSprite(0);
    EXPECT_EQ(copy->alpha, 77);
    EXPECT_EQ(copy->corners[3].x, taken.x);
    EXPECT_EQ(copy->corners[3].y, taken.y);
    EXPECT_EQ(copy->GetSurface(), shown);
    EXPECT_EQ(copy->GetSurface()->GetWidth(), 8);
    ASSERT_NE(copy->GetMask(), nullptr);
    EXPECT_EQ(copy->GetMask()->GetSurface()->GetWidth(), 8);

    // A transition draws the old picture from them.
    ASSERT_TRUE(m_sprites->BeginTransition(1));
    ASSERT_TRUE(m_sprites->BuildTransitionFrame(0.5f));
    ASSERT_TRUE(DrawFrame());
    EXPECT_EQ(m_record.draws, (std::vector<std::pair<int, int>>{{6, 0}, {4, 0}, {4, 0}}));
}

// A copy in the saved list writes the same vertices as its sprite and
// batches with it: it took every value the draw reads, whether the list
// was small enough to keep its state in the caches or not.
TEST_F(SpriteEngineTest, ASavedCopyDrawsAsItsSpriteDid)
{
    for (const std::size_t before : {std::size_t(0), ririduri::CSpriteSnapshot::kCachedEntries}) {
        SCOPED_TRACE(before);
        ririduri::GetCurrentDrawList()->Clear();
        for (std::size_t i = 0; i < before; ++i)
            Add(MakeSprite(Surface(8, 8), 0, 0, 8, 8, kWidth, kHeight));
        ririduri::CSprite* mask = MakeSprite(Surface(8, 8), 0, 0, 8, 8, kWidth, kHeight);
        ririduri::CSprite* sprite = Add(MakeSprite(Surface(24, 10), 0, 0, 8, 8, kWidth, kHeight));
        const ririduri::SCorner corners[4] = {{-0.37f, 0.91f, 0.25f, 1.7f},
                                              {0.613f, 0.77f, 0.5f, 0.3f},
                                              {-2.9f, -0.11f, 0.75f, 3.1f},
                                              {1.01f, -1.3f, 1, 2}};
        for (int i = 0; i < 4; ++i) {
            sprite->corners[i] = corners[i];
            sprite->texCoords[i] = {float(i * 7) + 0.5f, float(i * 3) + 0.25f};
        }
        sprite->viewSize = {331, 199};
        sprite->tile = 1;
        sprite->scale[0] = 2.5f;
        sprite->scale[1] = 0.3f;
        for (int i = 0; i < 4; ++i) {
            sprite->colour[i] = 11 + i;
            sprite->addColour[i] = 300 + i;
        }
        sprite->alpha = 0x1234;
        sprite->blendType = 3;
        sprite->filter = 0;
        sprite->yuv = 1;
        sprite->clip = 1;
        sprite->clipRect = {-3, 4, 50, 60};
        sprite->textureOption = 1;
        sprite->z = -42;
        sprite->SetMask(mask);
        mask->Release();
        ASSERT_EQ(m_sprites->FrameUpdate(), 1);

        ririduri::CSprite* copy = m_sprites->GetSceneView()->GetSavedList().GetSprite(before);
        // Every value to the bit, whatever way the state was stored meanwhile.
        EXPECT_EQ(std::memcmp(static_cast<const ririduri::SSpriteBatchState*>(copy),
                              static_cast<const ririduri::SSpriteBatchState*>(sprite),
                              sizeof(ririduri::SSpriteBatchState)),
                  0);
        EXPECT_EQ(std::memcmp(static_cast<const ririduri::SSpriteShape*>(copy),
                              static_cast<const ririduri::SSpriteShape*>(sprite), sizeof(ririduri::SSpriteShape)),
                  0);
        ASSERT_TRUE(copy->PrepareTexture(m_engine));
        const common::CRect view(-7, 13, 333, 217);
        ririduri::SSpriteVertex drawn[6] = {};
        ririduri::SSpriteVertex copied[6] = {};
        int index = 0;
        sprite->WriteVertices(drawn, index, ririduri::SViewToClip(view));
        index = 0;
        copy->WriteVertices(copied, index, ririduri::SViewToClip(view));
        EXPECT_EQ(index, 6);
        EXPECT_EQ(std::memcmp(drawn, copied, sizeof(drawn)), 0);
        EXPECT_TRUE(copy->SameBatch(*sprite));
        EXPECT_EQ(copy->GetMask(), sprite->GetMask());
        EXPECT_EQ(copy->z, -42);
    }
}

// A frame whose build fails leaves the saved list of the frame before; the
// next frame kept, here by a capture, is taken whole.
TEST_F(SpriteEngineTest, AFailedBuildLeavesTheSavedListAlone)
{
    ririduri::CSprite* sprite = Add(MakeSprite(Surface(8, 8), 0, 0, 8, 8, kWidth, kHeight));
    sprite->alpha = 77;
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ririduri::CDrawSpriteList& saved = m_sprites->GetSceneView()->GetSavedList();

    // The second sprite's texture is refused after the first was taken.
    sprite->alpha = 5;
    m_record.maxTextureSize = 16;
    Add(MakeSprite(Surface(32, 32), 0, 0, 8, 8, kWidth, kHeight))->alpha = 6;
    EXPECT_EQ(m_sprites->FrameUpdate(), 0);
    ASSERT_EQ(saved.GetCount(), 1u);
    EXPECT_EQ(saved.GetSprite(0)->alpha, 77);

    m_record.maxTextureSize = 0;
    EXPECT_TRUE(CaptureSceneToSurface(Surface(kWidth, kHeight)));
    ASSERT_EQ(saved.GetCount(), 2u);
    EXPECT_EQ(saved.GetSprite(0)->alpha, 5);
    EXPECT_EQ(saved.GetSprite(1)->alpha, 6);
}

// Each frame's copies are as many as its sprites, in its order.
TEST_F(SpriteEngineTest, TheSavedListFollowsTheLengthOfEachFrame)
{
    ririduri::CDrawSpriteList& saved = m_sprites->GetSceneView()->GetSavedList();
    for (int count : {3, 1, 0, 2, 4}) {
        SCOPED_TRACE(count);
        ririduri::GetCurrentDrawList()->Clear();
        for (int i = 0; i < count; ++i)
            Add(MakeSprite(Surface(4, 4), 0, 0, 4, 4, kWidth, kHeight))->alpha = 10 + i;
        ASSERT_EQ(m_sprites->FrameUpdate(), 1);
        ASSERT_EQ(saved.GetCount(), std::size_t(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(saved.GetSprite(i)->alpha, 10 + i);
    }
}

// Each frame's copy holds the mask, the draw plug-in and the surface its
// sprite had at that frame, whichever of them changed since its entry was
// written two frames before, and what the entries let go of is released.
TEST_F(SpriteEngineTest, SavedCopiesHoldTheReferencesOfTheirFrame)
{
    struct SCase {
        const char* name;
        bool mask, plugin, surface;
    };
    for (const SCase& c : {SCase{"none", false, false, false}, SCase{"mask", true, false, false},
                           SCase{"plug-in", false, true, false}, SCase{"surface", false, false, true},
                           SCase{"all", true, true, true}}) {
        SCOPED_TRACE(c.name);
        ririduri::GetCurrentDrawList()->Clear();
        // Three of each, taken in turn: an entry never finds the reference
        // it held two frames before.
        CTestSurface* surfaces[3];
        ririduri::CSprite* masks[3];
        CFakeDrawPlugin* plugins[3];
        for (int i = 0; i < 3; ++i) {
            surfaces[i] = new CTestSurface(8, 8);
            masks[i] = MakeSprite(Surface(8, 8), 0, 0, 8, 8, kWidth, kHeight);
            plugins[i] = new CFakeDrawPlugin();
        }
        ririduri::CSprite* sprite = MakeSprite(surfaces[0], 0, 0, 8, 8, kWidth, kHeight);
        sprite->SetMask(masks[0]);
        sprite->SetDrawPlugin(plugins[0]);
        ririduri::GetCurrentDrawList()->Append(sprite);
        ririduri::CDrawSpriteList& saved = m_sprites->GetSceneView()->GetSavedList();
        for (int frame = 0; frame < 5; ++frame) {
            SCOPED_TRACE(frame);
            const int k = frame % 3;
            if (c.mask)
                sprite->SetMask(masks[k]);
            if (c.plugin)
                sprite->SetDrawPlugin(plugins[k]);
            if (c.surface)
                sprite->SetSurface(surfaces[k]);
            ASSERT_EQ(m_sprites->FrameUpdate(), 1);
            ASSERT_EQ(saved.GetCount(), 1u);
            const ririduri::CSprite* copy = saved.GetSprite(0);
            EXPECT_EQ(copy->GetMask(), sprite->GetMask());
            EXPECT_EQ(copy->GetDrawPlugin(), sprite->GetDrawPlugin());
            EXPECT_EQ(copy->GetSurface(), sprite->GetSurface());
        }
        ririduri::GetCurrentDrawList()->Clear();
        m_sprites->GetSceneView()->ClearSavedList();
        sprite->Release();
        // The textures made of the surfaces go with the engine's collection.
        m_engine->CollectUnusedResources();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(surfaces[i]->GetReferenceCount(), 1);
            EXPECT_EQ(masks[i]->GetReferenceCount(), 1);
            EXPECT_EQ(plugins[i]->GetReferenceCount(), 1);
            surfaces[i]->Release();
            masks[i]->Release();
            plugins[i]->Release();
        }
    }
}

// Copies the saved list has replaced hold nothing: a 3-D layer shown at the
// last transition is not kept alive by them. (The state a frame's build
// takes is written over the one of the frame before last, so what that
// frame held goes a frame later.)
TEST_F(SpriteEngineTest, ReplacedSavedCopiesHoldNothing)
{
    auto* plugin = new CFakeDrawPlugin();
    ririduri::CSprite* sprite = Add(MakeSprite(Surface(8, 8), 0, 0, 8, 8, kWidth, kHeight));
    sprite->SetDrawPlugin(plugin);
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ASSERT_TRUE(m_sprites->BeginTransition(1));
    ASSERT_TRUE(m_sprites->BuildTransitionFrame(0.5f));
    ASSERT_TRUE(DrawFrame());
    // The saved copy and the sprite itself.
    EXPECT_EQ(plugin->draws, 2);
    ASSERT_TRUE(m_sprites->EndTransition());

    sprite->ReleaseDrawPlugin();
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    EXPECT_EQ(plugin->GetReferenceCount(), 1);
    plugin->Release();
}

TEST(SpriteRecord, ProjectCornersDividesByWAndTakesZeroForOne)
{
    auto* sprite = new ririduri::CSprite();
    sprite->viewSize = {200, 100};
    sprite->corners[0] = {0.5f, 0.5f, 0.25f, 2.0f};
    sprite->corners[1] = {-1.0f, -1.0f, 0.5f, 0.0f};
    sprite->ProjectCorners();
    EXPECT_FLOAT_EQ(sprite->projected[0].x, 25.0f);
    EXPECT_FLOAT_EQ(sprite->projected[0].y, -12.5f);
    EXPECT_FLOAT_EQ(sprite->projected[0].z, 0.125f);
    EXPECT_FLOAT_EQ(sprite->projected[0].w, 2.0f);
    EXPECT_FLOAT_EQ(sprite->projected[1].x, -100.0f);
    EXPECT_FLOAT_EQ(sprite->projected[1].y, 50.0f);
    EXPECT_FLOAT_EQ(sprite->projected[1].w, 0.0f);
    sprite->Release();
}

// A list refilled for the next frame holds one reference per entry, as
// one filled anew would: a sprite listed again takes over one the list
// held (a sprite listed twice holds two), the others go at the refill's
// end, and a sprite another list holds is counted for that list.
TEST(DrawSpriteListRefill, EachEntryHoldsOneReferenceWhateverTheFrameBeforeListed)
{
    auto* a = new ririduri::CSprite();
    auto* b = new ririduri::CSprite();
    auto* c = new ririduri::CSprite();
    const auto counts = [&] {
        return std::vector<int>{a->GetReferenceCount(), b->GetReferenceCount(), c->GetReferenceCount()};
    };
    {
        ririduri::CDrawSpriteList list;
        ririduri::CDrawSpriteList other;
        list.Append(a);
        list.Append(b);
        list.Append(b);
        EXPECT_EQ(counts(), (std::vector<int>{2, 3, 1}));

        list.Refill();
        EXPECT_EQ(list.GetCount(), 0u);
        list.Append(c);
        list.Append(b);
        other.Append(b);
        EXPECT_EQ(counts(), (std::vector<int>{2, 4, 2})) << "a and one b are held until the refill ends";
        list.EndRefill();
        EXPECT_EQ(counts(), (std::vector<int>{1, 3, 2}));
        ASSERT_EQ(list.GetCount(), 2u);
        EXPECT_EQ(list.GetSprite(0), c);
        EXPECT_EQ(list.GetSprite(1), b);

        // The other list's entry put b at its first place: this list's
        // first place holds c, so b is counted anew here too.
        list.Refill();
        other.Refill();
        list.Append(b);
        other.Append(b);
        EXPECT_EQ(counts(), (std::vector<int>{1, 4, 2}));
        // Emptied before its refill ends, a list lets go of all it held.
        list.Clear();
        other.EndRefill();
        EXPECT_EQ(counts(), (std::vector<int>{1, 2, 1}));
    }
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1}));
    for (ririduri::CSprite* sprite : {a, b, c})
        sprite->Release();
}

// Refilled with the sprites listed one by one or a run at a time (with
// items that list nothing among them), a list ends its refill holding one
// reference per entry, whichever of the frame before's sprites come again:
// all, all but the last or the first, one of a pair, none, or more.
TEST(DrawSpriteListRefill, ReleasesEveryEntryNotListedAgain)
{
    struct SCase {
        std::vector<int> before;
        std::vector<int> after;
    };
    const SCase cases[] = {
        {{0, 1, 2}, {0, 1, 2}}, {{0, 1, 2}, {0, 1}},    {{0, 1, 2}, {1, 2}},       {{0, 1, 1, 2}, {1, 3}},
        {{0, 1, 2}, {}},        {{}, {2, 2, 0}},        {{0, 1, 2}, {2, 1, 0, 0}}, {{3, 0}, {0, 3, 1}},
    };
    for (const bool inRuns : {false, true}) {
        for (const SCase& c : cases) {
            std::vector<ririduri::CSprite*> sprites;
            for (int i = 0; i < 4; ++i)
                sprites.push_back(new ririduri::CSprite());
            const auto append = [&](ririduri::CDrawSpriteList& list, const std::vector<int>& which) {
                if (!inRuns) {
                    for (int i : which)
                        list.Append(sprites[std::size_t(i)]);
                    return;
                }
                list.AppendEach(2 * which.size(), [&](std::size_t k) {
                    return k % 2 == 0 ? nullptr : sprites[std::size_t(which[k / 2])];
                });
            };
            {
                ririduri::CDrawSpriteList list;
                append(list, c.before);
                list.Refill();
                append(list, c.after);
                list.EndRefill();
                std::vector<int> counts;
                std::vector<int> expected;
                for (std::size_t i = 0; i < sprites.size(); ++i) {
                    counts.push_back(sprites[i]->GetReferenceCount());
                    expected.push_back(1 + int(std::count(c.after.begin(), c.after.end(), int(i))));
                }
                EXPECT_EQ(counts, expected) << "runs " << inRuns << ", " << c.before.size() << " before, "
                                            << c.after.size() << " after";
                ASSERT_EQ(list.GetCount(), c.after.size());
                for (std::size_t i = 0; i < c.after.size(); ++i)
                    EXPECT_EQ(list.GetSprite(i), sprites[std::size_t(c.after[i])]);
            }
            for (ririduri::CSprite* sprite : sprites) {
                EXPECT_EQ(sprite->GetReferenceCount(), 1);
                sprite->Release();
            }
        }
    }
}

TEST(SpriteEngineLibrary, WithoutAnEngineEveryFunctionAnswersItsDefault)
{
    DestroySpriteEngine();
    testsupport::CLibraryCaller caller(ririduri::RiriduriSpriteEngineDispatch);
    using SResult = testsupport::CLibraryCaller::SResult;
    EXPECT_EQ(caller.Call(0, {}), SResult::Int(0));
    EXPECT_EQ(caller.Call(1, {}), SResult::Float(0.0f));
    EXPECT_EQ(caller.Call(2, {testsupport::CLibraryCaller::Int(1)}), SResult::Bool(false));
    EXPECT_EQ(caller.Call(8, {}), SResult::Void());
    EXPECT_EQ(caller.Call(19, {}), SResult::Int(0));
    EXPECT_EQ(caller.Call(20, {}), SResult::Invalid());
}

} // namespace
