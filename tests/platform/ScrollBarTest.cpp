#include "platform/ScrollBar.h"
#include "platform/Window.h"
#include "tests/support/WindowEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace wm = platform::wm;
using platform::EScrollBar;

// A plain window that records the size and scroll messages it gets.
class ScrollBarWindow : public testing::Test {
protected:
    ScrollBarWindow()
    {
        platform::RegisterWindowClass("MerelScrollBars", &Proc);
        platform::SWindowCreate create;
        create.className = "MerelScrollBars";
        create.width = 200;
        create.height = 100;
        window = platform::CreateHostWindow(create);
        platform::ShowHostWindow(window, platform::EShow::Show);
        Pump();
        seen().clear();
    }
    ~ScrollBarWindow() override
    {
        platform::DestroyHostWindow(window);
        platform::UnregisterWindowClass("MerelScrollBars");
    }

    static std::vector<std::string>& seen()
    {
        static std::vector<std::string> messages;
        return messages;
    }

    static platform::LResult Proc(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam)
    {
        if (message == wm::Size)
            seen().push_back("size " + std::to_string(platform::LoWord(static_cast<std::uintptr_t>(lParam))) + "x" +
                             std::to_string(platform::HiWord(static_cast<std::uintptr_t>(lParam))));
        else if (message == wm::VScroll || message == wm::HScroll)
            seen().push_back(std::string(message == wm::VScroll ? "v " : "h ") +
                             std::to_string(platform::LoWord(wParam)) + " " + std::to_string(platform::HiWord(wParam)));
        else if (message == wm::LButtonDown)
            seen().push_back("button");
        return platform::DefaultWindowProc(window, message, wParam, lParam);
    }

    static void Pump()
    {
        platform::SMessage message;
        while (platform::PeekWindowMessage(message))
            platform::DispatchWindowMessage(message);
    }

    void SetBar(EScrollBar bar, int max, int page, int pos = 0)
    {
        platform::SScrollInfo info;
        info.max = max;
        info.page = page;
        info.pos = pos;
        platform::SetScrollInfo(window, bar, info, platform::kScrollRange | platform::kScrollPage | platform::kScrollPos,
                                true);
    }

    platform::WindowHandle window = nullptr;
};

// The standard bar's limits: the page within the range's size, the
// position at most max - page + 1 (max with no page).
TEST_F(ScrollBarWindow, ThePositionStopsAtTheTopOfTheLastPage)
{
    struct SCase {
        int max, page, wanted, expected;
    };
    for (const SCase c : {SCase{99, 50, 70, 50}, SCase{99, 0, 120, 99}, SCase{99, 1, 99, 99}, SCase{9, 30, 5, 0},
                          SCase{99, 50, -4, 0}}) {
        SetBar(EScrollBar::Horizontal, c.max, c.page);
        EXPECT_EQ(platform::SetScrollPos(window, EScrollBar::Horizontal, c.wanted, false), c.expected)
            << c.max << " " << c.page << " " << c.wanted;
        EXPECT_EQ(platform::GetScrollPos(window, EScrollBar::Horizontal), c.expected);
    }
    platform::SScrollInfo info;
    SetBar(EScrollBar::Vertical, 9, 30);
    ASSERT_TRUE(platform::GetScrollInfo(window, EScrollBar::Vertical, info));
    EXPECT_EQ(info.page, 10) << "no page larger than the range";
}

