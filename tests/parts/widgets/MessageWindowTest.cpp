// The message window: its text at the speed and in the read colour the
// script's message functions give, its default look and tints on the GL
// device, the text's anchor in its area, the key-wait marks, the picture's
// Flat, and its record and EX text.
#include "tests/parts/flat/FlatPartsFixture.h"
#include "tests/parts/widgets/ButtonFixture.h"
#include "tests/parts/widgets/EXNode.h"

#include "data/msgskip/MsgSkip.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "parts/sprites/LoopCGSprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/messagewindow/GUIMessageWindowView.h"
#include "tests/support/AinFixture.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"
#include "vm/tarnvm/CurrentVM.h"
#include "vm/tarnvm/JaffaVM.h"

namespace {

using namespace plainreference;
using widgettest::CEXNode;
using buttontest::CountDiffering;
using buttontest::SaveFramePng;
using partsengine::CGUIComponent;
using partsengine::CGUIMessageWindowModel;
using partsengine::CGUIMessageWindowView;
using partsengine::CTextSprite;
using Bytes = std::vector<std::uint8_t>;

// Wide and high enough for the whole default look of 1024 x 256, which is compared pixel by pixel
// from the origin.
constexpr int kWidth = 1100;
constexpr int kHeight = 300;

// The speed rate is 0.5; the read colour's red becomes 300 and its blue 33,
// its green stays as given.
constexpr const char kMessageBodies[] = R"(
    message_body: RETURN
    rate_body: F_PUSH 0.5
        RETURN
    color_body:
        PUSHLOCALPAGE PUSH 0 REFREF PUSH 300 ASSIGN POP
        PUSHLOCALPAGE PUSH 4 REFREF PUSH 33 ASSIGN POP
        RETURN
)";

testsupport::CPartsFrameFixture::SOptions WindowOptions()
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.gl = true;
    options.text = true;
    options.widgets = true;
    // This colour is what the window is multiplied by at brightness rate 0; the tint test expects
    // exactly 40, 50, 60.
    options.mainEX = "Ｅ＿メッセージウィンドウ\n* 明るさ乗算色 = [40, 50, 60]\n";
    // W and K differ in size, and W's 300 x 100 also differs from the default look, so a size
    // taken from the wrong picture shows.
    options.cgs = {{"W", partstest::SolidPicture(300, 100, 30, 90, 160)},
                   {"K", partstest::SolidPicture(10, 10, 160, 40, 40)}};
    return options;
}

// A message window (part 10 at the origin) in a frame whose script machine
// has the message functions above, with message skip started.
class MessageWindow : public flattest::CFlatPartsTest {
protected:
    MessageWindow() : CFlatPartsTest(WindowOptions()) {}

    // Prepares the script machine, then the save folder and message skip, and only then makes part
    // 10 a message window, so the window finds the script's message functions and the read marks
    // in place.
    void SetUp() override
    {
        CFlatPartsTest::SetUp();
        // The base class may have skipped the test; its skip does not end this function, so it has
        // to return by itself.
        if (IsSkipped())
            return;
        testsupport::SScriptProgram program;
        program.code = "main: RETURN";
        program.messageBodies = kMessageBodies;
        const Bytes ain = testsupport::AssembleAin(testsupport::ScriptProgram(program));
        frame.Folder().WriteHostFile("code.ain", std::string(ain.begin(), ain.end()));
        m_vm = new tarnvm::CJaffaVM(nullptr);
        ASSERT_TRUE(m_vm->Initialize(&frame.MainSystem(), &m_init));
        // The new machine must have become the current one, not merely have been initialized.
        ASSERT_EQ(tarnvm::GetCurrentVM(), m_vm);
        m_save = std::make_unique<testsupport::CSaveFolder>(frame.Folder().Engine());
        ASSERT_TRUE(CreateMsgSkip());
        ASSERT_TRUE(StartMsgSkip(20, ""));
        part = Engine().GetMainScene().GetComponent(10);
        part->SetType(CGUIMessageWindowView::kKind, 1);
    }
    // gtest runs this after a skipped or failed SetUp too, so the machine may still be null here.
    // Things are taken down in the reverse order of SetUp: message skip, save folder, machine.
    void TearDown() override
    {
        DestroyMsgSkip();
        m_save.reset();
        if (m_vm)
            m_vm->Release();
    }

