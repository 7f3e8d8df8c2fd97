// A button's model through its save record, its EX text and the parts
// state, and the measuring and placing of its text.
#include "tests/parts/widgets/ButtonFixture.h"
#include "tests/parts/widgets/EXNode.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/PartsStateEnvelope.h"
#include "parts/core/PartsStateImage.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "platform/TextCodec.h"
#include "tests/support/FakePageMachine.h"
#include "vm/tarnvm/ObjType.h"

#include <cstring>

namespace {

using namespace buttontest;
using partsengine::CGUIButtonModel;
using Bytes = std::vector<std::uint8_t>;

// Takes a button model through its save record and its EX text, then whole buttons through the
// parts state, and checks where a button's text is measured and placed. The model tests need no
// engine: they compare saved bytes, so a field that is lost on the way shows up as a difference
// from Sample. The other tests run a frame, because a button builds its child's pictures during an
// update; settings are made first, then a step is run, then the child or the drawn frame is looked
// at.
Bytes Saved(const CGUIButtonModel& model)
{
    fileimage::CFileImageMaker maker;
    EXPECT_TRUE(model.Save(maker));
    return maker.GetImage();
}

using widgettest::CEXNode;

// A model with every field away from its default.
CGUIButtonModel Sample()
{
    CGUIButtonModel model;
    model.SetSize(120, 44);
    model.SetEnabled(false);
    // The model keeps colour parts as given, without clamping: the EX text below is expected to
    // hold 300 and -4.
    model.SetButtonColor(300, -4, 17);
    // 1.5 and 2.25 are exact as floats, so six decimals in the EX text lose nothing and the bytes
    // can match after reading.
    model.SetTextProperty(textsurface::CTextSurfaceProperty(3, 20, 1, 2, 3, 1.5f, 2.25f, 4, 5, 6));
    model.SetCGName("cg");
    model.SetFlatName("flat");
    // A backslash, a line feed, a quote, and "表", whose second byte is a
    // backslash.
    model.SetText("a\\b\nc\"d\x95\x5c");
    model.SetTextPosition(12);
    model.SetCharSpacing(-2);
    model.SetLineSpacing(7);
    return model;
}

TEST(ButtonModel, TheSaveRecordLoadsBackAndAVersion1RecordHasNoFlatName)
{
    const CGUIButtonModel sample = Sample();
    const Bytes record = Saved(sample);
    CGUIButtonModel loaded;
    // Clears the mark first, so the one seen after the load must come from Load itself.
    loaded.ClearChanged();
    fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
    ASSERT_TRUE(loaded.Load(40, reader));
    EXPECT_TRUE(loaded.IsChanged());
    EXPECT_EQ(Saved(loaded), record);
    EXPECT_EQ(loaded.GetCGPictureName(CGUIButtonModel::kDisabled), Named("cg", partsengine::kSuffixDisabled));
    EXPECT_EQ(loaded.GetFlatPictureName(CGUIButtonModel::kOnCursor), Named("flat", partsengine::kSuffixOnCursor));

    // Version 1: the text follows the CG name.
    Bytes old;
    // The NUL is added as a character, since a literal given to std::string would end before it.
    // With it the search finds the whole name and stops just behind its end.
    const std::string cgEnd = std::string("cg") + '\0';
    const auto at = std::search(record.begin(), record.end(), cgEnd.begin(), cgEnd.end()) + cgEnd.size();
    old.assign(record.begin(), at);
    old.insert(old.end(), at + 5, record.end()); // "flat" and its NUL left out
    CGUIButtonModel first;
    fileimage::CFileImageAnalyser oldReader(old.data(), old.data() + old.size());
    // The number given to Load decides the layout expected: with 1 no flat name is read, so the
    // bytes after "cg" are taken as the text.
    ASSERT_TRUE(first.Load(1, oldReader));
    EXPECT_EQ(first.GetFlatName(), "");
    EXPECT_EQ(first.GetText(), sample.GetText());
    EXPECT_EQ(first.GetLineSpacing(), 7);

    // Every cut of the record fails.
    for (std::size_t size = 0; size < record.size(); ++size) {
        // A fresh model for each length, from no bytes up to one short of the whole, so nothing
        // read by an earlier cut can help a later one.
        CGUIButtonModel cut;
        fileimage::CFileImageAnalyser cutReader(record.data(), record.data() + size);
        EXPECT_FALSE(cut.Load(40, cutReader)) << size;
    }
}

TEST(ButtonModel, TheEXTextReadsBackLineForLineAndMissingKeysReadAsZero)
{
    const CGUIButtonModel sample = Sample();
    std::string text;
    ASSERT_TRUE(sample.WriteEX("*\t", text));
    // The backslash in a\b is doubled, but the 0x5c that ends the two-byte character must stay
    // single. An escape that went byte by byte would double that one too and spoil the character.
    const std::string expected = platform::Utf8ToCp932(
        "*\tサイズ = [120, 44]\r\n*\t有効 = 0\r\n*\tボタンの色 = [300, -4, 17]\r\n*\tフォントタイプ = 3\r\n"
        "*\tフォントサイズ = 20\r\n*\tフォント色 = [1, 2, 3]\r\n*\tフォント太さ = 1.500000\r\n"
        "*\tフォント縁取り = 2.250000\r\n*\tフォント縁取り色 = [4, 5, 6]\r\n*\tＣＧ名 = \"cg\"\r\n"
        "*\tフラット名 = \"flat\"\r\n*\tテキスト = \"a\\\\b\\nc\\\"d") +
        "\x95\x5c" + platform::Utf8ToCp932("\"\r\n*\tテキスト位置 = 12\r\n*\t文字間隔 = -2\r\n*\t行間隔 = 7\r\n");
    EXPECT_EQ(text, expected);
    CEXNode node(text);
    ASSERT_NE(node.Node(), nullptr);
    CGUIButtonModel read;
    read.ReadEX(node.Node());
    EXPECT_EQ(read.GetText(), sample.GetText());
    // Equal bytes also cover the fields that have no check of their own here.
    EXPECT_EQ(Saved(read), Saved(sample));
    std::string again;
    read.WriteEX("*\t", again);
    EXPECT_EQ(again, text);

    // Nothing given: a disabled 0 x 0 button, colours 0, text position 0.
    CEXNode empty("*\t" + platform::Utf8ToCp932("テキスト = \"x\"") + "\r\n");
    CGUIButtonModel bare;
    bare.ReadEX(empty.Node());
    EXPECT_FALSE(bare.IsEnabled());
    // Alpha is 255 although no colour was given: the EX colour has only three parts, so alpha does
    // not come from the text.
    EXPECT_EQ((std::vector<int>{bare.GetWidth(), bare.GetHeight(), bare.GetButtonColorR(), bare.GetTextPosition(),
                                bare.GetTextProperty().size, bare.GetTextProperty().color.a}),
              (std::vector<int>{0, 0, 0, 0, 0, 255}));
    EXPECT_TRUE(bare.IsChanged());
}

// The frame is made without GL, as these tests look at numbers and sprites and compare no pixels.
class ButtonText : public CButtonFrame {};

TEST_F(ButtonText, MeasuringAndPlacingFollowTheLinesSpacingsAndPosition)
{
    textsurface::CTextSurfaceProperty font;
    font.color = SColor{0, 0, 0, 255};
    int a = 0, b = 0;
    // The glyph widths are measured, not written down, so the expected values follow whatever
    // widths the font gives.
    ASSERT_TRUE(MeasureText(font, "A", a));
    ASSERT_TRUE(MeasureText(font, "B", b));
    struct SMeasure {
        const char* text;
        int characterSpacing, lineSpacing;
        std::int64_t width, height;
    };
    // Width is that of the widest line, with the character spacing between characters only: "AB"
    // with 2 gives a + b + 2. Height is 16 a line plus the line spacing between lines: two lines
    // with 4 give 32 + 4 = 36, three with 1 give 48 + 2 = 50. An empty line counts, but an empty
    // text is 0 x 0.
    const SMeasure measures[] = {{"", 3, 4, 0, 0},         {"A\nB", 0, 4, std::max(a, b), 36},
                                 {"AB", 0, 4, a + b, 16},  {"AB", 2, 0, a + b + 2, 16},
                                 {"A\n\nB", 0, 1, std::max(a, b), 50}};
    for (const SMeasure& m : measures) {
        // Starting from -1 makes a result that was not written differ from the 0 expected for the
        // empty text.
        std::int64_t width = -1, height = -1;
        CGUIButtonView::MeasureText(font, m.text, m.characterSpacing, m.lineSpacing, width, height);
        EXPECT_EQ((std::vector<std::int64_t>{width, height}), (std::vector<std::int64_t>{m.width, m.height}))
            << "\"" << m.text << "\" " << m.characterSpacing << " " << m.lineSpacing;
    }

    // The nine positions of "AB" in 200 x 30, and 0 at the corner (a pixel
    // in in the pressed plain look).
    CGUIComponent* button = MakeButton(10, 0, 0, "AB");
    // Positions 1 to 9 run left to right, then down, with a margin of 3 at the edges. For a text
    // 16 high in 30, the rows are at 3, (30 - 16 - 6) / 2 + 3 = 7 and 30 - 16 - 3 = 11. Position 0
    // ignores the margin.
    const int centre = (200 - (a + b) - 6) / 2 + 3;
    const int right = 200 - (a + b) - 3;
    const int expected[10][2] = {{0, 0},      {3, 3},     {centre, 3},  {right, 3},  {3, 7},
                                 {centre, 7}, {right, 7}, {3, 11},      {centre, 11}, {right, 11}};
    for (int position = 0; position <= 9; ++position) {
        View(button).GetModel().SetTextPosition(position);
        int x = -1, y = -1;
        View(button).GetTextPosition(200, 30, x, y);
        EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{expected[position][0], expected[position][1]}))
            << position;
    }
    View(button).GetModel().SetTextPosition(0);
    // The child's sprites are built in the update, so the position has to be set before it.
    Step();
    partsengine::CGUIPartsView* child = View(button).GetMainChild()->GetPartsView();
    const auto textAt = [&](int state) {
        // The cast holds only for a state that was built as a construction, as the plain look of
        // this button is.
        auto* sprite = static_cast<partsengine::CConstructionSprite*>(child->GetLLParts().GetSprite(state));
        for (int i = 0; i < sprite->GetProgram().GetCount(); ++i) {
            const partsengine::CConstructionProcess process = sprite->GetProcess(i);
            // The first step with command 7 gives the place. Without one the result is an empty
            // vector, which fails the comparison instead of passing as 0, 0.
            if (process.command == 7)
                return std::vector<int>{process.destination.x, process.destination.y};
        }
        return std::vector<int>{};
    };
    EXPECT_EQ(textAt(1), (std::vector<int>{0, 0}));
    EXPECT_EQ(textAt(3), (std::vector<int>{1, 1}));
}

