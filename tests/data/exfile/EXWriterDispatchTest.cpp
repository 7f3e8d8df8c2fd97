/*
 * Calls the writer library the way a script does, by function number and with script arguments,
 * and checks the results, the stored definitions and the text made from them. Function 0 gives an
 * int handle that the other functions take as their first argument. The writers outlive a single
 * call and are shared by the whole process, so the fixture releases them after each test. Dump
 * looks at a writer's definitions directly, while Text goes through the library, so that the two
 * can be checked against each other.
 */
#include "data/DataLibraries.h"
#include "data/exfile/EXWriter.h"
#include "tests/support/EXDump.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/TempFolder.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

namespace {

using Caller = testsupport::CLibraryCaller;
using Result = Caller::SResult;
namespace typecode = tarnvm::typecode;

class EXWriterLibrary : public ::testing::Test {
protected:
    // Keeps what the library prints to stderr out of the test output. Google Test allows one
    // capture at a time, so TearDown has to end it.
    void SetUp() override { ::testing::internal::CaptureStderr(); }
    void TearDown() override
    {
        // Comes before the capture ends, so output from the release is swallowed too. Without the
        // release, writers of one test would still hold their handles in the next.
        exfile::ReleaseEXWriters();
        ::testing::internal::GetCapturedStderr();
    }

    Result Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments = {})
    {
        return ex.Call(function, std::move(arguments));
    }
    // The writer's definitions, one line each.
    static std::string Dump(std::int32_t handle)
    {
        // A handle without a writer gives a text that no real dump equals, so a comparison fails
        // readably instead of crashing on a null pointer.
        const exfile::CEXWriter* writer = exfile::FindEXWriter(handle);
        return writer ? testsupport::DumpEXDefinitions(writer->GetDefinitions()) : "<no writer>";
    }
    // The writer's text, through function 5.
    std::string Text(std::int32_t handle)
    {
        // The result comes back through a string passed by reference, so an empty one is made
        // first for the library to fill.
        const std::int32_t text = ex.NewString("");
        EXPECT_EQ(Call(5, {Caller::Int(handle), ex.RefString(text)}), Result::Bool(true));
        return ex.TextOf(text);
    }
    std::int32_t Create()
    {
        const Result handle = Call(0);
        EXPECT_EQ(handle.type, typecode::Int);
        return handle.value;
    }

    testsupport::CTempFolder temp;
    Caller ex{exfile::EXWriterDispatch};
};

TEST_F(EXWriterLibrary, WhatAScriptBuildsReadsBackEqualThroughTheText)
{
    const std::int32_t handle = Create();
    const auto h = [&] { return Caller::Int(handle); };
    // The calls run in order and each builds on the ones before, failed ones included. Moving
    // "from" onto "count" fails and must leave "from" in place, or the next move would have
    // nothing to move. Cells are added one at a time and fill the columns from left to right, so
    // the fourth cell starts the second row. A dot in a name leads into a tree and creates the
    // nodes on the way, and an empty part, as in "bad..path", is refused.
    const struct {
        unsigned function;
        std::vector<tarnvm::CHLLArg> arguments;
        bool expected;
    } calls[] = {
        {9, {h(), ex.String("count"), Caller::Int(5)}, true},
        {10, {h(), ex.String("rate"), Caller::Float(2.5f)}, true},
        {11, {h(), ex.String("title"), ex.String("line\n\"\x83\x5C\"")}, true},
        {12, {h(), ex.String("list"), Caller::Int(1)}, true},
        {13, {h(), ex.String("list"), Caller::Float(0.5f)}, true},
        {14, {h(), ex.String("list"), ex.String("s")}, true},
        {15, {h(), ex.String("table"), ex.String("id"), Caller::Bool(true)}, true},
        {16, {h(), ex.String("table"), ex.String("weight")}, true},
        {17, {h(), ex.String("table"), ex.String("name"), Caller::Bool(true)}, false}, // a second key
        {17, {h(), ex.String("table"), ex.String("name"), Caller::Bool(false)}, true},
        {18, {h(), ex.String("table"), Caller::Int(1)}, true},
        {19, {h(), ex.String("table"), Caller::Float(1.5f)}, true},
        {20, {h(), ex.String("table"), ex.String("a")}, true},
        {18, {h(), ex.String("table"), Caller::Int(2)}, true},
        {19, {h(), ex.String("table"), Caller::Float(3.0f)}, true},
        {20, {h(), ex.String("table"), ex.String("b")}, true},
        {9, {h(), ex.String("tree.a"), Caller::Int(1)}, true},
        {10, {h(), ex.String("tree.b.c"), Caller::Float(2.5f)}, true},
        {8, {h(), ex.String("tree"), Caller::Bool(true)}, true},
        {8, {h(), ex.String("tree.a"), Caller::Bool(true)}, false},
        {9, {h(), ex.String("gone"), Caller::Int(1)}, true},
        {6, {h(), ex.String("gone")}, true},
        {6, {h(), ex.String("gone")}, false},
        {9, {h(), ex.String("from"), Caller::Int(4)}, true},
        {7, {h(), ex.String("from"), ex.String("count")}, false}, // onto an existing name
        {7, {h(), ex.String("from"), ex.String("tree.d")}, true},
        {9, {h(), ex.String("bad..path"), Caller::Int(1)}, false},
    };
    for (const auto& call : calls)
        EXPECT_EQ(Call(call.function, call.arguments), Result::Bool(call.expected)) << "function " << call.function;
    // The dump is sorted by name, not by the order of the calls. The 0x83 0x5C pair in the title
    // is one two-byte character and must survive although its second byte is a backslash.
    EXPECT_EQ(Dump(handle), "count: 5\n"
                            "list: [1, f:0.5, \"s\"]\n"
                            "rate: f:2.5\n"
                            "table: (key int id, float weight, string name){1, f:1.5, \"a\"; 2, f:3, \"b\"}\n"
                            "title: \"line\n\"\x83\\\"\"\n"
                            "@tree: {a: 1, b{c: f:2.5}, d: 4}\n");

    const std::string text = Text(handle);
    EXPECT_EQ(testsupport::DumpEXText(text), Dump(handle));
    // Loaded again, as text and as a file, the data is the same.
    const std::int32_t copy = Create();
    EXPECT_EQ(Call(4, {Caller::Int(copy), ex.String(text)}), Result::Bool(true));
    EXPECT_EQ(Dump(copy), Dump(handle));
    EXPECT_EQ(Call(3, {h(), ex.String(temp.EnginePath("saved.txtex"))}), Result::Bool(true));
    EXPECT_EQ(temp.ReadHostFile("saved.txtex"), text);
    const std::int32_t file = Create();
    // This definition must be gone after the load; if loading added to the writer instead of
    // replacing its contents, the dumps would differ.
    EXPECT_EQ(Call(9, {Caller::Int(file), ex.String("replaced"), Caller::Int(1)}), Result::Bool(true));
    EXPECT_EQ(Call(2, {Caller::Int(file), ex.String(temp.EnginePath("saved.txtex"))}), Result::Bool(true));
    EXPECT_EQ(Dump(file), Dump(handle));

    // A cell of another type than its column's stays, but the call fails.
    EXPECT_EQ(Call(18, {h(), ex.String("table"), Caller::Int(3)}), Result::Bool(true));
    // Two full rows are there already, so the 3 above began a third row in the int column id, and
    // this 4 lands in the float column weight.
    EXPECT_EQ(Call(18, {h(), ex.String("table"), Caller::Int(4)}), Result::Bool(false));
}

