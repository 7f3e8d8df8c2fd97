/*
 * Loads a program assembled from text and, in place of running its methods, records each run and
 * lets the test's callback decide the outcome. Plain runs go to runs and onRun, those with native
 * arguments to calls and onCall.
 */
#include "tests/support/FakePageMachine.h"

#include "tests/support/AinFixture.h"
#include "vm/tarnvm/AinLoader.h"
#include "vm/tarnvm/HLLValue.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

CFakePageMachine::CFakePageMachine(std::string_view assembly)
{
    const auto bytes = AssembleAin(assembly);
    tarnvm::CAinLoader loader(program, "test.ain");
    EXPECT_TRUE(loader.Load(bytes.data(), bytes.size())) << loader.Error();
    table.SetMachine(this);
}

bool CFakePageMachine::RunMethod(std::int32_t function, std::int32_t thisPage, std::int32_t& returnedPage)
{
    // Set first, so a callback that leaves it alone returns no page.
    returnedPage = -1;
    runs.push_back({function, thisPage});
    return onRun ? onRun(runs.back(), returnedPage) : true;
}

tarnvm::CHLLArg& CFakePageMachine::RunMethod(tarnvm::CHLLArg& result, std::int32_t function, std::int32_t thisPage,
                                            std::span<const tarnvm::CHLLValue> arguments)
{
    SCall call{function, thisPage, {}};
    // Each argument appends its own words, so the list is flat and an argument may take up more
    // than one entry.
    for (const tarnvm::CHLLValue& argument : arguments)
        argument.AppendWords(call.words);
    calls.push_back(std::move(call));
    // Reset so that nothing from the caller's earlier result survives when onCall is missing or
    // sets nothing.
    result = tarnvm::CHLLArg();
    if (onCall)
        onCall(calls.back(), result);
    return result;
}

std::int32_t CFakePageMachine::Function(std::string_view name) const
{
    const auto& functions = program.Functions();
    for (std::size_t i = 0; i < functions.size(); ++i) {
        if (functions[i].name == name)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t CFakePageMachine::Struct(std::string_view name) const
{
    return program.FindStructIndex(std::string(name));
}

} // namespace testsupport
