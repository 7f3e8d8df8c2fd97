/*
 * Checks sorting, searching, filtering and removal of duplicates, both by the natural order of the
 * element type and by a callback. Callbacks run no script here: AnswerCallbacks installs a
 * function that gets the argument words and supplies the answer, and the fake machine records each
 * call in machine.calls. An installed answer stays in force until another replaces it, and
 * recorded calls add up, so a test that counts them clears the list first. Kinds without an order
 * or an equality are checked through notices.
 */
#include "tests/vm/tarnvm/LibraryFixture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace tarnvm;
using namespace librarytest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class ArrayOrdering : public ArrayTest {
protected:
    // The 7 is the function number that recorded calls carry, which CallbacksGetTheElementsByKind
    // checks.
    static CHLLArg Callback() { return Method(7, -1); }
    std::int32_t NewInts(std::vector<std::int32_t> values) { return MakeArray(typecode::Int, values); }
    // Arrays of this kind can be neither sorted nor searched by value, so they serve to provoke
    // the notices.
    std::int32_t Delegates(int count)
    {
        const std::int32_t page = MakeArray(typecode::Delegate, {});
        Table().GetArrayPage(page)->Alloc(count);
        return page;
    }
    void AcceptEven()
    {
        // Looks only at the first word, which for an Int array is the element itself.
        AnswerCallbacks([](const std::vector<std::int32_t>& words) { return words[0] % 2 == 0 ? 1 : 0; });
    }
};

TEST_F(ArrayOrdering, StableSortsKeepOrReverseEqualElements)
{
    const std::int32_t numbers = NewInts({3, 1, 2});
    // The sort works in place and returns a reference to the same page, so calls can be chained on
    // the result.
    const CHLLValue itself = Call(StableSort, {Self(numbers)});
    EXPECT_EQ(itself.type, typecode::RefArray);
    EXPECT_EQ(itself.page, numbers);
    EXPECT_EQ(Ints(numbers), (std::vector<int>{1, 2, 3}));
    Call(StableSortDescending, {Self(numbers)});
    EXPECT_EQ(Ints(numbers), (std::vector<int>{3, 2, 1}));

    // Texts by unsigned bytes: a two-byte character sorts after ASCII.
    const std::int32_t texts = MakeStringArray({"b", "\x82\xa0", "ab", "a"});
    Call(StableSort, {Self(texts)});
    EXPECT_EQ(Texts(texts), (std::vector<std::string>{"a", "ab", "b", "\x82\xa0"}));

    // Equal texts are told apart by their pages: ascending keeps their order,
    // descending reverses it.
    const std::int32_t marked = MakeStringArray({"1", "2", "1"});
    // The two texts "1" look alike, so only their page numbers, noted before the sort, can tell
    // which one came first.
    const std::vector<std::int32_t> pages = Pages(marked);
    Call(StableSort, {Self(marked)});
    EXPECT_EQ(Pages(marked), (std::vector<std::int32_t>{pages[0], pages[2], pages[1]}));
    const std::int32_t again = MakeStringArray({"1", "2", "1"});
    const std::vector<std::int32_t> before = Pages(again);
    Call(StableSortDescending, {Self(again)});
    // The "2" comes first as the greatest, then the two "1" texts with the later one, before[2],
    // ahead of before[0].
    EXPECT_EQ(Pages(again), (std::vector<std::int32_t>{before[1], before[2], before[0]}));

    // A NaN is before and after nothing: the insertion sort passes it by.
    const std::int32_t floats = MakeFloatArray({kNaN, 2.0f, 1.0f});
    // The 1.0 moves ahead of the 2.0 and then stops, since no comparison with the NaN is true. The
    // NaN therefore stays in front.
    Call(StableSort, {Self(floats)});
    const std::vector<float> sorted = Floats(floats);
    // A NaN is not equal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(sorted[0]));
    EXPECT_EQ(sorted[1], 1.0f);
    EXPECT_EQ(sorted[2], 2.0f);
}

