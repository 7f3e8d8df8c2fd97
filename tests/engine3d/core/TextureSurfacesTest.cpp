/*
 * Checks how the resource manager finds, merges, caches and reduces texture surfaces. A test
 * writes solid images as loose files or archive entries, makes a manager in debug mode or not,
 * asks it for a surface by name and reads one pixel to learn which source and which rule were
 * used. Reported errors gather as boxes that TakeBoxes hands over and clears, so a test can tell a
 * silent failure from a reported one. The reduction test needs no files and works on surfaces made
 * in memory.
 */
#include "engine3d/core/Engine3DTexts.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/core/ResourceFixture.h"

#include <cmath>

namespace {

using namespace engine3dtest;
using SurfacePtr = common::CInterfacePtr<ISurface>;

class TextureSurfaces : public CResourceFixture {
protected:
    // A QNT of the size, every pixel the same, for the archive.
    static Bytes SolidQnt(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool alpha,
                          std::uint8_t a = 255)
    {
        ISurface* surface = MakeSurface(width, height, alpha, [&](int, int, std::uint8_t* p) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = a;
        });
        // The encoded bytes stand on their own, so the surface can be released before they are
        // returned.
        Bytes qnt = cgtool::WriteQNT(surface);
        surface->Release();
        return qnt;
    }

