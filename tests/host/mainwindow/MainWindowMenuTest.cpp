/*
 * Checks the main window's menus by running them through the headless UI. A test queues the
 * positions to choose, sends the key or click that opens a menu, and compares the ids offered at
 * each level. The chosen command then comes back to the main window as a message, so its effect
 * may need a pump. The fixture gives the window a temporary game folder, where the manual can be
 * missing or present.
 */
#include "host/mainwindow/MainWindow.h"

#include "foundation/usernotice/UserNotice.h"
#include "host/mainwindow/MainMenu.h"
#include "platform/Headless.h"
#include "platform/Window.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::CHeadlessUi;
namespace wm = platform::wm;
namespace command = mainwindow::command;

class MainWindowMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHeadlessUi::Instance().Reset();
        usernotice::SetNoBoxes(false);
        mainSystem.gameName = "Sample";
        // Set before the window is initialised, because the manual item's state depends on what
        // this folder holds.
        mainSystem.gameFolder = temp.Engine() + "\\";
        window = new mainwindow::CMainWindow(nullptr);
        ASSERT_TRUE(window->Initialize(&mainSystem));
        Pump();
    }
    void TearDown() override { window->Release(); }

    void Pump()
    {
        platform::SMessage message;
        while (platform::PeekWindowMessage(message))
            platform::DispatchWindowMessage(message);
    }
    // The ids offered at each level of the choosers shown so far.
    std::vector<std::vector<int>> Offered()
    {
        // Each level shown becomes one list. An item gives its id and a popup its negated
        // position, so the first popup appears as 0 and the second as -1.
        std::vector<std::vector<int>> levels;
        for (const auto& choice : CHeadlessUi::Instance().GetMenuChoices()) {
            levels.emplace_back();
            for (const auto& entry : choice.entries)
                levels.back().push_back(entry.popup ? -entry.position : entry.id);
        }
        return levels;
    }

    testsupport::CFakeDisplay display;
    testsupport::CTempFolder temp;
    testsupport::CSaveFolder save{temp.Engine()};
    testsupport::CFakeMainSystem mainSystem;
    mainwindow::CMainWindow* window = nullptr;
};

TEST_F(MainWindowMenu, F10SendsTheChosenItemsCommandAndOffersNoGreyedManual)
{
    auto& ui = CHeadlessUi::Instance();
    // "ヘルプ(&H)", then "バージョン情報(&A)" at position 2.
    ui.QueueMenuChoice(1);
    // Positions count every entry of the menu, also those not offered: Version is chosen as 2
    // although it is the sole id in its list.
    ui.QueueMenuChoice(2);
    const platform::WindowHandle handle = window->GetWindowHandle();
    platform::SendWindowMessage(handle, wm::SysKeyDown, platform::vk::F10, 0);
    platform::SendWindowMessage(handle, wm::SysKeyUp, platform::vk::F10, 0);
    Pump();
    // The popups (by position, negated), then the help items without the
    // missing manual.
    EXPECT_EQ(Offered(), (std::vector<std::vector<int>>{{0, -1}, {command::Version}}));
    ASSERT_EQ(ui.GetMessageBoxes().size(), 1u);
    EXPECT_EQ(ui.GetMessageBoxes()[0].text.substr(0, 6), "Sample");

    // With a manual it is offered.
    temp.MakeHostFolder("Manual");
    temp.WriteHostFile("Manual/index.html", "<html></html>");
    // Going full screen and back puts the menu bar up again, and that is when the manual is looked
    // for anew. Merely writing the file would leave the item greyed.
    ASSERT_TRUE(window->EnterFullScreen());
    ASSERT_TRUE(window->LeaveFullScreen());
    ui.QueueMenuChoice(1);
    platform::SendWindowMessage(handle, wm::SysKeyUp, platform::vk::F10, 0);
    EXPECT_EQ(Offered().back(), (std::vector<int>{command::Manual, command::Version}));

    // Alt+Space: the system menu's first item resets the window's place.
    ui.QueueMenuChoice(0);
    platform::SendWindowMessage(handle, wm::SysKeyDown, platform::vk::Space, platform::kKeyAltDown);
    EXPECT_EQ(Offered().back(), (std::vector<int>{command::ResetPlacement}));
}

TEST_F(MainWindowMenu, AClickOnTheFullScreenStripOpensTheMenu)
{
    testsupport::CFakeClock clock;
    clock.Set(1000);
    const platform::WindowHandle handle = window->GetWindowHandle();
    ASSERT_TRUE(window->EnterFullScreen());
    platform::SendWindowMessage(handle, wm::MouseMove, 0, platform::MakeLParam(5, 0));
    clock.Set(1400);
    // The cursor has now rested on the top row for 400 ms, past the 300 ms the strip waits, so
    // this second move brings it down.
    platform::SendWindowMessage(handle, wm::MouseMove, 0, platform::MakeLParam(5, 0));
    const mainwindow::CFullScreenMenu& strip = window->GetFullScreenMenu();
    ASSERT_FALSE(strip.IsClosed());

    // "システム(&S)", "ゲームを終了する(&X)": the close request reaches the
    // main window, which asks first.
    auto& ui = CHeadlessUi::Instance();
    ui.QueueMenuChoice(0);
    // Quit sits at position 4 even though three ids are offered. The "No" must be queued as well
    // before the click, so that the close request finds it when pumped.
    ui.QueueMenuChoice(4);
    ui.QueueMessageBoxAnswer(platform::kAnswerNo);
    platform::SendWindowMessage(strip.GetHandle(), wm::LButtonDown, platform::kMkLButton, platform::MakeLParam(10, 5));
    EXPECT_EQ(Offered(), (std::vector<std::vector<int>>{{0, -1}, {command::Screenshot, command::BackToTitle, command::Quit}}));
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_TRUE(strip.IsClosed());
    EXPECT_EQ(ui.GetMessageBoxes().size(), 1u);
    EXPECT_TRUE(platform::IsHostWindow(handle));
}

} // namespace