TEST_F(ArrayOrdering, StableSortByFollowsTheCallback)
{
    // Elements are (key * 10 + mark); the callback compares keys only.
    const auto sortBy = [&](bool orEqual) {
        AnswerCallbacks([orEqual](const std::vector<std::int32_t>& words) {
            return (orEqual ? words[0] / 10 <= words[1] / 10 : words[0] / 10 < words[1] / 10) ? 1 : 0;
        });
        // Keys 2 and 1 occur twice each, and the last digit tells the equal ones apart: 21 comes
        // before 22, and 10 before 11.
        const std::int32_t page = NewInts({21, 10, 22, 11});
        Call(StableSortBy, {Self(page), Callback()});
        return Ints(page);
    };
    EXPECT_EQ(sortBy(false), (std::vector<int>{10, 11, 21, 22}));
    // When the callback also says yes to equal keys, a later element moves ahead of an earlier
    // equal one, so each pair comes out reversed: 11 before 10 and 22 before 21.
    EXPECT_EQ(sortBy(true), (std::vector<int>{11, 10, 22, 21}));
}

TEST_F(ArrayOrdering, QuickSortsAndEndsWithAnyComparison)
{
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::int32_t> values(500);
    // The values run from -50 to 49. With 500 elements and at most 100 different values, ties are
    // certain, and those are where less and less-or-equal differ.
    for (auto& value : values)
        value = static_cast<std::int32_t>(random() % 100) - 50;
    std::vector<int> expected(values.begin(), values.end());
    std::sort(expected.begin(), expected.end());

    const std::int32_t natural = NewInts(values);
    Call(QuickSort, {Self(natural)});
    EXPECT_EQ(Ints(natural), expected);

    // Less, and less-or-equal, which is no strict order.
    const std::vector<std::function<bool(int, int)>> comparisons = {
        [](int a, int b) { return a < b; },
        [](int a, int b) { return a <= b; },
    };
    for (std::size_t k = 0; k < comparisons.size(); ++k) {
        const auto less = comparisons[k];
        AnswerCallbacks([less](const std::vector<std::int32_t>& words) { return less(words[0], words[1]) ? 1 : 0; });
        const std::int32_t page = NewInts(values);
        Call(QuickSortBy, {Self(page), Callback()});
        EXPECT_EQ(Ints(page), expected) << k;
    }
    // A comparison that answers true to everything still ends, permuted.
    AnswerCallbacks([](const std::vector<std::int32_t>&) { return 1; });
    const std::int32_t page = NewInts(values);
    Call(QuickSortBy, {Self(page), Callback()});
    // A comparison that is always true defines no order, so only the set of elements can be
    // checked. Sorting the result shows that none was lost or written twice.
    std::vector<int> permuted = Ints(page);
    std::sort(permuted.begin(), permuted.end());
    EXPECT_EQ(permuted, expected);

    const std::int32_t floats = MakeFloatArray({3.0f, -1.5f, 2.0f, 0.0f, -1.5f});
    Call(QuickSort, {Self(floats)});
    EXPECT_EQ(Floats(floats), (std::vector<float>{-1.5f, -1.5f, 0.0f, 2.0f, 3.0f}));

    const std::int32_t texts = MakeStringArray({"c", "a", "b", "a"});
    Call(QuickSort, {Self(texts)});
    EXPECT_EQ(Texts(texts), (std::vector<std::string>{"a", "a", "b", "c"}));
}

TEST_F(ArrayOrdering, UnsupportedKindsAreReportedWhenTheQuestionIsMade)
{
    Call(StableSort, {Self(Delegates(1))});
    EXPECT_TRUE(Notices().empty()) << "no question for fewer than two elements";
    Call(StableSort, {Self(Delegates(2))});
    // The quick sort and the search report the kind even for an array without elements, whereas
    // the stable sort does so only once there are two to compare.
    Call(QuickSort, {Self(Delegates(0))});
    Call(IndexOf, {Self(Delegates(0)), Int(0)});
    EXPECT_EQ(Notices(), (std::vector<std::string>{CannotSort(typecode::Delegate), CannotSort(typecode::Delegate),
                                                   CannotSearch(typecode::Delegate)}));
    EXPECT_TRUE(machine.calls.empty());
}

