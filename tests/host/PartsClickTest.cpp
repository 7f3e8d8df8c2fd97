// A script's clickable part takes clicks that come as SDL events through
// the main window's real message pump, in-process: the parts frame, the
// main window on the offscreen driver, the input engine and the machine.

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/InputServices.h"
#include "foundation/host/WindowServices.h"
#include "graphics/GraphicsLibraries.h"
#include "host/ibis/IbisInputEngine.h"
#include "host/mainwindow/MainWindow.h"
#include "host/mainwindow/WindowEventQueue.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIScene.h"
#include "parts/core/PartsTypeId.h"
#include "parts/script/PartsEngineLibrary.h"
#include "parts/widgets/checkbox/GUICheckBoxView.h"
#include "parts/widgets/radiobox/GUIRadioButtonBoxView.h"
#include "platform/Headless.h"
#include "platform/Window.h"
#include "tests/images/ImageFixture.h"
#include "tests/support/AinFixture.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"
#include "tests/support/WindowEvents.h"
#include "tools/cg/CGWriters.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/JaffaVM.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::CLibraryCaller;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 5;
// Part 10 shows a 100 x 50 picture at (100, 50).
constexpr int kInsideX = 130;
constexpr int kInsideY = 70;

// The main window's pump, with the test's input for a frame put on SDL's
// queue just before that frame's pump reads it. Once the script's frames
// are done, the pump answers as after a close, which ends the run.
class CSteppedPump final : public IWinMsg {
public:
    bool PumpMessages() override
    {
        if (m_pumps >= kFrames)
            return false;
        if (m_pumps < m_input.size() && m_input[m_pumps])
            m_input[m_pumps]();
        ++m_pumps;
        return m_window->PumpMessages();
    }

    IWinMsg* m_window = nullptr;
    std::vector<std::function<void()>> m_input;
    std::size_t m_pumps = 0;
};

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
    testsupport::SScriptProgram program;
    program.code = code;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine")";
    program.tables = "globals { int f0, int f1, int f2, int f3, int f4, bool inside, bool outside }";
    return testsupport::ScriptProgram(program);
}

