// Input through the engine's frame: parts made through the scene, input
// switched on as the script library does, one UpdateParts per frame.
#include "data/mainexfile/MainEXFile.h"
#include "foundation/common/EXReaderInterface.h"
#include "graphics/surfacefactory/Surface.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/PartsInputWorker.h"
#include "parts/core/PartsSound.h"
#include "parts/core/PartsViewInput.h"
#include "parts/script/PartsEngineLibrary.h"
#include "parts/sprites/GaugeSprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "sound/SoundSystem.h"
#include "sound/ZureSoundEngine.h"
#include "tests/sound/engine/SoundEngineFixture.h"
#include "tests/support/FakeInputEngine.h"
#include "tests/parts/core/PartsFrameSound.h"
#include "tests/support/LibraryCaller.h"
#include "tests/parts/core/SolidPicture.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/PngWriter.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/SoundClock.h"
#include "tools/cg/CGWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using partstest::SolidPicture;
using partsengine::CGUIComponent;
using partsengine::CGUIMessage;
using partsengine::CGUIMessageList;
using testsupport::CPartsFrameFixture;

constexpr int kLeftButton = 1;

// A picture whose left half is fully transparent.
std::vector<std::uint8_t> HalfPicture(int width, int height)
{
    ISurface* surface = surfacefactory::CreateSurface(width, height, true, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = surface->GetPixelAddress(x, y);
            p[0] = 0, p[1] = 200, p[2] = 0, p[3] = x < width / 2 ? 0 : 255;
        }
    std::vector<std::uint8_t> file = cgtool::WriteQNT(surface);
    surface->Release();
    return file;
}

CPartsFrameFixture::SOptions FrameOptions(bool gl, const std::string& mainEX = "", bool text = false)
{
    CPartsFrameFixture::SOptions options;
    options.gl = gl;
    options.mainEX = mainEX;
    options.text = text;
    options.cgs = {{"normal", SolidPicture(40, 30, 0, 0, 255)},
                   {"pressed", SolidPicture(40, 30, 255, 0, 0)},
                   {"half", HalfPicture(40, 30)}};
    return options;
}

class PartsInputFrame : public ::testing::Test {
protected:
    explicit PartsInputFrame(bool gl = false, const std::string& mainEX = "", bool text = false)
        : frame(FrameOptions(gl, mainEX, text))
    {
    }

    void SetUp() override
    {
        if (!frame.IsStarted())
            GTEST_SKIP() << "the frame's components did not start (no GL context?)";
        Scene().GetStack().EnableInput();
    }

    partsengine::CGUIScene& Scene() { return frame.Engine().GetMainScene(); }
    // A button-like part: pictures for looks 1 and 3, clicks allowed.
    CGUIComponent* Button(int number, float x, float y)
    {
        CGUIComponent* part = Scene().GetComponent(number);
        EXPECT_TRUE(part->EnsurePartsView()->SetCG("normal", 0, 1));
        EXPECT_TRUE(part->EnsurePartsView()->SetCG("pressed", 0, 3));
        part->EditModel().clickAllowed = true;
        part->EditModel().userValue = 100 + number;
        part->SetPos(x, y);
        return part;
    }
    void Step(int elapsed = 16) { frame.Update(elapsed); }
    // A left click at the place, a frame for each change.
    void ClickAt(int x, int y)
    {
        input.MoveTo(x, y);
        Step();
        input.Hold(kLeftButton);
        Step();
        input.Release(kLeftButton);
        Step();
    }
    // The script's queue as "number/user value Type(values)", emptied.
    std::vector<std::string> TakeMessages(int type)
    {
        std::vector<std::string> texts;
        CGUIMessageList& list = const_cast<CGUIMessageList&>(Scene().GetMessagesConst());
        while (const CGUIMessage* message = list.GetFront()) {
            if (message->GetType() == type) {
                std::string text = std::to_string(message->GetSenderNumber()) + "/" +
                                   std::to_string(message->GetSenderUserValue()) + " (";
                for (const auto& value : message->GetValues())
                    text += std::to_string(value.GetInt()) + ",";
                texts.push_back(text + ")");
            }
            list.RemoveFront();
        }
        return texts;
    }

    CPartsFrameFixture frame;
    testsupport::CFakeInputEngine input{frame.MainSystem()};
};

