// A slow frame takes everything the player did since the last one: a move
// and the wheel end no pump, so the frame that takes a release also takes
// the moves before it, and the frame that takes the wheel the moves after
// it. What the player did is told where it was done: a drag ends where the
// button was let go, a notch goes to the part under the pointer where it was
// turned. The input comes as SDL events through the main window's real
// pump, in-process.

#include "tests/host/PartsPumpFixture.h"

#include "host/ibis/IbisInputEngine.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIScene.h"
#include "parts/widgets/listbox/GUIListBoxView.h"
#include "parts/widgets/multitextbox/GUIMultiTextBoxView.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"
#include "parts/widgets/textbox/GUITextBoxView.h"
#include "tests/images/ImageFixture.h"
#include "tools/cg/CGWriters.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIListBoxView;
using partsengine::CGUIMultiTextBoxView;
using partsengine::CGUIScrollbarView;
using partsengine::CGUITextBoxView;
using testsupport::CLibraryCaller;

class PartsSlowFrameInput : public partspump::CPartsPumpTest {
protected:
    void SetUp() override
    {
        testsupport::CPartsFrameFixture::SOptions options;
        options.width = 640;
        options.height = 480;
        options.text = true;
        options.widgets = true;
        ISurface* picture = imagetest::Pattern(100, 50);
        options.cgs.emplace_back("plate", cgtool::WriteQNT(picture));
        picture->Release();
        Start(options);
    }

    CGUIComponent* Part(int number) { return m_frame->Engine().GetMainScene().GetComponent(number); }

    // The script: the parts' input on, `setup`, then the frames of the
    // test's input; the pump stops after them.
    void Run(const std::string& setup)
    {
        const std::size_t frames = m_pump.m_input.size() + 2;
        const std::string code = "main:\n CALLHLL \"PartsEngine\" \"SuspendPartsInput\" void\n" + setup +
                                 partspump::FrameLines(int(frames)) + "idle:\n CALLHLL \"system\" \"Peek\" void\n JUMP idle\n";
        RunScript(partspump::PumpProgram(code, "int unused"), frames, 0);
    }

    // A press at `from` read by one frame, then quick moves in eight steps
    // to `to` and the release there, all read by the next.
    void AddDrag(int fromX, int fromY, int toX, int toY)
    {
        m_pump.m_input.push_back([=, this] {
            MoveTo(fromX, fromY);
            testsupport::PushButton(true);
        });
        m_pump.m_input.push_back([=, this] {
            for (int step = 1; step <= 8; ++step)
                MoveTo(fromX + (toX - fromX) * step / 8, fromY + (toY - fromY) * step / 8);
            testsupport::PushButton(false);
        });
    }
    void AddTyped(const char* text)
    {
        m_pump.m_input.push_back([this, text] { testsupport::PushText(text, SDL_GetWindowID(Sdl())); });
    }
};

// Part 20 a vertical scroll bar at (20, 50) (length 256, buttons 24, total
// 100, visible 10: travel 188, range 90); part 30 a text box at (100, 50),
// part 31 a multi-line text box at (100, 120), both holding "abcdefghij";
// part 40 a draggable picture at (450, 50). Each is dragged in two frames
// and let go: the thumb's 160 pixels are 76 of the range, each box selects
// its whole text, which the letter typed next replaces, and the picture
// moves by the drag's length.
TEST_F(PartsSlowFrameInput, ADragWhoseLastMovesComeWithTheReleaseEndsWhereItWasLetGo)
{
    AddDrag(32, 84, 32, 244);
    AddDrag(103, 65, 390, 65);
    AddTyped("x");
    AddDrag(102, 122, 390, 210);
    AddTyped("y");
    AddDrag(460, 60, 540, 220);
    Run(R"( PUSH 20 PUSH 2 PUSH 1 CALLHLL "PartsEngine" "SetPartsType" void
 PUSH 20 F_PUSH 20.0 F_PUSH 50.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 20 PUSH 10 CALLHLL "PartsEngine" "SetVScrollbarVisibleAmount" void
 PUSH 30 PUSH 300 PUSH 30 CALLHLL "PartsEngine" "SetTextBoxSize" void
 PUSH 30 F_PUSH 100.0 F_PUSH 50.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 30 S_PUSH "abcdefghij" CALLHLL "PartsEngine" "SetTextBoxText" void
 PUSH 31 PUSH 300 PUSH 100 CALLHLL "PartsEngine" "SetMultiTextBoxSize" void
 PUSH 31 F_PUSH 100.0 F_PUSH 120.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 31 S_PUSH "abcdefghij" CALLHLL "PartsEngine" "SetMultiTextBoxText" void
 PUSH 40 S_PUSH "plate" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
 PUSH 40 F_PUSH 450.0 F_PUSH 50.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 40 PUSH 1 CALLHLL "PartsEngine" "SetPartsClickable" void
 PUSH 40 PUSH 1 CALLHLL "PartsEngine" "SetPartsDrag" void
)");
    EXPECT_EQ(static_cast<CGUIScrollbarView*>(Part(20)->GetView())->GetModel().GetScrollPosition(), 76);
    EXPECT_EQ(static_cast<CGUITextBoxView*>(Part(30)->GetView())->GetModel().GetText(), "x");
    EXPECT_EQ(static_cast<CGUIMultiTextBoxView*>(Part(31)->GetView())->GetModel().GetText(), "y");
    EXPECT_EQ(Part(40)->GetModel().x, 530.0f);
    EXPECT_EQ(Part(40)->GetModel().y, 210.0f);
}

