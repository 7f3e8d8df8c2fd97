#pragma once

#include "engine3d/core/vuza/VuzaEngineTable.h"
#include "foundation/math3d/Vector.h"

#include <array>
#include <cstddef>
#include <memory>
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
class CInstance;
class CLayerScene;

// One function of "VuzaEngine": reads its arguments by position and writes
// its result on every path. The number tells the functions that share one
// handler apart.
using VuzaHandler = void (*)(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& arguments, unsigned number);
using VuzaHandlerTable = std::array<VuzaHandler, kVuzaFunctionCount>;

// The library's entry: every number of the table has its handler; numbers
// past it give the invalid result and touch nothing.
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
// The instance the first two arguments name, layer and number; empty for a
// bad layer, a number outside its table or an empty entry.
std::shared_ptr<CInstance> ScriptInstance(const tarnvm::CHLLArgs& arguments);
// The point through the three float references from argument `first` on.
void WritePoint(const tarnvm::CHLLArgs& arguments, std::size_t first, const math3d::S3D& point);
// The point of the three float arguments from `first` on.
math3d::S3D ReadPoint(const tarnvm::CHLLArgs& arguments, std::size_t first);

// The families of the library fill the handlers of their rows.
// 133 to 141, 181, 182, 215, 222 and 235: the camera, the projection, the
// viewport and the mapping between screen and world.
void FillLayerCamera(VuzaHandlerTable& handlers);
// 142 to 180, 185 to 214 and 224 to 226: the render settings.
void FillLayerSettings(VuzaHandlerTable& handlers);
// 183, 184, 223 and 227 to 234: draw mode, loading, suspension, caches,
// the histogram and the instance slots.
void FillLayerControl(VuzaHandlerTable& handlers);
// 0 to 12, 122 and 123: the layer table, making, loading and dropping
// instances, light blocks between layer and instance.
void FillInstanceManagement(VuzaHandlerTable& handlers);
// 13 to 44, 120, 121, 126 and 127: where an instance stands and how it is
// drawn.
void FillInstancePlacement(VuzaHandlerTable& handlers);
// 63, 64 and 104 to 119: what the instance's model holds, and its lines.
void FillInstanceModelQueries(VuzaHandlerTable& handlers);
// 45 to 62, 70, 71, 75, 124 and 125: the instance's motions, their clocks
// and their blend.
void FillInstanceMotion(VuzaHandlerTable& handlers);
// 65 to 69, 72 to 74 and 76 to 103: targets, bones, their swinging
// settings and the bone-collision shapes.
void FillInstanceSkeleton(VuzaHandlerTable& handlers);
// 216 to 221: the layer's floor heights, moves, picks and paths.
void FillLayerGround(VuzaHandlerTable& handlers);
// 130 to 132, 236, 237 and 248 to 252: saving an instance's particle
// effect, its frames and its list of objects.
void FillEffectEditing(VuzaHandlerTable& handlers);
// 238 to 247: an effect object's parameters and key lists by parameter id.
void FillEffectObjectParameters(VuzaHandlerTable& handlers);
// 128, 129 and 253 to 255: bones and collision shapes as lines, the easing
// curve, and definition texts re-applied to cached models and motions.
void FillDebugDrawing(VuzaHandlerTable& handlers);

} // namespace sealengine

// The component list's entry: a new application object in place of any
// old one, reaching the program through the supplier.
bool CreateVuzaEngineApp(IComponentSupplier* supplier);
void DestroyVuzaEngineApp();
