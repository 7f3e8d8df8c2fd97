/*
 * Calls array functions by number through Call and checks what they do to arrays held as pages in
 * the fixture's table. An array is passed by page number, with the array worked on as the first
 * argument, so successive calls in a test act on the same data and later expectations build on
 * earlier ones. Results show in three places: the returned CHLLValue, the contents read back from
 * the page, and the list of notices. A refused operation may show in only one of them, so the
 * tests often check an empty or exact notice list too. Notices add up within a test.
 */
#include "tests/vm/tarnvm/LibraryFixture.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace {

using namespace tarnvm;
using namespace librarytest;

class ArrayLibrary : public ArrayTest {
protected:
    // Each element equals its own index, so a moved, lost or overwritten element shows up at once
    // in the contents. Numbers(0) gives an array without elements.
    std::int32_t Numbers(int count)
    {
        std::vector<std::int32_t> words(static_cast<std::size_t>(count));
        std::iota(words.begin(), words.end(), 0);
        return MakeArray(typecode::Int, words);
    }
};

TEST_F(ArrayLibrary, FillRangeClampsItsRange)
{
    struct SCase {
        int start, n;
        int returned;
        std::vector<int> filled;
    };
    // The expected return is min(start + n, 10) - max(start, 0), and it is not raised to zero when
    // the range is empty. For {-2, 5} that is 3 - 0 = 3; for {12, 1} it is 10 - 12 = -2, with
    // nothing filled. The INT_MIN case ends at INT_MIN + INT_MAX = -1, which gives -1 - 0 = -1.
    const SCase cases[] = {
        {-2, 5, 3, {0, 1, 2}}, {8, 5, 2, {8, 9}},       {12, 1, -2, {}},
        {3, -1, -1, {}},       {0, 10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {INT_MIN, INT_MAX, -1, {}},
    };
    for (const auto& c : cases) {
        // The fill changes the array in place, so every case needs a fresh one.
        const std::int32_t page = Numbers(10);
        const CHLLValue result = Call(FillRange, {Self(page), Int(c.start), Int(c.n), Int(-1)});
        EXPECT_EQ(result.type, typecode::Int);
        EXPECT_EQ(result.value, c.returned) << c.start << "," << c.n;
        // Starting from 0 to 9 and marking just the filled indices also proves that elements
        // outside the clamped range keep their values.
        std::vector<int> expected(10);
        std::iota(expected.begin(), expected.end(), 0);
        for (int i : c.filled)
            expected[static_cast<std::size_t>(i)] = -1;
        EXPECT_EQ(Ints(page), expected) << c.start << "," << c.n;
    }
    const std::int32_t page = Numbers(3);
    EXPECT_EQ(Call(FillAll, {Self(page), Int(7)}).value, 3);
    EXPECT_EQ(Ints(page), (std::vector<int>{7, 7, 7}));
}

TEST_F(ArrayLibrary, RangeCopiesClampAndOverlapBothWays)
{
    struct SCase {
        int dstStart, srcStart, n;
        int returned;
        std::vector<int> after;
    };
    // Copies of [0..6] into itself.
    const SCase cases[] = {
        {2, 0, 5, 5, {0, 1, 0, 1, 2, 3, 4}}, // copied from the last element down
        {0, 2, 5, 5, {2, 3, 4, 5, 6, 5, 6}}, // from the first up
        {5, 0, 5, 2, {0, 1, 2, 3, 4, 0, 1}},
        {-2, 0, 4, 2, {2, 3, 2, 3, 4, 5, 6}}, // a negative start moves both starts
        {0, -3, 5, 2, {0, 1, 2, 0, 1, 5, 6}},
        {0, 9, 1, -2, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        const std::int32_t page = Numbers(7);
        // Source and destination are the same page, so a copy in the wrong direction would read
        // elements it had already overwritten.
        const CHLLValue result = Call(CopyRangeIntoAt, {Self(page), Int(c.dstStart), Self(page), Int(c.srcStart), Int(c.n)});
        EXPECT_EQ(result.value, c.returned) << c.dstStart << "," << c.srcStart << "," << c.n;
        EXPECT_EQ(Ints(page), c.after) << c.dstStart << "," << c.srcStart << "," << c.n;
    }

    const std::int32_t dst = MakeArray(typecode::Int, std::vector<std::int32_t>(8, -1));
    // This form has no destination start: the 3 is where reading begins, and writing begins at 0.
    // Of the ten elements asked for, the source has just two left, 3 and 4.
    EXPECT_EQ(Call(CopyRangeInto, {Self(dst), Self(Numbers(5)), Int(3), Int(10)}).value, 2);
    EXPECT_EQ(Ints(dst), (std::vector<int>{3, 4, -1, -1, -1, -1, -1, -1}));
}

TEST_F(ArrayLibrary, CopiesOfStringsAreTheDestinationsOwn)
{
    const std::int32_t src = MakeStringArray({"a", "b"});
    const std::int32_t dst = MakeStringArray({});
    Call(AssignCopy, {Self(dst), Self(src)});
    EXPECT_EQ(Texts(dst), (std::vector<std::string>{"a", "b"}));
    // Different page numbers show that the text itself was copied. With a shared page, the change
    // to the source below would also appear in the destination.
    EXPECT_NE(Pages(dst)[0], Pages(src)[0]);
    Table().GetArrayPage(src)->SetString(0, "changed");
    EXPECT_EQ(Texts(dst)[0], "a");

    // Assigning an array to itself keeps it.
    Call(AssignCopy, {Self(src), Self(src)});
    EXPECT_EQ(Texts(src), (std::vector<std::string>{"changed", "b"}));
    // Appending to itself doubles it.
    Call(AppendArray, {Self(src), Self(src)});
    EXPECT_EQ(Texts(src), (std::vector<std::string>{"changed", "b", "changed", "b"}));

    // Elements of another kind are not read as the destination's.
    const std::int32_t numbers = Numbers(2);
    // The refusal leaves the destination as it was, returns 0 and raises a notice that names the
    // destination's element type, not the source's.
    EXPECT_EQ(Call(CopyInto, {Self(dst), Self(numbers)}).value, 0);
    EXPECT_EQ(Texts(dst), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Notices(), std::vector<std::string>{CannotCopy(typecode::String)});
}

TEST_F(ArrayLibrary, AllocatesUpToFourDimensions)
{
    // Depth 1 makes the elements of this array Int arrays themselves, so it can take two sizes.
    // The remaining sizes are passed as -1.
    const std::int32_t grid = Table().NewArrayPage(typecode::Int, -1, 1);
    Call(Allocate, {Self(grid), Int(3), Int(2), Int(-1), Int(-1)});
    CArrayPage* rows = Table().GetArrayPage(grid);
    ASSERT_EQ(rows->GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows->GetArray(i)->GetCount(), 2);
    EXPECT_TRUE(Notices().empty());

    const std::int32_t flat = Numbers(0);
    // With an outer size of 0 there are no elements to give an inner size to, so the surplus sizes
    // raise no notice, although the array is flat.
    Call(Allocate, {Self(flat), Int(0), Int(5), Int(5), Int(5)});
    EXPECT_TRUE(Notices().empty());
    // Now there are three elements, and an Int element cannot take the second size. The failure is
    // reported, yet the outer allocation stays: three zeros.
    Call(Allocate, {Self(flat), Int(3), Int(2), Int(-1), Int(-1)});
    EXPECT_EQ(Ints(flat), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Notices(), std::vector<std::string>{kAllocationFailed});
}

TEST_F(ArrayLibrary, ResizesInsertsAndErases)
{
    const std::int32_t page = Numbers(3);
    Call(ResizeAndFill, {Self(page), Int(5), Int(9)});
    EXPECT_EQ(Ints(page), (std::vector<int>{0, 1, 2, 9, 9}));
    // The fill value matters only when the array grows. Here it shrinks from five to two, and the
    // 7 appears nowhere.
    Call(ResizeAndFill, {Self(page), Int(2), Int(7)});
    EXPECT_EQ(Ints(page), (std::vector<int>{0, 1}));
    // An insert position outside the array is moved to the nearest end: -5 puts the 5 in front,
    // and 50 puts the 6 behind the last element.
    Call(InsertValue, {Self(page), Int(-5), Int(5)});
    Call(InsertValue, {Self(page), Int(50), Int(6)});
    Call(AppendValue, {Self(page), Int(7)});
    EXPECT_EQ(Ints(page), (std::vector<int>{5, 0, 1, 6, 7}));
    // Erasing index 1 leaves four elements, so index 4 in the next call is just past the end and
    // the answer is false.
    EXPECT_TRUE(Call(EraseAt, {Self(page), Int(1)}).value);
    EXPECT_FALSE(Call(EraseAt, {Self(page), Int(4)}).value);
    Call(Resize, {Self(page), Int(1)});
    Call(DropLast, {Self(page)});
    // The array is already empty here, and dropping from an empty array leaves it empty.
    Call(DropLast, {Self(page)});
    EXPECT_TRUE(Call(IsEmpty, {Self(page)}).value);

    // Grows an empty array by one and refers to the new element.
    const CHLLValue last = Call(GrowAndReferLast, {Self(page)});
    EXPECT_EQ(last.type, typecode::RefInt);
    EXPECT_EQ(last.page, page);
    EXPECT_EQ(last.slot, 0);
    EXPECT_EQ(Call(Count, {Self(page)}).value, 1);
}

// Every pair reference is one kind, and so is every page reference: copies
// between their types hand over what the elements refer to.
TEST_F(ArrayLibrary, CopiesBetweenReferenceTypesOfOneKind)
{
    const std::int32_t numbers = Numbers(3);
    const std::int32_t refInts = Call(MakeReferenceArray, {Self(numbers)}).page;
    // Reads each element as the page it refers to and the index within that page. A page number
    // without an array gives an empty list.
    const auto pairs = [&](std::int32_t page) {
        std::vector<std::pair<int, int>> out;
        CArrayPage* array = Table().GetArrayPage(page);
        for (int i = 0; array && i < array->GetCount(); ++i)
            out.emplace_back(array->GetPageNumberAt(i), array->GetRefIndexAt(i));
        return out;
    };
    const std::vector<std::pair<int, int>> expected = {{numbers, 0}, {numbers, 1}, {numbers, 2}};
    ASSERT_EQ(pairs(refInts), expected);

    const std::int32_t intoFloats = MakeArray(typecode::RefFloat, {});
    // CopyInto writes over elements that exist, so the destination needs its three elements first.
    // AppendArray and AssignCopy below start from empty arrays and make their own.
    ASSERT_TRUE(Table().GetArrayPage(intoFloats)->Alloc(3));
    EXPECT_EQ(Call(CopyInto, {Self(intoFloats), Self(refInts)}).value, 3);
    EXPECT_EQ(pairs(intoFloats), expected);

    const std::int32_t appended = MakeArray(typecode::RefBool, {});
    Call(AppendArray, {Self(appended), Self(refInts)});
    EXPECT_EQ(pairs(appended), expected);
    const std::int32_t assigned = MakeArray(typecode::RefFloat, {});
    Call(AssignCopy, {Self(assigned), Self(refInts)});
    EXPECT_EQ(pairs(assigned), expected);
    // From index 1 there is room for two of the five elements asked for, so element 0 stays and
    // references 0 and 1 follow it.
    EXPECT_EQ(Call(CopyRangeIntoAt, {Self(assigned), Int(1), Self(appended), Int(0), Int(5)}).value, 2);
    EXPECT_EQ(pairs(assigned), (std::vector<std::pair<int, int>>{{numbers, 0}, {numbers, 0}, {numbers, 1}}));

    // Page references take only pages of their own kind.
    const std::int32_t texts = MakeStringArray({"a"});
    const std::int32_t refStrings = MakeArray(typecode::RefString, {});
    ASSERT_TRUE(Table().GetArrayPage(refStrings)->Alloc(1));
    Call(CopyInto, {Self(refStrings), Self(texts)}); // another kind: refused
    ASSERT_TRUE(Table().GetArrayPage(refStrings)->SetRef(0, Pages(texts)[0]));
    const std::int32_t refStructs = MakeArray(typecode::RefStruct, {});
    ASSERT_TRUE(Table().GetArrayPage(refStructs)->Alloc(1));
    // Both arrays hold page references, so the element is handled and counted. But a text page is
    // no struct page, so the new reference is set to nothing, -1, and no further notice is raised.
    EXPECT_EQ(Call(CopyInto, {Self(refStructs), Self(refStrings)}).value, 1);
    EXPECT_EQ(Pages(refStructs), std::vector<std::int32_t>{-1});
    EXPECT_EQ(Notices(), std::vector<std::string>{CannotCopy(typecode::RefString)});
}

TEST_F(ArrayLibrary, RefersToElementsByKind)
{
    const std::int32_t numbers = Numbers(3);
    struct SCase {
        int index;
        std::int32_t page, slot;
    };
    // An index outside the array still gives a RefInt, but one that refers to nothing: page -1,
    // slot 0. No notice is raised for it.
    for (const SCase& c : {SCase{1, numbers, 1}, SCase{-1, -1, 0}, SCase{3, -1, 0}}) {
        const CHLLValue reference = Call(ReferAt, {Self(numbers), Int(c.index)});
        EXPECT_EQ(reference.type, typecode::RefInt);
        EXPECT_EQ(reference.page, c.page) << c.index;
        EXPECT_EQ(reference.slot, c.slot) << c.index;
    }
    EXPECT_EQ(Call(ReferLast, {Self(numbers)}).slot, 2);
    EXPECT_EQ(Call(ReferAt, {Self(MakeFloatArray({1.0f})), Int(0)}).type, typecode::RefFloat);
    EXPECT_EQ(Call(ReferAt, {Self(MakeArray(typecode::Bool, {1})), Int(0)}).type, typecode::RefBool);
    EXPECT_TRUE(Notices().empty());

    // A string element is referred to by its own page.
    const std::int32_t texts = MakeStringArray({"a", "b"});
    const CHLLValue text = Call(ReferFirst, {Self(texts)});
    EXPECT_EQ(text.type, typecode::RefString);
    // Writing through the returned page changes the element, which proves that the reference names
    // the element's page and not a copy.
    Table().GetStringPage(text.page)->Set("changed");
    EXPECT_EQ(Texts(texts)[0], "changed");

    const std::int32_t delegates = MakeArray(typecode::Delegate, {});
    Table().GetArrayPage(delegates)->Alloc(1);
    // For a Delegate element the result has type None and a notice is raised, unlike the silent
    // empty reference for a bad index.
    EXPECT_EQ(Call(ReferAt, {Self(delegates), Int(0)}).type, typecode::None);
    EXPECT_EQ(Notices(), std::vector<std::string>{kElementMissing});
}

TEST_F(ArrayLibrary, MakesArraysOfReferences)
{
    const std::int32_t numbers = Numbers(3);
    const CHLLValue references = Call(MakeReferenceArray, {Self(numbers)});
    ASSERT_EQ(references.type, typecode::Array);
    CArrayPage* made = Table().GetArrayPage(references.page);
    ASSERT_EQ(made->GetType(), typecode::RefInt);
    for (int i = 0; i < 3; ++i) {
        // Every reference names the source array's page and differs only in its index, so the new
        // array holds no copies of the values.
        EXPECT_EQ(made->GetPageNumberAt(i), numbers);
        EXPECT_EQ(made->GetRefIndexAt(i), i);
    }
    const std::int32_t grid = Table().NewArrayPage(typecode::Int, -1, 1);
    // An array of arrays gives no reference array: the result has type None.
    EXPECT_EQ(Call(MakeReferenceArray, {Self(grid)}).type, typecode::None);
}

TEST_F(ArrayLibrary, ShufflesReproduciblyBySeed)
{
    const auto shuffled = [&](int seed, int count) {
        const std::int32_t page = Numbers(count);
        Call(ShuffleWithSeed, {Self(page), Int(seed)});
        return Ints(page);
    };
    const std::vector<int> first = shuffled(42, 50);
    EXPECT_EQ(shuffled(42, 50), first);
    EXPECT_NE(shuffled(43, 50), first);
    // Sorting a copy and comparing it with 0 to 49 shows that the shuffle only reorders: nothing
    // is lost or doubled.
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, Ints(Numbers(50)));
    EXPECT_EQ(shuffled(42, 1), std::vector<int>{0});
    EXPECT_EQ(shuffled(-1, 2).size(), 2u); // seeded from the clock

    const std::int32_t page = Numbers(5);
    Call(ReverseOrder, {Self(page)});
    EXPECT_EQ(Ints(page), (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST_F(ArrayLibrary, AMissingArrayReadsAsEmptyAndStaysMissing)
{
    // No array has this page number, so every call below has to cope with an array that cannot be
    // found.
    const CHLLArg none = Self(12345);
    struct SCase {
        unsigned function;
        std::int32_t type, value;
    };
    const SCase cases[] = {
        {Count, typecode::Int, 0},         {IsEmpty, typecode::Bool, 1},   {EraseAt, typecode::Bool, 0},
        {FillAll, typecode::Int, 0},       {IndexOf, typecode::Int, -1},   {ReverseOrder, typecode::Slot, 0},
        {ReferAt, typecode::None, 0},      {31, typecode::RefArray, 0},    {MakeReferenceArray, typecode::None, 0},
    };
    for (const auto& c : cases) {
        // One argument list serves all the functions; those that need fewer arguments get surplus
        // zeros.
        const CHLLValue result = Call(c.function, {none, Int(0), Int(0)});
        EXPECT_EQ(result.type, c.type) << c.function;
        // For the other types the table's 0 is just a filler, so only the type is checked.
        if (c.type == typecode::Int || c.type == typecode::Bool) {
            EXPECT_EQ(result.value, c.value) << c.function;
        }
    }
    const std::int32_t page = Numbers(2);
    // A missing source counts as empty: nothing is copied and the destination keeps its elements.
    EXPECT_EQ(Call(CopyInto, {Self(page), none}).value, 0);
    EXPECT_EQ(Ints(page), (std::vector<int>{0, 1}));
    EXPECT_EQ(Call(74, {Self(page)}).type, typecode::None);
    EXPECT_TRUE(Notices().empty());
}

} // namespace
