#pragma once

#include <vector>

namespace tarnvm {

class CHLLArg;
class CHLLValue;

// The built-in library "Math": trigonometry in degrees, rounding, powers and
// logarithms, both program-wide random generators, and min, max and clamp.
CHLLValue* MathDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments);

} // namespace tarnvm
