// A script's clickable part takes clicks that come as SDL events through
// the main window's real message pump, in-process: the parts frame, the
// main window on the offscreen driver, the input engine and the machine.

#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIScene.h"
#include "parts/core/PartsTypeId.h"
#include "parts/widgets/checkbox/GUICheckBoxView.h"
#include "parts/widgets/radiobox/GUIRadioButtonBoxView.h"
#include "tests/host/PartsPumpFixture.h"
#include "tests/images/ImageFixture.h"
#include "tools/cg/CGWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr int kFrames = 5;
// Part 10 shows a 100 x 50 picture at (100, 50).
constexpr int kInsideX = 130;
constexpr int kInsideY = 70;

// What the script makes of part 10: a picture that takes clicks, a button
// widget by its kind, a button by the button's size function (enabled or
// disabled), or nothing (the test sets its parts up itself).
enum class EPart { kPicture, kButton, kSizedButton, kDisabledButton, kNone };

// The script: part 10 shows "button" at (100, 50) and takes clicks, or is
// made a button widget (200 x 30 there); it has user value 7. Then five
// frames of update, the clicked part into global i, the sprite engine's
// frame and the pump; then the hit tests at the press point and outside
// into globals 5 and 6, and it pumps until the window closes.
std::string ClickScript(EPart part = EPart::kPicture)
{
    std::string code = R"(main:
 CALLHLL "PartsEngine" "SuspendPartsInput" void
)";
    if (part == EPart::kButton)
        code += R"( PUSH 10 PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsType" void
)";
    if (part == EPart::kSizedButton || part == EPart::kDisabledButton)
        code += R"( PUSH 10 PUSH 200 PUSH 30 CALLHLL "PartsEngine" "SetButtonSize" void
)";
    if (part == EPart::kDisabledButton)
        code += R"( PUSH 10 PUSH 0 CALLHLL "PartsEngine" "SetButtonEnabled" void
)";
    if (part == EPart::kPicture)
        code += R"( PUSH 10 S_PUSH "button" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
 PUSH 10 PUSH 1 CALLHLL "PartsEngine" "SetPartsClickable" void
)";
    if (part != EPart::kNone)
        code += R"( PUSH 10 F_PUSH 100.0 F_PUSH 50.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 10 PUSH 7 CALLHLL "PartsEngine" "SetPartsUserValue" void
)";
    for (int i = 0; i < kFrames; ++i)
        code += R"( PUSH 16 PUSH 16 PUSH 0 F_PUSH 1.0 F_PUSH 1.0 CALLHLL "PartsEngine" "UpdateParts" void
 PUSHGLOBALPAGE PUSH )" + std::to_string(i) +
                R"( CALLHLL "PartsEngine" "GetCursorParts" void ASSIGN POP
 CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
 CALLHLL "system" "Peek" void
)";
    // Whether the part's view takes the press point, and a point outside.
    code += R"( PUSHGLOBALPAGE PUSH 5 PUSH 10 PUSH 130 PUSH 70 PUSH 1 CALLHLL "PartsEngine" "HitTestParts" void ASSIGN POP
 PUSHGLOBALPAGE PUSH 6 PUSH 10 PUSH 400 PUSH 300 PUSH 1 CALLHLL "PartsEngine" "HitTestParts" void ASSIGN POP
)";
    code += "idle:\n CALLHLL \"system\" \"Peek\" void\n JUMP idle\n";
    return partspump::PumpProgram(code, "int f0, int f1, int f2, int f3, int f4, bool inside, bool outside");
}

class PartsClick : public partspump::CPartsPumpTest {
protected:
    void SetUp() override
    {
        testsupport::CPartsFrameFixture::SOptions options;
        options.width = kWindowWidth;
        options.height = kWindowHeight;
        options.widgets = true;
        ISurface* picture = imagetest::Pattern(100, 50);
        options.cgs.emplace_back("button", cgtool::WriteQNT(picture));
        picture->Release();
        Start(options);
    }

    // Runs the script to its end; the clicked part of each frame, then the
    // two hit tests.
    std::vector<int> Run(EPart part = EPart::kPicture) { return RunScript(ClickScript(part), kFrames, kFrames + 2); }

    std::vector<std::string> TakeClicks() { return TakeMessages({{partsengine::kEventMouseClick, "Click"}}); }
    std::vector<std::string> TakeChanges()
    {
        return TakeMessages({{partsengine::kEventChanged, "Changed"}, {partsengine::kEventChangedFlg, "ChangedFlg"}});
    }

    // A press and release at the inside point, read by the first pump.
    void ClickInsideInTheFirstFrame()
    {
        m_pump.m_input = {[this] {
            MoveTo(kInsideX, kInsideY);
            testsupport::PushButton(true);
            testsupport::PushButton(false);
        }};
    }
};

