// The multi-line text box: its text area and bars, line moves by byte
// column, Enter within the limit, the clipboard's line ends, the wheel, a
// click on a bar, the input method's point, and its records.
#include "tests/parts/widgets/EXNode.h"
#include "tests/parts/widgets/TextBoxFixture.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/widgets/multitextbox/GUIMultiTextBoxView.h"
#include "parts/widgets/scrollbar/GUIScrollbarModel.h"
#include "platform/Clipboard.h"

namespace {

using namespace textboxtest;
using partsengine::CGUIMultiTextBoxModel;
using partsengine::CGUIMultiTextBoxView;

CGUIMultiTextBoxView& Box(CGUIComponent* part)
{
    return *static_cast<CGUIMultiTextBoxView*>(part->GetView());
}

testsupport::CPartsFrameFixture::SOptions MultiOptions(bool gl)
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = 300;
    options.height = 300;
    options.gl = gl;
    options.text = true;
    options.widgets = true;
    return options;
}

class MultiTextBoxFrame : public CTextBoxFrame {
protected:
    explicit MultiTextBoxFrame(bool gl = false) : CTextBoxFrame(MultiOptions(gl)) {}

    // A default box of part 10 at (20, 20) with the text, focused by a
    // click on its first line's start.
    CGUIComponent* MakeBox(const std::string& text)
    {
        CGUIComponent* part = Scene().GetComponent(10);
        part->SetType(CGUIMultiTextBoxView::kKind, 1);
        part->SetPos(20, 20);
        Box(part).GetModel().SetText(text);
        Step();
        Click(24, 25);
        TakeMessages();
        return part;
    }
    // The caret as the bytes before it.
    std::string Before(CGUIComponent* part) { return Box(part).GetBeforeCaret(); }
};

TEST_F(MultiTextBoxFrame, ADefaultBoxHasA234SquareAreaAndBarsOf16)
{
    CGUIComponent* part = MakeBox("");
    CGUIMultiTextBoxView& box = Box(part);
    EXPECT_EQ(box.GetCellHeight(), 16);
    EXPECT_EQ(box.GetTextAreaWidth(), 234);
    EXPECT_EQ(box.GetTextAreaHeight(), 234);
    EXPECT_EQ(box.VerticalBarModel()->width, 16);
    EXPECT_EQ(box.VerticalBarModel()->length, 240);
    EXPECT_EQ(box.VerticalBarModel()->visible, 234);
    EXPECT_TRUE(box.IsFocused());

    // The vertical bar hidden: the area gains its width.
    box.GetModel().SetVerticalBarShown(false);
    Step();
    Step();
    EXPECT_EQ(box.GetTextAreaWidth(), 250);
}

TEST_F(MultiTextBoxFrame, UpAndDownKeepTheByteColumnWithoutSplittingACharacter)
{
    // "abcdef" / "日本語x" / "ab": columns in bytes.
    CGUIComponent* part = MakeBox("abcdef\n" + kNihongo + "x\nab");
    Key(kRightKey);
    Key(kRightKey);
    Key(kRightKey);
    Key(kDown);
    EXPECT_EQ(Before(part), "abcdef\n\x93\xfa\x96\x7b") << "byte 3 of the line would split the second character";
    Key(kDown);
    EXPECT_EQ(Before(part), "abcdef\n" + kNihongo + "x\nab") << "the end of the shorter line";
    Key(kUp);
    EXPECT_EQ(Before(part), "abcdef\n\x93\xfa") << "byte column 2";
    Key(kEnd);
    Key(kUp);
    EXPECT_EQ(Before(part), "abcdef") << "from the end of a longer column: the line's end";
    Key(kHome);
    EXPECT_EQ(Before(part), "");
    Key(kHome);
    EXPECT_EQ(Before(part), "") << "Home on a line start does nothing";
    Key(kDown);
    Key(kDown);
    Chord(kCtrl, kHome);
    EXPECT_EQ(Before(part), "") << "Ctrl+Home goes to the text's start";
    Chord(kCtrl, kEnd);
    EXPECT_EQ(Box(part).GetAfterCaret(), "");
}