class PartsClick : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::CHeadlessUi::Instance().Reset();
        // A screen of the view's size: the window lies at its origin, so
        // the pointer's window position is its screen position.
        m_display.desktop = {kWidth, kHeight, 32};
        testsupport::CPartsFrameFixture::SOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.widgets = true;
        ISurface* picture = imagetest::Pattern(100, 50);
        options.cgs.emplace_back("button", cgtool::WriteQNT(picture));
        picture->Release();
        m_frame = std::make_unique<testsupport::CPartsFrameFixture>(options);
        ASSERT_TRUE(m_frame->IsStarted());
        m_save = std::make_unique<testsupport::CSaveFolder>(m_frame->Folder().Engine());

        ASSERT_TRUE(ibis::CreateInputEngine());
        testsupport::CFakeMainSystem& system = m_frame->MainSystem();
        m_window = new mainwindow::CMainWindow(nullptr);
        ASSERT_TRUE(m_window->Initialize(&system));
        platform::SMessage message;
        while (platform::PeekWindowMessage(message))
            platform::DispatchWindowMessage(message);
        for (const GUID& iid : {IID_IInputDevice, IID_IWindowActiveState, IID_IMouseWheel})
            system.provided.emplace_back(iid, m_window->QueryInterface(iid));
        system.provided.emplace_back(IID_IInputEngine, static_cast<IInputEngine*>(ibis::GetInputEngine()));
        m_pump.m_window = static_cast<IWinMsg*>(m_window->QueryInterface(IID_IWinMsg));
        system.provided.emplace_back(IID_IWinMsg, static_cast<IWinMsg*>(&m_pump));

        ASSERT_TRUE(partsengine::RegisterHLLLibrary());
        ASSERT_TRUE(graphics::RegisterHLLLibraries());
    }

    void TearDown() override
    {
        for (const char* name : {"PartsEngine", "RiriduriSpriteEngine", "TextSurfaceManager", "IbisInputEngine"})
            hllbinder::RegisterHLLLibrary(name, nullptr);
        mainwindow::SetWindowEventQueue(nullptr);
        if (m_window) {
            MoveTo(0, 0); // where a fresh process has the pointer
            m_window->Release();
        }
        ibis::DestroyInputEngine();
        m_save.reset();
        m_frame.reset();
    }

    // Runs the script to its end; the clicked part of each frame, then the
    // two hit tests.
    std::vector<int> Run(EPart part = EPart::kPicture)
    {
        const std::vector<std::uint8_t> bytes = testsupport::AssembleAin(ClickScript(part));
        m_frame->Folder().WriteHostFile("code.ain", std::string(bytes.begin(), bytes.end()));
        testsupport::CFakeInitMainSystem init;
        auto* vm = new tarnvm::CJaffaVM(nullptr);
        std::vector<int> clicked;
        if (vm->Initialize(&m_frame->MainSystem(), &init)) {
            vm->Run();
            const std::int32_t globals = vm->GetPageTable().GetGlobalPageNumber();
            for (int i = 0; i < kFrames + 2; ++i) {
                std::int32_t value = -1;
                vm->GetPageTable().GetSlot(globals, i, value);
                clicked.push_back(value);
            }
        }
        vm->Release();
        return clicked;
    }

    // The MouseClick messages of the queue as "part/user value (values)",
    // read through the library and popped.
    std::vector<std::string> TakeClicks()
    {
        std::vector<std::string> clicks;
        while (m_caller.Call(58, {}).value != -1) {
            if (m_caller.Call(58, {}).value == partsengine::kEventMouseClick) {
                std::string text = std::to_string(m_caller.Call(55, {}).value) + "/" +
                                   std::to_string(m_caller.Call(56, {}).value) + " (";
                for (int i = 0; i < m_caller.Call(59, {}).value; ++i)
                    text += (i ? ", " : "") + std::to_string(m_caller.Call(61, {CLibraryCaller::Int(i)}).value);
                clicks.push_back(text + ")");
            }
            m_caller.Call(54, {});
        }
        return clicks;
    }

    // The Changed and ChangedFlg messages of the queue as "part/user value
    // Name (values)", read through the library and popped.
    std::vector<std::string> TakeChanges()
    {
        std::vector<std::string> changes;
        for (int type; (type = m_caller.Call(58, {}).value) != -1; m_caller.Call(54, {})) {
            if (type != partsengine::kEventChanged && type != partsengine::kEventChangedFlg)
                continue;
            std::string text = std::to_string(m_caller.Call(55, {}).value) + "/" +
                               std::to_string(m_caller.Call(56, {}).value) +
                               (type == partsengine::kEventChanged ? " Changed (" : " ChangedFlg (");
            for (int i = 0; i < m_caller.Call(59, {}).value; ++i) {
                // A flag is a bool (type 3 of the message values).
                const bool flag = m_caller.Call(60, {CLibraryCaller::Int(i)}).value == 3;
                text += std::to_string(m_caller.Call(flag ? 63 : 61, {CLibraryCaller::Int(i)}).value);
            }
            changes.push_back(text + ")");
        }
        return changes;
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

    SDL_Window* Sdl() { return static_cast<SDL_Window*>(platform::GetNativeWindow(m_window->GetWindowHandle())); }
    // The pointer moves as SDL moves it, which queues the motion.
    void MoveTo(int x, int y) { SDL_WarpMouseInWindow(Sdl(), x, y); }

    testsupport::CFakeDisplay m_display;
    std::unique_ptr<testsupport::CPartsFrameFixture> m_frame;
    std::unique_ptr<testsupport::CSaveFolder> m_save;
    mainwindow::CMainWindow* m_window = nullptr;
    CSteppedPump m_pump;
    CLibraryCaller m_caller{partsengine::PartsEngineDispatch};
};

TEST_F(PartsClick, APressAndReleaseOverThePartClickItForOneFrame)
{
    ClickInsideInTheFirstFrame();
    // The first pump reads the move and the press, the second the release.
    EXPECT_EQ(Run(), (std::vector<int>{0, 0, 10, 0, 0, 1, 0}));
    // The layer reports every release as its own click (no part, user
    // value -1); the part's click follows it.
    EXPECT_EQ(TakeClicks(), (std::vector<std::string>{"0/-1 (130, 70, 1)", "10/7 (130, 70, 1)"}));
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
    EXPECT_EQ(TakeClicks(), std::vector<std::string>{"0/-1 (400, 300, 1)"}) << "only the layer's own click";
}

TEST_F(PartsClick, AButtonMadeByTheScriptQueuesItsClickAndRecordsNoClickedPart)
{
    ClickInsideInTheFirstFrame();
    // The button's own child takes the click; function 20 answers 0 in
    // every frame.
    EXPECT_EQ(Run(EPart::kButton), (std::vector<int>{0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(TakeClicks(), (std::vector<std::string>{"0/-1 (130, 70, 1)", "10/7 (130, 70, 1)"}));
}

TEST_F(PartsClick, AButtonSizedByTheScriptQueuesItsClick)
{
    ClickInsideInTheFirstFrame();
    Run(EPart::kSizedButton);
    EXPECT_EQ(TakeClicks(), (std::vector<std::string>{"0/-1 (130, 70, 1)", "10/7 (130, 70, 1)"}));
}

TEST_F(PartsClick, ADisabledButtonQueuesNoClick)
{
    ClickInsideInTheFirstFrame();
    Run(EPart::kDisabledButton);
    EXPECT_EQ(TakeClicks(), std::vector<std::string>{"0/-1 (130, 70, 1)"}) << "only the layer's own click";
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
        box->GetModel().userValue = 20 + i;
    }
    partsengine::CGUIComponent* radio = scene.GetComponent(10);
    radio->SetType(partsengine::kPartsRadioButtonBox, 1);
    radio->GetModel().userValue = 9;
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
