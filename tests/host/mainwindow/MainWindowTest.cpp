#include "host/mainwindow/MainWindow.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/usernotice/UserNotice.h"
#include "host/mainwindow/WindowEventQueue.h"
#include "platform/Headless.h"
#include "platform/Window.h"
#include "data/savedata/SaveData.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/TempFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using platform::CHeadlessUi;
namespace wm = platform::wm;

class CFakeEventQueue : public mainwindow::IWindowEventQueue {
public:
    bool IsScriptHandlingClose() override { return handlesClose; }
    bool PushEvent(int value) override
    {
        events.push_back(value);
        return true;
    }
    bool PushEventText(const char*) override { return true; }

    bool handlesClose = false;
    std::vector<int> events;
};

void PushKey(SDL_Scancode scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

void PushMotion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void PushButton(bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&event);
}

void PushWheel(float notches)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.preciseY = notches;
    SDL_PushEvent(&event);
}

void PushClose()
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
}

// The messages still waiting after a pump, by kind.
std::vector<std::uint32_t> TakeLeftOver()
{
    std::vector<std::uint32_t> left;
    platform::SMessage message;
    while (platform::PeekWindowMessage(message)) {
        if (message.message != wm::Timer && message.message != wm::Paint)
            left.push_back(message.message);
        else
            platform::DispatchWindowMessage(message);
    }
    return left;
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHeadlessUi::Instance().Reset();
        usernotice::SetNoBoxes(false);
        mainSystem.gameName = "Sample";
        window = new mainwindow::CMainWindow(nullptr);
        ASSERT_TRUE(window->Initialize(&mainSystem));
        TakeLeftOver();
    }
    void TearDown() override
    {
        mainwindow::SetWindowEventQueue(nullptr);
        window->Release();
    }

    IMouseWheel& Wheel() { return *static_cast<IMouseWheel*>(window->QueryInterface(IID_IMouseWheel)); }

    void Reopen()
    {
        window->Release();
        window = new mainwindow::CMainWindow(nullptr);
        ASSERT_TRUE(window->Initialize(&mainSystem));
        TakeLeftOver();
    }
    common::CSize Client()
    {
        platform::SRect client;
        EXPECT_TRUE(platform::GetClientRect(window->GetWindowHandle(), client));
        return {client.Width(), client.Height()};
    }

    // Large enough for the base size, unless a test says otherwise.
    testsupport::CFakeDisplay display;
    testsupport::CTempFolder temp;
    testsupport::CSaveFolder save{temp.Engine()};
    testsupport::CFakeMainSystem mainSystem;
    mainwindow::CMainWindow* window = nullptr;
};

TEST_F(MainWindow, OpensAtTheBaseSizeTitledWithTheGame)
{
    const platform::WindowHandle handle = window->GetWindowHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(platform::GetWindowTitle(handle), "Sample");
    EXPECT_TRUE(platform::IsWindowVisible(handle));
    EXPECT_EQ(window->GetBaseWidth(), 1920);
    EXPECT_EQ(window->GetBaseHeight(), 1080);
    EXPECT_EQ(window->GetViewWidth(), 1920);
    EXPECT_EQ(Client(), common::CSize(1920, 1080));
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_TRUE(window->IsActive());
}

TEST_F(MainWindow, PumpStopsAfterOneKeyOrButtonChange)
{
    PushKey(SDL_SCANCODE_A, true);
    PushMotion(5, 5);
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_EQ(TakeLeftOver(), std::vector<std::uint32_t>{wm::MouseMove});

    PushMotion(1, 1);
    PushMotion(2, 2);
    PushButton(true);
    PushButton(false);
    PushKey(SDL_SCANCODE_A, false);
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_EQ(TakeLeftOver(), (std::vector<std::uint32_t>{wm::LButtonUp, wm::KeyUp}));

    // Moves and typed characters alone are all taken in one call.
    PushMotion(3, 3);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "\xe3\x83\x86"); // "テ": two WM_CHAR bytes
    SDL_PushEvent(&text);
    PushMotion(4, 4);
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_TRUE(TakeLeftOver().empty());
}

TEST_F(MainWindow, WheelDeltasAddUpToNotches)
{
    PushWheel(0.5f);
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_EQ(Wheel().GetForwardCount(), 0);
    PushWheel(0.5f);
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_EQ(Wheel().GetForwardCount(), 1);
    PushWheel(-2.0f);
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_EQ(Wheel().GetBackwardCount(), 2);
    Wheel().Reset();
    EXPECT_EQ(Wheel().GetForwardCount(), 0);
    EXPECT_EQ(Wheel().GetBackwardCount(), 0);
}