TEST_F(ArrayOrdering, ReferMinAndMaxPickTheFirstMinimumAndTheLastMaximum)
{
    const std::int32_t low = NewInts({2, 1, 1});
    // Both 1s are minima, and the one at slot 1 is picked, not the one at slot 2. For the maximum
    // below, the tie goes the other way, to the last 3.
    EXPECT_EQ(Call(ReferMin, {Self(low)}).slot, 1);
    const std::int32_t high = NewInts({2, 3, 3});
    EXPECT_EQ(Call(ReferMax, {Self(high)}).slot, 2);
    // With nothing to pick, the reference keeps its type but refers to page -1.
    const CHLLValue none = Call(ReferMin, {Self(NewInts({}))});
    EXPECT_EQ(none.type, typecode::RefInt);
    EXPECT_EQ(none.page, -1);
}

TEST_F(ArrayOrdering, SearchesByValueInRanges)
{
    const std::int32_t page = NewInts({5, 5, 0, 0, 0, 5});
    // A start before the array and an end far beyond it are cut to the array, and the index
    // returned still counts from the array's start.
    EXPECT_EQ(Call(IndexOfInRange, {Self(page), Int(-3), Int(100), Int(0)}).value, 2);
    // The 5 at index 5 is not found, which fits a second number that is an excluded end, not a
    // length: indices 2 to 4 all hold 0.
    EXPECT_EQ(Call(LastIndexOfInRange, {Self(page), Int(2), Int(5), Int(5)}).value, -1);
    EXPECT_EQ(Call(LastIndexOfInRange, {Self(page), Int(-1), Int(5), Int(5)}).value, 1);
    // A NaN equals nothing, so looking for one fails although the array holds one.
    EXPECT_EQ(Call(IndexOf, {Self(MakeFloatArray({kNaN, 1.0f})), Float(kNaN)}).value, -1);
    // The element stored as 7 matches true, so a Bool element matches by being nonzero, not by its
    // exact word.
    EXPECT_EQ(Call(IndexOf, {Self(MakeArray(typecode::Bool, {0, 7})), Bool(true)}).value, 1);
    EXPECT_EQ(Call(IndexOf, {Self(MakeStringArray({"ab", "a"})), Text("a")}).value, 1);
}

TEST_F(ArrayOrdering, BinarySearchesFindBoundsAndMatches)
{
    struct SCase {
        std::vector<std::int32_t> values;
        std::int32_t sought;
        int lower, upper, exact;
    };
    // Lower is the first index whose value is not less than the one sought, upper the first whose
    // value is greater. For 3 in {1, 3, 3, 5} they are 1 and 3. An exact search may land on either
    // 3, and halving the range 0 to 4 hits index 2 first. The INT_MIN and INT_MAX pair would break
    // a comparison made by subtracting, which overflows.
    const SCase cases[] = {
        {{1, 3, 3, 5}, 3, 1, 3, 2}, {{1, 3, 3, 5}, 4, 3, 3, -1}, {{1, 3, 3, 5}, 0, 0, 0, -1},
        {{1, 3, 3, 5}, 6, 4, 4, -1}, {{}, 3, 0, 0, -1},           {{INT_MIN, INT_MAX}, INT_MAX, 1, 2, 1},
    };
    for (const auto& c : cases) {
        const std::int32_t page = NewInts(c.values);
        EXPECT_EQ(Call(LowerBound, {Self(page), Int(c.sought)}).value, c.lower) << c.sought;
        EXPECT_EQ(Call(UpperBound, {Self(page), Int(c.sought)}).value, c.upper) << c.sought;
        EXPECT_EQ(Call(BinarySearch, {Self(page), Int(c.sought)}).value, c.exact) << c.sought;
        // The callback forms with a callback that compares against the same value.
        const std::int32_t sought = c.sought;
        // The answer is a sign, not a yes or no: negative when the element lies before the value
        // sought, 0 on a match, positive after it. That is why the answer type is set to Int.
        AnswerCallbacks(
            [sought](const std::vector<std::int32_t>& words) { return words[0] < sought ? -1 : words[0] > sought; },
            typecode::Int);
        EXPECT_EQ(Call(LowerBoundBy, {Self(page), Callback()}).value, c.lower) << c.sought;
        EXPECT_EQ(Call(BinarySearchBy, {Self(page), Callback()}).value, c.exact) << c.sought;
    }
    // The searches above have filled the list. It must be empty to show that an empty array asks
    // no question at all.
    machine.calls.clear();
    Call(BinarySearchBy, {Self(NewInts({})), Callback()});
    EXPECT_TRUE(machine.calls.empty());
}

