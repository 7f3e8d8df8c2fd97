#pragma once

#include <vector>

namespace tarnvm {

class CHLLArg;
class CHLLValue;

// The built-in library "Delegate": set, add, remove, test for, count and
// clear the entries of a delegate. Argument 0 names the delegate, argument 1
// a method (function number and object page). A delegate argument that
// names no delegate page reads as an empty delegate that cannot change; a
// method argument that is not a method value changes nothing and is not
// contained.
CHLLValue* DelegateDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments);

} // namespace tarnvm
