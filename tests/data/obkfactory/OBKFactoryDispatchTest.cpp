/*
 * Calls the archive library by function number with packed arguments, as the dispatch function
 * receives them, and compares the typed results. The fixture creates the factory for each test,
 * and the archives lie in a temporary folder. One test walks through opening, listing and
 * searching, where the searches leave a result list that later calls read; the other checks what
 * each function answers once the factory is gone.
 */
#include "data/DataLibraries.h"
#include "data/obkfactory/OBKFactory.h"
#include "tests/data/obkfactory/ArchiveFolder.h"
#include "tests/support/LibraryCaller.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Caller = testsupport::CLibraryCaller;
using Result = Caller::SResult;
using testsupport::BytesOf;

class OBKFactoryLibrary : public ::testing::Test {
protected:
    OBKFactoryLibrary() { CreateOBKFactory(); }
    ~OBKFactoryLibrary() override { DestroyOBKFactory(); }

    Result Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments)
    {
        return obk.Call(function, std::move(arguments));
    }
    // The names function 3 (all entries) or 8 (found entries) gives for
    // indexes 0 to count - 1.
    std::set<std::string> Names(unsigned function, std::int32_t id, int count)
    {
        // A set, because entries come in the order of their keys, which need not be the order they
        // were packed in.
        std::set<std::string> names;
        for (int i = 0; i < count; ++i)
            names.insert(Call(function, {Caller::Int(id), Caller::Int(i)}).text);
        return names;
    }

    testsupport::CArchiveFolder folder;
    Caller obk{obkfactory::OBKFactoryDispatch};
};

TEST_F(OBKFactoryLibrary, ScriptsOpenListAndSearchArchivesById)
{
    folder.Write("Extra.obk",
                 {{"bgm\\Title.ogg", BytesOf("t")}, {"bgm\\end.ogg", BytesOf("e")}, {"se\\click.wav", BytesOf("c")}}, 3);
    // The extension given is replaced, so Extra.txt finds Extra.obk.
    EXPECT_EQ(Call(0, {obk.String("Extra.txt")}), Result::Bool(true));
    EXPECT_EQ(Call(0, {obk.String("None")}), Result::Bool(false));
    EXPECT_EQ(Call(1, {Caller::Int(1), obk.String("Extra.obk")}), Result::Bool(true));
    ::testing::internal::CaptureStderr();
    // The failed open writes to the developer log, which is captured to keep it out of the test
    // output.
    EXPECT_EQ(Call(1, {Caller::Int(6), obk.String("None.obk")}), Result::Bool(false));
    ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(Call(2, {Caller::Int(1)}), Result::Int(3));
    EXPECT_EQ(Call(2, {Caller::Int(6)}), Result::Int(0)) << "a failed open leaves an empty archive";
    EXPECT_EQ(Names(3, 1, 3), (std::set<std::string>{"bgm\\title", "bgm\\end", "se\\click"}));
    // Three entries have the indexes 0 to 2, so 3 and -1 lie just outside and give an empty text.
    EXPECT_EQ(Call(3, {Caller::Int(1), Caller::Int(3)}), Result::Text(""));
    EXPECT_EQ(Call(3, {Caller::Int(1), Caller::Int(-1)}), Result::Text(""));

    // The search covers the whole normalised name: se\click matches through its folder.
    EXPECT_EQ(Call(4, {Caller::Int(1), obk.String("E")}), Result::Int(3)) << "title, end and click hold an e";
    EXPECT_EQ(Call(5, {Caller::Int(1), obk.String("BGM/")}), Result::Int(2));
    EXPECT_EQ(Call(7, {Caller::Int(1)}), Result::Int(2));
    EXPECT_EQ(Names(8, 1, 2), (std::set<std::string>{"bgm\\title", "bgm\\end"}));
    EXPECT_EQ(Call(8, {Caller::Int(1), Caller::Int(2)}), Result::Text(""));
    // The extension is dropped from the search text, so click.ogg matches the end of se\click,
    // packed as a wav file. This result replaces the two names found by the prefix search before
    // it.
    EXPECT_EQ(Call(6, {Caller::Int(1), obk.String("click.ogg")}), Result::Int(1));
    EXPECT_EQ(Call(8, {Caller::Int(1), Caller::Int(0)}), Result::Text("se\\click"));
    // Each identifier has its own archive object and with it its own list of found names.
    EXPECT_EQ(Call(7, {Caller::Int(2)}), Result::Int(0)) << "another id has found nothing";
    EXPECT_EQ(Call(9, {Caller::Int(1)}), Result::Invalid());
}

TEST_F(OBKFactoryLibrary, WithoutTheFactoryNothingIsFound)
{
    // The fixture's destructor destroys the factory again, so a second call must do no harm.
    DestroyOBKFactory();
    const struct {
        unsigned function;
        std::vector<tarnvm::CHLLArg> arguments;
        Result expected;
    } calls[] = {
        {0, {obk.String("Extra")}, Result::Bool(false)},
        {1, {Caller::Int(1), obk.String("Extra")}, Result::Bool(false)},
        {2, {Caller::Int(1)}, Result::Int(0)},
        {3, {Caller::Int(1), Caller::Int(0)}, Result::Text("")},
        {4, {Caller::Int(1), obk.String("")}, Result::Int(0)},
        {5, {Caller::Int(1), obk.String("")}, Result::Int(0)},
        {6, {Caller::Int(1), obk.String("")}, Result::Int(0)},
        {7, {Caller::Int(1)}, Result::Int(0)},
        {8, {Caller::Int(1), Caller::Int(0)}, Result::Text("")},
    };
    // Each function falls back to the empty value of its result type: false, 0 or an empty text.
    for (const auto& call : calls)
        EXPECT_EQ(Call(call.function, call.arguments), call.expected) << "function " << call.function;
}

} // namespace
