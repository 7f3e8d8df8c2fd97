/*
 * Tests the log viewer's window from outside: scrolling, menu, saving, the remembered rectangle
 * and the drawn text. Library functions go by number: 0 opens the window, 1 closes it, 3 sets the
 * title, 4 adds text and 6 names the folder. Pushed keys and posted messages take effect when Pump
 * runs, while Command sends its message directly. Dialog and menu answers must be queued in
 * CHeadlessUi before the action that asks for them. The expected positions build on character
 * cells of 8 by 16 pixels.
 */
#include "tests/debug/crayfish/LogViewerFixture.h"

#include "debug/crayfish/LogViewerMenu.h"
#include "debug/crayfish/LogViewerPosition.h"
#include "foundation/usernotice/UserNotice.h"
#include "foundation/win32only/Menu.h"
#include "platform/Clock.h"
#include "platform/ScrollBar.h"
#include "platform/TextFont.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PngWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowEvents.h"

#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using crayfishtest::LogViewer;
using platform::CHeadlessUi;
using platform::EScrollBar;
using SResult = testsupport::CLibraryCaller::SResult;
namespace wm = platform::wm;

platform::SScrollInfo Bar(platform::WindowHandle window, EScrollBar bar)
{
    platform::SScrollInfo info;
    platform::GetScrollInfo(window, bar, info);
    return info;
}

void PressKey(SDL_Scancode key)
{
    testsupport::PushKey(key, true);
    testsupport::PushKey(key, false);
}

// The window's picture as a PNG under the build folder, for a person to
// look at.
void KeepFrame(const std::string& name, const std::vector<std::uint32_t>& pixels, int width, int height)
{
    std::vector<std::uint8_t> rgba(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, while the PNG
        // rows want the bytes in the order R, G, B, A. Alpha is set to opaque rather than taken
        // from the pixel's top byte.
        rgba[i * 4] = static_cast<std::uint8_t>(pixels[i] >> 16);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(pixels[i]);
        rgba[i * 4 + 3] = 0xFF;
    }
    testsupport::WritePng(testsupport::FrameFolder() + "/" + name, rgba.data(), width, height, width * 4);
}

// Sent, not posted: callers read the menu or the message boxes straight afterwards without a Pump.
void Command(platform::WindowHandle window, std::uint16_t id)
{
    platform::SendWindowMessage(window, wm::Command, platform::MakeWParam(id, 0), 0);
}

class LogViewerWindow : public LogViewer {
protected:
    // The window opened and its size set: the client area is what the
    // bars leave of it.
    void OpenAt(int width, int height)
    {
        ASSERT_EQ(Call(0), SResult::Bool(true));
        // Only the size changes; the position the window opened at is kept.
        platform::SetWindowPos(Window(), 0, 0, width, height, platform::kPosNoMove | platform::kPosNoZOrder);
        Pump();
    }
};

TEST_F(LogViewerWindow, KeysScrollWithinTheBarsLimits)
{
    OpenAt(400, 300);
    Call(4, std::string(100, 'a'));
    // 400 pixels hold 50 cells of 8, and one line needs no vertical bar to narrow them. With 100
    // characters the range is 0 to 99 and the last position is 100 - 50 = 50.
    const platform::SScrollInfo horizontal = Bar(Window(), EScrollBar::Horizontal);
    EXPECT_EQ(horizontal.min, 0);
    EXPECT_EQ(horizontal.max, 99);
    EXPECT_EQ(horizontal.page, 50);
    // Ten presses more than there are positions, so the last ones have to stop at the limit. The
    // single step back to 49 then shows that the surplus was not stored up.
    for (int i = 0; i < 60; ++i)
        PressKey(SDL_SCANCODE_RIGHT);
    Pump();
    EXPECT_EQ(platform::GetScrollPos(Window(), EScrollBar::Horizontal), 50);
    PressKey(SDL_SCANCODE_LEFT);
    Pump();
    EXPECT_EQ(platform::GetScrollPos(Window(), EScrollBar::Horizontal), 49);
}

