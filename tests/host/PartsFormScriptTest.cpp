// A script makes part 10 a form with SetPartsType and reads its messages
// itself, while the player's drags and clicks come as SDL events through
// the main window's real pump: the title bar moves the form and reports the
// form as the clicked part, the close button brings Closing and the form
// hides; a double click folds it and a held right edge resizes it.

#include "tests/host/PartsPumpFixture.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIScene.h"
#include "parts/widgets/form/GUIFormView.h"

#include <string>
#include <vector>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIFormView;

// Part 10 a form at (40, 30) that drags; the frames of update, sprite frame
// and pump, each noting whether GetCursorParts answers 10 (the last such
// frame into global 2, a bit for each such frame into 3); then the queue read to its
// end: Closing's part into 0 and their count into 1, the counts of the
// form's DragBegin and Draging into 4 and 5.
std::string FormScript(int frames)
{
    std::string code = R"(main:
 CALLHLL "PartsEngine" "SuspendPartsInput" void
 PUSHGLOBALPAGE PUSH 2 PUSH -1 ASSIGN POP
 PUSH 10 PUSH 13 PUSH 1 CALLHLL "PartsEngine" "SetPartsType" void
 PUSH 10 F_PUSH 40.0 F_PUSH 30.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 10 PUSH 1 CALLHLL "PartsEngine" "SetPartsDrag" void
)";
    for (int i = 0; i < frames; ++i) {
        const std::string skip = "skip" + std::to_string(i);
        code += R"( PUSH 16 PUSH 16 PUSH 0 F_PUSH 1.0 F_PUSH 1.0 CALLHLL "PartsEngine" "UpdateParts" void
 CALLHLL "PartsEngine" "GetCursorParts" void PUSH 10 EQUALE JUMP_IF_ZERO )" +
                skip + "\n PUSHGLOBALPAGE PUSH 2 PUSH " + std::to_string(i) + R"( ASSIGN POP
 PUSHGLOBALPAGE PUSH 3 PUSHGLOBALPAGE PUSH 3 REF PUSH )" + std::to_string(1 << i) + R"( PLUS ASSIGN POP
)" + skip + R"(:
 CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
 CALLHLL "system" "Peek" void
)";
    }
    code += partspump::MessageLoop(R"( CALLHLL "PartsEngine" "GetMessagePartsNumber" void PUSH 10 EQUALE JUMP_IF_ZERO next
 CALLHLL "PartsEngine" "GetMessageType" void PUSH 30 EQUALE JUMP_IF_ZERO begin
 PUSHGLOBALPAGE PUSH 0 CALLHLL "PartsEngine" "GetMessagePartsNumber" void ASSIGN POP
 PUSHGLOBALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 1 REF PUSH 1 PLUS ASSIGN POP
begin:
 CALLHLL "PartsEngine" "GetMessageType" void PUSH 7 EQUALE JUMP_IF_ZERO draging
 PUSHGLOBALPAGE PUSH 4 PUSHGLOBALPAGE PUSH 4 REF PUSH 1 PLUS ASSIGN POP
draging:
 CALLHLL "PartsEngine" "GetMessageType" void PUSH 8 EQUALE JUMP_IF_ZERO next
 PUSHGLOBALPAGE PUSH 5 PUSHGLOBALPAGE PUSH 5 REF PUSH 1 PLUS ASSIGN POP
)");
    return partspump::PumpProgram(
        code, "int closingPart, int closings, int cursorFrame, int cursorFrameBits, int dragBegins, int dragings");
}

class PartsFormScript : public partspump::CPartsPumpTest {
protected:
    void SetUp() override
    {
        testsupport::CPartsFrameFixture::SOptions options;
        options.width = 640;
        options.height = 480;
        options.text = true;
        options.widgets = true;
        Start(options);
    }
    CGUIComponent* Part(int number) { return m_frame->Engine().GetMainScene().GetComponent(number); }
    CGUIFormView& Form() { return *static_cast<CGUIFormView*>(Part(10)->GetView()); }
    void Press(int x, int y)
    {
        MoveTo(x, y);
        testsupport::PushButton(true);
    }
};

