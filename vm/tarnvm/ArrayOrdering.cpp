#include "vm/tarnvm/ArrayOrdering.h"

#include "vm/tarnvm/ArrayElements.h"
#include "vm/tarnvm/ArrayQuestions.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <utility>

namespace tarnvm {

namespace {

using Arguments = std::vector<CHLLArg>;
using arraykind::EKind;
using EUse = CNaturalQuestion::EUse;

// Sorting works on indices through an order: Less(i, j) and Swap(i, j).
template <class TLess>
class COrder {
public:
    COrder(IVMArray& array, TLess less) : m_array(array), m_less(std::move(less)) {}
    bool Less(int i, int j) { return m_less(i, j); }
    void Swap(int i, int j) { m_array.Swap(i, j); }

private:
    IVMArray& m_array;
    TLess m_less;
};

// The elements of a value array in place: while the order runs no script,
// nothing can move them, and every comparison is a plain one.
template <class T>
class CRawOrder {
public:
    explicit CRawOrder(T* elements) : m_elements(elements) {}
    bool Less(int i, int j) const { return m_elements[i] < m_elements[j]; }
    void Swap(int i, int j) { std::swap(m_elements[i], m_elements[j]); }

private:
    T* m_elements;
};

// Element i moves left while it is before its neighbour (or, descending,
// while its neighbour is not after it), so equal elements keep their order
// ascending and reverse it descending.
template <class TOrder>
void InsertionSort(TOrder& order, int lo, int hi, bool descending)
{
    for (int i = lo + 1; i < hi; ++i) {
        for (int j = i; j > lo && order.Less(j, j - 1) != descending; --j)
            order.Swap(j - 1, j);
    }
}

// Hoare's partition around the middle element. The scans stay inside the
// range and a partition that leaves one side empty hands the range to the
// insertion sort, so that an order that is not strict (less-or-equal, or a
// callback that changes its mind) can neither run off the range nor loop.
// The smaller side recurses, the larger one loops: the depth stays
// logarithmic whatever the elements.
template <class TOrder>
void QuickSort(TOrder& order, int lo, int hi)
{
    while (hi - lo > 1) {
        int pivot = lo + (hi - lo) / 2;
        int i = lo;
        int j = hi - 1;
        while (i <= j) {
            while (i < hi && order.Less(i, pivot))
                ++i;
            while (j > lo && order.Less(pivot, j))
                --j;
            if (i >= j)
                break;
            order.Swap(i, j);
            if (pivot == i)
                pivot = j;
            else if (pivot == j)
                pivot = i;
            ++i;
            --j;
        }
        if (i <= lo || i >= hi) {
            InsertionSort(order, lo, hi, false);
            return;
        }
        if (i - lo < hi - i) {
            QuickSort(order, lo, i);
            lo = i;
        } else {
            QuickSort(order, i, hi);
            hi = i;
        }
    }
}

// The elements of an int-like or float array as one run, or null.
template <class T>
T* Elements(IVMArray& array, int count)
{
    if (count < 1)
        return nullptr;
    T* first;
    T* last;
    if constexpr (std::is_same_v<T, float>) {
        first = array.GetFloatPtr(0);
        last = array.GetFloatPtr(count - 1);
    } else {
        first = array.GetIntPtr(0);
        last = array.GetIntPtr(count - 1);
    }
    return first && last == first + (count - 1) ? first : nullptr;
}

// A stable sort of a value array in place: the result is the insertion
// sort's, which for a strict order is the one stable arrangement. Floats
// with a NaN have no strict order and take the insertion sort itself.
bool StableSortValues(IVMArray& array, int count, bool descending)
{
    const EKind kind = arraykind::Of(array.GetType());
    if (kind == EKind::IntLike) {
        int* elements = Elements<int>(array, count);
        if (!elements)
            return false;
        std::stable_sort(elements, elements + count);
        if (descending)
            std::reverse(elements, elements + count);
        return true;
    }
    if (kind == EKind::Float) {
        float* elements = Elements<float>(array, count);
        if (!elements)
            return false;
        if (std::any_of(elements, elements + count, [](float value) { return std::isnan(value); })) {
            CRawOrder<float> order(elements);
            InsertionSort(order, 0, count, descending);
            return true;
        }
        std::stable_sort(elements, elements + count);
        if (descending)
            std::reverse(elements, elements + count);
        return true;
    }
    return false;
}

// Ints that compare equal are the same int, so every correct sort leaves
// them in one arrangement and the fastest may serve. Floats are not (0.0 and
// -0.0, NaNs) and keep the quicksort's own arrangement.
bool QuickSortValues(IVMArray& array, int count)
{
    const EKind kind = arraykind::Of(array.GetType());
    if (kind == EKind::IntLike) {
        if (int* elements = Elements<int>(array, count)) {
            std::sort(elements, elements + count);
            return true;
        }
    } else if (kind == EKind::Float) {
        if (float* elements = Elements<float>(array, count)) {
            CRawOrder<float> order(elements);
            QuickSort(order, 0, count);
            return true;
        }
    }
    return false;
}

CHLLValue StableSort(IVMArray& array, bool descending)
{
    const int count = array.GetCount();
    if (count > 1) {
        const CNaturalQuestion natural(array, EUse::Order);
        if (natural.IsSupported() && !StableSortValues(array, count, descending)) {
            COrder order(array, [&natural](int i, int j) { return natural.Less(i, j); });
            InsertionSort(order, 0, count, descending);
        }
    }
    return CHLLValue::RefArray(array.GetPageNumber());
}

CHLLValue StableSortBy(IVMArray& array, const CHLLArg& callback)
{
    const int count = array.GetCount();
    if (count > 1) {
        const CCallbackQuestion less(array, callback, arraymessage::CannotSort);
        if (less.IsSupported()) {
            COrder order(array, [&less](int i, int j) { return less.Ask(i, j); });
            InsertionSort(order, 0, count, false);
        }
    }
    return CHLLValue::RefArray(array.GetPageNumber());
}

CHLLValue QuickSortNatural(IVMArray& array)
{
    const CNaturalQuestion natural(array, EUse::Order);
    const int count = array.GetCount();
    if (!natural.IsSupported() || !QuickSortValues(array, count)) {
        COrder order(array, [&natural](int i, int j) { return natural.Less(i, j); });
        QuickSort(order, 0, count);
    }
    return CHLLValue::RefArray(array.GetPageNumber());
}

CHLLValue QuickSortBy(IVMArray& array, const CHLLArg& callback)
{
    const CCallbackQuestion less(array, callback, arraymessage::CannotSort);
    const int count = array.GetCount();
    COrder order(array, [&less](int i, int j) { return less.Ask(i, j); });
    QuickSort(order, 0, count);
    return CHLLValue::RefArray(array.GetPageNumber());
}

// Searches read the count once, when they begin.
template <class TTest>
int SearchForward(IVMArray& array, int start, int end, TTest test)
{
    const int stop = std::min(end, array.GetCount());
    for (int i = std::max(start, 0); i < stop; ++i) {
        if (test(i))
            return i;
    }
    return -1;
}

template <class TTest>
int SearchBackward(IVMArray& array, int start, int end, TTest test)
{
    const int first = std::max(start, 0);
    for (int i = std::min(end, array.GetCount()) - 1; i >= first; --i) {
        if (test(i))
            return i;
    }
    return -1;
}

int IndexOf(IVMArray& array, int start, int end, const CHLLArg& value, bool backward)
{
    const CValueQuestion equal(array, value);
    const auto test = [&equal](int i) { return equal.Equal(i); };
    return backward ? SearchBackward(array, start, end, test) : SearchForward(array, start, end, test);
}

int IndexWhere(IVMArray& array, int start, int end, const CHLLArg& callback, bool backward)
{
    if (array.GetCount() < 1)
        return -1;
    const CCallbackQuestion predicate(array, callback, arraymessage::CannotSearch);
    const auto test = [&predicate](int i) { return predicate.Ask(i); };
    return backward ? SearchBackward(array, start, end, test) : SearchForward(array, start, end, test);
}

// A forward search from start with a question made for it alone.
int FindMatchFrom(IVMArray& array, int start, int end, const CHLLArg& callback)
{
    const CCallbackQuestion predicate(array, callback, arraymessage::CannotSearch);
    return SearchForward(array, start, end, [&predicate](int i) { return predicate.Ask(i); });
}

int CountMatches(IVMArray& array, const CHLLArg& callback)
{
    const int limit = array.GetCount();
    int found = -1;
    int matches = 0;
    while (array.GetCount() > 0) {
        found = FindMatchFrom(array, found + 1, limit, callback);
        if (found < 0)
            break;
        ++matches;
    }
    return matches;
}

bool EraseAllMatches(IVMArray& array, const CHLLArg& callback)
{
    const int limit = array.GetCount();
    int found = IndexWhere(array, 0, INT_MAX, callback, false);
    if (found < 0)
        return false;
    do {
        // An element that will not go is not asked about again.
        if (!array.Erase(found))
            ++found;
        if (array.GetCount() == 0)
            break;
        found = FindMatchFrom(array, found, limit, callback);
    } while (found >= 0);
    return true;
}

CHLLValue KeepMatches(IVMArray& array, const CHLLArg& callback)
{
    if (array.GetCount() > 0) {
        int i = 0;
        do {
            int match = FindMatchFrom(array, i, INT_MAX, callback);
            if (match < 0)
                match = array.GetCount();
            for (int k = i; k < match; ++k)
                array.Erase(i);
            ++i;
        } while (i < array.GetCount());
    }
    return CHLLValue::RefArray(array.GetPageNumber());
}

// Element k of the other array as a value of this array's kind.
bool ElementAsValue(IVMArray& array, EKind kind, int index, CHLLArg& value)
{
    if (index < 0 || index >= array.GetCount())
        return false;
    if (kind == EKind::IntLike) {
        const int* element = array.GetIntPtr(index);
        value.type = typecode::Int;
        value.value = element ? *element : 0;
        return element != nullptr;
    }
    if (kind == EKind::Float) {
        const float* element = array.GetFloatPtr(index);
        value.type = typecode::Float;
        value.value = element ? std::bit_cast<std::int32_t>(*element) : 0;
        return element != nullptr;
    }
    value.type = typecode::String;
    value.page = array.GetPageNumberAt(index);
    return array.GetString(index) != nullptr;
}

bool SubtractValues(IVMArray& array, IVMArray& values)
{
    const int count = values.GetCount();
    if (count <= 0)
        return false;
    const EKind kind = arraykind::Of(array.GetType());
    if (kind != EKind::IntLike && kind != EKind::Float && kind != EKind::String)
        return arraymessage::CannotSearch(array.GetType());
    const int limit = array.GetCount();
    bool erased = false;
    for (int k = 0; k < count; ++k) {
        CHLLArg value;
        if (!ElementAsValue(values, kind, k, value))
            continue;
        const CValueQuestion equal(array, value);
        const int found = SearchForward(array, 0, limit, [&equal](int i) { return equal.Equal(i); });
        if (array.Erase(found))
            erased = true;
    }
    return erased;
}

template <class TEqual>
void RemoveDuplicates(IVMArray& array, TEqual equal)
{
    for (int a = 0; a < array.GetCount(); ++a) {
        for (int i = a + 1; i < array.GetCount();) {
            // An element that will not go is passed over.
            if (!equal(a, i) || !array.Erase(i))
                ++i;
        }
    }
}

CHLLValue SelectMatches(IVMArray& array, const CHLLArg& callback)
{
    const CCallbackQuestion predicate(array, callback, arraymessage::CannotSearch);
    const int count = array.GetCount();
    std::vector<int> selected;
    for (int i = 0; i < count; ++i) {
        if (predicate.Ask(i))
            selected.push_back(i);
    }
    return CHLLValue::CopyArray(array.GetPageNumber(), selected);
}

// The first minimum (ties keep the earlier element) or the last maximum
// (ties move to the later one).
template <class TLess>
CHLLValue ReferExtreme(IVMArray& array, TLess less, bool maximum)
{
    const int count = array.GetCount();
    int found = 0;
    for (int i = 1; i < count; ++i) {
        if (less(i, found) != maximum)
            found = i;
    }
    return ReferToElement(array, found);
}

enum class EBound { Lower, Upper, Exact };

template <class TCompare>
int BinarySearch(IVMArray& array, EBound bound, TCompare compare)
{
    int lo = 0;
    int hi = array.GetCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int order = compare(mid);
        if (bound == EBound::Exact && order == 0)
            return mid;
        const bool before = bound == EBound::Upper ? order <= 0 : order < 0;
        if (before)
            lo = mid + 1;
        else
            hi = mid;
    }
    return bound == EBound::Exact ? -1 : lo;
}

int BinarySearch(IVMArray& array, EBound bound, const CHLLArg& argument, bool byCallback)
{
    if (array.GetCount() < 1)
        return bound == EBound::Exact ? -1 : 0;
    if (byCallback) {
        const CCallbackQuestion compare(array, argument, arraymessage::CannotSearch);
        return BinarySearch(array, bound, [&compare](int i) { return compare.Compare(i); });
    }
    const CValueQuestion compare(array, argument);
    return BinarySearch(array, bound, [&compare](int i) { return compare.Compare(i); });
}

} // namespace

