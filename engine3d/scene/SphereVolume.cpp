/*
 * Finds one sphere around a list of spheres and supplies a shared empty one.
 */
#include "engine3d/scene/SphereVolume.h"

#include <algorithm>
#include <cmath>

namespace sealengine {

// Every caller gets the same object, so writing to it would show everywhere.
CSphereVolume* NoSphereVolume()
{
    static CSphereVolume empty;
    return &empty;
}

// Centres on the box around the spheres, then takes the farthest reach from there. Radii 1 at x =
// 0 and 3 at x = 10 span -1 to 13, giving centre 6 and radius 7.
CSphereVolume CSphereVolumeList::GetBoundingSphere() const
{
    if (m_spheres.empty())
        return {};
    constexpr float kLargest = 3.4028235e38f;
    math3d::S3D low{kLargest, kLargest, kLargest};
    math3d::S3D high{-kLargest, -kLargest, -kLargest};
    for (const CSphereVolume& s : m_spheres) {
        low = {std::min(low.x, s.centre.x - s.radius), std::min(low.y, s.centre.y - s.radius),
               std::min(low.z, s.centre.z - s.radius)};
        high = {std::max(high.x, s.centre.x + s.radius), std::max(high.y, s.centre.y + s.radius),
                std::max(high.z, s.centre.z + s.radius)};
    }
    CSphereVolume result({(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f}, 0.0f);
    for (const CSphereVolume& s : m_spheres) {
        const float dx = s.centre.x - result.centre.x;
        const float dy = s.centre.y - result.centre.y;
        const float dz = s.centre.z - result.centre.z;
        result.radius = std::max(result.radius, std::sqrt(dx * dx + dy * dy + dz * dz) + s.radius);
    }
    return result;
}

} // namespace sealengine