    CGUIMessageWindowView& Window() { return *static_cast<CGUIMessageWindowView*>(part->GetView()); }
    CGUIMessageWindowModel& Model() { return Window().GetModel(); }
    // Looked up anew on each call instead of being kept. The cast relies on the text child holding
    // a text sprite for state 1.
    CTextSprite& Text()
    {
        return *static_cast<CTextSprite*>(Window().GetTextChild()->GetPartsView()->GetLLParts().GetSprite(1));
    }
    // Returned as the base type because the mark's sprite changes its kind with the settings:
    // text, loop CG, CG or Flat. Check GetType() before casting.
    partsengine::CSprite* MarkSprite()
    {
        return Window().GetMarkChild()->GetPartsView()->GetLLParts().GetSprite(1);
    }
    partsengine::CSprite* PictureSprite()
    {
        return Window().GetPictureChild()->GetPartsView()->GetLLParts().GetSprite(1);
    }
    // Runs one frame: the parts first, then the sprite engine if there is one. Brightness and
    // alpha are the rates handed down the parts tree, and 1.0 leaves the window's own tint as it
    // is.
    void Step(int elapsed = 16, float brightness = 1.0f, float alpha = 1.0f)
    {
        Engine().UpdateParts(elapsed, elapsed, false, brightness, alpha);
        if (ririduri::CSpriteEngine* sprites = ririduri::GetSpriteEngine())
            sprites->FrameUpdate();
    }
    // Draws into the one shared surface and saves it as a PNG under the name. The next call
    // overwrites the pixels, so compare or copy them before taking another shot.
    testsupport::CTestSurface& Shot(const std::string& name)
    {
        EXPECT_TRUE(frame.Draw(shot, 0xFF000000));
        SaveFramePng(shot, name);
        return shot;
    }
    // Red, green, blue and alpha in one vector, so that a single comparison covers them and a
    // failure prints all four.
    std::vector<int> PictureTint()
    {
        const partsengine::CGUIModel& model = Window().GetPictureChild()->GetModel();
        return {model.multiplyColor.r, model.multiplyColor.g, model.multiplyColor.b, model.alpha};
    }

    CGUIComponent* part = nullptr;
    testsupport::CTestSurface shot{kWidth, kHeight};

private:
    // The machine is given this object's address, so it is a member and outlives the Release in
    // TearDown.
    testsupport::CFakeInitMainSystem m_init;
    tarnvm::CJaffaVM* m_vm = nullptr;
    std::unique_ptr<testsupport::CSaveFolder> m_save;
};

