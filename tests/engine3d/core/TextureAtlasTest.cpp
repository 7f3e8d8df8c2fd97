/*
 * Checks how surfaces are packed into shared pages and found again. A page splits itself into
 * square cells by halving, and the packer sends each surface to a page of the same colour and
 * alpha kind. After all Adds, Pack drops pages with a single surface and shrinks the rest, which
 * settles the page sizes that the UV transforms and the composed picture depend on. The fixture
 * owns the test surfaces until teardown, and their pixels carry a number so that a misplaced one
 * shows.
 */
#include "engine3d/core/TextureAtlasPacker.h"
#include "foundation/graphics/Graph.h"
#include "tests/engine3d/core/ResourceFixture.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

using namespace engine3dtest;
using sealengine::CTextureAtlasPacker;
using sealengine::CTextureAtlasPage;
using sealengine::SAtlasUVTransform;

enum class EKind { Colour, Alpha, Both };

class TextureAtlas : public CResourceFixture {
protected:
    // The packers and pages are locals of the tests and are gone by now. The surfaces go before
    // the base fixture closes down.
    void TearDown() override
    {
        for (ISurface* surface : m_surfaces)
            surface->Release();
        CResourceFixture::TearDown();
    }

    // A surface of the kind whose four bytes tell its number and the pixel.
    ISurface* Surface(int width, int height, EKind kind = EKind::Colour)
    {
        ISurfaceFactory* factory = GetSurfaceFactory();
        ISurface* surface = kind == EKind::Both    ? factory->Create(width, height, 32)
                            : kind == EKind::Alpha ? factory->CreateAlphaOnly(width, height)
                                                   : factory->CreateColorOnly(width, height, 32);
        factory->Release();
        // The first surface gets number 1, so its last two bytes are 40 and 254; the second gets
        // 80 and 253. The casts wrap: x * 8 repeats every 32 pixels, and number 7 gives 280 - 256
        // = 24.
        const auto number = static_cast<std::uint8_t>(m_surfaces.size() + 1);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = surface->GetPixelAddress(x, y);
                p[0] = static_cast<std::uint8_t>(x * 8);
                p[1] = static_cast<std::uint8_t>(y * 8);
                p[2] = static_cast<std::uint8_t>(number * 40);
                p[3] = static_cast<std::uint8_t>(255 - number);
            }
        }
        // The list keeps the one reference, so a test must not release what Surface returns.
        m_surfaces.push_back(surface);
        return surface;
    }

    std::vector<ISurface*> m_surfaces;
};

void ExpectTransform(const CTextureAtlasPacker& packer, ISurface* surface, const SAtlasUVTransform& expected)
{
    SAtlasUVTransform t;
    // A failed ASSERT leaves only this helper, and the calling test goes on with its next check.
    ASSERT_TRUE(packer.GetUVTransform(surface, t));
    EXPECT_FLOAT_EQ(t.scaleU, expected.scaleU);
    EXPECT_FLOAT_EQ(t.offsetU, expected.offsetU);
    EXPECT_FLOAT_EQ(t.scaleV, expected.scaleV);
    EXPECT_FLOAT_EQ(t.offsetV, expected.offsetV);
}

TEST_F(TextureAtlas, CellsHalveDownToTheSurface)
{
    CTextureAtlasPage page({2048, 2048});
    common::CRect cell;
    // Above half the page in one direction: never packed.
    EXPECT_FALSE(page.FindCell({1025, 16}, cell));
    EXPECT_FALSE(page.FindCell({16, 1025}, cell));
    // Cells halve in both directions together.
    ASSERT_TRUE(page.FindCell({100, 60}, cell));
    EXPECT_EQ(cell, common::CRect(0, 0, 128, 128));
    // The narrowest free cell that holds it, the earliest of equals.
    ASSERT_TRUE(page.FindCell({128, 128}, cell));
    EXPECT_EQ(cell, common::CRect(128, 0, 128, 128));
    // The first quarter of the page is already split, so a whole quarter is first free at x =
    // 1024.
    ASSERT_TRUE(page.FindCell({1024, 1024}, cell));
    EXPECT_EQ(cell, common::CRect(1024, 0, 1024, 1024));

    CTextureAtlasPacker packer({2048, 2048});
    // A refused surface must not leave an empty page behind.
    EXPECT_FALSE(packer.Add(Surface(1025, 16)));
    EXPECT_TRUE(packer.GetPages().empty());
    // Exactly half the page in both directions is still accepted.
    ISurface* large = Surface(1024, 1024);
    EXPECT_TRUE(packer.Add(large));
    EXPECT_TRUE(packer.Contains(large));
}

