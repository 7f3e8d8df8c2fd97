// The message window through the library entry: its values, the message
// with its read state and display, the key-wait mark across a saved state,
// the picture's Flat on a window that shows a CG, a window's look after a
// load, and the system scene's font colour.
#include "data/msgskip/MsgSkip.h"
#include "parts/widgets/messagewindow/GUIMessageWindowView.h"
#include "tests/parts/core/SolidPicture.h"
#include "tests/parts/script/PartsScriptFixture.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/SurfacePng.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using partsengine::CGUIMessageWindowModel;
using partsengine::CGUIMessageWindowView;
using partsscripttest::Result;
using testsupport::CLibraryCaller;
using partsscripttest::WidgetScriptTest;

// Part 10 is the window; message skip counts 20 messages, 5 of them read.
class MessageWindowFunctions : public WidgetScriptTest {
protected:
    void Configure(testsupport::CPartsFrameFixture::SOptions& options) override
    {
        WidgetScriptTest::Configure(options);
        options.text = true;
    }
    void SetUp() override
    {
        WidgetScriptTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_save = std::make_unique<testsupport::CSaveFolder>(m_frame->Folder().Engine());
        ASSERT_TRUE(CreateMsgSkip());
        ASSERT_TRUE(StartMsgSkip(20, ""));
        SetMessageRead(5);
    }
    void TearDown() override
    {
        DestroyMsgSkip();
        m_save.reset();
        WidgetScriptTest::TearDown();
    }
    CGUIMessageWindowView& Window(int number = 10) { return *ViewOf<CGUIMessageWindowView>(number); }
    CGUIMessageWindowModel& Model(int number = 10) { return Window(number).GetModel(); }
    void Step() { m_frame->Update(16); }
    bool Shown() { return Call(520, {I(10)}) == Result::Bool(true); }
    void Message(const std::string& text, int number, const std::string& name = "", int id = 0, int position = 0)
    {
        Call(517, {I(10), S(text), I(number), S(name), I(id), I(position)});
    }

private:
    std::unique_ptr<testsupport::CSaveFolder> m_save;
};

// Each value reads back as set; a plain part becomes a window of defaults;
// the reference readers write what resolves.
TEST_F(MessageWindowFunctions, TheValuesReadBackThroughTheirFunctions)
{
    Call(633, {I(10), S("bg"), I(0), I(1)});
    EXPECT_EQ(Call(499, {I(10)}), Result::Text("")) << "a plain part becomes a window of defaults";
    ASSERT_NE(ViewOf<CGUIMessageWindowView>(10), nullptr);
    Call(494, {I(10), I(1), I(2), I(3)});
    Call(498, {I(10), S("bg")});
    Call(500, {I(10), S("flat")});
    Call(502, {I(10), I(7)});
    Call(507, {I(10), S("loop"), I(1), I(2), I(90)});
    Call(509, {I(10), S("mark")});
    Call(511, {I(10), I(4), I(5), I(6)});
    Call(515, {I(10), B(true)});
    Message("text", 3);
    Call(521, {I(10), I(8), I(9), I(300), I(60)});
    Call(523, {I(10), I(5)});
    Call(525, {I(10), I(2), I(30), I(300), I(-4), I(9), F(1.5f), I(4), I(5), I(6), F(0.5f)});
    Call(527, {I(10), I(40)});
    Call(529, {I(10), I(-1), I(9)});
    Call(493, {I(10), B(true)});
    const struct {
        unsigned function;
        Result result;
    } reads[] = {
        {495, Result::Int(1)},     {496, Result::Int(2)},        {497, Result::Int(3)},
        {499, Result::Text("bg")}, {501, Result::Text("flat")},  {503, Result::Int(7)},
        {510, Result::Text("mark")}, {512, Result::Int(4)},      {513, Result::Int(5)},
        {514, Result::Int(6)},     {516, Result::Bool(true)},    {518, Result::Text("text")},
        {524, Result::Int(5)},     {528, Result::Int(40)},
    };
    for (const auto& read : reads)
        EXPECT_EQ(Call(read.function, {I(10)}), read.result) << read.function;
    EXPECT_TRUE(Model().IsActive());
    EXPECT_EQ(IntsThrough(522, {I(10)}, 4, {}), (std::vector<int>{8, 9, 300, 60}));
    EXPECT_EQ(IntsThrough(530, {I(10)}, 2, {}), (std::vector<int>{-1, 9}));
    EXPECT_EQ(FontThrough(526, 10, 0), (std::vector<float>{2, 30, 255, 0, 9, 1.5f, 4, 5, 6, 0.5f}));
    EXPECT_EQ(FontThrough(526, 10, 0, 3), (std::vector<float>(10, -1.0f))) << "nothing unless all ten resolve";
    EXPECT_EQ(FontThrough(526, 11, 0, 9), (std::vector<float>(10, -1.0f)));
    EXPECT_FALSE(Exists(11)) << "a font read that cannot be written makes no part";

    const std::int32_t name = m_caller.NewString("old");
    std::vector<std::int32_t> ints;
    std::vector<tarnvm::CHLLArg> through{I(10), m_caller.RefString(name)};
    for (int i = 0; i < 3; ++i) {
        ints.push_back(m_caller.NewInt(-9));
        through.push_back(m_caller.RefInt(ints.back()));
    }
    Call(508, through);
    EXPECT_EQ(m_caller.TextOf(name), "loop");
    EXPECT_EQ((std::vector<int>{m_caller.IntOf(ints[0]), m_caller.IntOf(ints[1]), m_caller.IntOf(ints[2])}),
              (std::vector<int>{1, 2, 90}));
}

