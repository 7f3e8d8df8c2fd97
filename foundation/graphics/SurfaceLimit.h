#pragma once

#include <cstdint>

namespace graphics {

// No picture is made wider or taller than this: no texture is larger, and a
// size read from damaged data or asked for by a script must not have the
// engine allocate gigabytes for it.
inline constexpr int kMaxSurfaceSide = 16384;

// Whether a picture of the size stays within the limit. Sizes below 1 make
// no picture at all and pass; what they mean is the caller's business.
constexpr bool IsWithinSurfaceLimit(std::int64_t width, std::int64_t height)
{
    return width <= kMaxSurfaceSide && height <= kMaxSurfaceSide;
}

} // namespace graphics
