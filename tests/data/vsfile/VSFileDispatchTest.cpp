/*
 * Drives the typed value file by function number: 0 opens for writing, 1 for reading and 2 closes,
 * 3 to 6 write a byte, int, float and string, and 7 to 10 read them in the same order. Reads
 * return success and put the value into a script variable through a reference. That reference is
 * checked before the file is touched, so a bad one costs no value.
 */
#include "data/DataLibraries.h"
#include "data/vsfile/VSFile.h"
#include "tests/data/SaveStoreFixture.h"
#include "tests/support/LibraryCaller.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Caller = testsupport::CLibraryCaller;
using Result = Caller::SResult;
namespace typecode = tarnvm::typecode;

class VSFileLibrary : public testsupport::CSaveStoreTest {
protected:
    VSFileLibrary() { CreateVSFile(); }
    ~VSFileLibrary() override { DestroyVSFile(); }

    Result Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments = {})
    {
        return vs.Call(function, std::move(arguments));
    }

    Caller vs{vsfile::VSFileDispatch};
};

TEST_F(VSFileLibrary, AnIntWrittenAndClosedIsTheHeadTheTagAndFourBytes)
{
    EXPECT_EQ(Call(0, {vs.String("v.vsf")}), Result::Bool(true));
    EXPECT_EQ(Call(4, {Caller::Int(258)}), Result::Bool(true));
    EXPECT_EQ(Call(2), Result::Bool(true));
    // An eight-byte head, the tag 1 for an int, then 258 as 2, 1, 0, 0, since 258 is 1 * 256 + 2.
    EXPECT_EQ(ReadFile("v.vsf"), (Bytes{'V', 'S', 'F', 0, 0, 0, 0, 0, 1, 2, 1, 0, 0}));
}

TEST_F(VSFileLibrary, ValuesComeBackThroughTheReferencesInTheOrderWritten)
{
    ASSERT_EQ(Call(0, {vs.String("all.vsf")}), Result::Bool(true));
    EXPECT_EQ(Call(3, {Caller::Int(300)}), Result::Bool(true));
    // The fraction is cut towards zero, so -7.9 is stored as -7; rounding would give -8.
    EXPECT_EQ(Call(4, {Caller::Float(-7.9f)}), Result::Bool(true)) << "an int argument is taken as an int";
    EXPECT_EQ(Call(5, {Caller::Int(3)}), Result::Bool(true));
    EXPECT_EQ(Call(6, {vs.String("\x83\x5C")}), Result::Bool(true));
    // The file is still open for writing here, so a read fails although a byte has been written.
    EXPECT_EQ(Call(7, {vs.RefInt(vs.NewInt(0))}), Result::Bool(false)) << "not reading";
    ASSERT_EQ(Call(1, {vs.String("all.vsf")}), Result::Bool(true)) << "the written file is closed first";

    // Starts at -1 so that all four bytes must be replaced: setting only the low one would not
    // give 44. The 44 is what remains of 300 in one byte, 300 - 256.
    const std::int32_t byte = vs.NewInt(-1);
    const std::int32_t number = vs.NewInt(0);
    const std::int32_t real = vs.NewFloat(0);
    const std::int32_t text = vs.NewString("old");
    EXPECT_EQ(Call(7, {vs.RefInt(byte)}), Result::Bool(true));
    EXPECT_EQ(Call(8, {vs.RefInt(number)}), Result::Bool(true));
    EXPECT_EQ(Call(9, {vs.RefFloat(real)}), Result::Bool(true));
    EXPECT_EQ(Call(10, {vs.RefString(text)}), Result::Bool(true));
    EXPECT_EQ(vs.IntOf(byte), 44);
    EXPECT_EQ(vs.IntOf(number), -7);
    EXPECT_EQ(vs.FloatOf(real), 3.0f);
    EXPECT_EQ(vs.TextOf(text), "\x83\x5C");
    EXPECT_EQ(Call(8, {vs.RefInt(number)}), Result::Bool(false)) << "the values have run out";
    // A read past the end leaves the variable as it was.
    EXPECT_EQ(vs.IntOf(number), -7);
}

TEST_F(VSFileLibrary, AReferenceToNoVariableReadsNothing)
{
    ASSERT_EQ(Call(0, {vs.String("r.vsf")}), Result::Bool(true));
    Call(4, {Caller::Int(5)});
    Call(6, {vs.String("s")});
    ASSERT_EQ(Call(1, {vs.String("r.vsf")}), Result::Bool(true));
    // A reference of the wrong kind, or to no page, leaves the value for
    // the next read.
    EXPECT_EQ(Call(8, {vs.RefFloat(vs.NewFloat(0))}), Result::Bool(false));
    EXPECT_EQ(Call(8, {Caller::Dangling(typecode::RefInt)}), Result::Bool(false));
    EXPECT_EQ(Call(8, {}), Result::Bool(false)) << "no argument at all";
    const std::int32_t number = vs.NewInt(0);
    // The 5 still arrives, so the three refused calls did not even consume its tag; a read of the
    // wrong kind that reaches the file would have.
    EXPECT_EQ(Call(8, {vs.RefInt(number)}), Result::Bool(true));
    EXPECT_EQ(vs.IntOf(number), 5);
    // The string is next in the file, so the reference alone is at fault, and the value waits for
    // the valid one below.
    EXPECT_EQ(Call(10, {vs.RefInt(number)}), Result::Bool(false)) << "a ref int names no string page";
    EXPECT_EQ(Call(10, {Caller::Dangling(typecode::RefString)}), Result::Bool(false));
    const std::int32_t text = vs.NewString("");
    EXPECT_EQ(Call(10, {vs.RefString(text)}), Result::Bool(true));
    EXPECT_EQ(vs.TextOf(text), "s");
}

TEST_F(VSFileLibrary, WithoutItsObjectEveryFunctionFails)
{
    DestroyVSFile();
    // All the functions get the same string argument, whatever kind they expect, because without
    // the object the answer is false anyway. Number 11 is unknown and gives Invalid even then.
    for (unsigned function = 0; function <= 10; ++function)
        EXPECT_EQ(Call(function, {vs.String("x.vsf")}), Result::Bool(false)) << function;
    EXPECT_EQ(Call(11), Result::Invalid());
}

} // namespace