TEST_F(MultiTextBoxFrame, EnterInsertsALineFeedOnlyWithRoomAndTheClipboardKeepsCRLF)
{
    CGUIComponent* part = MakeBox("ab");
    CGUIMultiTextBoxView& box = Box(part);
    box.GetModel().SetMaxChars(3);
    Key(kRightKey);
    Key(kEnter);
    EXPECT_EQ(box.GetModel().GetText(), "a\nb");
    Key(kEnter);
    EXPECT_EQ(box.GetModel().GetText(), "a\nb") << "the line feed counts as a character";
    box.GetModel().SetMaxChars(100);
    box.GetModel().SetReadOnly(true);
    Step();
    Key(kEnter);
    EXPECT_EQ(box.GetModel().GetText(), "a\nb") << "read only";
    box.GetModel().SetReadOnly(false);
    Step();

    platform::SetClipboardText("x\r\ny\r\n");
    Chord(kCtrl, 'A');
    Chord(kCtrl, 'V');
    EXPECT_EQ(box.GetModel().GetText(), "x\ny\n");
    Chord(kCtrl, 'A');
    Chord(kCtrl, 'C');
    EXPECT_EQ(platform::GetClipboardText(), "x\r\ny\r\n");
    // Typed line feeds stay.
    Type("1\n2");
    EXPECT_EQ(box.GetModel().GetText(), "1\n2");
}

TEST_F(MultiTextBoxFrame, TheWheelScrollsThreeCellsANotchAndABarClickMovesNoCaret)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\n";
    CGUIComponent* part = MakeBox(text);
    CGUIMultiTextBoxView& box = Box(part);
    Step();
    const int range = box.VerticalBarModel()->GetRange();
    ASSERT_GT(range, 96);
    input.MoveTo(100, 100);
    input.wheelBackward = 2;
    Step();
    input.wheelBackward = 0;
    Step();
    EXPECT_EQ(box.VerticalBarModel()->GetScrollPosition(), 96) << "2 notches of 3 cells of 16";
    EXPECT_EQ(box.GetModel().GetVerticalScroll(), 96);
    input.wheelBackward = 100;
    Step();
    input.wheelBackward = 0;
    Step();
    EXPECT_EQ(box.VerticalBarModel()->GetScrollPosition(), range) << "stops at the end";

    // The bar's arrow: the caret and the selection stay.
    const std::string before = Before(part);
    Click(20 + 256 - 8, 20 + 240 - 8);
    EXPECT_EQ(Before(part), before);
    EXPECT_EQ(box.GetAnchor(), -1);
    // A click in the text moves it: the first visible line's start.
    Click(24, 25);
    EXPECT_NE(Before(part), before);
}

TEST_F(MultiTextBoxFrame, TheCompositionPointStaysInTheTextArea)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "row\n";
    MakeBox(text);
    EXPECT_EQ(inputString.positionX, 20 + 3);
    EXPECT_EQ(inputString.positionY, 20 + 3) << "at the caret, in view pixels";
    // The caret at the end, then the view scrolled back to the top: the
    // caret lies far below the area, the point at the area's bottom.
    Chord(kCtrl, kEnd);
    input.MoveTo(100, 100);
    input.wheelForward = 100;
    Step();
    input.wheelForward = 0;
    Step();
    EXPECT_EQ(inputString.positionX, 20 + 3);
    EXPECT_EQ(inputString.positionY, 20 + 234);
}

