/*
 * Calls the pass register by function number through its dispatch function and compares each typed
 * result. The fixture creates the program-wide manager before a test and destroys it afterwards,
 * while the caller holds only the dispatch function. A test can therefore drop and recreate the
 * manager between calls, and marks outlast that only through the save file.
 */
#include "data/DataLibraries.h"
#include "data/passregister/PassRegister.h"
#include "tests/data/SaveStoreFixture.h"
#include "tests/support/LibraryCaller.h"

#include <gtest/gtest.h>

namespace {

using Caller = testsupport::CLibraryCaller;
using Result = Caller::SResult;

class PassRegisterLibrary : public testsupport::CSaveStoreTest {
protected:
    PassRegisterLibrary() { CreatePassRegister(); }
    ~PassRegisterLibrary() override { DestroyPassRegister(); }

    Caller pass{passregister::PassRegisterDispatch};
};

TEST_F(PassRegisterLibrary, EachFunctionWorksOnTheRegisterItsIdNames)
{
    // The rows run in order and build on each other: function 6 finds 5 after function 1 added it
    // and no longer after function 3 removed it. The string "5" finds the same mark as the int 5,
    // so the argument is converted before the lookup.
    const struct {
        unsigned function;
        std::vector<tarnvm::CHLLArg> arguments;
        Result expected;
    } calls[] = {
        {0, {Caller::Int(1), pass.String("one.psr")}, Result::Bool(true)},
        {1, {Caller::Int(1), Caller::Int(5)}, Result::Bool(true)},
        {1, {Caller::Int(1), Caller::Int(9)}, Result::Bool(true)},
        {2, {Caller::Int(1), pass.String("route")}, Result::Bool(true)},
        {6, {Caller::Int(1), Caller::Int(5)}, Result::Bool(true)},
        {6, {Caller::Int(1), pass.String("5")}, Result::Bool(true)},
        {7, {Caller::Int(1), pass.String("route")}, Result::Bool(true)},
        {3, {Caller::Int(1), Caller::Int(5)}, Result::Bool(true)},
        {6, {Caller::Int(1), Caller::Int(5)}, Result::Bool(false)},
        {4, {Caller::Int(1), pass.String("route")}, Result::Bool(true)},
        {7, {Caller::Int(1), pass.String("route")}, Result::Bool(false)},
        // Register 2 has no file name: the user is told, the call fails.
        {6, {Caller::Int(2), Caller::Int(9)}, Result::Bool(false)},
        {8, {Caller::Int(1)}, Result::Invalid()},
    };
    for (const auto& call : calls)
        EXPECT_EQ(pass.Call(call.function, call.arguments), call.expected) << "function " << call.function;
    // The exact match also shows that an absent mark and the unknown function 8 raise no box.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"ファイル名が登録されていない状態で機能が呼び出されました"});

    // Every change went to the file at once.
    DestroyPassRegister();
    CreatePassRegister();
    // Id 3 was not used before: the file name, not the id, leads to the stored marks. Of the ints
    // only 9 is left, because the table removed 5.
    EXPECT_EQ(pass.Call(0, {Caller::Int(3), pass.String("one.psr")}), Result::Bool(true));
    EXPECT_EQ(pass.Call(6, {Caller::Int(3), Caller::Int(9)}), Result::Bool(true));
    EXPECT_EQ(pass.Call(5, {Caller::Int(3)}), Result::Bool(true));
    EXPECT_EQ(pass.Call(6, {Caller::Int(3), Caller::Int(9)}), Result::Bool(false));
}

TEST_F(PassRegisterLibrary, WithoutTheManagerEveryFunctionFails)
{
    DestroyPassRegister();
    // The loop ends at 7 because 8 is no function, which gives Invalid rather than false.
    for (unsigned function = 0; function < 8; ++function)
        EXPECT_EQ(pass.Call(function, {Caller::Int(1), pass.String("x.psr")}), Result::Bool(false)) << function;
}

} // namespace
