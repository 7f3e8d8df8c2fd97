/*
 * Checks the usernotice functions in both their modes: message boxes recorded by the headless UI,
 * or text logged between banners when boxes are switched off. Box answers are queued ahead and
 * used up in call order, while log lines arrive in the fake main system held by the fixture. The
 * mode, owner and caption outlive a single test, so SetUp puts them back to a known state before
 * each one.
 */
#include "foundation/host/ProcessGlobals.h"
#include "foundation/usernotice/UserNotice.h"
#include "platform/Headless.h"
#include "tests/support/FakeMainSystem.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::CHeadlessUi;
using platform::EMessageBoxButtons;

const std::string kBanner = ".============== ";
// These bytes are Shift-JIS, the encoding expected in the log; the console test below expects the
// same words in UTF-8.
const std::string kBegins = " \x8f\x6f\x97\xcd\x8a\x4a\x8e\x6e\n"; // " 出力開始"
const std::string kEnds = " \x8f\x6f\x97\xcd\x8f\x49\x97\xb9\n";   // " 出力終了"

class UserNotice : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHeadlessUi::Instance().Reset();
        usernotice::SetNoBoxes(false);
        usernotice::SetOwnerWindow(nullptr);
        usernotice::SetCaption("");
        mainSystem.hasOutputLog = true;
        ::testing::internal::CaptureStderr();
    }
    // Ends the stderr capture begun in SetUp and drops its text. GoogleTest allows one such
    // capture at a time, so leaving it open would abort the next test that starts one.
    void TearDown() override
    {
        ::testing::internal::GetCapturedStderr();
        usernotice::SetNoBoxes(false);
    }

    const std::vector<std::string>& LogLines() { return mainSystem.outputLog.texts; }

    testsupport::CFakeMainSystem mainSystem;
};

TEST_F(UserNotice, NoBoxesModeLogsBetweenBannersAndAnswersOk)
{
    // The lambdas bring different return types down to one int: the bool of Error becomes 0 or 1,
    // and ShowMessage, which returns nothing, gives -1 as a marker.
    struct SCase {
        const char* name;
        std::function<int(const std::string&)> call;
        int answer;
        std::vector<std::string> lines;
    };
    const std::string text = "line one\nline two";
    // A message is one log entry whatever line breaks it holds, with one newline added at its end.
    // ErrorOkCancel logs four entries rather than three, because it also notes the forced OK
    // before the closing banner.
    const std::vector<SCase> cases = {
        {"usernotice::Error", [](const std::string& t) { return usernotice::Error(t) ? 1 : 0; }, 0,
         {kBanner + "usernotice::Error" + kBegins, text + "\n", kBanner + "usernotice::Error" + kEnds}},
        {"usernotice::ErrorOkCancel", [](const std::string& t) { return usernotice::ErrorOkCancel(t); }, 1,
         {kBanner + "usernotice::ErrorOkCancel" + kBegins, text + "\n",
          // "強制的にIDOKを返します"
          kBanner + "\x8b\xad\x90\xa7\x93\x49\x82\xc9\x49\x44\x4f\x4b\x82\xf0\x95\xd4\x82\xb5\x82\xdc\x82\xb7\n",
          kBanner + "usernotice::ErrorOkCancel" + kEnds}},
        {"usernotice::ShowMessage",
         [](const std::string& t) {
             usernotice::ShowMessage(t);
             return -1;
         },
         -1, {kBanner + "usernotice::ShowMessage" + kBegins, text + "\n", kBanner + "usernotice::ShowMessage" + kEnds}},
    };
    usernotice::SetNoBoxes(true);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The log gathers entries over calls, so it is emptied to compare one function at a time.
        mainSystem.outputLog.texts.clear();
        EXPECT_EQ(c.call(text), c.answer);
        EXPECT_EQ(LogLines(), c.lines);
    }
    EXPECT_TRUE(CHeadlessUi::Instance().GetMessageBoxes().empty());
}

