#pragma once

#include <vector>

namespace tarnvm {

class CHLLArg;
class CHLLValue;

// The built-in library "system": the script's frame pump, the end and the
// reload of the game, debug mode, sleeping, the log, message boxes, a web
// page, the save folder, the game name, the clock and the call stack's
// function names. It works on the current machine.
CHLLValue* SystemDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments);

} // namespace tarnvm
