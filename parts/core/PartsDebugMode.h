#pragma once

// Whether the parts engine runs in debug mode: parts keep their comments
// only then. The engine root takes the flag from the main system when it
// starts and sets it here; until then it is off.
namespace partsengine {

bool IsPartsDebugMode();
void SetPartsDebugMode(bool on);

} // namespace partsengine
