/*
 * Checks how COpenWeb decides what reaches the desktop opener, with a headless UI answering its
 * dialogs and a fake window counting departures from full screen. An address is put to the player
 * in a dialog, and a run is expected only after OK and only for text that is not an option. A
 * document file is judged by its extension and opens with no dialog. The headless UI is a shared
 * singleton, so the fixture resets it around each test.
 */
#include "host/mainwindow/OpenWeb.h"

#include "platform/Headless.h"
#include "tests/support/FakeDesktopOpener.h"

#include <gtest/gtest.h>

namespace {

using platform::CHeadlessUi;
using Action = CHeadlessUi::SAction;

// "インターネット接続確認", "webブラウザ起動確認"
const std::string kUrlTitle = "\x83\x43\x83\x93\x83\x5e\x81\x5b\x83\x6c\x83\x62\x83\x67\x90\xda\x91\xb1\x8a\x6d\x94\x46";
const std::string kBrowserTitle = "web\x83\x75\x83\x89\x83\x45\x83\x55\x8b\x4e\x93\xae\x8a\x6d\x94\x46";
// "インターネットに接続します。よろしいですか？"
const std::string kUrlQuestion = "\x83\x43\x83\x93\x83\x5e\x81\x5b\x83\x6c\x83\x62\x83\x67\x82\xc9\x90\xda\x91\xb1\x82"
                                 "\xb5\x82\xdc\x82\xb7\x81\x42\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7\x82\xa9"
                                 "\x81\x48";

// COpenWeb takes its window type as a template parameter, so this plain struct can stand in
// without a base class.
struct SFakeWindow {
    bool LeaveFullScreen()
    {
        ++leaves;
        return true;
    }
    platform::WindowHandle GetWindowHandle() { return nullptr; }
    int leaves = 0;
};

class OpenWeb : public ::testing::Test {
protected:
    void SetUp() override { CHeadlessUi::Instance().Reset(); }
    void TearDown() override { CHeadlessUi::Instance().Reset(); }

    testsupport::CFakeDesktopOpener opener;
    SFakeWindow window;
    // Members are built in declaration order, so window must stay above web, which is constructed
    // from it.
    mainwindow::COpenWeb<SFakeWindow> web{window};
};

TEST_F(OpenWeb, AddressesOpenOnlyAfterThePlayerAgrees)
{
    struct SCase {
        const char* text;
        int button;
        // A reference, not a copy: the address comparison with kUrlTitle below would otherwise
        // never match, and the question text would go unchecked.
        const std::string& title;
        bool opened;
    };
    const SCase cases[] = {
        {"https://example.invalid/page", platform::kIdOk, kUrlTitle, true},
        {"HTTP://EXAMPLE.INVALID/", platform::kIdOk, kUrlTitle, true},
        {"www.example.invalid", platform::kIdOk, kBrowserTitle, true},
        {"https://example.invalid/no", platform::kIdCancel, kUrlTitle, false},
        // Past the question, still never an option of the opener.
        {"--version", platform::kIdOk, kBrowserTitle, false},
    };
    // The opener is not reset between cases, so the count accumulates: 1, 2, 3, then still 3 after
    // the cancelled and the refused case.
    std::size_t expectedRuns = 0;
    for (const SCase& c : cases) {
        CHeadlessUi::Instance().Reset();
        // Queued before the call, because the dialog has already been answered when OpenURL
        // returns.
        CHeadlessUi::Instance().QueueDialogActions({{Action::EKind::Click, c.button}});
        web.OpenURL(c.text);
        const auto& dialogs = CHeadlessUi::Instance().GetDialogs();
        ASSERT_EQ(dialogs.size(), 1u) << c.text;
        EXPECT_EQ(dialogs[0].resourceId, 170);
        EXPECT_EQ(dialogs[0].title, c.title) << c.text;
        EXPECT_EQ(dialogs[0].texts.at(2001), c.text);
        if (&c.title == &kUrlTitle) {
            EXPECT_EQ(dialogs[0].texts.at(2003), kUrlQuestion);
        }
        if (c.opened)
            ++expectedRuns;
        const auto runs = opener.WaitForRuns(expectedRuns);
        ASSERT_EQ(runs.size(), expectedRuns) << c.text;
    }
    // Once for each of the five cases, including the two that open nothing.
    EXPECT_EQ(window.leaves, 5);
    // Nothing more comes late.
    EXPECT_EQ(opener.WaitForRuns(expectedRuns + 1, 300).size(), expectedRuns);
}

TEST_F(OpenWeb, OnlyHtmlDocumentsOpen)
{
    web.OpenFile("Manual\\readme.txt");
    // A bare "htm" without a dot is a name, not an extension.
    web.OpenFile("htm");
    EXPECT_EQ(window.leaves, 0);
    web.OpenFile("Manual\\INDEX.HTM");
    EXPECT_EQ(window.leaves, 1);
    const auto runs = opener.WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    // The backslash becomes a slash, the letter case is kept, and the path is the sole argument.
    EXPECT_EQ(runs[0], std::vector<std::string>{"Manual/INDEX.HTM"});
    EXPECT_TRUE(CHeadlessUi::Instance().GetDialogs().empty());
}

} // namespace