// Follows a message from being set, through the step that takes it in, to its finish. The speed
// and the finished state are read after a step because SetMessage alone only clears the old text.
TEST_F(MessageWindow, TheScriptsRateSetsTheSpeedAndTheDisplayRunsUntilFinished)
{
    // Even an empty message needs a step before it counts as finished, so a wait begun right after
    // SetMessage does not end on the message before.
    Window().SetMessage("", 1, "", 0, 0);
    EXPECT_FALSE(Window().IsTextDisplayFinished()) << "not taken in yet, even for no text";
    Step();
    EXPECT_TRUE(Window().IsTextDisplayFinished());

    Window().SetMessage("Hello there", 2, "", 0, 0);
    EXPECT_EQ(Text().GetText(), "") << "the old text goes at once";
    Step();
    // 23 x 0.5 = 11.5, truncated.
    EXPECT_EQ(Text().GetCharacterTime(), 11);
    EXPECT_EQ(Text().GetText(), "Hello there");
    EXPECT_FALSE(Window().IsTextDisplayFinished());
    Step();
    // 11 characters at 11 ms each take about 121 ms, and only two steps of 16 ms have passed.
    EXPECT_FALSE(Window().IsTextDisplayFinished()) << "11 characters take more than 32 ms";
    // The same text and number again restart nothing.
    Window().SetMessage("Hello there", 2, "other", 1, 1);
    // The time still stands at the two steps of 16 ms; a restart would have set it back. The new
    // name and position do not make it a new message.
    EXPECT_EQ(Text().GetElapsed(), 32);
    EXPECT_FALSE(Model().IsChanged());
    // Takes effect at once, without a step, and the step after it does not start the display
    // again.
    Window().FinishTextDisplay();
    EXPECT_TRUE(Window().IsTextDisplayFinished());
    Step();
    EXPECT_TRUE(Window().IsTextDisplayFinished());
}

// The read state is decided when a message is set: by name and position if a name is given,
// otherwise by a positive number. With neither, the state of the message before stays.
TEST_F(MessageWindow, AReadMessageTakesTheScriptsColourAndANameDecidesOverTheNumber)
{
    SetMessageRead(5);
    // Only position 3 of the name is marked, so position 4 in the rows below is unread even though
    // its number 5 is read.
    MarkNamedMessageRead("scene", 1, 3);
    // The given colour is 10, 20, 30, so the script's changes to red and blue show while the green
    // 20 proves that the rest is kept.
    Model().SetTextProperty(textsurface::CTextSurfaceProperty(0, 26, 10, 20, 30, 0.0f, 0.0f, 0, 0, 0));
    // The order of the rows matters: the last two give neither a number nor a name and expect the
    // read state left by "d". Each text is different, so each row counts as a new message.
    const struct {
        const char* text;
        int number;
        const char* name;
        int position;
        bool read;
    } rows[] = {
        {"a", 5, "", 0, true},       // read by its number
        {"b", 6, "", 0, false},      // not read
        {"c", 5, "scene", 4, false}, // the name decides
        {"d", 6, "scene", 3, true},  // ...either way
        {"e", 0, "", 0, true},       // no number, no name: kept
        {"f", -1, "", 0, true},
    };
    for (const auto& row : rows) {
        Window().SetMessage(row.text, row.number, row.name, 1, row.position);
        EXPECT_EQ(Model().IsRead(), row.read) << row.text;
        Step();
        // Read: red 300 shown as 255, blue 33, green as given.
        EXPECT_EQ(Text().GetDecoration().property.color, row.read ? (SColor{255, 20, 33, 255}) : (SColor{10, 20, 30, 255}))
            << row.text;
    }
    Window().SetMessage("g", 6, "", 0, 0);
    EXPECT_FALSE(Model().IsRead());
    // By name and position this message is read, and as a new message it would come out true.
    Window().SetMessage("g", 6, "scene", 1, 3);
    EXPECT_FALSE(Model().IsRead()) << "the same text and number are not checked again";
}