class PartsInputPixels : public PartsInputFrame {
protected:
    PartsInputPixels() : PartsInputFrame(true) {}
};

TEST_F(PartsInputPixels, APressShowsThePressedPictureAndTheReleaseClicksThePartForOneFrame)
{
    Button(5, 20, 10);
    input.MoveTo(30, 20);
    Step();
    input.Hold(kLeftButton);
    Step();
    testsupport::CTestSurface pixels(128, 96);
    ASSERT_TRUE(frame.Draw(pixels));
    testsupport::WritePng(testsupport::FrameFolder() + "/PartsInputPressed.png", pixels.Pixel(0, 0), 128, 96,
                          pixels.GetPitch());
    const std::uint8_t* inside = pixels.Pixel(40, 25);
    EXPECT_EQ((std::vector<int>{inside[0], inside[1], inside[2]}), (std::vector<int>{255, 0, 0})) << "pressed look";
    TakeMessages(-1);

    input.Release(kLeftButton);
    Step();
    EXPECT_EQ(TakeMessages(partsengine::kEventMouseClick), (std::vector<std::string>{"0/-1 (30,20,1,)", "5/105 (30,20,1,)"}))
        << "the layer's click, then the part's with its number and user value";
    EXPECT_EQ(frame.Engine().GetCurrentControllerState(), 5);
    Step();
    EXPECT_EQ(frame.Engine().GetCurrentControllerState(), 0);
    ASSERT_TRUE(frame.Draw(pixels));
    const std::uint8_t* after = pixels.Pixel(40, 25);
    EXPECT_EQ((std::vector<int>{after[0], after[1], after[2]}), (std::vector<int>{0, 0, 255}))
        << "look 2 falls back to the normal picture";
}

TEST_F(PartsInputPixels, AGaugeInOneStateLeavesThePictureOfAnotherInPlace)
{
    // The part shows state 2 ("normal"); state 1 holds the "pressed"
    // picture, once as a half-full vertical gauge and once as a plain CG.
    // State 2 must draw the same either way.
    const auto drawWithState1 = [&](bool gauge, testsupport::CTestSurface& pixels) {
        CGUIComponent* part = Scene().GetComponent(5);
        partsengine::CGUIPartsView* view = part->EnsurePartsView();
        if (gauge) {
            auto* bar = static_cast<partsengine::CGaugeSprite*>(view->EnsureSprite(partsengine::kSpriteVGauge, 1));
            ASSERT_TRUE(bar->SetCG("pressed"));
            bar->SetFraction(1, 2);
        } else {
            ASSERT_TRUE(view->SetCG("pressed", 0, 1));
        }
        ASSERT_TRUE(view->SetCG("normal", 0, 2));
        part->EditModel().clickAllowed = true;
        part->SetPos(20, 10);
        view->SetVisualState(2);
        Step();
        ASSERT_EQ(view->GetVisualState(), 2);
        ASSERT_TRUE(frame.Draw(pixels));
        Scene().GetStack().GetList().DeleteComponent(5);
        Step();
    };
    testsupport::CTestSurface withGauge(128, 96);
    testsupport::CTestSurface withCG(128, 96);
    drawWithState1(true, withGauge);
    drawWithState1(false, withCG);
    testsupport::WritePng(testsupport::FrameFolder() + "/PartsGaugeOtherState.png", withGauge.Pixel(0, 0), 128, 96,
                          withGauge.GetPitch());
    const std::uint8_t* inside = withGauge.Pixel(40, 25);
    EXPECT_EQ((std::vector<int>{inside[0], inside[1], inside[2]}), (std::vector<int>{0, 0, 255}));
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 128; ++x) {
            ASSERT_EQ(std::memcmp(withGauge.Pixel(x, y), withCG.Pixel(x, y), 4), 0) << x << "," << y;
        }
    }
}