// 101 lines in a client area 284 high (the horizontal bar takes 16): a
// page of 17 lines, the last page from line 84.
TEST_F(LogViewerWindow, PagesWheelAndBarsMoveTheLines)
{
    OpenAt(400, 300);
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + std::string(60, '.') + "\n";
    Call(4, text);
    Pump();
    const platform::WindowHandle window = Window();
    EXPECT_EQ(Bar(window, EScrollBar::Vertical).page, 17);
    // Pumps before it reads, so each check sees the input pushed or posted just above it.
    auto position = [&] {
        Pump();
        return platform::GetScrollPos(window, EScrollBar::Vertical);
    };
    EXPECT_EQ(position(), 84) << "auto scroll shows the last page";
    PressKey(SDL_SCANCODE_PAGEUP);
    EXPECT_EQ(position(), 67);
    PressKey(SDL_SCANCODE_PAGEDOWN);
    EXPECT_EQ(position(), 84);
    // Both keys wait in the queue and are handled in order by one Pump: 84 - 1 - 17 = 66.
    PressKey(SDL_SCANCODE_UP);
    PressKey(SDL_SCANCODE_PAGEUP);
    EXPECT_EQ(position(), 66);
    testsupport::PushWheel(-1.0f);
    EXPECT_EQ(position(), 69) << "one notch down moves 3 lines";
    // Two notches up move 6 lines, 69 - 6 = 63. Up is positive here and down negative.
    testsupport::PushWheel(2.0f);
    EXPECT_EQ(position(), 63);
    platform::PostWindowMessage(window, wm::VScroll, platform::sb::LineDown, 0);
    EXPECT_EQ(position(), 64);
    platform::PostWindowMessage(window, wm::VScroll, platform::sb::PageUp, 0);
    EXPECT_EQ(position(), 47);
    // 67 characters in a page of 48: the last page starts at 19.
    platform::PostWindowMessage(window, wm::HScroll, platform::sb::PageDown, 0);
    // The position lambda reads the vertical bar only, so this check pumps for itself. A whole
    // page from 0 would be 48, which the limit 67 - 48 cuts to 19.
    EXPECT_EQ((Pump(), platform::GetScrollPos(window, EScrollBar::Horizontal)), 19);

    // The thumb dragged to the top of the bar along the right edge.
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::ReadWindowPixels(window, pixels, width, height));
    KeepFrame("LogViewerScrolled.png", pixels, width, height);
    // Column 392 is the middle of the 16 pixel wide bar at the right edge of 400. The search
    // starts at row 16, below the bar's top arrow, and keeps the first row with the thumb's
    // colour; 0 means none was found.
    int thumb = 0;
    for (int y = 16; y < height && !thumb; ++y) {
        if (pixels[static_cast<std::size_t>(y) * width + 392] == 0xC0C0C0)
            thumb = y;
    }
    ASSERT_NE(thumb, 0) << "the thumb is drawn";
    // The thumb is grabbed 2 pixels below its upper edge and dragged to row 0, above where it can
    // go, so the position has to end at exactly 0.
    testsupport::PushButtonAt(392, thumb + 2, true);
    testsupport::PushMotion(392, 0);
    testsupport::PushButtonAt(392, 0, false);
    EXPECT_EQ(position(), 0);
}

TEST_F(LogViewerWindow, AutoScrollFollowsNewTextUntilItIsSwitchedOff)
{
    OpenAt(400, 300);
    // 40 line ends make 41 lines, the last one empty. Nothing is wide enough for a horizontal bar,
    // so all 300 rows count and a page is 18 lines.
    Call(4, std::string(40, '\n'));
    const platform::WindowHandle window = Window();
    EXPECT_EQ(platform::GetScrollPos(window, EScrollBar::Vertical), 41 - 18);

    win32only::CMenu menu;
    menu.Borrow(platform::GetWindowMenu(window));
    EXPECT_TRUE(menu.IsChecked(crayfish::command::AutoScroll));
    Command(window, crayfish::command::AutoScroll);
    EXPECT_FALSE(menu.IsChecked(crayfish::command::AutoScroll));
    // The log now has 51 lines. Following them would give 51 - 18 = 33, so an unchanged 23 shows
    // that the switch works.
    Call(4, std::string(10, '\n'));
    EXPECT_EQ(platform::GetScrollPos(window, EScrollBar::Vertical), 41 - 18) << "the position is kept";

    // F10 opens the bar as a chooser: "ウィンドウ(&W)", then its one item.
    CHeadlessUi::Instance().QueueMenuChoice(1);
    // Both choices count from 0 and are queued before the key, because the chooser takes them
    // while Pump handles F10.
    CHeadlessUi::Instance().QueueMenuChoice(0);
    PressKey(SDL_SCANCODE_F10);
    Pump();
    EXPECT_TRUE(menu.IsChecked(crayfish::command::AutoScroll));
    // The 52nd line. The position jumps from 23 to 34, so it catches up with the lines added while
    // auto scroll was off.
    Call(4, "\n");
    EXPECT_EQ(platform::GetScrollPos(window, EScrollBar::Vertical), 52 - 18);
}

