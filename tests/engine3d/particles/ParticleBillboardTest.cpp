/*
 * Checks how a billboard finds its picture files beside an effect and turns them into textures, in
 * two steps that must run in this order. LoadTextures reads the object's texture name and fills
 * the image list through a texture cache; PrepareTextures then makes one GPU texture per image on
 * a graph engine. The first step needs only files and a cache, so the engine is built when a test
 * asks for it. Problems meant for the user arrive as boxes, which the tests collect with
 * TakeBoxes, while the fake device's record counts textures and can limit their size.
 */
#include "engine3d/core/GameTexture.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/particles/ParticleTexts.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/core/ResourceFixture.h"
#include "tests/graphics/EngineFixture.h"
#include "tests/support/FakeGpuDevice.h"

namespace {

using namespace engine3dtest;
using sealengine::CParticleBillboard;
using sealengine::CParticleEffect;

// Billboard pictures as loose files beside the effect "fx\\spark", and a
// graph engine over the counting fake device.
class ParticleBillboard : public CResourceFixture {
protected:
    void SetUp() override
    {
        CResourceFixture::SetUp();
        m_effect.InsertNewObject(0);
        m_effect.GetObject(0)->texture = "N";
        m_effect.GetObject(0)->textureAnimationFrame = 2.0f;
    }
    void TearDown() override
    {
        // The engine is held by a raw counted pointer, so the fixture gives up its reference here,
        // before the base fixture is torn down.
        if (m_engine)
            m_engine->Release();
        CResourceFixture::TearDown();
    }

    sealengine::CGameTextureCache& Cache()
    {
        // Built on first use and then kept, so repeated loads within one test share the same cache
        // and manager.
        if (!m_cache) {
            MakeManager(true);
            m_cache = std::make_unique<sealengine::CGameTextureCache>(m_manager.get());
        }
        return *m_cache;
    }
    void Picture(const std::string& name, int width = 4, std::uint8_t red = 200)
    {
        // Pictures are all 2 high; width and red are the values tests vary, width to provoke the
        // size limit and red to tell files apart.
        WriteLoose("fx/spark/" + name, SolidPng(width, 2, red, 0, 0, 255));
    }
    IGraphEngine& Engine()
    {
        if (!m_engine) {
            // The device writes to m_record, and the record also steers it: a limit set there
            // after the engine exists still applies to later textures.
            m_engine = new graphengined3d11::CGraphEngine({64, 48}, {64, 48}, m_window.Get(), nullptr, &m_settings,
                                                          false,
                                                          std::make_unique<testsupport::CFakeGpuDevice>(m_record));
            EXPECT_TRUE(m_engine->CreateIfNeeded());
        }
        return *m_engine;
    }
    // The first byte of each picture: which file each one is.
    static std::vector<int> Reds(const CParticleBillboard& billboard)
    {
        std::vector<int> reds;
        for (const auto& image : billboard.GetImages())
            reds.push_back(image->GetSurface().Get()->GetPixelAddress(0, 0)[0]);
        return reds;
    }

