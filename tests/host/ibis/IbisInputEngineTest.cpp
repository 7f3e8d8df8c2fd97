/*
 * Tests the input engine's script library by calling its functions by number, with fakes in place
 * of the window's services. The fixture hands the fakes to a fake main system under their
 * interface ids, and the engine looks them up there when it is called. A test can therefore hide a
 * service or change a fake between two calls and see the next answer change. The keyboard state is
 * not faked but belongs to the platform layer and outlives a test, so the fixture clears it at the
 * end.
 */
#include "host/ibis/IbisInputEngine.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/common/RefCounter.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/WindowServices.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/LibraryCaller.h"
#include "vm/hllbinder/HLLBinder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using testsupport::CLibraryCaller;
using Result = CLibraryCaller::SResult;

class CFakeInputDevice : public IInputDevice {
public:
    bool GetCursorPos(int* x, int* y) override
    {
        if (!x || !y)
            return false;
        *x = 40;
        *y = 30;
        return true;
    }
    // Reports no turns; the wheel counts that the tests read come from CFakeWheel.
    void GetWheelTurns(std::vector<SWheelTurn>& turns) override { turns.clear(); }
};

class CFakeActiveState : public IWindowActiveState {
public:
    bool IsActive() override { return active; }
    bool active = true;
};

// The two counts differ, so references filled the wrong way round would show.
class CFakeWheel : public IMouseWheel {
public:
    void Reset() override { forward = backward = 0; }
    int GetForwardCount() override { return forward; }
    int GetBackwardCount() override { return backward; }
    int forward = 3;
    int backward = 1;
};

// Records the moves and leaves the real pointer alone, so a test can compare the exact places
// asked for.
class CFakeCursorPos : public IMouseCursorPos {
public:
    bool SetCursorPos(int x, int y) override
    {
        moves.push_back({x, y});
        return true;
    }
    std::vector<std::pair<int, int>> moves;
};

class CFakeHideByGame : public IHideMouseCursorByGame {
public:
    void SetHidden(bool value) override { hidden = value; }
    bool IsHidden() override { return hidden; }
    bool hidden = false;
};

// One device whose button 5 is down and whose X axis reads -1 once polled.
class CFakeJoystick : public common::NotifyRefCounter<IJoystick> {
public:
    // Counts failed polls too, which lets a test tell a repeated attempt from an answer that was
    // kept.
    bool Update() override
    {
        ++updates;
        return updateWorks;
    }
    int GetDeviceCount() override { return 1; }
    bool IsButtonDown(int device, int button) override { return device == 0 && button == 5; }
    float GetAxis(int device, int axis) override { return device == 0 && axis == 0 ? -1.0f : 0.0f; }

    int updates = 0;
    bool updateWorks = true;

protected:
    // Does nothing, so no change of the count can delete the joystick: it is a member of the
    // fixture, not an object on the heap.
    void OnReferenceCountChanged(int) override {}
};

class IbisInputEngine : public ::testing::Test {
protected:
    IbisInputEngine()
    {
        ibis::CreateInputEngine();
        // The pointer is stored as void*, so it must first be made a pointer to the very interface
        // that the id stands for. Whoever asks for that id casts it back to this type.
        Provide(IID_IInputDevice, static_cast<IInputDevice*>(&inputDevice));
        Provide(IID_IWindowActiveState, static_cast<IWindowActiveState*>(&activeState));
        Provide(IID_IMouseWheel, static_cast<IMouseWheel*>(&wheel));
        Provide(IID_IMouseCursorPos, static_cast<IMouseCursorPos*>(&cursorPos));
        Provide(IID_IHideMouseCursorByGame, static_cast<IHideMouseCursorByGame*>(&hideByGame));
        Provide(IID_IJoystick, static_cast<IJoystick*>(&joystick));
        std::memset(keys, 0, sizeof keys);
    }
    ~IbisInputEngine() override
    {
        // The engine goes first, while the fakes still live: members are destroyed only after this
        // body has run.
        ibis::DestroyInputEngine();
        // Creating the engine registers the library with the binder; this takes the dispatcher out
        // again, so that later tests do not find it.
        hllbinder::RegisterHLLLibrary("IbisInputEngine", nullptr);
        // The array has been all zero since the constructor, so this lets go of every key a test
        // held.
        platform::SetKeyboardState(keys);
    }

    void Provide(const GUID& iid, void* service) { mainSystem.provided.emplace_back(iid, service); }
    // Reads the whole state before writing it back, so keys held earlier stay down. The high bit
    // of a key's byte means pressed. The key indexes the array and must be from 0 to 255.
    void Hold(int key)
    {
        std::uint8_t state[256];
        platform::GetKeyboardState(state);
        state[key] |= 0x80;
        platform::SetKeyboardState(state);
    }

