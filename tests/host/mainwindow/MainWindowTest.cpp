/*
 * Checks the main window as a whole: opening, pumping, closing, settings, full screen, menus,
 * placement and the graph engine. Each test gets a fresh window on a fake display with a temporary
 * save folder, and the messages of its creation are drained first. Input is pushed as SDL events
 * and taken by PumpMessages, or sent straight to the window's handler, and results are read from
 * the window, the fakes and the saved setting file. Reopen swaps in a new window that reads that
 * file again, which is how the tests look at a restart. The headless UI, the event queue pointer
 * and the keyboard state are shared beyond one test, so they are reset or put back.
 */
#include "host/mainwindow/MainWindow.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/usernotice/UserNotice.h"
#include "host/mainwindow/MainMenu.h"
#include "host/mainwindow/WindowEventQueue.h"
#include "platform/Clock.h"
#include "platform/Headless.h"
#include "platform/Window.h"
#include "data/savedata/SaveData.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowEvents.h"

#include <SDL_events.h>
#include <SDL_mouse.h>
#include <SDL_video.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <variant>
#include <vector>

namespace {

using platform::CHeadlessUi;
namespace wm = platform::wm;

// Stands in for the script's event queue. It accepts whatever is pushed and keeps the integers;
// handlesClose decides whether the window believes that a script deals with closing.
class CFakeEventQueue : public mainwindow::IWindowEventQueue {
public:
    bool IsScriptHandlingClose() override { return handlesClose; }
    // The numbers, in order.
    bool PushEventCells(std::vector<mainwindow::EventCell> cells) override
    {
        for (const mainwindow::EventCell& cell : cells) {
            // A cell can hold other types too. get_if gives null for those, so they are passed
            // over without an error.
            if (const int* value = std::get_if<int>(&cell))
                events.push_back(*value);
        }
        return true;
    }
    bool PushCloseRequested() override { return PushEvent(mainwindow::event::CloseRequested); }

    bool handlesClose = false;
    std::vector<int> events;
};

using testsupport::PushButton;
using testsupport::PushClose;
using testsupport::PushKey;
using testsupport::PushMotion;
using testsupport::PushWheel;

// The messages still waiting after a pump, by kind.
std::vector<std::uint32_t> TakeLeftOver()
{
    std::vector<std::uint32_t> left;
    platform::SMessage message;
    while (platform::PeekWindowMessage(message)) {
        // Timer and paint messages turn up on their own and would make the expected lists
        // unpredictable, so they are dispatched instead of reported. The rest are taken off the
        // queue without reaching the window, which is why this also serves to empty the queue.
        if (message.message != wm::Timer && message.message != wm::Paint)
            left.push_back(message.message);
        else
            platform::DispatchWindowMessage(message);
    }
    return left;
}

using testsupport::CFakeClock;

// The offscreen host's cursor moves only through SDL itself: into the
// full-screen window, which lies at the screen's origin.
void PutCursorAt(const common::CSize& screen, int x, int y)
{
    // SDL window ids start at 1 and closed windows leave gaps, so a missing id is skipped and the
    // search goes on to a generous bound.
    for (Uint32 id = 1; id < 100000; ++id) {
        SDL_Window* sdl = SDL_GetWindowFromID(id);
        int left = -1;
        int top = -1;
        int width = 0;
        int height = 0;
        if (!sdl)
            continue;
        SDL_GetWindowPosition(sdl, &left, &top);
        SDL_GetWindowSize(sdl, &width, &height);
        // Position and size must both match. The menu strip can be open as well, and warping
        // within that window would put the cursor somewhere else.
        if (left == 0 && top == 0 && width == screen.cx && height == screen.cy) {
            SDL_WarpMouseInWindow(sdl, x, y);
            return;
        }
    }
    ADD_FAILURE() << "no full-screen window";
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
        // Opening a window leaves messages of its own; without this, the tests that list what a
        // pump left behind would see them.
        TakeLeftOver();
    }
    void TearDown() override
    {
        // Tests register a queue that lives on their own stack. It is gone by the time this runs,
        // so the pointer is cleared before releasing the window could lead to its use.
        mainwindow::SetWindowEventQueue(nullptr);
        window->Release();
    }

    IMouseWheel& Wheel() { return *static_cast<IMouseWheel*>(window->QueryInterface(IID_IMouseWheel)); }

