/*
 * Measures a point against a screen triangle through three signed edge areas. Their shares of the
 * whole give the depth and the edge distance directly, and the weights after a correction by w.
 */
#include "tests/support/TriangleCover.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace testsupport {

std::optional<STriangleCover> CoverPixel(const std::array<std::array<double, 4>, 3>& corners, double x, double y)
{
    const auto edge = [&](int a, int b) {
        const auto& p = corners[std::size_t(a)];
        const auto& q = corners[std::size_t(b)];
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
    };
    // Each entry belongs to the edge opposite its corner. For (0,0), (4,0), (0,4) and the point
    // (1,1) they are 8, 4 and 4, with the sum 16, twice the area.
    const double b[3] = {edge(1, 2), edge(2, 0), edge(0, 1)};
    const double area = b[0] + b[1] + b[2];
    if (area == 0)
        return std::nullopt;
    STriangleCover cover;
    cover.inside = std::numeric_limits<double>::max();
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const auto& p = corners[std::size_t((i + 1) % 3)];
        const auto& q = corners[std::size_t((i + 2) % 3)];
        const double length = std::hypot(q[0] - p[0], q[1] - p[1]);
        // Signed so that inside is positive whichever way the corners wind.
        cover.inside = std::min(cover.inside, b[i] / area * std::abs(area) / length);
        cover.depth += b[i] / area * corners[std::size_t(i)][3];
        // Dividing by w and then by the sum makes the weights add up to 1.
        sum += b[i] / area / corners[std::size_t(i)][2];
    }
    for (int i = 0; i < 3; ++i)
        cover.weights[std::size_t(i)] = b[i] / area / corners[std::size_t(i)][2] / sum;
    return cover;
}

} // namespace testsupport
