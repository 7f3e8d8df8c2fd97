// A script makes a text box, focuses it and reads its Changed and Fixed
// messages itself, while the player's keys, typed text and compositions
// come as SDL events through the main window's real pump; and in a window
// showing the view twice as large, a click places the caret under the
// pointer and the input method's area stands at the caret in window pixels.

#include "tests/host/PartsPumpFixture.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIScene.h"
#include "parts/widgets/textbox/GUITextBoxView.h"
#include "tests/support/FakeClock.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using partsengine::CGUITextBoxView;
using testsupport::PushKey;

// "日本語" in UTF-8 and in code page 932.
constexpr const char* kNihongoUtf8 = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";
const std::string kNihongo = "\x93\xfa\x96\x7b\x8c\xea";

// The parts' input on (the stack's first step), part 10 made a text box at (20, 30) with user value 7 and focused; the
// frames of update, sprite frame and pump; then the queue read to its end:
// its Changed (1) and Fixed (2) messages of part 10 as the digits of global
// 0 in order, and the user value of the last one in global 1.
std::string TextBoxScript(int frames)
{
    std::string code = R"(main:
 CALLHLL "PartsEngine" "SuspendPartsInput" void
 PUSH 10 PUSH 4 PUSH 1 CALLHLL "PartsEngine" "SetPartsType" void
 PUSH 10 F_PUSH 20.0 F_PUSH 30.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 10 PUSH 7 CALLHLL "PartsEngine" "SetPartsUserValue" void
 PUSH 10 CALLHLL "PartsEngine" "SetPartsFocus" void
)";
    code += partspump::FrameLines(frames);
    code += partspump::MessageLoop(R"( CALLHLL "PartsEngine" "GetMessagePartsNumber" void PUSH 10 EQUALE JUMP_IF_ZERO next
 CALLHLL "PartsEngine" "GetMessageType" void PUSH 22 EQUALE JUMP_IF_ZERO fixed
 PUSHGLOBALPAGE PUSH 0 PUSHGLOBALPAGE PUSH 0 REF PUSH 10 MUL PUSH 1 PLUS ASSIGN POP
 PUSHGLOBALPAGE PUSH 1 CALLHLL "PartsEngine" "GetMessageUserValue" void ASSIGN POP
fixed:
 CALLHLL "PartsEngine" "GetMessageType" void PUSH 26 EQUALE JUMP_IF_ZERO next
 PUSHGLOBALPAGE PUSH 0 PUSHGLOBALPAGE PUSH 0 REF PUSH 10 MUL PUSH 2 PLUS ASSIGN POP
 PUSHGLOBALPAGE PUSH 1 CALLHLL "PartsEngine" "GetMessageUserValue" void ASSIGN POP
)");
    return partspump::PumpProgram(code, "int events, int userValue");
}

class PartsTextInput : public partspump::CPartsPumpTest {
protected:
    void SetUp() override
    {
        m_clock.Set(1000);
        testsupport::CPartsFrameFixture::SOptions options;
        options.width = 640;
        options.height = 480;
        options.text = true;
        options.widgets = true;
        Start(options);
    }
    void TearDown() override
    {
        // The box ends its input on the window's input method as it goes.
        m_caller.Call(0, {testsupport::CLibraryCaller::Int(10)});
        CPartsPumpTest::TearDown();
    }
    CGUITextBoxView& Box() { return *static_cast<CGUITextBoxView*>(m_frame->Engine().GetMainScene().GetComponent(10)->GetView()); }
    // Typed and composed text goes to the main window; other windows of
    // the process were made before it.
    void PushText(const char* text) { testsupport::PushText(text, SDL_GetWindowID(Sdl())); }
    void PushEditing(const char* text) { testsupport::PushEditing(text, SDL_GetWindowID(Sdl())); }
    // A key pressed in one frame and released in the next.
    void AddKey(SDL_Scancode key)
    {
        m_pump.m_input.push_back([key] { PushKey(key, true); });
        m_pump.m_input.push_back([key] { PushKey(key, false); });
    }

    testsupport::CFakeClock m_clock;
};

TEST_F(PartsTextInput, TypedAndComposedTextReachesTheScriptAsChangedThenEnterFixesIt)
{
    m_pump.m_input = {
        nullptr,
        [this] { PushText("abc"); },
        // "に" being composed holds Left and Backspace back.
        [this] { PushEditing("\xe3\x81\xab"); },
    };
    AddKey(SDL_SCANCODE_LEFT);
    AddKey(SDL_SCANCODE_BACKSPACE);
    // The commit lands whole at the caret.
    m_pump.m_input.push_back([this] { PushText(kNihongoUtf8); });
    AddKey(SDL_SCANCODE_RETURN);
    m_pump.m_input.push_back(nullptr);
    const std::size_t frames = m_pump.m_input.size() + 1;

    EXPECT_EQ(RunScript(TextBoxScript(int(frames)), frames, 2), (std::vector<int>{112, 7}));
    EXPECT_EQ(Box().GetModel().GetText(), "abc" + kNihongo);
    EXPECT_EQ(Box().GetCaretIndex(), 6);
}