// Goes from the untinted look to the inactive colour, the tree's rates and the size. The steps
// build on each other: the window is set active before the rates are tried, so the inactive colour
// does not mix into those numbers.
TEST_F(MessageWindow, TheDefaultLookItsTintsAndItsSize)
{
    Step();
    const CReference look = Look(EBody::kNormal, EFigure::kNone, 1024, 256, {200, 200, 200});
    // The count has to be 0: the drawn window matches the reference look in all of its 1024 x 256
    // pixels.
    EXPECT_EQ(CountDiffering(Shot("message-window"), 0, 0, look.pixels, 1024, 256), 0);
    EXPECT_EQ(PictureTint(), (std::vector<int>{255, 255, 255, 255})) << "inactive, white multiply colour";
    Model().SetInactiveMultiplyColor(100, 150, 200);
    Step();
    EXPECT_EQ(PictureTint(), (std::vector<int>{100, 150, 200, 255}));
    // Valid until the next Shot, as it points into the shared surface.
    const std::uint8_t* p = Shot("message-window-inactive").GetPixelAddress(500, 128);
    // The same pixel in the reference, which has rows of 1024 pixels of four bytes. The window
    // stands at the origin, so both use the same coordinates.
    const std::uint8_t* e = &look.pixels[(128 * 1024 + 500) * 4];
    // Red is scaled by 100 / 255 and blue by 200 / 255; the margin of 2 allows for rounding on the
    // device.
    EXPECT_NEAR(p[0], e[0] * 100 / 255, 2);
    EXPECT_NEAR(p[2], e[2] * 200 / 255, 2);
    // An active window ignores the inactive colour, which is still set to 100, 150, 200.
    Model().SetActive(true);
    Step();
    EXPECT_EQ(PictureTint(), (std::vector<int>{255, 255, 255, 255}));
    // The parts tree dims the window: brightness rate 0 gives the main EX
    // colour, alpha rate 0.5 gives 127.
    Step(16, 0.0f, 0.5f);
    EXPECT_EQ(PictureTint(), (std::vector<int>{40, 50, 60, 127}));
    Step(16, 0.5f, 1.0f);
    // Halfway between the main EX colour and white, truncated: (40 + 255) / 2 = 147.5 gives 147,
    // and likewise 152 and 157.
    EXPECT_EQ(PictureTint(), (std::vector<int>{147, 152, 157, 255}));

    int width = 0, height = 0;
    Window().GetSize(width, height, 1);
    EXPECT_EQ((std::vector<int>{width, height}), (std::vector<int>{1024, 256}));
    // The size follows the picture shown: the CG even under a missing
    // Flat's name.
    Model().SetCGName("W");
    // No Flat of this name exists, so the window falls back to the CG instead of showing nothing.
    Model().SetFlatName("nowhere");
    Step();
    EXPECT_EQ(PictureSprite()->GetType(), partsengine::kSpriteCG);
    EXPECT_EQ((std::vector<int>{Window().GetWidth(1), Window().GetHeight(1)}), (std::vector<int>{300, 100}));
}

// The position picks a point of the text area, and the text child is put there with the same
// number as its origin mode. With the area at (100, 50) and 400 x 100 in size, 5 gives (100 + 200,
// 50 + 50) and 9 gives (100 + 400, 50 + 100).
TEST_F(MessageWindow, TheTextIsAnchoredInItsAreaByItsPosition)
{
    Model().SetTextArea(100, 50, 400, 100);
    Model().SetTextPosition(5);
    Window().SetMessage("Centre", 1, "", 0, 0);
    // Shows the whole text at once; otherwise the shot would catch only its first characters and
    // their centre.
    Window().FinishTextDisplay();
    Step();
    // A reference to the child's live model, so the checks after later steps read the new values
    // through it.
    const partsengine::CGUIModel& text = Window().GetTextChild()->GetModel();
    EXPECT_EQ((std::vector<float>{text.x, text.y}), (std::vector<float>{300.0f, 100.0f}));
    EXPECT_EQ(text.originMode, 5);
    // The text sprite has a position of its own, which is 8 when the window's is 5.
    EXPECT_EQ(Text().GetTextPosition(), 8);
    // The text's ink lies about the area's centre.
    testsupport::CTestSurface& frameShot = Shot("message-window-centred");
    // Starts with the ends crossed, so each ink pixel can only widen the span. If no ink were
    // found the middle would be 1100 / 2 = 550 and the check against 300 would fail.
    int left = kWidth, right = 0;
    for (int y = 80; y < 120; ++y)
        for (int x = 100; x < 500; ++x)
            if (frameShot.GetPixelAddress(x, y)[0] > 240 && frameShot.GetPixelAddress(x, y)[2] > 240) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR((left + right) / 2, 300, 3);

    // Values outside 1 to 9 leave the anchor point and the sprite's position as they were, but the
    // origin mode still takes the number as given.
    for (int position : {0, 10}) {
        Model().SetTextPosition(position);
        Step();
        EXPECT_EQ((std::vector<float>{text.x, text.y}), (std::vector<float>{300.0f, 100.0f})) << position;
        EXPECT_EQ(text.originMode, position);
        EXPECT_EQ(Text().GetTextPosition(), 8) << position;
    }
    Model().SetTextPosition(9);
    Step();
    EXPECT_EQ((std::vector<float>{text.x, text.y}), (std::vector<float>{500.0f, 150.0f}));
    EXPECT_EQ(Text().GetTextPosition(), 9);
}