TEST(MultiTextBoxModel, RecordsOfVersions8And12AndTheEXText)
{
    CGUIMultiTextBoxModel model;
    model.SetText("a\nb");
    model.SetInsets(1, 2, 3, 4);
    model.SetVerticalBarShown(false);
    model.SetCGName("M");
    model.SetLineSpacing(5);
    model.StoreScrollPositions(7, 8);
    fileimage::CFileImageMaker maker;
    model.Save(maker);
    const std::vector<std::uint8_t>& bytes = maker.GetImage();
    CGUIMultiTextBoxModel loaded;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(loaded.Load(40, reader));
    fileimage::CFileImageMaker again;
    loaded.Save(again);
    EXPECT_EQ(again.GetImage(), bytes);
    EXPECT_EQ(loaded.GetBackgroundCGName(), "M\x81\x5e\x94\x77\x8c\x69");
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        CGUIMultiTextBoxModel damaged;
        fileimage::CFileImageAnalyser short_(bytes.data(), bytes.data() + cut);
        EXPECT_FALSE(damaged.Load(40, short_)) << cut;
    }

    // Version 12 has no shown flags, version 8 no insets either.
    std::vector<std::uint8_t> v12 = bytes;
    const std::size_t flags = bytes.size() - 24 - 2 - 2; // CG name "M" and its NUL
    v12.erase(v12.begin() + std::ptrdiff_t(flags), v12.begin() + std::ptrdiff_t(flags) + 2);
    CGUIMultiTextBoxModel old;
    fileimage::CFileImageAnalyser r12(v12.data(), v12.data() + v12.size());
    ASSERT_TRUE(old.Load(12, r12));
    EXPECT_TRUE(old.IsVerticalBarShown());
    EXPECT_EQ(old.GetInsetRight(), 4);
    std::vector<std::uint8_t> v8(v12.begin(), v12.end() - 16);
    CGUIMultiTextBoxModel older;
    fileimage::CFileImageAnalyser r8(v8.data(), v8.data() + v8.size());
    ASSERT_TRUE(older.Load(8, r8));
    EXPECT_EQ(older.GetInsetTop(), 3);
    EXPECT_EQ(older.GetLineSpacing(), 5);

    std::string ex;
    model.WriteEX("*\t", ex);
    widgettest::CEXNode node(ex);
    CGUIMultiTextBoxModel read;
    read.ReadEX(node.Node());
    std::string back;
    read.WriteEX("*\t", back);
    EXPECT_EQ(back, ex);
    EXPECT_EQ(read.GetInsetTop(), 1);
    EXPECT_EQ(read.GetInsetBottom(), 2);
    EXPECT_EQ(read.GetInsetLeft(), 3);
    EXPECT_EQ(read.GetInsetRight(), 4);
}

class MultiTextBoxPixels : public MultiTextBoxFrame {
protected:
    MultiTextBoxPixels() : MultiTextBoxFrame(true) {}
};

// Forty lines in a default box, drawn at the top and scrolled two lines
// down: white text area, the lines in black, the vertical bar beside it;
// scrolled, the area shows the same picture 32 pixels higher.
TEST_F(MultiTextBoxPixels, TheScrolledLinesMoveUpInsideTheAreaBesideTheBar)
{
    constexpr int kSize = 300;
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\n";
    CGUIComponent* part = MakeBox(text);
    Step(600); // the caret blinks off
    const std::vector<std::uint8_t> top = buttontest::DrawFrame(frame, "multitextbox-top", kSize, kSize);
    Box(part).VerticalBarModel()->SetScrollPosition(32);
    Step();
    const std::vector<std::uint8_t> scrolled = buttontest::DrawFrame(frame, "multitextbox-scrolled", kSize, kSize);
    const auto at = [](const std::vector<std::uint8_t>& pixels, int x, int y) {
        const std::uint8_t* p = &pixels[(std::size_t(y) * kSize + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(scrolled, 150, 100), (std::vector<int>{255, 255, 255}));
    int ink = 0;
    for (int y = 22; y < 38; ++y)
        for (int x = 22; x < 80; ++x)
            ink += at(scrolled, x, y)[0] < 80 ? 1 : 0;
    EXPECT_GT(ink, 20) << "the first shown line is drawn";
    // The bar's thumb moved down its track.
    EXPECT_NE(at(top, 268, 50), at(scrolled, 268, 50));
    int differing = 0;
    for (int y = 40; y < 200; ++y)
        for (int x = 22; x < 250; ++x)
            differing += at(scrolled, x, y) != at(top, x, y + 32) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

} // namespace
