#pragma once

#include "engine3d/core/MotionKeys.h"
#include "foundation/math3d/Vector.h"

#include <cstdint>

// The key records of effect objects. Float keys and colour keys are the
// motion keys' records (a colour key is a four-float key: r, g, b, a).
namespace sealengine {

enum EInterpolationType : std::int32_t { kInterpolateNone = 0, kInterpolateLinear = 1, kInterpolateSpherical = 2 };

using SColorKey = SVectorKey;

inline bool operator==(const SFloatKey& a, const SFloatKey& b)
{
    return a.frame == b.frame && a.interpolation == b.interpolation && a.value == b.value;
}

inline bool operator==(const SVectorKey& a, const SVectorKey& b)
{
    return a.frame == b.frame && a.interpolation == b.interpolation && a.value.x == b.value.x &&
           a.value.y == b.value.y && a.value.z == b.value.z && a.value.w == b.value.w;
}

struct SPositionKey {
    std::int32_t frame = 0;
    std::int32_t interpolation = kInterpolateLinear;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // A particle born here starts this far off the point, turned about Y
    // by the angle in degrees.
    float revolutionRadius = 0.0f;
    float revolutionAngle = 0.0f;

    bool operator==(const SPositionKey&) const = default;
};

struct SRotationKey {
    std::int32_t frame = 0;
    std::int32_t interpolation = kInterpolateLinear;
    // Euler angles in degrees.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const SRotationKey&) const = default;
};

// A position key's evaluated value.
struct SEffectPosition {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float revolutionRadius = 0.0f;
    float revolutionAngle = 0.0f;
};

} // namespace sealengine
