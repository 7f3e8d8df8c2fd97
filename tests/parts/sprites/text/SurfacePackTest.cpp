#include "parts/sprites/text/SurfacePack.h"

#include "parts/sprites/text/GlyphAtlas.h"

#include "graphics/surfacefactory/SurfaceFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using partsengine::CSurfacePackList;

class SurfacePack : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateSurfaceFactory();
        m_factory = GetSurfaceFactory();
    }
    void TearDown() override
    {
        for (ISurface* surface : m_surfaces)
            surface->Release();
        m_factory->Release();
        DestroySurfaceFactory();
    }

    // A surface whose every pixel differs from its neighbours.
    ISurface* Patterned(int width, int height, bool alpha = true, int seed = 0)
    {
        ISurface* surface = alpha ? m_factory->Create(width, height, 32) : m_factory->CreateColorOnly(width, height, 32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = surface->GetPixelAddress(x, y);
                p[0] = std::uint8_t(x * 7 + seed);
                p[1] = std::uint8_t(y * 13 + seed);
                p[2] = std::uint8_t(x + y);
                p[3] = std::uint8_t(x * y + 1);
            }
        m_surfaces.push_back(surface);
        return surface;
    }

    bool Build(CSurfacePackList& list, const std::vector<ISurface*>& surfaces)
    {
        return list.Build(surfaces, m_factory);
    }

    ISurfaceFactory* m_factory = nullptr;
    std::vector<ISurface*> m_surfaces;
};

bool SamePixel(ISurface* a, int ax, int ay, ISurface* b, int bx, int by)
{
    return std::memcmp(a->GetPixelAddress(ax, ay), b->GetPixelAddress(bx, by), 4) == 0;
}

TEST_F(SurfacePack, SurfacesLieSideBySideInsideBordersOfTheirEdgePixels)
{
    ISurface* first = Patterned(100, 20, true, 0);
    ISurface* second = Patterned(100, 20, true, 50);
    ISurface* small = Patterned(3, 5, true, 90);
    CSurfacePackList list(2048);
    ASSERT_TRUE(Build(list, {first, second}));
    ASSERT_EQ(list.GetPacks().size(), 1u);
    common::CPoint at;
    ASSERT_NE(list.Find(first, at), nullptr);
    EXPECT_EQ(at, common::CPoint(1, 1));
    ASSERT_NE(list.Find(second, at), nullptr);
    EXPECT_EQ(at, common::CPoint(103, 1));
    ISurface* pack = list.GetPacks()[0]->GetSurface();
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->GetWidth(), 204);
    EXPECT_EQ(pack->GetHeight(), 22);
    EXPECT_TRUE(pack->HasAlpha());
    EXPECT_EQ(list.Find(small, at), nullptr);

    // Every pixel of the padded rectangle is the nearest pixel of the
    // surface: the surface itself inside, its edges and corners around.
    CSurfacePackList three(2048);
    ASSERT_TRUE(Build(three, {small, first, second}));
    ISurface* packed = three.GetPacks()[0]->GetSurface();
    for (ISurface* surface : {first, second, small}) {
        ASSERT_NE(three.Find(surface, at), nullptr);
        const int w = surface->GetWidth(), h = surface->GetHeight();
        int wrong = 0;
        for (int y = -1; y <= h; ++y)
            for (int x = -1; x <= w; ++x)
                if (!SamePixel(packed, at.x + x, at.y + y, surface, std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << w << " x " << h;
    }
}

TEST_F(SurfacePack, OversizedSurfacesFailAndAlphaNeverSharesAPack)
{
    // 2047 + 2 border pixels are more than a pack's side.
    CSurfacePackList tooWide(2048);
    EXPECT_FALSE(Build(tooWide, {Patterned(10, 10), Patterned(2047, 10)}));
    CSurfacePackList justFits(2048);
    EXPECT_TRUE(Build(justFits, {Patterned(2046, 10)}));

    ISurface* withAlpha = Patterned(10, 10, true);
    ISurface* opaque = Patterned(10, 10, false);
    ISurface* opaqueToo = Patterned(12, 4, false);
    CSurfacePackList mixed(2048);
    ASSERT_TRUE(Build(mixed, {withAlpha, opaque, opaqueToo}));
    ASSERT_EQ(mixed.GetPacks().size(), 2u);
    common::CPoint at;
    EXPECT_TRUE(mixed.Find(withAlpha, at)->GetSurface()->HasAlpha());
    EXPECT_FALSE(mixed.Find(opaque, at)->GetSurface()->HasAlpha());
    EXPECT_EQ(mixed.Find(opaque, at), mixed.Find(opaqueToo, at));

    // A full pack gives way to a new one.
    CSurfacePackList small(24);
    ASSERT_TRUE(Build(small, {Patterned(20, 20), Patterned(20, 20)}));
    EXPECT_EQ(small.GetPacks().size(), 2u);

    CSurfacePackList empty(2048);
    EXPECT_TRUE(Build(empty, {}));
    EXPECT_TRUE(empty.GetPacks().empty());
}

// Each character is copied into a shared page once, bordered like a pack;
// a page somebody holds is never written again: characters added later go
// to a copy, and the holder still sees every character it placed.
TEST_F(SurfacePack, TheGlyphAtlasCopiesEachCharacterOnceAndNeverChangesAHeldPage)
{
    partsengine::CGlyphAtlas atlas;
    using SPlace = partsengine::CGlyphAtlas::SPlace;
    ISurface* a = Patterned(12, 16, true, 1);
    ISurface* b = Patterned(9, 16, true, 2);
    std::pmr::vector<SPlace> first;
    ASSERT_TRUE(atlas.Place({a, b, a, nullptr}, m_factory, first));
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].page, first[1].page);
    EXPECT_EQ(first[0].area, first[2].area);
    EXPECT_EQ(first[3].page, nullptr);
    EXPECT_EQ(first[1].area.size, common::CSize(9, 16));
    ISurface* page = first[0].page;
    page->AddRef(); // as a glyph sprite holds it
    for (const SPlace& place : {first[0], first[1]}) {
        ISurface* glyph = place.area.size.cx == 12 ? a : b;
        const int x = place.area.pos.x, y = place.area.pos.y;
        EXPECT_TRUE(SamePixel(page, x, y, glyph, 0, 0));
        const int w = place.area.size.cx;
        EXPECT_TRUE(SamePixel(page, x + w - 1, y + 15, glyph, w - 1, 15));
        // The border repeats the edge.
        EXPECT_TRUE(SamePixel(page, x - 1, y - 1, glyph, 0, 0));
    }
    std::vector<std::uint8_t> before(std::size_t(page->GetPitch()) * std::size_t(page->GetHeight()));
    std::memcpy(before.data(), page->GetPixelAddress(0, 0), before.size());

    ISurface* c = Patterned(20, 16, true, 3);
    std::pmr::vector<SPlace> second;
    ASSERT_TRUE(atlas.Place({c, a}, m_factory, second));
    EXPECT_NE(second[0].page, page);
    EXPECT_EQ(second[0].page, second[1].page);
    EXPECT_EQ(second[1].area, first[0].area);
    EXPECT_TRUE(SamePixel(second[0].page, second[0].area.pos.x, second[0].area.pos.y, c, 0, 0));
    EXPECT_TRUE(SamePixel(second[1].page, first[0].area.pos.x, first[0].area.pos.y, a, 0, 0));
    EXPECT_EQ(std::memcmp(before.data(), page->GetPixelAddress(0, 0), before.size()), 0);
    page->Release();

    // Nobody else holds the page now: it is written in place.
    ISurface* d = Patterned(7, 16, true, 4);
    std::pmr::vector<SPlace> third;
    ASSERT_TRUE(atlas.Place({d}, m_factory, third));
    EXPECT_EQ(third[0].page, second[0].page);

    // A character larger than a page is refused, and the others of its
    // text are not placed either.
    std::pmr::vector<SPlace> refused;
    EXPECT_FALSE(atlas.Place({a, Patterned(partsengine::CGlyphAtlas::kPageSize, 8)}, m_factory, refused));
    EXPECT_TRUE(refused.empty());
    EXPECT_FALSE(atlas.Place({a}, nullptr, refused));

    // Text with and without alpha never share a page.
    std::pmr::vector<SPlace> mixed;
    ASSERT_TRUE(atlas.Place({Patterned(5, 5, false), a}, m_factory, mixed));
    EXPECT_FALSE(mixed[0].page->HasAlpha());
    EXPECT_TRUE(mixed[1].page->HasAlpha());
}