// A name reference that names no string page writes nothing at all, and
// the part is not made.
TEST_F(MessageWindowFunctions, TheMarksLoopIsWrittenOnlyThroughAStringThatResolves)
{
    Call(507, {I(10), S("loop"), I(1), I(2), I(90)});
    for (const int part : {10, 12}) {
        const std::int32_t first = m_caller.NewInt(-9);
        Call(508, {I(part), CLibraryCaller::Dangling(tarnvm::typecode::RefString), m_caller.RefInt(first),
                   CLibraryCaller::Dangling(tarnvm::typecode::RefInt), CLibraryCaller::Dangling(tarnvm::typecode::RefInt)});
        EXPECT_EQ(m_caller.IntOf(first), -9) << part;
    }
    EXPECT_FALSE(Exists(12));
    // Part 0 reaches no window, and writes nothing either.
    const std::int32_t name = m_caller.NewString("old");
    Call(508, {I(0), m_caller.RefString(name), CLibraryCaller::Dangling(tarnvm::typecode::RefInt),
               CLibraryCaller::Dangling(tarnvm::typecode::RefInt), CLibraryCaller::Dangling(tarnvm::typecode::RefInt)});
    EXPECT_EQ(m_caller.TextOf(name), "old");
}

// 504 waits on no window; without a Flat the picture is at frame 0.
TEST_F(MessageWindowFunctions, TheFlatFrameIsReachedOnNoWindowAndAtWaitFrameZero)
{
    EXPECT_EQ(Call(504, {I(0)}), Result::Bool(true));
    EXPECT_EQ(Call(504, {I(-3)}), Result::Bool(true));
    EXPECT_EQ(Call(505, {I(0)}), Result::Bool(false));
    EXPECT_EQ(Call(506, {I(0)}), Result::Bool(false));
    EXPECT_EQ(Call(503, {I(10)}), Result::Int(0));
    Step();
    EXPECT_EQ(Call(504, {I(10)}), Result::Bool(true));
    Call(502, {I(10), I(1)});
    EXPECT_FALSE(Model().IsChanged()) << "the wait frame is no change to rebuild for";
    EXPECT_EQ(Call(504, {I(10)}), Result::Bool(false));
    EXPECT_EQ(Call(505, {I(10)}), Result::Bool(true));
    EXPECT_EQ(Call(506, {I(10)}), Result::Bool(false));
}

