/*
 * Checks what a Flat's CG item puts on the screen: which of its pictures an offset selects, which
 * part of the texture that picture shows, and whether its sprite reaches the draw list. The
 * fixture builds one Flat in memory, and the tests point fresh views at it with SetCG. An Update
 * has to come before the sprite's texture coordinates are read or a picture is expected in the
 * list, since pictures start hidden. The draw list is shared, so tests compare its count with an
 * earlier one instead of expecting fixed numbers. Replacements come from a proxy table that the
 * view looks at again when RefreshCG names the picture.
 */
#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/flat/FlatProxyData.h"
#include "parts/flat/FlatSpriteView.h"
#include "tests/parts/flat/FlatPlaybackSupport.h"
#include "tests/support/PartsFrameFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace flattest;
using flattool::SAtlas;
using flattool::TextureEntry;
using partsengine::CFlatProxyData;
using partsengine::CFlatSpriteView;
using partsengine::CPartsModelBlender;

// A frame's components (the CG manager holds the replacement "rep", 6 x 6)
// and a Flat of pictures: "a.png" with two numbered ones, "two.png" with
// one, "g.png" with a gap after "g_01.png", "n" without extension, "U.PNG",
// "m_01.png" without its "m.png", and "piece" at (8, 12, 16, 10) of an atlas.
class FlatSpriteView : public ::testing::Test {
protected:
    FlatSpriteView() : m_frame(testsupport::CPartsFrameFixture::WithPatterns({{"rep", 6, 6}})) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_frame.IsStarted());
        std::vector<SLibraryEntry> library;
        for (const char* name : {"a.png", "a_01.png", "a_02.png", "two.png", "two_01.png", "g.png", "g_01.png",
                                 "g_03.png", "n", "n_01.", "U.PNG", "U_01.png", "m_01.png"})
            library.push_back(TextureEntry(name, PngOf(4, 4)));
        // The piece starts at (8, 12) and measures 16 x 10, so its right and bottom edges lie at
        // 24 and 22, the numbers the atlas tests expect.
        SAtlas atlas{PngOf(32, 32), {{"piece", 8, 12, 16, 10}}};
        m_flat = LoadFlat(WriteFlat({}, library, {atlas}));
        ASSERT_TRUE(m_flat);
    }

    // The index of the picture the update at the offset shows.
    static int Shown(CFlatSpriteView& view, int offset)
    {
        view.Update(offset, CPartsModelBlender());
        int shown = -1;
        for (int i = 0; i < view.GetPictureCount(); ++i) {
            if (view.GetPicture(i).IsShown()) {
                EXPECT_EQ(shown, -1) << "two pictures shown";
                shown = i;
            }
        }
        // ChoosePicture must name the very picture that Update made visible. The index is used
        // directly, so call this only on a view where some picture gets shown.
        EXPECT_EQ(view.ChoosePicture(offset), &view.GetPicture(shown));
        return shown;
    }

    static std::vector<std::string> Names(const CFlatSpriteView& view)
    {
        std::vector<std::string> names;
        for (int i = 0; i < view.GetPictureCount(); ++i)
            names.push_back(view.GetPictureName(i));
        return names;
    }

    static std::size_t Queued()
    {
        // Without a current draw list the count is 0, so a test can take its starting count at any
        // time.
        ririduri::CDrawSpriteList* list = ririduri::GetCurrentDrawList();
        return list ? list->GetCount() : 0;
    }

    // Declared before the Flat, so that it is destroyed after it and the frame's components
    // outlast the Flat's reference.
    testsupport::CPartsFrameFixture m_frame;
    FlatRef m_flat;
};

