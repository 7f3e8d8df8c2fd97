#include "graphics/GraphicsLibraries.h"

#include "vm/hllbinder/HLLBinder.h"

namespace graphics {

bool RegisterHLLLibraries()
{
    return hllbinder::RegisterHLLLibrary("TextSurfaceManager", textsurface::TextSurfaceManagerDispatch);
}

} // namespace graphics
