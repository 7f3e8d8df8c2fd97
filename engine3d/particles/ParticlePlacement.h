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

inline math3d::S3D CParticle::Displacement(float frame, float progress) const
{
    const CParticleEffectObject& object = *m_object;
    const float t = (frame - m_birth.birthFrame) * placement::kMillisecondsPerFrame * 0.001f;
    const float v = m_birth.speed;
    const float a = m_birth.acceleration;
    // A braking particle stops where its speed reaches 0.
    const float moving = a < 0.0f ? std::min(t, -v / a) : t;
    float h = v * moving + a * (moving * moving) * 0.5f;
    const float d = m_birth.moveDistance;
    if (d != 0.0f) {
        const float c = m_birth.moveCurve;
        if (!m_owner->GetCurves().straightMove)
            h += EvaluateBezierCurve(object.moveCurveControls, progress) * d;
        else if (c > 1.0f)
            h += std::pow(progress, c) * d;
        else if (c < -1.0f)
            h += (1.0f - std::pow(1.0f - progress, -c)) * d;
        else
            h += progress * d;
    }
    const math3d::S3D& direction = m_birth.startDirection;
    math3d::S3D out{direction.x * h, direction.y * h, direction.z * h};
    if (object.freeFall) {
        const float m = object.mass;
        const float k = object.airResistance;
        if (m != 0.0f && k != 0.0f)
            out.y -= (t - (1.0f - std::exp(-(k / m) * t)) * (m / k)) * (m * placement::kGravity / k);
        else
            out.y -= t * t * placement::kHalfGravity;
    }
    return out;
}

inline math3d::S3D CParticle::LocalPosition(float frame, float progress, const math3d::S3D& emitter,
                                            const math3d::SFloat4& rotation, const math3d::S3D& basePoint) const
{
    using placement::Add;
    using placement::Turn;
    const math3d::S3D d = Displacement(frame, progress);
    const math3d::S3D& p = m_birth.spawnPoint;
    const math3d::S3D& o = m_birth.spawnOffset;
    switch (m_object->emitterLinkType) {
    case placement::kLinkBirthPlace:
        return Add(Add(p, basePoint), d);
    case placement::kLinkPosition:
        return Add(Add(o, emitter), d);
    case placement::kLinkTurnAtBirth:
        return Add(Turn(Add(d, o), rotation), placement::Subtract(p, o));
    case placement::kLinkPositionAndTurn:
        return Add(Turn(Add(d, o), rotation), emitter);
    default:
        return {};
    }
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
