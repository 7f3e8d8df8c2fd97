// The plain part's view answers the input step's hit tests from a kept
// record of the part's rectangle. At every point it must answer what the
// state sprite's own test answers for the part's blender: after the frame's
// update, after changes the script makes between two updates (a move that
// no update has drawn yet, a new size, a new text, another default camera),
// and after the next update.
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIScene.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartHitRecord.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/PartsViewInput.h"
#include "parts/core/Projection.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "tests/parts/core/SolidPicture.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/PartsFrameFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace {

using partsengine::CGUIComponent;
using partsengine::CRectangleDetectionSprite;
using partsengine::CTextSprite;

constexpr int kRectangle = 23;
constexpr int kText = 19;

// What the input step's hit test answered before the view kept a record:
// shown with some alpha, in the clip, then the state sprite's own test with
// the part's blender.
bool FullPathHit(CGUIComponent& part, int x, int y)
{
    const partsengine::CPartsModelBlender& blender = part.GetBlender();
    if (!blender.shown || blender.alpha <= 0)
        return false;
    if (blender.clipEnabled) {
        const partsengine::SPartsRect& c = blender.clip;
        if (x < c.x || y < c.y || x >= std::int64_t(c.x) + c.width || y >= std::int64_t(c.y) + c.height)
            return false;
    }
    partsengine::CSprite* sprite = part.GetPartsView()->GetLLParts().GetSprite(1);
    return sprite && sprite->HitTest(float(x), float(y), blender, part.GetModel().pixelHitTest);
}

// Compares the view with the full path over a grid around the parts; the
// view is asked twice per point so that the second answer comes from the
// kept record. Returns how many points hit.
int ExpectSameHits(CGUIComponent& part, const std::string& when)
{
    partsengine::CPartsViewInput& view = part.GetPartsView()->GetInput();
    int hits = 0;
    for (int y = -20; y <= 200; y += 3) {
        for (int x = -20; x <= 260; x += 3) {
            const bool expected = FullPathHit(part, x, y);
            EXPECT_EQ(view.IsHitForInput(x, y), expected) << when << " at " << x << ", " << y;
            EXPECT_EQ(view.IsHitForInput(x, y), expected) << when << " (kept) at " << x << ", " << y;
            hits += expected ? 1 : 0;
        }
    }
    return hits;
}

class PartHitRecord : public ::testing::Test {
protected:
    PartHitRecord() : frame(Options()) {}

    static testsupport::CPartsFrameFixture::SOptions Options()
    {
        testsupport::CPartsFrameFixture::SOptions options;
        options.text = true;
        options.cgs = {{"solid", partstest::SolidPicture(40, 30, 0, 0, 255)}};
        return options;
    }

    void SetUp() override
    {
        if (!frame.IsStarted())
            GTEST_SKIP() << "the frame's components did not start";
    }

    CGUIComponent* Part(int number) { return frame.Engine().GetMainScene().GetComponent(number); }
    CGUIComponent* Rectangle(int number, float x, float y)
    {
        CGUIComponent* part = Part(number);
        auto* sprite = static_cast<CRectangleDetectionSprite*>(part->EnsurePartsView()->EnsureSprite(kRectangle, 1));
        sprite->SetRectangle(40.0f, 20.0f);
        part->SetPos(x, y);
        return part;
    }

    testsupport::CPartsFrameFixture frame;
};

