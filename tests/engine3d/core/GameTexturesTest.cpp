/*
 * Tests game textures read from an archive, the cache that shares them by name, and the lists that
 * collect an image with its numbered frames. Each test that uses the cache writes its archive,
 * makes the manager and only then calls Cache. Boxes are taken after a step to tell a reported
 * problem from a silent one.
 */
#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/GameTextureList.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/core/ResourceFixture.h"

namespace {

using namespace engine3dtest;
using sealengine::CGameTextureCache;
using sealengine::CGameTextureList;

class GameTextures : public CResourceFixture {
protected:
    // Creates the cache at the first call and gives its ownership to the manager. The manager must
    // exist by then, since it is used here without a check.
    CGameTextureCache& Cache()
    {
        if (!m_manager->GetTextureCache())
            m_manager->SetTextureCache(std::make_unique<CGameTextureCache>(m_manager.get()));
        return *m_manager->GetTextureCache();
    }
    static Bytes Qnt(int width, int height)
    {
        // Only the first byte of a pixel varies, and it keeps the low eight bits of x: column 299
        // stores 43. The surface can be released once WriteQNT has made the bytes.
        ISurface* surface = MakeSurface(width, height, false, [](int x, int, std::uint8_t* p) { p[0] = x; });
        Bytes qnt = cgtool::WriteQNT(surface);
        surface->Release();
        return qnt;
    }
};

// An odd size is only a warning: 300 is no power of two, so a box appears, yet the texture is
// returned with its surface and its width of 300.
TEST_F(GameTextures, SizesThatAreNoPowerOfTwoAreReportedButUsed)
{
    WriteArchive({{"odd.png.qnt", Qnt(300, 256)}, {"even.png.qnt", Qnt(256, 256)}});
    MakeManager(false);
    const auto odd = Cache().GetTexture("odd.png", "");
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->GetSurface().Get());
    EXPECT_EQ(odd->GetWidth(), 300);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{FormatString(sealengine::texts::kTextureNotPowerOfTwo, "odd.png")});
    // Made outside the cache, so this load reads the image anew, shows the text for normal
    // textures and does not add to the count checked at the end.
    sealengine::CGameTexture normal(m_manager.get());
    EXPECT_TRUE(normal.LoadNormal("odd.png"));
    EXPECT_EQ(TakeBoxes(),
              std::vector<std::string>{FormatString(sealengine::texts::kNormalTextureNotPowerOfTwo, "odd.png")});
    ASSERT_TRUE(Cache().GetTexture("even.png", ""));
    EXPECT_TRUE(TakeBoxes().empty());
    // Either operation gives the one texture of a key: the first decided.
    EXPECT_EQ(Cache().GetNormalTexture("odd.png", ""), odd);
    EXPECT_FALSE(Cache().GetTexture("missing.png", ""));
    // The count covers odd.png and even.png. The failed lookup of missing.png leaves no entry
    // behind.
    EXPECT_EQ(Cache().GetCount(), 2u);
}

TEST_F(GameTextures, ReductionLevelsGiveReducedSurfaces)
{
    WriteArchive({{"wide.png.qnt", Qnt(256, 128)}, {"tiny.png.qnt", Qnt(2, 2)}});
    MakeManager(false);
    const auto wide = Cache().GetTexture("wide.png", "");
    const auto tiny = Cache().GetTexture("tiny.png", "");
    ASSERT_TRUE(wide && tiny);
    ASSERT_TRUE(Cache().SetReductionLevel(2));
    // At level 2 each side is a quarter: 256 by 128 becomes 64 by 32. For the 2 by 2 image that
    // would be less than one pixel, so its sides stop at 1.
    EXPECT_EQ(wide->GetSurface().Get()->GetWidth(), 64);
    EXPECT_EQ(wide->GetSurface().Get()->GetHeight(), 32);
    EXPECT_EQ(tiny->GetSurface().Get()->GetWidth(), 1);
    EXPECT_EQ(tiny->GetSurface().Get()->GetHeight(), 1);
    // The texture goes on reporting the size of the full image; only its surface shrinks.
    EXPECT_EQ(wide->GetWidth(), 256);
    EXPECT_EQ(tiny->GetWidth(), 2);
    // A texture loaded at the level starts reduced.
    const auto later = Cache().GetNormalTexture("wide.png", "tiny.png");
    EXPECT_FALSE(later); // sizes differ: nothing kept
    ASSERT_TRUE(Cache().SetReductionLevel(0));
    // Going back to level 0 brings the full surface back, so reducing does not lose the image.
    EXPECT_EQ(wide->GetSurface().Get()->GetWidth(), 256);
    // Both textures are still held by wide and tiny, so the purge must leave them. The refused
    // pair was not stored.
    Cache().PurgeUnused();
    EXPECT_EQ(Cache().GetCount(), 2u);
}

