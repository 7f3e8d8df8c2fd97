#pragma once

#include <vector>

namespace tarnvm {

class CHLLArg;
class CHLLValue;
class IVMArray;

// The functions of the "Array" library that compare elements: sorts,
// searches by value or callback, binary searches, counting, filtering,
// duplicate removal and minimum and maximum. The array is argument 0 of
// arguments. The invalid value for a function number that is not one of
// them.
CHLLValue CallOrdering(unsigned function, IVMArray& array, const std::vector<CHLLArg>* arguments);

} // namespace tarnvm
