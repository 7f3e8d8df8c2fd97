/*
 * Checks the pictures a layer view builds from a Flat: where they land, how deep nesting goes and
 * how texture suspension reaches them. The tests write a small Flat, load it, set its main time
 * line on a view and advance it, since nested views and their pictures come into being as steps
 * reach their keys. The results are then read from the collected surfaces and their sprites, or by
 * walking from graphic views to nested views.
 */
#include "graphics/ririduri/Sprite.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/flat/FlatLayerGraphicView.h"
#include "parts/flat/FlatLayerView.h"
#include "parts/flat/FlatSpriteView.h"
#include "tests/parts/flat/FlatPlaybackSupport.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/PeakAllocation.h"

#include <string>
#include <vector>

namespace {

using namespace flattest;
using flattool::TextureEntry;
using flattool::TimeLineEntry;
using flattool::WriteTimeLinePayload;
using partsengine::CFlatKeyDataGraphic;
using partsengine::CFlatLayerView;
using partsengine::CPartsModelBlender;

// The views here get null for the sound manager and the proxy, as no test in this fixture listens
// to sounds.
class FlatLayerView : public ::testing::Test {
protected:
    FlatLayerView() : m_frame(testsupport::CPartsFrameFixture::SOptions()) {}
    void SetUp() override { ASSERT_TRUE(m_frame.IsStarted()); }

