#pragma once

#include <vector>

namespace tarnvm {

class CHLLArg;
class CHLLValue;

// The built-in library "Math": trigonometry in degrees, rounding, powers and
// logarithms, both program-wide random generators, and min, max and clamp.
CHLLValue* MathDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments);

// The functions of "Math" that take one float and give one, by function
// number; null for the others. MathDispatch computes these through it, and
// the machine calls them in place for a declaration of one float argument.
using MathFloatFunction = float (*)(float);
MathFloatFunction GetMathFloatFunction(unsigned function);

} // namespace tarnvm