TEST_F(PartsClick, APressAndReleaseOverThePartClickItForOneFrame)
{
    ClickInsideInTheFirstFrame();
    // The first pump reads the move and the press, the second the release.
    EXPECT_EQ(Run(), (std::vector<int>{0, 0, 10, 0, 0, 1, 0}));
    // The layer reports every release as its own click (no part, user
    // value -1); the part's click follows it.
    EXPECT_EQ(TakeClicks(), (std::vector<std::string>{"0/-1 Click (130, 70, 1)", "10/7 Click (130, 70, 1)"}));
}

// A slow frame: the press, the release and a move elsewhere right after
// are read by one pump. Each frame that takes a button's message finds the
// pointer where that button went, so the click is the part's, at its
// place, and the move counts only from the frame after it.
TEST_F(PartsClick, AClickFollowedAtOnceByAMoveElsewhereIsToldAtItsPlace)
{
    m_pump.m_input = {[this] {
        MoveTo(kInsideX, kInsideY);
        testsupport::PushButton(true);
        testsupport::PushButton(false);
        MoveTo(400, 300);
    }};
    EXPECT_EQ(Run(), (std::vector<int>{0, 0, 10, 0, 0, 1, 0}));
    EXPECT_EQ(TakeClicks(), (std::vector<std::string>{"0/-1 Click (130, 70, 1)", "10/7 Click (130, 70, 1)"}));
}

TEST_F(PartsClick, AReleaseOutsideThePartClicksNothing)
{
    m_pump.m_input = {[this] {
                          MoveTo(kInsideX, kInsideY);
                          testsupport::PushButton(true);
                      },
                      [this] {
                          MoveTo(400, 300);
                          testsupport::PushButton(false);
                      }};
    EXPECT_EQ(Run(), (std::vector<int>{0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(TakeClicks(), std::vector<std::string>{"0/-1 Click (400, 300, 1)"}) << "only the layer's own click";
}

TEST_F(PartsClick, AButtonMadeByTheScriptQueuesItsClickAndRecordsNoClickedPart)
{
    ClickInsideInTheFirstFrame();
    // The button's own child takes the click; function 20 answers 0 in
    // every frame.
    EXPECT_EQ(Run(EPart::kButton), (std::vector<int>{0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(TakeClicks(), (std::vector<std::string>{"0/-1 Click (130, 70, 1)", "10/7 Click (130, 70, 1)"}));
}

TEST_F(PartsClick, AButtonSizedByTheScriptQueuesItsClick)
{
    ClickInsideInTheFirstFrame();
    Run(EPart::kSizedButton);
    EXPECT_EQ(TakeClicks(), (std::vector<std::string>{"0/-1 Click (130, 70, 1)", "10/7 Click (130, 70, 1)"}));
}

TEST_F(PartsClick, ADisabledButtonQueuesNoClick)
{
    ClickInsideInTheFirstFrame();
    Run(EPart::kDisabledButton);
    EXPECT_EQ(TakeClicks(), std::vector<std::string>{"0/-1 Click (130, 70, 1)"}) << "only the layer's own click";
}

// Check boxes A (part 11, checked) and B (part 12) of the radio-button
// box of part 10, made by the test; a click on B through the pump.
TEST_F(PartsClick, TheScriptReadsTheRadioBoxsChangeThenBothCheckBoxes)
{
    partsengine::CGUIScene& scene = m_frame->Engine().GetMainScene();
    for (int i = 0; i < 2; ++i) {
        partsengine::CGUIComponent* box = scene.GetComponent(11 + i);
        box->SetType(partsengine::kPartsCheckBox, 1);
        box->SetPos(100.0f + 40.0f * float(i), 50.0f);
        box->EditModel().userValue = 20 + i;
    }
    partsengine::CGUIComponent* radio = scene.GetComponent(10);
    radio->SetType(partsengine::kPartsRadioButtonBox, 1);
    radio->EditModel().userValue = 9;
    auto* group = static_cast<partsengine::CGUIRadioButtonBoxView*>(radio->GetView());
    group->AddCheckBox(11);
    group->AddCheckBox(12);
    static_cast<partsengine::CGUICheckBoxView*>(scene.GetComponent(11)->GetView())->SetCheckState(true);
    EXPECT_EQ(TakeChanges(), (std::vector<std::string>{"10/9 Changed ()", "11/20 ChangedFlg (1)"}));
    m_pump.m_input = {[this] {
        MoveTo(145, 55);
        testsupport::PushButton(true);
        testsupport::PushButton(false);
    }};
    Run(EPart::kNone);
    EXPECT_EQ(TakeChanges(),
              (std::vector<std::string>{"10/9 Changed ()", "11/20 ChangedFlg (0)", "12/21 ChangedFlg (1)"}));
}

} // namespace