// A font's characters that were placed and remembered are found by their
// codes alone, on the page the atlas draws them from now, until the atlas
// starts again; another font's, another renderer's or an unknown
// character's are not.
TEST_F(SurfacePack, TheGlyphAtlasFindsTheCharactersItRemembersForTheirFontAlone)
{
    using partsengine::CGlyphAtlas;
    CGlyphAtlas atlas;
    textsurface::CTextSurfaceProperty property;
    const CGlyphAtlas::SFont font(1, property);
    ISurface* a = Patterned(12, 16, true, 1);
    ISurface* b = Patterned(9, 16, true, 2);
    std::pmr::vector<CGlyphAtlas::SPlace> placed;
    ASSERT_TRUE(atlas.Place({a, b}, m_factory, placed));
    const std::vector<std::uint32_t> ab = {'a', 'b'};
    std::pmr::vector<CGlyphAtlas::SPlace> found;
    EXPECT_FALSE(atlas.FindCharacters(font, ab, found));
    atlas.RememberCharacters(font, ab, std::vector<ISurface*>{a, b});

    // The page is held, and a new character goes to a copy of it.
    ISurface* held = placed[0].page;
    held->AddRef();
    std::pmr::vector<CGlyphAtlas::SPlace> copied;
    ASSERT_TRUE(atlas.Place({Patterned(7, 16, true, 3)}, m_factory, copied));
    ASSERT_NE(copied[0].page, held);
    ASSERT_TRUE(atlas.FindCharacters(font, std::vector<std::uint32_t>{'b', CGlyphAtlas::kNoCode, 'a'}, found));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].page, copied[0].page);
    EXPECT_EQ(found[0].area, placed[1].area);
    EXPECT_EQ(found[1].page, nullptr);
    EXPECT_EQ(found[2].page, copied[0].page);
    EXPECT_EQ(found[2].area, placed[0].area);
    held->Release();

    // A weight that is no number is weight 0, as the renderer takes it.
    property.weight = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(atlas.FindCharacters(CGlyphAtlas::SFont(1, property), ab, found));
    property.weight = 0.0f;
    textsurface::CTextSurfaceProperty larger = property;
    larger.size = 20;
    const struct {
        CGlyphAtlas::SFont font;
        std::vector<std::uint32_t> codes;
    } unknown[] = {{CGlyphAtlas::SFont(1, larger), ab},
                   {CGlyphAtlas::SFont(2, property), ab},
                   {font, {'a', 'c'}}};
    for (const auto& c : unknown)
        EXPECT_FALSE(atlas.FindCharacters(c.font, c.codes, found)) << c.font.source << " " << c.codes.back();

    atlas.Clear();
    EXPECT_FALSE(atlas.FindCharacters(font, ab, found));
}

} // namespace