// Parts 50 and 51: list boxes of 20 lines of 20 pixels, 100 pixels high,
// at (100, 50) and (350, 50), their user values 5 and 6. The frames of the
// test's input run over them, the script clearing the wheel's counters
// after them; a notch scrolls a list by 3 items.
class PartsSlowFrameWheel : public PartsSlowFrameInput {
protected:
    void RunOverTwoLists(const std::function<void()>& oneFrame)
    {
        m_pump.m_input = {oneFrame, [] { ibis::GetInputEngine()->ResetWheel(); }};
        std::string setup;
        for (const char* part : {"50", "51"}) {
            setup += std::string(" PUSH ") + part + " PUSH 200 PUSH 100 CALLHLL \"PartsEngine\" \"SetListBoxSize\" void\n" +
                     " PUSH " + part + " PUSH 20 CALLHLL \"PartsEngine\" \"SetListBoxLineHeight\" void\n";
            for (int item = 0; item < 20; ++item)
                setup += std::string(" PUSH ") + part + " S_PUSH \"item\" CALLHLL \"PartsEngine\" \"AddListBoxItem\" void\n";
        }
        setup += R"( PUSH 50 F_PUSH 100.0 F_PUSH 50.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 51 F_PUSH 350.0 F_PUSH 50.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 50 PUSH 5 CALLHLL "PartsEngine" "SetPartsUserValue" void
 PUSH 51 PUSH 6 CALLHLL "PartsEngine" "SetPartsUserValue" void
)";
        Run(setup);
    }
    int Scrolled(int part) { return m_caller.Call(382, {CLibraryCaller::Int(part)}).value; }
};

// Two notches toward the player over the first and a move over the second,
// read by one frame: the first scrolls by 2 x 3 items and takes the wheel,
// the second neither.
TEST_F(PartsSlowFrameWheel, TwoNotchesOverAListAndAMoveElsewhereInOneFrameScrollThatList)
{
    RunOverTwoLists([this] {
        MoveTo(150, 80);
        testsupport::PushWheel(-1.0f, SDL_GetWindowID(Sdl()));
        testsupport::PushWheel(-1.0f, SDL_GetWindowID(Sdl()));
        MoveTo(400, 80);
    });
    EXPECT_EQ(Scrolled(50), 6);
    EXPECT_EQ(Scrolled(51), 0);
    EXPECT_EQ(TakeMessages({{partsengine::kEventMouseWheel, "MouseWheel"}}),
              (std::vector<std::string>{"0/-1 MouseWheel (0, 2)", "50/5 MouseWheel (0, 2)"}));
}

// A notch over each list, read by one frame: each scrolls once, by its own
// notch.
TEST_F(PartsSlowFrameWheel, ANotchOverEachOfTwoListsInOneFrameScrollsEachOnce)
{
    RunOverTwoLists([this] {
        MoveTo(150, 80);
        testsupport::PushWheel(-1.0f, SDL_GetWindowID(Sdl()));
        MoveTo(400, 80);
        testsupport::PushWheel(-1.0f, SDL_GetWindowID(Sdl()));
    });
    EXPECT_EQ(Scrolled(50), 3);
    EXPECT_EQ(Scrolled(51), 3);
    EXPECT_EQ(TakeMessages({{partsengine::kEventMouseWheel, "MouseWheel"}}),
              (std::vector<std::string>{"0/-1 MouseWheel (0, 2)", "50/5 MouseWheel (0, 1)", "51/6 MouseWheel (0, 1)"}));
}

} // namespace