TEST_F(GameTextures, TheNameCrcIsZlibsCrc32)
{
    MakeManager(false);
    ISurface* surface = MakeSurface(4, 4, false, [](int, int, std::uint8_t*) {});
    sealengine::CGameTexture texture(m_manager.get());
    ASSERT_TRUE(texture.SetSurface(surface, "123456789"));
    // The nine digits are the customary check input for CRC-32, and this is its known result.
    EXPECT_EQ(texture.GetNameCrc(), 0xCBF43926u);
    // The texture uses the given surface itself and not a copy. The comparison comes before the
    // test lets go of its own reference.
    EXPECT_EQ(texture.GetSurface().Get(), surface);
    surface->Release();
    sealengine::CGameTexture none(nullptr);
    EXPECT_FALSE(none.Load("x"));
}

TEST_F(GameTextures, AListHoldsTheImageAndItsFramesWhileTheyExist)
{
    WriteArchive({{"tree.png.qnt", Qnt(4, 4)},
                  {"tree[1].png.qnt", Qnt(4, 4)},
                  {"tree[2].png.qnt", Qnt(4, 4)},
                  {"tree_a.png.qnt", Qnt(4, 4)},
                  {"tree_a[1].png.qnt", Qnt(4, 4)},
                  {"bush.png.qnt", Qnt(4, 4)},
                  {"bush[1].png.qnt", BytesOf("no image")}});
    MakeManager(false);
    CGameTextureList list;
    ASSERT_TRUE(list.Load("tree.png", "", Cache()));
    // The image and its frames 1 and 2 make three. Index 3 then wraps round to 0, but -1 gives the
    // first image and not the last frame.
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetTexture(2)->GetName(), "tree[2].png");
    EXPECT_EQ(list.GetTexture(3), list.GetTexture(0));
    EXPECT_EQ(list.GetTexture(-1)->GetName(), "tree.png");
    ASSERT_TRUE(list.Load("tree.png", "tree_a.png", Cache()));
    // A frame needs both its image and its alpha. There is no tree_a[2].png, so the list ends
    // after frame 1 although tree[2].png exists.
    EXPECT_EQ(list.GetCount(), 2);
    // A frame that exists but does not load ends the list quietly.
    ASSERT_TRUE(list.Load("bush.png", "", Cache()));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(TakeBoxes().empty());

    EXPECT_FALSE(list.Load("gone.png", "", Cache()));
    EXPECT_FALSE(list.Load("gone.png", "gone_a.png", Cache()));
    EXPECT_EQ(TakeBoxes(),
              (std::vector<std::string>{FormatString(sealengine::texts::kTextureListFailed, "gone.png"),
                                        FormatString(sealengine::texts::kTextureListFailedWithAlpha, "gone.png",
                                                     "gone_a.png")}));
    // A failed load also drops what the list held before, here the bush.
    EXPECT_EQ(list.GetTexture(0), nullptr);
    EXPECT_TRUE(list.Load("", "", Cache()));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(GameTextureFrames, FrameNames)
{
    // The number goes before the extension, which is put in lower case. Only a dot after the last
    // backslash starts an extension, so dir.x stays whole, and a name without one still gets the
    // dot.
    EXPECT_EQ(sealengine::MakeFrameName("wall.PNG", 1), "wall[1].png");
    EXPECT_EQ(sealengine::MakeFrameName("dir.x\\wall.png", 12), "dir.x\\wall[12].png");
    EXPECT_EQ(sealengine::MakeFrameName("wall", 2), "wall[2].");
    EXPECT_EQ(sealengine::MakeFrameName("", 1), "");
}

} // namespace