TEST_F(FlatSpriteView, PlayModesChooseWithinThePictures)
{
    struct SCase {
        const char* what;
        const char* name;
        int framesPerPicture;
        int mode;
        const char* pictures; // offsets 0 to 11
    };
    // With three pictures of two frames, back and forth runs 0, 1, 2, 1 and starts over at offset
    // 8; the end pictures are not shown twice in a row. Two pictures have nothing between the
    // ends, so the same mode gives 0, 1, 0, 1 like a loop.
    const SCase cases[] = {
        {"hold the last", "a.png", 2, 0, "001122222222"},
        {"loop", "a.png", 2, 1, "001122001122"},
        {"back and forth", "a.png", 2, 2, "001122110011"},
        {"two pictures back and forth loop", "two.png", 1, 2, "010101010101"},
        {"first only", "a.png", 2, 3, "000000000000"},
        {"a mode the format lacks holds the last", "a.png", 1, 7, "012222222222"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFlatSpriteView view(nullptr);
        view.SetCG(m_flat.Get(), c.name, c.framesPerPicture, c.mode);
        // Each index becomes one digit, which works while a case has fewer than ten pictures. Read
        // from the left, the string gives the picture at offsets 0 to 11.
        std::string shown;
        for (int offset = 0; offset < 12; ++offset)
            shown += char('0' + Shown(view, offset));
        EXPECT_EQ(shown, c.pictures);
        EXPECT_GE(Shown(view, INT32_MAX), 0) << "the largest offset stays inside too";
    }
}

TEST_F(FlatSpriteView, NumberedPicturesFollowTheFirstUpToTheFirstGap)
{
    struct SCase {
        const char* name;
        int mode;
        std::vector<std::string> names;
    };
    // "g_02.png" is absent, so "g_03.png" is not reached. For "n" the numbered name keeps its dot
    // with nothing after it, and "U.PNG" is followed by a name with a lower-case extension. A
    // missing first picture does not end the search: "m.png" still yields "m_01.png".
    const SCase cases[] = {
        {"g.png", 1, {"g.png", "g_01.png"}},
        {"n", 1, {"n", "n_01."}},
        {"U.PNG", 1, {"U.PNG", "U_01.png"}},
        {"m.png", 1, {"m_01.png"}},
        {"none.png", 1, {}},
        // A CG item keeps its picture even without a texture.
        {"none.png", 3, {"none.png"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFlatSpriteView view(nullptr);
        view.SetCG(m_flat.Get(), c.name, 1, c.mode);
        EXPECT_EQ(Names(view), c.names);
    }
    CFlatSpriteView view(nullptr);
    // Zero frames per picture empties a looping item although its textures exist. First-only items
    // take 0 in the other tests and keep their picture.
    view.SetCG(m_flat.Get(), "a.png", 0, 1);
    EXPECT_FALSE(view.HasPictures()) << "a sequence without frames per picture";
}

TEST_F(FlatSpriteView, AtlasPicturesShowTheirPlaceAndAKeyAreaInsideIt)
{
    struct SCase {
        const char* what;
        partsengine::SPartsRect area;
        float left, top, right, bottom;
    };
    // An area of zeros means the whole piece. The key area counts from the piece's corner: left 8
    // + 4 = 12, top 12 + 4 = 16, right 12 + 10 = 22. Its bottom would be 16 + 10 = 26 and is cut
    // at the piece's edge, 22, so that no neighbour in the atlas shows.
    const SCase cases[] = {
        {"whole piece", {0, 0, 0, 0}, 8, 12, 24, 22},
        {"key area inside", {4, 4, 10, 10}, 12, 16, 22, 22},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFlatSpriteView view(nullptr);
        view.SetCG(m_flat.Get(), "piece", 0, CFlatSpriteView::kFirstOnly);
        CPartsModelBlender state;
        state.displayArea = c.area;
        view.Update(0, state);
        const ririduri::CSprite& sprite = *view.GetPicture(0).GetSprite();
        // Corner 0 is the top left and corner 3 the bottom right; the coordinates are in pixels of
        // the atlas, not fractions of it.
        EXPECT_EQ(sprite.texCoords[0].u, c.left);
        EXPECT_EQ(sprite.texCoords[0].v, c.top);
        EXPECT_EQ(sprite.texCoords[3].u, c.right);
        EXPECT_EQ(sprite.texCoords[3].v, c.bottom);
    }
}

TEST_F(FlatSpriteView, OnlyShownPicturesWithAlphaAreQueued)
{
    CFlatSpriteView view(nullptr);
    view.SetCG(m_flat.Get(), "a.png", 1, 1);
    // The starting count; everything below is measured against it.
    const std::size_t before = Queued();
    view.PutIntoDrawList();
    EXPECT_EQ(Queued(), before) << "pictures start hidden";
    CPartsModelBlender state;
    state.alpha = 0;
    view.Update(1, state);
    view.PutIntoDrawList();
    EXPECT_EQ(Queued(), before) << "alpha 0";
    // The smallest alpha above 0 is enough to be queued. At one frame per picture offset 1 selects
    // picture 1, whose sprite must be the entry just added.
    state.alpha = 1;
    view.Update(1, state);
    view.PutIntoDrawList();
    ASSERT_EQ(Queued(), before + 1);
    EXPECT_EQ(ririduri::GetCurrentDrawList()->GetSprite(before), view.GetPicture(1).GetSprite());
    // Hiding works without another Update: the next call adds nothing, and the entry queued before
    // stays in the list.
    view.SetShown(false);
    view.PutIntoDrawList();
    EXPECT_EQ(Queued(), before + 1);

    // This item does have a picture, which Update may show, but with no texture behind it nothing
    // may be queued.
    CFlatSpriteView missing(nullptr);
    missing.SetCG(m_flat.Get(), "none.png", 0, CFlatSpriteView::kFirstOnly);
    missing.Update(0, CPartsModelBlender());
    missing.PutIntoDrawList();
    EXPECT_EQ(Queued(), before + 1) << "a picture without texture";
}

TEST_F(FlatSpriteView, AReplacedAtlasPictureDropsItsPlaceAndTakesItBack)
{
    // The view gets a pointer to the table, so the table is declared first and outlives it.
    CFlatProxyData proxy;
    CFlatSpriteView view(&proxy);
    view.SetCG(m_flat.Get(), "piece", 0, CFlatSpriteView::kFirstOnly);
    partsengine::CSpriteSurface& picture = view.GetPicture(0);
    ISurface* atlas = picture.GetSurface();
    ASSERT_NE(atlas, nullptr);
    // Updates before reading, because the coordinates follow the picture's surface and area only
    // then. Corner 3 alone tells the cases apart: (6, 6) is the full size of "rep", (24, 22) the
    // end of the piece in the atlas.
    const auto texture = [&](float u, float v) {
        view.Update(0, CPartsModelBlender());
        const ririduri::CSprite& sprite = *picture.GetSprite();
        EXPECT_EQ(sprite.texCoords[3].u, u);
        EXPECT_EQ(sprite.texCoords[3].v, v);
    };

    proxy.SetCGProxy("piece", "rep");
    // The pair is already in the table; this call makes the view take the new surface. The atlas
    // place must go with the old one, as it would lie outside a 6 x 6 picture.
    view.RefreshCG("piece");
    EXPECT_EQ(picture.GetSurface(), proxy.GetCGTexture("piece"));
    EXPECT_FALSE(picture.IsAreaSet());
    texture(6, 6);

    proxy.RemoveCGProxy("piece");
    view.RefreshCG("piece");
    EXPECT_EQ(picture.GetSurface(), atlas);
    EXPECT_TRUE(picture.IsAreaSet());
    texture(24, 22);

    // A replacement the CG manager lacks shows nothing, never the whole
    // atlas.
    proxy.SetCGProxy("piece", "missing");
    // The pair exists but has no CG. The picture must end up without a surface rather than fall
    // back to the atlas, and so stay out of the draw list.
    view.RefreshCG("piece");
    EXPECT_EQ(picture.GetSurface(), nullptr);
    const std::size_t before = Queued();
    view.Update(0, CPartsModelBlender());
    view.PutIntoDrawList();
    EXPECT_EQ(Queued(), before);

    // Pictures of other names are left alone.
    view.RefreshCG("other");
    EXPECT_EQ(picture.GetSurface(), nullptr);
}

} // namespace
