/*
 * Drives a window's menus by key and by call in headless mode, where queued choices stand in for
 * the user. Each test sends a key to the window, whose procedure notes the menu messages and
 * passes them on to the default handling, which opens the menu. The lists offered are then read
 * from CHeadlessUi, the messages sent to the window from g_seen, and the resulting command from
 * the message queue. The headless state and g_seen are shared by the tests, so SetUp clears both
 * before it makes the window.
 */
#include "platform/MenuChooser.h"

#include "platform/Headless.h"
#include "platform/Menu.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using platform::CHeadlessUi;
using platform::SMenuItem;
namespace wm = platform::wm;

// A window procedure is a plain function with no access to the fixture, so what it sees is kept in
// a global.
std::vector<platform::SMessage> g_seen;

platform::LResult RecordingProc(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                platform::LParam lParam)
{
    if (message == wm::MenuSelect || message == wm::Command || message == wm::SysCommand)
        g_seen.push_back({window, message, wParam, lParam});
    // Recorded messages must be passed on too: the default handling turns the keys into a system
    // command and that command into an open menu.
    return platform::DefaultWindowProc(window, message, wParam, lParam);
}

SMenuItem Text(const char* text, std::uint16_t id, bool grayed = false)
{
    SMenuItem item = platform::MakeMenuItem(text, id);
    item.grayed = grayed;
    return item;
}

class MenuChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHeadlessUi::Instance().Reset();
        g_seen.clear();
        platform::RegisterWindowClass("MerelMenuChooserTest", RecordingProc);
        platform::SWindowCreate create;
        create.className = "MerelMenuChooserTest";
        create.title = "Chooser";
        create.width = 64;
        create.height = 64;
        window = platform::CreateHostWindow(create);
        ASSERT_NE(window, nullptr);

        // File holds Save at 0, a separator at 1, a greyed item at 2 and Quit at 3. Empty holds a
        // single greyed item, so it has nothing to choose.
        platform::MenuHandle file = platform::CreateMenu();
        platform::InsertMenuItemAt(file, -1, Text("&Save\tAlt+S", 100));
        platform::InsertMenuItemAt(file, -1, platform::MakeMenuSeparator());
        platform::InsertMenuItemAt(file, -1, Text("Greyed", 101, true));
        platform::InsertMenuItemAt(file, -1, Text("&Quit", 102));
        platform::MenuHandle empty = platform::CreateMenu();
        platform::InsertMenuItemAt(empty, -1, Text("Nothing", 103, true));
        bar = platform::CreateMenu();
        platform::InsertMenuItemAt(bar, -1, platform::MakeMenuPopup("&File", file));
        platform::InsertMenuItemAt(bar, -1, platform::MakeMenuPopup("&Empty", empty));
        platform::SetWindowMenu(window, bar);
        // The window's own item goes into the system menu, where the Alt+Space test picks it as
        // choice 0.
        platform::InsertMenuItemAt(platform::GetSystemMenu(window), -1, Text("Reset", 40112));
    }
    void TearDown() override
    {
        platform::DestroyHostWindow(window);
        platform::UnregisterWindowClass("MerelMenuChooserTest");
    }

    // What was posted, taken off the queue.
    std::vector<platform::SMessage> Posted()
    {
        std::vector<platform::SMessage> posted;
        platform::SMessage message;
        while (platform::PeekWindowMessage(message)) {
            // Timer and paint messages can turn up at any moment and would upset the counts, so
            // they are taken off but not returned.
            if (message.message != wm::Timer && message.message != wm::Paint)
                posted.push_back(message);
        }
        return posted;
    }

    platform::WindowHandle window = nullptr;
    platform::MenuHandle bar = nullptr;
};

