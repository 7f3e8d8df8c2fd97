#pragma once

#include <vector>

namespace tarnvm {
class CHLLArg;
class CHLLValue;
} // namespace tarnvm

// The entry functions of the graphics subsystem's script libraries: (result
// to fill, function number, arguments). An unknown function number gives
// the invalid result.

namespace textsurface {
tarnvm::CHLLValue* TextSurfaceManagerDispatch(tarnvm::CHLLValue* result, unsigned function,
                                              std::vector<tarnvm::CHLLArg>* arguments);
}

namespace ririduri {
tarnvm::CHLLValue* RiriduriSpriteEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                                std::vector<tarnvm::CHLLArg>* arguments);
}

namespace graphics {

// Makes the binder serve "TextSurfaceManager" and "RiriduriSpriteEngine".
// The host calls it once at component creation, before the machine loads
// its script. False when the binder refused a name.
bool RegisterHLLLibraries();

} // namespace graphics
