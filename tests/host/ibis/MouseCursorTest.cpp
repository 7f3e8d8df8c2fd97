/*
 * Checks when the mouse cursor is hidden and shown, and how its three settings are loaded and
 * saved. The first fixture binds the cursor to a fake clock and a fake window; a test moves time
 * or the position, ticks the cursor, and reads both IsShown and the window's counts of show and
 * hide calls. The second fixture needs no window: it writes save files byte by byte into a
 * temporary folder and compares the settings a load leaves behind. Hiding for idleness is decided
 * on a tick, while hiding for joystick or keyboard use happens in the call itself.
 */
#include "host/ibis/MouseCursor.h"

#include "data/savedata/SaveData.h"
#include "foundation/host/GameServices.h"
#include "platform/Headless.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ibis::CMouseCursor;

class CFakeClock : public ITimer {
public:
    std::uint32_t GetTime() override { return now; }
    std::uint32_t now = 0;
};

// The window the cursor serves, with a cursor the test moves.
class CCursorWindow : public ibis::IMouseCursorWindow {
public:
    bool GetCursorScreenPos(common::CPoint& out) override
    {
        out = position;
        return true;
    }
    bool IsOverForegroundClient(const common::CPoint&) override { return overClient; }
    // Counts the calls instead of keeping a flag, so that a repeated hide or show would be noticed
    // even though the visible result is the same.
    void ShowSystemCursor(bool show) override { ++(show ? shows : hides); }

    common::CPoint position{100, 100};
    bool overClient = true;
    int shows = 0;
    int hides = 0;
};

class MouseCursor : public ::testing::Test {
protected:
    MouseCursor() { cursor.Bind(&window, &clock); }

    // One timer tick at the given time.
    void TickAt(std::uint32_t time)
    {
        clock.now = time;
        cursor.Update();
    }
    // The position changes before the tick, because the cursor finds a move by reading the
    // window's position during Update.
    void MoveAt(std::uint32_t time)
    {
        window.position.x += 5;
        TickAt(time);
    }

    CFakeClock clock;
    CCursorWindow window;
    CMouseCursor cursor;
};

// The limit is inclusive: 2999 ms still shows the cursor and 3000 ms hides it. The move at 3100
// starts the count again, so 6099 is once more 2999 ms of idling.
TEST_F(MouseCursor, AnIdleCursorOverTheWindowHidesAfterThreeSecondsAndAMoveBringsItBack)
{
    cursor.SetSetting(CMouseCursor::kHideWhenIdle, 1);
    TickAt(0);
    TickAt(2999);
    EXPECT_TRUE(cursor.IsShown());
    TickAt(3000);
    EXPECT_FALSE(cursor.IsShown());
    MoveAt(3100);
    EXPECT_TRUE(cursor.IsShown());
    TickAt(6099);
    EXPECT_TRUE(cursor.IsShown()) << "the move restarted the idle time";
    EXPECT_EQ(window.hides, 1);
    EXPECT_EQ(window.shows, 1);

    // The idle time is long past the limit at both ticks, so only the window under the cursor can
    // be keeping it visible.
    window.overClient = false;
    TickAt(20000);
    TickAt(40000);
    EXPECT_TRUE(cursor.IsShown()) << "over another window it is never hidden";
}

