// The engine's frame update on the components a frame needs: what goes
// into the sprite engine's building list, in which order, and when the
// frame's messages reach the script.
#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/CGSprite.h"
#include "tests/support/PartsFrameFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using partsengine::CGUIComponent;
using testsupport::CPartsFrameFixture;

class PartsFrame : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(frame.IsStarted()); }

    partsengine::CGUIEngine& Engine() { return frame.Engine(); }
    // The part shows CG "a" at (x, y) with the Z.
    CGUIComponent* Show(CGUIComponent* part, int z, float x, float y)
    {
        EXPECT_TRUE(part->EnsurePartsView()->SetCG("a", 0, 1));
        part->EditModel().SetZ(z);
        part->SetPos(x, y);
        return part;
    }
    static ririduri::CSprite* EngineSprite(CGUIComponent* part)
    {
        auto* sprite = static_cast<partsengine::CCGSprite*>(part->GetPartsView()->GetLLParts().GetSprite(1));
        return sprite->GetSpriteSurface().GetSprite();
    }
    static std::vector<ririduri::CSprite*> Built()
    {
        std::vector<ririduri::CSprite*> sprites;
        ririduri::CDrawSpriteList* list = ririduri::GetCurrentDrawList();
        for (std::size_t i = 0; list && i < list->GetCount(); ++i)
            sprites.push_back(list->GetSprite(i));
        return sprites;
    }

    CPartsFrameFixture frame{CPartsFrameFixture::WithPatterns({{"a", 8, 8}, {"b", 16, 8}})};
};

TEST_F(PartsFrame, SystemSpritesComeFirstThenLayersBottomUpThenTheBaseEachByZThenYThenX)
{
    CGUIComponent* system = Show(Engine().GetSystemScene().GetComponent(1), 0, 0, 0);
    partsengine::CGUIScene& scene = Engine().GetMainScene();
    CGUIComponent* last = Show(scene.GetComponent(10), 5, 0, 0);
    CGUIComponent* right = Show(scene.GetComponent(11), 1, 50, 0);
    CGUIComponent* lowLeft = Show(scene.GetComponent(12), 1, 10, 20);
    CGUIComponent* lowRight = Show(scene.GetComponent(13), 1, 20, 20);
    Show(scene.GetComponent(14), 0, 0, 0)->EditModel().alpha = 0;
    Show(scene.GetComponent(15), 0, 0, 0)->EditModel().shown = false;
    scene.GetStack().InsertController(901, 900, -1);
    CGUIComponent* upper = Show(scene.GetComponent(20), -100, 0, 0);
    CGUIComponent* base = Show(scene.GetComponent(30), -200, 0, 0);
    partsengine::CGUIComponent* baseRoot = scene.GetStack().GetBaseController()->GetRoot();
    ASSERT_TRUE(baseRoot->GetTreeUnit().AddChild(30));
    baseRoot->EditModel().AppendChildNumber(30);

    Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
    const std::vector<ririduri::CSprite*> expected = {EngineSprite(system),   EngineSprite(right),
                                                      EngineSprite(lowLeft),  EngineSprite(lowRight),
                                                      EngineSprite(last),     EngineSprite(upper),
                                                      EngineSprite(base)};
    EXPECT_EQ(Built(), expected);

    // The next frame starts from an empty list.
    upper->EditModel().alpha = 0;
    Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
    EXPECT_EQ(Built().size(), expected.size() - 1);
}

TEST_F(PartsFrame, ACursorEntryReachesTheScriptOnlyAfterItsScenesUpdate)
{
    CGUIComponent* part = Show(Engine().GetMainScene().GetComponent(3), 0, 0, 0);
    part->GetPartsView()->GetInputSubject().Notify(partsengine::SMouseEnterEventArgs(7, 8), nullptr);
    EXPECT_EQ(Engine().GetMessageVariableType(0), 0);
    Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
    EXPECT_EQ(Engine().GetMessageVariableType(0), 1);
    EXPECT_EQ(Engine().GetMessageVariableInt(0), 7);
    EXPECT_EQ(Engine().GetMessageVariableInt(1), 8);
    EXPECT_EQ(Engine().GetMessageVariableInt(2), 0);
    EXPECT_EQ(Engine().GetMessageVariableType(-1), 0);
    const partsengine::CGUIMessage* message = Engine().GetMainScene().GetMessagesConst().GetFront();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetSenderNumber(), 3);
}

