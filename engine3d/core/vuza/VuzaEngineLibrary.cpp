/*
 * Connects script calls to the engine's one application object. A call arrives at
 * VuzaEngineDispatch as a function number, which picks a handler from a table filled on first use;
 * handlers reach layers and instances through the Script helpers. The application is created and
 * destroyed separately from registration, so a call can arrive when there is none, and its result
 * is then marked invalid.
 */
#include "engine3d/core/vuza/VuzaEngineLibrary.h"

#include "engine3d/core/vuza/App.h"
#include "engine3d/scene/Instance.h"
#include "parts/script/PartsEngineLibrary.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <memory>

namespace sealengine {

namespace {

std::unique_ptr<CApp>& Global()
{
    // Made on first use, so it does not depend on the start-up order of other static objects.
    static std::unique_ptr<CApp> app;
    return app;
}

const VuzaHandlerTable& Handlers()
{
    static const VuzaHandlerTable table = [] {
        // Starts with every entry cleared; the Fill functions then enter their handlers. This runs
        // once, at the first dispatched call.
        VuzaHandlerTable handlers{};
        FillLayerCamera(handlers);
        FillLayerSettings(handlers);
        FillLayerControl(handlers);
        FillInstanceManagement(handlers);
        FillInstancePlacement(handlers);
        FillInstanceModelQueries(handlers);
        FillInstanceMotion(handlers);
        FillInstanceSkeleton(handlers);
        FillLayerGround(handlers);
        FillEffectEditing(handlers);
        FillEffectObjectParameters(handlers);
        FillDebugDrawing(handlers);
        return handlers;
    }();
    return table;
}

} // namespace

CApp* GetApp()
{
    // Borrowed, and null before creation and after destruction; do not keep it across either.
    return Global().get();
}

CLayerScene* ScriptLayer(const tarnvm::CHLLArg& layer)
{
    CApp* app = GetApp();
    return app ? app->GetScene(layer.GetInt()) : nullptr;
}

std::shared_ptr<CInstance> ScriptInstance(const tarnvm::CHLLArgs& arguments)
{
    CApp* app = GetApp();
    // The shared pointer keeps the instance alive while the handler works on it.
    return app ? app->GetInstance(arguments[0].GetInt(), arguments[1].GetInt()) : std::shared_ptr<CInstance>();
}

void WritePoint(const tarnvm::CHLLArgs& arguments, std::size_t first, const math3d::S3D& point)
{
    // Takes three arguments in a row: a first of 2 writes to 2, 3 and 4. ReadPoint uses the same
    // layout.
    partsengine::script::WriteFloat(arguments[first], point.x);
    partsengine::script::WriteFloat(arguments[first + 1], point.y);
    partsengine::script::WriteFloat(arguments[first + 2], point.z);
}

math3d::S3D ReadPoint(const tarnvm::CHLLArgs& arguments, std::size_t first)
{
    return {arguments[first].GetFloat(), arguments[first + 1].GetFloat(), arguments[first + 2].GetFloat()};
}

tarnvm::CHLLValue* VuzaEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                      std::vector<tarnvm::CHLLArg>* arguments)
{
    // Valid numbers run from 0 to the count less one; testing here keeps the table lookup in
    // range.
    if (function >= static_cast<unsigned>(kVuzaFunctionCount) || !GetApp()) {
        result->SetInvalid();
        return result;
    }
    Handlers()[function](*result, tarnvm::CHLLArgs(arguments), function);
    return result;
}

bool MatchesVuzaDeclaration(std::size_t number, const tarnvm::SLibraryFunction& declared)
{
    // The range test must come first, because the number indexes the row table.
    return number < static_cast<std::size_t>(kVuzaFunctionCount) &&
           partsengine::MatchesLibraryRow(kVuzaFunctions[number], declared);
}

bool RegisterHLLLibrary()
{
    return hllbinder::RegisterHLLLibrary("VuzaEngine", VuzaEngineDispatch, MatchesVuzaDeclaration);
}

} // namespace sealengine

bool CreateVuzaEngineApp(IComponentSupplier* supplier)
{
    // The old application is gone before the new one is constructed; assigning alone would have
    // both alive for a moment.
    sealengine::Global().reset();
    sealengine::Global() = std::make_unique<sealengine::CApp>(supplier);
    return true;
}

void DestroyVuzaEngineApp()
{
    // Does nothing when there is no application.
    sealengine::Global().reset();
}
