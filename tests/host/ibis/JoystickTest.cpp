#include "host/ibis/Joystick.h"

#include "foundation/host/GameServices.h"
#include "host/ibis/MouseCursor.h"
#include "tests/support/VirtualPad.h"

#include <SDL_error.h>
#include <SDL_gamecontroller.h>
#include <gtest/gtest.h>

namespace {

using ibis::CJoystick;
using testsupport::CVirtualPad;

class CFakeWindow : public ibis::IMouseCursorWindow {
public:
    bool GetCursorScreenPos(common::CPoint& out) override
    {
        out = {};
        return true;
    }
    bool IsOverForegroundClient(const common::CPoint&) override { return true; }
    void ShowSystemCursor(bool) override {}
};

// The time is constant, so no idle time and no interval can pass between two updates; what changes
// the cursor in the test is the stick alone.
class CFixedClock : public ITimer {
public:
    std::uint32_t GetTime() override { return 5000; }
};

class Joystick : public ::testing::Test {
protected:
    // Enabling has to come before Initialize: the test without SetEnabled finds no devices
    // although a pad is present. GoogleTest runs TearDown even when an assertion here fails, so
    // the joystick is released in that case too.
    void SetUp() override
    {
        ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
        joystick->SetEnabled(true);
        ASSERT_TRUE(joystick->Initialize(nullptr, nullptr));
        joystick->SetActive(true);
        ASSERT_EQ(joystick->GetDeviceCount(), 1);
    }
    void TearDown() override { joystick->Release(); }

    // The order is left, right, up, down for indices 1 to 4, so a stick pushed down gives false,
    // false, false, true.
    std::vector<bool> Directions()
    {
        return {joystick->IsButtonDown(0, 1), joystick->IsButtonDown(0, 2), joystick->IsButtonDown(0, 3),
                joystick->IsButtonDown(0, 4)};
    }

    // Declared before the joystick so that the pad already exists when Initialize looks for
    // devices.
    CVirtualPad pad;
    CJoystick* joystick = new CJoystick;
};

TEST_F(Joystick, AStickFullyLeftSetsLeftAndACentredOneNothing)
{
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    ASSERT_TRUE(joystick->Update());
    EXPECT_EQ(Directions(), (std::vector<bool>{true, false, false, false}));
    EXPECT_FLOAT_EQ(joystick->GetAxis(0, 0), -1.0f);

    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    ASSERT_TRUE(joystick->Update());
    EXPECT_EQ(Directions(), (std::vector<bool>{false, false, false, true}));
    EXPECT_NEAR(joystick->GetAxis(0, 0), 0.0f, 1e-4f);
    EXPECT_NEAR(joystick->GetAxis(0, 1), 1.0f, 1e-4f);

    // A resting stick may report a value just off zero. Here -1 / 32768 is about -0.00003, which
    // must press no direction and stay within the tolerance of 0.0001.
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -1);
    ASSERT_TRUE(joystick->Update());
    EXPECT_EQ(Directions(), (std::vector<bool>{false, false, false, false}));
    EXPECT_NEAR(joystick->GetAxis(0, 1), 0.0f, 1e-4f);
}

TEST_F(Joystick, ButtonsAndAxesByIndexAndNothingOutsideThem)
{
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_START, true);
    // Half of the range in each direction: 16384 / 32768 is 0.5. The right stick's two axes are
    // read at indices 2 and 5, not at neighbouring ones.
    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 16384);
    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTY, -16384);
    ASSERT_TRUE(joystick->Update());
    EXPECT_TRUE(joystick->IsButtonDown(0, 5)) << "button 1";
    EXPECT_TRUE(joystick->IsButtonDown(0, 12)) << "button 8";
    EXPECT_FALSE(joystick->IsButtonDown(0, 6));
    EXPECT_FLOAT_EQ(joystick->GetAxis(0, 2), 0.5f);
    EXPECT_FLOAT_EQ(joystick->GetAxis(0, 5), -0.5f);

    // Indices just outside the range and far from it read as released. Unused axes and unknown
    // devices likewise read as 0 rather than failing.
    for (int outside : {0, 37, -1, 1000})
        EXPECT_FALSE(joystick->IsButtonDown(0, outside)) << outside;
    for (int axis : {3, 4, 6, -1})
        EXPECT_EQ(joystick->GetAxis(0, axis), 0.0f) << axis;
    EXPECT_FALSE(joystick->IsButtonDown(1, 5));
    EXPECT_FALSE(joystick->IsButtonDown(-1, 5));
    EXPECT_EQ(joystick->GetAxis(1, 2), 0.0f);
}

TEST_F(Joystick, AnInactiveWindowReadsAllReleasedButKeepsTheAxes)
{
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(joystick->Update());
    // The pad still holds both inputs, so the released buttons come from the inactive state and
    // not from a change on the pad.
    joystick->SetActive(false);
    ASSERT_TRUE(joystick->Update());
    EXPECT_FALSE(joystick->IsButtonDown(0, 1));
    EXPECT_FALSE(joystick->IsButtonDown(0, 5));
    EXPECT_FLOAT_EQ(joystick->GetAxis(0, 0), -1.0f);
}

TEST_F(Joystick, UseHidesTheMouseCursorOnlyPastTheDeadZone)
{
    CFakeWindow window;
    CFixedClock clock;
    ibis::CMouseCursor cursor;
    cursor.Bind(&window, &clock);
    cursor.SetSetting(ibis::CMouseCursor::kHideOnJoystickUse, 1);
    joystick->SetMouseCursor(&cursor);

    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 6000); // about 0.18
    ASSERT_TRUE(joystick->Update());
    EXPECT_TRUE(cursor.IsShown());
    // 8000 / 32768 is about 0.24, so the dead zone ends somewhere between this value and the 0.18
    // before it.
    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 8000);
    ASSERT_TRUE(joystick->Update());
    EXPECT_FALSE(cursor.IsShown());
    // The cursor is a local and dies before TearDown releases the joystick, so the joystick must
    // let go of it here.
    joystick->SetMouseCursor(nullptr);
}

TEST(JoystickDisabled, OpensNoDevices)
{
    CVirtualPad pad;
    auto* joystick = new CJoystick;
    EXPECT_TRUE(joystick->Initialize(nullptr, nullptr));
    EXPECT_EQ(joystick->GetDeviceCount(), 0);
    EXPECT_TRUE(joystick->Update());
    EXPECT_FALSE(joystick->IsButtonDown(0, 1));
    joystick->Release();
}

} // namespace
