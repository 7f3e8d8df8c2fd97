#include "parts/sprites/text/SurfacePack.h"

#include "parts/sprites/text/GlyphAtlas.h"

#include "graphics/surfacefactory/SurfaceFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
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

// Each character is copied into a shared page once, bordered like a pack.
// A page somebody holds (glyph sprites, its texture) takes later
// characters in place, in room none placed before uses: every pixel a
// holder shows stays as it was.
TEST_F(SurfacePack, TheGlyphAtlasCopiesEachCharacterOnceAndNeverChangesWhatAHeldPageShows)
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
    // What the holder shows: each placed glyph with its border.
    const auto shown = [&](const std::pmr::vector<SPlace>& places) {
        std::vector<std::uint8_t> bytes;
        for (const SPlace& place : places) {
            if (!place.page)
                continue;
            for (int y = place.area.pos.y - 1; y <= place.area.pos.y + place.area.size.cy; ++y) {
                const std::uint8_t* row = place.page->GetPixelAddress(place.area.pos.x - 1, y);
                bytes.insert(bytes.end(), row, row + std::size_t(place.area.size.cx + 2) * 4);
            }
        }
        return bytes;
    };
    const std::vector<std::uint8_t> before = shown(first);

    // Characters of many texts later, the page holds them all.
    std::pmr::vector<SPlace> later;
    for (int i = 0; i < 40; ++i) {
        ISurface* c = Patterned(10 + i % 7, 16, true, 3 + i);
        ASSERT_TRUE(atlas.Place({c, a}, m_factory, later));
        EXPECT_EQ(later[0].page, page) << i;
        EXPECT_EQ(later[1].area, first[0].area);
        EXPECT_TRUE(SamePixel(page, later[0].area.pos.x, later[0].area.pos.y, c, 0, 0)) << i;
        EXPECT_EQ(shown(first), before) << i;
    }
    EXPECT_EQ(atlas.GetPageCount(), 1u);
    page->Release();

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

// Texts in ever new looks fill the atlas's pages again and again. Starting
// again makes no page while a page nobody holds any more can be taken:
// that page comes back empty, a page still held keeps every pixel for its
// holder, and the atlas never keeps more than its bound of pages.
TEST_F(SurfacePack, TheGlyphAtlasStartsAgainOnThePagesNobodyHoldsAndKeepsItsBound)
{
    using partsengine::CGlyphAtlas;
    CGlyphAtlas atlas;
    // A glyph of 198 x 198 with its border fills a page's quarter and more:
    // four a page.
    std::set<ISurface*> made;
    ISurface* held = nullptr;
    std::vector<std::uint8_t> heldBytes;
    const auto copyOf = [](ISurface* surface) {
        const std::uint8_t* first = surface->GetPixelAddress(0, 0);
        return std::vector<std::uint8_t>(first, first + std::size_t(surface->GetPitch()) * surface->GetHeight());
    };
    for (int round = 0; round < 5; ++round) {
        for (std::size_t page = 0; page < CGlyphAtlas::kMaxPages; ++page) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", page " << page);
            std::pmr::vector<CGlyphAtlas::SPlace> places;
            for (int k = 0; k < 4; ++k) {
                // A new look: a glyph the atlas has not seen.
                ISurface* glyph = Patterned(198, 198, true, round * 64 + int(page) * 4 + k);
                ASSERT_TRUE(atlas.Place({glyph}, m_factory, places));
                made.insert(places[0].page);
                if (k == 0) {
                    // A page starts empty but for its first glyph: where
                    // the second went in the round before is clear.
                    const std::uint8_t* second = places[0].page->GetPixelAddress(300, 100);
                    EXPECT_EQ(second[0] | second[1] | second[2] | second[3], 0);
                }
            }
            EXPECT_LE(atlas.GetPageCount() + atlas.GetSpareCount(), CGlyphAtlas::kMaxPages);
            // A text of the second round keeps showing its page.
            if (round == 1 && page == 5) {
                held = places[0].page;
                held->AddRef();
                heldBytes = copyOf(held);
            }
        }
    }
    // One page set in all, and one more for the page held while the others
    // were taken again.
    EXPECT_EQ(made.size(), CGlyphAtlas::kMaxPages + 1);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(copyOf(held) == heldBytes);
    EXPECT_FALSE(atlas.IsCurrentPage(held));
    held->Release();
}

// A screen of more characters than the bound of pages holds has them all,
// as pages; once it is taken down (or while it still shows), the next text
// with a character new to the atlas leaves it within its bound of pages and
// spares together: the pages it lets go of are freed, or left to those who
// still show them.
TEST_F(SurfacePack, TheGlyphAtlasKeepsItsBoundAfterATextThatNeededMorePages)
{
    using partsengine::CGlyphAtlas;
    constexpr std::size_t kBigPages = CGlyphAtlas::kMaxPages + 5;
    for (const bool stillShown : {false, true}) {
        SCOPED_TRACE(stillShown ? "the big text still shown" : "the big text taken down");
        CGlyphAtlas atlas;
        std::pmr::vector<ISurface*> big;
        // Four glyphs of 198 x 198 fill a page.
        for (std::size_t k = 0; k < kBigPages * 4; ++k)
            big.push_back(Patterned(198, 198, true, int(k)));
        std::pmr::vector<CGlyphAtlas::SPlace> places;
        ASSERT_TRUE(atlas.Place(big, m_factory, places));
        EXPECT_EQ(atlas.GetPageCount(), kBigPages);
        // The sprites showing the big text hold its pages.
        std::set<ISurface*> bigPages;
        for (const CGlyphAtlas::SPlace& place : places)
            bigPages.insert(place.page);
        ASSERT_EQ(bigPages.size(), kBigPages);
        for (ISurface* page : bigPages)
            page->AddRef();
        const auto takeDown = [&] {
            for (ISurface* page : bigPages)
                page->Release();
            bigPages.clear();
        };
        if (!stillShown)
            takeDown();
        for (int look = 0; look < 3; ++look) {
            ASSERT_TRUE(atlas.Place({Patterned(12, 20, true, 1000 + look)}, m_factory, places));
            EXPECT_LE(atlas.GetPageCount() + atlas.GetSpareCount(), CGlyphAtlas::kMaxPages) << "look " << look;
        }
        // The big text's pages are still there for their holders.
        for (ISurface* page : bigPages)
            EXPECT_GT(page->GetWidth(), 0);
        takeDown();
        ASSERT_TRUE(atlas.Place({Patterned(12, 20, true, 2000)}, m_factory, places));
        EXPECT_LE(atlas.GetPageCount() + atlas.GetSpareCount(), CGlyphAtlas::kMaxPages);
    }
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

    // Another character goes in beside them.
    std::pmr::vector<CGlyphAtlas::SPlace> added;
    ASSERT_TRUE(atlas.Place({Patterned(7, 16, true, 3)}, m_factory, added));
    ASSERT_TRUE(atlas.FindCharacters(font, std::vector<std::uint32_t>{'b', CGlyphAtlas::kNoCode, 'a'}, found));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].page, added[0].page);
    EXPECT_EQ(found[0].area, placed[1].area);
    EXPECT_EQ(found[1].page, nullptr);
    EXPECT_EQ(found[2].page, added[0].page);
    EXPECT_EQ(found[2].area, placed[0].area);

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