    std::uint8_t keys[256];
    testsupport::CFakeMainSystem mainSystem;
    CFakeInputDevice inputDevice;
    CFakeActiveState activeState;
    CFakeWheel wheel;
    CFakeCursorPos cursorPos;
    CFakeHideByGame hideByGame;
    CFakeJoystick joystick;
    CLibraryCaller caller{ibis::InputEngineDispatch};
};

TEST_F(IbisInputEngine, TheMouseTheWheelAndTheGamesHiding)
{
    const std::int32_t x = caller.NewInt(0);
    const std::int32_t y = caller.NewInt(0);
    EXPECT_EQ(caller.Call(0, {caller.RefInt(x), caller.RefInt(y)}), Result::Bool(true));
    EXPECT_EQ(caller.IntOf(x), 40);
    EXPECT_EQ(caller.IntOf(y), 30);

    EXPECT_EQ(caller.Call(1, {CLibraryCaller::Int(7), CLibraryCaller::Int(8)}), Result::Bool(true));
    EXPECT_EQ(cursorPos.moves, (std::vector<std::pair<int, int>>{{7, 8}}));

    EXPECT_EQ(caller.Call(2, {CLibraryCaller::Bool(true)}), Result::Bool(true));
    EXPECT_EQ(caller.Call(3, {}), Result::Bool(true));

    const std::int32_t forward = caller.NewInt(-1);
    const std::int32_t backward = caller.NewInt(-1);
    EXPECT_EQ(caller.Call(6, {caller.RefInt(forward), caller.RefInt(backward)}), Result::Void());
    EXPECT_EQ(caller.IntOf(forward), 3);
    EXPECT_EQ(caller.IntOf(backward), 1);
    // The fake's counts are 3 and 1 until this reset. The 0 read back below shows that the call
    // reached the wheel, since the variable still held 1.
    EXPECT_EQ(caller.Call(5, {}), Result::Void());
    // A broken reference is skipped; the good one still gets its count.
    EXPECT_EQ(caller.Call(6, {CLibraryCaller::Int(0), caller.RefInt(backward)}), Result::Void());
    EXPECT_EQ(caller.IntOf(backward), 0);
}

TEST_F(IbisInputEngine, NothingAnswersUntilTheWindowsRequiredServicesAreThere)
{
    // One required service is missing, and even the functions that have no use for the input
    // device give their defaults, although their own fakes are there.
    mainSystem.hidden = {IID_IInputDevice};
    const std::int32_t x = caller.NewInt(-1);
    const std::int32_t y = caller.NewInt(-1);
    const std::int32_t forward = caller.NewInt(-1);
    EXPECT_EQ(caller.Call(0, {caller.RefInt(x), caller.RefInt(y)}), Result::Bool(false));
    EXPECT_EQ(caller.Call(2, {CLibraryCaller::Bool(true)}), Result::Bool(false));
    EXPECT_EQ(caller.Call(6, {caller.RefInt(forward), caller.RefInt(forward)}), Result::Void());
    // The wheel function writes zeros even without the services, whereas the cursor function
    // leaves its variables at -1.
    EXPECT_EQ(caller.IntOf(forward), 0);
    EXPECT_EQ(caller.Call(9, {}), Result::Int(0));
    EXPECT_EQ(caller.Call(11, {CLibraryCaller::Int(0), CLibraryCaller::Int(0)}), Result::Float(0.0f));
    EXPECT_EQ(caller.IntOf(x), -1);
    EXPECT_FALSE(hideByGame.hidden);

    mainSystem.hidden.clear();
    EXPECT_EQ(caller.Call(0, {caller.RefInt(x), caller.RefInt(y)}), Result::Bool(true)) << "asked again at every call";
}

TEST_F(IbisInputEngine, KeysReadOnlyWhileTheWindowIsActiveAndNeverF10ToF24)
{
    Hold('A');
    // F10 and F24 are really held down, so the false answers below come from the engine's rule and
    // not from idle keys.
    Hold(0x79);
    Hold(0x87);
    EXPECT_EQ(caller.Call(7, {CLibraryCaller::Int('A')}), Result::Bool(true));
    EXPECT_EQ(caller.Call(7, {CLibraryCaller::Int('B')}), Result::Bool(false));
    EXPECT_EQ(caller.Call(7, {CLibraryCaller::Int(0x79)}), Result::Bool(false)) << "F10";
    EXPECT_EQ(caller.Call(7, {CLibraryCaller::Int(0x87)}), Result::Bool(false)) << "F24";
    // A code far outside the 256 keys has to be refused before it is used as an index.
    EXPECT_EQ(caller.Call(7, {CLibraryCaller::Int(100000)}), Result::Bool(false));
    activeState.active = false;
    EXPECT_EQ(caller.Call(7, {CLibraryCaller::Int('A')}), Result::Bool(false));

    // The same rule for the machine, through the main system.
    activeState.active = true;
    EXPECT_TRUE(ibis::GetInputEngine()->IsKeyDown('A'));
    // And for a frame's keys read in one call.
    const int codes[] = {'A', 'B', 0x79, 0x87, 100000};
    std::array<bool, 5> down{};
    ibis::GetInputEngine()->ReadKeys(codes, 5, down.data());
    EXPECT_EQ(down, (std::array<bool, 5>{true, false, false, false, false}));
    activeState.active = false;
    ibis::GetInputEngine()->ReadKeys(codes, 5, down.data());
    // The first entry was true from the reading before, so an inactive window must overwrite the
    // results with false and not just leave them.
    EXPECT_EQ(down, (std::array<bool, 5>{}));
}