    testsupport::CPartsFrameFixture m_frame;
};

// A graphic layer showing the item over frames 0 to 2 with default keys.
SLayer Showing(const std::string& item)
{
    return MarkedLayer("layer " + item, item, 0, 3);
}

// The first key of a frame is the outermost, and each later one is placed in the space of the key
// before it. Swapping the two would put the left edge at 10 + 100 = 110 instead of 120.
TEST_F(FlatLayerView, KeysOfOneFrameFoldOneInsideTheOther)
{
    CFlatKeyDataGraphic outer;
    outer.positionX = 100;
    outer.positionY = 50;
    outer.scaleX = outer.scaleY = 2;
    outer.alpha = 128;
    CFlatKeyDataGraphic inner;
    inner.positionX = 10;
    inner.positionY = 5;
    inner.alpha = 128;
    // One frame holding two keys, not two frames of one key each.
    SLayer layer{"pic", "p", partsengine::flatformat::kLayerGraphic, 0, 1, {{outer, inner}}, {}, {}};
    const FlatRef flat = LoadFlat(WriteFlat({{layer}}, {TextureEntry("p", PngOf(4, 4))}));
    ASSERT_TRUE(flat);
    CFlatLayerView view(nullptr, nullptr, nullptr, nullptr);
    view.SetData(flat.Get(), flat->GetMainTimeLine());
    view.Advance(false, CPartsModelBlender(), true);
    std::vector<partsengine::CSpriteSurface*> pictures;
    view.CollectSurfaces(pictures);
    ASSERT_EQ(pictures.size(), 1u);
    const ririduri::CSprite& sprite = *pictures[0]->GetSprite();
    // The inner position is scaled by the outer key: 100 + 2 x 10.
    EXPECT_FLOAT_EQ(sprite.projected[0].x, 120);
    // 50 + 2 x 5 = 60. The outer scale also doubles the 4 x 4 picture, so the opposite corner lies
    // 8 further on, at 128 and 68.
    EXPECT_FLOAT_EQ(sprite.projected[0].y, 60);
    EXPECT_FLOAT_EQ(sprite.projected[3].x, 128);
    EXPECT_FLOAT_EQ(sprite.projected[3].y, 68);
    // 128 / 255 x 128 is about 64.25, hence the tolerance of 1.
    EXPECT_NEAR(sprite.alpha, 64, 1) << "a quarter of the inherited opacity";
    // The hit test uses the folded place too: the picture begins at x = 120, so 121 is inside and
    // 119 outside.
    EXPECT_TRUE(view.HitTest(121, 61, false));
    EXPECT_FALSE(view.HitTest(119, 61, false));
}

// Steps that stay on the same keys under the same state leave the pictures
// as they were given; a moved state moves them, nested ones too, whether
// or not it carries a stamp.
TEST_F(FlatLayerView, PicturesFollowTheStateTheyAreSteppedUnder)
{
    // A single frame keeps each step on the same keys, so a picture can move just because the
    // state did.
    SLayer picture = MarkedLayer("pic", "p", 0, 1);
    picture.frames[0][0].positionX = 10;
    const STimeLine inner{{MarkedLayer("inner pic", "p", 0, 1)}};
    const FlatRef flat = LoadFlat(WriteFlat({{picture, MarkedLayer("nest", "in", 0, 1)}},
                                            {TextureEntry("p", PngOf(4, 4)),
                                             TimeLineEntry("in", WriteTimeLinePayload(inner, 15))}));
    ASSERT_TRUE(flat);
    CFlatLayerView view(nullptr, nullptr, nullptr, nullptr);
    view.SetData(flat.Get(), flat->GetMainTimeLine());
    CPartsModelBlender state;
    view.Advance(false, state, true);
    std::vector<partsengine::CSpriteSurface*> pictures;
    view.CollectSurfaces(pictures);
    ASSERT_EQ(pictures.size(), 2u);
    // Reads through the surfaces collected once after the first step, so the later checks also
    // need the view to keep these surfaces from step to step.
    const auto lefts = [&] {
        return std::vector<float>{pictures[0]->GetSprite()->projected[0].x, pictures[1]->GetSprite()->projected[0].x};
    };
    EXPECT_EQ(lefts(), (std::vector<float>{10, 0}));
    view.Advance(false, state, true);
    EXPECT_EQ(lefts(), (std::vector<float>{10, 0}));
    // The same state object is moved in place and carries no new stamp, so the change has to be
    // noticed without one: 10 + 30 = 40, and 0 + 30 = 30 for the nested picture.
    state.Translate(30, 0);
    view.Advance(false, state, true);
    EXPECT_EQ(lefts(), (std::vector<float>{40, 30}));
    // Copied after the move, so its 5 comes on top of the 30: 45 and 35.
    CPartsModelBlender stamped = state;
    stamped.Translate(5, 0);
    stamped.SetStamp(CPartsModelBlender::NewStamp());
    // The second pass repeats the same stamp and has to leave the pictures where the first put
    // them.
    for (int step = 0; step < 2; ++step) {
        view.Advance(false, stamped, true);
        EXPECT_EQ(lefts(), (std::vector<float>{45, 35}));
    }
    // Going back to a plain state returns the pictures to their keys' places, so positions are
    // worked out from the state given and do not add up over steps.
    view.Advance(false, CPartsModelBlender(), true);
    EXPECT_EQ(lefts(), (std::vector<float>{10, 0}));
}

// A time line that is already open further up the chain gets no nested view. The check follows the
// whole chain and not just the direct parent, as "a" comes back by way of "b".
TEST_F(FlatLayerView, TimeLinesNestingThemselvesShowNothingBelowTheRepeat)
{
    // "loop" holds itself; "a" holds "b", which holds "a" again.
    const STimeLine loop{{Showing("p"), Showing("loop")}};
    const STimeLine a{{Showing("p"), Showing("b")}};
    const STimeLine b{{Showing("p"), Showing("a")}};
    const FlatRef flat = LoadFlat(WriteFlat({{Showing("loop"), Showing("a")}},
                                            {TextureEntry("p", PngOf(4, 4)),
                                             TimeLineEntry("loop", WriteTimeLinePayload(loop, 15)),
                                             TimeLineEntry("a", WriteTimeLinePayload(a, 15)),
                                             TimeLineEntry("b", WriteTimeLinePayload(b, 15))}));
    ASSERT_TRUE(flat);
    CFlatLayerView view(nullptr, nullptr, nullptr, nullptr);
    view.SetData(flat.Get(), flat->GetMainTimeLine());
    // Three steps cover frames 0 to 2, the whole span of the layers made by Showing.
    for (int step = 0; step < 3; ++step)
        view.Advance(true, CPartsModelBlender(), true);
    const auto& layers = view.GetGraphicViews();
    ASSERT_EQ(layers.size(), 2u);
    // loop -> loop stops at the first repeat; a -> b -> a likewise.
    CFlatLayerView* inLoop = layers[0]->GetNestedView();
    ASSERT_NE(inLoop, nullptr);
    EXPECT_EQ(inLoop->GetGraphicViews()[1]->GetNestedView(), nullptr);
    CFlatLayerView* inB = layers[1]->GetNestedView()->GetGraphicViews()[1]->GetNestedView();
    ASSERT_NE(inB, nullptr);
    EXPECT_EQ(inB->GetGraphicViews()[1]->GetNestedView(), nullptr);
    std::vector<partsengine::CSpriteSurface*> pictures;
    view.CollectSurfaces(pictures);
    EXPECT_EQ(pictures.size(), 3u) << "one picture in loop, in a and in b";
}

// A small file can describe a huge tree: each level multiplies the views by ten, though the
// library holds just ten time lines and one picture. The view has to stop building when its budget
// is spent and still show what it has.
TEST_F(FlatLayerView, TenLayersEachNestingTheNextTenLevelsDeepStayBounded)
{
    std::vector<SLibraryEntry> library{TextureEntry("p", PngOf(4, 4))};
    for (int level = 1; level <= 10; ++level) {
        // t1 shows t2, and so on up to t9 showing t10, which shows the picture itself.
        const std::string item = level < 10 ? "t" + std::to_string(level + 1) : "p";
        STimeLine timeLine;
        for (int i = 0; i < 10; ++i)
            timeLine.layers.push_back(MarkedLayer(std::to_string(i), item, 0, 3));
        library.push_back(TimeLineEntry("t" + std::to_string(level), WriteTimeLinePayload(timeLine, 15)));
    }
    STimeLine main;
    for (int i = 0; i < 10; ++i)
        main.layers.push_back(Showing("t1"));
    const FlatRef flat = LoadFlat(WriteFlat(main, library));
    ASSERT_TRUE(flat);

    std::size_t pictures = 0;
    // Starts at a value the final check rejects, so the 0 has to come from the view.
    int remaining = -1;
    // The view is created and destroyed inside the measured call, so the peak covers everything it
    // builds; the two results are copied out before it goes.
    const std::int64_t peak = testsupport::PeakAllocationGrowth([&] {
        CFlatLayerView view(nullptr, nullptr, nullptr, nullptr);
        view.SetData(flat.Get(), flat->GetMainTimeLine());
        for (int step = 0; step < 3; ++step) {
            view.Advance(true, CPartsModelBlender(), true);
            // Queues the pictures on each step, so that memory used for drawing counts towards the
            // peak as well.
            view.PutIntoDrawList();
        }
        std::vector<partsengine::CSpriteSurface*> surfaces;
        view.CollectSurfaces(surfaces);
        pictures = surfaces.size();
        remaining = view.GetBudget().GetRemaining();
    });
    // 10^10 views are described; the Flat builds its budget's worth.
    EXPECT_EQ(remaining, 0);
    // The lower bound makes sure the limit is not kept by showing next to nothing.
    EXPECT_GT(pictures, 50000u);
    EXPECT_LT(pictures, std::size_t(partsengine::CFlatLayerViewBudget::kMaxLayerViews));
    // The limit of 256 MiB is checked just where the build can count allocations.
    if (testsupport::CanCountAllocations()) {
        EXPECT_LT(peak, std::int64_t(256) << 20);
    }
}

// Suspension has to be remembered by the view and handed down, not merely set on the pictures
// present at the time of the call.
TEST_F(FlatLayerView, SuspendedTexturesReachPicturesMadeLater)
{
    const STimeLine inner{{Showing("p")}};
    // The nested layer starts at frame 1, so its view is made after the
    // suspension.
    SLayer nesting = MarkedLayer("nest", "in", 1, 2);
    const FlatRef flat = LoadFlat(WriteFlat({{Showing("p"), nesting}},
                                            {TextureEntry("p", PngOf(4, 4)),
                                             TimeLineEntry("in", WriteTimeLinePayload(inner, 15))}));
    ASSERT_TRUE(flat);
    CFlatLayerView view(nullptr, nullptr, nullptr, nullptr);
    view.SetData(flat.Get(), flat->GetMainTimeLine());
    view.Advance(false, CPartsModelBlender(), true);
    EXPECT_EQ(view.GetGraphicViews()[1]->GetNestedView(), nullptr) << "no key at frame 0";
    view.SuspendTextures();
    // Moves to frame 1, where the nested view and its picture are first made, already under the
    // suspension.
    view.Advance(false, CPartsModelBlender(), true);
    std::vector<partsengine::CSpriteSurface*> pictures;
    view.CollectSurfaces(pictures);
    ASSERT_EQ(pictures.size(), 2u);
    for (partsengine::CSpriteSurface* picture : pictures) {
        // The surface and its sprite each keep a flag, and the two have to agree.
        EXPECT_TRUE(picture->textureSuspended);
        EXPECT_TRUE(picture->GetSprite()->textureSuspended);
    }
    view.ResumeTextures();
    // The same surfaces are looked at again, so resuming has to reach the nested picture as well
    // as the outer one.
    for (partsengine::CSpriteSurface* picture : pictures) {
        EXPECT_FALSE(picture->textureSuspended);
        EXPECT_FALSE(picture->GetSprite()->textureSuspended);
    }
    EXPECT_TRUE(view.HasPictures());
}

} // namespace