TEST_F(PartHitRecord, TheViewHitsWhereTheSpritesOwnTestHitsThroughEveryChange)
{
    struct SCase {
        const char* name;
        std::function<CGUIComponent*(int number)> make;
        // What the script changes before the next update.
        std::function<void(CGUIComponent&)> change;
    };
    const auto resize = [](CGUIComponent& part) {
        if (auto* sprite = dynamic_cast<CRectangleDetectionSprite*>(part.GetPartsView()->GetLLParts().GetSprite(1)))
            sprite->SetRectangle(70.0f, 12.0f);
    };
    const SCase cases[] = {
        {"plain", [&](int n) { return Rectangle(n, 100, 50); }, resize},
        {"turned",
         [&](int n) {
             CGUIComponent* part = Rectangle(n, 100, 50);
             part->GetModel().rotationZ = 30.0f;
             return part;
         },
         resize},
        {"scaled",
         [&](int n) {
             CGUIComponent* part = Rectangle(n, 100, 50);
             part->GetModel().scaleX = 2.0f;
             part->GetModel().scaleY = 0.5f;
             return part;
         },
         resize},
        {"flipped",
         [&](int n) {
             CGUIComponent* part = Rectangle(n, 100, 50);
             part->GetModel().horizontalFlip = true;
             part->GetModel().verticalFlip = true;
             return part;
         },
         resize},
        {"centred",
         [&](int n) {
             CGUIComponent* part = Rectangle(n, 100, 50);
             part->GetModel().originMode = 5;
             return part;
         },
         resize},
        {"clipped",
         [&](int n) {
             CGUIComponent* part = Rectangle(n, 100, 50);
             part->SetClipArea(0, 0, 15, 30);
             return part;
         },
         resize},
        {"hidden",
         [&](int n) {
             CGUIComponent* part = Rectangle(n, 100, 50);
             part->GetModel().shown = false;
             return part;
         },
         [](CGUIComponent& part) { part.GetModel().shown = true; }},
        {"flattened to a line",
         [&](int n) {
             CGUIComponent* part = Rectangle(n, 100, 50);
             part->GetModel().scaleY = 0.0f;
             return part;
         },
         resize},
        {"child of a turned, scaled parent",
         [&](int n) {
             CGUIComponent* parent = Rectangle(n, 60, 40);
             parent->GetModel().rotationZ = -20.0f;
             parent->GetModel().scaleX = 1.5f;
             CGUIComponent* child = Rectangle(n + 1, 30, 10);
             EXPECT_TRUE(parent->GetTreeUnit().AddChild(n + 1));
             return child;
         },
         [](CGUIComponent& part) { part.GetParent()->SetPos(90, 70); }},
        {"moved since the update",
         [&](int n) { return Rectangle(n, 100, 50); }, [](CGUIComponent& part) { part.SetPos(20, 20); }},
        {"text line that lets the cursor through",
         [&](int n) {
             CGUIComponent* part = Part(n);
             auto* text = static_cast<CTextSprite*>(part->EnsurePartsView()->EnsureSprite(kText, 1));
             text->SetText("item 1");
             part->GetModel().onCursorTransparent = true;
             part->SetPos(100, 50);
             return part;
         },
         [](CGUIComponent& part) {
             static_cast<CTextSprite*>(part.GetPartsView()->GetLLParts().GetSprite(1))->SetText("a longer item 12");
         }},
        {"picture",
         [&](int n) {
             CGUIComponent* part = Part(n);
             EXPECT_TRUE(part->EnsurePartsView()->SetCG("solid", 0, 1));
             part->SetPos(100, 50);
             return part;
         },
         [](CGUIComponent& part) { part.GetModel().pixelHitTest = true; }},
        {"alpha-tested text",
         [&](int n) {
             CGUIComponent* part = Part(n);
             static_cast<CTextSprite*>(part->EnsurePartsView()->EnsureSprite(kText, 1))->SetText("WWW");
             part->GetModel().pixelHitTest = true;
             part->SetPos(100, 50);
             return part;
         },
         [](CGUIComponent& part) { part.GetModel().pixelHitTest = false; }},
    };
    int number = 10;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIComponent* part = c.make(number);
        number += 2;
        frame.Update(16);
        const int hits = ExpectSameHits(*part, "after the update");
        EXPECT_EQ(hits > 0, part->GetModel().shown) << "the grid meets every shown part";
        c.change(*part);
        ExpectSameHits(*part, "after the change");
        frame.Update(16);
        ExpectSameHits(*part, "after the next update");
    }
}

// A part whose blender holds no camera of its own is placed by the engine's
// default camera, which the engine's start replaces.
TEST(PartHitRecordCamera, AnotherDefaultCameraMovesTheKeptRectangle)
{
    testsupport::CFakeMainSystem system;
    system.viewWidth = 640;
    system.viewHeight = 480;
    partsengine::SetDefaultProjection(640, 480);
    auto* part = new CGUIComponent(1, nullptr, nullptr, nullptr);
    auto* sprite = static_cast<CRectangleDetectionSprite*>(part->EnsurePartsView()->EnsureSprite(kRectangle, 1));
    sprite->SetRectangle(40.0f, 20.0f);
    part->GetModel().rotationX = 40.0f;
    part->SetPos(200, 100);
    part->Update(0, 0, partsengine::CPartsModelBlender(), 0, 0);
    EXPECT_GT(ExpectSameHits(*part, "640 x 480"), 0);
    partsengine::SetDefaultProjection(320, 240);
    ExpectSameHits(*part, "320 x 240");
    partsengine::SetDefaultProjection(0, 0);
    part->Release();
}

// The kept quad answers exactly as a fresh IsPointInPartRect, also for the
// quads whose answers are odd: flattened to a line (hit everywhere), of
// no size on screen, far off or not a number.
TEST(PartHitRecordQuad, AnswersAsAFreshRectangleTestForOddQuads)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct SQuad {
        float x, y, scaleX, scaleY, rotationZ;
        int width, height;
    };
    const SQuad quads[] = {
        {10, 10, 1, 1, 0, 40, 20},     {10, 10, -1, 1, 0, 40, 20},   {10, 10, 1, 0, 0, 40, 20},
        {10, 10, 0, 0, 0, 40, 20},     {10, 10, 1e-30f, 1, 0, 40, 20}, {10, 10, 1e30f, 1, 45, 40, 20},
        {1e7f, 10, 1, 1, 0, 1, 1},     {nan, 10, 1, 1, 0, 40, 20},    {10, inf, 1, 1, 0, 40, 20},
        {10, 10, 1, 1, nan, 40, 20},   {10, 10, 1, 1, 0, 0, 20},     {10, 10, 1, 1, 90, 1, 1},
    };
    partsengine::CPartHitRecord record;
    std::uint64_t stamp = 1;
    for (const SQuad& q : quads) {
        partsengine::SPartsModelValues values;
        values.x = q.x;
        values.y = q.y;
        values.scaleX = q.scaleX;
        values.scaleY = q.scaleY;
        values.rotationZ = q.rotationZ;
        partsengine::CPartsModelBlender blender;
        blender.ApplyModel(values);
        ++stamp;
        for (float y = -5.0f; y <= 60.0f; y += 2.5f) {
            for (float x = -5.0f; x <= 60.0f; x += 2.5f) {
                EXPECT_EQ(record.Contains(x, y, blender, stamp, q.width, q.height),
                          partsengine::IsPointInPartRect(x, y, blender, q.width, q.height))
                    << q.x << " " << q.y << " " << q.scaleX << " " << q.scaleY << " " << q.rotationZ << " at " << x
                    << ", " << y;
            }
        }
    }
}

} // namespace
