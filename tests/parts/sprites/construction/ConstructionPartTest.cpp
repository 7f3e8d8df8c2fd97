// A construction sprite shown by a plain part: drawn in a frame of the
// parts engine, and built on the engine's maker while the engine tells it
// is busy.
#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "tests/parts/sprites/construction/ConstructionFixture.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/SurfacePng.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace {

using partsengine::CConstructionSprite;
using partsengine::CGUIComponent;
using testsupport::CPartsFrameFixture;

CPartsFrameFixture::SOptions Options(bool gl)
{
    CPartsFrameFixture::SOptions options;
    options.gl = gl;
    return options;
}

// The part's state-1 sprite made a construction sprite.
CConstructionSprite* ConstructionOf(CGUIComponent* part)
{
    partsengine::CSprite* sprite = part->EnsurePartsView()->GetLLParts().SetSpriteType(24, 1);
    // The type is checked before the cast, because the cast itself checks nothing. Callers must be
    // ready for null.
    return sprite && sprite->GetType() == 24 ? static_cast<CConstructionSprite*>(sprite) : nullptr;
}

TEST(ConstructionPart, APlainPartDrawsItsProgramInAFrame)
{
    // This test reads back drawn pixels and so needs a real context; without one it is skipped,
    // not failed.
    CPartsFrameFixture frame(Options(true));
    if (!frame.IsStarted())
        GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
    CGUIComponent* part = frame.Engine().GetMainScene().GetComponent(10);
    CConstructionSprite* sprite = ConstructionOf(part);
    ASSERT_NE(sprite, nullptr);
    sprite->CreateSurface(24, 12);
    sprite->AddFill(0, 0, 12, 12, 250, 20, 10);
    // Lies over the left half of the fill, so the frame also shows whether the steps were drawn in
    // order.
    sprite->AddGradation(0, 0, 6, 12, 0, 0, 0, 0, 240, 0);
    sprite->AddRectangle(14, 2, 8, 8, 30, 60, 250);
    ASSERT_TRUE(sprite->Build());
    part->SetPos(30, 40);
    frame.Update(16);
    testsupport::CTestSurface shot(128, 96);
    // The clear colour is opaque black, the same as the expected colour outside the picture.
    ASSERT_TRUE(frame.Draw(shot, 0xFF000000));
    testsupport::SaveSurfacePng(&shot, "construction-part-frame");

    ISurface* picture = sprite->GetSpriteSurface().GetSurface();
    ASSERT_NE(picture, nullptr);
    int compared = 0;
    // Goes two pixels beyond the picture on every side, 16 rows of 28 columns, so a picture drawn
    // shifted or too large is caught as well.
    for (int y = -2; y < 14; ++y) {
        for (int x = -2; x < 26; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < 24 && y < 12;
            const std::uint8_t black[4] = {0, 0, 0, 255};
            const std::uint8_t* expected = inside ? picture->GetPixelAddress(x, y) : black;
            const std::uint8_t* drawn = shot.GetPixelAddress(30 + x, 40 + y);
            // One step of difference is allowed for rounding on the way through the renderer.
            // Alpha is not compared.
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(int(drawn[c]) - int(expected[c])), 1) << x << "," << y << " channel " << c;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 16 * 28);
}

TEST(ConstructionPart, TheEngineIsBusyWhileAPartsPictureIsBuiltOnTheWorker)
{
    CPartsFrameFixture frame(Options(false));
    ASSERT_TRUE(frame.IsStarted());
    partsengine::CGUIEngine& engine = frame.Engine();
    EXPECT_FALSE(engine.IsPartsEngineBusy());
    std::atomic<bool> started{false}, go{false};
    // With the worker held, the build queued below cannot finish early, so the checks made before
    // go is set do not depend on timing.
    constructiontest::HoldWorker(engine.GetConstructionSurfaceMaker(), started, go);
    EXPECT_TRUE(engine.IsPartsEngineBusy());

    CGUIComponent* part = engine.GetMainScene().GetComponent(10);
    CConstructionSprite* sprite = ConstructionOf(part);
    ASSERT_NE(sprite, nullptr);
    sprite->CreateSurface(8, 6);
    ASSERT_TRUE(sprite->BuildOnWorker());
    // The job is only queued so far, and until it has run the sprite reports no size.
    EXPECT_EQ(sprite->GetWidth(), 0);
    // Must come before WaitAll, which would otherwise wait for the holding job for ever.
    go = true;
    engine.GetConstructionSurfaceMaker().GetWorker().WaitAll();
    EXPECT_FALSE(engine.IsPartsEngineBusy());
    EXPECT_EQ(sprite->GetWidth(), 8);
    // The built picture goes into the frame's building list.
    engine.UpdateParts(16, 16, false, 1.0f, 1.0f);
    ririduri::CDrawSpriteList* list = ririduri::GetCurrentDrawList();
    ASSERT_NE(list, nullptr);
    bool listed = false;
    // Compares addresses: the list has to hold this very engine sprite, not just one that looks
    // the same.
    for (std::size_t i = 0; i < list->GetCount(); ++i)
        listed = listed || list->GetSprite(i) == sprite->GetSpriteSurface().GetSprite();
    EXPECT_TRUE(listed);
}

} // namespace