// A fixed clock for the suggested file name. Month, day, hour and minute have one digit each, so
// the name shows whether they are padded to two.
platform::SLocalTime AprilMorning()
{
    return {2025, 4, 3, 9, 5, 0};
}

class LogViewerSaving : public LogViewerWindow {
protected:
    // The replaced time source is kept and put back by the destructor, so the fixed clock does not
    // outlast the test.
    LogViewerSaving() { m_time = platform::SetLocalTimeSource(&AprilMorning); }
    ~LogViewerSaving() override { platform::SetLocalTimeSource(m_time); }

    // An empty answer queues nothing, and the file dialog then ends as if cancelled.
    void Save(const std::string& answer)
    {
        if (!answer.empty())
            CHeadlessUi::Instance().QueueFileDialogAnswer(answer);
        Command(Window(), crayfish::command::SaveAs);
    }

    testsupport::CTempFolder folder;

private:
    platform::LocalTimeSource m_time = nullptr;
};

// "【 %s 】\n保存しました", "【 %s 】\n保存に失敗しました"
std::string Saved(const std::string& path)
{
    // Written as Shift-JIS bytes, so the comparison does not depend on the encoding of this source
    // file.
    return "\x81\x79 " + path + " \x81\x7a\n\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
}
std::string NotSaved(const std::string& path)
{
    return "\x81\x79 " + path + " \x81\x7a\n\x95\xdb\x91\xb6\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
}

TEST_F(LogViewerSaving, TheLinesGoToTheChosenFile)
{
    Call(6, folder.Engine());
    Call(3, "Title");
    Call(4, "a\n");
    OpenAt(400, 300);
    const std::string path = folder.EnginePath("log.txt");
    Save(path);
    // "a\n" leaves two lines in the log, "a" and an empty one, and each is written with CR LF
    // after it.
    EXPECT_EQ(folder.ReadHostFile("log.txt"), "a\r\n\r\n");
    // The expected name below is split into several literals because a hex escape takes in every
    // hex digit that follows: "\x4e" directly before "04" would be read as one number.
    const auto& dialogs = CHeadlessUi::Instance().GetFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    // "Log2025年04月03日09時05分.txt"
    EXPECT_EQ(dialogs[0].fileName, "Log2025\x94\x4e" "04\x8c\x8e" "03\x93\xfa" "09\x8e\x9e" "05\x95\xaa.txt");
    EXPECT_EQ(dialogs[0].folder, folder.Engine());
    EXPECT_TRUE(dialogs[0].confirmOverwrite);
    ASSERT_EQ(dialogs[0].filters.size(), 2u);
    EXPECT_EQ(dialogs[0].filters[0].pattern, "*.txt");
    EXPECT_EQ(dialogs[0].filters[1].pattern, "*.*");
    const auto& boxes = CHeadlessUi::Instance().GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Saved(path));
    EXPECT_EQ(boxes[0].caption, "Title");
    EXPECT_EQ(boxes[0].owner, Window());

    Save("");
    EXPECT_EQ(CHeadlessUi::Instance().GetMessageBoxes().size(), 1u) << "cancel shows nothing";
}

TEST_F(LogViewerSaving, AFailedSaveLeavesTheOldFile)
{
    folder.WriteHostFile("log.txt", "the old log");
    // 100000 characters are far beyond the 4096 byte limit set below, so the write has to fail
    // after part of the text.
    Call(4, std::string(100000, 'n'));
    OpenAt(400, 300);
    const std::string path = folder.EnginePath("log.txt");
    // A file-size limit makes the disk look full part-way through.
    EXPECT_EQ(testsupport::RunInChildProcess([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The limit and the signal setting hold for a whole process, hence the child. With SIGXFSZ
        // ignored, a write past the limit returns an error instead of ending the process. The
        // child reports 1 when the one box shown is the failure message.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Save(path);
        const auto& boxes = CHeadlessUi::Instance().GetMessageBoxes();
        return boxes.size() == 1 && boxes[0].text == NotSaved(path) ? 1 : 0;
    }), 1);
    EXPECT_EQ(folder.ReadHostFile("log.txt"), "the old log");

    Save(folder.EnginePath("no\\such\\folder.txt"));
    // Still one box, as the child's box was recorded in the child's own memory.
    ASSERT_EQ(CHeadlessUi::Instance().GetMessageBoxes().size(), 1u);
    EXPECT_EQ(CHeadlessUi::Instance().GetMessageBoxes()[0].text, NotSaved(folder.EnginePath("no\\such\\folder.txt")));
}

