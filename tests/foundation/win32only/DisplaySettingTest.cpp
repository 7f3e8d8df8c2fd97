/*
 * Checks how a screen mode is picked, changed and restored, against a fake display that counts the
 * calls made to it. CDisplayModeDD lists the modes and finds the best one; CDisplaySetting uses
 * such a choice, changes the display and gives back the size really in use. When modes cannot be
 * listed it falls back to the system settings, which choose by a different rule. Failures are read
 * from the recorded message boxes.
 */
#include "foundation/win32only/DisplaySetting.h"
#include "foundation/usernotice/UserNotice.h"
#include "platform/Headless.h"
#include "tests/support/FakeDisplay.h"

#include <gtest/gtest.h>

namespace {

using platform::CHeadlessUi;
using platform::SDisplayMode;
using win32only::CDisplayModeDD;
using win32only::CDisplaySetting;

// Boxes must be switched on, because the tests read failure reports from them.
class DisplaySetting : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHeadlessUi::Instance().Reset();
        usernotice::SetNoBoxes(false);
    }

    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& box : CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // As a fixture member this outlives the settings made inside a test, whose destructors may
    // still restore the mode through it.
    testsupport::CFakeDisplay display;
};

TEST_F(DisplaySetting, FindModeTakesTheLastModeNoLargerInAnyValue)
{
    struct SCase {
        std::vector<SDisplayMode> modes;
        SDisplayMode request;
        int expected;
    };
    // For 1024 x 600 the first mode is too narrow, the second fits and becomes the best, and the
    // third fits but is wider than the best, so the answer is 1. If none is large enough the
    // answer is -1.
    const SCase cases[] = {
        {{{800, 600, 32}, {1024, 768, 32}, {1280, 720, 32}}, {1024, 600, 32}, 1},
        {{{800, 600, 32}, {1024, 768, 32}, {1280, 720, 32}}, {1920, 1080, 32}, -1},
        {{{800, 600, 32}, {1024, 768, 32}, {1280, 720, 32}}, {800, 600, 32}, 0},
        // Smaller in width but taller: not better than the first.
        {{{1280, 720, 32}, {1024, 768, 32}}, {1000, 700, 32}, 0},
        // Deeper modes qualify; shallower ones do not.
        {{{1024, 768, 16}, {1024, 768, 32}}, {1024, 768, 24}, 1},
        // Modes below 640 x 480 are never listed.
        {{{639, 480, 32}, {640, 479, 32}, {640, 480, 32}}, {100, 100, 32}, 0},
    };
    // Indices count the modes kept in the list, not those the display offers: in the last case 640
    // x 480 is third on the display but has index 0.
    for (const SCase& c : cases) {
        display.modes = c.modes;
        CDisplayModeDD modeList;
        ASSERT_TRUE(modeList.Initialize());
        EXPECT_EQ(modeList.FindMode(c.request.width, c.request.height, c.request.bitsPerPixel), c.expected)
            << c.request.width << "x" << c.request.height;
    }
}

TEST_F(DisplaySetting, ModeListDropsRepeatedModes)
{
    display.modes = {{800, 600, 32}, {800, 600, 32}, {800, 600, 16}};
    CDisplayModeDD modeList;
    ASSERT_TRUE(modeList.Initialize());
    // The two equal modes become one; the third differs in depth alone and stays.
    EXPECT_EQ(modeList.GetModes().size(), 2u);
}

