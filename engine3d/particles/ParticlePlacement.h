#pragma once

// Where a particle is at a frame: the displacement of its flight and its
// place in the emitter's space and the world. Inline, so that the build
// pass's billboard loop places its particles without calls; included only
// by the particle sources that place.
#include "engine3d/core/MotionKeys.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/particles/ParticleLanes.h"
#include "foundation/math3d/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace sealengine {

namespace placement {

// Motion runs at 30 ms a frame.
inline constexpr float kMillisecondsPerFrame = 30.0f;
inline constexpr float kGravity = 9.80665f;
inline constexpr float kHalfGravity = 4.903325f;

enum ELink : std::int32_t { kLinkBirthPlace, kLinkPosition, kLinkTurnAtBirth, kLinkPositionAndTurn };

inline math3d::S3D Add(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline math3d::S3D Subtract(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline math3d::S3D Turn(const math3d::S3D& v, const math3d::SFloat4& rotation)
{
    math3d::SMatrix turn;
    math3d::QuaternionToMatrix(turn, rotation);
    math3d::S3D out;
    math3d::TransformCoord(out, v, turn);
    return out;
}

} // namespace placement

namespace placement {

// The displacement at frame (progress along the life) of a particle born at
// birthFrame with these values of its birth, its object's free fall and
// move curve; straightMove: whether that curve is a straight line.
inline math3d::S3D Displace(const CParticleEffectObject& object, bool straightMove, float birthFrame, float speed,
                            float acceleration, float moveDistance, float moveCurve, const math3d::S3D& direction,
                            float frame, float progress)
{
    const float t = (frame - birthFrame) * kMillisecondsPerFrame * 0.001f;
    const float v = speed;
    const float a = acceleration;
    // A braking particle stops where its speed reaches 0.
    const float moving = a < 0.0f ? std::min(t, -v / a) : t;
    float h = v * moving + a * (moving * moving) * 0.5f;
    const float d = moveDistance;
    if (d != 0.0f) {
        const float c = moveCurve;
        if (!straightMove)
            h += EvaluateBezierCurve(object.moveCurveControls, progress) * d;
        else if (c > 1.0f)
            h += std::pow(progress, c) * d;
        else if (c < -1.0f)
            h += (1.0f - std::pow(1.0f - progress, -c)) * d;
        else
            h += progress * d;
    }
    math3d::S3D out{direction.x * h, direction.y * h, direction.z * h};
    if (object.freeFall) {
        const float m = object.mass;
        const float k = object.airResistance;
        if (m != 0.0f && k != 0.0f)
            out.y -= (t - (1.0f - std::exp(-(k / m) * t)) * (m / k)) * (m * kGravity / k);
        else
            out.y -= t * t * kHalfGravity;
    }
    return out;
}

// The place in the emitter's space of a particle displaced by d, spawned at
// spawnPoint (offset from its emitter by spawnOffset), by the link type.
inline math3d::S3D Locate(std::int32_t link, const math3d::S3D& d, const math3d::S3D& spawnPoint,
                          const math3d::S3D& spawnOffset, const math3d::S3D& emitter, const math3d::SFloat4& rotation,
                          const math3d::S3D& basePoint)
{
    const math3d::S3D& p = spawnPoint;
    const math3d::S3D& o = spawnOffset;
    switch (link) {
    case kLinkBirthPlace:
        return Add(Add(p, basePoint), d);
    case kLinkPosition:
        return Add(Add(o, emitter), d);
    case kLinkTurnAtBirth:
        return Add(Turn(Add(d, o), rotation), Subtract(p, o));
    case kLinkPositionAndTurn:
        return Add(Turn(Add(d, o), rotation), emitter);
    default:
        return {};
    }
}

} // namespace placement

inline math3d::S3D CParticle::Displacement(float frame, float progress) const
{
    const SParticleBirth& b = m_birth;
    return placement::Displace(*m_object, m_owner->GetCurves().straightMove, b.birthFrame, b.speed, b.acceleration,
                               b.moveDistance, b.moveCurve, b.startDirection, frame, progress);
}

inline math3d::S3D CParticle::LocalPosition(float frame, float progress, const math3d::S3D& emitter,
                                            const math3d::SFloat4& rotation, const math3d::S3D& basePoint) const
{
    return placement::Locate(m_object->emitterLinkType, Displacement(frame, progress), m_birth.spawnPoint,
                             m_birth.spawnOffset, emitter, rotation, basePoint);
}

inline void CParticle::Place(float progress) const
{
    const SParticleUpdateFrame& shared = m_owner->GetUpdateFrame();
    m_placedPass = shared.pass;
    if (!m_object)
        return;
    const float f = shared.frame;
    const math3d::S3D local = LocalPosition(f, progress, shared.emitter, shared.rotation, shared.basePoint);
    m_worldPosition = lanes::DivideByW(
        lanes::Transform(local.x, local.y, local.z, m_latched ? m_latchedMatrix : shared.emitterMatrix));
    if (shared.flight)
        PlaceFlight();
}

} // namespace sealengine
