/*
 * Registers two script library names with their dispatch functions in order, stopping at the first
 * name refused.
 */
#include "graphics/GraphicsLibraries.h"

#include "vm/hllbinder/HLLBinder.h"

namespace graphics {

bool RegisterHLLLibraries()
{
    return hllbinder::RegisterHLLLibrary("TextSurfaceManager", textsurface::TextSurfaceManagerDispatch) &&
           hllbinder::RegisterHLLLibrary("RiriduriSpriteEngine", ririduri::RiriduriSpriteEngineDispatch);
}

} // namespace graphics