TEST_F(TextureAtlas, PagesShrinkToWhatTheyUse)
{
    CTextureAtlasPacker packer({2048, 2048});
    ISurface* first = Surface(256, 256);
    ISurface* second = Surface(256, 256);
    ISurface* small = Surface(100, 60);
    ISurface* smaller = Surface(100, 60, EKind::Both);
    // An alpha-only surface matches neither the colour page nor the mixed one, so it opens a third
    // page.
    ISurface* alone = Surface(16, 16, EKind::Alpha);
    for (ISurface* surface : {first, second, small, smaller, alone})
        ASSERT_TRUE(packer.Add(surface));
    // The surface with alpha does not join the colour-only page.
    EXPECT_EQ(packer.GetPageIndex(small), 0);
    EXPECT_EQ(packer.GetPageIndex(smaller), 1);
    EXPECT_EQ(packer.GetPageIndex(alone), 2);
    // Indices and sizes read before this call are stale after it: two of the three pages go, and
    // the one that stays gets smaller.
    packer.Pack();

    // The single surface's page is gone; the pages after it keep order.
    EXPECT_EQ(packer.GetPages().size(), 1u);
    // A surface whose page was dropped is treated as never packed: index -1, not contained, and no
    // transform.
    EXPECT_EQ(packer.GetPageIndex(alone), -1);
    EXPECT_EQ(packer.GetPageIndex(smaller), -1);
    EXPECT_FALSE(packer.Contains(alone));
    SAtlasUVTransform unused;
    EXPECT_FALSE(packer.GetUVTransform(alone, unused));

    const CTextureAtlasPage& page = *packer.GetPages()[0];
    // The cells in use reach 256 + 256 = 512 across and 256 + 128 = 384 down. The page can halve
    // to 512 but not to 256.
    EXPECT_EQ(page.GetSize(), common::CSize(512, 512));
    EXPECT_EQ(*page.FindPlacement(first), common::CRect(0, 0, 256, 256));
    EXPECT_EQ(*page.FindPlacement(second), common::CRect(256, 0, 256, 256));
    // The placement is the whole cell of 128, not the surface's 100 x 60; the transform below
    // works with the surface's own size.
    EXPECT_EQ(*page.FindPlacement(small), common::CRect(0, 256, 128, 128));
    ExpectTransform(packer, first, {0.5f, 0.0f, 0.5f, 0.0f});
    // Scale is the surface's size over the page's, and offset is the cell's position over the
    // page's size: here 100 / 512 and 60 / 512, with 256 / 512 = 0.5 down.
    ExpectTransform(packer, small, {100.0f / 512, 0.0f, 60.0f / 512, 0.5f});

    // The same surfaces may sit in several packers at once, each with its own placements.
    CTextureAtlasPacker pair({2048, 2048});
    ASSERT_TRUE(pair.Add(first));
    ASSERT_TRUE(pair.Add(second));
    pair.Pack();
    // Width and height shrink on their own. Two cells side by side need 512 across but only 256
    // down, so the second surface has a V scale of 256 / 256 = 1.
    EXPECT_EQ(pair.GetPages()[0]->GetSize(), common::CSize(512, 256));
    ExpectTransform(pair, second, {0.5f, 0.5f, 1.0f, 0.0f});
}