TEST_F(PartsTextInput, AtWindowScaleTwoAClickPlacesTheCaretAndTheInputMethodAreaFollowsIt)
{
    // The window keeps its 640 x 480 client; the view is half of it.
    m_window->SetScale(0.5f);
    ASSERT_EQ(m_window->GetViewWidth(), 320);
    // A drawn frame builds the window's view, stretched to the client.
    if (!m_window->DrawFrame())
        GTEST_SKIP() << "no OpenGL context can be made on this machine";
    constexpr int kViewX = 60;
    float caretX = 0;
    float caretY = 0;
    platform::SRect area;
    m_pump.m_input = {
        nullptr,
        [this] { PushText("abcdef"); },
        // Unmapped, the window point would lie past the text's end.
        [this] { MoveTo(2 * kViewX, 2 * 40); },
        [] { testsupport::PushButton(true); },
        [] { testsupport::PushButton(false); },
        // The window's timer hands the view's place to the input method.
        [this] { m_clock.Advance(500); },
        [&] {
            Box().GetCaret()->GetScreenPos(caretX, caretY);
            platform::GetTextInputRect(area);
        },
    };
    const std::size_t frames = m_pump.m_input.size();
    RunScript(TextBoxScript(int(frames)), frames, 0);

    const int index = Box().GetCaretIndex();
    EXPECT_GT(index, 0);
    EXPECT_LT(index, 6);
    EXPECT_LE(std::abs(caretX - float(kViewX)), 8.0f) << "the caret stands where the pointer clicked";
    EXPECT_EQ(area.left, int(2 * caretX));
    EXPECT_EQ(area.top, int(2 * caretY));
}

// The script's input-method switch and its discarding of an edit, with
// the window's real pump between the parts' updates: 370 false cancels an
// open composition (371 then false), 372 brings the stored text back and
// drops typed text not yet taken.
TEST_F(PartsTextInput, TheScriptClosesTheInputMethodAndDiscardsAnEdit)
{
    using testsupport::CLibraryCaller;
    const auto call = [this](unsigned function, std::vector<tarnvm::CHLLArg> arguments) {
        return m_caller.Call(function, std::move(arguments));
    };
    const auto frame = [this] {
        m_pump.m_window->PumpMessages();
        m_frame->Update(16);
    };
    call(14, {});
    call(72, {CLibraryCaller::Int(10), CLibraryCaller::Int(4), CLibraryCaller::Int(1)});
    call(68, {CLibraryCaller::Int(10)});
    frame();
    auto* input = static_cast<IInputString*>(m_window->QueryInterface(IID_IInputString));
    ASSERT_NE(input, nullptr);
    PushText("abc");
    frame();
    ASSERT_EQ(Box().GetText(), "abc");
    EXPECT_EQ(call(371, {CLibraryCaller::Int(10)}), CLibraryCaller::SResult::Bool(true));

    PushEditing("\xe3\x81\xab");
    m_pump.m_window->PumpMessages();
    ASSERT_TRUE(input->IsComposing());
    call(370, {CLibraryCaller::Int(10), CLibraryCaller::Bool(false)});
    // The window hears of the cancelled composition at its next pump.
    m_pump.m_window->PumpMessages();
    EXPECT_FALSE(input->IsComposing());
    EXPECT_FALSE(input->IsIMEOpen());
    EXPECT_EQ(call(371, {CLibraryCaller::Int(10)}), CLibraryCaller::SResult::Bool(false));
    call(370, {CLibraryCaller::Int(10), CLibraryCaller::Bool(true)});
    EXPECT_TRUE(input->IsIMEOpen());

    // The script stores a text; typing reaches the window but no update
    // has taken it yet.
    call(346, {CLibraryCaller::Int(10), m_caller.String("stored")});
    PushText("de");
    m_pump.m_window->PumpMessages();
    call(372, {CLibraryCaller::Int(10)});
    EXPECT_EQ(Box().GetText(), "stored");
    frame();
    EXPECT_EQ(Box().GetText(), "stored");
    EXPECT_EQ(call(347, {CLibraryCaller::Int(10)}), CLibraryCaller::SResult::Text("stored"));
}

} // namespace