class LogViewerPosition : public LogViewer {
protected:
    platform::SRect OpenedRect()
    {
        // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_EQ(Call(0), SResult::Bool(true));
        platform::SRect rect;
        platform::GetWindowRect(Window(), rect);
        return rect;
    }

    // Builds the position file byte by byte: "CFL" with its closing zero, then five 32-bit numbers
    // in the machine's byte order, 24 bytes in all. The values are not checked, so tests can write
    // rectangles the viewer has to refuse.
    void WriteFile(std::int32_t version, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
    {
        const std::int32_t values[] = {version, left, top, width, height};
        folder.WriteHostFile(crayfish::kPositionFileName,
                             std::string("CFL", 4) + std::string(reinterpret_cast<const char*>(values), sizeof values));
    }

    testsupport::CTempFolder folder;
};

TEST_F(LogViewerPosition, TheWindowReopensWhereItClosed)
{
    Call(6, folder.Engine());
    OpenedRect();
    platform::SetWindowPos(Window(), 120, 80, 500, 333, platform::kPosNoZOrder);
    EXPECT_EQ(Call(1), SResult::Bool(true));
    // Version 0, then left, top, width and height. The last two are sizes, not the right and lower
    // edges, which would be 620 and 413.
    std::int32_t expected[] = {0, 120, 80, 500, 333};
    EXPECT_EQ(folder.ReadHostFile(crayfish::kPositionFileName),
              std::string("CFL", 4) + std::string(reinterpret_cast<const char*>(expected), sizeof expected));
    const platform::SRect rect = OpenedRect();
    EXPECT_EQ(rect.left, 120);
    EXPECT_EQ(rect.top, 80);
    EXPECT_EQ(rect.Width(), 500);
    EXPECT_EQ(rect.Height(), 333);
}

// What the file may not give the window: it opens at (0, 0) with 640 x 480.
TEST_F(LogViewerPosition, AFileTheWindowCannotUseIsIgnored)
{
    struct SCase {
        const char* what;
        std::int32_t version, left, top, width, height;
    };
    // The two screen cases lie exactly on the edge: 1920 is the first column past the screen, and
    // -200 + 200 = 0 leaves no row visible. In the last case left plus width no longer fits in 32
    // bits.
    const SCase cases[] = {
        {"version 1", 1, 10, 10, 300, 200},
        {"no width", 0, 10, 10, 0, 200},
        {"a negative height", 0, 10, 10, 300, -5},
        {"right of the screen", 0, 1920, 10, 300, 200},
        {"above the screen", 0, 10, -200, 300, 200},
        {"an overflowing size", 0, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0},
    };
    Call(6, folder.Engine());
    for (const SCase& c : cases) {
        // Needed in every round, because the close at the end of the round before has put a usable
        // rectangle into the file.
        WriteFile(c.version, c.left, c.top, c.width, c.height);
        const platform::SRect rect = OpenedRect();
        EXPECT_EQ(rect.left, 0) << c.what;
        EXPECT_EQ(rect.top, 0) << c.what;
        EXPECT_EQ(rect.Width(), 640) << c.what;
        EXPECT_EQ(rect.Height(), 480) << c.what;
        // Closing writes the rectangle it had.
        Call(1);
    }
    folder.WriteHostFile(crayfish::kPositionFileName, "CFL");
    EXPECT_EQ(OpenedRect().Width(), 640) << "a short file";
    Call(1);
    // From -100 to 200 and from -50 to 150, so a part of 200 by 150 pixels remains visible.
    WriteFile(0, -100, -50, 300, 200);
    EXPECT_EQ(OpenedRect().left, -100) << "partly on the screen is enough";
}

// Without a remembered rectangle the window opens beside the game's window
// on the screen of 1920 x 1200: right of it, else left of it; with room on
// neither side, at (0, 0) behind it.
TEST_F(LogViewerPosition, WithoutARememberedRectangleTheWindowOpensBesideTheGame)
{
    struct SCase {
        const char* what;
        int left, top, width, height;
        int expectedLeft, expectedTop;
    } const cases[] = {
        {"room on the right", 100, 50, 800, 600, 900, 50},
        {"room on the left only", 1000, 40, 800, 600, 360, 40},
        {"room on neither side", 0, 0, 1920, 1080, 0, 0},
        {"a game below the screen's lower edge", 0, 900, 1000, 600, 1000, 720},
    };
    platform::RegisterWindowClass("MerelLogViewerTestGame", platform::DefaultWindowProc);
    for (const SCase& c : cases) {
        platform::SWindowCreate create;
        create.className = "MerelLogViewerTestGame";
        create.x = c.left;
        create.y = c.top;
        create.width = c.width;
        create.height = c.height;
        const platform::WindowHandle game = platform::CreateHostWindow(create);
        ASSERT_NE(game, nullptr);
        usernotice::SetOwnerWindow(game);
        // No folder was given with function 6, so closing in one case leaves no rectangle behind
        // for the next.
        const platform::SRect rect = OpenedRect();
        EXPECT_EQ(rect.left, c.expectedLeft) << c.what;
        EXPECT_EQ(rect.top, c.expectedTop) << c.what;
        EXPECT_EQ(rect.Width(), 640) << c.what;
        EXPECT_EQ(rect.Height(), 480) << c.what;
        Call(1);
        // The owner is cleared before the window is destroyed, so no dead handle stays set for
        // later cases or tests.
        usernotice::SetOwnerWindow(nullptr);
        platform::DestroyHostWindow(game);
    }
}

TEST_F(LogViewerPosition, WithoutAFolderNothingIsWritten)
{
    Call(6, folder.Engine());
    // An empty text takes back the folder just given. Naming a real one first is what lets the
    // last check notice a file written there all the same.
    Call(6, "");
    const platform::SRect rect = OpenedRect();
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.Width(), 640);
    EXPECT_EQ(rect.Height(), 480);
    platform::SetWindowPos(Window(), 120, 80, 500, 333, platform::kPosNoZOrder);
    Call(1);
    // The moved window opens in its first size again, so the rectangle is not carried over in
    // memory either.
    EXPECT_EQ(OpenedRect().Width(), 640);
    Call(1);
    EXPECT_EQ(folder.ReadHostFile(crayfish::kPositionFileName), "<missing>");
}