TEST_F(EXWriterLibrary, HandlesAreReusedAndABadHandleDoesNothing)
{
    const std::int32_t first = Create();
    const std::int32_t second = Create();
    EXPECT_NE(first, second);
    EXPECT_EQ(Call(1, {Caller::Int(first)}), Result::Void());
    EXPECT_EQ(Call(9, {Caller::Int(first), ex.String("a"), Caller::Int(1)}), Result::Bool(false));
    EXPECT_EQ(Call(1, {Caller::Int(first)}), Result::Void()) << "released twice";
    // The lowest number is free again after the release, and the second release must not have
    // disturbed that.
    EXPECT_EQ(Call(0), Result::Int(first));
    const std::int32_t text = ex.NewString("kept");
    for (std::int32_t bad : {-1, 99}) {
        // The arguments do not suit most of these functions, but with a bad handle the answer has
        // to be false all the same.
        for (unsigned function = 2; function <= 20; ++function)
            EXPECT_EQ(Call(function, {Caller::Int(bad), ex.String("a"), ex.String("b")}), Result::Bool(false));
        // Here the arguments do suit function 5, so this call shows that the string is left alone
        // when the handle is bad.
        EXPECT_EQ(Call(5, {Caller::Int(bad), ex.RefString(text)}), Result::Bool(false));
        EXPECT_EQ(Call(1, {Caller::Int(bad)}), Result::Void());
    }
    EXPECT_EQ(ex.TextOf(text), "kept");
    // The handle is valid here, so the answer comes from the function number alone, the first one
    // past the last function.
    EXPECT_EQ(Call(21, {Caller::Int(first)}), Result::Invalid());
}

TEST_F(EXWriterLibrary, TheTextGoesOnlyIntoAString)
{
    const std::int32_t handle = Create();
    ASSERT_EQ(Call(9, {Caller::Int(handle), ex.String("x"), Caller::Int(5)}), Result::Bool(true));
    const std::int32_t number = ex.NewInt(7);
    EXPECT_EQ(Call(5, {Caller::Int(handle), ex.RefInt(number)}), Result::Bool(false));
    // A reference to something that no longer exists must be refused as well, not written through.
    EXPECT_EQ(Call(5, {Caller::Int(handle), Caller::Dangling(typecode::RefString)}), Result::Bool(false));
    EXPECT_EQ(ex.IntOf(number), 7);
    EXPECT_EQ(Text(handle), "x = 5\r\n\r\n");
}

TEST_F(EXWriterLibrary, LoadsResolveToolConstantsThroughTheMainSystem)
{
    // It is not passed to any call, so it has to stay alive for as long as the loads need it.
    testsupport::CFakeMainSystem mainSystem;
    mainSystem.intConstants["LIMIT"] = 12;
    const std::int32_t handle = Create();
    EXPECT_EQ(Call(4, {Caller::Int(handle), ex.String("limit = ::LIMIT")}), Result::Bool(true));
    // The definition keeps the constant's name together with the value 12 it had at loading time.
    EXPECT_EQ(Dump(handle), "limit: <LIMIT>12\n");
    temp.WriteHostFile("tool.txtex", "other = ::LIMIT");
    EXPECT_EQ(Call(2, {Caller::Int(handle), ex.String(temp.EnginePath("tool.txtex"))}), Result::Bool(true));
    EXPECT_EQ(Dump(handle), "other: <LIMIT>12\n");
    EXPECT_EQ(Call(4, {Caller::Int(handle), ex.String("broken = ::NONE")}), Result::Bool(false));
}

} // namespace