// The read state comes from message skip, is kept for the same message and
// for one with neither number nor name; the display restarts only for a
// new message, and shows after the rebuild or at once by 519.
TEST_F(MessageWindowFunctions, AMessageKeepsItsReadStateAndDisplayUntilItChanges)
{
    Message("one", 5);
    EXPECT_TRUE(Model().IsRead()) << "message 5 is marked read";
    EXPECT_FALSE(Shown()) << "not before the rebuild";
    Call(519, {I(10)});
    EXPECT_TRUE(Shown());

    SetMessageRead(6);
    Message("one", 5, "unread", 1, 1);
    EXPECT_TRUE(Model().IsRead()) << "the same text and number are not checked again";
    EXPECT_TRUE(Shown()) << "and the display is not restarted";
    EXPECT_FALSE(Model().IsChanged());

    Message("two", 7);
    EXPECT_FALSE(Model().IsRead());
    EXPECT_FALSE(Shown());
    Step();
    EXPECT_TRUE(Shown()) << "taken in by the frame's update";

    Message("three", 6);
    EXPECT_TRUE(Model().IsRead());
    Message("four", 0);
    EXPECT_TRUE(Model().IsRead()) << "no number and no name keep the read state";
    EXPECT_EQ(Model().GetMessageNumber(), 0);
    Message("five", 7);
    Message("six", -1);
    EXPECT_FALSE(Model().IsRead());
    EXPECT_EQ(Call(518, {I(10)}), Result::Text("six"));
    EXPECT_EQ(Call(520, {I(0)}), Result::Bool(false));
}

// The mark's shown flag is not part of a saved state: a loaded window hides
// its mark until the script shows it again.
TEST_F(MessageWindowFunctions, ALoadedWindowHidesItsMarkUntilShownAgain)
{
    Call(515, {I(10), B(true)});
    Step();
    EXPECT_TRUE(Window().GetMarkChild()->GetModel().shown);
    const std::int32_t state = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Call(797, {m_caller.RefArray(state)}), Result::Bool(true));
    ASSERT_EQ(Call(799, {m_caller.RefArray(state)}), Result::Bool(true));
    EXPECT_EQ(Call(516, {I(10)}), Result::Bool(false));
    Step();
    EXPECT_FALSE(Window().GetMarkChild()->GetModel().shown);
    Call(515, {I(10), B(true)});
    Step();
    EXPECT_TRUE(Window().GetMarkChild()->GetModel().shown);
}

// 793 colours a message window the system scene already has, keeping its
// other font values; 794 shows or hides it. Anything else is left alone.
TEST_F(MessageWindowFunctions, TheSystemScenesWindowTakesAFontColour)
{
    Call(525, {I(30), I(2), I(30), I(1), I(2), I(3), F(1.5f), I(4), I(5), I(6), F(0.5f)});
    Call(633, {I(31), S("bg"), I(0), I(1)});
    const std::int32_t state = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Call(798, {m_caller.RefArray(state)}), Result::Bool(true));
    ASSERT_EQ(Call(800, {m_caller.RefArray(state)}), Result::Bool(true));
    partsengine::CGUIScene& system = Engine().GetSystemScene();
    partsengine::CGUIComponent* part = Engine().FindSystemScenePart(30);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->GetViewKind(), CGUIMessageWindowView::kKind);
    const auto font = [&] { return static_cast<CGUIMessageWindowView*>(part->GetView())->GetModel().GetTextProperty(); };

    EXPECT_EQ(Call(793, {I(30), I(300), I(20), I(-5), I(9)}), Result::Void());
    EXPECT_EQ(font().color, (SColor{255, 20, 0, 255}));
    EXPECT_EQ((std::vector<float>{float(font().fontType), float(font().size), font().weight, font().edgeWeight}),
              (std::vector<float>{2, 30, 1.5f, 0.5f}));
    EXPECT_EQ(font().edgeColor, (SColor{4, 5, 6, 255}));
    Call(794, {I(30), B(false)});
    EXPECT_FALSE(part->GetModel().shown);

    // A plain part of the system scene, a missing one, and the main scene's
    // own window 30 take no colour; no part is made.
    partsengine::CGUIComponent* plain = Engine().FindSystemScenePart(31);
    ASSERT_NE(plain, nullptr);
    Call(793, {I(31), I(9), I(9), I(9), I(0)});
    Call(793, {I(32), I(9), I(9), I(9), I(0)});
    EXPECT_EQ(plain->GetViewKind(), 16) << "still a plain part";
    EXPECT_EQ(Engine().FindSystemScenePart(32), nullptr);
    EXPECT_FALSE(system.PartExists(32));
    EXPECT_FALSE(Exists(32));
    EXPECT_EQ(Model(30).GetTextProperty().color, (SColor{1, 2, 3, 255})) << "the main scene's window keeps its own";
}

