#include "tests/vm/tarnvm/MachineFixture.h"
#include "vm/tarnvm/ArrayLibrary.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace tarnvm;

// Functions are numbered from 4 after main and the message functions.
constexpr std::int32_t kLess = 4;

TEST(LibraryScript, QuickSortByRunsAScriptComparator)
{
    vmtest::CMachine machine(vmtest::Program(R"(
        main: RETURN
        less:
            PUSHGLOBALPAGE PUSH 0 INC
            PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF LT RETURN
    )",
                                             R"("less" bool (int a, int b) at less,)", "globals { int comparisons }"));
    ASSERT_TRUE(machine.Initialize());
    CPageTable& table = machine.VM().GetPageTable();
    const std::int32_t page = table.NewArrayPage(typecode::Int, -1, 0);
    CArrayPage* array = table.GetArrayPage(page);
    std::mt19937 random(3);
    std::vector<int> values(300);
    for (int& value : values)
        value = static_cast<int>(random() % 1000);
    ASSERT_TRUE(array->Alloc(static_cast<int>(values.size())));
    for (std::size_t i = 0; i < values.size(); ++i)
        array->SetInt(static_cast<int>(i), values[i]);

    const int frames = machine.VM().GetLocalPageStack().Count();
    std::vector<CHLLArg> arguments{{typecode::RefArray, 0, page, 0}, {typecode::Method, kLess, -1, 0}};
    CHLLValue result;
    ArrayDispatch(&result, 34, &arguments);
    EXPECT_EQ(result.type, typecode::RefArray);
    result.Release();

    std::sort(values.begin(), values.end());
    for (int i = 0; i < array->GetCount(); ++i)
        ASSERT_EQ(*array->GetIntPtr(i), values[static_cast<std::size_t>(i)]) << i;
    EXPECT_GT(machine.Global(0), 300);
    EXPECT_TRUE(machine.Reports().empty());
    EXPECT_EQ(machine.VM().GetLocalPageStack().Count(), frames) << "every local page was given back";
}

} // namespace
