/*
 * Sends each function number of the output log library through its dispatch function, once with a
 * log viewer present and once without. The fake main system owns the viewer and records what
 * reaches it, so the tests compare both the answers given to the script and the recorded calls.
 */
#include "host/platformlibs/PlatformLibraries.h"

#include "foundation/debuglog/DebugLog.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/LibraryCaller.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CLibraryCaller;
using Result = CLibraryCaller::SResult;

class OutputLogLibrary : public ::testing::Test {
protected:
    // Every function once, on channel 1.
    std::vector<Result> CallAll()
    {
        const auto one = CLibraryCaller::Int(1);
        // A braced list is evaluated from left to right, so the calls run in the order written,
        // and the recorded calls can be compared as a sequence.
        return {caller.Call(0, {caller.String("script")}),
                caller.Call(1, {one, caller.String("line")}),
                caller.Call(2, {one}),
                caller.Call(3, {one, caller.String("log.txt")}),
                caller.Call(4, {one, caller.String("name")}),
                caller.Call(5, {one}),
                caller.Call(6, {one})};
    }

    testsupport::CFakeMainSystem mainSystem;
    CLibraryCaller caller{outputlog::OutputLogDispatch};
};

TEST_F(OutputLogLibrary, WithTheLogViewerEveryFunctionReachesItsChannel)
{
    mainSystem.hasOutputLog = true;
    EXPECT_EQ(CallAll(), (std::vector<Result>{Result::Int(1), Result::Void(), Result::Void(), Result::Int(1),
                                              Result::Bool(true), Result::Bool(true), Result::Invalid()}));
    // Seven calls leave six records: function 6 is answered as invalid and reaches no channel.
    EXPECT_EQ(mainSystem.outputLog.calls,
              (std::vector<std::string>{"AddChannel(script)", "Write(1, line)", "ClearText(1)",
                                        "SaveToFile(1, log.txt)", "AppendSaveName(1, name)", "ClearSaveName(1)"}));
    // A viewer that is there but fails must show in the answers: function 3 turns to 0 and
    // function 5 to false.
    mainSystem.outputLog.succeeds = false;
    EXPECT_EQ(caller.Call(3, {CLibraryCaller::Int(1), caller.String("log.txt")}), Result::Int(0));
    EXPECT_EQ(caller.Call(5, {CLibraryCaller::Int(1)}), Result::Bool(false));
}

TEST_F(OutputLogLibrary, WithoutTheLogViewerNothingIsWrittenAndEveryAnswerFails)
{
    // Released before the first call, so that a log taken up earlier in the process cannot answer
    // here.
    debuglog::ReleaseOutputLog();
    EXPECT_EQ(CallAll(), (std::vector<Result>{Result::Int(-1), Result::Void(), Result::Void(), Result::Int(0),
                                              Result::Bool(false), Result::Bool(false), Result::Invalid()}));
    EXPECT_TRUE(mainSystem.outputLog.calls.empty());
}

} // namespace
