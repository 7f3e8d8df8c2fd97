#pragma once

namespace tarnvm {

class CJaffaVM;

// The machine of the running game, through which the native libraries reach
// it: the owner of the page table that the machine published when it was
// made (one machine exists at a time). Null when there is none.
CJaffaVM* GetCurrentVM();

} // namespace tarnvm
