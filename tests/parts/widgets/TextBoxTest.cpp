// The one-line text box: focus by a click, the caret's blink and place,
// typed and composed text from the input method, keys, Changed and Fixed,
// sideways scrolling, the selection drawn, sizes, read-only boxes, the
// input state, and its records.
#include "tests/parts/widgets/EXNode.h"
#include "tests/parts/widgets/PartsStateReload.h"
#include "tests/parts/widgets/TextBoxFixture.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIPartsView.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/textbox/GUITextBoxView.h"
#include "parts/widgets/textedit/TextEditKeys.h"
#include "platform/Clipboard.h"
#include "platform/TextCodec.h"

namespace {

using namespace textboxtest;
using partsengine::CGUITextBoxModel;
using partsengine::CGUITextBoxView;

CGUITextBoxView& Box(CGUIComponent* part)
{
    return *static_cast<CGUITextBoxView*>(part->GetView());
}

class TextBoxFrame : public CTextBoxFrame {
protected:
    explicit TextBoxFrame(bool gl = false) : CTextBoxFrame(gl) {}

    // A 200 x 30 box of part 10 at (10, 10), focused by a click.
    CGUIComponent* MakeBox(bool focus = true)
    {
        CGUIComponent* part = Scene().GetComponent(10);
        part->SetType(CGUITextBoxView::kKind, 1);
        part->SetPos(10, 10);
        part->EditModel().userValue = 77;
        Step();
        if (focus)
            Click(20, 25);
        TakeMessages();
        return part;
    }
};

TEST_F(TextBoxFrame, AClickFocusesItTheCaretBlinksAndTypedTextLandsAtTheCaret)
{
    CGUIComponent* part = MakeBox();
    CGUITextBoxView& box = Box(part);
    ASSERT_TRUE(box.IsFocused());
    EXPECT_TRUE(inputString.IsIMEOpen()) << "the input state opens the input method";

    // 500 ms on, 500 ms off from the focus.
    Step(100);
    EXPECT_TRUE(box.GetCaret()->GetModel().shown);
    const int sinceFocus = box.GetCaretTimer();
    Step(500 - sinceFocus);
    EXPECT_FALSE(box.GetCaret()->GetModel().shown) << box.GetCaretTimer();
    Step(499);
    EXPECT_FALSE(box.GetCaret()->GetModel().shown);
    Step(1);
    EXPECT_TRUE(box.GetCaret()->GetModel().shown);

    Type("abc");
    EXPECT_EQ(box.GetModel().GetText(), "abc");
    EXPECT_EQ(TextEvents(), std::vector<std::string>{"Changed()"});
    Key(kLeftKey);
    Type(kNihongo);
    EXPECT_EQ(box.GetModel().GetText(), "ab" + kNihongo + "c");
    EXPECT_EQ(box.GetCaretIndex(), 5);
    EXPECT_EQ(TextEvents(), std::vector<std::string>{"Changed()"});

    // The composition holds the keys back; its commit lands in one step.
    inputString.SetComposing(true);
    Key(kLeftKey);
    Key(kBackspace);
    EXPECT_EQ(box.GetModel().GetText(), "ab" + kNihongo + "c");
    EXPECT_EQ(box.GetCaretIndex(), 5);
    inputString.SetComposing(false);
    Type("\x82\xa0\x82\xa2"); // "あい"
    EXPECT_EQ(box.GetModel().GetText(), "ab" + kNihongo + "\x82\xa0\x82\xa2" + "c");
    EXPECT_EQ(TextEvents(), std::vector<std::string>{"Changed()"});

    // Line feeds typed into one line are dropped.
    Type("x\ny");
    EXPECT_EQ(box.GetModel().GetText(), "ab" + kNihongo + "\x82\xa0\x82\xa2" + "xyc");
}

TEST_F(TextBoxFrame, EnterAndTheLossOfFocusFixTheInput)
{
    CGUIComponent* part = MakeBox();
    // Typing and Enter in one frame: Changed now, Fixed in the update
    // after the release.
    inputString.AppendText("a");
    input.Hold(kEnter);
    Step();
    EXPECT_EQ(TextEvents(), std::vector<std::string>{"Changed()"});
    input.Release(kEnter);
    Step();
    EXPECT_EQ(TextEvents(), std::vector<std::string>{"Fixed()"}) << "the update after the release";
    Step();
    EXPECT_EQ(TextEvents(), std::vector<std::string>{});

    // Losing the focus fixes too, with nothing changed, and closes the
    // input method.
    Click(230, 90);
    EXPECT_FALSE(Box(part).IsFocused());
    EXPECT_EQ(TextEvents(), std::vector<std::string>{"Fixed()"});
    EXPECT_FALSE(inputString.IsIMEOpen());
    Type("zz");
    EXPECT_EQ(Box(part).GetModel().GetText(), "a") << "no text without the focus";
}

TEST_F(TextBoxFrame, KeysMoveSelectEditAndUseTheClipboard)
{
    CGUIComponent* part = MakeBox();
    CGUITextBoxView& box = Box(part);
    Type("abc" + kNihongo);
    Key(kHome);
    EXPECT_EQ(box.GetCaretIndex(), 0);
    Key(kEnd);
    EXPECT_EQ(box.GetCaretIndex(), 6);

    // Shift+Left selects one character and keeps it after Shift goes up.
    input.Hold(kShift);
    Step();
    Key(kLeftKey);
    input.Release(kShift);
    Step();
    EXPECT_EQ(box.GetAnchor(), 6);
    EXPECT_EQ(box.GetCaretIndex(), 5);
    Chord(kCtrl, 'C');
    EXPECT_EQ(platform::GetClipboardText(), "\x8c\xea");
    Chord(kCtrl, 'X');
    EXPECT_EQ(box.GetModel().GetText(), "abc\x93\xfa\x96\x7b");
    Key(kHome);
    Chord(kCtrl, 'V');
    EXPECT_EQ(box.GetModel().GetText(), "\x8c\xea" "abc\x93\xfa\x96\x7b");
    // Releasing Shift with nothing selected drops the anchor.
    input.Hold(kShift);
    Step();
    input.Release(kShift);
    Step();
    EXPECT_EQ(box.GetAnchor(), -1);
    Chord(kCtrl, 'A');
    Key(kBackspace);
    EXPECT_EQ(box.GetModel().GetText(), "");
}

TEST_F(TextBoxFrame, ReadOnlyDiscardsTypingAndTheInputStateClosesTheInputMethod)
{
    CGUIComponent* part = MakeBox(false);
    CGUITextBoxView& box = Box(part);
    box.GetModel().SetText("abc");
    box.GetModel().SetReadOnly(true);
    Click(20, 25);
    Type("xyz");
    EXPECT_EQ(box.GetModel().GetText(), "abc");
    EXPECT_STREQ(inputString.GetText(), "") << "discarded, not queued";
    Chord(kCtrl, 'A');
    Chord(kCtrl, 'C');
    EXPECT_EQ(platform::GetClipboardText(), "abc");
    platform::SetClipboardText("q");
    Chord(kCtrl, 'V');
    Chord(kCtrl, 'X');
    Key(kBackspace);
    EXPECT_EQ(box.GetModel().GetText(), "abc");

    // Input state false: the input method closes on focus, typed letters
    // still arrive.
    box.GetModel().SetReadOnly(false);
    Click(230, 90);
    box.SetInputState(false);
    EXPECT_FALSE(inputString.IsIMEOpen());
    Click(20, 25);
    EXPECT_FALSE(inputString.IsIMEOpen());
    Key(kEnd);
    Type("d");
    EXPECT_EQ(box.GetModel().GetText(), "abcd");
    box.SetInputState(true);
    EXPECT_TRUE(inputString.IsIMEOpen()) << "opened at once";
}

TEST_F(TextBoxFrame, ALongTextScrollsKeepingTheCaretInsideAndAClickPlacesIt)
{
    CGUIComponent* part = MakeBox();
    CGUITextBoxView& box = Box(part);
    const auto font = box.GetDisplayProperty();
    EXPECT_EQ(font.size, 24) << "200 x 30 draws at 24";
    const std::string text(40, 'W');
    Type(text);
    // The caret follows in the next update: the text is taken after it
    // was placed.
    Step();
    const int caretX = partsengine::CTextEditCore::MeasureWidth(font, text, 0, true);
    ASSERT_GT(caretX, 194);
    EXPECT_EQ(box.GetScrollOffset(), 193 - caretX) << "the caret at the right edge of the area";
    EXPECT_EQ(int(box.GetCaret()->GetModel().x), 3 + 193);
    auto* sprite = static_cast<partsengine::CTextSprite*>(
        box.GetTextPart()->EnsurePartsView()->EnsureSprite(partsengine::kSpriteText, 1));
    EXPECT_EQ(sprite->GetSurfaceArea().pos.x, caretX - 193);
    Key(kHome);
    EXPECT_EQ(box.GetScrollOffset(), 0) << "the text starts at the left edge again";

    // With the text scrolled, Left keeps the caret 3 pixels inside.
    Key(kEnd);
    const int w = partsengine::CTextEditCore::MeasureWidth(font, "W", 0, true);
    for (int i = 0; i < 10; ++i)
        Key(kLeftKey);
    const int caret = partsengine::CTextEditCore::MeasureWidth(font, std::string(30, 'W'), 0, false);
    EXPECT_GE(box.GetScrollOffset() + caret, 0);
    EXPECT_LE(box.GetScrollOffset() + caret, 194);
    (void)w;

    // A click at the box's x puts the caret by the quarter-cell rule.
    Key(kHome);
    Click(10 + 3 + w + 1, 25);
    EXPECT_EQ(box.GetCaretIndex(), 1);
    Click(10 + 3 + 1, 25);
    EXPECT_EQ(box.GetCaretIndex(), 0);
}

TEST(TextBoxModel, TheRecordAndTheEXTextReadBack)
{
    CGUITextBoxModel model;
    model.SetSize(300, 41);
    model.SetText("abc");
    model.SetReadOnly(true);
    model.SetCGName("box");
    model.SetCharSpacing(2);
    model.SetMaxChars(10);
    model.SetSelectionColor(1, 2, 3);
    model.SetInputState(false);
    fileimage::CFileImageMaker maker;
    model.Save(maker);
    const std::vector<std::uint8_t> bytes = maker.GetImage();

    CGUITextBoxModel loaded;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(loaded.Load(40, reader));
    fileimage::CFileImageMaker again;
    loaded.Save(again);
    EXPECT_EQ(again.GetImage(), bytes);
    // Version 4 has no input state byte: it keeps its default.
    CGUITextBoxModel old;
    fileimage::CFileImageAnalyser oldReader(bytes.data(), bytes.data() + bytes.size() - 1);
    ASSERT_TRUE(old.Load(4, oldReader));
    EXPECT_TRUE(old.GetInputState());
    for (std::size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
        CGUITextBoxModel damaged;
        fileimage::CFileImageAnalyser short_(bytes.data(), bytes.data() + cut);
        EXPECT_FALSE(damaged.Load(40, short_)) << cut;
    }

    std::string ex;
    model.WriteEX("*\t", ex);
    CGUITextBoxModel read;
    widgettest::CEXNode node(ex);
    read.ReadEX(node.Node());
    std::string exAgain;
    read.WriteEX("*\t", exAgain);
    EXPECT_EQ(exAgain, ex);

    // No font size: the height less 6; drawn at even(35) = 36.
    CGUITextBoxModel sized;
    widgettest::CEXNode sizeOnly("*\t\x83\x54\x83\x43\x83\x59 = [300, 41]\r\n");
    sized.ReadEX(sizeOnly.Node());
    EXPECT_EQ(sized.GetTextProperty().size, 35);
    EXPECT_TRUE(sized.GetInputState()) << "a missing input state is 1";
}

} // namespace

