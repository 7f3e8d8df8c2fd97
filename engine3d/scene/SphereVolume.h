#pragma once

#include "foundation/math3d/Vector.h"

#include <vector>

namespace sealengine {

// Where a draw instance is: what the shadow map is fitted to and what a
// particle effect's spheres merge into.
class CSphereVolume {
public:
    CSphereVolume() = default;
    CSphereVolume(const math3d::S3D& centre, float radius) : centre(centre), radius(radius) {}
    virtual ~CSphereVolume() = default;
    CSphereVolume(const CSphereVolume&) = default;
    CSphereVolume& operator=(const CSphereVolume&) = default;

    math3d::S3D centre;
    float radius = 0.0f;
};

// The one empty volume of draw instances that take no part in the sphere
// tests (lines, the caster's ball).
CSphereVolume* NoSphereVolume();

class CSphereVolumeList {
public:
    virtual ~CSphereVolumeList() = default;

    // A copy, so adding an element of this very list is safe.
    void Add(CSphereVolume sphere) { m_spheres.push_back(std::move(sphere)); }
    void Clear() { m_spheres.clear(); }
    const std::vector<CSphereVolume>& Spheres() const { return m_spheres; }

    // Centred on the middle of the spheres' box, wide enough for every
    // sphere; all zero for an empty list.
    CSphereVolume GetBoundingSphere() const;

private:
    std::vector<CSphereVolume> m_spheres;
};

} // namespace sealengine