    void Reopen()
    {
        // Releasing the window this way is not an orderly close, so a setting file a test has just
        // written is still there for the new window to read. Handles and interface pointers taken
        // from the old window must be fetched again afterwards.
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
    // Built from temp's path, so it has to be declared after temp; members are constructed in
    // declaration order and destroyed in reverse.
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
    // At the default scale of 1 the base size, the view and the client area are all 1920 x 1080.
    // Later tests pull these three apart.
    EXPECT_EQ(Client(), common::CSize(1920, 1080));
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_TRUE(window->IsActive());
}

TEST_F(MainWindow, PumpStopsAfterOneKeyOrButtonChange)
{
    PushKey(SDL_SCANCODE_A, true);
    PushMotion(5, 5);
    // The key ends this call although a move is waiting behind it. Handling one change per call
    // keeps a quick press and release from falling into the same pump.
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_EQ(TakeLeftOver(), std::vector<std::uint32_t>{wm::MouseMove});

    PushMotion(1, 1);
    PushMotion(2, 2);
    PushButton(true);
    PushButton(false);
    PushKey(SDL_SCANCODE_A, false);
    // Both moves and the button press are taken, then the pump stops. The release and the key that
    // follow stay queued in their order.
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
    // The first half notch must survive from one pump to the next for this one to complete it.
    // Backward notches are counted apart and take nothing off the forward count.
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

    // No answer is queued this time, and the headless box then agrees to the close. The loop runs
    // until the pump reports the end.
    PushClose();
    while (window->PumpMessages()) {
    }
    EXPECT_EQ(window->GetWindowHandle(), nullptr);
    EXPECT_EQ(window->GetExitCode(), 0);
    PushKey(SDL_SCANCODE_A, true);
    // Even with a key waiting, a destroyed window answers false, through its own pump as well as
    // through IWinMsg. A caller that asks once more must not get it going again.
    EXPECT_FALSE(window->PumpMessages());
    EXPECT_FALSE(static_cast<IWinMsg*>(window->QueryInterface(IID_IWinMsg))->PumpMessages());
}

// A close must never hang on a box that cannot appear: where the host's box
// fails to launch, the close goes ahead, in order, and says so once.
TEST_F(MainWindow, ACloseWhoseConfirmationCannotBeShownGoesAhead)
{
    CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kMessageBoxFailed);
    PushClose();
    while (window->PumpMessages()) {
    }
    ASSERT_EQ(CHeadlessUi::Instance().GetMessageBoxes().size(), 1u) << "it was asked";
    EXPECT_EQ(window->GetWindowHandle(), nullptr) << "and the window closed all the same";
    EXPECT_EQ(window->GetExitCode(), 0);
    // Ended in order: the window setting was saved.
    EXPECT_TRUE(SaveFileExists(mainwindow::CWindowSetting::kFileName));
}

TEST_F(MainWindow, ACloseAnsweredNoKeepsTheWindow)
{
    CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kAnswerNo);
    PushClose();
    EXPECT_TRUE(window->PumpMessages());
    // The second call shows that the refused request left nothing behind that would end the window
    // one pump later.
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_TRUE(platform::IsHostWindow(window->GetWindowHandle()));
    EXPECT_TRUE(static_cast<IWinMsg*>(window->QueryInterface(IID_IWinMsg))->PumpMessages());
    // The setting file is written at an orderly close, so a refused close leaves none.
    EXPECT_FALSE(SaveFileExists(mainwindow::CWindowSetting::kFileName));
}