TEST_F(DisplaySetting, ChangesToTheFoundModeAndRestoresIt)
{
    {
        // The inner scope ends this object's life before the last count is checked, so the restore
        // done by its destructor is seen.
        CDisplaySetting setting;
        int width = 0, height = 0;
        ASSERT_TRUE(setting.SetMode(1024, 600, width, height));
        // The size given back is that of the mode found, 1024 x 768, not the 1024 x 600 asked for;
        // callers must lay out their picture by it.
        EXPECT_EQ(width, 1024);
        EXPECT_EQ(height, 768);
        EXPECT_TRUE(setting.IsChanged());
        EXPECT_EQ(display.current.width, 1024);
        // A second mode restores the first before it changes.
        ASSERT_TRUE(setting.SetMode(1280, 720, width, height));
        EXPECT_EQ(display.restoreCalls, 1);
        EXPECT_EQ(width, 1280);
        EXPECT_TRUE(setting.Restore());
        EXPECT_FALSE(setting.IsChanged());
        EXPECT_EQ(display.restoreCalls, 2);
        // Restoring with nothing changed succeeds without calling the display, so the count stays
        // at 2.
        EXPECT_TRUE(setting.Restore());
        EXPECT_EQ(display.restoreCalls, 2);
        // Leaves a mode set on purpose, so that the destructor has something to undo.
        ASSERT_TRUE(setting.SetMode(800, 600, width, height));
    }
    // Going away puts the desktop back.
    EXPECT_EQ(display.restoreCalls, 3);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DisplaySetting, ReportsAModeTheDisplayLacksOrRefuses)
{
    CDisplaySetting setting;
    // The 7 is a marker: a failed SetMode must not write to the width.
    int width = 7, height = 7;
    EXPECT_FALSE(setting.SetMode(1920, 1080, width, height));
    // The first call fails because no mode is large enough, this next one because the display
    // refuses a mode it does have. The two cases report different texts.
    display.canChange = false;
    EXPECT_FALSE(setting.SetMode(800, 600, width, height));
    EXPECT_EQ(width, 7);
    EXPECT_FALSE(setting.IsChanged());
    // "画面モード(1920, 1080, 32 bpp)への切り替えに失敗しました" and its DirectDraw sibling for 800 x 600.
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{
                  "\x89\xE6\x96\xCA\x83\x82\x81[\x83h(1920, 1080, 32 bpp)\x82\xD6\x82\xCC\x90\xD8\x82\xE8\x91\xD6"
                  "\x82\xA6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD",
                  "DirectDraw\x82\xC9\x82\xE6\x82\xE9\x89\xE6\x96\xCA\x83\x82\x81[\x83h(800, 600, 32 bpp)"
                  "\x90\xD8\x82\xE8\x91\xD6\x82\xA6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD"}));
}

TEST_F(DisplaySetting, FallsBackToSystemSettingsWhenTheModesCannotBeListed)
{
    // Only the listing fails; the modes set below are still offered to the system settings.
    display.canEnumerate = false;
    display.modes = {{1280, 720, 32}, {1024, 768, 32}, {1100, 700, 32}, {1920, 1200, 32}};
    CDisplaySetting setting;
    int width = 0, height = 0;
    // Only a mode strictly smaller in both beats the best: 1024 x 768 is
    // taller than 1280 x 720, 1100 x 700 smaller in both.
    ASSERT_TRUE(setting.SetMode(1000, 700, width, height));
    EXPECT_EQ(setting.GetMethod(), CDisplaySetting::EMethod::SystemSettings);
    EXPECT_EQ(width, 1100);
    EXPECT_EQ(height, 700);
    EXPECT_TRUE(setting.IsChanged());
    EXPECT_EQ(BoxTexts().size(), 1u); // the listing failure, once
    EXPECT_TRUE(setting.Restore());
    EXPECT_EQ(display.restoreCalls, 1);

    // The desktop's own size needs no change and no restore.
    ASSERT_TRUE(setting.SetMode(1920, 1200, width, height));
    EXPECT_EQ(width, 1920);
    EXPECT_FALSE(setting.IsChanged());

    // A refused change is tried three times, and the size is still given.
    display.canChange = false;
    // Drops the calls counted for the earlier change, so that the 3 below belongs to this SetMode
    // alone.
    display.changeCalls = 0;
    // True here means that a fitting size was found, not that the screen changed; IsChanged tells
    // the two apart.
    ASSERT_TRUE(setting.SetMode(1280, 720, width, height));
    EXPECT_EQ(display.changeCalls, 3);
    EXPECT_FALSE(setting.IsChanged());
    // No mode is as large as 2560 x 1600, so this fails even on the path that tolerates a refused
    // change.
    EXPECT_FALSE(setting.SetMode(2560, 1600, width, height));
}

TEST_F(DisplaySetting, NoChangeMethodReportsTheScreenAndModeTextDescribesIt)
{
    CDisplaySetting setting(CDisplaySetting::EMethod::NoChange);
    int width = 0, height = 0;
    // The size asked for is ignored: the caller gets the desktop's 1920 x 1200 and the display is
    // never told to change.
    ASSERT_TRUE(setting.SetMode(640, 480, width, height));
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1200);
    EXPECT_EQ(display.changeCalls, 0);
    EXPECT_EQ(win32only::GetDisplayModeText(), "1920 x 1200 (32bpp)");
}

} // namespace
