/*
 * Checks how a library argument is read as a bool, int, float or text, how it reaches pages and
 * variables, and how it is popped from the stack and released. An argument is written as type,
 * value, page and slot: plain numbers sit in the value, strings and references are found through
 * the page in the published table. What cannot be read gives false, 0, an empty text or a null
 * pointer, and the tests check those results beside the good ones.
 */
#include "vm/tarnvm/HLLArg.h"

#include "foundation/memory/FastIntVector.h"
#include "tests/vm/tarnvm/HLLFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

using hlltest::Bits;
using tarnvm::CHLLArg;
namespace typecode = tarnvm::typecode;

class HLLArg : public hlltest::HLLTest {};

struct SReadings {
    bool truth;
    std::int32_t integer;
    float real;
    std::string text;
};

// Compares the four readings of one argument; what is added to the failure messages to tell the
// cases apart.
void ExpectReadings(const CHLLArg& argument, const SReadings& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(argument.GetBool(), expected.truth);
    EXPECT_EQ(argument.GetInt(), expected.integer);
    // NaN is not equal to itself, so a comparison would fail even when the reading is right.
    if (std::isnan(expected.real))
        EXPECT_TRUE(std::isnan(argument.GetFloat()));
    else
        EXPECT_FLOAT_EQ(argument.GetFloat(), expected.real);
    EXPECT_EQ(argument.GetString(), expected.text);
}

TEST_F(HLLArg, ValuesConvertToEveryForm)
{
    ExpectReadings({typecode::Int, 7, 0, 0}, {true, 7, 7.0f, "7"}, "int");
    ExpectReadings({typecode::Enum, -3, 0, 0}, {true, -3, -3.0f, "-3"}, "enum");
    // The int reading cuts towards zero, so -2.75 gives -2 and not -3. The text has six decimals.
    ExpectReadings({typecode::Float, Bits(-2.75f), 0, 0}, {true, -2, -2.75f, "-2.750000"}, "float");
    ExpectReadings({typecode::Float, Bits(0.0f), 0, 0}, {false, 0, 0.0f, "0.000000"}, "float zero");
    ExpectReadings({typecode::Float, Bits(std::numeric_limits<float>::quiet_NaN()), 0, 0},
                   {true, INT_MIN, std::numeric_limits<float>::quiet_NaN(), "nan"}, "NaN is true");
    ExpectReadings({typecode::Bool, 1, 0, 0}, {true, 1, 1.0f, "1"}, "true");
    // A false bool reads as an empty text and not as "0", while true reads as "1".
    ExpectReadings({typecode::Bool, 0, 0, 0}, {false, 0, 0.0f, ""}, "false");
    // The 7 in the value is ignored, because the type has no number to give.
    ExpectReadings({typecode::None, 7, 0, 0}, {false, 0, 0.0f, ""}, "invalid");
    ExpectReadings({typecode::Struct, 7, 0, 0}, {false, 0, 0.0f, ""}, "struct");
}

TEST_F(HLLArg, StringsAreScannedAsNumbers)
{
    // The longest number at the start counts and the rest is ignored: "  -4.5x" skips the blanks
    // and gives -4 as an int, which stops at the point, and -4.5 as a float. Truth depends on the
    // text being non-empty, so "abc" is true though its number is 0. An int too large stops at
    // INT_MAX.
    const struct {
        const char* text;
        SReadings expected;
    } cases[] = {
        {"12abc", {true, 12, 12.0f, "12abc"}},
        {"  -4.5x", {true, -4, -4.5f, "  -4.5x"}},
        {"abc", {true, 0, 0.0f, "abc"}},
        {"", {false, 0, 0.0f, ""}},
        {"99999999999", {true, INT_MAX, 99999999999.0f, "99999999999"}},
    };
    for (const auto& c : cases) {
        const std::int32_t page = Table().NewStringPage(c.text);
        ExpectReadings({typecode::String, 0, page, 0}, c.expected, c.text);
        ExpectReadings({typecode::RefString, 0, page, 0}, c.expected, c.text);
    }
    // A page of another kind, or none, reads as nothing.
    const std::int32_t array = MakeArray(typecode::Int, {5});
    ExpectReadings({typecode::String, 0, array, 0}, {false, 0, 0.0f, ""}, "array page");
    ExpectReadings({typecode::String, 0, 999, 0}, {false, 0, 0.0f, ""}, "no page");
}