TEST_F(IbisInputEngine, JoystickQueriesPollOncePerFrame)
{
    EXPECT_EQ(caller.Call(9, {}), Result::Int(1));
    EXPECT_EQ(caller.Call(10, {CLibraryCaller::Int(0), CLibraryCaller::Int(5)}), Result::Bool(true));
    EXPECT_EQ(caller.Call(11, {CLibraryCaller::Int(0), CLibraryCaller::Int(0)}), Result::Float(-1.0f));
    EXPECT_EQ(caller.Call(10, {CLibraryCaller::Int(0), CLibraryCaller::Int(37)}), Result::Bool(false));
    // Four queries have been made by now, but only the first one polled the device.
    EXPECT_EQ(joystick.updates, 1);
    // Function 8 begins a new frame: the next query polls again, which brings the count to 2.
    EXPECT_EQ(caller.Call(8, {}), Result::Void());
    caller.Call(10, {CLibraryCaller::Int(0), CLibraryCaller::Int(5)});
    EXPECT_EQ(joystick.updates, 2);

    // A failed poll answers the defaults and is tried again next time.
    caller.Call(8, {});
    joystick.updateWorks = false;
    EXPECT_EQ(caller.Call(10, {CLibraryCaller::Int(0), CLibraryCaller::Int(5)}), Result::Bool(false));
    EXPECT_EQ(caller.Call(11, {CLibraryCaller::Int(0), CLibraryCaller::Int(0)}), Result::Float(0.0f));
    // The count was 2. Each of the two queries since then made its own failed attempt, although
    // both fall in the same frame, which gives 4.
    EXPECT_EQ(joystick.updates, 4);
}

TEST_F(IbisInputEngine, WithoutAJoystickThereAreNoDevices)
{
    // Only the joystick is hidden. It counts as a device that may be absent, so the queries answer
    // as for none and do not fail.
    mainSystem.hidden = {IID_IJoystick};
    EXPECT_EQ(caller.Call(9, {}), Result::Int(0));
    EXPECT_EQ(caller.Call(10, {CLibraryCaller::Int(0), CLibraryCaller::Int(5)}), Result::Bool(false));
    EXPECT_EQ(caller.Call(11, {CLibraryCaller::Int(0), CLibraryCaller::Int(0)}), Result::Float(0.0f));
}

TEST_F(IbisInputEngine, KeyboardUseHidesTheCursorUnderItsSetting)
{
    // This window always has the pointer over its client area, so whether the cursor is shown
    // depends on the setting alone.
    class CWindow : public ibis::IMouseCursorWindow {
    public:
        bool GetCursorScreenPos(common::CPoint&) override { return true; }
        bool IsOverForegroundClient(const common::CPoint&) override { return true; }
        void ShowSystemCursor(bool) override {}
    } window;
    ibis::CMouseCursor& cursor = ibis::GetInputEngine()->GetMouseCursor();
    cursor.Bind(&window, nullptr);
    EXPECT_EQ(caller.Call(4, {}), Result::Void());
    // Keyboard use is reported before the setting is made and changes nothing; the same call hides
    // the cursor once the setting is 1.
    EXPECT_TRUE(cursor.IsShown());
    cursor.SetSetting(ibis::CMouseCursor::kHideOnKeyboardUse, 1);
    caller.Call(4, {});
    EXPECT_FALSE(cursor.IsShown());
}

TEST_F(IbisInputEngine, UnknownFunctionsFailAndNoEngineGivesTheDefaults)
{
    // The library's functions are numbered 0 to 11, so 12 is the first number that is unknown.
    EXPECT_EQ(caller.Call(12, {}), Result::Invalid());
    // The dispatcher can still be called with no engine behind it and then answers in each
    // function's own type: false, nothing or 0, but not Invalid. The fixture's destructor destroys
    // the engine once more, which has to be harmless.
    ibis::DestroyInputEngine();
    EXPECT_EQ(caller.Call(3, {}), Result::Bool(false));
    EXPECT_EQ(caller.Call(4, {}), Result::Void());
    EXPECT_EQ(caller.Call(9, {}), Result::Int(0));
}

TEST_F(IbisInputEngine, CreationRegistersTheLibrary)
{
    // The plus sign turns the function's name into a pointer, so that two pointers are compared.
    EXPECT_EQ(hllbinder::GetHLLDispatcher(hllbinder::CHLLBinder("IbisInputEngine")), +ibis::InputEngineDispatch);
}

} // namespace
