#pragma once

#include <cstdint>
#include <string>

namespace tarnvm {

class CHLLArg;
class CHLLValue;
class IVMArray;

// How the "Array" library sees the elements of an array, by the array's
// type code (79 for an array of arrays).
namespace arraykind {

enum class EKind {
    IntLike,  // 10 int, 47 bool, 92 enum
    Float,    // 11
    String,   // 12: a string page the array owns
    Struct,   // 13: a struct page the array owns
    PairRef,  // 18, 19, 51, 89, 93: page and slot
    PageRef,  // 20, 21: a page, -1 for none
    Delegate, // 63, 67
    Nested,   // 79
    Other,
};

EKind Of(std::int32_t type);

} // namespace arraykind

// The library's reports to the user; each returns false.
namespace arraymessage {

bool AllocationFailed();
bool InsertionFailed();
// An element could not be had: a reference of a kind that has none, or a
// question about an element that is not there.
bool ElementMissing();
bool CannotCopy(std::int32_t type);
bool CannotSort(std::int32_t type);
bool CannotSearch(std::int32_t type);
bool CannotCompare(std::int32_t type);

} // namespace arraymessage

// A reference to element i: the element's own slot for value arrays, what
// the element refers to for reference arrays, the element's page for string
// and struct arrays. Outside the elements, a reference to nothing of the
// same type. Invalid, after the missing-element report, for kinds that have
// no element references.
CHLLValue ReferToElement(IVMArray& array, int index);

// Stores the value into element i as the array's kind converts it. The
// copy-message when the kind takes no values.
void StoreValue(IVMArray& array, int index, const CHLLArg& value);

// Element j of src into element i of dst, both of dst's kind.
void CopyElement(IVMArray& dst, int index, IVMArray& src, int sourceIndex);

} // namespace tarnvm
