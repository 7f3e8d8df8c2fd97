// The log's copy to the outside development environment, with the test
// client as the environment on its own link endpoint and a link as the main
// window's: texts of the serving thread and of others, whole and in order,
// the texts written before the link serves, and the texts that are dropped
// instead of holding anybody.
#include "foundation/common/InterfaceIds.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/debuglog/IDELogRelay.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/win32only/FileMapping.h"
#include "platform/MessageLink.h"
#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeMainSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The main window's link as the log sees it.
class CLink : public IDebugLink {
public:
    std::uint32_t GetLinkNumber() override { return 0; }
    bool SendToProgram(std::uint32_t program, std::uint32_t message, std::uint32_t wParam,
                       std::uint32_t lParam) override
    {
        std::int32_t result = 0;
        return m_link.Send(program, {message, wParam, lParam}, result);
    }
    void SayGoodbye(std::uint32_t, std::uint32_t) override {}

private:
    platform::CMessageLink m_link;
};

class IDELogRelay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_environment.IsOpen());
        m_mainSystem.ideWindowHandle =
            reinterpret_cast<platform::WindowHandle>(static_cast<std::uintptr_t>(m_environment.GetNumber()));
        m_mainSystem.provided.push_back({IID_IDebugLink, static_cast<IDebugLink*>(&m_link)});
        // What earlier tests of this process kept is theirs.
        Relay().ClearServingThread();
        Relay().SetServingThread();
        Relay().Serve();
        ::testing::internal::CaptureStderr();
        m_serving = std::thread([this] {
            // The environment serves its endpoint until the test has what it
            // waits for or gives up.
            while (!m_stop)
                m_environment.WaitForRecord(0xFFFF, 50);
        });
    }
    void TearDown() override
    {
        Relay().ClearServingThread();
        Stop();
        ::testing::internal::GetCapturedStderr();
    }
    void Stop()
    {
        m_stop = true;
        if (m_serving.joinable())
            m_serving.join();
    }
    static debuglog::CIDELogRelay& Relay() { return debuglog::CIDELogRelay::Get(); }
    // What the environment read, once it has stopped.
    const std::vector<std::string>& Texts()
    {
        Stop();
        return m_environment.LogTexts();
    }

    testsupport::CDebugLinkClient m_environment{static_cast<std::uint32_t>(::getpid()) + 300000};
    testsupport::CFakeMainSystem m_mainSystem;
    CLink m_link;
    std::thread m_serving;
    std::atomic<bool> m_stop{false};
};

TEST_F(IDELogRelay, TextsOfTheServingThreadAndOfAnotherArriveWholeAndInOrder)
{
    // A long text and one in code page 932 ("ログ"), sent unchanged.
    const std::string longText(100000, 'x');
    WriteDebugLog("one");
    std::atomic<bool> written{false};
    std::thread worker([&] {
        WriteDebugLogLine("two \x83\x8d\x83\x4f");
        SendLogToIDE(longText);
        written = true;
    });
    // The serving thread's pump, until the worker's texts have gone.
    while (!written)
        Relay().Serve();
    worker.join();
    WriteDebugLog("three");
    EXPECT_EQ(Texts(), (std::vector<std::string>{std::string("one", 4), std::string("two \x83\x8d\x83\x4f\n", 10),
                                                 longText + '\0', std::string("three", 6)}));
}

TEST_F(IDELogRelay, AWriterTheServingThreadWaitsOnGivesUpAndItsTextIsDropped)
{
    // The serving thread waits on the worker without serving: neither
    // holds the other for good.
    std::thread worker([] { WriteDebugLog("lost"); });
    worker.join();
    Relay().Serve();
    WriteDebugLog("after");
    EXPECT_EQ(Texts(), std::vector<std::string>{std::string("after", 6)});
}

TEST_F(IDELogRelay, NothingGoesWithoutEnvironmentOrServingThreadOrWhileTheMailboxIsTaken)
{
    m_mainSystem.ideWindowHandle = nullptr;
    WriteDebugLog("no environment");
    m_mainSystem.ideWindowHandle =
        reinterpret_cast<platform::WindowHandle>(static_cast<std::uintptr_t>(m_environment.GetNumber()));
    {
        win32only::CFileMapping taken;
        ASSERT_TRUE(taken.Create("QuillVMOutput", 4));
        WriteDebugLog("name taken");
    }
    Relay().ClearServingThread();
    WriteDebugLog("nobody serves");
    std::thread([] { WriteDebugLog("nobody serves either"); }).join();
    Relay().SetServingThread();
    Relay().Serve();
    WriteDebugLog("last");
    EXPECT_EQ(Texts(), std::vector<std::string>{std::string("last", 5)});
}

TEST_F(IDELogRelay, TextsWrittenBeforeTheLinkServesGoFirstAndInOrder)
{
    // A new serving thread that has not served yet.
    Relay().ClearServingThread();
    Relay().SetServingThread();
    WriteDebugLog("serving thread");
    std::thread([] { WriteDebugLog("another thread"); }).join();
    // Before the main system is there, nobody knows where to: kept too,
    // and the link does not serve yet.
    host::SetMainSystem(nullptr);
    WriteDebugLog("no main system");
    Relay().Serve();
    host::SetMainSystem(&m_mainSystem);
    Relay().Serve();
    WriteDebugLog("after");
    EXPECT_EQ(Texts(), (std::vector<std::string>{std::string("serving thread", 15), std::string("another thread", 15),
                                                 std::string("no main system", 15), std::string("after", 6)}));
}

TEST_F(IDELogRelay, TheTextsKeptAreTheNewestWithinTheBound)
{
    struct SCase {
        const char* what;
        std::size_t count;
        std::size_t size;
        // The first of them still kept.
        std::size_t first;
    };
    const std::size_t perByteBound = debuglog::CIDELogRelay::kKeptBytes / 1000;
    const SCase cases[] = {
        {"by count", debuglog::CIDELogRelay::kKeptTexts + 3, 16, 3},
        {"by bytes", perByteBound + 5, 1000, 5},
    };
    std::vector<std::string> expected;
    for (const SCase& c : cases) {
        Relay().ClearServingThread();
        Relay().SetServingThread();
        for (std::size_t i = 0; i < c.count; ++i) {
            std::string text = std::string(c.what) + ' ' + std::to_string(i);
            text.resize(c.size, '.');
            WriteDebugLog(text);
            if (i >= c.first)
                expected.push_back(text + '\0');
        }
        // One text beyond the bound alone is not kept, and pushes none out.
        WriteDebugLog(std::string(debuglog::CIDELogRelay::kKeptBytes + 1, 'x'));
        Relay().Serve();
    }
    EXPECT_EQ(Texts(), expected);
}

TEST_F(IDELogRelay, WithoutAnEnvironmentTheKeptTextsAreDroppedWhenTheLinkServes)
{
    Relay().ClearServingThread();
    Relay().SetServingThread();
    // Kept while nobody knows whether there is an environment; once that
    // is known, not even kept.
    host::SetMainSystem(nullptr);
    WriteDebugLog("kept, then dropped");
    host::SetMainSystem(&m_mainSystem);
    m_mainSystem.ideWindowHandle = nullptr;
    WriteDebugLog("dropped");
    Relay().Serve();
    m_mainSystem.ideWindowHandle =
        reinterpret_cast<platform::WindowHandle>(static_cast<std::uintptr_t>(m_environment.GetNumber()));
    WriteDebugLog("later");
    EXPECT_EQ(Texts(), std::vector<std::string>{std::string("later", 6)});
}

} // namespace