// The settings are added one after another and not cleared, so each step also shows which wins: a
// Flat goes before the CG, and without either the triangle is drawn as text.
TEST_F(MessageWindow, TheKeyWaitMarkIsAFlatALoopACGOrTheTriangle)
{
    WriteArchive({{"mark", flattest::SolidFlat(0xFF0000FF, 4)}});
    Step();
    ASSERT_EQ(MarkSprite()->GetType(), partsengine::kSpriteText);
    // Use this pointer only until the mark changes its kind further down, which puts another
    // sprite in its place.
    CTextSprite* triangle = static_cast<CTextSprite*>(MarkSprite());
    EXPECT_EQ(triangle->GetText(), partsengine::kMark);
    EXPECT_EQ(triangle->GetDecoration().property.size, 24);
    EXPECT_EQ(triangle->GetDecoration().property.edgeWeight, 1.0f);
    const partsengine::CGUIModel& mark = Window().GetMarkChild()->GetModel();
    EXPECT_FALSE(mark.shown);

    // Place, depth and visibility reach the mark's part only in the next step, together with its
    // picture.
    Model().SetKeyWaitMarkPos(5, 6, 7);
    Model().SetKeyWaitMarkShow(true);
    Model().SetKeyWaitMarkCG("", 0, 0, 100);
    Step();
    EXPECT_EQ(MarkSprite()->GetType(), partsengine::kSpriteLoopCG) << "a switch time alone makes a loop";
    EXPECT_EQ((std::vector<float>{mark.x, mark.y}), (std::vector<float>{5.0f, 6.0f}));
    EXPECT_EQ(mark.GetZ(), 7);
    EXPECT_TRUE(mark.shown);
    // A name with no loop numbers gives a plain CG; the switch time of 0 ends the loop set before.
    Model().SetKeyWaitMarkCG("K", 0, 0, 0);
    Step();
    EXPECT_EQ(MarkSprite()->GetType(), partsengine::kSpriteCG);
    EXPECT_EQ(Window().GetMarkChild()->GetPartsView()->GetCGName(1), "K");
    // K is still set as the CG, so the Flat's name takes precedence over it.
    Model().SetKeyWaitMarkFlatName("mark");
    Step();
    EXPECT_EQ(MarkSprite()->GetType(), partsengine::kSpriteFlat);
    Model().SetKeyWaitMarkShow(false);
    Step();
    EXPECT_FALSE(mark.shown);
}

