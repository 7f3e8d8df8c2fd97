/*
 * Holds one engine pointer without counting references; setting null withdraws the engine.
 */
#include "foundation/graphics/LayerPluginEngine.h"

namespace {

ILayerPluginEngine* g_engine = nullptr;

} // namespace

ILayerPluginEngine* GetLayerPluginEngine() { return g_engine; }

void SetLayerPluginEngine(ILayerPluginEngine* engine) { g_engine = engine; }
