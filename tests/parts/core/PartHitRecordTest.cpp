// The plain part's view answers the input step's hit tests from a kept
// record of the part's rectangle, and the input controller keeps a copy of
// it for each collected worker from frame to frame. At every point both
// must answer what the state sprite's own test answers for the part's
// blender: after the frame's update, after changes the script makes
// between two updates (a move that no update has drawn yet, a new size, a
// new text, a picture built again, an alpha clipper, another default
// camera), and after the next update.
#include "graphics/ririduri/Sprite.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIInputController.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIScene.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartHitRecord.h"
#include "parts/core/PartsInputWorker.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/PartsViewInput.h"
#include "parts/core/Projection.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/listbox/GUIListBoxView.h"
#include "tests/parts/core/SolidPicture.h"
#include "tests/support/FakeInputEngine.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/PartsFrameFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using partsengine::CConstructionSprite;
using partsengine::CGUIComponent;
using partsengine::CRectangleDetectionSprite;
using partsengine::CTextSprite;

constexpr int kRectangle = 23;
constexpr int kText = 19;
constexpr int kConstruction = 24;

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

// A layer's input step over the one part, with the cursor at each point of
// a grid: the part's worker is on the cursor after the step exactly where
// the full path hits (the view's own test where an alpha clipper is named,
// which the full path above leaves out). Every stage steps many times, so
// all but its first steps answer from the controller's kept shapes.
void ExpectSameWalk(partsengine::CGUIInputController& controller, testsupport::CFakeInputEngine& input,
                    CGUIComponent& part, const std::string& when)
{
    const std::vector<partsengine::CZSortData*> records = {&part.GetZSortData()};
    const partsengine::CPartsInputWorker& worker = *part.GetPartsView()->GetInputWorker();
    for (int y = -20; y <= 200; y += 5) {
        for (int x = -20; x <= 260; x += 5) {
            const bool expected = part.GetModel().alphaClipperPart > 0
                                      ? part.GetPartsView()->GetInput().IsHitForInput(x, y)
                                      : FullPathHit(part, x, y);
            input.MoveTo(x, y);
            controller.Update(0, records);
            EXPECT_EQ(worker.IsOnCursor(), expected) << when << " (walk) at " << x << ", " << y;
        }
    }
}

class PartHitRecord : public ::testing::Test {
protected:
    PartHitRecord() : frame(Options()) {}

    static testsupport::CPartsFrameFixture::SOptions Options()
    {
        testsupport::CPartsFrameFixture::SOptions options;
        options.text = true;
        options.widgets = true;
        options.cgs = {{"solid", partstest::SolidPicture(40, 30, 0, 0, 255)}};
        return options;
    }

    void SetUp() override
    {
        if (!frame.IsStarted())
            GTEST_SKIP() << "the frame's components did not start";
    }

    void TearDown() override
    {
        controller.reset();
        auxiliary->Release();
    }

    CGUIComponent* Part(int number) { return frame.Engine().GetMainScene().GetComponent(number); }
    // The full path leaves an alpha clipper out: where one is named, the
    // view's own test is what the walk is compared with.
    void ExpectSameAnswers(CGUIComponent& part, const std::string& when)
    {
        if (part.GetModel().alphaClipperPart <= 0)
            ExpectSameHits(part, when);
        ExpectSameWalk(*controller, input, part, when);
    }
    // A filled picture drawn by a construction program.
    static CConstructionSprite& Build(CGUIComponent& part, int width, int height)
    {
        auto* sprite = static_cast<CConstructionSprite*>(part.EnsurePartsView()->EnsureSprite(kConstruction, 1));
        EXPECT_TRUE(sprite->CreateSurface(width, height));
        EXPECT_TRUE(sprite->AddFill(0, 0, width, height, 0, 0, 255));
        EXPECT_TRUE(sprite->Build());
        return *sprite;
    }
    CGUIComponent* Built(int number, float x, float y)
    {
        CGUIComponent* part = Part(number);
        Build(*part, 40, 20);
        part->SetPos(x, y);
        return part;
    }
    CGUIComponent* Rectangle(int number, float x, float y)
    {
        CGUIComponent* part = Part(number);
        part->EnsurePartsView()->EnsureSprite(kRectangle, 1);
        Resize(*part, 40.0f, 20.0f);
        part->SetPos(x, y);
        return part;
    }
    // A part Rectangle made.
    static void Resize(CGUIComponent& part, float width, float height)
    {
        static_cast<CRectangleDetectionSprite*>(part.GetPartsView()->GetLLParts().GetSprite(1))
            ->SetRectangle(width, height);
    }
    // Makes a part Rectangle made 90 pixels wide and height high at an event
    // of one type.
    struct SGrowOnEvent : partsengine::IEventObserver {
        int event = 0;
        CGUIComponent* part = nullptr;
        float height = 20.0f;
        void OnEvent(partsengine::IEventSender*, const partsengine::IEventArgs& args) override
        {
            if (part && args.GetType() == event)
                Resize(*part, 90.0f, height);
        }
    };

