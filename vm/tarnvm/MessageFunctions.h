#pragma once

namespace tarnvm {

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

} // namespace tarnvm
