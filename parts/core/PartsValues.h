#pragma once

#include <cstdint>

namespace partsengine {

// Plain value records of the part model and its blender.

struct SPartsColor {
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;

    bool operator==(const SPartsColor&) const = default;
};

struct SPartsRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const SPartsRect&) const = default;
};

} // namespace partsengine