// Asks the Flat operations first of a window that has none and then of one that plays a Flat.
TEST_F(MessageWindow, TheFlatOperationsReadThePictureAsItIs)
{
    WriteArchive({{"win", flattest::SolidFlat(0x00FF00FF, 10)}});
    Step();
    // Without a Flat: frame 0, a restart does nothing, a skip fails, and
    // the drawn look stays.
    EXPECT_TRUE(Window().HasFlatReachedFrame());
    Model().SetFlatWaitFrame(1);
    // The frame to wait for is not part of the look, so setting it does not mark the model as
    // changed.
    EXPECT_FALSE(Model().IsChanged());
    // Without a Flat the current frame counts as 0, which is below the 1 now waited for.
    EXPECT_FALSE(Window().HasFlatReachedFrame());
    EXPECT_TRUE(Window().RestartFlat());
    EXPECT_FALSE(Window().SkipFlatToEnd());
    EXPECT_EQ(PictureSprite()->GetType(), partsengine::kSpriteConstruction);

    Model().SetFlatName("win");
    Step();
    ASSERT_EQ(PictureSprite()->GetType(), partsengine::kSpriteFlat);
    // One step has not brought the Flat to frame 9, while the skip does so at once, without
    // another step.
    Model().SetFlatWaitFrame(9);
    EXPECT_FALSE(Window().HasFlatReachedFrame());
    EXPECT_TRUE(Window().SkipFlatToEnd());
    EXPECT_TRUE(Window().HasFlatReachedFrame());
    EXPECT_TRUE(Window().RestartFlat());
    Step();
    EXPECT_FALSE(Window().HasFlatReachedFrame()) << "played again from its start";
}

// Gives nearly every field a value of its own, so that two fields swapped in the record or the
// text would show. The backslash, quote and line break are there to test the escapes.
CGUIMessageWindowModel SampleModel()
{
    CGUIMessageWindowModel model;
    model.SetActive(true);
    model.SetInactiveMultiplyColor(1, 2, 3);
    model.SetCGName("cg");
    model.SetFlatName("flat");
    model.SetKeyWaitMarkCG("mark\\", 4, 5, 6);
    model.SetKeyWaitMarkFlatName("mf");
    model.SetKeyWaitMarkPos(7, 8, 9);
    model.SetKeyWaitMarkShow(true);
    model.SetMessage("a\"b\nc", 12, "", 0, 0);
    model.SetTextArea(10, 11, 12, 13);
    model.SetTextPosition(6);
    model.SetTextProperty(textsurface::CTextSurfaceProperty(2, 30, 1, 2, 3, 1.5f, 0.5f, 4, 5, 6));
    model.SetTextSpeed(40);
    model.SetTextSpacing(-1, 9);
    return model;
}

// The byte image of a model, used to compare two models as a whole. It uses EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value.
Bytes Saved(const CGUIMessageWindowModel& model)
{
    fileimage::CFileImageMaker maker;
    EXPECT_TRUE(model.Save(maker));
    return maker.GetImage();
}

