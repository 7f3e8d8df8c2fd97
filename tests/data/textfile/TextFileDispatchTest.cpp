/*
 * Uses the text file library by function number: 0 opens for writing, 1 closes, 2 writes and 3
 * reads a whole file into a string variable. The writer is shared by the whole program, so what
 * one call leaves behind, such as a final carriage return, affects the next.
 */
#include "data/DataLibraries.h"
#include "data/textfile/TextFile.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/TempFolder.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

namespace {

using Caller = testsupport::CLibraryCaller;
using Result = Caller::SResult;
namespace typecode = tarnvm::typecode;

class TextFileLibrary : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so a file left open by a failed ASSERT is closed
    // before its temporary folder goes.
    ~TextFileLibrary() override { DestroyTextFileWriter(); }

    Result Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments = {})
    {
        return text.Call(function, std::move(arguments));
    }
    tarnvm::CHLLArg Path(const char* name) { return text.String(temp.EnginePath(name)); }

    testsupport::CTempFolder temp;
    Caller text{textfile::TextFileDispatch};
};

TEST_F(TextFileLibrary, ACarriageReturnEndingOneWriteCountsForTheNext)
{
    EXPECT_EQ(Call(2, {text.String("early")}), Result::Bool(false)) << "no file open";
    EXPECT_EQ(Call(1), Result::Bool(true)) << "nothing to close";
    ASSERT_EQ(Call(0, {Path("out.txt")}), Result::Bool(true));
    EXPECT_EQ(Call(2, {text.String("a\r")}), Result::Bool(true));
    // The first line feed finds the carriage return of the previous call and gets none of its own;
    // the second, after "b", gets one.
    EXPECT_EQ(Call(2, {text.String("\nb\n")}), Result::Bool(true));
    EXPECT_EQ(Call(2, {text.String("")}), Result::Bool(true));
    EXPECT_EQ(Call(1), Result::Bool(true));
    EXPECT_EQ(temp.ReadHostFile("out.txt"), "a\r\nb\r\n");

    const std::int32_t read = text.NewString("old");
    EXPECT_EQ(Call(3, {Path("out.txt"), text.RefString(read)}), Result::Bool(true));
    EXPECT_EQ(text.TextOf(read), "a\r\nb\r\n") << "reading converts nothing";
}

TEST_F(TextFileLibrary, AReadIntoNoStringOrOfNoFileChangesNothing)
{
    temp.WriteHostFile("in.txt", "text");
    const std::int32_t read = text.NewString("old");
    EXPECT_EQ(Call(3, {Path("missing.txt"), text.RefString(read)}), Result::Bool(false));
    // The file exists this time, so the failure comes from the reference: first an int, then no
    // page at all.
    EXPECT_EQ(Call(3, {Path("in.txt"), text.RefInt(text.NewInt(0))}), Result::Bool(false));
    EXPECT_EQ(Call(3, {Path("in.txt"), Caller::Dangling(typecode::RefString)}), Result::Bool(false));
    EXPECT_EQ(text.TextOf(read), "old");
    EXPECT_EQ(Call(4), Result::Invalid());
}

} // namespace