// A bar shows while its range holds more than a page, and takes its room
// from the client area, which the window learns at once.
TEST_F(ScrollBarWindow, AShownBarTakesItsRoomFromTheClientArea)
{
    SetBar(EScrollBar::Vertical, 99, 6);
    platform::SRect client;
    platform::GetClientRect(window, client);
    EXPECT_TRUE(platform::IsScrollBarShown(window, EScrollBar::Vertical));
    EXPECT_EQ(client.Width(), 200 - platform::kScrollBarSize);
    EXPECT_EQ(client.Height(), 100);
    SetBar(EScrollBar::Horizontal, 99, 23);
    SetBar(EScrollBar::Horizontal, 99, 100);
    SetBar(EScrollBar::Vertical, 5, 6);
    EXPECT_EQ(seen(), (std::vector<std::string>{"size 184x100", "size 184x84", "size 184x100", "size 200x100"}));
    EXPECT_FALSE(platform::IsScrollBarShown(window, EScrollBar::Vertical));

    // A resize by the host tells the client size too.
    SetBar(EScrollBar::Vertical, 99, 6);
    seen().clear();
    platform::SetWindowPos(window, 0, 0, 300, 150, platform::kPosNoMove | platform::kPosNoZOrder);
    EXPECT_EQ(seen(), (std::vector<std::string>{"size 284x150"}));
}

// Clicks on the arrows and the trough, and a drag of the thumb, become
// scroll messages; the window sees no button message for them.
TEST_F(ScrollBarWindow, TheMouseOnABarScrolls)
{
    // 100 high: arrows at 0-15 and 84-99, the trough between; a page of 10
    // in 100 gives the smallest thumb, 8 long, at 16 for position 0.
    SetBar(EScrollBar::Vertical, 99, 10);
    Pump();
    seen().clear();
    const int x = 200 - 8;
    testsupport::PushButtonAt(x, 3, true);
    testsupport::PushButtonAt(x, 3, false);
    testsupport::PushButtonAt(x, 95, true);
    testsupport::PushButtonAt(x, 95, false);
    testsupport::PushButtonAt(x, 60, true);
    testsupport::PushButtonAt(x, 60, false);
    testsupport::PushButtonAt(50, 50, true);
    testsupport::PushButtonAt(50, 50, false);
    Pump();
    EXPECT_EQ(seen(), (std::vector<std::string>{"v 0 0", "v 8 0", "v 1 0", "v 8 0", "v 3 0", "v 8 0", "button"}));

    seen().clear();
    testsupport::PushButtonAt(x, 18, true);
    testsupport::PushMotion(x, 18 + 30);
    testsupport::PushMotion(x, 500);
    testsupport::PushButtonAt(x, 500, false);
    Pump();
    // The thumb moves over 60 pixels for the 90 positions.
    EXPECT_EQ(seen(), (std::vector<std::string>{"v 5 45", "v 5 90", "v 4 90", "v 8 0"}));
    platform::SScrollInfo info;
    platform::GetScrollInfo(window, EScrollBar::Vertical, info);
    EXPECT_EQ(info.pos, 0) << "the window moves the position itself";
    EXPECT_EQ(info.trackPos, 0) << "the drag is over";
}

// The bars are drawn over the window's pixels; a painted picture stops at
// the client area.
TEST_F(ScrollBarWindow, PaintingLeavesTheBarsToThemselves)
{
    SetBar(EScrollBar::Vertical, 99, 10);
    SetBar(EScrollBar::Horizontal, 99, 10);
    const std::vector<std::uint8_t> red(200 * 100 * 4, 0);
    std::vector<std::uint8_t> picture = red;
    for (std::size_t i = 0; i < picture.size(); i += 4)
        picture[i] = 0xFF;
    ASSERT_TRUE(platform::PaintWindowPixels(window, 0, 0, 200, 100, picture.data(), 200 * 4));
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::ReadWindowPixels(window, pixels, width, height));
    ASSERT_EQ(width, 200);
    ASSERT_EQ(height, 100);
    EXPECT_EQ(pixels[0], 0xFF0000u);
    EXPECT_EQ(pixels[83 * 200 + 183], 0xFF0000u) << "the client's last pixel";
    EXPECT_NE(pixels[50 * 200 + 190], 0xFF0000u) << "the vertical bar";
    EXPECT_NE(pixels[90 * 200 + 50], 0xFF0000u) << "the horizontal bar";
    EXPECT_NE(pixels[95 * 200 + 195], 0xFF0000u) << "the corner";
}

} // namespace