TEST_F(ArrayOrdering, SubtractsOneElementPerValue)
{
    const std::int32_t page = NewInts({1, 2, 2, 3});
    // Each value given removes at most one element. The first two 2s take one each and the third
    // finds none, yet the answer is true because something was removed.
    EXPECT_TRUE(Call(SubtractValues, {Self(page), Self(NewInts({2, 2, 2}))}).value);
    EXPECT_EQ(Ints(page), (std::vector<int>{1, 3}));
    EXPECT_FALSE(Call(SubtractValues, {Self(page), Self(NewInts({}))}).value);
    EXPECT_FALSE(Call(SubtractValues, {Self(page), Self(NewInts({9}))}).value);

    const std::int32_t texts = MakeStringArray({"a", "b", "a"});
    EXPECT_TRUE(Call(SubtractValues, {Self(texts), Self(MakeStringArray({"a"}))}).value);
    // One "a" was given, so only the first "a" goes and the later one stays.
    EXPECT_EQ(Texts(texts), (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(Call(SubtractValues, {Self(Delegates(1)), Self(NewInts({1}))}).value);
    EXPECT_EQ(Notices(), std::vector<std::string>{CannotSearch(typecode::Delegate)});
}

TEST_F(ArrayOrdering, CallbacksFilterCountAndTest)
{
    AcceptEven();
    const std::int32_t some = NewInts({2, 4, 5, 6});
    // The neighbours 2 and 4 both go; a loop that stepped on after each removal would skip the 4.
    EXPECT_TRUE(Call(EraseAllMatches, {Self(some), Callback()}).value);
    EXPECT_EQ(Ints(some), std::vector<int>{5});
    EXPECT_FALSE(Call(EraseAllMatches, {Self(NewInts({1, 3})), Callback()}).value);

    const std::int32_t kept = NewInts({1, 2, 3, 4});
    // Filters in place and returns a reference to the same array, while SelectMatches below
    // returns a new Array and leaves its source as it was.
    const CHLLValue itself = Call(KeepMatches, {Self(kept), Callback()});
    EXPECT_EQ(itself.type, typecode::RefArray);
    EXPECT_EQ(itself.page, kept);
    EXPECT_EQ(Ints(kept), (std::vector<int>{2, 4}));

    const std::int32_t source = NewInts({1, 2, 3, 4});
    const CHLLValue selected = Call(SelectMatches, {Self(source), Callback()});
    ASSERT_EQ(selected.type, typecode::Array);
    EXPECT_EQ(Ints(selected.page), (std::vector<int>{2, 4}));
    EXPECT_EQ(Ints(source), (std::vector<int>{1, 2, 3, 4}));

    EXPECT_EQ(Call(CountMatches, {Self(source), Callback()}).value, 2);
    EXPECT_FALSE(Call(AllMatch, {Self(source), Callback()}).value);
    EXPECT_TRUE(Call(AnyMatch, {Self(source), Callback()}).value);
    EXPECT_EQ(Call(ReferLastMatch, {Self(source), Callback()}).slot, 3);
    // Only the first match, 2, is removed; the 4 also matches and stays.
    EXPECT_TRUE(Call(EraseFirstMatch, {Self(source), Callback()}).value);
    EXPECT_EQ(Ints(source), (std::vector<int>{1, 3, 4}));

    const std::int32_t empty = NewInts({});
    EXPECT_EQ(Call(CountMatches, {Self(empty), Callback()}).value, 0);
    // No element fails the test in an empty array, so all match, while none can be the one that
    // AnyMatch needs.
    EXPECT_TRUE(Call(AllMatch, {Self(empty), Callback()}).value);
    EXPECT_FALSE(Call(AnyMatch, {Self(empty), Callback()}).value);
    EXPECT_TRUE(Notices().empty());

    // Nothing to select from in an array of arrays.
    EXPECT_EQ(Call(SelectMatches, {Self(Table().NewArrayPage(typecode::Int, -1, 1)), Callback()}).type,
              typecode::None);
    EXPECT_EQ(Notices(), std::vector<std::string>{CannotSearch(typecode::Array)});
}

TEST_F(ArrayOrdering, RemovesDuplicatesKeepingTheFirstOfEach)
{
    const std::int32_t page = NewInts({1, 2, 1, 3, 2});
    Call(RemoveDuplicates, {Self(page)});
    EXPECT_EQ(Ints(page), (std::vector<int>{1, 2, 3}));

    // The callback gets the earlier element first.
    AnswerCallbacks([](const std::vector<std::int32_t>& words) { return words[0] / 10 == words[1] / 10; });
    const std::int32_t keyed = NewInts({11, 21, 12, 22, 31});
    Call(RemoveDuplicatesBy, {Self(keyed), Callback()});
    EXPECT_EQ(Ints(keyed), (std::vector<int>{11, 21, 31}));
    // The first question sets the second element, 21, against the 11 already kept.
    EXPECT_EQ(machine.calls.front().words, (std::vector<std::int32_t>{11, 21}));
}

TEST_F(ArrayOrdering, CallbacksGetTheElementsByKind)
{
    AnswerCallbacks([](const std::vector<std::int32_t>&) { return 0; });
    const std::int32_t texts = MakeStringArray({"x"});
    // Counting pages before and after the call shows whether the page made for the argument is
    // released again.
    const int pagesBefore = Table().CountPages();
    Call(IndexWhere, {Self(texts), Callback()});
    ASSERT_EQ(machine.calls.size(), 1u);
    // A copy of the text on a page of its own, given back afterwards.
    const std::int32_t passed = machine.calls[0].words.at(0);
    EXPECT_NE(passed, Pages(texts)[0]);
    EXPECT_EQ(Table().CountPages(), pagesBefore);
    EXPECT_EQ(machine.calls[0].function, 7);

    const std::int32_t target = NewInts({0, 0, 0});
    const std::int32_t references = MakeArray(typecode::RefInt, {});
    Table().GetArrayPage(references)->Alloc(1);
    Table().GetArrayPage(references)->SetRefSlot(0, target, 2);
    machine.calls.clear();
    Call(IndexWhere, {Self(references), Callback()});
    ASSERT_EQ(machine.calls.size(), 1u);
    // A reference element reaches the callback as two words, the page it refers to and the index
    // there, not as the value it points at.
    EXPECT_EQ(machine.calls[0].words, (std::vector<std::int32_t>{target, 2}));

    // Without a callback value nothing runs and nothing is found.
    machine.calls.clear();
    // The plain number 7 equals the function number in Callback, but it is an Int and not a method
    // value, so it is not called.
    EXPECT_EQ(Call(IndexWhere, {Self(target), Int(7)}).value, -1);
    EXPECT_TRUE(machine.calls.empty());
}

TEST_F(ArrayOrdering, ACallbackThatShrinksTheArrayOnlyMakesQuestionsFail)
{
    const std::int32_t page = NewInts({1, 2, 3, 4});
    // Each question erases the array's last element.
    machine.onCall = [&](const testsupport::CFakePageMachine::SCall&, CHLLArg& result) {
        IVMArray* array = Table().GetArrayPage(page);
        array->Erase(array->GetCount() - 1);
        // Answering false keeps the search going, so it meets the elements that the callback has
        // removed.
        result = CHLLArg{typecode::Bool, 0, 0, 0};
    };
    EXPECT_EQ(Call(IndexWhere, {Self(page), Callback()}).value, -1);
    // Two questions were asked, for 1 and 2, and each removed the last element, leaving two.
    // Indices 2 and 3 then no longer exist: the search still visits them, because it runs over the
    // original four, and raises a notice for each.
    EXPECT_EQ(Ints(page), (std::vector<int>{1, 2}));
    EXPECT_EQ(Notices(), (std::vector<std::string>{kElementMissing, kElementMissing}));
}

} // namespace