TEST_F(PartsFormScript, TheTitleBarMovesAndReportsTheFormAndTheCloseButtonBringsClosingThenHides)
{
    float movedX = 0, movedY = 0;
    bool shownAfterClosing = false;
    m_pump.m_input = {
        nullptr,
        // The title bar (y 30..50) dragged by (40, 30).
        [this] { MoveTo(100, 40); },
        [this] { Press(100, 40); },
        [this] { MoveTo(130, 60); },
        [this] { MoveTo(140, 70); },
        [] { testsupport::PushButton(false); },
        // A click on the title bar where it is now.
        [&] {
            movedX = Part(10)->GetPosX();
            movedY = Part(10)->GetPosY();
            MoveTo(150, 70);
        },
        [this] { Press(150, 70); },
        [] { testsupport::PushButton(false); }, // 8: read at frame 9
        // The close button, 20 x 20 at the top right: (260..280, 60..80).
        [this] { Press(270, 70); },
        [] { testsupport::PushButton(false); },
        // 11: the click, and Closing in the update after it.
        [&] { shownAfterClosing = Part(10)->GetModel().shown; },
        nullptr, // 12: hidden
        nullptr,
    };
    const int frames = int(m_pump.m_input.size());
    const std::vector<int> globals = RunScript(FormScript(frames), std::size_t(frames), 6);
    ASSERT_EQ(globals.size(), 6u);
    EXPECT_EQ(movedX, 80.0f);
    EXPECT_EQ(movedY, 60.0f);
    EXPECT_EQ(globals[0], 10) << "Closing is the form's";
    EXPECT_EQ(globals[1], 1);
    EXPECT_EQ(globals[2], 9) << "the frame that read the title bar's click";
    EXPECT_TRUE(globals[3] & (1 << 9));
    EXPECT_EQ(globals[4], 1);
    EXPECT_GE(globals[5], 2) << "the form's drag events reach the queue";
    EXPECT_TRUE(shownAfterClosing);
    EXPECT_FALSE(Part(10)->GetModel().shown);
}

TEST_F(PartsFormScript, ADoubleClickOnTheTitleBarFoldsTheFormAndASecondGivesItBack)
{
    std::vector<int> heights;
    const auto note = [&] { heights.push_back(Form().GetHeight(1)); };
    m_pump.m_input = {
        nullptr,
        [this] { MoveTo(100, 40); },
        [this] { Press(100, 40); },
        [] { testsupport::PushButton(false); },
        [this] { Press(100, 40); },
        [] { testsupport::PushButton(false); },
        note,
        [this] { Press(100, 40); },
        [] { testsupport::PushButton(false); },
        [this] { Press(100, 40); },
        [] { testsupport::PushButton(false); },
        note,
    };
    const int frames = int(m_pump.m_input.size());
    RunScript(FormScript(frames), std::size_t(frames), 0);
    EXPECT_EQ(heights, (std::vector<int>{24, 200}));
}

TEST_F(PartsFormScript, AtWindowScaleTwoTheTitleBarFollowsTheCursorInViewPixels)
{
    // The window keeps its 640 x 480 client; the view is half of it.
    m_window->SetScale(0.5f);
    if (!m_window->DrawFrame())
        GTEST_SKIP() << "no OpenGL context can be made on this machine";
    float x = 0, y = 0;
    // The title bar at view (40..240, 30..50) is at window (80..480, 60..100).
    m_pump.m_input = {
        nullptr,
        [this] { MoveTo(200, 80); },
        [this] { Press(200, 80); },
        [this] { MoveTo(230, 100); },
        [this] { MoveTo(260, 120); },
        [] { testsupport::PushButton(false); },
        [&] {
            x = Part(10)->GetPosX();
            y = Part(10)->GetPosY();
        },
    };
    const int frames = int(m_pump.m_input.size());
    RunScript(FormScript(frames), std::size_t(frames), 0);
    EXPECT_EQ(x, 70.0f);
    EXPECT_EQ(y, 50.0f);
}

} // namespace
