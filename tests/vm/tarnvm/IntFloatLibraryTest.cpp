/*
 * Calls the entry functions of the Int and Float libraries directly and checks the text they make
 * from a referenced variable. The function number selects the operation, and a number that is not
 * known leaves the result without a text. A reference that names no suitable variable still gives
 * a result, the empty text.
 */
#include "vm/tarnvm/IntFloatLibrary.h"

#include "tests/vm/tarnvm/HLLFixture.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hlltest::Bits;
using tarnvm::CHLLArg;
using tarnvm::CHLLValue;
namespace typecode = tarnvm::typecode;

class IntFloatLibrary : public hlltest::HLLTest {
protected:
    // The text the entry function gave, "<invalid>" when it gave none.
    std::string Text(tarnvm::HLLEntryFunc entry, unsigned function, std::vector<CHLLArg> arguments)
    {
        CHLLValue result;
        entry(&result, function, &arguments);
        if (result.type != typecode::String)
            return "<invalid>";
        // The text is copied out first, since Release gives up the page that holds it.
        std::string text = Table().GetStringPage(result.page)->Get();
        result.Release();
        return text;
    }
};

TEST_F(IntFloatLibrary, IntVariableAsText)
{
    const std::int32_t ints = MakeArray(typecode::Int, {-12});
    EXPECT_EQ(Text(tarnvm::IntDispatch, 0, {{typecode::RefInt, 0, ints, 0}}), "-12");
    // Here a ref bool shows the raw word -12, while CHLLArg::GetString would give "1".
    EXPECT_EQ(Text(tarnvm::IntDispatch, 0, {{typecode::RefBool, 0, ints, 0}}), "-12");
    // No int variable named: the empty text, nothing read.
    EXPECT_EQ(Text(tarnvm::IntDispatch, 0, {{typecode::RefInt, 0, ints, 1}}), "");
    EXPECT_EQ(Text(tarnvm::IntDispatch, 0, {{typecode::RefInt, 0, 999, 0}}), "");
    EXPECT_EQ(Text(tarnvm::IntDispatch, 0, {}), "");
    EXPECT_EQ(Text(tarnvm::IntDispatch, 1, {{typecode::RefInt, 0, ints, 0}}), "<invalid>");
}

TEST_F(IntFloatLibrary, FloatVariableWithPrecision)
{
    const std::int32_t floats = MakeArray(typecode::Float, {Bits(3.14159f)});
    const CHLLArg pi{typecode::RefFloat, 0, floats, 0};
    EXPECT_EQ(Text(tarnvm::FloatDispatch, 0, {pi, {typecode::Int, 2, 0, 0}}), "3.14");
    // A negative precision falls back to six decimals; zero drops the point as well.
    EXPECT_EQ(Text(tarnvm::FloatDispatch, 0, {pi, {typecode::Int, -1, 0, 0}}), "3.141590");
    EXPECT_EQ(Text(tarnvm::FloatDispatch, 0, {pi, {typecode::Int, 0, 0, 0}}), "3");
    EXPECT_EQ(Text(tarnvm::FloatDispatch, 0, {{typecode::RefInt, 0, floats, 0}, {typecode::Int, 2, 0, 0}}), "");
    EXPECT_EQ(Text(tarnvm::FloatDispatch, 2, {pi, {typecode::Int, 2, 0, 0}}), "<invalid>");
}

} // namespace
