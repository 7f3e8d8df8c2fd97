#pragma once

#include <string>

namespace tarnvm {

class CHLLArg;
class CJaffaVM;

// Registry IDs of the script functions every program defines for the
// message system.
namespace messagefunction {
inline constexpr int Message = 0;
inline constexpr int GetMessageSpeedRate = 1;
inline constexpr int GetReadMessageTextColor = 2;
} // namespace messagefunction

// Empties the machine's script function registry and registers the three
// message functions in ID order. False at the first one the program lacks or
// declares otherwise (the registry reports which).
bool RegisterMessageFunctions(CJaffaVM& vm);

// Runs the script's "message" with the message's number, the number of
// messages and its text; the result is the function's (nothing).
CHLLArg& CallMessageFunction(CJaffaVM& vm, CHLLArg& result, int number, int count, const std::string& text);

// For the message window, on the current machine (the invalid result
// without one). The speed rate is the float the script returns.
CHLLArg& GetMessageSpeedRate(CHLLArg& result);
// The script fills three ref ints, which are copied back into the native
// ints afterwards; a null pointer is passed as an invalid value and its int
// is left alone.
CHLLArg& GetReadMessageTextColor(CHLLArg& result, int* c0, int* c1, int* c2);

} // namespace tarnvm