    testsupport::CPartsFrameFixture frame;
    testsupport::CFakeInputEngine input{frame.MainSystem()};
    // A layer of its own over the part under test.
    CGUIComponent* auxiliary = new CGUIComponent(900, nullptr, nullptr, nullptr);
    std::unique_ptr<partsengine::CGUIInputController> controller = [this] {
        auto made = std::make_unique<partsengine::CGUIInputController>(auxiliary);
        made->Activate();
        return made;
    }();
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
             part->EditModel().rotationZ = 30.0f;
             return part;
         },
         resize},
        {"scaled",
         [&](int n) {
             CGUIComponent* part = Rectangle(n, 100, 50);
             part->EditModel().scaleX = 2.0f;
             part->EditModel().scaleY = 0.5f;
             return part;
         },
         resize},
        {"flipped",
         [&](int n) {
             CGUIComponent* part = Rectangle(n, 100, 50);
             part->EditModel().horizontalFlip = true;
             part->EditModel().verticalFlip = true;
             return part;
         },
         resize},
        {"centred",
         [&](int n) {
             CGUIComponent* part = Rectangle(n, 100, 50);
             part->EditModel().originMode = 5;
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
             part->EditModel().shown = false;
             return part;
         },
         [](CGUIComponent& part) { part.EditModel().shown = true; }},
        {"flattened to a line",
         [&](int n) {
             CGUIComponent* part = Rectangle(n, 100, 50);
             part->EditModel().scaleY = 0.0f;
             return part;
         },
         resize},
        {"child of a turned, scaled parent",
         [&](int n) {
             CGUIComponent* parent = Rectangle(n, 60, 40);
             parent->EditModel().rotationZ = -20.0f;
             parent->EditModel().scaleX = 1.5f;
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
             part->EditModel().onCursorTransparent = true;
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
         [](CGUIComponent& part) { part.EditModel().pixelHitTest = true; }},
        {"alpha clipper named after the update",
         [&](int n) {
             EXPECT_TRUE(Part(n + 1)->EnsurePartsView()->SetCG("solid", 0, 1));
             Part(n + 1)->SetPos(90, 40);
             return Rectangle(n, 100, 50);
         },
         [](CGUIComponent& part) { part.EditModel().alphaClipperPart = part.GetNumber() + 1; }},
        {"built picture, built again at another size",
         [&](int n) { return Built(n, 100, 50); }, [](CGUIComponent& part) { Build(part, 70, 12); }},
        {"built picture, an area of it",
         [&](int n) { return Built(n, 100, 50); },
         [](CGUIComponent& part) {
             static_cast<CConstructionSprite*>(part.GetPartsView()->GetLLParts().GetSprite(1))
                 ->SetSurfaceArea(10, 5, 20, 10);
         }},
        {"turned built picture",
         [&](int n) {
             CGUIComponent* part = Built(n, 100, 50);
             part->EditModel().rotationZ = 30.0f;
             return part;
         },
         [](CGUIComponent& part) { Build(part, 70, 12); }},
        {"built picture, moved and hidden by its owner",
         [&](int n) {
             CGUIComponent* parent = Rectangle(n, 60, 40);
             CGUIComponent* child = Built(n + 1, 30, 10);
             EXPECT_TRUE(parent->GetTreeUnit().AddChild(n + 1));
             return child;
         },
         [](CGUIComponent& part) {
             part.GetParent()->SetPos(90, 70);
             part.EditModel().alpha = 0;
         }},
        {"alpha-tested text",
         [&](int n) {
             CGUIComponent* part = Part(n);
             static_cast<CTextSprite*>(part->EnsurePartsView()->EnsureSprite(kText, 1))->SetText("WWW");
             part->EditModel().pixelHitTest = true;
             part->SetPos(100, 50);
             return part;
         },
         [](CGUIComponent& part) { part.EditModel().pixelHitTest = false; }},
    };
    int number = 10;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIComponent* part = c.make(number);
        number += 2;
        frame.Update(16);
        const int hits = ExpectSameHits(*part, "after the update");
        EXPECT_EQ(hits > 0, part->GetModel().shown) << "the grid meets every shown part";
        ExpectSameWalk(*controller, input, *part, "after the update");
        c.change(*part);
        ExpectSameAnswers(*part, "after the change");
        frame.Update(16);
        ExpectSameAnswers(*part, "after the next update");
    }
}

