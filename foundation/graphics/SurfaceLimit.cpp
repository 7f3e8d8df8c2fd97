#include "foundation/graphics/SurfaceLimit.h"

#include "foundation/debuglog/DebugLog.h"

#include <string>

namespace graphics {

bool AcceptSurfaceSize(std::int64_t width, std::int64_t height)
{
    if (IsWithinSurfaceLimit(width, height))
        return true;
    WriteDebugLogLine("graphics: a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                      " is refused: one picture is at most " + std::to_string(kMaxSurfaceSide) +
                      " pixels a side and " + std::to_string(kMaxSurfaceArea) + " pixels in all");
    return false;
}

} // namespace graphics