// SIGTERM, SIGINT and SIGHUP are the system's requests, and a quit once
// decided is one too: the window ends in order without asking. A close the
// player made meanwhile asks nothing either, neither the player nor a
// script that handles closing: one that comes after the request, and one
// read before it that a key ahead of it kept in the queue (a key ends a
// pump), which the request to end then follows.
TEST_F(MainWindow, RequestsToEndEndTheWindowInOrderWithoutAsking)
{
    // Zero is no signal number, so it can stand in the same list for the quit asked for through
    // IShutdown.
    constexpr int kDecidedQuit = 0;
    for (const int request : {SIGTERM, SIGINT, SIGHUP, kDecidedQuit}) {
        for (const bool scriptHandlesClose : {false, true}) {
            for (const bool keyAhead : {false, true}) {
                SCOPED_TRACE(testing::Message() << "request " << request << ", script handles close "
                                                << scriptHandlesClose << ", key ahead " << keyAhead);
                // Each of the 4 x 2 x 2 = 16 rounds ends with its window destroyed, so the next
                // needs a new one. The UI is reset after it, so that the box count below belongs
                // to this round alone.
                Reopen();
                CHeadlessUi::Instance().Reset();
                CFakeEventQueue queue;
                queue.handlesClose = scriptHandlesClose;
                mainwindow::SetWindowEventQueue(&queue);
                if (keyAhead) {
                    PushKey(SDL_SCANCODE_A, true);
                    PushClose();
                    // The key ends this pump, so the close stays in the queue and is older than
                    // the request raised next. It must still be dropped without a question.
                    EXPECT_TRUE(window->PumpMessages());
                }
                if (request != kDecidedQuit)
                    std::raise(request);
                else
                    ASSERT_TRUE(static_cast<IShutdown*>(window->QueryInterface(IID_IShutdown))->RequestShutdown());
                if (!keyAhead)
                    PushClose();
                while (window->PumpMessages()) {
                }
                // The queue goes out of scope at the end of the round, so the window system must
                // forget it first.
                mainwindow::SetWindowEventQueue(nullptr);
                EXPECT_EQ(window->GetWindowHandle(), nullptr);
                EXPECT_TRUE(CHeadlessUi::Instance().GetMessageBoxes().empty());
                EXPECT_TRUE(queue.events.empty());
                EXPECT_TRUE(SaveFileExists(mainwindow::CWindowSetting::kFileName));
                // Removing the file makes the existence check mean something in the next round
                // too, and lets each window start from default settings.
                EXPECT_TRUE(window->DeleteWindowSetting());
            }
        }
    }
}

TEST_F(MainWindow, SettingsAreReadAtStartAndWrittenAtAnOrderlyClose)
{
    // A fresh window reads the file left by this one: quitting is no longer confirmed.
    mainwindow::CWindowSetting stored;
    ASSERT_TRUE(stored.SetOption(mainwindow::CWindowSetting::kConfirmQuit, 0));
    ASSERT_TRUE(stored.Save());
    Reopen();
    // The new window has already read the file, so deleting it leaves the settings in memory as
    // they were. What is found after the close was therefore written by the close.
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
    // The size saved is that of the client area, without the window's frame, and GetClientSize
    // still gives it after the window is gone.
    EXPECT_EQ(written.width, window->GetClientSize().cx);
    EXPECT_EQ(written.height, window->GetClientSize().cy);
    EXPECT_GT(written.width, 0);
}

TEST_F(MainWindow, AWindowTooLargeForTheScreenFallsBackAndGoesFullScreen)
{
    // The base size of 1920 x 1080 does not fit here. The window falls back to 1280 x 720 for
    // windowed use and starts in full screen, where its client area fills the 1600 x 900 desktop.
    display.desktop = {1600, 900, 32};
    Reopen();
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_EQ(Client(), common::CSize(1600, 900));
    EXPECT_EQ(display.changeCalls, 0); // over the desktop: no mode change
    // Asking for the state the window is already in counts as success and changes nothing;
    // LeaveFullScreen below does the same.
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
    // Half of 1920 x 1080 is 960 x 540, which fits on 1600 x 900, so neither the fallback nor the
    // forced full screen applies.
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
    // The view is 960 x 540. The first mode is too small and the second holds it. The last holds
    // it too, but is larger in both directions than the one already found.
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
    // The saved file still asks for mode changes at half scale, so the new window meets the same
    // request with no mode that can hold 960 x 540.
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
    // Numbers outside the options are refused on both sides, above the range when setting and
    // below it when getting.
    EXPECT_FALSE(setting.Set(7, 1));
    EXPECT_FALSE(setting.Get(-1, value));

    // Switching to mode changes while full screen goes through windowed to a changed mode.
    display.modes = {{2560, 1440, 32}, {1920, 1200, 32}};
    // By default full screen lies over the desktop, so no mode is changed yet although two would
    // fit.
    ASSERT_TRUE(window->EnterFullScreen());
    EXPECT_EQ(display.changeCalls, 0);
    // The option takes effect at once. Both modes hold 1920 x 1080 and the smaller, 1920 x 1200,
    // is taken; switching back restores the desktop's mode, which the fake shows as a current
    // width of 0.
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
    // The script receives the close as a number and decides for itself: no box is shown, and the
    // window stays open until something else ends it.
    EXPECT_EQ(queue.events, std::vector<int>{7});
    EXPECT_TRUE(CHeadlessUi::Instance().GetMessageBoxes().empty());
    EXPECT_TRUE(platform::IsHostWindow(window->GetWindowHandle()));
}