// The step takes the workers it collected in the last frame only while the
// parts still take input through the same views.
TEST_F(PartHitRecord, TheStepCollectsAfreshWhenAPartsInputOrViewChanges)
{
    CGUIComponent* lower = Rectangle(10, 100, 50);
    CGUIComponent* upper = Rectangle(11, 110, 55);
    frame.Update(16);
    const std::vector<partsengine::CZSortData*> records = {&lower->GetZSortData(), &upper->GetZSortData()};
    const auto lowerOnCursor = [&] { return lower->GetPartsView()->GetInputWorker()->IsOnCursor(); };
    input.MoveTo(120, 60);
    controller->Update(16, records);
    EXPECT_TRUE(upper->GetPartsView()->GetInputWorker()->IsOnCursor());
    EXPECT_FALSE(lowerOnCursor()) << "the upper part covers it";
    upper->EditModel().inputEnabled = false;
    controller->Update(16, records);
    EXPECT_TRUE(lowerOnCursor()) << "the upper part takes no input";
    upper->EditModel().inputEnabled = true;
    controller->Update(16, records);
    EXPECT_FALSE(lowerOnCursor()) << "the upper part takes input again";
    ASSERT_NE(upper->EnsureLayoutBoxView(), nullptr);
    controller->Update(16, records);
    EXPECT_TRUE(lowerOnCursor()) << "a layout box gives no worker";
}

// A widget's workers are its children's, kept while it has the same ones:
// a list box's new lines take the cursor from the step after they were
// made, and the lines it lets go of are not walked.
TEST_F(PartHitRecord, TheStepCollectsAWidgetsChildrenAfreshWhenTheyChange)
{
    constexpr int kLineHeight = 16;
    CGUIComponent* box = Part(10);
    box->SetType(partsengine::CGUIListBoxView::kKind, 1);
    box->SetPos(10, 10);
    auto& list = *static_cast<partsengine::CGUIListBoxView*>(box->GetView());
    list.GetModel().SetLineHeight(kLineHeight);
    for (int i = 0; i < 20; ++i)
        list.GetModel().AddItem("item " + std::to_string(i));
    const std::vector<partsengine::CZSortData*> records = {&box->GetZSortData()};
    const auto lineOnCursor = [&](std::size_t line) {
        return line < list.GetLines().size() &&
               list.GetLines()[line]->GetPartsView()->GetInputWorker()->IsOnCursor();
    };
    struct SStep {
        int lines;
        bool sixthOnCursor;
    };
    input.MoveTo(20, 10 + 6 * kLineHeight + kLineHeight / 2);
    for (const SStep& step : {SStep{4, false}, SStep{8, true}, SStep{4, false}, SStep{10, true}}) {
        list.GetModel().SetSize(200, step.lines * kLineHeight);
        frame.Update(16);
        ASSERT_EQ(list.GetLines().size(), std::size_t(step.lines));
        controller->Update(16, records);
        controller->Update(16, records);
        EXPECT_EQ(lineOnCursor(6), step.sixthOnCursor) << step.lines << " lines";
    }
}

// What a walk's events change is seen by the tests after them: a part
// below the cursor's part is tested with the rectangle an enter or a leave
// gave it a moment before.
TEST_F(PartHitRecord, TheWalkTestsThePartsBelowAsTheEventsBeforeLeftThem)
{
    struct SCase {
        const char* name;
        int event;
        bool upperLetsTheCursorThrough;
        int firstX;
        int secondX;
    };
    const SCase cases[] = {
        {"enter of a part that lets the cursor through", partsengine::kEventMouseEnter, true, 300, 150},
        {"leave of the part above", partsengine::kEventMouseLeave, false, 150, 175},
    };
    int number = 10;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIComponent* lower = Rectangle(number, 100, 50);
        CGUIComponent* upper = Rectangle(number + 1, 130, 50);
        number += 2;
        upper->EditModel().onCursorTransparent = c.upperLetsTheCursorThrough;
        frame.Update(16);
        // The lower part grows from 40 to 90 pixels wide.
        SGrowOnEvent grow;
        grow.event = c.event;
        grow.part = lower;
        grow.height = 12.0f;
        partsengine::CEventSubject& upperEvents = upper->GetPartsView()->GetInputWorker()->GetSubject();
        upperEvents.AddObserver(&grow);
        const std::vector<partsengine::CZSortData*> records = {&lower->GetZSortData(), &upper->GetZSortData()};
        const partsengine::CPartsInputWorker& lowerWorker = *lower->GetPartsView()->GetInputWorker();
        input.MoveTo(c.firstX, 55);
        controller->Update(16, records);
        EXPECT_FALSE(lowerWorker.IsOnCursor()) << "40 pixels wide";
        input.MoveTo(c.secondX, 55);
        controller->Update(16, records);
        EXPECT_TRUE(lowerWorker.IsOnCursor()) << "90 pixels wide since the upper part's event";
        upperEvents.RemoveObserver(&grow);
        lower->EditModel().inputEnabled = false;
        upper->EditModel().inputEnabled = false;
    }
}

