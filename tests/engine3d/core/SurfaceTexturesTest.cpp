/*
 * Checks the cache that turns a surface into one texture, and the wrapper surface that an owning
 * cache keeps until a sweep. On the fake engine a test asks GetSurfaceTexture for an unbuilt
 * texture, lets BuildAll fill it, and counts the results in m_record, while the probe surface
 * counts its own end. The wrapper test needs no engine and follows reference counts through a
 * sweep instead. The last test builds on a GL device and reads the pixels back.
 */
#include "engine3d/core/ResourceSurface.h"
#include "engine3d/core/SurfaceTextureCache.h"
#include "graphics/graphengined3d11/Resources.h"
#include "tests/engine3d/core/ResourceFixture.h"
#include "tests/graphics/EngineFixture.h"
#include "tests/support/PngWriter.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

using namespace engine3dtest;
using sealengine::CSurfaceTextureCache;

// A surface that counts its life and can refuse to give pixels, which
// makes a texture fail to fill.
class CProbeSurface final : public common::SuicideRefCounter<ISurface> {
public:
    explicit CProbeSurface(std::atomic<int>* destroyed = nullptr) : m_destroyed(destroyed) {}
    // Pixels are four bytes in rows of two, so (1, 1) starts at byte (1 * 2 + 1) * 4 = 12. While
    // broken is set the null address makes the build of its texture fail.
    std::uint8_t* GetPixelAddress(int x, int y) override { return broken ? nullptr : &m_pixels[(y * 2 + x) * 4]; }
    // There is no separate alpha plane, hence the null here and the alpha pitch of 0, although
    // HasAlpha is true.
    std::uint8_t* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return 2; }
    int GetHeight() override { return 2; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return 8; }
    int GetAlphaPitch() override { return 0; }
    bool HasColor() override { return true; }
    bool HasAlpha() override { return true; }

    // Public, so that a test can break a surface after its texture was asked for and mend it
    // between two builds.
    bool broken = false;

private:
    // Private, so a probe can only live on the heap and end through Release; the counter then
    // shows when the last reference went.
    ~CProbeSurface() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

    std::uint8_t m_pixels[16] = {};
    std::atomic<int>* m_destroyed;
};

class SurfaceTextures : public graphtest::FakeEngineTest {
protected:
    int Uploads() const
    {
        // A search from the end that may start no later than position 0 can match only there, so
        // this is a prefix test.
        return static_cast<int>(std::count_if(m_record.creations.begin(), m_record.creations.end(),
                                              [](const std::string& c) { return c.rfind("texture:", 0) == 0; }));
    }
    CSurfaceTextureCache cache;
};

TEST_F(SurfaceTextures, OneSurfaceGivesOneTextureBuiltOnce)
{
    auto* surface = new CProbeSurface;
    const auto first = cache.GetSurfaceTexture(surface);
    const auto second = cache.GetSurfaceTexture(surface);
    EXPECT_EQ(first, second);
    // Asking for a texture only makes the entry; nothing is uploaded before BuildAll.
    EXPECT_FALSE(cache.IsAllBuilt());
    EXPECT_TRUE(cache.BuildAll(m_engine, false));
    // The second call finds no entry left to build: it still returns true, and the upload count
    // stays at 1.
    EXPECT_TRUE(cache.BuildAll(m_engine, false));
    EXPECT_EQ(Uploads(), 1);
    EXPECT_TRUE(first->IsBuilt());
    surface->Release();
}

TEST_F(SurfaceTextures, OneOnlyBuildsOneEntryACall)
{
    CProbeSurface* surfaces[3] = {new CProbeSurface, new CProbeSurface, new CProbeSurface};
    std::vector<std::shared_ptr<sealengine::CSurfaceTexture>> held;
    for (CProbeSurface* surface : surfaces)
        held.push_back(cache.GetSurfaceTexture(surface));
    // An empty cache counts as all built.
    EXPECT_TRUE(CSurfaceTextureCache().IsAllBuilt());
    for (int call = 1; call <= 3; ++call) {
        // With the second argument true, a call builds one entry and returns true even while
        // others wait. The return value therefore tells success, not completion; IsAllBuilt turns
        // true only after the third call.
        EXPECT_TRUE(cache.BuildAll(m_engine, true));
        EXPECT_EQ(Uploads(), call);
        EXPECT_EQ(cache.IsAllBuilt(), call == 3);
    }
    for (CProbeSurface* surface : surfaces)
        surface->Release();
}

TEST_F(SurfaceTextures, AFailedBuildStopsThereAndIsTriedAgain)
{
    CProbeSurface* surfaces[3] = {new CProbeSurface, new CProbeSurface, new CProbeSurface};
    std::vector<std::shared_ptr<sealengine::CSurfaceTexture>> held;
    for (CProbeSurface* surface : surfaces)
        held.push_back(cache.GetSurfaceTexture(surface));
    // The entries go by address; the middle one fails.
    std::vector<int> order = {0, 1, 2};
    // This ranks the surfaces by address because allocation order says nothing about it. With
    // addresses 30, 10 and 20 the order becomes 1, 2, 0, so order[1] names surface 2, the one in
    // the middle.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return surfaces[a] < surfaces[b]; });
    surfaces[order[1]]->broken = true;
    EXPECT_FALSE(cache.BuildAll(m_engine, false));
    // The entry before the failure keeps its texture, and the one after it is not reached in this
    // call.
    EXPECT_TRUE(held[order[0]]->IsBuilt());
    EXPECT_FALSE(held[order[1]]->IsBuilt());
    EXPECT_FALSE(held[order[2]]->IsBuilt());
    surfaces[order[1]]->broken = false;
    // Mending the surface is enough: the same call made again builds the two entries that were
    // left.
    EXPECT_TRUE(cache.BuildAll(m_engine, false));
    EXPECT_TRUE(cache.IsAllBuilt());
    for (CProbeSurface* surface : surfaces)
        surface->Release();
}