    // Pixel (x, y) of a surface as R, G, B, A.
    static std::vector<int> Pixel(ISurface* surface, int x = 0, int y = 0)
    {
        const std::uint8_t* p = surface->GetPixelAddress(x, y);
        // The bytes are widened to int so that they compare directly with lists of plain numbers.
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(TextureSurfaces, APlainTextureIsTheLooseFileInDebugModeElseTheArchivesImage)
{
    // The archive's image is blue and the loose one red, so a single channel tells which was
    // loaded. The archive entry carries an extra .qnt that the request leaves out.
    WriteArchive({{"wall.png.qnt", SolidQnt(4, 4, 0, 0, 200, false)}});
    WriteLoose("wall.png", SolidPng(4, 4, 200, 0, 0, 255));
    MakeManager(true);
    SurfacePtr loose = m_manager->GetTextureSurface("wall.png");
    ASSERT_TRUE(loose.Get());
    EXPECT_EQ(Pixel(loose.Get())[0], 200);
    // Cached: the same surface again.
    EXPECT_EQ(m_manager->GetTextureSurface("wall.png").Get(), loose.Get());
    MakeManager(false);
    SurfacePtr archived = m_manager->GetTextureSurface("wall.png");
    ASSERT_TRUE(archived.Get());
    EXPECT_EQ(Pixel(archived.Get())[2], 200);
    // The fourth byte was written as 255, yet an image stored without alpha must come back without
    // it.
    EXPECT_FALSE(archived.Get()->HasAlpha());
    // A missing plain texture gives null and no box, unlike the missing alpha map in a later test.
    EXPECT_FALSE(m_manager->GetTextureSurface("missing.png").Get());
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(TextureSurfaces, ThePlainFormAndTheNormalMapAreTwoEntries)
{
    WriteLoose("x", SolidPng(4, 4, 10, 20, 30, 255, 2));
    MakeManager(true);
    SurfacePtr plain = m_manager->GetTextureSurface("x");
    // The same file is asked for in another form. A shared cache entry would hand the plain
    // surface to whoever wants the normal map, so this form gets the name x:A.
    SurfacePtr normal = m_manager->GetNormalMapSurface("x");
    ASSERT_TRUE(plain.Get() && normal.Get());
    EXPECT_NE(plain.Get(), normal.Get());
    sealengine::CResourceSurfaceCache& cache = m_manager->GetSurfaceCache();
    EXPECT_EQ(cache.Find("x").Get(), plain.Get());
    EXPECT_EQ(cache.Find("x:A").Get(), normal.Get());
    EXPECT_EQ(cache.GetCount(), 2u);
}

// The alpha forms and the normal map, with what each gives or reports.
TEST_F(TextureSurfaces, AlphaMapsAndNormalMaps)
{
    WriteLoose("colour.png", SolidPng(4, 4, 90, 80, 70, 255, 2));
    WriteLoose("grey64.png", SolidPng(4, 4, 0, 0, 0, 64, 0)); // grey from the alpha byte
    WriteLoose("withalpha.png", SolidPng(4, 4, 1, 2, 100, 33));
    WriteLoose("big.png", SolidPng(256, 256, 1, 2, 3, 255, 2));
    WriteLoose("half.png", SolidPng(256, 128, 1, 2, 3, 255, 2));
    WriteArchive({{"archived.png.qnt", SolidQnt(4, 4, 1, 2, 3, false)}});
    MakeManager(true);
    // A null surface gives -1, which no pixel byte can be, so a failed merge is never mistaken for
    // an alpha of 0.
    const auto alphaOf = [](const SurfacePtr& surface) { return surface.Get() ? Pixel(surface.Get())[3] : -1; };

    // A grey map gives its grey value as alpha: 64 as it is, or 255 - 64 = 191 inverted.
    EXPECT_EQ(alphaOf(m_manager->GetAlphaMergedSurface("colour.png", "grey64.png", false)), 64);
    EXPECT_EQ(alphaOf(m_manager->GetAlphaMergedSurface("colour.png", "grey64.png", true)), 191);
    // Not inverted, a map that has its own alpha gives that alpha, here 33, and its colour is
    // ignored.
    EXPECT_EQ(alphaOf(m_manager->GetAlphaMergedSurface("colour.png", "withalpha.png", false)), 33);
    // Inverted, an alpha map with colour gives 255 - blue.
    EXPECT_EQ(alphaOf(m_manager->GetAlphaMergedSurface("colour.png", "withalpha.png", true)), 155);
    // Asked for again after the inverted form, the merge still gives 64, so the two forms do not
    // replace each other in the cache. Red, green and blue come from the first file unchanged.
    const SurfacePtr merged = m_manager->GetAlphaMergedSurface("colour.png", "grey64.png", false);
    EXPECT_EQ(Pixel(merged.Get()), (std::vector<int>{90, 80, 70, 64}));
    EXPECT_TRUE(m_manager->GetSurfaceCache().Find("colour.png/grey64.png:A"));
    EXPECT_TRUE(TakeBoxes().empty());

    // The widths agree and the heights do not, which is enough to refuse the merge. The box names
    // the colour file's size first and the alpha map's second.
    EXPECT_EQ(alphaOf(m_manager->GetAlphaMergedSurface("big.png", "half.png", false)), -1);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{FormatString(sealengine::texts::kMergeSizeMismatch, 256, 256,
                                                                 256, 128)});
    // The inverted form refuses the same pair without a box. The check can see that because the
    // previous TakeBoxes emptied the list.
    EXPECT_EQ(alphaOf(m_manager->GetAlphaMergedSurface("big.png", "half.png", true)), -1);
    EXPECT_TRUE(TakeBoxes().empty());

    // The colour file is loose, so the alpha map must be too.
    EXPECT_EQ(alphaOf(m_manager->GetAlphaMergedSurface("colour.png", "archived.png", false)), -1);
    EXPECT_EQ(TakeBoxes(),
              std::vector<std::string>{FormatString(sealengine::texts::kAlphaMapMissing, "archived.png")});

    // A file without alpha stays without it as a normal map, and its fourth byte reads 0, not 255.
    const SurfacePtr normal = m_manager->GetNormalMapSurface("colour.png");
    EXPECT_EQ(Pixel(normal.Get()), (std::vector<int>{90, 80, 70, 0}));
    EXPECT_FALSE(normal.Get()->HasAlpha());
    // With alpha in the file, the normal map's alpha is taken from blue, 255 - 100 = 155, and the
    // file's own 33 is not used.
    EXPECT_EQ(alphaOf(m_manager->GetNormalMapSurface("withalpha.png")), 155);
    // Nothing is cached after a failure.
    EXPECT_FALSE(m_manager->GetSurfaceCache().Find("big.png/half.png"));
}

TEST_F(TextureSurfaces, ReducedCopiesAreAreaAverages)
{
    MakeManager(false);
    // The pixels are left alone because this part checks only sizes and the alpha flag.
    ISurface* wide = MakeSurface(100, 3, false, [](int, int, std::uint8_t*) {});
    const struct {
        int level, width, height;
    } cases[] = {{2, 25, 1}, {1, 50, 1}, {6, 1, 1}, {31, 1, 1}, {40, 1, 1}};
    for (const auto& c : cases) {
        ISurface* reduced = m_manager->CreateReducedSurface(wide, c.level);
        ASSERT_NE(reduced, nullptr) << c.level;
        EXPECT_EQ(reduced->GetWidth(), c.width) << c.level;
        EXPECT_EQ(reduced->GetHeight(), c.height) << c.level;
        EXPECT_FALSE(reduced->HasAlpha());
        reduced->Release();
    }
    // Level 0 and negative levels give null, not a copy, so a caller must be ready for that.
    EXPECT_EQ(m_manager->CreateReducedSurface(wide, 0), nullptr);
    EXPECT_EQ(m_manager->CreateReducedSurface(wide, -1), nullptr);
    wide->Release();

    // A 2 x 2 reduction of a pattern against the mean of each 2 x 2 block.
    const auto value = [](int x, int y, int channel) { return (x * 37 + y * 91 + channel * 53) % 256; };
    ISurface* pattern = MakeSurface(8, 8, true, [&](int x, int y, std::uint8_t* p) {
        for (int c = 0; c < 4; ++c)
            p[c] = static_cast<std::uint8_t>(value(x, y, c));
    });
    ISurface* reduced = m_manager->CreateReducedSurface(pattern, 1);
    ASSERT_NE(reduced, nullptr);
    EXPECT_TRUE(reduced->HasAlpha());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c) {
                const double mean = (value(2 * x, 2 * y, c) + value(2 * x + 1, 2 * y, c) +
                                     value(2 * x, 2 * y + 1, c) + value(2 * x + 1, 2 * y + 1, c)) /
                                    4.0;
                // A difference of 1 leaves room for rounding or cutting off. All four channels are
                // averaged alike, so colour is not weighted by alpha.
                EXPECT_LE(std::abs(reduced->GetPixelAddress(x, y)[c] - mean), 1.0) << x << "," << y << "," << c;
            }
    reduced->Release();
    pattern->Release();
}

} // namespace
