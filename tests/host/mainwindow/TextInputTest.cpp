/*
 * Feeds typed text and input method editing into a real main window and checks what its text input
 * collects, where the composition area lies and how the composition font is derived. Events are
 * pushed first and take effect when Pump lets the window handle them, so a check usually follows a
 * Pump. Text arrives as UTF-8 and is compared in code page 932. The clock and the display are
 * fakes, which lets the timing test step to an exact millisecond. The last test reaches the same
 * text input through the numbered functions of the script library.
 */
#include "host/mainwindow/MainWindow.h"

#include "foundation/common/InterfaceIds.h"
#include "host/platformlibs/PlatformLibraries.h"
#include "platform/Headless.h"
#include "platform/Window.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowEvents.h"

#include <gtest/gtest.h>

namespace {

using testsupport::PushEditing;
using testsupport::PushText;
namespace wm = platform::wm;

// "日本語" in UTF-8 and in code page 932.
constexpr const char* kJapaneseUtf8 = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";
const std::string kJapanese = "\x93\xfa\x96\x7b\x8c\xea";

// The window owns the text input: input is fetched from it through QueryInterface, and TearDown
// releases the window alone. A test must not use input after that.
class TextInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::CHeadlessUi::Instance().Reset();
        // The starting time that the later clock values count from.
        clock.Set(1000);
        window = new mainwindow::CMainWindow(nullptr);
        ASSERT_TRUE(window->Initialize(&mainSystem));
        input = static_cast<IInputString*>(window->QueryInterface(IID_IInputString));
        ASSERT_NE(input, nullptr);
    }
    void TearDown() override { window->Release(); }

    // A failing ASSERT leaves only this helper, not the test that called it, so the test's
    // remaining checks still run.
    void Pump() { ASSERT_TRUE(window->PumpMessages()); }
    platform::SRect Area()
    {
        platform::SRect area;
        platform::GetTextInputRect(area);
        return area;
    }

    testsupport::CFakeClock clock;
    testsupport::CFakeDisplay display;
    testsupport::CTempFolder temp;
    testsupport::CSaveFolder save{temp.Engine()};
    testsupport::CFakeMainSystem mainSystem;
    mainwindow::CMainWindow* window = nullptr;
    IInputString* input = nullptr;
};

// Collecting runs from Begin to End. Text pushed outside that span is dropped, the collected text
// stays readable after End, and the next Begin empties it.
TEST_F(TextInput, TypedTextIsCollectedInCodePage932WithoutControlCharacters)
{
    PushText("x");
    Pump();
    EXPECT_STREQ(input->GetText(), "") << "not collecting yet";

    input->Begin();
    PushText(kJapaneseUtf8);
    // Delete (7F), backspace (08) and carriage return (0D) are dropped, so only "a" and "b"
    // remain. The literal is split because b after \x0d would count as another hex digit.
    PushText("a\x7f\x08\x0d" "b");
    Pump();
    EXPECT_EQ(input->GetText(), kJapanese + "ab");

    input->End();
    PushText("z");
    Pump();
    EXPECT_EQ(input->GetText(), kJapanese + "ab") << "the text outlives the end";
    input->Begin();
    EXPECT_STREQ(input->GetText(), "") << "a begin starts empty";
    // Text can also be appended directly, without an event or a Pump.
    input->AppendText("q");
    input->ClearText();
    EXPECT_STREQ(input->GetText(), "");
}

// An editing event with text starts or continues a composition. It ends through an empty editing
// event, through committed text, or through CloseIME.
TEST_F(TextInput, ComposingFollowsTheInputMethodsEditing)
{
    input->Begin();
    PushEditing("\xe3\x81\xab"); // "に"
    Pump();
    EXPECT_TRUE(input->IsComposing());
    PushEditing("\xe3\x81\xab\xe3\x81\xbb"); // still composing: "にほ"
    PushEditing("");
    Pump();
    EXPECT_FALSE(input->IsComposing()) << "an emptied composition ends it";

    PushEditing("\xe3\x81\xab");
    PushText(kJapaneseUtf8);
    Pump();
    EXPECT_FALSE(input->IsComposing()) << "a commit ends it";
    // Only the committed text is collected; the character shown while composing leaves no trace.
    EXPECT_EQ(input->GetText(), kJapanese);

    // Closing drops a composition in progress; the open state is ours.
    input->OpenIME();
    EXPECT_TRUE(input->IsIMEOpen());
    PushEditing("\xe3\x81\xab");
    Pump();
    ASSERT_TRUE(input->IsComposing());
    input->CloseIME();
    Pump();
    EXPECT_FALSE(input->IsComposing());
    EXPECT_FALSE(input->IsIMEOpen());
    EXPECT_FALSE(input->HasCandidates());
}

