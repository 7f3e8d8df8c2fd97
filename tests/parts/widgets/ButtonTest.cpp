// The button on screen: its plain, CG and disabled looks drawn on the GL
// device against a composition on the CPU, the cursor and click events it
// reports to the script, and the frame's Created and rebuild rules.
#include "tests/parts/widgets/ButtonFixture.h"

#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"

namespace {

using namespace buttontest;
using namespace plainreference;

constexpr int kX = 20;
constexpr int kY = 30;

// The left of a centred text in a picture of the width, as the rule places
// it: (width - text width - 6) / 2 + 3.
int CentreX(const std::string& text, const textsurface::CTextSurfaceProperty& font, int width)
{
    int textWidth = 0;
    for (char c : text) {
        int advance = 0;
        EXPECT_TRUE(MeasureText(font, std::string(1, c), advance));
        textWidth += advance;
    }
    return (width - textWidth - 6) / 2 + 3;
}

int Count(const std::vector<std::string>& messages, const std::string& name)
{
    return int(std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& m) { return m.find(" " + name + "(") != std::string::npos; }));
}

class ButtonPixels : public CButtonFrame {
protected:
    ButtonPixels() : CButtonFrame(true) {}

    // Draws the frame, keeps it as a PNG and counts the pixels of the
    // button's place that differ from the expected picture.
    int Differing(const std::string& name, const std::vector<std::uint8_t>& expected, int width, int height)
    {
        testsupport::CTestSurface shot(kWidth, kHeight);
        EXPECT_TRUE(frame.Draw(shot, 0xFF000000));
        SaveFramePng(shot, name);
        const std::uint8_t* outside = shot.GetPixelAddress(kX - 2, kY - 2);
        EXPECT_EQ((std::vector<int>{outside[0], outside[1], outside[2]}), (std::vector<int>{0, 0, 0})) << name;
        return CountDiffering(shot, kX, kY, expected, width, height);
    }
    // The plain look of the body with the text at the centre (moved by the
    // shift).
    std::vector<std::uint8_t> PlainButton(EBody body, const std::string& text, int shift)
    {
        const textsurface::CTextSurfaceProperty font = View(button).GetModel().GetTextProperty();
        return WithText(Look(body, EFigure::kNone, 200, 30, {200, 200, 200}).pixels, 200, 30, text, font,
                        CentreX(text, font, 200) + shift, 7 + shift);
    }

    CGUIComponent* button = nullptr;
};

TEST_F(ButtonPixels, ANewButtonShowsItsThreeLooksAndQueuesItsClick)
{
    button = MakeButton(10, kX, kY, "OK");
    Step();
    EXPECT_EQ(TakeMessages(10), std::vector<std::string>{"10/77 Created()"});
    int width = 0, height = 0;
    View(button).GetSize(width, height, 3);
    EXPECT_EQ((std::vector<int>{width, height}), (std::vector<int>{200, 30}));
    EXPECT_EQ(View(button).GetModel().GetTextProperty().color, (SColor{0, 0, 0, 255})) << "black text";
    EXPECT_EQ(Differing("button-normal", PlainButton(EBody::kNormal, "OK", 0), 200, 30), 0);

    // The cursor on it: state 2; pressed: state 3 with the text a pixel
    // right and down.
    input.MoveTo(60, 45);
    Step();
    EXPECT_EQ(Differing("button-on-cursor", PlainButton(EBody::kOnCursor, "OK", 0), 200, 30), 0);
    input.Hold(kLeft);
    Step();
    EXPECT_EQ(Differing("button-pressed", PlainButton(EBody::kPressed, "OK", 1), 200, 30), 0);
    TakeMessages();

    // The release queues the button's click with its user value; the layer
    // records no last clicked part for it.
    input.Release(kLeft);
    Step();
    const std::vector<std::string> messages = TakeMessages(10);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "10/77 MouseClick(60,45,1)"), messages.end());
    EXPECT_EQ(frame.Engine().GetCurrentControllerState(), 0);
    EXPECT_EQ(Differing("button-released", PlainButton(EBody::kOnCursor, "OK", 0), 200, 30), 0);
}

TEST_F(ButtonPixels, ADisabledButtonShowsTheDisabledLookInEveryStateAndDropsClicks)
{
    button = MakeButton(10, kX, kY, "OK");
    View(button).GetModel().SetEnabled(false);
    Step();
    const std::vector<std::uint8_t> disabled = PlainButton(EBody::kDisabled, "OK", 0);
    EXPECT_EQ(Differing("button-disabled", disabled, 200, 30), 0);
    input.MoveTo(60, 45);
    Step();
    EXPECT_EQ(Differing("button-disabled-on-cursor", disabled, 200, 30), 0);
    input.Hold(kLeft);
    Step();
    EXPECT_EQ(Differing("button-disabled-pressed", disabled, 200, 30), 0) << "no shift either";
    input.Release(kLeft);
    Step();
    input.MoveTo(230, 90);
    Step();
    const std::vector<std::string> messages = TakeMessages(10);
    EXPECT_EQ(Count(messages, "MouseEnter"), 1);
    EXPECT_GE(Count(messages, "MouseOnCursor"), 3);
    EXPECT_EQ(Count(messages, "MouseLeave"), 1);
    EXPECT_EQ(Count(messages, "MouseClick"), 0) << "the click is dropped";
}