    CParticleEffect m_effect{"fx\\spark", "fx\\spark.3de"};
    std::unique_ptr<sealengine::CGameTextureCache> m_cache;
    graphtest::CTestWindow m_window{64, 48};
    graphtest::CSettings m_settings;
    testsupport::CFakeGpuDevice::SRecord m_record;
    graphengined3d11::CGraphEngine* m_engine = nullptr;
};

// Numbering stops at the first gap: N_03 does not exist, so N_04.png is not picked up and the reds
// end at 12.
TEST_F(ParticleBillboard, PicturesAndTheirFramesAreFoundBesideTheEffect)
{
    Picture("N.png", 4, 10);
    Picture("N_01.png", 4, 11);
    WriteLoose("fx/spark/N_02.tga", {'n', 'o'});
    Picture("N_02.png", 4, 12);
    Picture("N_04.png", 4, 14);
    CParticleBillboard billboard;
    ASSERT_TRUE(billboard.LoadTextures(m_effect, 0, &Cache()));
    // N_02.tga is there but no picture: the .png beside it is taken.
    EXPECT_EQ(Reds(billboard), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(billboard.GetFramesPerImage(), 2.0f);
    EXPECT_TRUE(TakeBoxes().empty());
    // The effect has no object 1. The failed load also empties the list, so no pictures of the
    // earlier load remain.
    EXPECT_FALSE(billboard.LoadTextures(m_effect, 1, &Cache()));
    EXPECT_TRUE(billboard.GetImages().empty());
}

// With both N.bmp and N.png present the red is 30 and not 10, so the bitmap wins. A missing base
// picture does not fail the load: the numbered ones are still taken, and one box names the effect
// and the texture.
TEST_F(ParticleBillboard, BitmapsComeFirstAndAMissingBaseIsReportedOnce)
{
    ISurface* surface = MakeSurface(4, 2, false, [](int, int, std::uint8_t* p) { p[0] = 30; });
    WriteLoose("fx/spark/N.bmp", cgtool::WriteBMP(surface, 24));
    surface->Release();
    Picture("N.png", 4, 10);
    CParticleBillboard billboard;
    ASSERT_TRUE(billboard.LoadTextures(m_effect, 0, &Cache()));
    EXPECT_EQ(Reds(billboard), std::vector<int>{30});

    m_effect.GetObject(0)->texture = "M";
    Picture("M_01.png", 4, 21);
    ASSERT_TRUE(billboard.LoadTextures(m_effect, 0, &Cache()));
    EXPECT_EQ(Reds(billboard), std::vector<int>{21});
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{FormatString(sealengine::texts::kParticleTextureFailed,
                                                                 "fx\\spark", "M")});

    // An empty texture name means a billboard without pictures, which is a successful load with
    // nothing to report.
    m_effect.GetObject(0)->texture.clear();
    ASSERT_TRUE(billboard.LoadTextures(m_effect, 0, &Cache()));
    EXPECT_TRUE(billboard.GetImages().empty());
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ParticleBillboard, TexturesAreMadeOncePerPicture)
{
    Picture("N.png");
    Picture("N_01.png", 8);
    CParticleBillboard billboard;
    ASSERT_TRUE(billboard.LoadTextures(m_effect, 0, &Cache()));
    IGraphEngine& engine = Engine();
    // Counted after the engine is created, so textures the engine makes for itself stay out of the
    // comparison.
    const int before = m_record.Count("Create:texture");
    ASSERT_TRUE(billboard.PrepareTextures(engine));
    EXPECT_EQ(m_record.Count("Create:texture"), before + 2);
    ASSERT_EQ(billboard.GetTextures().size(), 2u);
    EXPECT_TRUE(billboard.PrepareTextures(engine));
    EXPECT_EQ(m_record.Count("Create:texture"), before + 2) << "a second call makes nothing";

    // A picture whose surface is not there yet: false, and no report.
    auto pending = std::make_shared<sealengine::CGameTexture>(m_manager.get());
    billboard.AddImage(pending);
    EXPECT_FALSE(billboard.PrepareTextures(engine));
    EXPECT_TRUE(TakeBoxes().empty());
    ISurface* surface = MakeSurface(4, 4, true, [](int, int, std::uint8_t*) {});
    ASSERT_TRUE(pending->SetSurface(surface, "late"));
    // The picture holds its own reference after SetSurface, so the test drops the one it got from
    // MakeSurface.
    surface->Release();
    EXPECT_TRUE(billboard.PrepareTextures(engine));
    EXPECT_EQ(billboard.GetTextures().size(), 3u);
    EXPECT_EQ(m_record.Count("Create:texture"), before + 3) << "the cached two are not made again";
}

TEST_F(ParticleBillboard, ARefusedTextureIsReportedWithItsSize)
{
    Picture("N.png", 4);
    Picture("N_01.png", 16);
    CParticleBillboard billboard;
    ASSERT_TRUE(billboard.LoadTextures(m_effect, 0, &Cache()));
    IGraphEngine& engine = Engine();
    // The 4 wide picture fits under 8 and the 16 wide one does not, so the box must give 16 by 2,
    // the size of the refused picture.
    m_record.maxTextureSize = 8;
    EXPECT_FALSE(billboard.PrepareTextures(engine));
    EXPECT_EQ(TakeBoxes(),
              std::vector<std::string>{FormatString(sealengine::texts::kTextureCreationFailed, 16, 2)});
    // Zero lifts the limit. The same billboard then succeeds, so a refusal is not remembered as
    // final.
    m_record.maxTextureSize = 0;
    EXPECT_TRUE(billboard.PrepareTextures(engine));
}

} // namespace
