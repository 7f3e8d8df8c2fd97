#pragma once

namespace tarnvm {

class CJaffaVM;

// The machine of the running game, through which the native libraries
// reach it. The main system sets it when it makes a machine and clears it
// before the machine goes; it holds one reference of its own. Main thread
// only.
CJaffaVM* GetCurrentVM();
void SetCurrentVM(CJaffaVM* vm);

} // namespace tarnvm