TEST_F(ButtonPixels, OnlyTheNormalCGShowsWithItsTextAndTheOtherStatesArePlain)
{
    button = MakeButton(10, kX, kY, "OK");
    View(button).GetModel().SetCGName("N");
    Step();
    const textsurface::CTextSurfaceProperty font = View(button).GetModel().GetTextProperty();
    // The CG's size places the text: (120 - w - 6) / 2 + 3, (40 - 16 - 6) / 2 + 3.
    const std::vector<std::uint8_t> cg =
        WithText(Solid(120, 40, 30, 90, 160), 120, 40, "OK", font, CentreX("OK", font, 120), 12);
    EXPECT_EQ(Differing("button-cg-normal", cg, 120, 40), 0);
    int width = 0, height = 0;
    View(button).GetSize(width, height, 1);
    EXPECT_EQ((std::vector<int>{width, height}), (std::vector<int>{120, 40})) << "the size follows the CG shown";
    input.MoveTo(60, 45);
    Step();
    EXPECT_EQ(Differing("button-cg-on-cursor", PlainButton(EBody::kOnCursor, "OK", 0), 200, 30), 0);
    input.Hold(kLeft);
    Step();
    EXPECT_EQ(Differing("button-cg-pressed", PlainButton(EBody::kPressed, "OK", 1), 200, 30), 0);

    // A pressed CG keeps its text where the normal one has it.
    input.Release(kLeft);
    View(button).GetModel().SetCGName("M");
    Step();
    input.Hold(kLeft);
    Step();
    const std::vector<std::uint8_t> down =
        WithText(Solid(90, 36, 40, 160, 40), 90, 36, "OK", font, CentreX("OK", font, 90), 10);
    EXPECT_EQ(Differing("button-cg-down", down, 90, 36), 0);
}

TEST_F(ButtonPixels, TheCursorEventsRunOnAcrossFramesAndAClickReachesTheScriptOnce)
{
    button = MakeButton(10, kX, kY, "");
    Step();
    TakeMessages();
    input.MoveTo(60, 45);
    Step();
    Step();
    Step();
    input.MoveTo(230, 90);
    Step();
    Step();
    std::vector<std::string> messages;
    for (const std::string& message : TakeMessages(10)) {
        if (message.find("MouseMove") == std::string::npos)
            messages.push_back(message);
    }
    ASSERT_EQ(messages.size(), 5u) << ::testing::PrintToString(messages);
    // The time on the button grows with each frame.
    EXPECT_EQ(messages[0], "10/77 MouseOnCursor(60,45,0)");
    EXPECT_EQ(messages[1], "10/77 MouseEnter(60,45)") << "the enter reaches the script after the frame's others";
    EXPECT_EQ(messages[2], "10/77 MouseOnCursor(60,45,16)");
    EXPECT_EQ(messages[3], "10/77 MouseOnCursor(60,45,32)");
    EXPECT_EQ(messages[4], "10/77 MouseLeave(230,90)");
}

TEST_F(ButtonPixels, ASetterGivenTheStoredValueRebuildsNothing)
{
    button = MakeButton(10, kX, kY, "OK");
    Step();
    partsengine::CGUIPartsView* child = View(button).GetMainChild()->GetPartsView();
    ASSERT_NE(child, nullptr);
    ISurface* built = child->GetPictureSurface();
    ASSERT_NE(built, nullptr);
    built->AddRef();
    partsengine::CGUIButtonModel& model = View(button).GetModel();
    model.SetText("OK");
    model.SetSize(200, 30);
    model.SetButtonColor(200, 200, 200);
    model.SetCGName("");
    model.SetEnabled(true);
    EXPECT_FALSE(model.IsChanged());
    Step();
    EXPECT_EQ(child->GetPictureSurface(), built) << "no construction ran";
    model.SetText("OK!");
    EXPECT_TRUE(model.IsChanged());
    Step();
    EXPECT_NE(child->GetPictureSurface(), built);
    built->Release();
}

class ButtonChild : public CButtonFrame {};

TEST_F(ButtonChild, TheChildTakesTheButtonsSoundNamesAtEveryShownFrame)
{
    CGUIComponent* button = MakeButton(10, kX, kY, "OK");
    button->EditModel().SetSoundName(2, "hover");
    button->EditModel().SetSoundName(3, "press");
    Step();
    CGUIComponent* child = View(button).GetMainChild();
    const auto names = [child] {
        const partsengine::CGUIModel& model = child->GetModel();
        return std::vector<std::string>{model.GetSoundNames()[2], model.GetSoundNames()[3]};
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"hover", "press"}));
    Step();
    EXPECT_EQ(names(), (std::vector<std::string>{"hover", "press"})) << "a frame without changes";

    // A change on either side reaches the child at the next frame.
    button->EditModel().SetSoundName(3, "click");
    Step();
    EXPECT_EQ(names(), (std::vector<std::string>{"hover", "click"}));
    child->EditModel().SetSoundName(2, "other");
    Step();
    EXPECT_EQ(names(), (std::vector<std::string>{"hover", "click"}));

    // Hidden, the button leaves the child as it is until it shows again.
    button->EditModel().shown = false;
    button->EditModel().SetSoundName(2, "later");
    Step();
    EXPECT_EQ(names(), (std::vector<std::string>{"hover", "click"}));
    button->EditModel().shown = true;
    Step();
    EXPECT_EQ(names(), (std::vector<std::string>{"later", "click"}));
}

} // namespace