TEST_F(MainWindow, ShutdownRequestStopsThePumpAtOnce)
{
    auto* winMsg = static_cast<IWinMsg*>(window->QueryInterface(IID_IWinMsg));
    auto* shutdown = static_cast<IShutdown*>(window->QueryInterface(IID_IShutdown));
    ASSERT_TRUE(shutdown->RequestShutdown());
    // The waiting key shows that the false below does not come from an empty queue. IWinMsg stops
    // at once, while the window's own pump goes on until the window is destroyed.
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
    // The flag is looked at before any message is taken, so the key stays queued and is handled
    // once the flag is cleared.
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
    // One pump stops at one key change, so this goes round until nothing is left over. What
    // TakeLeftOver removes in between never reaches the window.
    while (window->PumpMessages() && !TakeLeftOver().empty()) {
    }
    EXPECT_TRUE(queue.events.empty());
    mainSystem.debugMode = true;
    // L is released first so that the next press is a new one. These are two key changes, which is
    // why two pumps follow.
    PushKey(SDL_SCANCODE_L, false);
    PushKey(SDL_SCANCODE_L, true);
    window->PumpMessages();
    window->PumpMessages();
    EXPECT_EQ(queue.events, std::vector<int>{4});

    // Alt+R asks, then goes back to the title through a reload.
    PushKey(SDL_SCANCODE_L, false);
    PushKey(SDL_SCANCODE_R, true);
    // The first call takes the release of L, the second the press of R with Alt still held. No
    // answer is queued, so the confirmation is agreed to and the reload is requested.
    window->PumpMessages();
    window->PumpMessages();
    EXPECT_TRUE(mainSystem.reloadRequested);
    EXPECT_FALSE(window->PumpMessages());
    mainSystem.reloadRequested = false;
    // Letting go of both keys and draining the queue keeps a held Alt from turning a later test's
    // keys into commands.
    PushKey(SDL_SCANCODE_R, false);
    PushKey(SDL_SCANCODE_LALT, false);
    TakeLeftOver();
    ASSERT_EQ(CHeadlessUi::Instance().GetMessageBoxes().size(), 1u);
}

TEST_F(MainWindow, ReleasingShiftReleasesArrowKeys)
{
    // One byte for each virtual key, with the high bit set while the key is down. Numpad 1 is
    // released along with the arrow, whereas 5 and 0, which stand for no arrow, keep their bit.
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
    // The state is not the window's own, so it is cleared here for the tests that follow.
    platform::SetKeyboardState(none);
}