CHLLValue CallOrdering(unsigned function, IVMArray& array, const Arguments* args)
{
    const CHLLArg& first = GetHLLArg(args, 1);
    switch (function) {
    case 13: // EraseFirstMatch
        return CHLLValue(array.Erase(IndexWhere(array, 0, INT_MAX, first, false)));
    case 14: { // SubtractValues
        IVMArray* values = first.GetArrayPage();
        return CHLLValue(values && SubtractValues(array, *values));
    }
    case 15:
        return CHLLValue(EraseAllMatches(array, first));
    case 16:
        return KeepMatches(array, first);
    case 18:
        return CHLLValue::Int(CountMatches(array, first));
    case 20: // AllMatch
        return CHLLValue(CountMatches(array, first) == array.GetCount());
    case 22: // AnyMatch
    case 50:
        return CHLLValue(IndexWhere(array, 0, INT_MAX, first, false) >= 0);
    case 29:
        return StableSortBy(array, first);
    case 30:
    case 31:
        return StableSort(array, false);
    case 32:
        return StableSort(array, true);
    case 33:
        return QuickSortNatural(array);
    case 34:
        return QuickSortBy(array, first);
    case 35: // IndexOf
    case 36: // LastIndexOf
        return CHLLValue::Int(IndexOf(array, 0, INT_MAX, first, function == 36));
    case 37: // IndexOfInRange
    case 38: // LastIndexOfInRange
        return CHLLValue::Int(IndexOf(array, first.GetInt(), GetHLLArg(args, 2).GetInt(), GetHLLArg(args, 3), function == 38));
    case 39: // IndexWhere
    case 40: // LastIndexWhere
        return CHLLValue::Int(IndexWhere(array, 0, INT_MAX, first, function == 40));
    case 41: // IndexWhereInRange
    case 42: // LastIndexWhereInRange
        return CHLLValue::Int(IndexWhere(array, first.GetInt(), GetHLLArg(args, 2).GetInt(), GetHLLArg(args, 3), function == 42));
    case 43:
        return CHLLValue::Int(BinarySearch(array, EBound::Lower, first, false));
    case 44:
        return CHLLValue::Int(BinarySearch(array, EBound::Lower, first, true));
    case 45:
        return CHLLValue::Int(BinarySearch(array, EBound::Upper, first, false));
    case 46:
        return CHLLValue::Int(BinarySearch(array, EBound::Upper, first, true));
    case 47:
        return CHLLValue::Int(BinarySearch(array, EBound::Exact, first, false));
    case 48:
        return CHLLValue::Int(BinarySearch(array, EBound::Exact, first, true));
    case 49: // Contains
        return CHLLValue(IndexOf(array, 0, INT_MAX, first, false) >= 0);
    case 51:
        return SelectMatches(array, first);
    case 54: {
        const CNaturalQuestion equal(array, EUse::Equality);
        RemoveDuplicates(array, [&equal](int a, int b) { return equal.Equal(a, b); });
        return CHLLValue::Void();
    }
    case 55: {
        const CCallbackQuestion equal(array, first, arraymessage::CannotCompare);
        RemoveDuplicates(array, [&equal](int a, int b) { return equal.Ask(a, b); });
        return CHLLValue::Void();
    }
    case 60: // ReferFirstMatch
    case 61:
        return ReferToElement(array, IndexWhere(array, 0, INT_MAX, first, false));
    case 64: // ReferLastMatch
    case 65:
        return ReferToElement(array, IndexWhere(array, 0, INT_MAX, first, true));
    case 66: // ReferMin
    case 67:
    case 70: // ReferMax
    case 71: {
        const CNaturalQuestion less(array, EUse::Order);
        return ReferExtreme(array, [&less](int i, int j) { return less.Less(i, j); }, function >= 70);
    }
    case 68: // ReferMinBy
    case 69:
    case 72: // ReferMaxBy
    case 73: {
        const CCallbackQuestion less(array, first, arraymessage::CannotSort);
        return ReferExtreme(array, [&less](int i, int j) { return less.Ask(i, j); }, function >= 72);
    }
    default:
        return CHLLValue();
    }
}

} // namespace tarnvm
