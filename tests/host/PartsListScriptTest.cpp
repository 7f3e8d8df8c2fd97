// A script makes a scroll bar, a list box and a combo box with SetPartsType
// and reads their Scroll and Selected messages itself, while the player's
// drags, clicks and wheel turns come as SDL events through the main
// window's real pump.

#include "tests/host/PartsPumpFixture.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIScene.h"
#include "parts/widgets/combobox/GUIComboBoxView.h"
#include "parts/widgets/listbox/GUIListBoxView.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"

#include <string>
#include <vector>

namespace {

using partsengine::CGUIComboBoxView;
using partsengine::CGUIComponent;
using partsengine::CGUIListBoxView;
using partsengine::CGUIScrollbarView;

constexpr int kListFrames = 14;

// Parts 10 (a vertical scroll bar at (20, 10)), 11 (a list box at (100,
// 10)) and 12 (a combo box at (300, 10)) with user values 7, 8 and 9; the
// frames of update, sprite frame and pump; then the queue read to its end:
// the last Scroll's part, position and range into globals 0 to 2, the last
// Selected value of part 11 and 12 into globals 3 and 4, and the number of
// Scroll messages into global 5.
std::string ListScript()
{
    std::string code = R"(main:
 CALLHLL "PartsEngine" "SuspendPartsInput" void
 PUSHGLOBALPAGE PUSH 3 PUSH -9 ASSIGN POP
 PUSHGLOBALPAGE PUSH 4 PUSH -9 ASSIGN POP
)";
    const int kinds[] = {CGUIScrollbarView::kVerticalKind, CGUIListBoxView::kKind, CGUIComboBoxView::kKind};
    const int xs[] = {20, 100, 300};
    for (int i = 0; i < 3; ++i) {
        const std::string part = std::to_string(10 + i);
        code += " PUSH " + part + " PUSH " + std::to_string(kinds[i]) +
                " PUSH 1 CALLHLL \"PartsEngine\" \"SetPartsType\" void\n PUSH " + part + " F_PUSH " +
                std::to_string(xs[i]) + ".0 F_PUSH 10.0 CALLHLL \"PartsEngine\" \"SetPartsPos\" void\n PUSH " + part +
                " PUSH " + std::to_string(7 + i) + " CALLHLL \"PartsEngine\" \"SetPartsUserValue\" void\n";
    }
    code += partspump::FrameLines(kListFrames);
    code += partspump::MessageLoop(R"( CALLHLL "PartsEngine" "GetMessageType" void PUSH 21 EQUALE JUMP_IF_ZERO selected
 PUSHGLOBALPAGE PUSH 0 CALLHLL "PartsEngine" "GetMessagePartsNumber" void ASSIGN POP
 PUSHGLOBALPAGE PUSH 1 PUSH 0 CALLHLL "PartsEngine" "GetMessageValueInt" void ASSIGN POP
 PUSHGLOBALPAGE PUSH 2 PUSH 1 CALLHLL "PartsEngine" "GetMessageValueInt" void ASSIGN POP
 PUSHGLOBALPAGE PUSH 5 PUSHGLOBALPAGE PUSH 5 REF PUSH 1 PLUS ASSIGN POP
selected:
 CALLHLL "PartsEngine" "GetMessageType" void PUSH 25 EQUALE JUMP_IF_ZERO next
 PUSHGLOBALPAGE CALLHLL "PartsEngine" "GetMessagePartsNumber" void PUSH 8 MINUS
 PUSH 0 CALLHLL "PartsEngine" "GetMessageValueInt" void ASSIGN POP
)");
    return partspump::PumpProgram(code, "int scrollPart, int position, int range, int list, int combo, int scrolls");
}

class PartsListScript : public partspump::CPartsPumpTest {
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
    template <typename View>
    View& ViewOf(int number)
    {
        return *static_cast<View*>(Part(number)->GetView());
    }
};

TEST_F(PartsListScript, DragsClicksAndWheelTurnsReachTheScriptAsScrollAndSelected)
{
    auto press = [this](int x, int y) {
        MoveTo(x, y);
        testsupport::PushButton(true);
    };
    auto release = [] { testsupport::PushButton(false); };
    m_pump.m_input = {
        // Once the script made the parts: a bar of range 90 (its thumb at
        // (32, 34..54)), a list of 20 items in 6 lines of 16 and a combo
        // box of four items.
        [this] {
            ViewOf<CGUIScrollbarView>(10).GetModel().visible = 10;
            ViewOf<CGUIListBoxView>(11).GetModel().SetSize(120, 100);
            for (int i = 0; i < 20; ++i)
                ViewOf<CGUIListBoxView>(11).GetModel().AddItem("item" + std::to_string(i));
            ViewOf<CGUIComboBoxView>(12).GetModel().SetSize(120, 16);
            for (const char* item : {"a", "b", "c", "d"})
                ViewOf<CGUIComboBoxView>(12).AddListItem(item);
        },
        // The thumb dragged 94 pixels down: half the travel.
        [this] { MoveTo(32, 44); },
        [press] { press(32, 44); },
        [this] { MoveTo(32, 44 + 94); },
        release,
        // A notch toward the player over the list, then a click on its
        // second line (y 26..42), now item 4.
        [this] { MoveTo(140, 40); },
        // Other windows of the process were made before the main one.
        [this] { testsupport::PushWheel(-1, SDL_GetWindowID(Sdl())); },
        // The notches add up until the game clears them, as its loop does
        // once the frame read them.
        [press] {
            ibis::GetInputEngine()->ResetWheel();
            press(140, 30);
        },
        release,
        // The combo box opened, and its third item (y 26 + 32..48) chosen.
        [press] { press(340, 18); },
        release,
        [press] { press(340, 66); },
        release,
    };
    EXPECT_EQ(RunScript(ListScript(), kListFrames, 6), (std::vector<int>{10, 45, 90, 4, 2, 1}));
    EXPECT_EQ(ViewOf<CGUIListBoxView>(11).GetModel().GetScrollPosition(), 3);
    EXPECT_EQ(ViewOf<CGUIComboBoxView>(12).GetModel().GetText(), "c");
    EXPECT_FALSE(ViewOf<CGUIComboBoxView>(12).IsListOpen());
}

} // namespace
