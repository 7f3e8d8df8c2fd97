/*
 * Drives a headless main window and checks its input side: the mouse cursor's settings, the wheel,
 * the joystick, and what activation tells the sound engine. The fixture creates the global input
 * engine before the window and destroys it after the window is released. Tests reach the window's
 * services through QueryInterface, feed it messages directly or through the pump, and then look at
 * the engine or at the saved file. The joypad tests add a virtual pad and call the input library
 * by function number, so a stick movement travels from SDL through the engine to the value a
 * script would get.
 */
#include "host/mainwindow/MainWindow.h"
#include "host/mainwindow/MainWindowProxies.h"

#include "data/savedata/SaveData.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/usernotice/UserNotice.h"
#include "host/ibis/IbisInputEngine.h"
#include "platform/Headless.h"
#include "platform/Window.h"
#include "sound/ZureSoundEngine.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualPad.h"
#include "tests/support/WindowEvents.h"
#include "vm/hllbinder/HLLBinder.h"

#include <SDL_error.h>
#include <SDL_gamecontroller.h>
#include <gtest/gtest.h>

namespace {

using ibis::CMouseCursor;

class MainWindowInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The headless UI is one shared instance, so answers and boxes left by an earlier test are
        // cleared before the window can show anything.
        platform::CHeadlessUi::Instance().Reset();
        usernotice::SetNoBoxes(false);
        ibis::CreateInputEngine();
        window = new mainwindow::CMainWindow(nullptr);
        ASSERT_TRUE(window->Initialize(&mainSystem));
    }
    void TearDown() override
    {
        // The window goes first, while the input engine it works with still exists. The library
        // name is then registered with null, so no entry stays behind for the next test.
        window->Release();
        ibis::DestroyInputEngine();
        hllbinder::RegisterHLLLibrary("IbisInputEngine", nullptr);
    }

    template <class T>
    T* Query(const GUID& iid)
    {
        // The cast from the untyped answer is unchecked: T must be the interface that iid names,
        // because a mismatched pair still compiles.
        return static_cast<T*>(window->QueryInterface(iid));
    }
    CMouseCursor& Cursor() { return ibis::GetInputEngine()->GetMouseCursor(); }
    void Close()
    {
        // The answer is queued before the pump runs, because the confirmation is asked while the
        // close is being handled. The loop ends when the pump returns false, which it does once
        // the window is gone.
        testsupport::PushClose();
        platform::CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kAnswerYes);
        while (window->PumpMessages()) {
        }
    }

    testsupport::CFakeDisplay display;
    testsupport::CTempFolder temp;
    testsupport::CSaveFolder save{temp.Engine()};
    testsupport::CFakeMainSystem mainSystem;
    mainwindow::CMainWindow* window = nullptr;
};