TEST_F(MainWindow, ClosingAsksThenDestroysTheWindowForGood)
{
    // "No" keeps everything as it was.
    CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kAnswerNo);
    PushClose();
    EXPECT_TRUE(window->PumpMessages());
    ASSERT_EQ(CHeadlessUi::Instance().GetMessageBoxes().size(), 1u);
    EXPECT_EQ(CHeadlessUi::Instance().GetMessageBoxes()[0].caption, "Sample");
    EXPECT_EQ(CHeadlessUi::Instance().GetMessageBoxes()[0].buttons, platform::EMessageBoxButtons::YesNo);
    EXPECT_TRUE(platform::IsHostWindow(window->GetWindowHandle()));

    PushClose();
    while (window->PumpMessages()) {
    }
    EXPECT_EQ(window->GetWindowHandle(), nullptr);
    EXPECT_EQ(window->GetExitCode(), 0);
    PushKey(SDL_SCANCODE_A, true);
    EXPECT_FALSE(window->PumpMessages());
    EXPECT_FALSE(static_cast<IWinMsg*>(window->QueryInterface(IID_IWinMsg))->PumpMessages());
}

TEST_F(MainWindow, SettingsAreReadAtStartAndWrittenAtAnOrderlyClose)
{
    // A fresh window reads the file left by this one: quitting is no longer confirmed.
    mainwindow::CWindowSetting stored;
    ASSERT_TRUE(stored.SetOption(mainwindow::CWindowSetting::kConfirmQuit, 0));
    ASSERT_TRUE(stored.Save());
    Reopen();
    EXPECT_TRUE(window->DeleteWindowSetting());
    EXPECT_FALSE(SaveFileExists(mainwindow::CWindowSetting::kFileName));

    PushClose();
    while (window->PumpMessages()) {
    }
    EXPECT_TRUE(CHeadlessUi::Instance().GetMessageBoxes().empty());
    mainwindow::CWindowSetting written;
    ASSERT_TRUE(written.Load());
    std::int32_t confirmQuit = 1;
    ASSERT_TRUE(written.GetOption(mainwindow::CWindowSetting::kConfirmQuit, confirmQuit));
    EXPECT_EQ(confirmQuit, 0);
    EXPECT_FALSE(written.fullScreen);
    EXPECT_EQ(written.width, window->GetClientSize().cx);
    EXPECT_EQ(written.height, window->GetClientSize().cy);
    EXPECT_GT(written.width, 0);
}