// The wheel goes to the topmost part under the cursor that takes it, as
// the parts stand once the cursor walk's events are sent: an upper part the
// walk found missed is tested again when an event since moved a shape.
TEST_F(PartHitRecord, TheWheelFindsThePartAnEventOfTheCursorWalkBroughtUnderTheCursor)
{
    struct SCase {
        const char* name;
        bool growUpper;
        bool upperTakesWheel;
    };
    const SCase cases[] = {
        {"nothing moved", false, true},
        {"the lower part's on-cursor event grew the upper part", true, true},
        {"grown under the cursor, the upper part does not take it", true, false},
    };
    struct SWheelLog : partsengine::IEventObserver {
        int number = 0;
        std::vector<int>* wheeled = nullptr;
        void OnEvent(partsengine::IEventSender*, const partsengine::IEventArgs& args) override
        {
            if (args.GetType() == partsengine::kEventMouseWheel)
                wheeled->push_back(number);
        }
    };
    int number = 30;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIComponent* lower = Rectangle(number, 100, 50);
        CGUIComponent* upper = Rectangle(number + 1, 50, 50);
        number += 2;
        lower->EditModel().wheelEnabled = true;
        upper->EditModel().wheelEnabled = c.upperTakesWheel;
        frame.Update(16);
        const std::vector<partsengine::CZSortData*> records = {&lower->GetZSortData(), &upper->GetZSortData()};
        input.MoveTo(110, 55);
        controller->Update(16, records);
        // The upper part grows over the cursor at the lower part's on-cursor event.
        SGrowOnEvent grow;
        grow.event = partsengine::kEventMouseOnCursor;
        grow.part = c.growUpper ? upper : nullptr;
        grow.height = 20.0f;
        std::vector<int> wheeled;
        SWheelLog lowerLog;
        lowerLog.number = lower->GetNumber();
        lowerLog.wheeled = &wheeled;
        SWheelLog upperLog;
        upperLog.number = upper->GetNumber();
        upperLog.wheeled = &wheeled;
        partsengine::CEventSubject& lowerEvents = lower->GetPartsView()->GetInputWorker()->GetSubject();
        partsengine::CEventSubject& upperEvents = upper->GetPartsView()->GetInputWorker()->GetSubject();
        lowerEvents.AddObserver(&grow);
        lowerEvents.AddObserver(&lowerLog);
        upperEvents.AddObserver(&upperLog);
        input.wheelBackward = 1;
        controller->Update(16, records);
        input.wheelBackward = 0;
        const bool upperTakesIt = c.growUpper && c.upperTakesWheel;
        EXPECT_EQ(wheeled, std::vector<int>{upperTakesIt ? upper->GetNumber() : lower->GetNumber()});
        lowerEvents.RemoveObserver(&grow);
        lowerEvents.RemoveObserver(&lowerLog);
        upperEvents.RemoveObserver(&upperLog);
        lower->EditModel().inputEnabled = false;
        upper->EditModel().inputEnabled = false;
    }
}

// A hit test places the picture it tests but leaves a look the part does
// not show hidden: a part under an update lock is drawn as it is.
TEST_F(PartHitRecord, AHitTestLeavesTheLookThePartDoesNotShowHidden)
{
    CGUIComponent* part = Part(10);
    ASSERT_TRUE(part->EnsurePartsView()->SetCG("solid", 0, 1));
    ASSERT_TRUE(part->EnsurePartsView()->SetCG("solid", 0, 2));
    part->SetPos(100, 50);
    part->EditModel().clickAllowed = true;
    part->GetPartsView()->SetVisualState(2);
    frame.Update(16);
    const auto shown = [&](int state) {
        auto* sprite = static_cast<partsengine::CCGSprite*>(part->GetPartsView()->GetLLParts().GetSprite(state));
        return sprite->GetSpriteSurface().GetSprite()->shown;
    };
    ASSERT_EQ(shown(1), 0);
    ASSERT_EQ(shown(2), 1);
    part->EditModel().updateLock = 2;
    EXPECT_TRUE(part->GetPartsView()->HitTest(110, 60, 1));
    EXPECT_EQ(shown(1), 0) << "after the test";
    frame.Update(16);
    EXPECT_EQ(shown(1), 0) << "after a frame that does not update the part";
    EXPECT_EQ(shown(2), 1);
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
    part->EditModel().rotationX = 40.0f;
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