TEST_F(MenuChooser, F10OffersThePopupsThenTheirItemsAndPostsTheCommand)
{
    // Whatever making the window left in the queue is thrown away, so that the later call returns
    // only what the menu posted.
    Posted();
    auto& ui = CHeadlessUi::Instance();
    ui.QueueMenuChoice(0);
    // A choice is a position in the menu, counted with the separator and the greyed item, not an
    // index into the offered entries. So 3 means Quit, which is only the second entry offered.
    ui.QueueMenuChoice(3);
    // F10 opens the bar once it is let go.
    platform::SendWindowMessage(window, wm::SysKeyDown, platform::vk::F10, 0);
    EXPECT_TRUE(ui.GetMenuChoices().empty());
    platform::SendWindowMessage(window, wm::SysKeyUp, platform::vk::F10, 0);

    ASSERT_EQ(ui.GetMenuChoices().size(), 2u);
    const auto& top = ui.GetMenuChoices()[0];
    EXPECT_EQ(top.owner, window);
    EXPECT_EQ(top.title, "Chooser");
    // A popup whose items are all greyed is still offered.
    ASSERT_EQ(top.entries.size(), 2u);
    EXPECT_TRUE(top.entries[0].popup);
    EXPECT_EQ(top.entries[1].position, 1);
    const auto& file = ui.GetMenuChoices()[1];
    EXPECT_EQ(file.title, "&File");
    ASSERT_EQ(file.entries.size(), 2u) << "no separator, no greyed item";
    EXPECT_EQ(file.entries[0].id, 100);
    EXPECT_EQ(file.entries[1].position, 3);
    EXPECT_EQ(file.entries[1].id, 102);

    // The key asks for the menu as a system command; the window hears the
    // menu open and close, then the command comes.
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].message, wm::SysCommand);
    EXPECT_EQ(g_seen[0].wParam, platform::kScKeyMenu);
    EXPECT_EQ(g_seen[1].message, wm::MenuSelect);
    EXPECT_EQ(g_seen[1].lParam, reinterpret_cast<platform::LParam>(bar));
    EXPECT_EQ(g_seen[2].message, wm::MenuSelect);
    // A high word of 0xFFFF with no menu handle is how MenuSelect reports that the menu has
    // closed.
    EXPECT_EQ(platform::HiWord(g_seen[2].wParam), 0xFFFF);
    EXPECT_EQ(g_seen[2].lParam, 0);
    // The command is posted, not sent: it waits in the queue, and g_seen holds no Command message.
    const auto posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, wm::Command);
    EXPECT_EQ(posted[0].wParam, platform::MakeWParam(102, 0));
}

TEST_F(MenuChooser, AltSpaceOpensTheSystemMenuAndCancelPostsNothing)
{
    Posted();
    auto& ui = CHeadlessUi::Instance();
    ui.QueueMenuChoice(0);
    // Alt+Space acts on the key going down, unlike F10. An item chosen from the system menu
    // arrives as SysCommand, not as Command.
    platform::SendWindowMessage(window, wm::SysKeyDown, platform::vk::Space, platform::kKeyAltDown);
    auto posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, wm::SysCommand);
    EXPECT_EQ(posted[0].wParam, 40112u);

    // Space without Alt is no menu key; no answer is a cancel, and so is a
    // popup with nothing to choose.
    platform::SendWindowMessage(window, wm::SysKeyDown, platform::vk::Space, 0);
    // No choice is queued at this point, so the bar is offered and cancelled at once.
    platform::SendWindowMessage(window, wm::SysKeyUp, platform::vk::F10, 0);
    // Choice 1 is the Empty popup. With no item to offer it brings up no second list, and the call
    // returns false.
    ui.QueueMenuChoice(1);
    EXPECT_FALSE(platform::TrackWindowMenu(window, platform::EMenuKind::Bar));
    // The three lists are the system menu, the bar opened by F10 and the bar opened by the call.
    // Space alone added none.
    EXPECT_EQ(ui.GetMenuChoices().size(), 3u);
    EXPECT_TRUE(Posted().empty());
    // Every open was matched by a close.
    int opened = 0;
    int closed = 0;
    // The high word picks the counter, and messages other than MenuSelect add 0 to it. A cancelled
    // menu must report its close too, or the two counts would differ.
    for (const auto& seen : g_seen)
        (platform::HiWord(seen.wParam) == 0xFFFF ? closed : opened) += seen.message == wm::MenuSelect ? 1 : 0;
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(closed, 3);
}

} // namespace