TEST_F(PartsInputPixels, FocusFromTheScriptIsHeldByThePartAndTakesItsKeys)
{
    using Result = testsupport::CLibraryCaller::SResult;
    testsupport::CLibraryCaller library{partsengine::PartsEngineDispatch};
    const auto focused = [&](int number) {
        return library.Call(69, {testsupport::CLibraryCaller::Int(number)}) == Result::Bool(true);
    };
    constexpr int kKeyA = 0x41;
    Button(5, 20, 10);
    Button(6, 80, 10);
    Step();
    TakeMessages(-1);

    // 68: the part alone keeps the focus, and a key goes to it.
    library.Call(68, {testsupport::CLibraryCaller::Int(5)});
    EXPECT_TRUE(focused(5));
    Step();
    EXPECT_EQ(Scene().GetStack().GetTopController()->GetFocusedPart(), Scene().GetComponent(5));
    input.Hold(kKeyA);
    Step();
    input.Release(kKeyA);
    Step();
    EXPECT_EQ(TakeMessages(partsengine::kEventKeyDown), (std::vector<std::string>{"0/-1 (65,)", "5/105 (65,)"}))
        << "the layer's key, then the focused part's";

    // A click on another part moves the focus: one part holds it.
    ClickAt(90, 20);
    EXPECT_FALSE(focused(5));
    EXPECT_TRUE(focused(6));

    // 66 switching input off lets the focus go: no part holds it, and keys
    // reach no part.
    TakeMessages(-1);
    library.Call(66, {testsupport::CLibraryCaller::Int(6), testsupport::CLibraryCaller::Bool(false)});
    EXPECT_FALSE(focused(6));
    EXPECT_EQ(TakeMessages(partsengine::kEventLostFocus), (std::vector<std::string>{"6/106 ()"}));
    Step();
    EXPECT_EQ(Scene().GetStack().GetTopController()->GetFocusedPart(), nullptr);
    input.Hold(kKeyA);
    Step();
    input.Release(kKeyA);
    Step();
    for (const std::string& message : TakeMessages(partsengine::kEventKeyDown))
        EXPECT_TRUE(message.rfind("5/", 0) != 0 && message.rfind("6/", 0) != 0) << message;
    // A part that never had the focus says so too.
    EXPECT_FALSE(focused(7));
}

TEST_F(PartsInputFrame, AClickOnEmptySpaceLeavesTheClickedNumberAt0)
{
    Button(5, 20, 10);
    ClickAt(100, 80);
    EXPECT_EQ(frame.Engine().GetCurrentControllerState(), 0);
    EXPECT_TRUE(Scene().GetStack().GetTopController()->GetAuxiliaryPart()->GetView()->IsFocused());
}

TEST_F(PartsInputFrame, OnlyTheCurrentLayerTakesInputWhileTheFocusOfTheOthersUpdates)
{
    CGUIComponent* lower = Button(5, 20, 10);
    Scene().GetStack().InsertController(901, 900, -1);
    Button(6, 70, 10);
    ClickAt(30, 20);
    const int upperAux = Scene().GetStack().GetTopController()->GetAuxiliaryPart()->GetNumber();
    EXPECT_EQ(TakeMessages(partsengine::kEventMouseClick),
              (std::vector<std::string>{"0/-1 (30,20,1,)", std::to_string(upperAux) + "/-1 (30,20,1,)"}))
        << "only the current (upper) layer's click, on its auxiliary part";
    EXPECT_FALSE(lower->GetView()->IsOnCursor());

    // The script focuses a part of the lower layer: its layer raises the
    // focus although it takes no input.
    lower->GetView()->SetFocused(true);
    Step();
    EXPECT_EQ(Scene().GetStack().FindController(lower->FindLayerRoot()->GetNumber())->GetFocusedPart(), lower);
}

