/*
 * Checks the values that native code hands back to the machine: how they are built, moved,
 * released and turned into stack words. A value that names a page holds a reference to it, so the
 * tests compare reference counts before and after Release, where a leak or a double release would
 * show. Release also copies a referenced variable to the native target set in copyBack. A type of
 * -1 marks a value that is invalid or already handed over.
 */
#include "vm/tarnvm/HLLValue.h"

#include "foundation/memory/FastIntVector.h"
#include "tests/vm/tarnvm/HLLFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hlltest::Bits;
using tarnvm::CArrayPage;
using tarnvm::CHLLValue;
namespace typecode = tarnvm::typecode;

class HLLValue : public hlltest::HLLTest {
protected:
    // A page that is no array gives an empty list too, so the tests check the value's type first.
    std::vector<std::string> Texts(std::int32_t page)
    {
        std::vector<std::string> texts;
        CArrayPage* array = Table().GetArrayPage(page);
        for (int i = 0; array && i < array->Count(); ++i)
            texts.emplace_back(array->GetString(i)->Get());
        return texts;
    }
};

TEST_F(HLLValue, StringsAndStringLists)
{
    CHLLValue text("abc");
    ASSERT_EQ(text.type, typecode::String);
    EXPECT_STREQ(Table().GetStringPage(text.page)->Get(), "abc");
    // Noted before the release, because the number is needed afterwards to ask whether the page is
    // gone.
    const std::int32_t page = text.page;
    text.Release();
    EXPECT_FALSE(Table().Exists(page)) << "the value owned the page's one reference";

    CHLLValue list = CHLLValue::FromStringList({"a", "bc"});
    ASSERT_EQ(list.type, typecode::Array);
    EXPECT_EQ(Texts(list.page), (std::vector<std::string>{"a", "bc"}));
    list.Release();
    CHLLValue empty = CHLLValue::FromStringList({});
    EXPECT_EQ(empty.type, typecode::Array);
    EXPECT_EQ(Texts(empty.page), std::vector<std::string>{});
    empty.Release();
    // No page is left, so releasing the list also freed the texts inside it.
    EXPECT_EQ(Table().CountPages(), 0);

    // No need to publish the table again here: TearDown puts back the one from before the test.
    tarnvm::CPageTable::Publish(nullptr);
    EXPECT_EQ(CHLLValue("x").type, -1) << "no table, no page";
}

TEST_F(HLLValue, ReferencesHoldTheirPageAndMovesHandItOver)
{
    const std::int32_t ints = MakeArray(typecode::Int, {1});
    CHLLValue none = CHLLValue::MakeRefInt(-1, 0);
    EXPECT_EQ(none.type, typecode::RefInt) << "page -1 names nothing and is valid";
    // Page 999 does not exist, and unlike -1 that makes the value invalid.
    EXPECT_EQ(CHLLValue::MakeRefFloat(999, 0).type, -1);

    CHLLValue reference = CHLLValue::MakeRefBool(ints, 0);
    EXPECT_EQ(reference.type, typecode::RefBool);
    EXPECT_EQ(RefCount(ints), 2);
    // The move passes on the reference without adding one, so the count stays at 2 until moved is
    // released.
    CHLLValue moved(std::move(reference));
    EXPECT_EQ(reference.type, -1);
    reference.Release();
    EXPECT_EQ(RefCount(ints), 2) << "the moved-from value releases nothing";
    moved.Release();
    EXPECT_EQ(RefCount(ints), 1);
    EXPECT_EQ(CHLLValue::MakeRefString(Table().NewStringPage("s")).type, typecode::RefString);
    EXPECT_EQ(CHLLValue::MakeRefStruct(-1).type, typecode::RefStruct);
    EXPECT_EQ(CHLLValue::MakeRef89(-1, 3).slot, 3);
}

TEST_F(HLLValue, ReleaseCopiesReferencedValuesBack)
{
    const std::int32_t ints = MakeArray(typecode::Int, {0, 17});
    const std::int32_t floats = MakeArray(typecode::Float, {Bits(2.5f)});
    int intTarget = -1;
    float floatTarget = 0.0f;
    bool boolTarget = false;
    std::string textTarget;
    std::vector<int> intList;
    // Three old entries against two in the page: the result must replace the list, not add to it.
    std::vector<std::string> textList{"old", "old", "old"};

    CHLLValue refInt = CHLLValue::MakeRefInt(ints, 1);
    // The target has to be set before Release, which does the copying.
    refInt.copyBack = &intTarget;
    refInt.Release();
    CHLLValue refFloat = CHLLValue::MakeRefFloat(floats, 0);
    refFloat.copyBack = &floatTarget;
    refFloat.Release();
    // Slot 1 holds 17, and any such non-zero word must arrive as true.
    CHLLValue refBool = CHLLValue::MakeRefBool(ints, 1);
    refBool.copyBack = &boolTarget;
    refBool.Release();
    CHLLValue refText = CHLLValue::MakeRefString(Table().NewStringPage("copied"));
    refText.copyBack = &textTarget;
    refText.Release();
    CHLLValue refArray;
    refArray.type = typecode::RefArray;
    refArray.page = ints;
    // The value was filled in by hand, so the reference its Release gives up has to be added here.
    // Without it the count of 1 checked at the end would not hold.
    Table().AddRef(ints);
    refArray.copyBack = &intList;
    refArray.Release();
    CHLLValue refTexts;
    refTexts.type = typecode::RefArray;
    refTexts.page = MakeStringArray({"x", "y"});
    refTexts.copyBack = &textList;
    refTexts.Release();

    EXPECT_EQ(intTarget, 17);
    EXPECT_EQ(floatTarget, 2.5f);
    EXPECT_TRUE(boolTarget);
    EXPECT_EQ(textTarget, "copied");
    EXPECT_EQ(intList, (std::vector<int>{0, 17}));
    EXPECT_EQ(textList, (std::vector<std::string>{"x", "y"}));

    // A reference into a page that is no array, a slot outside the array,
    // or no copy-back pointer: nothing is written.
    int untouched = 5;
    // The array has slots 0 and 1, so 2 is just past its end.
    CHLLValue outside = CHLLValue::MakeRefInt(ints, 2);
    outside.copyBack = &untouched;
    outside.Release();
    CHLLValue noArray = CHLLValue::MakeRefInt(Table().NewStringPage("s"), 0);
    noArray.copyBack = &untouched;
    noArray.Release();
    EXPECT_EQ(untouched, 5);
    CHLLValue noTarget = CHLLValue::MakeRefInt(ints, 1);
    noTarget.Release();
    EXPECT_EQ(RefCount(ints), 1);
}

