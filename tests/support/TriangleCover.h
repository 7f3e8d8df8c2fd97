#pragma once

#include <array>
#include <optional>

namespace testsupport {

// Where a pixel centre lies in a screen triangle: the corners' perspective-
// correct weights, and the pixel's distance to the nearest edge (positive
// inside, in pixels).
struct STriangleCover {
    std::array<double, 3> weights{};
    double depth = 0;
    double inside = 0;
};
// Screen corners (x, y) with their clip w and depth; nothing for a
// triangle of no area.
std::optional<STriangleCover> CoverPixel(const std::array<std::array<double, 4>, 3>& corners, double x, double y);

} // namespace testsupport
