/*
 * Checks when a reported error becomes a message box. A report shows at once on the main thread
 * while immediate display is on; otherwise it waits for ShowPendingErrors, which joins the waiting
 * texts. The queue, the switch and the main thread outlive a test, so the fixture sets them anew.
 */
#include "engine3d/core/ErrorReport.h"
#include "platform/Headless.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class ErrorReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before Reset, which then also clears boxes from leftover errors.
        sealengine::ShowPendingErrors();
        platform::CHeadlessUi::Instance().Reset();
        sealengine::SetMainThreadToCurrent();
        sealengine::SetImmediateErrorDisplay(true);
    }
    void TearDown() override { sealengine::SetImmediateErrorDisplay(true); }

    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(ErrorReport, AReportFromAWorkerIsQueuedAndShownLater)
{
    bool result = true;
    std::thread worker([&] { result = sealengine::ReportError("worker"); });
    // After the join, result can be read without a race and the report is already queued.
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_TRUE(Boxes().empty());
    sealengine::ShowPendingErrors();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"worker\n"});
}

TEST_F(ErrorReport, TheMainThreadWithTheSwitchOnShowsAtOnce)
{
    EXPECT_FALSE(sealengine::ReportError("now"));
    // A direct box has the bare text, while a queued one ends each text with a newline.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"now"});
    sealengine::ShowPendingErrors();
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ErrorReport, PendingErrorsAreShownInOneBoxOldestFirst)
{
    sealengine::SetImmediateErrorDisplay(false);
    sealengine::ReportError("first");
    std::thread worker([] { sealengine::ReportError("second"); });
    worker.join();
    sealengine::ReportError("third");
    // Turning the switch on does not show what is already waiting.
    sealengine::SetImmediateErrorDisplay(true);
    EXPECT_TRUE(Boxes().empty());
    sealengine::ShowPendingErrors();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"first\nsecond\nthird\n"});
    // The queue is empty afterwards.
    sealengine::ShowPendingErrors();
    EXPECT_EQ(Boxes().size(), 1u);
}

} // namespace