TEST_F(MainWindowInput, TheCursorIsBoundWithItsSettingsAndWrittenBackAtAnOrderlyClose)
{
    auto* config = Query<IMouseCursorConfig>(IID_IMouseCursorConfig);
    ASSERT_NE(config, nullptr);
    int value = -1;
    EXPECT_FALSE(config->Get(0, value)) << "no cursor before the devices are attached";

    // The file is saved before the devices are attached, because attaching is what loads it; the
    // value 1 read back below comes from this object by way of the file.
    CMouseCursor stored;
    stored.SetSetting(CMouseCursor::kHideOnJoystickUse, 1);
    ASSERT_TRUE(stored.Save());
    ASSERT_TRUE(window->AttachInputDevices());
    ASSERT_TRUE(config->Get(CMouseCursor::kHideOnJoystickUse, value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(config->Set(CMouseCursor::kHideOnKeyboardUse, 1));
    // Setting number 3 is refused, and the caller learns it from the return value.
    EXPECT_FALSE(config->Set(3, 1));

    auto* hide = Query<IHideMouseCursorByGame>(IID_IHideMouseCursorByGame);
    ASSERT_NE(hide, nullptr);
    hide->SetHidden(true);
    EXPECT_TRUE(hide->IsHidden());
    EXPECT_FALSE(Cursor().IsShown());

    // The file saved above is removed, so finding one after the close proves that the close wrote
    // it.
    ASSERT_TRUE(DeleteSaveFile(CMouseCursor::kFileName));
    Close();
    CMouseCursor written;
    ASSERT_TRUE(SaveFileExists(CMouseCursor::kFileName));
    ASSERT_TRUE(written.Load());
    ASSERT_TRUE(written.GetSetting(CMouseCursor::kHideOnKeyboardUse, value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(Cursor().IsShown()) << "the system cursor is given back";
    EXPECT_FALSE(config->Get(0, value)) << "the cursor ends with the run";
}

TEST_F(MainWindowInput, AReloadSavesTheCursorAndUndoesTheGamesHiding)
{
    window->AttachInputDevices();
    auto* hide = Query<IHideMouseCursorByGame>(IID_IHideMouseCursorByGame);
    hide->SetHidden(true);
    Query<IMouseCursorConfig>(IID_IMouseCursorConfig)->Set(CMouseCursor::kHideWhenIdle, 1);
    // Both effects come from this one call: the game's hiding is dropped and the cursor's settings
    // are saved, without the window closing. A fresh cursor object then loads the file, so the
    // check does not rest on values in memory.
    window->PrepareReload();
    EXPECT_FALSE(Cursor().IsHiddenByGame());
    EXPECT_TRUE(Cursor().IsShown());
    EXPECT_FALSE(hide->IsHidden());
    CMouseCursor written;
    int value = 0;
    ASSERT_TRUE(written.Load());
    ASSERT_TRUE(written.GetSetting(CMouseCursor::kHideWhenIdle, value));
    EXPECT_EQ(value, 1);
}

TEST_F(MainWindowInput, ActivationAndTheTimerTellTheSoundEngine)
{
    ASSERT_TRUE(CreateZureSoundEngine());
    const zure::CZureSoundEngine& engine = *zure::GetZureSoundEngine();
    const platform::WindowHandle handle = window->GetWindowHandle();
    // The two directions differ. Losing activation reaches the sound engine at the next timer
    // message, while gaining it back is passed on at once, with no timer in between.
    window->OnMessage(handle, platform::wm::Activate, platform::kWaInactive, 0);
    EXPECT_TRUE(engine.IsApplicationActive()) << "the timer notices it";
    window->OnMessage(handle, platform::wm::Timer, 0, 0);
    ASSERT_FALSE(window->IsActive());
    EXPECT_FALSE(engine.IsApplicationActive());
    window->OnMessage(handle, platform::wm::Activate, platform::kWaActive, 0);
    EXPECT_TRUE(engine.IsApplicationActive());
    DestroyZureSoundEngine();
}

TEST_F(MainWindowInput, InputServicesOfTheWindow)
{
    auto* device = Query<IInputDevice>(IID_IInputDevice);
    ASSERT_NE(device, nullptr);
    int x = 0;
    // A null for either coordinate makes the call fail.
    EXPECT_FALSE(device->GetCursorPos(&x, nullptr));

    // Inactive: nothing is read and the cursor is not moved.
    window->OnMessage(window->GetWindowHandle(), platform::wm::Activate, platform::kWaInactive, 0);
    // Both start at 5, so the zeros below show that a failed read still overwrites the caller's
    // values.
    int y = 5;
    x = 5;
    EXPECT_FALSE(device->GetCursorPos(&x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(Query<IMouseCursorPos>(IID_IMouseCursorPos)->SetCursorPos(1, 1));

    // The joystick is counted: every answer carries a reference.
    auto* joystick = Query<IJoystick>(IID_IJoystick);
    ASSERT_NE(joystick, nullptr);
    // One reference is the window's own, the query added the second and this call makes three. The
    // two releases leave the window's, so the object is still alive for the last check.
    EXPECT_EQ(joystick->AddRef(), 3);
    joystick->Release();
    joystick->Release();
    EXPECT_EQ(joystick->GetDeviceCount(), 0) << "UseJoypad is off";
}

// The wheel keeps its notches by the place they were turned at: halves
// add up to a notch at the place of the second, notches at one place in a
// row are one turn, and a script that never clears keeps the last places
// without losing a notch, the older ones counted with the oldest kept.
TEST(MouseWheel, NotchesAreKeptByPlaceWithinABound)
{
    using mainwindow::CMouseWheel;
    CMouseWheel wheel;
    // A notch is 120. The first 60 is only remembered; the second completes it and the notch is
    // booked at {2, 2}. The -240 then adds two backward notches to that same turn, as the place
    // has not changed.
    wheel.AddDelta(60, {1, 1});
    EXPECT_TRUE(wheel.GetTurns().empty());
    wheel.AddDelta(60, {2, 2});
    wheel.AddDelta(-240, {2, 2});
    ASSERT_EQ(wheel.GetTurns().size(), 1u);
    EXPECT_EQ(wheel.GetTurns()[0].x, 2);
    EXPECT_EQ(wheel.GetTurns()[0].forward, 1);
    EXPECT_EQ(wheel.GetTurns()[0].backward, 2);

    wheel.Reset();
    // With 36 places too many, the notches of places 0 to 35 are folded into the oldest turn kept,
    // at place 36: 36 + 1 = 37. The total count stays equal to the number of places.
    const int places = int(CMouseWheel::kMaxTurns) + 36;
    for (int place = 0; place < places; ++place)
        wheel.AddDelta(120, {place, 0});
    const std::vector<SWheelTurn>& turns = wheel.GetTurns();
    ASSERT_EQ(turns.size(), CMouseWheel::kMaxTurns);
    EXPECT_EQ(turns.front().x, 36);
    EXPECT_EQ(turns.front().forward, 37);
    EXPECT_EQ(turns.back().x, places - 1);
    EXPECT_EQ(turns.back().forward, 1);
    EXPECT_EQ(wheel.GetForwardCount(), places);
    wheel.Reset();
    EXPECT_TRUE(wheel.GetTurns().empty());
    EXPECT_EQ(wheel.GetForwardCount(), 0);
}

// A pad plugged in before the window opens, with joypads switched on.
class MainWindowJoypad : public MainWindowInput {
protected:
    void SetUp() override
    {
        ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
        // Must be set before the base SetUp, which initialises the window with this main system.
        mainSystem.useJoypad = true;
        MainWindowInput::SetUp();
        // The engine finds the window's services through the main system.
        for (const GUID& iid : {IID_IInputDevice, IID_IWindowActiveState, IID_IJoystick})
            mainSystem.provided.emplace_back(iid, window->QueryInterface(iid));
    }

    testsupport::CVirtualPad pad;
};

TEST_F(MainWindowJoypad, AStickFullyLeftAndThenCentredReachesTheScript)
{
    using testsupport::CLibraryCaller;
    using Result = CLibraryCaller::SResult;
    CLibraryCaller caller(ibis::InputEngineDispatch);
    // Both helpers go through the library's dispatch by number: 10 answers whether an input is on,
    // 11 gives an axis as a float. Function 8, called below, lets the next question read the pad
    // anew.
    const auto left = [&caller] { return caller.Call(10, {CLibraryCaller::Int(0), CLibraryCaller::Int(1)}); };
    const auto x = [&caller] { return caller.Call(11, {CLibraryCaller::Int(0), CLibraryCaller::Int(0)}); };

    // The axis range is lopsided, -32768 to 32767, and its lowest value must come out as exactly
    // -1.0.
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EXPECT_EQ(caller.Call(9, {}), Result::Int(1));
    EXPECT_EQ(left(), Result::Bool(true));
    EXPECT_EQ(x(), Result::Float(-1.0f));

    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(left(), Result::Bool(true)) << "polled once per frame";
    caller.Call(8, {});
    EXPECT_EQ(left(), Result::Bool(false));
    EXPECT_EQ(x(), Result::Float(0.0f));

    // A window that lost the focus reads every stick and button released.
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    // The stick is still held fully left here, so the false below is due to the window's state and
    // not to the pad.
    window->OnMessage(window->GetWindowHandle(), platform::wm::Activate, platform::kWaInactive, 0);
    caller.Call(8, {});
    EXPECT_EQ(left(), Result::Bool(false));
}

TEST_F(MainWindowJoypad, PlayingWithThePadKeepsTheScreenSaverAway)
{
    auto* guard = Query<IDisableScreensaver>(IID_IDisableScreensaver);
    ASSERT_NE(guard, nullptr);
    EXPECT_FALSE(guard->IsSuppressing());
    testsupport::CLibraryCaller caller(ibis::InputEngineDispatch);
    caller.Call(10, {testsupport::CLibraryCaller::Int(0), testsupport::CLibraryCaller::Int(5)});
    EXPECT_FALSE(guard->IsSuppressing()) << "a pad at rest is no input";
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    // Without this call the button press would stay unseen, since the earlier question already
    // polled the pad for this frame.
    caller.Call(8, {});
    caller.Call(10, {testsupport::CLibraryCaller::Int(0), testsupport::CLibraryCaller::Int(5)});
    EXPECT_TRUE(guard->IsSuppressing());
    guard->SetEnabled(false);
}

} // namespace
