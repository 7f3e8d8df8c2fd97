#pragma once

#include <vector>

namespace tarnvm {

class CHLLArg;
class CHLLValue;

// The built-in libraries "Int" and "Float": the text form of an int or
// float variable, which scripts reach as a method of their values.
CHLLValue* IntDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments);
CHLLValue* FloatDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments);

} // namespace tarnvm