TEST_F(SurfaceTextures, PurgeUnusedReleasesTheTextureNobodyElseHolds)
{
    std::atomic<int> destroyed{0};
    auto* kept = new CProbeSurface(&destroyed);
    auto* dropped = new CProbeSurface(&destroyed);
    const auto keptTexture = cache.GetSurfaceTexture(kept);
    // The returned pointer is thrown away, so the cache alone holds this texture and the purge may
    // take it.
    cache.GetSurfaceTexture(dropped);
    ASSERT_TRUE(cache.BuildAll(m_engine, false));
    // From here on the textures' own references are what keeps the two surfaces alive.
    kept->Release();
    dropped->Release();
    // Taken just before the purge, so that anything destroyed earlier does not enter the
    // comparison.
    const std::size_t destroyedBefore = m_record.destroyed.size();
    cache.PurgeUnused();
    EXPECT_EQ(cache.GetCount(), 1u);
    // The count is read after the engine has collected, when the purged texture's resource must be
    // gone.
    m_engine->CollectUnusedResources();
    EXPECT_EQ(m_record.destroyed.size(), destroyedBefore + 1);
    // The texture kept its surface for a rebuild; both are gone now.
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(keptTexture->IsBuilt());
}

TEST_F(SurfaceTextures, AResourceSurfaceDiesAtItsOwnersSweepUnlessTakenAgain)
{
    std::atomic<int> destroyed{0};
    sealengine::CResourceSurfaceCache owner;
    auto* image = new CProbeSurface(&destroyed);
    // Both calls use one name, and the lambda builds the wrapper if the cache has no entry for it.
    const auto get = [&] {
        return owner.GetOrCreate("wall.png", [&] { return new sealengine::CResourceSurface(image, "wall.png", &owner); });
    };
    auto surface = get();
    EXPECT_EQ(surface->GetWidth(), 2);
    // The wrapper hands out the image's own address, so the pixels are shared and not copied.
    EXPECT_EQ(surface->GetPixelAddress(1, 1), image->GetPixelAddress(1, 1));
    // The wrapper holds a reference of its own, so from now on the image dies exactly when the
    // wrapper does.
    image->Release();
    surface = sealengine::CResourceSurfaceCache::Ref(); // count 1: a candidate
    surface = get();                                   // taken again
    // A sweep looks at the use of an entry as it runs: having once been a candidate does not end a
    // surface that is held again.
    owner.SweepUnused();
    EXPECT_EQ(destroyed, 0);
    surface = sealengine::CResourceSurfaceCache::Ref();
    owner.SweepUnused();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(owner.Find("wall.png"));

    // Without an owner it dies with its last reference.
    auto* loose = new CProbeSurface(&destroyed);
    auto* wrapped = new sealengine::CResourceSurface(loose, "x", nullptr);
    loose->Release();
    // The count goes from 1 to 2 and back to 1, which must not destroy it; only the last Release,
    // down to 0, does.
    wrapped->AddRef();
    wrapped->Release();
    EXPECT_EQ(destroyed, 1);
    wrapped->Release();
    EXPECT_EQ(destroyed, 2);
}

// On the GL device: level 0 of a built texture holds the surface's pixels.
class SurfaceTexturesOnGl : public CResourceFixture {};

TEST_F(SurfaceTexturesOnGl, ABuiltTexturesLevelZeroIsItsSurface)
{
    graphtest::CTestWindow window(64, 48);
    ASSERT_NE(window.Get(), nullptr);
    graphtest::CSettings settings;
    auto* engine = new graphengined3d11::CGraphEngine({64, 48}, {64, 48}, window.Get(), nullptr, &settings, false,
                                                      platform::CreateGlDevice());
    ASSERT_TRUE(engine->CreateIfNeeded());
    // The largest values are 240, 224 and 105, and the fourth byte goes no lower than 135, so no
    // byte wraps. A shifted row or swapped channels would show in the comparison.
    ISurface* surface = MakeSurface(16, 8, true, [](int x, int y, std::uint8_t* p) {
        p[0] = static_cast<std::uint8_t>(x * 16);
        p[1] = static_cast<std::uint8_t>(y * 32);
        p[2] = static_cast<std::uint8_t>(x * y);
        p[3] = static_cast<std::uint8_t>(255 - x * 8);
    });
    {
        // The inner scope ends the cache and the texture before the surface and the engine are
        // released.
        CSurfaceTextureCache cache;
        const auto texture = cache.GetSurfaceTexture(surface);
        ASSERT_TRUE(cache.BuildAll(engine, false));
        auto* gl = static_cast<graphengined3d11::CTexture*>(texture->GetTexture().Get());
        std::vector<std::uint8_t> read(16 * 8 * 4);
        ASSERT_TRUE(graphengined3d11::GpuOf(engine)->ReadTexture(gl->GetGpuTexture(), read.data(), 16 * 4));
        // Rows are compared one at a time because the buffer has 16 * 4 = 64 bytes a row, while
        // the surface may use another pitch.
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(std::memcmp(read.data() + y * 64, surface->GetPixelAddress(0, y), 64), 0) << "row " << y;
        // The picture is for looking at; no check depends on it.
        testsupport::WritePng(testsupport::FrameFolder() + "/engine3d_surface_texture.png", read.data(), 16, 8, 64);
    }
    surface->Release();
    engine->Release();
}

} // namespace
