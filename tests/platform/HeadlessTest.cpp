/*
 * Checks how IsHeadless decides from three environment variables, then that message boxes are
 * answered without a user. The environment belongs to the whole process, so each case sets it
 * through CScopedEnv objects that restore it before the next case. The second test sets no
 * variable and therefore asserts first that the run itself is headless, since a real box would
 * wait for a click.
 */
#include "platform/Headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for one scope and puts the old value back.
class CScopedEnv {
public:
    // The old value is copied before the change, because the text getenv points to may not survive
    // setenv. A null value removes the variable.
    CScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~CScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* m_name;
    // Empty means the variable was not set, which differs from set to an empty string.
    std::optional<std::string> m_old;
};

TEST(Headless, ChosenByVideoDriverOrMissingDisplay)
{
    struct SCase {
        const char* driver;
        const char* display;
        const char* wayland;
        bool headless;
    };
    const SCase cases[] = {
        {"offscreen", ":0", nullptr, true},
        {"dummy", ":0", "wayland-0", true},
        {nullptr, nullptr, nullptr, true},
        {"x11", nullptr, nullptr, true},
        {nullptr, ":0", nullptr, false},
        {nullptr, nullptr, "wayland-0", false},
    };
    for (const SCase& c : cases) {
        CScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        CScopedEnv display("DISPLAY", c.display);
        CScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(platform::IsHeadless(), c.headless)
            << (c.driver ? c.driver : "-") << " " << (c.display ? c.display : "-");
    }
}

TEST(Headless, MessageBoxesAreRecordedAndAnsweredAtOnce)
{
    auto& ui = platform::CHeadlessUi::Instance();
    ui.Reset();
    ASSERT_TRUE(platform::IsHeadless());

    platform::SMessageBox box;
    box.text = "t";
    box.buttons = platform::EMessageBoxButtons::OkCancel;
    ui.QueueMessageBoxAnswer(platform::kAnswerCancel);
    EXPECT_EQ(platform::ShowMessageBox(box), platform::kAnswerCancel);
    // A queued answer serves one box. With none left, an OK and Cancel box is answered with OK.
    EXPECT_EQ(platform::ShowMessageBox(box), platform::kAnswerOk);
    ASSERT_EQ(ui.GetMessageBoxes().size(), 2u);
    EXPECT_EQ(ui.GetMessageBoxes()[0].text, "t");
}

} // namespace