TEST_F(UserNotice, ConsoleSwitchPutsErrorOkCancelBannersOnStandardOutput)
{
    usernotice::SetNoBoxes(true);
    // SetUp and TearDown do not touch this switch, so the test must turn it off again itself or
    // later tests would also write to standard output.
    host::SetConsoleOutput(true);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(usernotice::ErrorOkCancel("boom"), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    host::SetConsoleOutput(false);
    // "出力開始", "強制的にIDOKを返します", "出力終了" in UTF-8.
    EXPECT_EQ(out, ".============== usernotice::ErrorOkCancel \xE5\x87\xBA\xE5\x8A\x9B\xE9\x96\x8B\xE5\xA7\x8B\n"
                   "boom\n"
                   ".============== \xE5\xBC\xB7\xE5\x88\xB6\xE7\x9A\x84\xE3\x81\xAB"
                   "IDOK\xE3\x82\x92\xE8\xBF\x94\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\n"
                   ".============== usernotice::ErrorOkCancel \xE5\x87\xBA\xE5\x8A\x9B\xE7\xB5\x82\xE4\xBA\x86\n");
}

TEST_F(UserNotice, BoxesCarryOwnerCaptionAndStyle)
{
    int ownerSlot = 0;
    // The address of a local gives a distinct non-null handle to compare with; no real window is
    // needed.
    const auto owner = reinterpret_cast<platform::WindowHandle>(&ownerSlot);
    usernotice::SetOwnerWindow(owner);
    usernotice::SetCaption("Game");

    EXPECT_FALSE(usernotice::Error("e"));
    usernotice::ShowMessage("m");
    // Queued only after Error and ShowMessage have had their boxes, so the answers meet the
    // questions. The first question gets cancel, the second a failure, and the third finds the
    // queue empty and gets OK.
    CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kAnswerCancel);
    EXPECT_EQ(usernotice::ErrorOkCancel("q"), platform::kAnswerCancel);
    CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kMessageBoxFailed);
    EXPECT_EQ(usernotice::ErrorOkCancel("q"), platform::kMessageBoxFailed);
    EXPECT_EQ(usernotice::ErrorOkCancel("q"), platform::kAnswerOk);

    const auto& boxes = CHeadlessUi::Instance().GetMessageBoxes();
    // Five boxes are one Error, one ShowMessage and three questions, the failed one included. The
    // assertion stops the test here if the count differs, since the indexing below relies on it.
    ASSERT_EQ(boxes.size(), 5u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.owner, owner);
        EXPECT_EQ(box.caption, "Game");
    }
    EXPECT_EQ(boxes[0].text, "e");
    EXPECT_EQ(boxes[0].buttons, EMessageBoxButtons::Ok);
    EXPECT_TRUE(boxes[0].topmost && boxes[0].foreground);
    EXPECT_EQ(boxes[1].buttons, EMessageBoxButtons::Ok);
    // Both flags must be false: a plain message, unlike an error or a question, does not push
    // itself to the front.
    EXPECT_FALSE(boxes[1].topmost || boxes[1].foreground);
    EXPECT_EQ(boxes[2].buttons, EMessageBoxButtons::OkCancel);
    EXPECT_TRUE(boxes[2].topmost && boxes[2].foreground);
    // Shown boxes leave the log alone; the one that could not be shown
    // leaves its text there, with word that nobody saw it.
    const std::string source = kBanner + "usernotice: the box could not be shown";
    EXPECT_EQ(LogLines(), (std::vector<std::string>{source + kBegins, "q\n", source + kEnds}));
}

// Where boxes cannot be shown at all, a question is told apart from a "no":
// a caller that must not keep the player stuck goes ahead then.
TEST_F(UserNotice, AQuestionThatCannotBeShownIsToldFromANo)
{
    // The three answers are used in this order by the three Ask calls below: No, NotShown, Yes.
    CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kAnswerNo);
    CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kMessageBoxFailed);
    CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kAnswerYes);
    EXPECT_EQ(usernotice::Ask("quit?", "Game"), usernotice::EAnswer::No);
    EXPECT_EQ(usernotice::Ask("quit?", "Game"), usernotice::EAnswer::NotShown);
    EXPECT_EQ(usernotice::Ask("quit?", "Game"), usernotice::EAnswer::Yes);
    CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kMessageBoxFailed);
    // AskYesNo returns a bool and cannot tell a failed box from a refusal, so callers that care
    // must use Ask.
    EXPECT_FALSE(usernotice::AskYesNo("quit?", "Game")) << "the plain question takes it as no";
    // Nothing is queued now; in this mode the Yes comes without a box.
    usernotice::SetNoBoxes(true);
    EXPECT_EQ(usernotice::Ask("quit?", "Game"), usernotice::EAnswer::Yes);
}

// The null owner and empty caption set in SetUp stand for the state before a window exists; an
// error must still get its box then.
TEST_F(UserNotice, BoxesBeforeStartUpHaveNoOwnerAndNoCaption)
{
    usernotice::Error("early");
    const auto& boxes = CHeadlessUi::Instance().GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].caption, "");
}

} // namespace
