#pragma once

#include "engine3d/particles/EffectKeys.h"
#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Vector.h"

#include <cstdint>
#include <vector>

// The paths of an effect object's emitter over frames. Move type 0 joins
// the keys piece by piece in straight lines, 1 by Bezier segments; any
// other type gives the zero position and the identity rotation.
namespace sealengine {

enum EMoveType : std::int32_t { kMoveStraight = 0, kMoveBezier = 1 };

// The quaternion of Euler angles in degrees: RotationY x RotationX x
// RotationZ of row-vector matrices.
math3d::SFloat4 RotationKeyToQuaternion(float x, float y, float z);

SEffectPosition EvaluatePositionKeys(const std::vector<SPositionKey>& keys, float t, std::int32_t moveType);
math3d::SFloat4 EvaluateRotationKeys(const std::vector<SRotationKey>& keys, float t, std::int32_t moveType);

// The turn of a camera at from looking at to: rows X, Y' and D, its Z
// towards the target, its X level.
math3d::SMatrix EffectLookAt(const SEffectPosition& from, const SEffectPosition& to);

} // namespace sealengine
