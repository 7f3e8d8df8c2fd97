#pragma once

#include "engine3d/core/vuza/VuzaEngineTable.h"

#include <array>
#include <cstddef>
#include <vector>

class IComponentSupplier;

namespace tarnvm {
class CHLLArg;
class CHLLArgs;
class CHLLValue;
struct SLibraryFunction;
} // namespace tarnvm

namespace sealengine {

class CApp;
class CLayerScene;

// One function of "VuzaEngine": reads its arguments by position and writes
// its result on every path. The number tells the functions that share one
// handler apart.
using VuzaHandler = void (*)(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& arguments, unsigned number);
using VuzaHandlerTable = std::array<VuzaHandler, kVuzaFunctionCount>;

// The library's entry: numbers past the table, and rows not built yet,
// give the invalid result and touch nothing.
tarnvm::CHLLValue* VuzaEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                      std::vector<tarnvm::CHLLArg>* arguments);
bool MatchesVuzaDeclaration(std::size_t number, const tarnvm::SLibraryFunction& declared);
// Makes the binder serve "VuzaEngine". False when the binder refused it.
bool RegisterHLLLibrary();

// The program's one application object, made and dropped by the component
// list; null in between.
CApp* GetApp();
// The scene of the layer the argument names; null for a bad number.
CLayerScene* ScriptLayer(const tarnvm::CHLLArg& layer);

// The families of the library fill the handlers of their rows.
// 133 to 141, 181, 182, 215, 222 and 235: the camera, the projection, the
// viewport and the mapping between screen and world.
void FillLayerCamera(VuzaHandlerTable& handlers);
// 142 to 180, 185 to 214 and 224 to 226: the render settings.
void FillLayerSettings(VuzaHandlerTable& handlers);
// 183, 184, 223 and 227 to 234: draw mode, loading, suspension, caches,
// the histogram and the instance slots.
void FillLayerControl(VuzaHandlerTable& handlers);

} // namespace sealengine

// The component list's entry: a new application object in place of any
// old one, reaching the program through the supplier.
bool CreateVuzaEngineApp(IComponentSupplier* supplier);
void DestroyVuzaEngineApp();