TEST_F(MainWindow, AWindowTooLargeForTheScreenFallsBackAndGoesFullScreen)
{
    display.desktop = {1600, 900, 32};
    Reopen();
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_EQ(Client(), common::CSize(1600, 900));
    EXPECT_EQ(display.changeCalls, 0); // over the desktop: no mode change
    EXPECT_TRUE(window->EnterFullScreen());

    ASSERT_TRUE(window->LeaveFullScreen());
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(Client(), common::CSize(1280, 720));
    platform::SRect rect;
    ASSERT_TRUE(platform::GetWindowRect(window->GetWindowHandle(), rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_TRUE(window->LeaveFullScreen());

    // Half scale fits as it is.
    mainwindow::CWindowSetting half;
    half.SetScale(0.5f);
    ASSERT_TRUE(half.Save());
    Reopen();
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(window->GetBaseWidth(), 960);
    EXPECT_EQ(Client(), common::CSize(960, 540));
}

TEST_F(MainWindow, FullScreenWithAModeChangeTakesAModeHoldingTheView)
{
    mainwindow::CWindowSetting changeMode;
    ASSERT_TRUE(changeMode.SetOption(mainwindow::CWindowSetting::kWindowedFullScreen, 0));
    changeMode.SetScale(0.5f);
    ASSERT_TRUE(changeMode.Save());
    display.modes = {{640, 480, 32}, {1280, 720, 32}, {1024, 768, 32}, {1920, 1200, 32}};
    Reopen();

    ASSERT_TRUE(window->EnterFullScreen());
    EXPECT_TRUE(window->IsFullScreen());
    // 1024 x 768 is narrower but taller than 1280 x 720, so not better.
    EXPECT_EQ(display.current.width, 1280);
    EXPECT_EQ(display.current.height, 720);
    EXPECT_EQ(Client(), common::CSize(1280, 720));
    ASSERT_TRUE(window->LeaveFullScreen());
    EXPECT_EQ(display.restoreCalls, 1);
    EXPECT_EQ(Client(), common::CSize(960, 540));

    // A display that has no such mode leaves the window as it was.
    display.modes = {{640, 480, 32}};
    Reopen();
    EXPECT_FALSE(window->EnterFullScreen());
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(Client(), common::CSize(960, 540));
    EXPECT_EQ(CHeadlessUi::Instance().GetMessageBoxes().size(), 2u); // the mode, then full screen
}

TEST_F(MainWindow, WindowOptionsThroughTheirInterface)
{
    auto& setting = *static_cast<IWindowSetting*>(window->QueryInterface(IID_IWindowSetting));
    int value = -1;
    ASSERT_TRUE(setting.Get(mainwindow::CWindowSetting::kConfirmQuit, value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(setting.Set(mainwindow::CWindowSetting::kPresentMode, 4));
    ASSERT_TRUE(setting.Get(mainwindow::CWindowSetting::kPresentMode, value));
    EXPECT_EQ(value, 4);
    EXPECT_FALSE(setting.Set(7, 1));
    EXPECT_FALSE(setting.Get(-1, value));

    // Switching to mode changes while full screen goes through windowed to a changed mode.
    display.modes = {{2560, 1440, 32}, {1920, 1200, 32}};
    ASSERT_TRUE(window->EnterFullScreen());
    EXPECT_EQ(display.changeCalls, 0);
    EXPECT_TRUE(setting.Set(mainwindow::CWindowSetting::kWindowedFullScreen, 0));
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_EQ(display.current.width, 1920);
    EXPECT_EQ(display.current.height, 1200);
    EXPECT_TRUE(setting.Set(mainwindow::CWindowSetting::kWindowedFullScreen, 1));
    EXPECT_EQ(display.restoreCalls, 1);
    EXPECT_EQ(display.current.width, 0);
    EXPECT_TRUE(window->IsFullScreen());
}

TEST_F(MainWindow, ScriptThatHandlesClosingGetsEventSeven)
{
    CFakeEventQueue queue;
    queue.handlesClose = true;
    mainwindow::SetWindowEventQueue(&queue);
    PushClose();
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_EQ(queue.events, std::vector<int>{7});
    EXPECT_TRUE(CHeadlessUi::Instance().GetMessageBoxes().empty());
    EXPECT_TRUE(platform::IsHostWindow(window->GetWindowHandle()));
}

TEST_F(MainWindow, ShutdownRequestStopsThePumpAtOnce)
{
    auto* winMsg = static_cast<IWinMsg*>(window->QueryInterface(IID_IWinMsg));
    auto* shutdown = static_cast<IShutdown*>(window->QueryInterface(IID_IShutdown));
    ASSERT_TRUE(shutdown->RequestShutdown());
    PushKey(SDL_SCANCODE_A, true);
    EXPECT_FALSE(winMsg->PumpMessages());
    // The window itself still ends in order.
    while (window->PumpMessages()) {
    }
    EXPECT_EQ(window->GetWindowHandle(), nullptr);
    EXPECT_TRUE(CHeadlessUi::Instance().GetMessageBoxes().empty());
}

TEST_F(MainWindow, ReloadRequestEndsPumpingBeforeAnyMessage)
{
    mainSystem.reloadRequested = true;
    PushKey(SDL_SCANCODE_B, true);
    EXPECT_FALSE(window->PumpMessages());
    mainSystem.reloadRequested = false;
    EXPECT_TRUE(window->PumpMessages());
    PushKey(SDL_SCANCODE_B, false);
    EXPECT_TRUE(window->PumpMessages());
}

TEST_F(MainWindow, AcceleratorsBecomeCommands)
{
    CFakeEventQueue queue;
    mainwindow::SetWindowEventQueue(&queue);

    // Alt+L asks for a reload only in debug mode.
    PushKey(SDL_SCANCODE_LALT, true);
    PushKey(SDL_SCANCODE_L, true);
    while (window->PumpMessages() && !TakeLeftOver().empty()) {
    }
    EXPECT_TRUE(queue.events.empty());
    mainSystem.debugMode = true;
    PushKey(SDL_SCANCODE_L, false);
    PushKey(SDL_SCANCODE_L, true);
    window->PumpMessages();
    window->PumpMessages();
    EXPECT_EQ(queue.events, std::vector<int>{4});

    // Alt+R asks, then goes back to the title through a reload.
    PushKey(SDL_SCANCODE_L, false);
    PushKey(SDL_SCANCODE_R, true);
    window->PumpMessages();
    window->PumpMessages();
    EXPECT_TRUE(mainSystem.reloadRequested);
    EXPECT_FALSE(window->PumpMessages());
    mainSystem.reloadRequested = false;
    PushKey(SDL_SCANCODE_R, false);
    PushKey(SDL_SCANCODE_LALT, false);
    TakeLeftOver();
    ASSERT_EQ(CHeadlessUi::Instance().GetMessageBoxes().size(), 1u);
}

TEST_F(MainWindow, ReleasingShiftReleasesArrowKeys)
{
    std::uint8_t state[256] = {};
    state[platform::vk::Left] = 0x80;
    state[0x65] = 0x80; // Numpad 5
    state[0x60] = 0x80; // Numpad 0
    state[0x61] = 0x80;
    platform::SetKeyboardState(state);
    platform::SendWindowMessage(window->GetWindowHandle(), wm::KeyUp, platform::vk::Shift, 0);
    platform::GetKeyboardState(state);
    EXPECT_EQ(state[platform::vk::Left], 0);
    EXPECT_EQ(state[0x61], 0);
    EXPECT_EQ(state[0x65], 0x80);
    EXPECT_EQ(state[0x60], 0x80);
    const std::uint8_t none[256] = {};
    platform::SetKeyboardState(none);
}

} // namespace
