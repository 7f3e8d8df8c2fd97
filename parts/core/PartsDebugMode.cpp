#include "parts/core/PartsDebugMode.h"

namespace partsengine {

namespace {
// Written by the engine root on the main thread, where every part lives.
bool g_debugMode = false;
} // namespace

bool IsPartsDebugMode()
{
    return g_debugMode;
}

void SetPartsDebugMode(bool on)
{
    g_debugMode = on;
}

} // namespace partsengine