TEST_F(TextureAtlas, APageOfManySurfacesFindsEachInItsOwnCell)
{
    // Enough surfaces that the page's index grows several times.
    CTextureAtlasPage page({2048, 2048});
    std::vector<ISurface*> added;
    for (int i = 0; i < 100; ++i) {
        added.push_back(Surface(32, 32));
        ASSERT_TRUE(page.Add(added.back()));
        // Adding a surface again is refused and takes no second cell; the count of 100 at the end
        // depends on it.
        EXPECT_FALSE(page.Add(added.back()));
    }
    std::vector<common::CRect> cells;
    for (ISurface* surface : added) {
        const common::CRect* cell = page.FindPlacement(surface);
        ASSERT_NE(cell, nullptr);
        cells.push_back(*cell);
    }
    // Sorting by row and then column brings equal cells next to each other, so one pass over
    // neighbours finds a cell given out twice.
    std::sort(cells.begin(), cells.end(), [](const common::CRect& a, const common::CRect& b) {
        return std::tie(a.pos.y, a.pos.x) < std::tie(b.pos.y, b.pos.x);
    });
    EXPECT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end());
    EXPECT_EQ(page.GetCount(), 100);
    // A surface of the same size that was not added is not found.
    EXPECT_FALSE(page.Contains(Surface(32, 32)));
}

TEST_F(TextureAtlas, PagesComposeTheirSurfacesOnZeros)
{
    IGraph* graph = graph::GetGraph();
    ISurfaceFactory* factory = GetSurfaceFactory();
    for (EKind kind : {EKind::Colour, EKind::Alpha, EKind::Both}) {
        // Puts the kind into each failure message, since the three rounds share their checks.
        SCOPED_TRACE(static_cast<int>(kind));
        CTextureAtlasPacker packer({256, 256});
        // Sizes that leave gaps inside cells and between them.
        std::vector<ISurface*> sources = {Surface(30, 20, kind), Surface(64, 64, kind), Surface(7, 33, kind),
                                          Surface(16, 16, kind)};
        for (ISurface* source : sources)
            ASSERT_TRUE(packer.Add(source));
        packer.Pack();
        ASSERT_EQ(packer.GetPages().size(), 1u);
        const CTextureAtlasPage& page = *packer.GetPages()[0];
        ISurface* composed = page.ComposeSurface(factory, graph);
        ASSERT_TRUE(composed);
        EXPECT_EQ(composed->HasColor(), kind != EKind::Alpha);
        EXPECT_EQ(composed->HasAlpha(), kind != EKind::Colour);
        const int width = page.GetSize().cx;
        const int height = page.GetSize().cy;
        ASSERT_EQ(composed->GetWidth(), width);
        ASSERT_EQ(composed->GetHeight(), height);

        // The expected picture starts as zeros and receives only the sources' pixels, so the
        // comparison also proves that the gaps are zero.
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(width * height * 4), 0);
        for (ISurface* source : sources) {
            const common::CRect& cell = *page.FindPlacement(source);
            for (int y = 0; y < source->GetHeight(); ++y)
                std::memcpy(&expected[static_cast<std::size_t>(((cell.pos.y + y) * width + cell.pos.x) * 4)],
                            source->GetPixelAddress(0, y), static_cast<std::size_t>(source->GetWidth() * 4));
        }
        // The composed surface may have its own pitch, so each row is fetched by address and
        // compared over the page's width only.
        for (int y = 0; y < height; ++y) {
            ASSERT_EQ(std::memcmp(composed->GetPixelAddress(0, y), &expected[static_cast<std::size_t>(y * width * 4)],
                                  static_cast<std::size_t>(width * 4)),
                      0)
                << "row " << y;
        }
        // The composed surface belongs to the caller, unlike the sources, which the fixture
        // releases.
        composed->Release();
    }
    factory->Release();
}

} // namespace