namespace {

class TextBoxPixels : public TextBoxFrame {
protected:
    TextBoxPixels() : TextBoxFrame(true) {}
};

TEST_F(TextBoxPixels, TheSelectionIsDrawnInItsColourAndTheCaretInTheInk)
{
    CGUIComponent* part = MakeBox();
    CGUITextBoxView& box = Box(part);
    box.GetModel().SetSelectionColor(250, 120, 0);
    Type("abc");
    input.Hold(kShift);
    Step();
    input.Hold(kLeftKey);
    Step();
    const std::vector<std::uint8_t> pixels = buttontest::DrawFrame(frame, "textbox-selection");
    input.Release(kLeftKey);
    input.Release(kShift);
    Step();
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = &pixels[(std::size_t(y) * buttontest::kWidth + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const auto font = box.GetDisplayProperty();
    const int ab = partsengine::CTextEditCore::MeasureWidth(font, "ab", 0, false);
    const int c = partsengine::CTextEditCore::MeasureWidth(font, "c", 0, false);
    ASSERT_GT(c, 4);
    // White box, grey frame, the selected "c" on orange, the caret black.
    EXPECT_EQ(at(100, 25), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(at(10, 25), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(at(10 + 3 + ab + c / 2, 14), (std::vector<int>{250, 120, 0}));
    EXPECT_EQ(at(10 + 3 + ab - 1, 14), (std::vector<int>{255, 255, 255})) << "b is not selected";
    EXPECT_EQ(at(10 + 3 + ab, 20), (std::vector<int>{0, 0, 0})) << "the caret stands in front of c";
}

} // namespace
