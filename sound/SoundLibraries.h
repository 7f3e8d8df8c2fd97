#pragma once

#include <vector>

namespace tarnvm {
class CHLLArg;
class CHLLValue;
} // namespace tarnvm

namespace zure {

// The entry function of "ZureSoundEngine": (result to fill, function
// number, arguments). An unknown function number gives the invalid result.
tarnvm::CHLLValue* ZureSoundEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                           std::vector<tarnvm::CHLLArg>* arguments);

// Makes the binder serve "ZureSoundEngine"; at component creation, before
// the machine loads its script.
bool RegisterHLLLibraries();

} // namespace zure