TEST_F(HLLValue, PushesWordsByType)
{
    memory::CFastIntVector stack;
    CHLLValue nothing;
    nothing.SetVoid();
    // A void result succeeds and pushes nothing, while a value that was never set fails.
    EXPECT_TRUE(nothing.PushToStack(stack));
    EXPECT_FALSE(CHLLValue().PushToStack(stack));
    EXPECT_EQ(stack.Count(), 0u);

    CHLLValue number;
    number.SetFloat(1.5f);
    EXPECT_TRUE(number.PushToStack(stack));
    const std::int32_t ints = MakeArray(typecode::Int, {1});
    CHLLValue reference = CHLLValue::MakeRefInt(ints, 0);
    EXPECT_TRUE(reference.PushToStack(stack));
    // One word for the float and two for the reference, its page below its slot.
    ASSERT_EQ(stack.Count(), 3u);
    EXPECT_EQ(stack[0], Bits(1.5f));
    EXPECT_EQ(stack[1], ints);
    EXPECT_EQ(stack[2], 0);
    reference.Release();
    // The array's own reference and the one added by the push remain after the value gave up its
    // own.
    EXPECT_EQ(RefCount(ints), 2) << "the stack word owns one reference";

    std::vector<std::int32_t> words;
    // Appending gives the same words as pushing: 1 for true, then page -1 and slot 4. A void value
    // is refused here, though pushing it succeeds.
    EXPECT_TRUE(CHLLValue(true).AppendWords(words));
    EXPECT_TRUE(CHLLValue::MakeRefInt(-1, 4).AppendWords(words));
    EXPECT_FALSE(nothing.AppendWords(words));
    EXPECT_EQ(words, (std::vector<std::int32_t>{1, -1, 4}));
}

TEST_F(HLLValue, ArrayCopiesAndReferenceArrays)
{
    const std::int32_t texts = MakeStringArray({"a", "b", "c"});
    // The indexes set the order and may repeat: 2, 0, 2 picks "c", "a", "c".
    CHLLValue picked = CHLLValue::CopyArray(texts, {2, 0, 2});
    ASSERT_EQ(picked.type, typecode::Array);
    EXPECT_EQ(Texts(picked.page), (std::vector<std::string>{"c", "a", "c"}));
    picked.Release();
    EXPECT_EQ(CHLLValue::CopyArray(texts, {3}).type, -1) << "an index outside the source";
    EXPECT_EQ(CHLLValue::CopyArray(Table().NewStringPage("s"), {0}).type, -1);

    const std::int32_t ints = MakeArray(typecode::Int, {4, 5});
    // Each element of the result refers to one element of the source. For ints that is the source
    // page with an index, so element 1 names ints and slot 1.
    CHLLValue refs = CHLLValue::ArrayOfRefs(ints);
    ASSERT_EQ(refs.type, typecode::Array);
    CArrayPage* array = Table().GetArrayPage(refs.page);
    EXPECT_EQ(array->GetElementType(), typecode::RefInt);
    EXPECT_EQ(array->GetPageNumberAt(1), ints);
    EXPECT_EQ(array->GetRefIndexAt(1), 1);
    CHLLValue textRefs = CHLLValue::ArrayOfRefs(texts);
    CArrayPage* textArray = Table().GetArrayPage(textRefs.page);
    EXPECT_EQ(textArray->GetElementType(), typecode::RefString);
    // For strings the element names the text's own page, not the array that holds it.
    EXPECT_EQ(textArray->GetPageNumberAt(2), Table().GetArrayPage(texts)->GetPageNumberAt(2));
    refs.Release();
    textRefs.Release();
    // Releasing the reference array gave back all it held on the source.
    EXPECT_EQ(RefCount(ints), 1);

    // The last argument is 1, where MakeArray passes 0 for one dimension.
    const std::int32_t nested = Table().NewArrayPage(typecode::Int, -1, 1);
    EXPECT_EQ(CHLLValue::ArrayOfRefs(nested).type, -1) << "only one-dimensional arrays";
}

} // namespace