TEST_F(HLLArg, SlotReferencesReadTheirVariable)
{
    const std::int32_t ints = MakeArray(typecode::Int, {0, -12});
    const std::int32_t floats = MakeArray(typecode::Float, {Bits(3.5f)});
    ExpectReadings({typecode::RefInt, 0, ints, 1}, {true, -12, -12.0f, "-12"}, "ref int");
    ExpectReadings({typecode::RefEnum, 0, ints, 1}, {true, -12, -12.0f, "-12"}, "ref enum");
    // The same slot holds -12, but through a ref bool it reads as 1 in every form.
    ExpectReadings({typecode::RefBool, 0, ints, 1}, {true, 1, 1.0f, "1"}, "ref bool");
    ExpectReadings({typecode::RefFloat, 0, floats, 0}, {true, 3, 3.5f, "3.500000"}, "ref float");
    ExpectReadings({typecode::RefInt, 0, ints, 2}, {false, 0, 0.0f, ""}, "slot past the end");
    ExpectReadings({typecode::RefInt, 0, ints, -1}, {false, 0, 0.0f, ""}, "negative slot");

    const CHLLArg refInt{typecode::RefInt, 0, ints, 1};
    const CHLLArg refBool{typecode::RefBool, 0, ints, 0};
    // The pointer leads into the array slot itself: the 44 written through it is what GetInt then
    // reads.
    ASSERT_NE(refInt.GetRefInt(), nullptr);
    *refInt.GetRefInt() = 44;
    EXPECT_EQ(refInt.GetInt(), 44);
    EXPECT_NE(refBool.GetRefInt(), nullptr) << "a ref bool is an int slot";
    EXPECT_NE(refBool.GetRefBool(), nullptr);
    EXPECT_EQ(refInt.GetRefBool(), nullptr);
    EXPECT_EQ(refInt.GetRefFloat(), nullptr);
    // Null covers a slot past the end and, in the next check, a page that is not an array.
    EXPECT_EQ((CHLLArg{typecode::RefInt, 0, ints, 2}).GetRefInt(), nullptr);
    EXPECT_EQ((CHLLArg{typecode::RefInt, 0, Table().NewStringPage("x"), 0}).GetRefInt(), nullptr);
    ASSERT_NE((CHLLArg{typecode::RefFloat, 0, floats, 0}).GetRefFloat(), nullptr);
    EXPECT_EQ(*(CHLLArg{typecode::RefFloat, 0, floats, 0}).GetRefFloat(), 3.5f);
}

TEST_F(HLLArg, PagesByKind)
{
    const std::int32_t text = Table().NewStringPage("t");
    const std::int32_t array = MakeArray(typecode::Int, {1});
    const std::int32_t delegate = Table().NewDelegatePage();
    // The page field decides, whatever the type says.
    EXPECT_NE((CHLLArg{typecode::Int, 0, text, 0}).GetStringPage(), nullptr);
    EXPECT_EQ((CHLLArg{typecode::String, 0, array, 0}).GetStringPage(), nullptr);
    EXPECT_NE((CHLLArg{typecode::RefArray, 0, array, 0}).GetArrayPage(), nullptr);
    EXPECT_EQ((CHLLArg{typecode::RefArray, 0, text, 0}).GetArrayPage(), nullptr);
    EXPECT_NE((CHLLArg{typecode::Delegate, 0, delegate, 0}).GetDelegatePage(), nullptr);
    // Page -1 names no page.
    EXPECT_EQ((CHLLArg{typecode::Delegate, 0, -1, 0}).GetDelegatePage(), nullptr);
}

TEST_F(HLLArg, PopsByDeclaredTypeAndHoldsReferences)
{
    const std::int32_t ints = MakeArray(typecode::Int, {1, 2});
    const std::int32_t text = Table().NewStringPage("s");
    memory::CFastIntVector stack;
    // The last word pushed is popped first: the method takes 7 and 5, the int 42, the reference
    // slot 1 and then its page, and the string the word that is left.
    for (const int word : {text, ints, 1, 42, 5, 7})
        stack.PushBack(word);

    CHLLArg method;
    method.PopFromStack(typecode::Method, stack);
    EXPECT_EQ(method.type, typecode::Method);
    EXPECT_EQ(method.page, 5);
    EXPECT_EQ(method.value, 7);

    CHLLArg scalar;
    scalar.PopFromStack(typecode::Int, stack);
    EXPECT_EQ(scalar.value, 42);

    CHLLArg reference;
    reference.PopFromStack(typecode::RefInt, stack);
    EXPECT_EQ(reference.page, ints);
    EXPECT_EQ(reference.slot, 1);
    // One reference is the array's own from MakeArray, the second was added by the pop.
    EXPECT_EQ(RefCount(ints), 2) << "a reference holds one of its own";

    CHLLArg value;
    value.PopFromStack(typecode::String, stack);
    EXPECT_EQ(value.page, text);
    EXPECT_EQ(RefCount(text), 1) << "a value takes over the stack word's reference";
    EXPECT_EQ(stack.Count(), 0u);

    CHLLArg none;
    // This type needs no word, so it keeps its type even though the stack is empty.
    none.PopFromStack(typecode::Slot, stack);
    EXPECT_EQ(none.type, typecode::Slot);
    CHLLArg shortStack;
    shortStack.PopFromStack(typecode::Int, stack);
    // A type of -1 marks an argument that could not be popped.
    EXPECT_EQ(shortStack.type, -1);
    stack.PushBack(3);
    CHLLArg unknown;
    unknown.PopFromStack(74, stack);
    EXPECT_EQ(unknown.type, -1);
    EXPECT_EQ(stack.Count(), 1u) << "an unknown type pops nothing";

    reference.Release();
    EXPECT_EQ(RefCount(ints), 1);
    EXPECT_EQ(reference.type, -1);
    // The extra reference keeps the page alive through the release, so that its count can still be
    // read: 2 goes down to 1.
    Table().AddRef(text);
    value.Release();
    EXPECT_EQ(RefCount(text), 1);
    method.Release();
    EXPECT_EQ(method.type, -1);
}

TEST_F(HLLArg, MissingArgumentsReadAsNothing)
{
    std::vector<CHLLArg> arguments{{typecode::Int, 9, 0, 0}};
    EXPECT_EQ(tarnvm::GetHLLArg(&arguments, 0).GetInt(), 9);
    // An index past the end gives an argument of type -1 instead of reading outside the list; a
    // null list is accepted too.
    EXPECT_EQ(tarnvm::GetHLLArg(&arguments, 1).type, -1);
    EXPECT_EQ(tarnvm::GetHLLArg(&arguments, 1).GetRefInt(), nullptr);
    EXPECT_EQ(tarnvm::GetHLLArg(nullptr, 0).GetString(), "");
}

} // namespace