TEST_F(MainWindow, ScaleChangesTheViewAndKeepsTheWindow)
{
    // scale is what is asked for and stored is what remains after it has been held between 0.1 and
    // 1. The base follows the stored value: 0.05 becomes 0.1, and 1920 x 0.1 = 192.
    struct SCase {
        float scale;
        float stored;
        common::CSize base;
    };
    const SCase cases[] = {
        {0.5f, 0.5f, {960, 540}},
        {2.0f, 1.0f, {1920, 1080}},
        {0.05f, 0.1f, {192, 108}},
    };
    for (const SCase& c : cases) {
        window->SetScale(c.scale);
        EXPECT_FLOAT_EQ(window->GetScale(), c.stored) << c.scale;
        EXPECT_EQ(window->GetBaseWidth(), c.base.cx) << c.scale;
        EXPECT_EQ(window->GetBaseHeight(), c.base.cy) << c.scale;
        EXPECT_EQ(window->GetViewWidth(), c.base.cx) << c.scale;
        EXPECT_EQ(window->GetViewHeight(), c.base.cy) << c.scale;
        // The window keeps its size on the screen whatever the scale; just the view rendered into
        // it changes.
        EXPECT_EQ(Client(), common::CSize(1920, 1080)) << c.scale;
    }

    // Full screen on a changed mode stays full screen, on the mode for the new view.
    auto& setting = *static_cast<IWindowSetting*>(window->QueryInterface(IID_IWindowSetting));
    ASSERT_TRUE(setting.Set(mainwindow::CWindowSetting::kWindowedFullScreen, 0));
    ASSERT_TRUE(window->EnterFullScreen());
    // The last case left a view of 192 x 108, so the narrowest mode, 800 wide, is enough.
    EXPECT_EQ(display.current.width, 800);
    window->SetScale(0.5f);
    EXPECT_TRUE(window->IsFullScreen());
    // At half scale the view is 960 wide and no longer fits in 800. The old mode is given back
    // once and the 1024 x 768 one is taken, without the window ending up windowed.
    EXPECT_EQ(display.restoreCalls, 1);
    EXPECT_EQ(display.current.width, 1024);
    EXPECT_EQ(Client(), common::CSize(1024, 768));

    // The scale is kept for the next start.
    PushClose();
    while (window->PumpMessages()) {
    }
    mainwindow::CWindowSetting written;
    ASSERT_TRUE(written.Load());
    EXPECT_FLOAT_EQ(written.GetScale(), 0.5f);
    EXPECT_TRUE(written.fullScreen);
}

TEST_F(MainWindow, FullScreenTogglesByKeyAndSystemCommand)
{
    const platform::WindowHandle handle = window->GetWindowHandle();
    // Full screen takes the bar off the window but does not destroy it. The same handle has to be
    // back on the window afterwards.
    const platform::MenuHandle menu = platform::GetWindowMenu(handle);
    ASSERT_NE(menu, nullptr);
    platform::SendWindowMessage(handle, wm::Command, mainwindow::command::FullScreenF11, 0);
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_EQ(platform::GetWindowMenu(handle), nullptr);
    // The high word is 1 when a command comes from an accelerator. The command must be read from
    // the low word alone, or the key would not be recognised.
    platform::SendWindowMessage(handle, wm::Command, platform::MakeWParam(mainwindow::command::FullScreenAltEnter, 1), 0);
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(platform::GetWindowMenu(handle), menu);

    platform::SendWindowMessage(handle, wm::SysCommand, platform::kScMaximize, 0);
    EXPECT_TRUE(window->IsFullScreen());
    // Maximise enters full screen and does not toggle it, so a second one leaves the state alone.
    // Restore is what leads out.
    platform::SendWindowMessage(handle, wm::SysCommand, platform::kScMaximize, 0);
    EXPECT_TRUE(window->IsFullScreen());
    platform::SendWindowMessage(handle, wm::SysCommand, platform::kScRestore, 0);
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(Client(), common::CSize(1920, 1080));
    // The window ends full screen: its bar, off it then, must still go with it.
    EXPECT_TRUE(window->EnterFullScreen());
}