// Setting the position takes effect at once, but a move of the picture inside the window is
// noticed only on a tick that comes every 200 ms.
TEST_F(TextInput, TheCompositionAreaFollowsTheLetterboxedPictureWithin200Ms)
{
    input->SetCompositionFont(24, "MS Gothic", 400);
    input->SetCompositionPos(100, 200);
    platform::SRect area = Area();
    EXPECT_EQ(area.left, 100);
    EXPECT_EQ(area.top, 200);
    EXPECT_EQ(area.Height(), 24) << "one line of the font";

    // Over a 1920 x 1200 desktop the 1920 x 1080 picture sits 60 lower.
    clock.Set(1200);
    // This Pump takes the tick at 1200, before the switch to full screen, so the next one is due
    // at 1400.
    Pump();
    ASSERT_TRUE(window->EnterFullScreen());
    // 199 ms after the last tick, one short of the period, so the old position must still stand.
    clock.Set(1399);
    Pump();
    EXPECT_EQ(Area().top, 200) << "the next tick has not come";
    clock.Set(1400);
    Pump();
    area = Area();
    EXPECT_EQ(area.left, 100);
    // The desktop is 120 rows taller than the picture and half of that lies above it: 200 + 60 =
    // 260. The widths are equal, so left stays at 100.
    EXPECT_EQ(area.top, 260);

    ASSERT_TRUE(window->LeaveFullScreen());
    clock.Set(1600);
    Pump();
    EXPECT_EQ(Area().top, 200);
}

// Works on a CInputString of its own, without the window, and reads back the font description it
// derives.
TEST_F(TextInput, TheFontIsScaledCutAndMadeAgainOnlyWhenItChanges)
{
    using Font = mainwindow::CInputString::SCompositionFont;
    mainwindow::CInputString text;
    text.SetCompositionFont(24, "Face", 400);
    // The height is held as a negative number, so 24 becomes -24. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(text.GetCompositionFont(), (Font{-24, "Face", 400}));
    text.SetCompositionFont(24, "Face", 700);
    EXPECT_EQ(text.GetCompositionFont(), (Font{-24, "Face", 700})) << "a weight alone makes it again";

    // No offset and half scale: 24 * 0.5 = 12, held as -12. The change of view alone is enough to
    // derive the font again.
    text.SetViewTransform(0, 0, 0.5f, 0.5f);
    EXPECT_EQ(text.GetCompositionFont(), (Font{-12, "Face", 700})) << "the view's scale reaches the font";

    // 30 bytes and then a two-byte character that would not fit whole.
    const std::string longFace = std::string(30, 'f') + "\x83\x53" + "tail";
    text.SetCompositionFont(24, longFace.c_str(), 700);
    // The two-byte character is dropped whole, not cut after its lead byte, and "tail" goes with
    // it. The half scale set earlier still applies, hence -12.
    EXPECT_EQ(text.GetCompositionFont(), (Font{-12, std::string(30, 'f'), 700}));
}

// Functions are called by number, so a renumbering would break scripts without a compile error;
// this test ties the numbers to what they do.
TEST_F(TextInput, TheLibraryForwardsToTheWindowAndAnswersItsDefaultsWithout)
{
    using testsupport::CLibraryCaller;
    using Result = CLibraryCaller::SResult;
    ASSERT_TRUE(inputstring::CreateInputString());
    CLibraryCaller caller(inputstring::InputStringDispatch);
    // The library is created but the main system offers no text input, so the calls answer false
    // and an empty text without failing.
    EXPECT_EQ(caller.Call(6, {}), Result::Bool(false));
    EXPECT_EQ(caller.Call(7, {}), Result::Text("")) << "no text input to be found yet";

    // From here the same caller reaches the window's text input. The library looks it up at the
    // time of the call, not when it is created.
    mainSystem.provided.emplace_back(IID_IInputString, input);
    EXPECT_EQ(caller.Call(2, {}), Result::Void());
    PushText(kJapaneseUtf8);
    Pump();
    EXPECT_EQ(caller.Call(7, {}), Result::Text(kJapanese));
    EXPECT_EQ(caller.Call(4, {}), Result::Void());
    EXPECT_EQ(caller.Call(6, {}), Result::Bool(true));
    EXPECT_EQ(caller.Call(0, {CLibraryCaller::Int(20), caller.String("Face"), CLibraryCaller::Int(400)}), Result::Void());
    EXPECT_EQ(caller.Call(1, {CLibraryCaller::Int(10), CLibraryCaller::Int(20)}), Result::Void());
    // Functions 0 and 1 set the font and the position. The picture is not shifted in the window
    // here, so 20 arrives unchanged as the top and as the height of one line.
    EXPECT_EQ(Area().top, 20);
    EXPECT_EQ(Area().Height(), 20);
    PushEditing("\xe3\x81\xab");
    Pump();
    EXPECT_EQ(caller.Call(9, {}), Result::Bool(true));
    EXPECT_EQ(caller.Call(5, {}), Result::Void());
    Pump();
    EXPECT_EQ(caller.Call(9, {}), Result::Bool(false));
    EXPECT_EQ(caller.Call(10, {}), Result::Bool(false));
    EXPECT_EQ(caller.Call(8, {}), Result::Void());
    EXPECT_EQ(caller.Call(7, {}), Result::Text(""));
    // 11 is past the last function, and an unknown number is reported as invalid, not as a default
    // value.
    EXPECT_EQ(caller.Call(11, {}), Result::Invalid());
    inputstring::DestroyInputString();
}

} // namespace
