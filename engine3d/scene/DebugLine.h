#pragma once

#include "foundation/math3d/Vector.h"

#include <cstdint>

namespace sealengine {

// One coloured line of the debug views; colours are 0xAARRGGBB.
struct SDebugLine {
    math3d::S3D start;
    std::uint32_t startColour = 0;
    math3d::S3D end;
    std::uint32_t endColour = 0;
};

static_assert(sizeof(SDebugLine) == 32);

} // namespace sealengine
