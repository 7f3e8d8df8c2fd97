/*
 * Runs the numbered functions of the script's array library. The dispatcher takes the array from
 * argument 0 and, for the few functions that need one, a second array from argument 1 or 2; if a
 * needed array is missing, a table of fallback results answers instead. Two-array functions end in
 * one clamped range copy, the others are handled in a second switch, and numbers it does not list
 * go on to the ordering code. Element work is left to the element helpers, so the code here deals
 * mainly with ranges, sizes and results.
 */
#include "vm/tarnvm/ArrayLibrary.h"

#include "foundation/math/GFSRRand.h"
#include "foundation/thread/MonotonicClock.h"
#include "vm/tarnvm/ArrayElements.h"
#include "vm/tarnvm/ArrayOrdering.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace tarnvm {

namespace {

using arraykind::EKind;
using Arguments = std::vector<CHLLArg>;

int ClampToInt(std::int64_t value)
{
    // Starts and counts are added in 64 bits so that extreme script arguments cannot overflow; a
    // sum such as -4294967296 comes back as INT_MIN.
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Elements of src can be copied into dst: the same kind, and for structs the
// same struct. Every pair reference (ref int, ref float, ...) is one kind, and
// so is every page reference: a copy hands over what the elements refer to.
bool AreCopyable(IVMArray& dst, IVMArray& src)
{
    const EKind kind = arraykind::Of(dst.GetType());
    if (kind != arraykind::Of(src.GetType()))
        return false;
    if (kind != EKind::Struct)
        return true;
    const char* dstName = dst.GetStructName();
    const char* srcName = src.GetStructName();
    // A struct array without a name matches nothing, not even another one without a name.
    return dstName && srcName && std::strcmp(dstName, srcName) == 0;
}

// Copies up to n elements from srcStart to dstStart, both clamped into
// their arrays; the number copied (0 or negative for none).
int CopyRange(IVMArray& dst, std::int64_t dstStart, IVMArray& src, std::int64_t srcStart, std::int64_t n)
{
    // Cutting the front off one side moves the other by the same amount, which keeps the pairing
    // of elements. With srcStart -3, dstStart -2 and n 10, the first step gives srcStart 0,
    // dstStart 1 and n 7.
    while (srcStart < 0 || dstStart < 0) {
        if (srcStart < 0) {
            dstStart -= srcStart;
            n += srcStart;
            srcStart = 0;
        }
        if (dstStart < 0) {
            srcStart -= dstStart;
            n += dstStart;
            dstStart = 0;
        }
    }
    // A start beyond the end makes n negative, and that is what the caller gets back: start 8 in a
    // source of 5 gives -3.
    n = std::min<std::int64_t>(n, src.GetCount() - srcStart);
    n = std::min<std::int64_t>(n, dst.GetCount() - dstStart);
    // Leaving before the kind check means that a copy of nothing between unlike arrays raises no
    // message.
    if (n <= 0)
        return ClampToInt(n);
    // Elements of other kinds cannot be read as the destination's.
    if (!AreCopyable(dst, src)) {
        arraymessage::CannotCopy(dst.GetType());
        return 0;
    }
    const int from = static_cast<int>(srcStart);
    const int to = static_cast<int>(dstStart);
    const int count = static_cast<int>(n);
    // When the ranges overlap within one array and the target lies higher, copying must run from
    // the end. Moving elements 0 to 2 up by one in forward order would spread element 0 over all
    // of them.
    if (&dst == &src && from < to && to < from + count) {
        for (int k = count - 1; k >= 0; --k)
            CopyElement(dst, to + k, src, from + k);
    } else {
        for (int k = 0; k < count; ++k)
            CopyElement(dst, to + k, src, from + k);
    }
    return count;
}

void Allocate(IVMArray& array, int first, int second, int third, int fourth)
{
    if (!array.Alloc(first)) {
        arraymessage::AllocationFailed();
        return;
    }
    // A negative size ends the dimensions, while 0 goes on and allocates empty inner arrays.
    if (second < 0)
        return;
    for (int i = 0; i < first; ++i) {
        IVMArray* inner = array.GetArray(i);
        if (!inner) {
            arraymessage::AllocationFailed();
            return;
        }
        // The sizes shift left by one and -1 fills the gap, so sizes 2, 3, -1, -1 make two arrays
        // that are each allocated with 3, -1, -1, -1. After four levels the recursion has to stop.
        Allocate(*inner, second, third, fourth, -1);
    }
}

void ResizeAndFill(IVMArray& array, int n, const CHLLArg& value)
{
    // Taken before the resize, because only elements added by it get the value: going from 3 to 5
    // fills elements 3 and 4, and shrinking fills none.
    const int old = array.GetCount();
    array.Realloc(n);
    // The count is read again in case the array did not reach the size asked for.
    const int end = std::min(n, array.GetCount());
    for (int i = old; i < end; ++i)
        StoreValue(array, i, value);
}

void InsertValue(IVMArray& array, int index, const CHLLArg& value)
{
    // An index equal to the count is allowed and appends. In an array of 5, index 9 becomes 5 and
    // index -4 becomes 0.
    index = std::clamp(index, 0, array.GetCount());
    if (!array.Insert(index)) {
        arraymessage::InsertionFailed();
        return;
    }
    StoreValue(array, index, value);
}

int FillRange(IVMArray& array, std::int64_t start, std::int64_t n, const CHLLArg& value)
{
    // The part before the array is cut off and not shifted in: start -2 with n 5 fills elements 0
    // to 2 and returns 3.
    if (start < 0) {
        n += start;
        start = 0;
    }
    // A start past the end leaves n negative; the loop then does not run and the negative number
    // is the result.
    n = std::min<std::int64_t>(n, array.GetCount() - start);
    for (std::int64_t i = start; i < start + n; ++i)
        StoreValue(array, static_cast<int>(i), value);
    return ClampToInt(n);
}

void ShuffleWithSeed(IVMArray& array, int seed)
{
    const int count = array.GetCount();
    if (count < 2)
        return;
    // A generator of its own, so that a seed always gives one permutation.
    math::CGFSRRand generator;
    // A negative seed takes the clock instead, so the order is repeatable only for seeds from 0
    // up.
    generator.Seed(seed < 0 ? GetMonotonicTime() : static_cast<std::uint32_t>(seed));
    // Each element is swapped with a place from 0 to its own index. The j + 1 lets it stay where
    // it is, without which some orders could never come out.
    for (int j = 1; j < count; ++j)
        array.Swap(j, static_cast<int>(generator.Next() % static_cast<std::uint32_t>(j + 1)));
}

void ReverseOrder(IVMArray& array)
{
    const int count = array.GetCount();
    for (int i = 0; i < count / 2; ++i)
        array.Swap(i, count - 1 - i);
}

// Functions whose second array is missing do nothing.
CHLLValue CallWithSource(unsigned function, IVMArray& array, IVMArray& source, const Arguments* args)
{
    CHLLValue result;
    switch (function) {
    case 3: // AssignCopy; an array assigned to itself stays as it is
        if (&array != &source) {
            const int count = source.GetCount();
            // The target is sized first because CopyRange clamps to the destination's count and
            // does not grow it.
            if (!array.Alloc(count))
                arraymessage::AllocationFailed();
            else
                CopyRange(array, 0, source, 0, source.GetCount());
        }
        result.SetVoid();
        break;
    case 10: { // AppendArray
        // The old count is where the copy starts. Appending an array to itself works too: 2
        // elements grow to 4, the source count now also reads 4, and the clamp against the 2
        // places left copies just the original pair.
        const int count = array.GetCount();
        array.Realloc(count + source.GetCount());
        CopyRange(array, count, source, 0, source.GetCount());
        result.SetVoid();
        break;
    }
    case 25: // CopyInto
        result.SetInt(CopyRange(array, 0, source, 0, source.GetCount()));
        break;
    case 26: // CopyIntoAt
        result.SetInt(CopyRange(array, GetHLLArg(args, 1).GetInt(), source, 0, source.GetCount()));
        break;
    case 27: // CopyRangeInto
        result.SetInt(CopyRange(array, 0, source, GetHLLArg(args, 2).GetInt(), GetHLLArg(args, 3).GetInt()));
        break;
    default: // 28 CopyRangeIntoAt
        result.SetInt(CopyRange(array, GetHLLArg(args, 1).GetInt(), source, GetHLLArg(args, 3).GetInt(),
                                GetHLLArg(args, 4).GetInt()));
        break;
    }
    return result;
}

// Where each function takes its second array; -1 for those with none.
int SourceArgument(unsigned function)
{
    // These are positions in the argument list, where 0 is the array worked on. The functions with
    // 2 have the destination start at 1, ahead of the source.
    switch (function) {
    case 3:
    case 10:
    case 25:
    case 27:
        return 1;
    case 26:
    case 28:
        return 2;
    default:
        return -1;
    }
}

// What a function gives for an array that is not there: what it gives for an
// empty array, and nothing for a result that has to name an element or a
// new array.
CHLLValue ResultWithoutArray(unsigned function)
{
    CHLLValue result;
    switch (function) {
    // These leave the result as constructed, with no value set.
    case 4:
    case 5:
    case 9:
    case 51:
        break;
    case 12:
    case 13:
    case 14:
    case 15:
    case 21:
    case 22:
    case 49:
    case 50:
        result.SetBool(false);
        break;
    case 19:
    case 20:
        result.SetBool(true);
        break;
    case 16:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
        result = CHLLValue::RefArray(-1);
        break;
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 47:
    case 48:
        result.SetInt(-1);
        break;
    case 17:
    case 18:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 43:
    case 44:
    case 45:
    case 46:
        result.SetInt(0);
        break;
    default:
        // Numbers from 56 up keep the unset result, while those below it that are not listed above
        // give void.
        if (function < 56)
            result.SetVoid();
        break;
    }
    return result;
}

CHLLValue Call(unsigned function, const Arguments* args)
{
    if (function > 73)
        return CHLLValue();
    IVMArray* array = GetHLLArg(args, 0).GetArrayPage();
    const int sourceArgument = SourceArgument(function);
    IVMArray* source = sourceArgument < 0 ? nullptr : GetHLLArg(args, sourceArgument).GetArrayPage();
    // A missing source counts like a missing array, so function 25 then returns 0 copied elements.
    if (!array || (sourceArgument >= 0 && !source))
        return ResultWithoutArray(function);
    // Functions 3, 10 and 25 to 28 end here, which is why the switch below has no cases for them.
    if (source)
        return CallWithSource(function, *array, *source, args);

    CHLLValue result;
    switch (function) {
    case 0:
        Allocate(*array, GetHLLArg(args, 1).GetInt(), GetHLLArg(args, 2).GetInt(), GetHLLArg(args, 3).GetInt(),
                 GetHLLArg(args, 4).GetInt());
        result.SetVoid();
        break;
    case 1:
        array->Realloc(GetHLLArg(args, 1).GetInt());
        result.SetVoid();
        break;
    case 2:
        ResizeAndFill(*array, GetHLLArg(args, 1).GetInt(), GetHLLArg(args, 2));
        result.SetVoid();
        break;
    case 4: // MakeReferenceArray
    case 5:
        // An array of arrays gets the unset result, the same as a missing array.
        if (array->GetType() != typecode::Array)
            result = CHLLValue::ArrayOfRefs(array->GetPageNumber());
        break;
    case 6:
        array->Free();
        result.SetVoid();
        break;
    case 7:
        InsertValue(*array, array->GetCount(), GetHLLArg(args, 1));
        result.SetVoid();
        break;
    case 8:
        array->Realloc(array->GetCount() - 1);
        result.SetVoid();
        break;
    case 9:
        array->Realloc(array->GetCount() + 1);
        // The count is read after the resize, so the index names the element just added.
        result = ReferToElement(*array, array->GetCount() - 1);
        break;
    case 11:
        InsertValue(*array, GetHLLArg(args, 1).GetInt(), GetHLLArg(args, 2));
        result.SetVoid();
        break;
    case 12:
        result.SetBool(array->Erase(GetHLLArg(args, 1).GetInt()));
        break;
    case 17:
        result.SetInt(array->GetCount());
        break;
    case 19:
        result.SetBool(array->GetCount() == 0);
        break;
    case 21:
        result.SetBool(array->GetCount() != 0);
        break;
    case 23:
        result.SetInt(FillRange(*array, 0, array->GetCount(), GetHLLArg(args, 1)));
        break;
    case 24:
        result.SetInt(FillRange(*array, GetHLLArg(args, 1).GetInt(), GetHLLArg(args, 2).GetInt(), GetHLLArg(args, 3)));
        break;
    case 52:
        ReverseOrder(*array);
        result.SetVoid();
        break;
    case 53:
        ShuffleWithSeed(*array, GetHLLArg(args, 1).GetInt());
        result.SetVoid();
        break;
    case 56: // ReferAt
    case 57:
        result = ReferToElement(*array, GetHLLArg(args, 1).GetInt());
        break;
    case 58: // ReferFirst
    case 59:
        result = ReferToElement(*array, 0);
        break;
    case 62: // ReferLast
    case 63:
        // For an empty array the index is -1, which ReferToElement answers with a reference to
        // nothing of the right type.
        result = ReferToElement(*array, array->GetCount() - 1);
        break;
    default:
        // Every number up to 73 without a case above lands here, and its result is passed on
        // unchanged.
        result = CallOrdering(function, *array, args);
        break;
    }
    return result;
}

} // namespace

// The caller owns the result object, which must exist since it is assigned through; the same
// pointer is returned.
CHLLValue* ArrayDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments)
{
    *result = Call(function, arguments);
    return result;
}

} // namespace tarnvm
