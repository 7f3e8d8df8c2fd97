/*
 * Evaluates one effect object at a frame t and works out the range of frames it covers. The value
 * getters first ask whether their key list is enabled; a disabled list yields ones for sizes,
 * alpha and multiply colours, the identity for rotation and a default value for position and add
 * colours. GetMoveDirectionAt samples GetPositionAt, so it follows the same rule.
 */
#include "engine3d/particles/ParticleEffectObject.h"

#include "engine3d/particles/EffectKeyEvaluation.h"

#include <cmath>

namespace sealengine {

namespace {

// Frames add in wrapping 32-bit arithmetic: a life near the int limits
// gives a strange range, never undefined behaviour.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

void CParticleEffectObject::GetFrameRange(std::int32_t& first, std::int32_t& last) const
{
    first = positionKeys.empty() ? 0 : positionKeys.front().frame;
    const std::int32_t lastKey = GetLastPositionKeyFrame();
    // Half the range is added as the longest deviation: a life of 30 with range 10 gives 35.
    const std::int32_t lifeSpan = WrappingAdd(life.value, life.range / 2);
    if (count <= 0)
        last = lastKey > first ? lastKey : first;
    else if (count == 1) {
        // A single particle is counted from the first key, several from the last. With keys from
        // 10 to 40 and a life span of 35, one particle ends at 45 and several at 75.
        const std::int32_t end = WrappingAdd(first, lifeSpan);
        last = lastKey > end ? lastKey : end;
    } else
        last = WrappingAdd(lastKey, lifeSpan);
}

std::int32_t CParticleEffectObject::GetLastPositionKeyFrame() const
{
    return positionKeys.empty() ? 0 : positionKeys.back().frame;
}

SEffectPosition CParticleEffectObject::GetPositionAt(float t) const
{
    return IsListEnabled(kListPosition) ? EvaluatePositionKeys(positionKeys, t, moveType) : SEffectPosition{};
}

math3d::S3D CParticleEffectObject::GetMoveDirectionAt(float t) const
{
    // The direction is the difference across 0.2 frames centred on t, so at 5 it compares 4.9 with
    // 5.1.
    const SEffectPosition a = GetPositionAt(t - 0.1f);
    const SEffectPosition b = GetPositionAt(t + 0.1f);
    math3d::S3D d{b.x - a.x, b.y - a.y, b.z - a.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Without movement the zero vector is returned undivided, so callers can't rely on unit
    // length.
    if (length == 0.0f)
        return d;
    return {d.x / length, d.y / length, d.z / length};
}

float CParticleEffectObject::GetSizeAt(float t) const
{
    return IsListEnabled(kListSize) ? GetFloatKeyValue(sizeKeys, t) : 1.0f;
}

float CParticleEffectObject::GetSizeXAt(float t) const
{
    return IsListEnabled(kListSizeX) ? GetFloatKeyValue(sizeXKeys, t) : 1.0f;
}

float CParticleEffectObject::GetSizeYAt(float t) const
{
    return IsListEnabled(kListSizeY) ? GetFloatKeyValue(sizeYKeys, t) : 1.0f;
}

float CParticleEffectObject::GetSizeZAt(float t) const
{
    return IsListEnabled(kListSizeZ) ? GetFloatKeyValue(sizeZKeys, t) : 1.0f;
}

math3d::SFloat4 CParticleEffectObject::GetRotationAt(float t) const
{
    if (!IsListEnabled(kListRotation))
        return {0.0f, 0.0f, 0.0f, 1.0f};
    // moveType steers the rotation keys as well as the position keys.
    return EvaluateRotationKeys(rotationKeys, t, moveType);
}

float CParticleEffectObject::GetAlphaAt(float t) const
{
    return IsListEnabled(kListAlpha) ? GetFloatKeyValue(alphaKeys, t) : 1.0f;
}

math3d::SFloat4 CParticleEffectObject::GetMultiplyColourAt(float t) const
{
    if (!IsListEnabled(kListMultiplyColour))
        return {1.0f, 1.0f, 1.0f, 1.0f};
    return GetVectorKeyOrOne(multiplyColourKeys, t);
}

math3d::SFloat4 CParticleEffectObject::GetAddColourAt(float t) const
{
    return IsListEnabled(kListAddColour) ? GetVectorKeyOrZero(addColourKeys, t) : math3d::SFloat4{};
}

math3d::SFloat4 CParticleEffectObject::GetParticleMultiplyColourAt(float t) const
{
    // CParticleColourList::Multiply repeats this switch and this neutral colour, so both must
    // change together.
    if (!IsListEnabled(kListParticleMultiplyColour))
        return {1.0f, 1.0f, 1.0f, 1.0f};
    return GetVectorKeyOrOne(particleMultiplyColourKeys, t);
}

math3d::SFloat4 CParticleEffectObject::GetParticleAddColourAt(float t) const
{
    if (!IsListEnabled(kListParticleAddColour))
        return {};
    return GetVectorKeyOrZero(particleAddColourKeys, t);
}

} // namespace sealengine