TEST_F(MainWindow, MenuStripComesDownAfterTheCursorRestsOnTheTopRow)
{
    CFakeClock clock;
    clock.Set(1000);
    const platform::WindowHandle handle = window->GetWindowHandle();
    const platform::MenuHandle menu = platform::GetWindowMenu(handle);
    const mainwindow::CFullScreenMenu& strip = window->GetFullScreenMenu();

    // Not in a window.
    platform::SendWindowMessage(handle, wm::MouseMove, 0, platform::MakeLParam(5, 0));
    // A full second on the top row, far more than the strip needs, has no effect while the window
    // is not full screen.
    clock.Set(2000);
    platform::SendWindowMessage(handle, wm::MouseMove, 0, platform::MakeLParam(5, 0));
    EXPECT_TRUE(strip.IsClosed());

    ASSERT_TRUE(window->EnterFullScreen());
    platform::SendWindowMessage(handle, wm::MouseMove, 0, platform::MakeLParam(5, 0));
    // The rest began at 2000, so this is 299 ms, one short of the 300 needed.
    clock.Set(2299);
    platform::SendWindowMessage(handle, wm::MouseMove, 0, platform::MakeLParam(6, 0));
    EXPECT_TRUE(strip.IsClosed());
    // Leaving the row starts the wait again.
    platform::SendWindowMessage(handle, wm::MouseMove, 0, platform::MakeLParam(6, 1));
    // The move to row 1 cancelled the wait, so it starts from here. At 2600 it reaches 300 ms, and
    // moving sideways along the row does not disturb it.
    clock.Set(2300);
    platform::SendWindowMessage(handle, wm::MouseMove, 0, platform::MakeLParam(6, 0));
    EXPECT_TRUE(strip.IsClosed());
    clock.Set(2600);
    platform::SendWindowMessage(handle, wm::MouseMove, 0, platform::MakeLParam(7, 0));
    ASSERT_FALSE(strip.IsClosed());
    const platform::WindowHandle stripWindow = strip.GetHandle();
    ASSERT_NE(stripWindow, nullptr);
    // There is one menu, and it moves to the strip while that is down. It must be given back
    // before the strip's window is destroyed, or it would be lost with it.
    EXPECT_EQ(platform::GetWindowMenu(stripWindow), menu);
    const int height = strip.GetHeight();
    ASSERT_GT(height, 0);
    platform::SRect rect;
    ASSERT_TRUE(platform::GetWindowRect(stripWindow, rect));
    EXPECT_EQ(rect.top, -height);
    EXPECT_EQ(rect.Width(), 1920);

    // Full screen cannot be switched by key while the strip is down.
    platform::SendWindowMessage(handle, wm::Command, mainwindow::command::FullScreenF11, 0);
    EXPECT_TRUE(window->IsFullScreen());

    // It slides in over 150 ms.
    clock.Set(2675);
    platform::SendWindowMessage(stripWindow, wm::Timer, mainwindow::CFullScreenMenu::kTimerId, 0);
    ASSERT_TRUE(platform::GetWindowRect(stripWindow, rect));
    // 75 ms is half of the slide. The product is taken before the integer division, as 75 / 150
    // alone would be 0. For a height of 20 this gives 10 - 20 = -10, half of the strip showing.
    EXPECT_EQ(rect.top, 75 * height / 150 - height);
    EXPECT_FALSE(strip.IsPlaced());
    clock.Set(2750);
    platform::SendWindowMessage(stripWindow, wm::Timer, mainwindow::CFullScreenMenu::kTimerId, 0);
    ASSERT_TRUE(platform::GetWindowRect(stripWindow, rect));
    EXPECT_EQ(rect.top, 0);
    EXPECT_TRUE(strip.IsPlaced());

    // A choice goes to the main window and the strip goes, giving the menu back.
    const common::CSize screen = Client();
    // The cursor is put on the strip's last row first. Otherwise the pump could find it elsewhere
    // and close the strip before a choice is made.
    PutCursorAt(screen, 10, height - 1);
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_FALSE(strip.IsClosed());
    platform::SendWindowMessage(stripWindow, wm::Command, mainwindow::command::Version, 0);
    // The choice is handed on as a message, so the version box and the end of the strip come with
    // this pump and not with the click.
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_TRUE(strip.IsClosed());
    EXPECT_TRUE(platform::IsMenu(menu));
    EXPECT_EQ(CHeadlessUi::Instance().GetMessageBoxes().size(), 1u);

    // Down again, it goes once the cursor is more than a pixel below it.
    clock.Set(3000);
    platform::SendWindowMessage(handle, wm::MouseMove, 0, platform::MakeLParam(7, 0));
    clock.Set(3300);
    platform::SendWindowMessage(handle, wm::MouseMove, 0, platform::MakeLParam(7, 0));
    ASSERT_FALSE(strip.IsClosed());
    // 3000 to 3300 is the wait and 3450 ends the 150 ms slide. The strip has to be in place before
    // leaving it is tested.
    clock.Set(3450);
    platform::SendWindowMessage(strip.GetHandle(), wm::Timer, mainwindow::CFullScreenMenu::kTimerId, 0);
    ASSERT_TRUE(strip.IsPlaced());
    // The strip covers rows 0 to height - 1. At height + 1 the cursor is still tolerated, at
    // height + 2 it is not. Two pumps each time give the warp's motion and the check that follows
    // it time to run.
    PutCursorAt(screen, 10, height + 1);
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_FALSE(strip.IsClosed());
    PutCursorAt(screen, 10, height + 2);
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_TRUE(strip.IsClosed());

    ASSERT_TRUE(window->LeaveFullScreen());
    EXPECT_EQ(platform::GetWindowMenu(handle), menu);
}

