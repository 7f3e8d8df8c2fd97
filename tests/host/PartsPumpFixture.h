#pragma once

// A parts frame whose input comes as SDL events through the main window's
// real message pump, in-process, and a script run on it: the parts frame,
// the main window on the offscreen driver, the input engine and the
// machine. The test queues each frame's events just before that frame's
// pump reads them.

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/InputServices.h"
#include "foundation/host/WindowServices.h"
#include "graphics/GraphicsLibraries.h"
#include "host/ibis/IbisInputEngine.h"
#include "host/mainwindow/MainWindow.h"
#include "host/mainwindow/WindowEventQueue.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIEngine.h"
#include "parts/script/PartsEngineLibrary.h"
#include "platform/Headless.h"
#include "platform/Window.h"
#include "tests/support/AinFixture.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"
#include "tests/support/WindowEvents.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/JaffaVM.h"

#include <SDL_mouse.h>
#include <SDL_video.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace partspump {

// The script lines of `frames` frames: the parts update, the sprite
// engine's frame and the pump.
inline std::string FrameLines(int frames)
{
    std::string code;
    for (int i = 0; i < frames; ++i)
        code += R"( PUSH 16 PUSH 16 PUSH 0 F_PUSH 1.0 F_PUSH 1.0 CALLHLL "PartsEngine" "UpdateParts" void
 CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
 CALLHLL "system" "Peek" void
)";
    return code;
}

// The script lines that read the message queue to its end, running `body`
// on each message (it jumps to `next` to pass one over), then pump until
// the window closes.
inline std::string MessageLoop(const std::string& body)
{
    return R"(read:
 CALLHLL "PartsEngine" "GetMessageType" void PUSH -1 EQUALE JUMP_IF_NONZERO done
)" + body + R"(next:
 CALLHLL "PartsEngine" "PopPartsMessage" void
 JUMP read
done:
idle:
 CALLHLL "system" "Peek" void
 JUMP idle
)";
}

// The program of the code on the parts, sprite and system libraries, with
// the globals table.
inline std::string PumpProgram(const std::string& code, const std::string& globals)
{
    const std::string tables = "globals { " + globals + " }";
    testsupport::SScriptProgram program;
    program.code = code;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine")";
    program.tables = tables;
    return testsupport::ScriptProgram(program);
}

// The main window's pump, with the test's input for a frame put on SDL's
// queue just before that frame's pump reads it. Once the script's frames
// are done, the pump answers as after a close, which ends the run.
class CSteppedPump final : public IWinMsg {
public:
    bool PumpMessages() override
    {
        if (m_pumps >= m_frames)
            return false;
        if (m_pumps < m_input.size() && m_input[m_pumps])
            m_input[m_pumps]();
        ++m_pumps;
        return m_window->PumpMessages();
    }

    IWinMsg* m_window = nullptr;
    std::vector<std::function<void()>> m_input;
    std::size_t m_pumps = 0;
    std::size_t m_frames = 0;
};

class CPartsPumpTest : public ::testing::Test {
protected:
    // Starts the frame on the options (the view's size is the screen's, so
    // the pointer's window position is its screen position) and the main
    // window with its pump; a test's SetUp calls it.
    void Start(testsupport::CPartsFrameFixture::SOptions options)
    {
        platform::CHeadlessUi::Instance().Reset();
        m_display.desktop = {options.width, options.height, 32};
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
        for (const GUID& iid : {IID_IInputDevice, IID_IWindowActiveState, IID_IMouseWheel, IID_IInputString})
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

    // Runs the assembled program text to its end, its pump stopping after
    // the frames; the first globals as ints.
    std::vector<int> RunScript(const std::string& program, std::size_t frames, int globals)
    {
        m_pump.m_frames = frames;
        const std::vector<std::uint8_t> bytes = testsupport::AssembleAin(program);
        m_frame->Folder().WriteHostFile("code.ain", std::string(bytes.begin(), bytes.end()));
        testsupport::CFakeInitMainSystem init;
        auto* vm = new tarnvm::CJaffaVM(nullptr);
        std::vector<int> values;
        if (vm->Initialize(&m_frame->MainSystem(), &init)) {
            vm->Run();
            const std::int32_t page = vm->GetPageTable().GetGlobalPageNumber();
            for (int i = 0; i < globals; ++i) {
                std::int32_t value = -1;
                vm->GetPageTable().GetSlot(page, i, value);
                values.push_back(value);
            }
        }
        vm->Release();
        return values;
    }

    // The queue's messages of the kinds as "part/user value Name (values)",
    // read through the library and popped; the values as ints, a flag (type
    // 3) read as a bool.
    std::vector<std::string> TakeMessages(const std::vector<std::pair<int, std::string>>& kinds)
    {
        using testsupport::CLibraryCaller;
        std::vector<std::string> messages;
        for (int type; (type = m_caller.Call(58, {}).value) != -1; m_caller.Call(54, {})) {
            const auto kind = std::find_if(kinds.begin(), kinds.end(), [type](const auto& k) { return k.first == type; });
            if (kind == kinds.end())
                continue;
            std::string text = std::to_string(m_caller.Call(55, {}).value) + "/" +
                               std::to_string(m_caller.Call(56, {}).value) + " " + kind->second + " (";
            for (int i = 0; i < m_caller.Call(59, {}).value; ++i) {
                const bool flag = m_caller.Call(60, {CLibraryCaller::Int(i)}).value == 3;
                text += (i ? ", " : "") + std::to_string(m_caller.Call(flag ? 63 : 61, {CLibraryCaller::Int(i)}).value);
            }
            messages.push_back(text + ")");
        }
        return messages;
    }

    SDL_Window* Sdl() { return static_cast<SDL_Window*>(platform::GetNativeWindow(m_window->GetWindowHandle())); }
    // The pointer moves as SDL moves it, which queues the motion.
    void MoveTo(int x, int y) { SDL_WarpMouseInWindow(Sdl(), x, y); }

    testsupport::CFakeDisplay m_display;
    std::unique_ptr<testsupport::CPartsFrameFixture> m_frame;
    std::unique_ptr<testsupport::CSaveFolder> m_save;
    mainwindow::CMainWindow* m_window = nullptr;
    CSteppedPump m_pump;
    testsupport::CLibraryCaller m_caller{partsengine::PartsEngineDispatch};
};

} // namespace partspump