// The input order of a frame is the tree's as it stands when the frame
// starts: a change between frames decides which of two parts under the
// cursor takes it in that very frame.
TEST_F(PartsInputFrame, TheCursorGoesToThePartOnTopInTheFrameOfAChangeOfOrder)
{
    CGUIComponent* first = Button(5, 0, 0);
    CGUIComponent* second = Button(6, 0, 5);
    second->EditModel().SetZ(1);
    const partsengine::CGUIModel secondOnTop = second->GetModel();
    CGUIComponent* holder = Scene().GetComponent(7);
    holder->EditModel().SetZ(-5);
    input.MoveTo(10, 20);
    Step();
    ASSERT_TRUE(second->GetView()->IsOnCursor());
    struct SCase {
        const char* name;
        std::function<void()> change;
        CGUIComponent* top;
    };
    const std::vector<SCase> cases = {
        {"z set", [&] { first->EditModel().SetZ(2); }, first},
        {"z set back", [&] { first->EditModel().SetZ(0); }, second},
        {"hung under a part below", [&] { holder->GetTreeUnit().InsertChild(0, 6); }, first},
        {"hung back", [&] { second->GetTreeUnit().DetachFromParent(); }, second},
        {"z lowered", [&] { second->EditModel().SetZ(-1); }, first},
        {"model assigned", [&] { second->EditModel() = secondOnTop; }, second},
        // On one Z the lower part is on top.
        {"z alike", [&] { second->EditModel().SetZ(0); }, second},
        {"moved lower by a refresh",
         [&] {
             first->SetPos(0, 10);
             Scene().GetStack().RefreshAll(1.0f, 1.0f, false);
         },
         first},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        Step();
        EXPECT_TRUE(c.top->GetView()->IsOnCursor());
        EXPECT_FALSE((c.top == first ? second : first)->GetView()->IsOnCursor());
    }
}

TEST_F(PartsInputFrame, AnOwnedPartReportsItsTopOwnersNumber)
{
    CGUIComponent* owner = Scene().GetComponent(8);
    CGUIComponent* middle = new CGUIComponent(1, nullptr, nullptr, owner);
    CGUIComponent* child = new CGUIComponent(1, nullptr, nullptr, middle);
    EXPECT_EQ(child->EnsurePartsView()->GetInput().GetReportedPartNumber(), 8);
    child->Release();
    middle->Release();
}

} // namespace

namespace {

TEST_F(PartsInputFrame, APartDeletedBetweenFramesLeavesNoWorkerBehind)
{
    CGUIComponent* part = Button(5, 20, 10);
    part->EditModel().swipe = 1;
    part->EditModel().drag = true;
    input.MoveTo(30, 20);
    Step();
    input.Hold(kLeftButton);
    Step();
    input.MoveTo(50, 20);
    Step();
    auto& controller = Scene().GetStack().GetTopController()->GetInputController();
    ASSERT_TRUE(controller.GetSwipeTarget()->IsSwiping());
    // The script deletes the part, then ends the swipe and switches input
    // off and on again, all between two frames.
    ASSERT_TRUE(Scene().GetStack().GetList().DeleteComponent(5));
    Scene().GetStack().ResetCurrentInputTarget();
    Scene().GetStack().DisableInput();
    Scene().GetStack().EnableInput();
    EXPECT_EQ(controller.GetSwipeTarget(), &controller.GetDefaultWorker());
    input.Release(kLeftButton);
    Step();
    Step();
}

} // namespace

namespace {

// The main EX data's start distance of drags and swipes.
class PartsDragStart : public PartsInputFrame, public ::testing::WithParamInterface<std::pair<std::string, int>> {
protected:
    PartsDragStart() : PartsInputFrame(false, GetParam().first) {}
};

TEST_P(PartsDragStart, ADragBeginsOnceTheCursorHasMovedTheStartDistance)
{
    const int distance = GetParam().second;
    CGUIComponent* part = Button(5, 0, 0);
    part->EditModel().drag = true;
    input.MoveTo(0, 0);
    Step();
    input.Hold(kLeftButton);
    Step();
    TakeMessages(-1);
    input.MoveTo(distance - 1, 0);
    Step();
    EXPECT_TRUE(TakeMessages(partsengine::kEventDragBegin).empty()) << distance - 1;
    EXPECT_EQ(part->GetModel().x, 0.0f);
    input.MoveTo(distance / 2, distance - distance / 2);
    Step();
    EXPECT_EQ(TakeMessages(partsengine::kEventDragBegin), (std::vector<std::string>{"5/105 (1,)"})) << distance;
    EXPECT_EQ(part->GetModel().x, float(distance / 2));
    Step();
    EXPECT_EQ(part->GetScreenX(), float(distance / 2)) << "drawn where it was dragged to";
}

INSTANTIATE_TEST_SUITE_P(Distances, PartsDragStart,
                         ::testing::Values(std::make_pair(std::string(""), 10),
                                           std::make_pair(std::string("Ｅ＿スワイプ開始幅 = 0\n"), 10),
                                           std::make_pair(std::string("Ｅ＿スワイプ開始幅 = 25\n"), 25)));

} // namespace

