/*
 * Checks the VM's own library and the native lookups that go with it. The library functions are
 * called by number through TarnVMDispatch and work on whichever page table is published, so a test
 * that publishes another table has to put the fixture's back. The lookups find globals and
 * argument defaults by name in a machine that has been initialised. Their failures matter as much
 * as their results: they return false or -1, and the output variable keeps its old value.
 */
#include "vm/tarnvm/TarnVMLibrary.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/common/StringWrapper.h"
#include "tests/vm/tarnvm/LibraryFixture.h"
#include "tests/vm/tarnvm/MachineFixture.h"

namespace {

using namespace tarnvm;
using librarytest::LibraryTest;

// The arguments are taken by value because the dispatcher wants a pointer to a vector, and a
// braced list at the call could not give one.
CHLLValue CallTarnVM(unsigned function, std::vector<CHLLArg> arguments = {})
{
    CHLLValue result;
    TarnVMDispatch(&result, function, &arguments);
    return result;
}

class TarnVMLibrary : public LibraryTest {};

// The raw string has the delimiter asm because the name "0()" contains a parenthesis followed by a
// quote, which would end a plain raw string early.
TEST_F(TarnVMLibrary, ListsTheScriptsOwnFunctionNames)
{
    // Names with an '@' are methods and nested functions; 0x83 0x40 is one
    // two-byte character, not an '@'.
    testsupport::CFakePageMachine program(R"asm(
        version 12
        code { RETURN }
        functions {
            "main" void (), "A@f" void (), "0()" void (), "" void (), "\x83\x40x" void (), "@" void (), "x@\x83\x40" void (),
        }
    )asm");
    // The function finds the array by number in the published table, so the table that holds the
    // array must be the published one during the call.
    CPageTable::Publish(&program.table);
    const std::int32_t names = program.table.NewArrayPage(typecode::String, -1, 0);
    const CHLLValue listed = CallTarnVM(0, {Ref(typecode::RefArray, names)});
    EXPECT_EQ(listed.type, typecode::Bool);
    EXPECT_EQ(listed.value, 1);
    std::vector<std::string> texts;
    CArrayPage* array = program.table.GetArrayPage(names);
    for (int i = 0; i < array->GetCount(); ++i)
        texts.push_back(array->GetString(i)->Get());
    // The empty name is left out along with those that hold a real '@'. "0()" stays, so a name
    // need not look like an identifier.
    EXPECT_EQ(texts, (std::vector<std::string>{"main", "0()", "\x83\x40x"}));

    // No page has the number 9999, so the call reports failure.
    EXPECT_FALSE(CallTarnVM(0, {Ref(typecode::RefArray, 9999)}).value);
    // The program and its table end with this test, so the published pointer must go back to the
    // fixture's table first.
    CPageTable::Publish(&Table());
}

TEST_F(TarnVMLibrary, CountsPagesAndTheirBytes)
{
    // The strings make sure there are pages with bytes to count.
    MakeStringArray({"one", "two"});
    EXPECT_EQ(CallTarnVM(5).value, Table().CountPages());
    EXPECT_EQ(CallTarnVM(6).value, Table().TotalPageBytes());
    EXPECT_GT(CallTarnVM(6).value, 0);
    for (unsigned function : {1u, 2u, 3u, 4u})
        EXPECT_FALSE(CallTarnVM(function, {Text("key"), Text("file"), Text("text")}).value) << function;
    // For a number past the known functions the result has no type, not a false value.
    EXPECT_EQ(CallTarnVM(7).type, typecode::None);
}

TEST(TarnVMLookups, FindGlobalsByName)
{
    // The name count is declared twice, at 0 and 4. The two get different values, 7 and 9, so the
    // lookup shows that the first one wins.
    vmtest::CMachine machine(
        vmtest::Program("main: RETURN", "", "globals { int count, float rate, bool flag, string name, int count }"));
    ASSERT_TRUE(machine.Initialize());
    auto* globals = static_cast<IVMGlobal*>(machine.VM().QueryInterface(IID_IVMGlobal));
    // Set takes a pointer to the raw word, so the float goes in by its bits. The bool is 0x101,
    // neither 0 nor 1, and must still read as true.
    const std::int32_t values[] = {7, std::bit_cast<std::int32_t>(2.5f), 0x101, 9};
    globals->Set(0, &values[0]);
    globals->Set(1, &values[1]);
    globals->Set(2, &values[2]);
    globals->Set(3, "text");
    globals->Set(4, &values[3]);
    EXPECT_EQ(FindGlobalIndex("count"), 0);
    EXPECT_EQ(FindGlobalIndex("name"), 3);
    EXPECT_EQ(GetGlobalType("rate"), typecode::Float);

    int number = -1;
    float rate = 0.0f;
    bool flag = false;
    common::CStringWrapper text;
    EXPECT_TRUE(GetVMGlobalInt("count", &number));
    EXPECT_EQ(number, 7);
    EXPECT_TRUE(GetVMGlobalFloat("rate", &rate));
    EXPECT_EQ(rate, 2.5f);
    EXPECT_TRUE(GetVMGlobalBool("flag", &flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(GetVMGlobalString("name", &text));
    EXPECT_EQ(text.Str(), "text");

    number = -1;
    // A global of another type is refused quietly, and number keeps the -1 it was given.
    EXPECT_FALSE(GetVMGlobalInt("rate", &number));
    EXPECT_EQ(number, -1);
    EXPECT_TRUE(machine.Boxes().empty());
    EXPECT_EQ(FindGlobalIndex("nothing"), -1);
    EXPECT_TRUE(machine.Boxes().empty());
    // An unknown name gives a box here though FindGlobalIndex gave none, which is why the boxes
    // are checked for emptiness just before.
    EXPECT_FALSE(GetVMGlobalInt("nothing", &number));
    // "データ範囲外のアクセス【 CGlobalPage 】", once.
    EXPECT_EQ(machine.Boxes(), std::vector<std::string>{vmtest::Cp932("データ範囲外のアクセス【 CGlobalPage 】")});
}

TEST(TarnVMLookups, ReadArgumentTypesAndDefaults)
{
    vmtest::CMachine machine(vmtest::Program(
        "main: RETURN f: RETURN",
        R"("f" void (ref int a, void, int b = 5, string s = "x", float r = 1.5, bool on = 1, int plain) at f,)"));
    ASSERT_TRUE(machine.Initialize());

    // The 99 shows that the types are added behind what the vector already holds. The void entry
    // is left out of the list.
    std::vector<std::int32_t> types{99};
    EXPECT_TRUE(GetFunctionArgumentTypes("f", types));
    EXPECT_EQ(types, (std::vector<std::int32_t>{99, typecode::RefInt, typecode::Int, typecode::String,
                                                typecode::Float, typecode::Bool, typecode::Int}));
    EXPECT_FALSE(GetFunctionArgumentTypes("missing", types));

    int number = -1;
    std::string text;
    float real = 0.0f;
    bool on = false;
    // Argument numbers skip the void entry as well: a is 0, b is 1, s is 2, r is 3, on is 4 and
    // plain is 5.
    EXPECT_TRUE(GetFunctionArgumentDefaultInt(&number, "f", 1));
    EXPECT_EQ(number, 5);
    EXPECT_TRUE(GetFunctionArgumentDefaultString(&text, "f", 2));
    EXPECT_EQ(text, "x");
    EXPECT_TRUE(GetFunctionArgumentDefaultFloat(&real, "f", 3));
    EXPECT_EQ(real, 1.5f);
    EXPECT_TRUE(GetFunctionArgumentDefaultBool(&on, "f", 4));
    EXPECT_TRUE(on);

    // One marker serves all four failures, since none of them may write to it.
    number = -1;
    EXPECT_FALSE(GetFunctionArgumentDefaultInt(&number, "f", 5)) << "no default";
    EXPECT_FALSE(GetFunctionArgumentDefaultInt(&number, "f", 2)) << "a string";
    EXPECT_FALSE(GetFunctionArgumentDefaultInt(&number, "f", 6)) << "no such argument";
    EXPECT_FALSE(GetFunctionArgumentDefaultInt(&number, "missing", 0));
    EXPECT_EQ(number, -1);
}

// The machines of the tests above are locals and are gone by now, so every lookup here has to fail
// by itself without one.
TEST(TarnVMLookups, FailWithoutAMachine)
{
    int number = -1;
    std::vector<std::int32_t> types;
    EXPECT_EQ(FindGlobalIndex("count"), -1);
    EXPECT_EQ(GetGlobalType("count"), -1);
    EXPECT_FALSE(GetVMGlobalInt("count", &number));
    EXPECT_FALSE(GetFunctionArgumentTypes("main", types));
    EXPECT_FALSE(GetFunctionArgumentDefaultInt(&number, "main", 0));
}

} // namespace