TEST(MessageWindowModel, TheRecordAndTheEXTextReadBack)
{
    const CGUIMessageWindowModel sample = SampleModel();
    const Bytes record = Saved(sample);
    CGUIMessageWindowModel loaded;
    fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
    ASSERT_TRUE(loaded.Load(reader));
    // Saving the loaded model again compares all the recorded fields at once. The sample's mark is
    // shown and the loaded one is hidden, yet the bytes agree, so the record does not carry that
    // flag.
    EXPECT_EQ(Saved(loaded), record);
    EXPECT_FALSE(loaded.GetKeyWaitMark().shown) << "a loaded mark is hidden";
    // Each shorter length has to fail, and a new model is used for each so that no earlier attempt
    // can affect it.
    for (std::size_t size = 0; size < record.size(); ++size) {
        CGUIMessageWindowModel cut;
        fileimage::CFileImageAnalyser cutReader(record.data(), record.data() + size);
        EXPECT_FALSE(cut.Load(cutReader)) << size;
    }

    std::string text;
    ASSERT_TRUE(sample.WriteEX("*\t", text));
    // The mark's settings are nested one level deeper, with the prefix doubled. There is no line
    // for whether the mark is shown, nor for the message's name and position.
    const std::string expected = platform::Utf8ToCp932(
        "*\tアクティブ = 1\r\n*\t非アクティブ時の乗算カラー = [1, 2, 3]\r\n*\tＣＧ名 = \"cg\"\r\n"
        "*\tフラット名 = \"flat\"\r\n*\tキー待ちマーク\r\n*\t*\tＣＧ名 = \"mark\\\\\"\r\n*\t*\tフラット名 = \"mf\"\r\n"
        "*\t*\tループＣＧ開始番号 = 4\r\n*\t*\tループＣＧ枚数 = 5\r\n*\t*\tループＣＧ切り替え時間 = 6\r\n"
        "*\t*\t座標 = [7, 8, 9]\r\n*\tテキスト = \"a\\\"b\\nc\"\r\n*\tテキストエリア = [10, 11, 12, 13]\r\n"
        "*\tテキスト位置 = 6\r\n*\tフォントタイプ = 2\r\n*\tフォントサイズ = 30\r\n*\tフォント色 = [1, 2, 3]\r\n"
        "*\tフォント太さ = 1.500000\r\n*\tフォント縁取り = 0.500000\r\n*\tフォント縁取り色 = [4, 5, 6]\r\n"
        "*\t字速度 = 40\r\n*\t文字間隔 = -1\r\n*\t行間隔 = 9\r\n*\t既読判定 = 0\r\n*\tメッセージ番号 = 12\r\n");
    EXPECT_EQ(text, expected);
    CEXNode node(text);
    CGUIMessageWindowModel read;
    // Checked through the text written from it: if a line were lost or read into the wrong field,
    // the second text would differ.
    read.ReadEX(node.Node());
    std::string again;
    read.WriteEX("*\t", again);
    EXPECT_EQ(again, text);

    // Nothing given: zeros, no mark settings, message number -1.
    CEXNode empty("*\t" + platform::Utf8ToCp932("テキスト = \"x\"") + "\r\n");
    // Starts from the filled sample, not from an empty model, so the zeros below prove that
    // reading resets the fields whose keys are missing.
    CGUIMessageWindowModel bare = SampleModel();
    bare.ReadEX(empty.Node());
    EXPECT_EQ((std::vector<int>{bare.GetMessageNumber(), bare.GetTextSpeed(), bare.GetLineSpacing(),
                                bare.GetTextPosition(), bare.GetKeyWaitMark().z, bare.GetTextProperty().size,
                                bare.GetInactiveColorG()}),
              (std::vector<int>{-1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bare.GetKeyWaitMark().cgName, "");
    EXPECT_FALSE(bare.IsActive());
}

// The window is saved one step into its text with the mark shown, so both the running display and
// the mark would be seen if they came back with the record.
TEST_F(MessageWindow, ALoadedWindowShowsItsWholeTextWithTheMarkHidden)
{
    Window().SetMessage("a message of some length", 3, "", 0, 0);
    Model().SetKeyWaitMarkShow(true);
    Step();
    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(Window().Save(maker));
    const Bytes record = maker.GetImage();
    // Loads into a second part, so nothing left over in the first window can make the checks pass.
    CGUIComponent* copy = Engine().GetMainScene().GetComponent(11);
    copy->SetType(CGUIMessageWindowView::kKind, 1);
    auto& loaded = *static_cast<CGUIMessageWindowView*>(copy->GetView());
    fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
    ASSERT_TRUE(loaded.Load(40, reader));
    // Asked before any step: unlike SetMessage, a load leaves no text waiting to be taken in.
    EXPECT_TRUE(loaded.IsTextDisplayFinished()) << "whole at once";
    EXPECT_FALSE(loaded.GetModel().GetKeyWaitMark().shown);
    EXPECT_EQ(loaded.GetModel().GetFlatWaitFrame(), 0);
    Step();
    // Looks at the mark's part, not the model: the step must not bring the mark back.
    EXPECT_FALSE(loaded.GetMarkChild()->GetModel().shown);
    EXPECT_TRUE(loaded.IsTextDisplayFinished());
}

} // namespace