namespace {

TEST_F(PartsInputFrame, AClickStartsThePartsClickSoundOnSoundNumber3)
{
    partstest::CPartsFrameSound sound(frame, {{"click.wav", soundtest::LevelWav(8000, 44100)}});
    ASSERT_TRUE(sound.IsStarted());
    testsupport::CSoundClock& clock = sound.Clock();

    CGUIComponent* part = Button(5, 20, 10);
    part->EditModel().SetSoundName(3, "click");
    ClickAt(30, 20);
    EXPECT_EQ(frame.Engine().GetCurrentControllerState(), 5);
    ASSERT_TRUE(clock.WaitForPlaying(2));
    EXPECT_TRUE(zure::GetSoundSystem()->GetHighLevelList().IsSoundPlaying(3));
    EXPECT_NEAR(soundtest::Peak(clock.Advance(441)), 4000, 8);
}

} // namespace

namespace {

class PartsInputHits : public PartsInputFrame {
protected:
    explicit PartsInputHits(bool text = false) : PartsInputFrame(false, "", text) {}
    // The number the click at the place reports (0: none).
    int ClickedAt(int x, int y)
    {
        ClickAt(x, y);
        return frame.Engine().GetCurrentControllerState();
    }
};

class PartsInputTextHits : public PartsInputHits {
protected:
    PartsInputTextHits() : PartsInputHits(true) {}
};

// A text part is hit over the text it shows: a part at rest keeps its
// place, and its hit rectangle must follow each new text (a list line
// taking another item) and window.
TEST_F(PartsInputTextHits, ARestingTextPartIsHitOverTheTextItShowsNow)
{
    CGUIComponent* part = Scene().GetComponent(6);
    auto* text = static_cast<partsengine::CTextSprite*>(
        part->EnsurePartsView()->EnsureSprite(partsengine::kSpriteText, 1));
    part->EditModel().clickAllowed = true;
    part->SetPos(10, 10);
    text->SetText("ab");
    const int shortWidth = text->GetWidth();
    text->SetText("abcdefgh");
    const int longWidth = text->GetWidth();
    ASSERT_GT(longWidth, shortWidth + 4);
    const int between = 10 + (shortWidth + longWidth) / 2;
    const int y = 10 + text->GetHeight() / 2;

    EXPECT_EQ(ClickedAt(between, y), 6);
    text->SetText("ab");
    EXPECT_EQ(ClickedAt(between, y), 0) << "the short text's rectangle";
    text->SetText("abcdefgh");
    EXPECT_EQ(ClickedAt(between, y), 6);
    ASSERT_TRUE(text->SetSurfaceArea(0, 0, shortWidth, 100));
    EXPECT_EQ(ClickedAt(between, y), 0) << "cut to the window";
    ASSERT_TRUE(text->SetSurfaceArea(0, 0, 0, 0));
    EXPECT_EQ(ClickedAt(between, y), 6);

    // Texts exchanged with another line's.
    CGUIComponent* other = Scene().GetComponent(7);
    auto* otherText = static_cast<partsengine::CTextSprite*>(
        other->EnsurePartsView()->EnsureSprite(partsengine::kSpriteText, 1));
    other->SetPos(10, 200);
    otherText->SetText("ab");
    Step();
    text->SwapText(*otherText);
    EXPECT_EQ(ClickedAt(between, y), 0) << "the short text taken from the other line";
    text->SwapText(*otherText);
    EXPECT_EQ(ClickedAt(between, y), 6);
}

TEST_F(PartsInputHits, WhatTheViewsHitTestTakesDecidesTheClickedPart)
{
    // Alpha-tested pixels: the transparent half lets the click through.
    CGUIComponent* alpha = Button(1, 0, 0);
    ASSERT_TRUE(alpha->GetPartsView()->SetCG("half", 0, 1));
    alpha->EditModel().pixelHitTest = true;
    EXPECT_EQ(ClickedAt(5, 5), 0);
    EXPECT_EQ(ClickedAt(30, 5), 1);
    alpha->EditModel().pixelHitTest = false;
    EXPECT_EQ(ClickedAt(5, 5), 1) << "without the alpha test the whole picture takes it";

    // A clip area: outside it the part is not there.
    CGUIComponent* clipped = Button(2, 50, 0);
    clipped->SetClipArea(0, 0, 10, 30); // from the part's place
    Step();
    EXPECT_EQ(ClickedAt(55, 5), 2);
    EXPECT_EQ(ClickedAt(75, 5), 0);

    // An alpha clipper: only where the clipper's picture is opaque. The
    // clipper itself lets the cursor through.
    CGUIComponent* clipper = Button(3, 0, 40);
    ASSERT_TRUE(clipper->GetPartsView()->SetCG("half", 0, 1));
    clipper->EditModel().clickAllowed = false;
    clipper->EditModel().onCursorTransparent = true;
    CGUIComponent* masked = Button(4, 0, 40);
    masked->EditModel().SetZ(1);
    masked->EditModel().alphaClipperPart = 3;
    Step();
    EXPECT_EQ(ClickedAt(30, 50), 4);
    EXPECT_EQ(ClickedAt(5, 50), 0);

    // A turned part is hit where it is drawn, not where it would lie
    // unturned.
    // unturned: a quarter turn about its place (60, 50) puts it over x 30
    // to 60, y 50 to 90.
    CGUIComponent* turned = Button(5, 60, 50);
    turned->EditModel().rotationZ = 90.0f;
    Step();
    EXPECT_EQ(ClickedAt(90, 60), 0);
    EXPECT_EQ(ClickedAt(45, 80), 5);
}

} // namespace