// The second is counted from the last hiding, not from the last use. After the hiding at 1000 a
// use at 1500 is ignored, and one at 2000, exactly 1000 ms later, hides again.
TEST_F(MouseCursor, UsesCloserThanASecondHideTheCursorOnlyOnce)
{
    cursor.SetSetting(CMouseCursor::kHideOnJoystickUse, 1);
    clock.now = 1000;
    cursor.OnJoystickUse();
    EXPECT_FALSE(cursor.IsShown());
    MoveAt(1200);
    EXPECT_TRUE(cursor.IsShown());
    clock.now = 1500;
    cursor.OnJoystickUse();
    EXPECT_TRUE(cursor.IsShown()) << "500 ms after the last hiding";
    clock.now = 2000;
    cursor.OnJoystickUse();
    EXPECT_FALSE(cursor.IsShown());

    // Keyboard use shares the interval; a move clears both reasons.
    cursor.SetSetting(CMouseCursor::kHideOnKeyboardUse, 1);
    // The last hiding was the joystick's at 2000. The keyboard use at 2500 is therefore too early
    // and the one at 3000 is the first that counts.
    MoveAt(2100);
    clock.now = 2500;
    cursor.OnKeyboardUse();
    EXPECT_TRUE(cursor.IsShown());
    clock.now = 3000;
    cursor.OnKeyboardUse();
    EXPECT_FALSE(cursor.IsShown());
}

TEST_F(MouseCursor, UseDoesNotHideWithTheSettingOff)
{
    cursor.OnJoystickUse();
    cursor.OnKeyboardUse();
    EXPECT_TRUE(cursor.IsShown());
    EXPECT_EQ(window.hides, 0);
}

// The game's hiding is a reason of its own, which a move doesn't clear as it clears the idle and
// use reasons. It takes effect in the call itself, with no tick needed.
TEST_F(MouseCursor, TheGameHidesItWhateverTheCursorDoesUntilItShowsItAgain)
{
    cursor.SetHiddenByGame(true);
    cursor.SetHiddenByGame(true);
    MoveAt(100);
    EXPECT_FALSE(cursor.IsShown());
    EXPECT_EQ(window.hides, 1) << "the system counter hears only changes";
    cursor.SetHiddenByGame(false);
    EXPECT_TRUE(cursor.IsShown());
    EXPECT_EQ(window.shows, 1);

    // Leaving the window or opening a menu shows even the game's hiding.
    cursor.SetHiddenByGame(true);
    // The game's request is still set here. An open menu outranks it, and the cursor is visible
    // after the next tick.
    cursor.SetMenuOpen(true);
    TickAt(200);
    EXPECT_TRUE(cursor.IsShown());
}

TEST_F(MouseCursor, TurningASettingOffShowsTheCursorItHid)
{
    cursor.SetSetting(CMouseCursor::kHideOnKeyboardUse, 1);
    cursor.OnKeyboardUse();
    EXPECT_FALSE(cursor.IsShown());
    // Switching the setting off also withdraws the hiding it caused, without waiting for a move or
    // a tick. Otherwise the cursor could stay hidden for a reason that is no longer enabled.
    EXPECT_TRUE(cursor.SetSetting(CMouseCursor::kHideOnKeyboardUse, 0));
    EXPECT_TRUE(cursor.IsShown());

    cursor.SetSetting(CMouseCursor::kHideWhenIdle, 1);
    // This is the test's first tick, yet the cursor hides at once: 5000 ms without a move is
    // already past the limit.
    TickAt(5000);
    EXPECT_FALSE(cursor.IsShown());
    cursor.SetSetting(CMouseCursor::kHideWhenIdle, 0);
    EXPECT_TRUE(cursor.IsShown());

    int value = -1;
    EXPECT_TRUE(cursor.GetSetting(CMouseCursor::kHideWhenIdle, value));
    EXPECT_EQ(value, 0);
    // The valid settings are 0 to 2. An index on either side is refused with false by both the
    // setter and the getter.
    EXPECT_FALSE(cursor.SetSetting(3, 1));
    EXPECT_FALSE(cursor.GetSetting(-1, value));
}

class MouseCursorFile : public ::testing::Test {
protected:
    // The headless message boxes belong to a shared instance, so those of an earlier test have to
    // be cleared before any are counted.
    MouseCursorFile() { platform::CHeadlessUi::Instance().Reset(); }

