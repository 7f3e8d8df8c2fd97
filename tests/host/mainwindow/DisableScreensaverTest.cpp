/*
 * Checks how long the guard holds the screen saver off, using a clock the test moves by hand, and
 * then how a main window answers screen saver requests through its own guard.
 */
#include "host/mainwindow/DisableScreensaver.h"

#include "foundation/common/InterfaceIds.h"
#include "host/mainwindow/MainWindow.h"
#include "platform/Headless.h"
#include "platform/Window.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The guard reads the time through Now, so a test moves it on by adding milliseconds here and
// never has to sleep.
std::uint32_t g_now = 0;
std::uint32_t Now() { return g_now; }

TEST(DisableScreensaver, EachEnablingHoldsTheScreenSaverOffForJustUnder30Seconds)
{
    ASSERT_TRUE(platform::EnsureVideo());
    // Near the wrap of the 32-bit count, which must not matter.
    g_now = 0xFFFFF000u;
    // The clock stands 4096 ms before the wrap. After 29999 ms it reads 25903, less than at the
    // start, yet the guard must still be suppressing.
    mainwindow::CDisableScreensaver guard(&Now);
    EXPECT_FALSE(guard.IsSuppressing());

    guard.SetEnabled(true);
    EXPECT_TRUE(platform::IsScreenSaverBlocked());
    g_now += 29999;
    EXPECT_TRUE(guard.IsSuppressing());
    g_now += 1;
    EXPECT_FALSE(guard.IsSuppressing());
    EXPECT_TRUE(platform::IsScreenSaverBlocked()) << "until the next update";
    guard.Update();
    EXPECT_FALSE(platform::IsScreenSaverBlocked());

    guard.SetEnabled(true);
    g_now += 20000;
    guard.SetEnabled(true);
    // Now 40000 ms have passed since the first enabling but only 20000 since the second, so the
    // guard holds only if the second one restarted the count.
    g_now += 20000;
    EXPECT_TRUE(guard.IsSuppressing()) << "enabled again, counted from then";
    guard.SetEnabled(false);
    EXPECT_FALSE(guard.IsSuppressing());
    EXPECT_FALSE(platform::IsScreenSaverBlocked());
}

TEST(DisableScreensaver, TheWindowSwallowsScreenSaverRequestsOnlyWhileItSuppresses)
{
    platform::CHeadlessUi::Instance().Reset();
    testsupport::CFakeDisplay display;
    testsupport::CTempFolder temp;
    testsupport::CSaveFolder save{temp.Engine()};
    testsupport::CFakeMainSystem mainSystem;
    auto* window = new mainwindow::CMainWindow(nullptr);
    ASSERT_TRUE(window->Initialize(&mainSystem));
    auto* guard = static_cast<IDisableScreensaver*>(window->QueryInterface(IID_IDisableScreensaver));
    ASSERT_NE(guard, nullptr);
    const platform::WindowHandle handle = window->GetWindowHandle();
    for (platform::WParam command : {platform::kScScreenSave, platform::kScMonitorPower}) {
        guard->SetEnabled(false);
        // The answer 0 means the request was not swallowed, and 1 means the window took it.
        EXPECT_EQ(platform::SendWindowMessage(handle, platform::wm::SysCommand, command, 0), 0);
        guard->SetEnabled(true);
        EXPECT_EQ(platform::SendWindowMessage(handle, platform::wm::SysCommand, command, 0), 1);
    }
    guard->SetEnabled(false);
    window->Release();
}

} // namespace
