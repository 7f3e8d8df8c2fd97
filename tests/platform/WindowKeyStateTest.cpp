#include "platform/WindowMessages.h"
#include "platform/Window.h"
#include "tests/support/WindowEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace wm = platform::wm;

// The key state the program reads follows the messages handed out, not the
// host's events read ahead: a press and a release queued together show the
// button down while the press is the newest message handed out.
TEST(WindowKeyState, AChangeCountsOnceItsMessageIsHandedOut)
{
    ASSERT_TRUE(platform::RegisterWindowClass("MerelKeyState", platform::DefaultWindowProc));
    platform::SWindowCreate create;
    create.className = "MerelKeyState";
    create.title = "keys";
    create.width = 64;
    create.height = 48;
    platform::WindowHandle window = platform::CreateHostWindow(create);
    ASSERT_NE(window, nullptr);
    platform::SMessage message;
    while (platform::PeekWindowMessage(message)) {
    }

    testsupport::PushButton(true);
    testsupport::PushButton(false);
    testsupport::PushKey(SDL_SCANCODE_A, true);
    testsupport::PushKey(SDL_SCANCODE_A, false);
    std::vector<std::string> seen;
    while (platform::PeekWindowMessage(message)) {
        const std::string held = std::string(platform::IsKeyHeld(platform::vk::LButton) ? " button" : "") +
                                 (platform::IsKeyHeld('A') ? " A" : "");
        if (message.message == wm::LButtonDown || message.message == wm::LButtonUp)
            seen.push_back((message.message == wm::LButtonDown ? "press:" : "release:") + held);
        else if (message.message == wm::KeyDown || message.message == wm::KeyUp)
            seen.push_back((message.message == wm::KeyDown ? "A down:" : "A up:") + held);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"press: button", "release:", "A down: A", "A up:"}));

    // The changes of messages a destroyed window never got still count, so
    // the state keeps in step with the host's.
    testsupport::PushButton(true);
    platform::PostWindowMessage(window, wm::User, 0, 0);
    ASSERT_TRUE(platform::PeekWindowMessage(message));
    EXPECT_EQ(message.message, wm::User);
    EXPECT_FALSE(platform::IsKeyHeld(platform::vk::LButton)) << "the press is not handed out yet";
    platform::DestroyHostWindow(window);
    EXPECT_TRUE(platform::IsKeyHeld(platform::vk::LButton));
    testsupport::PushButton(false);
    while (platform::PeekWindowMessage(message)) {
    }
    EXPECT_FALSE(platform::IsKeyHeld(platform::vk::LButton));
    platform::UnregisterWindowClass("MerelKeyState");
}

} // namespace
