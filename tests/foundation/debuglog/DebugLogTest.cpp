#include "foundation/common/InterfaceIds.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/host/ProcessGlobals.h"
#include "tests/support/FakeMainSystem.h"

#include <gtest/gtest.h>

namespace {

// "ログ" in code page 932 and in UTF-8.
const std::string kLogCp932 = "\x83\x8d\x83\x4f";
const std::string kLogUtf8 = "\xE3\x83\xAD\xE3\x82\xB0";

class DebugLog : public ::testing::Test {
protected:
    void SetUp() override { host::SetConsoleOutput(false); }
    void TearDown() override { host::SetConsoleOutput(false); }
};

// Standard output shows each text as a line of its own, as standard error
// does: a text that ends its line is not followed by an empty one.
TEST_F(DebugLog, ConsoleSwitchCopiesEachTextToStandardOutputInOrder)
{
    host::SetConsoleOutput(true);
    ::testing::internal::CaptureStdout();
    WriteDebugLogLine("abc");
    WriteDebugLog("second");
    WriteDebugLog(kLogCp932);
    WriteDebugLog("two\nlines\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "abc\nsecond\n" + kLogUtf8 + "\ntwo\nlines\n");
}

// Standard error is the debugger's stream: each text a line of its own, a
// text that ends its line not given a second break.
TEST_F(DebugLog, WithoutConsoleSwitchOnlyStandardErrorGetsTheTextAsALine)
{
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    WriteDebugLog("one " + kLogCp932);
    WriteDebugLogLine("two");
    WriteDebugLog("three");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "one " + kLogUtf8 + "\ntwo\nthree\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(DebugLog, WritesWithoutMainSystemReachOnlyTheStreams)
{
    ASSERT_EQ(host::GetMainSystem(), nullptr);
    ::testing::internal::CaptureStderr();
    WriteDebugLog("x");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "x\n");
    EXPECT_EQ(debuglog::GetOutputLog(), nullptr);
}

TEST_F(DebugLog, PluginIsAskedForUntilFoundThenKeptUntilReleased)
{
    testsupport::CFakeMainSystem mainSystem;
    ::testing::internal::CaptureStderr();

    WriteDebugLog("a");
    WriteDebugLog("b");
    EXPECT_EQ(mainSystem.CountQueries(IID_IOutputLog), 2);

    mainSystem.hasOutputLog = true;
    WriteDebugLog(kLogCp932);
    WriteDebugLogLine("d");
    EXPECT_EQ(mainSystem.CountQueries(IID_IOutputLog), 3);
    EXPECT_EQ(mainSystem.outputLog.GetReferenceCount(), 2);
    // The plug-in gets the engine's own text, unconverted.
    EXPECT_EQ(mainSystem.outputLog.texts, (std::vector<std::string>{kLogCp932, "d\n"}));

    debuglog::ReleaseOutputLog();
    EXPECT_EQ(mainSystem.outputLog.GetReferenceCount(), 1);
    WriteDebugLog("e");
    EXPECT_EQ(mainSystem.CountQueries(IID_IOutputLog), 4);
    EXPECT_EQ(mainSystem.outputLog.texts.back(), "e");
    ::testing::internal::GetCapturedStderr();
}

} // namespace
