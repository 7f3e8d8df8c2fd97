#pragma once

#include <vector>

namespace tarnvm {
class CHLLArg;
class CHLLValue;
} // namespace tarnvm

// The entry function of the "CGManager" script library: (result to fill,
// function number, arguments). An unknown number gives the invalid result.
namespace cgmanager {
tarnvm::CHLLValue* CGManagerDispatch(tarnvm::CHLLValue* result, unsigned function,
                                     std::vector<tarnvm::CHLLArg>* arguments);
}

namespace images {

// Makes the binder serve "CGManager". The host calls it once at component
// creation, before the machine loads its script.
bool RegisterHLLLibraries();

} // namespace images