// The window's own pixels after a paint: "AB" and "あ" from x = 4 on the
// first line, "x" and a lone lead byte on the second, black on white,
// each character where the font puts it in its cell.
TEST_F(LogViewerWindow, TheTextIsDrawnBlackOnWhite)
{
    OpenAt(320, 64);
    Call(4, "AB\x82\xa0\nx\x82");
    Pump();
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::ReadWindowPixels(Window(), pixels, width, height));
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 64);
    KeepFrame("LogViewerText.png", pixels, width, height);

    // The same characters drawn one by one into a two-level mask.
    // "ＭＳ ゴシック"
    const auto font = platform::CTextFont::Create("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", 16);
    ASSERT_NE(font, nullptr);
    platform::SBitmapInfo info{};
    // Header size 40, one plane, 8 bits a pixel. The negative height puts the top row first, so
    // mask rows and window rows run the same way.
    info.header = {40, width, -height, 1, 8, 0, 0, 0, 0, 0, 0};
    const auto mask = platform::CDibSection::Create(info);
    font->Draw(*mask, 4, 0, "A", 1);
    font->Draw(*mask, 12, 0, "B", 1);
    // The two bytes form one character of double width, which starts in the third cell: 4 + 2 * 8
    // = 20.
    font->Draw(*mask, 20, 0, "\x82\xa0", 1);
    font->Draw(*mask, 4, 16, "x", 1);
    // A lead byte with nothing after it still takes a cell of its own, right after the "x".
    font->Draw(*mask, 12, 16, "\x82", 1);
    int ink = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < width; ++x) {
            // Columns 0 to 3 are the margin and must be white, even if a glyph reaches left of its
            // cell in the mask.
            const bool covered = x >= 4 && mask->GetBits()[y * mask->GetStride() + x] != 0;
            ink += covered;
            ASSERT_EQ(pixels[static_cast<std::size_t>(y) * width + x], covered ? 0x000000u : 0xFFFFFFu)
                << x << ", " << y;
        }
    }
    // Without this, an empty mask and a blank window would agree and the test would pass with no
    // text drawn.
    EXPECT_GT(ink, 60) << "the characters are drawn";
}

} // namespace
