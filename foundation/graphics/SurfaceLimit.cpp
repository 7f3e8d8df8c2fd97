#include "foundation/graphics/SurfaceLimit.h"

#include "foundation/debuglog/DebugLog.h"

#include <string>

namespace graphics {

namespace {

std::string Sized(std::string_view what, std::int64_t width, std::int64_t height)
{
    return "graphics: a " + std::string(what) + " of " + std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

bool AcceptSurfaceSize(std::int64_t width, std::int64_t height, std::string_view what)
{
    if (IsWithinSurfaceLimit(width, height))
        return true;
    WriteDebugLogLine(Sized(what, width, height) + " is refused: one picture is at most " +
                      std::to_string(kMaxSurfaceSide) + " pixels a side and " + std::to_string(kMaxSurfaceArea) +
                      " pixels in all");
    return false;
}

bool AcceptPicturesArea(std::string_view what, std::int64_t width, std::int64_t height, std::int64_t pixels)
{
    if (IsPicturesAreaWithinLimit(pixels))
        return true;
    WriteDebugLogLine(Sized(what, width, height) + " is refused: " +
                      (pixels < 0 ? "one of its pictures would pass one picture's limits"
                                  : "its pictures would hold " + std::to_string(pixels) +
                                        " pixels, more than one picture's " + std::to_string(kMaxSurfaceArea)));
    return false;
}

} // namespace graphics
