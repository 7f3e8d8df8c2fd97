#pragma once

#include <vector>

namespace tarnvm {

class CHLLArg;
class CHLLValue;

// The built-in library "Array": shape, contents, copies, element references,
// and (ArrayOrdering) sorting, searching and filtering, partly through
// script callbacks. It keeps nothing between calls. An array argument that
// names no array page reads as an empty array that cannot change.
CHLLValue* ArrayDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments);

} // namespace tarnvm
