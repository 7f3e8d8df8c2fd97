#include "foundation/win32only/Menu.h"
#include "foundation/win32only/Window.h"

#include "platform/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace wm = platform::wm;

class CRecorder : public win32only::CWindowCallback {
public:
    platform::LResult OnMessage(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                platform::LParam lParam) override
    {
        messages.push_back(message);
        return platform::DefaultWindowProc(window, message, wParam, lParam);
    }
    std::vector<std::uint32_t> messages;
};

TEST(Win32Window, CallbackSeesItsWindowFromCreationToDestroy)
{
    CRecorder recorder;
    platform::WindowHandle handle = nullptr;
    {
        win32only::CWindow window;
        window.Params().className = "TestWindowClass";
        window.Params().callback = &recorder;
        ASSERT_TRUE(window.Create());
        handle = window.GetHandle();
        ASSERT_NE(handle, nullptr);
        // The size query before WM_NCCREATE went to the default procedure.
        EXPECT_EQ(recorder.messages, (std::vector<std::uint32_t>{wm::NcCreate, wm::Create}));

        // A second window of the same class name is refused.
        win32only::CWindow other;
        other.Params().className = "TestWindowClass";
        EXPECT_FALSE(other.Create());
    }
    // WM_DESTROY still reaches the callback, WM_NCDESTROY no longer does.
    EXPECT_EQ(recorder.messages.back(), wm::Destroy);
    EXPECT_FALSE(platform::IsHostWindow(handle));

    // The class went with the window, so its name is free again.
    win32only::CWindow again;
    again.Params().className = "TestWindowClass";
    EXPECT_TRUE(again.Create());
}

TEST(Win32Menu, ItemsChecksAndOwnership)
{
    win32only::CMenu menu;
    EXPECT_FALSE(menu.InsertItem(0, "x", 1));
    ASSERT_TRUE(menu.Create());
    ASSERT_TRUE(menu.InsertItem(0, "manual", 40104));
    ASSERT_TRUE(menu.InsertItem(0, "first", 7));
    ASSERT_TRUE(menu.InsertSeparator(1));
    EXPECT_EQ(platform::GetMenuItemAt(menu.Get(), 0)->id, 7);
    EXPECT_EQ(platform::GetMenuItemAt(menu.Get(), 1)->kind, platform::SMenuItem::EKind::Separator);

    ASSERT_TRUE(menu.SetRadioCheck(40104, true));
    EXPECT_TRUE(menu.IsChecked(40104));
    ASSERT_TRUE(menu.DisableManualItem());
    EXPECT_FALSE(menu.IsChecked(40104)); // checked and greyed is not "checked"
    EXPECT_FALSE(menu.SetRadioCheck(99, true));

    // A borrowed menu outlives its wrapper.
    platform::MenuHandle handle = menu.Get();
    {
        win32only::CMenu borrowed;
        borrowed.Borrow(handle);
    }
    EXPECT_TRUE(platform::IsMenu(handle));
    menu.Reset();
    EXPECT_FALSE(platform::IsMenu(handle));
}

} // namespace
