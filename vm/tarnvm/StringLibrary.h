#pragma once

#include <vector>

namespace tarnvm {

class CHLLArg;
class CHLLValue;

// The built-in library "String": the methods of script strings (numbers,
// length, editing, searching, replacing, padding, case, trimming, splitting
// and regular expressions). Argument 0 is the string the method runs on;
// when it names no string page, every function gives what it gives for an
// empty text and changes nothing.
CHLLValue* StringDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments);

} // namespace tarnvm
