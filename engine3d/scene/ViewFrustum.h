#pragma once

#include "engine3d/scene/Camera.h"

#include <cstdint>

namespace sealengine {

// A layer's projection: its matrix and the values it was made from.
struct SProjectionRecord {
    SProjectionRecord() { math3d::MatrixIdentity(matrix); }

    math3d::SMatrix matrix;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float fieldOfView = 0.0f; // degrees, across the width
    float derived[4] = {};
};

// The camera's view as six planes (a, b, c, d) with normals pointing in:
// left, right, top, bottom, near, far. All zero until built, which lets
// every point in.
struct SViewFrustum {
    void Build(const CCamera& camera, const SProjectionRecord& projection);
    // Points on a plane are inside.
    bool Contains(const math3d::S3D& p) const;

    math3d::SFloat4 planes[6];
};

} // namespace sealengine