// On the GL device: the Flat functions on a window that shows a CG leave
// its picture on screen.
class MessageWindowOnScreen : public MessageWindowFunctions {
protected:
    void Configure(testsupport::CPartsFrameFixture::SOptions& options) override
    {
        MessageWindowFunctions::Configure(options);
        options.gl = true;
        options.cgs.emplace_back("win", partstest::SolidPicture(60, 40, 30, 90, 160));
    }
};

TEST_F(MessageWindowOnScreen, TheFlatFunctionsLeaveACGPictureOnScreen)
{
    Call(498, {I(10), S("win")});
    Call(76, {I(10), F(20.0f), F(10.0f)});
    Step();
    EXPECT_EQ(Call(504, {I(10)}), Result::Bool(true));
    EXPECT_EQ(Call(505, {I(10)}), Result::Bool(true));
    EXPECT_EQ(Call(506, {I(10)}), Result::Bool(false));
    Step();
    testsupport::CTestSurface shot(640, 480);
    ASSERT_TRUE(m_frame->Draw(shot, 0xFF000000));
    testsupport::SaveSurfacePng(&shot, "MessageWindowCGAfterFlatCalls");
    const std::uint8_t* inside = shot.Pixel(50, 30);
    EXPECT_EQ((std::vector<int>{inside[0], inside[1], inside[2]}), (std::vector<int>{30, 90, 160}));
    const std::uint8_t* outside = shot.Pixel(90, 30);
    EXPECT_EQ((std::vector<int>{outside[0], outside[1], outside[2]}), (std::vector<int>{0, 0, 0}));
}

// A window telling a line, with its mark's loop hidden, looks the same
// after its parts state is saved, deleted and loaded back.
TEST_F(MessageWindowOnScreen, AWindowLooksTheSameAfterItsStateIsLoaded)
{
    Call(527, {I(10), I(2)});
    Call(521, {I(10), I(40), I(40), I(500), I(100)});
    Call(507, {I(10), S("loop%d"), I(1), I(2), I(250)});
    Call(511, {I(10), I(400), I(150), I(1)});
    Call(175, {I(10), B(true)});
    Message("A click, or a little wait, moves it on.", 3);
    for (int i = 0; i < 8; ++i)
        Step();
    ASSERT_EQ(Call(520, {I(10)}), Result::Bool(true));
    Call(515, {I(10), B(true)});
    Step();
    Call(515, {I(10), B(false)});
    Step();
    testsupport::CTestSurface before(640, 480), after(640, 480);
    ASSERT_TRUE(m_frame->Draw(before, 0xFF000000));
    const std::int32_t state = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Call(797, {m_caller.RefArray(state)}), Result::Bool(true));
    Call(0, {I(10)});
    ASSERT_EQ(Call(799, {m_caller.RefArray(state)}), Result::Bool(true));
    for (int i = 0; i < 3; ++i)
        Step();
    ASSERT_TRUE(m_frame->Draw(after, 0xFF000000));
    testsupport::SaveSurfacePng(&before, "MessageWindowBeforeSave");
    testsupport::SaveSurfacePng(&after, "MessageWindowAfterLoad");
    int differ = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            differ += std::memcmp(before.Pixel(x, y), after.Pixel(x, y), 3) != 0;
    EXPECT_EQ(differ, 0);
}

} // namespace