TEST_F(MainWindow, ViewFollowsTheWindowWhileAsked)
{
    const platform::WindowHandle handle = window->GetWindowHandle();
    window->SetViewFollowsWindow(true);
    EXPECT_TRUE(window->GetViewFollowsWindow());
    // While following, the view takes on the window's new size directly, whatever the base size
    // and scale would give.
    ASSERT_TRUE(platform::SetWindowPos(handle, 0, 0, 1000, 600, platform::kPosNoZOrder));
    EXPECT_EQ(window->GetViewWidth(), 1000);
    EXPECT_EQ(window->GetViewHeight(), 600);

    // Off again: out of full screen, back to the base size.
    ASSERT_TRUE(window->EnterFullScreen());
    // Ending it does more than clear a flag: the window leaves full screen and both the view and
    // the client area return to the base size.
    window->SetViewFollowsWindow(false);
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(window->GetViewWidth(), 1920);
    EXPECT_EQ(Client(), common::CSize(1920, 1080));

    // A reload starts from the base view.
    window->SetViewFollowsWindow(true);
    window->PrepareReload();
    EXPECT_FALSE(window->GetViewFollowsWindow());
}

TEST_F(MainWindow, SavedPlacementIsRestoredWhenAsked)
{
    mainwindow::CWindowSetting stored;
    stored.left = 40;
    stored.top = 30;
    stored.width = 800;
    stored.height = 450;
    ASSERT_TRUE(stored.Save());
    Reopen();
    // The placement is in the file, but the option to restore it is off by default, so the base
    // size is used.
    EXPECT_EQ(Client(), common::CSize(1920, 1080)); // not asked

    ASSERT_TRUE(stored.SetOption(mainwindow::CWindowSetting::kRestorePlacement, 1));
    ASSERT_TRUE(stored.Save());
    Reopen();
    EXPECT_EQ(Client(), common::CSize(800, 450));
    EXPECT_EQ(window->GetLeft(), 40);
    EXPECT_EQ(window->GetTop(), 30);
    // Resetting the placement ignores it.
    EXPECT_TRUE(window->ResetWindowPlacement());
    EXPECT_EQ(Client(), common::CSize(1920, 1080));

    // A saved placement of no size, or of a size beyond any screen, is none.
    for (const std::int32_t width : {0, -5, 16385, INT32_MAX}) {
        stored.width = width;
        ASSERT_TRUE(stored.Save());
        Reopen();
        EXPECT_EQ(Client(), common::CSize(1920, 1080)) << width;
    }
}

TEST_F(MainWindow, WebAddressesAreAskedForOutOfFullScreen)
{
    auto* web = static_cast<IOpenWeb*>(window->QueryInterface(IID_IOpenWeb));
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(window->EnterFullScreen());
    // The dialog waits for an answer inside OpenURL, so its cancel has to be queued beforehand; it
    // also keeps a browser from being started.
    CHeadlessUi::Instance().QueueDialogActions({{CHeadlessUi::SAction::EKind::Click, platform::kIdCancel}});
    web->OpenURL("https://example.invalid/");
    // The window has left full screen for the question and stays windowed even though it was
    // cancelled.
    EXPECT_FALSE(window->IsFullScreen());
    ASSERT_EQ(CHeadlessUi::Instance().GetDialogs().size(), 1u);
    EXPECT_EQ(CHeadlessUi::Instance().GetDialogs()[0].owner, window->GetWindowHandle());
}

TEST_F(MainWindow, TheManualOpensWhenTheGameHasOne)
{
    testsupport::CFakeDesktopOpener opener;
    mainSystem.gameFolder = temp.Engine() + "\\";
    Reopen();
    // The item is looked up on every call, so each check sees the bar as it stands after the
    // window was changed.
    auto manualItem = [this] {
        return platform::FindMenuItem(platform::GetWindowMenu(window->GetWindowHandle()), mainwindow::command::Manual);
    };
    ASSERT_NE(manualItem(), nullptr);
    EXPECT_TRUE(manualItem()->grayed);
    platform::SendWindowMessage(window->GetWindowHandle(), wm::Command, mainwindow::command::Manual, 0);
    // A program is started apart from this thread, so that nothing was run can only be told by
    // waiting a while. The greyed item's command is sent directly here, and the handler has to
    // refuse it by itself.
    EXPECT_TRUE(opener.WaitForRuns(1, 300).empty());

    temp.MakeHostFolder("Manual");
    temp.WriteHostFile("Manual/index.html", "<p>");
    // Found again when the bar comes back after full screen.
    ASSERT_TRUE(window->EnterFullScreen());
    ASSERT_TRUE(window->LeaveFullScreen());
    EXPECT_FALSE(manualItem()->grayed);
    platform::SendWindowMessage(window->GetWindowHandle(), wm::Command, mainwindow::command::Manual, 0);
    const auto runs = opener.WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    // The opener gets one argument, the path in the host's own form and not the engine's form with
    // backslashes.
    EXPECT_EQ(runs[0], std::vector<std::string>{temp.HostPath("Manual/index.html")});
}

