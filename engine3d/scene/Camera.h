#pragma once

#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Vector.h"

namespace sealengine {

// A camera's rotation as a quaternion, with its position.
struct SCameraOrientation {
    math3d::SFloat4 rotation;
    math3d::S3D position;
};

// A layer camera: a position, turned by yaw about y and then tilted by
// pitch about x (degrees).
class CCamera {
public:
    CCamera() = default;
    CCamera(const math3d::S3D& position, float yaw, float pitch) : position(position), yaw(yaw), pitch(pitch) {}

    // World to view.
    math3d::SMatrix GetViewMatrix() const;
    // View to world: the camera's placement.
    math3d::SMatrix GetWorldMatrix() const;
    SCameraOrientation GetOrientation() const;

    math3d::S3D position;
    float yaw = 0.0f;
    float pitch = 0.0f;
};

} // namespace sealengine