TEST_F(ButtonText, AButtonWithoutSizeBuildsNothing)
{
    CGUIComponent* button = MakeButton(10, 0, 0, "AB");
    // The size is taken away before the first step, so no picture from an earlier size can be left
    // in the child.
    View(button).GetModel().SetSize(0, 0);
    Step();
    partsengine::CGUIPartsView* child = View(button).GetMainChild()->GetPartsView();
    for (int state = 1; state <= 3; ++state)
        EXPECT_EQ(child->GetKind(state), partsengine::kSpriteCG) << "no plain picture for " << state;
    int width = -1, height = -1;
    View(button).GetSize(width, height, 1);
    EXPECT_EQ((std::vector<int>{width, height}), (std::vector<int>{0, 0}));
}

// The parts state of a screen with two buttons, loaded into a fresh engine
// (one engine at a time: the text surfaces are the program's).
TEST(ButtonStateRoundTrip, AButtonRoundTripsThroughThePartsStateIntoAFreshScene)
{
    // Both outlive the block below, whose end destroys the first engine before the fresh one is
    // made.
    Bytes image;
    Bytes before;
    {
        CPartsFrameFixture frame(ButtonOptions(true));
        if (!frame.IsStarted())
            GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
        partsengine::CGUIScene& scene = frame.Engine().GetMainScene();
        CGUIComponent* plain = MakeButton(scene, 10, 20, 30, "Save\nLoad");
        View(plain).GetModel().SetButtonColor(90, 140, 220);
        View(plain).GetModel().SetTextPosition(4);
        CGUIComponent* cg = MakeButton(scene, 11, 20, 60, "OK");
        View(cg).GetModel().SetCGName("M");
        // The size differs from the 90 x 36 of the CG "M", so the two cannot be mistaken for each
        // other after the load.
        View(cg).GetModel().SetSize(60, 20);
        frame.Update(16);
        // Their Created messages are read; the state keeps the queue.
        auto& queue = const_cast<partsengine::CGUIMessageList&>(scene.GetMessagesConst());
        while (queue.GetFront())
            queue.RemoveFront();
        image = partsengine::MakePartsStateImage(frame.Engine(), false);
        ASSERT_FALSE(image.empty());
        before = DrawFrame(frame, "button-state-saved");
    }
    CPartsFrameFixture fresh(ButtonOptions(true));
    // A failed start is an error here and no reason to skip, since the first frame has already
    // started on this machine.
    ASSERT_TRUE(fresh.IsStarted());
    ASSERT_TRUE(LoadPartsImage(fresh, image));
    // A frame runs between the load and the second save, so the bytes must also come through an
    // update unchanged.
    fresh.Update(16);
    EXPECT_EQ(partsengine::MakePartsStateImage(fresh.Engine(), false), image) << "a second save gives the same bytes";
    EXPECT_TRUE(DrawFrame(fresh, "button-state-loaded") == before) << "see the frames button-state-*";
    auto& messages = const_cast<partsengine::CGUIMessageList&>(fresh.Engine().GetMainScene().GetMessagesConst());
    // Other kinds of message are allowed, and an empty queue passes.
    for (; messages.GetFront(); messages.RemoveFront())
        EXPECT_NE(messages.GetFront()->GetType(), partsengine::kEventCreated) << "a loaded button was made long ago";
}

using ButtonState = CButtonFrame;

TEST_F(ButtonState, AnEXReadButtonWritesTheSameTextAndSendsNoCreated)
{
    CGUIComponent* button = MakeButton(10, 20, 30, "x\"y");
    // The frame has no CG of this name; the name itself must still go through the EX text.
    View(button).GetModel().SetFlatName("nowhere");
    std::string text;
    ASSERT_TRUE(button->WriteEXText("*\t", text));
    CEXNode node(text);
    // Part 12 is given no type here; reading the node has to make it a button, which the view kind
    // below confirms.
    CGUIComponent* copy = Scene().GetComponent(12);
    ASSERT_TRUE(copy->ReadEX(0, 4, node.Node()));
    ASSERT_EQ(copy->GetViewKind(), CGUIButtonView::kKind);
    std::string again;
    ASSERT_TRUE(copy->WriteEXText("*\t", again));
    EXPECT_EQ(again, text);
    TakeMessages();
    // The first frame for both buttons. Button 10 reports its Created here, which shows that the
    // message would have been seen had the copy sent one.
    Step();
    const std::vector<std::string> messages = TakeMessages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "12/77 Created()"), 0);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "10/77 Created()"), 1) << "the new one did";
}

} // namespace