TEST_F(PartsFrame, TheFinaliserResetsTheEngineOnceAndTheLayerPartsAreNamed)
{
    ASSERT_EQ(frame.RunObjects().objects.size(), 1u);
    Engine().GetMainScene().GetComponent(5);
    frame.RunObjects().ReleaseAll();
    EXPECT_EQ(Engine().GetMainScene().GetStack().GetBaseController(), nullptr);
    EXPECT_FALSE(Engine().GetMainScene().PartExists(5));
    // A fresh system scene with its base layer.
    EXPECT_NE(Engine().GetSystemScene().GetStack().GetBaseController(), nullptr);
    // A frame after the reset still runs.
    Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
}

} // namespace

namespace {

// Two parts that clip each other, one with a child that inherits its
// clipper, drawn for a frame and left so when the engine ends: every part
// and engine sprite of the ring goes with the engine (the leak check of
// the sanitizer build sees what stays).
// A part at rest keeps the engine sprites it appends: after every change of
// its pictures, looks or values the list holds what the pictures say of
// themselves, in the frame of the change and in the frame at rest after it.
TEST_F(PartsFrame, ARestingPartAppendsWhatItsPicturesShowAfterEveryChange)
{
    partsengine::CGUIScene& scene = Engine().GetMainScene();
    CGUIComponent* low = Show(scene.GetComponent(10), 0, 10, 10);
    CGUIComponent* high = Show(scene.GetComponent(11), 1, 20, 10);
    ASSERT_TRUE(high->EnsurePartsView()->SetCG("b", 0, 2));
    const auto picture = [](CGUIComponent* part, int state) -> partsengine::CSpriteSurface& {
        auto* sprite = static_cast<partsengine::CCGSprite*>(part->GetPartsView()->GetLLParts().GetSprite(state));
        return sprite->GetSpriteSurface();
    };
    // What the parts in input order show, state by state.
    const auto shown = [&] {
        std::vector<ririduri::CSprite*> sprites;
        for (CGUIComponent* part : {low, high}) {
            const partsengine::CGUIModel& model = part->GetModel();
            if (!model.shown || !model.shownInEditor || model.alpha == 0)
                continue;
            for (int state = 1; state < partsengine::CLLParts::kStateCount; ++state) {
                if (ririduri::CSprite* sprite = picture(part, state).GetDrawnSprite())
                    sprites.push_back(sprite);
            }
        }
        return sprites;
    };
    struct SStep {
        const char* name;
        std::function<void()> change;
    };
    const SStep steps[] = {
        {"at rest", [] {}},
        {"picture hidden", [&] { picture(low, 1).SetShown(false); }},
        {"picture shown", [&] { picture(low, 1).SetShown(true); }},
        {"part transparent", [&] { low->EditModel().alpha = 0; }},
        {"part opaque", [&] { low->EditModel().alpha = 255; }},
        {"cursor look", [&] {
             high->EditModel().clickAllowed = true;
             high->GetView()->SetVisualState(2);
         }},
        {"new engine sprite", [&] { picture(low, 1).RenewSurface(picture(high, 2).GetSurface()); }},
        {"cursor look's picture released", [&] { picture(high, 2).ReleaseSprite(); }},
        {"picture made", [&] { ASSERT_TRUE(picture(high, 3).CreateFilled(4, 4, 1, 2, 3, 255)); }},
        {"pressed look", [&] { high->GetView()->SetVisualState(3); }},
        {"part hidden", [&] { high->EditModel().shown = false; }},
        {"part shown", [&] { high->EditModel().shown = true; }},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        for (int frame = 0; frame < 2; ++frame) {
            Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
            EXPECT_EQ(Built(), shown()) << "frame " << frame;
        }
    }
}

// A part at rest keeps the values it folds while nothing it reads was
// written: every way of writing them shows from the next frame, as on a
// part made afresh with the same writes.
TEST_F(PartsFrame, ARestingPartShowsEveryWriteOfItsValuesFromTheNextFrame)
{
    partsengine::CGUIScene& scene = Engine().GetMainScene();
    const auto look = [](CGUIComponent* part) {
        const ririduri::CSprite& s = *EngineSprite(part);
        std::vector<float> values;
        for (const ririduri::SCorner& c : s.corners)
            values.insert(values.end(), {c.x, c.y, c.z, c.w});
        for (int i = 0; i < 4; ++i)
            values.insert(values.end(), {float(s.colour[i]), float(s.addColour[i])});
        values.push_back(float(s.alpha));
        return values;
    };
    using Write = std::function<void(CGUIComponent&)>;
    const std::vector<std::pair<const char*, Write>> writes = {
        {"moved", [](CGUIComponent& p) { p.SetPos(30.0f, 40.0f); }},
        {"model written", [](CGUIComponent& p) { p.EditModel().scaleX = 2.0f; }},
        {"model written where it differs",
         [](CGUIComponent& p) { p.WriteModelIfChanged(&partsengine::CGUIModel::originMode, 5); }},
        {"offset by a layout", [](CGUIComponent& p) { p.SetExtraOffset(0, 5.0f, 6.0f); }},
        {"second offset", [](CGUIComponent& p) { p.SetExtraOffset(1, -2.0f, 3.0f); }},
        {"colours and alpha",
         [](CGUIComponent& p) {
             p.EditModel().SetMultiplyColor(10, 20, 30);
             p.EditModel().alpha = 100;
         }},
        {"position as a rate of the view",
         [](CGUIComponent& p) {
             p.EditModel().positionsAreRates = true;
             p.SetPos(64.0f, 32.0f);
         }},
    };
    CGUIComponent* resting = Show(scene.GetComponent(10), 0, 10, 10);
    Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
    for (std::size_t step = 0; step < writes.size(); ++step) {
        SCOPED_TRACE(writes[step].first);
        writes[step].second(*resting);
        CGUIComponent* fresh = Show(scene.GetComponent(100 + int(step)), 0, 10, 10);
        for (std::size_t i = 0; i <= step; ++i)
            writes[i].second(*fresh);
        for (int frame = 0; frame < 2; ++frame) {
            Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
            EXPECT_EQ(look(resting), look(fresh)) << "frame " << frame;
        }
    }
}

// What a part's values are made of outside it changes while nothing is
// written to the part: it follows from the next frame all the same.
TEST_F(PartsFrame, ARestingPartFollowsWhatItsValuesTakeFromOtherParts)
{
    partsengine::CGUIScene& scene = Engine().GetMainScene();
    CGUIComponent* part = Show(scene.GetComponent(10), 0, 10, 10);
    CGUIComponent* other = Show(scene.GetComponent(11), 0, 40, 10);
    const auto step = [&] {
        Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
        return part->GetBlender();
    };

    // An alpha clipper taken out of the editor's view clips no more.
    part->EditModel().alphaClipperPart = 11;
    EXPECT_EQ(step().GetAlphaClipper(), other);
    EXPECT_EQ(step().GetAlphaClipper(), other);
    other->EditModel().shownInEditor = false;
    EXPECT_EQ(step().GetAlphaClipper(), nullptr);
    part->EditModel().alphaClipperPart = 0;
    other->EditModel().shownInEditor = true;

    // Linked to a part the cursor is not on, the part fades out frame by
    // frame, each step of 16 ms a sixth of its fade time.
    part->SetOnCursorFadeTime(96);
    part->EditModel().onCursorFade = 1.0f;
    part->EditModel().onCursorShowLink = 11;
    std::vector<int> alphas;
    for (int frame = 0; frame < 4; ++frame)
        alphas.push_back(step().alpha);
    EXPECT_EQ(alphas, (std::vector<int>{212, 169, 127, 84}));
}

TEST_F(PartsFrame, ARingOfAlphaClippersLeftStandingGoesWithTheEngine)
{
    CGUIComponent* first = Show(Engine().GetMainScene().GetComponent(3), 0, 10, 10);
    CGUIComponent* second = Show(Engine().GetMainScene().GetComponent(4), 0, 12, 12);
    Show(Engine().GetMainScene().GetComponent(5), 0, 1, 1);
    ASSERT_TRUE(first->GetTreeUnit().AddChild(5));
    first->EditModel().alphaClipperPart = 4;
    second->EditModel().alphaClipperPart = 3;
    frame.Update(16);
    frame.Update(16);
    EXPECT_NE(EngineSprite(first)->GetMask(), nullptr);
    EXPECT_NE(EngineSprite(second)->GetMask(), nullptr);
}

} // namespace