    // The tag, the version and the values as int32s.
    static std::vector<std::uint8_t> Image(std::int32_t version, std::vector<std::int32_t> values, const char* tag = "AMC")
    {
        std::vector<std::uint8_t> bytes(tag, tag + std::char_traits<char>::length(tag) + 1);
        values.insert(values.begin(), version);
        for (std::int32_t value : values) {
            // The value is made unsigned before the shift so that a negative version such as -1
            // yields four FF bytes with no sign involved.
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> shift));
        }
        return bytes;
    }

    // Each value starts at -1, so a setting the getter refuses shows up as -1 instead of repeating
    // its neighbour's value.
    static std::vector<int> Settings(const CMouseCursor& of)
    {
        std::vector<int> values;
        for (int type = 0; type < CMouseCursor::kSettingCount; ++type) {
            int value = -1;
            of.GetSetting(type, value);
            values.push_back(value);
        }
        return values;
    }

    testsupport::CTempFolder folder;
    // Built from the folder above it, so the order of these two members matters.
    testsupport::CSaveFolder saveFolder{folder.Engine()};
    CMouseCursor cursor;
};

TEST_F(MouseCursorFile, VersionsUpToTwoLoadAndNewerOnesAreRefused)
{
    struct SCase {
        std::vector<std::uint8_t> image;
        bool loads;
        std::vector<int> settings;
    };
    // A file of version n holds n + 1 settings, and those an older version lacks stay 0. A wrong
    // tag or an unknown version is refused before any setting changes. In the last case the stored
    // 7 comes back as 1, since a value other than 0 counts as on.
    const SCase cases[] = {
        {Image(0, {1}), true, {1, 0, 0}},
        {Image(1, {0, 1}), true, {0, 1, 0}},
        {Image(2, {1, 1, 1}), true, {1, 1, 1}},
        {Image(3, {1, 1, 1}), false, {0, 0, 0}},
        {Image(-1, {1, 1, 1}), false, {0, 0, 0}},
        {Image(2, {1, 1, 1}, "AWS"), false, {0, 0, 0}},
        {Image(2, {1, 7}), false, {1, 1, 0}}, // cut short: what was read stays
    };
    for (const SCase& c : cases) {
        CMouseCursor fresh;
        ASSERT_TRUE(WriteSaveFile(CMouseCursor::kFileName, c.image));
        EXPECT_EQ(fresh.Load(), c.loads);
        // Byte 4 is the lowest byte of the version, so the case with version -1 is reported as
        // 255.
        EXPECT_EQ(Settings(fresh), c.settings) << "version " << static_cast<int>(c.image[4]);
    }
    EXPECT_TRUE(platform::CHeadlessUi::Instance().GetMessageBoxes().empty());
}

// A missing file is a normal first start: Load answers true and shows nothing. An empty file is a
// failed read, which answers false and shows one box naming the file; the count of exactly one
// covers both calls.
TEST_F(MouseCursorFile, AMissingFileKeepsTheDefaultsAndAnEmptyOneIsReported)
{
    EXPECT_TRUE(cursor.Load());
    EXPECT_EQ(Settings(cursor), (std::vector<int>{0, 0, 0}));
    ASSERT_TRUE(WriteSaveFile(CMouseCursor::kFileName, {}));
    EXPECT_FALSE(cursor.Load());
    ASSERT_EQ(platform::CHeadlessUi::Instance().GetMessageBoxes().size(), 1u);
    EXPECT_NE(platform::CHeadlessUi::Instance().GetMessageBoxes()[0].text.find(CMouseCursor::kFileName), std::string::npos);
}

TEST_F(MouseCursorFile, SavingWritesVersionTwoWithTheThreeSettings)
{
    cursor.SetSetting(CMouseCursor::kHideWhenIdle, 1);
    // Stored as 1, not 5: the setter or the writer reduces a nonzero value to on, as the last
    // comparison shows.
    cursor.SetSetting(CMouseCursor::kHideOnKeyboardUse, 5);
    ASSERT_TRUE(cursor.Save());
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadSaveFile(CMouseCursor::kFileName, 4096, bytes) == EBoundedRead::Read);
    EXPECT_EQ(bytes, Image(2, {1, 0, 1}));
}

} // namespace
