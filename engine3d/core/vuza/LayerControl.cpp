/*
 * Answers the script calls that govern a layer as a whole: its draw mode, loading, suspension,
 * resource caches, histogram and instance slots. Most handlers resolve argument 0 to a scene with
 * ScriptLayer and ask that scene. Setting the draw mode and purging the caches go through the
 * application object instead.
 */
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/vuza/App.h"
#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <array>

namespace sealengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;

// One counter for each value a byte can take, 0 to 255. RenderHistogram is given no size, so the
// local array and the script's array both rely on this one.
constexpr int kHistogramSize = 256;

// Hands over the layer number unresolved, so the application decides what a bad one answers.
void SetLayerDrawMode(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    result.SetBool(GetApp()->SetDrawMode(a[0].GetInt(), a[1].GetInt()));
}

void GetLayerDrawMode(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    result.SetInt(scene ? scene->GetDrawMode() : -1);
}

// The operations on a layer that answer with a bool, false for a bad
// layer.
void LayerQuery(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (!scene) {
        result.SetBool(false);
        return;
    }
    // The default case is 232, which resumes the layer.
    switch (number) {
    case 223: result.SetBool(scene->IsLoading()); return;
    case 228: result.SetBool(scene->IsThreadLoading()); return;
    case 230: result.SetBool(scene->Suspend()); return;
    case 231: result.SetBool(scene->IsSuspended()); return;
    default: result.SetBool(scene->Resume()); return;
    }
}

void SetLayerThreadLoading(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    const bool on = a[1].GetBool();
    // Asking for the state already set leaves the scene alone and still answers true.
    if (scene && scene->IsThreadLoading() != on)
        scene->SetThreadLoading(on);
    result.SetBool(scene != nullptr);
}

void PurgeLayerResources(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (scene) {
        // The layer only validates the call. The caches belong to the application's manager, so
        // the purge is not limited to this layer. Without a manager nothing is purged, yet the
        // answer is true.
        if (CModelResourceManager* resources = GetApp()->GetResourceManager())
            resources->PurgeCaches();
    }
    result.SetBool(scene != nullptr);
}

// Counts the colour bytes of one frame of the layer into 256 fresh
// counters. Without a renderer there is no frame: they stay 0.
void GetLayerHistogram(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    tarnvm::IVMArray* counters = scene ? a[1].GetArrayPage() : nullptr;
    // Elements need not lie side by side: the counts go in one by one.
    if (!counters || !counters->Alloc(kHistogramSize) || !counters->GetIntPtr(0)) {
        result.SetBool(false);
        return;
    }
    std::array<int, kHistogramSize> counts{};
    // The counts are copied even when rendering fails, so the script then finds the array resized
    // and the answer false.
    const bool rendered = scene->RenderHistogram(counts.data());
    for (int i = 0; i < kHistogramSize; ++i)
        counters->SetInt(i, counts[static_cast<std::size_t>(i)]);
    result.SetBool(rendered);
}

void GetLayerInstanceSlotCount(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    result.SetInt(scene ? scene->GetInstanceSlotCount() : 0);
}

} // namespace

// A number added to the LayerQuery group needs its own case there, or it will resume the layer.
void FillLayerControl(VuzaHandlerTable& handlers)
{
    handlers[183] = SetLayerDrawMode;
    handlers[184] = GetLayerDrawMode;
    for (const unsigned number : {223u, 228u, 230u, 231u, 232u})
        handlers[number] = LayerQuery;
    handlers[227] = SetLayerThreadLoading;
    handlers[229] = PurgeLayerResources;
    handlers[233] = GetLayerHistogram;
    handlers[234] = GetLayerInstanceSlotCount;
}

} // namespace sealengine