namespace {

// The window's scale factor: the view is the base layout times the factor,
// the layer roots scale the parts by it, and the input engine reports the
// cursor in the view's pixels.
class PartsInputScale : public PartsInputFrame, public ::testing::WithParamInterface<float> {
protected:
    PartsInputScale() : PartsInputFrame(true) {}
    void SetUp() override
    {
        frame.MainSystem().windowScale = GetParam();
        PartsInputFrame::SetUp();
    }
    // A point of the layout in the view's pixels.
    int ToView(float value) const { return int(value * GetParam()); }
};

TEST_P(PartsInputScale, AClickHitsThePartWhereItIsDrawnAndReportsLayoutPixels)
{
    const float scale = GetParam();
    // 40 x 30 at (20, 10) of the layout.
    CGUIComponent* part = Button(5, 20, 10);
    part->EditModel().drag = true;
    const int x = ToView(40);
    const int y = ToView(25);
    input.MoveTo(x, y);
    Step();
    input.Hold(kLeftButton);
    Step();
    testsupport::CTestSurface pixels(128, 96);
    ASSERT_TRUE(frame.Draw(pixels));
    testsupport::WritePng(testsupport::FrameFolder() + "/PartsInputScale" + std::to_string(int(scale * 10)) + ".png",
                          pixels.Pixel(0, 0), 128, 96, pixels.GetPitch());
    const std::uint8_t* under = pixels.Pixel(x, y);
    EXPECT_EQ((std::vector<int>{under[0], under[1], under[2]}), (std::vector<int>{255, 0, 0}))
        << "the pressed picture is drawn under the cursor";
    const std::uint8_t* outside = pixels.Pixel(ToView(62), ToView(25));
    EXPECT_EQ((std::vector<int>{outside[0], outside[1], outside[2]}), (std::vector<int>{0, 0, 0}));
    TakeMessages(-1);
    input.Release(kLeftButton);
    Step();
    const std::string at = "(" + std::to_string(int(float(x) / scale)) + "," + std::to_string(int(float(y) / scale));
    EXPECT_EQ(TakeMessages(partsengine::kEventMouseClick),
              (std::vector<std::string>{"0/-1 " + at + ",1,)", "5/105 " + at + ",1,)"}));
    EXPECT_EQ(frame.Engine().GetCurrentControllerState(), 5);

    // A drag moves the part with the cursor: 20 view pixels to the right
    // are 20 / scale of the layout.
    input.MoveTo(x, y);
    Step();
    input.Hold(kLeftButton);
    Step();
    input.MoveTo(x + 20, y);
    Step();
    EXPECT_EQ(part->GetModel().x, 20.0f + 20.0f / scale);
    input.Release(kLeftButton);
    Step();
}

INSTANTIATE_TEST_SUITE_P(Scales, PartsInputScale, ::testing::Values(0.5f, 2.0f));

} // namespace