TEST_F(MainWindow, GoingToTheBackgroundInFullScreenGivesTheModeBack)
{
    auto& setting = *static_cast<IWindowSetting*>(window->QueryInterface(IID_IWindowSetting));
    ASSERT_TRUE(setting.Set(mainwindow::CWindowSetting::kWindowedFullScreen, 0));
    // With this option off, losing activation leaves the changed mode in place, and minimising is
    // what gives it back.
    ASSERT_TRUE(setting.Set(mainwindow::CWindowSetting::kMinimiseWhenInactive, 0));
    display.modes = {{1920, 1200, 32}};
    ASSERT_TRUE(window->EnterFullScreen());
    const platform::WindowHandle handle = window->GetWindowHandle();
    const platform::WParam inactive = platform::MakeWParam(platform::kWaInactive, 0);

    platform::SendWindowMessage(handle, wm::Activate, inactive, 0);
    EXPECT_EQ(display.restoreCalls, 0);
    platform::SendWindowMessage(handle, wm::SysCommand, platform::kScMinimize, 0);
    EXPECT_EQ(display.restoreCalls, 1);

    ASSERT_TRUE(setting.Set(mainwindow::CWindowSetting::kMinimiseWhenInactive, 1));
    // The mode was already given back when the window was minimised, so leaving full screen does
    // not restore it again. The count goes from 1 to 2 through the loss of activation below, now
    // that the option is on.
    ASSERT_TRUE(window->LeaveFullScreen());
    ASSERT_TRUE(window->EnterFullScreen());
    EXPECT_EQ(display.current.width, 1920);
    platform::SendWindowMessage(handle, wm::Activate, inactive, 0);
    EXPECT_EQ(display.restoreCalls, 2);
    EXPECT_EQ(display.current.width, 0);
}

} // namespace

namespace {

TEST_F(MainWindow, TheGraphEngineIsMadeOnceAndCountedForEveryRequest)
{
    auto* engine = static_cast<IGraphEngine*>(window->QueryInterface(IID_IGraphEngine));
    // A machine without a suitable OpenGL context skips the test. The query's reference is
    // released first, because the skip returns from the test right here.
    if (!engine || !engine->CreateIfNeeded()) {
        if (engine)
            engine->Release();
        GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
    }
    auto* again = static_cast<IGraphEngine*>(window->QueryInterface(IID_IGraphEngine));
    // A second request gives the same engine with another reference, so each of the two pointers
    // is released once.
    EXPECT_EQ(again, engine);
    EXPECT_EQ(engine->GetViewWidth(), window->GetViewWidth());
    EXPECT_EQ(engine->GetBackBufferWidth(), Client().cx);
    again->Release();
    engine->Release();

    // Vertical sync through the window setting reaches the view's options.
    auto* options = static_cast<IDXOption*>(window->QueryInterface(IID_IDXOption));
    ASSERT_NE(options, nullptr);
    auto* setting = static_cast<IWindowSetting*>(window->QueryInterface(IID_IWindowSetting));
    // The two interfaces number their options differently: what is set as 2 on the window shows up
    // as 1 in the view's options.
    EXPECT_TRUE(setting->Set(2, 1));
    EXPECT_EQ(options->GetOption(1), 1);
    EXPECT_TRUE(window->DrawFrame());
    window->ReleaseGraphEngine();
    // Drawing still succeeds once the engine has been released, so a caller need not check for one
    // before each frame.
    EXPECT_TRUE(window->DrawFrame());
}

} // namespace
