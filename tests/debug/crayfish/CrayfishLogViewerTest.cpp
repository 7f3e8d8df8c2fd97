/*
 * Tests the log viewer by function number: 0 opens the window, 1 closes it, 2 asks whether it is
 * open, 3 sets the caption, 4 adds text and 5 clears. The log exists apart from the window, so it
 * collects text while none is open. Each opening also registers an object with the run, through
 * which the window is closed when the run ends.
 */
#include "tests/debug/crayfish/LogViewerFixture.h"

#include "platform/Window.h"

namespace {

using crayfishtest::LogViewer;
using SResult = testsupport::CLibraryCaller::SResult;

// Each case starts from a fresh log; "\x01" in the list clears it.
TEST_F(LogViewer, TextBecomesLines)
{
    struct SCase {
        const char* what;
        std::vector<std::string> added;
        std::vector<std::string> lines;
        int longest;
    };
    // A line feed ends a line and starts a new one, so "def\n" leaves an empty line at the end.
    // After the lead byte 0x82 it is the second half of a character instead, so "\x82\na" is one
    // line of three bytes. Lengths count bytes, carriage returns included.
    const SCase cases[] = {
        {"text continues the last line", {"abc", "def\n"}, {"abcdef", ""}, 6},
        {"each line feed starts a line", {"\n\n"}, {"", "", ""}, 0},
        {"a final lead byte stays", {"x\x82"}, {"x\x82"}, 2},
        {"a two-byte character keeps its second byte", {"\x82\n" "a"}, {"\x82\na"}, 3},
        {"carriage returns are text", {"a\r\nb"}, {"a\r", "b"}, 2},
        {"clearing leaves one empty line", {"abc\nd", "\x01", "x"}, {"x"}, 1},
    };
    for (const SCase& c : cases) {
        ASSERT_EQ(Call(5), SResult::Bool(true));
        for (const std::string& text : c.added)
            EXPECT_EQ(text == "\x01" ? Call(5) : Call(4, text), SResult::Bool(true)) << c.what;
        EXPECT_EQ(Lines(), c.lines) << c.what;
        EXPECT_EQ(Viewer().GetLog().GetLongestLength(), c.longest) << c.what;
    }
}

TEST_F(LogViewer, OpensClosesAndKeepsItsCaption)
{
    EXPECT_EQ(Call(2), SResult::Bool(false));
    EXPECT_EQ(Call(1), SResult::Bool(true)) << "nothing to close";
    // Added before any window exists; the check of the lines after the last opening finds it.
    Call(4, "kept while closed\n");
    ASSERT_EQ(Call(0), SResult::Bool(true));
    EXPECT_EQ(Call(2), SResult::Bool(true));
    // "ログビューワ"
    EXPECT_EQ(platform::GetWindowTitle(Window()), "\x83\x8d\x83\x4f\x83\x72\x83\x85\x81\x5b\x83\x8f");
    // The new caption waits for the next window: the open one keeps its title, even when function
    // 0 is called again.
    EXPECT_EQ(Call(3, "Later"), SResult::Void());
    EXPECT_EQ(Call(0), SResult::Bool(true)) << "an open window stays";
    EXPECT_EQ(platform::GetWindowTitle(Window()), "\x83\x8d\x83\x4f\x83\x72\x83\x85\x81\x5b\x83\x8f");
    EXPECT_EQ(Call(1), SResult::Bool(true));
    EXPECT_EQ(Call(2), SResult::Bool(false));
    ASSERT_EQ(Call(0), SResult::Bool(true));
    EXPECT_EQ(platform::GetWindowTitle(Window()), "Later");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"kept while closed", ""}));
    EXPECT_EQ(Call(6, ""), SResult::Void());
    EXPECT_EQ(Call(7), SResult::Invalid());
}

TEST_F(LogViewer, OpeningNeedsTheRunObjects)
{
    // Takes away the objects that opening asks the system for, so it must fail and leave no window
    // behind.
    system.provided.clear();
    EXPECT_EQ(Call(0), SResult::Bool(false));
    EXPECT_EQ(Call(2), SResult::Bool(false));
}

// Every open registers the finaliser again; the end of the run closes the
// window once, whatever opened it how often.
TEST_F(LogViewer, TheEndOfTheRunClosesTheWindow)
{
    ASSERT_EQ(Call(0), SResult::Bool(true));
    Call(1);
    ASSERT_EQ(Call(0), SResult::Bool(true));
    ASSERT_EQ(Call(0), SResult::Bool(true));
    // Three openings gave three entries, although the last found the window already open.
    // Releasing them all must cope with a window that the first release has closed.
    EXPECT_EQ(runObjects.objects.size(), 3u);
    runObjects.ReleaseAll();
    EXPECT_EQ(Call(2), SResult::Bool(false));
    EXPECT_FALSE(platform::IsHostWindow(Window()));

    // A viewer destroyed with its window open closes it.
    ASSERT_EQ(Call(0), SResult::Bool(true));
    // Taken now, because the viewer that owns this window is about to be replaced and could not be
    // asked for it afterwards.
    const platform::WindowHandle window = Window();
    crayfish::CreateCrayfishLogViewer(nullptr);
    runObjects.objects.clear();
    EXPECT_FALSE(platform::IsHostWindow(window));
    EXPECT_EQ(Call(2), SResult::Bool(false));
}

} // namespace
