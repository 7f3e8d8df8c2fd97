#include "engine3d/particles/Particle.h"

#include "engine3d/core/MotionKeys.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/particles/ParticleLanes.h"
#include "engine3d/scene/Instance.h"
#include "foundation/math3d/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace sealengine {

namespace {

// Motion runs at 30 ms a frame.
constexpr float kMillisecondsPerFrame = 30.0f;
constexpr float kGravity = 9.80665f;
constexpr float kHalfGravity = 4.903325f;

enum ELink : std::int32_t { kLinkBirthPlace, kLinkPosition, kLinkTurnAtBirth, kLinkPositionAndTurn };

math3d::S3D Add(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

math3d::S3D Subtract(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

math3d::S3D Turn(const math3d::S3D& v, const math3d::SFloat4& rotation)
{
    math3d::SMatrix turn;
    math3d::QuaternionToMatrix(turn, rotation);
    math3d::S3D out;
    math3d::TransformCoord(out, v, turn);
    return out;
}

} // namespace

float CParticle::GetFrame(float frame, CInstance& instance) const
{
    if (!m_object || m_object->frameReference != kFrameOfTarget || instance.GetMotionClock().mode == 0)
        return frame;
    const std::shared_ptr<CInstance> target = instance.GetTargetInstance(m_object->frameReferenceTarget);
    if (!target || target->blendWithNextMotion)
        return 0.0f;
    return target->GetMotionClock().frame;
}

math3d::S3D CParticle::GetDisplacement(float frame, float progress) const
{
    const CParticleEffectObject& object = *m_object;
    const float t = (frame - m_birth.birthFrame) * kMillisecondsPerFrame * 0.001f;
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
            out.y -= (t - (1.0f - std::exp(-(k / m) * t)) * (m / k)) * (m * kGravity / k);
        else
            out.y -= t * t * kHalfGravity;
    }
    return out;
}

math3d::S3D CParticle::GetLocalPosition(float frame, const math3d::S3D& emitter, const math3d::SFloat4& rotation,
                                        const math3d::S3D& basePoint) const
{
    return LocalPosition(frame, GetProgress(frame), emitter, rotation, basePoint);
}

math3d::S3D CParticle::LocalPosition(float frame, float progress, const math3d::S3D& emitter,
                                     const math3d::SFloat4& rotation, const math3d::S3D& basePoint) const
{
    const math3d::S3D d = GetDisplacement(frame, progress);
    const math3d::S3D& p = m_birth.spawnPoint;
    const math3d::S3D& o = m_birth.spawnOffset;
    switch (m_object->emitterLinkType) {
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

void CParticle::Update(const SParticleUpdateFrame& shared)
{
    if (!m_object)
        return;
    const float f = shared.frame;
    if (m_object->detachAfterSpawn && !m_latched && f >= m_birth.birthFrame) {
        m_latchedMatrix = shared.emitterMatrix;
        m_latched = true;
    }
    if (m_children.empty())
        return;
    const math3d::S3D local = LocalPosition(f, GetProgress(f), shared.emitter, shared.rotation, shared.basePoint);
    const float age = f - m_birth.birthFrame;
    for (const auto& child : m_children)
        child->Update(age, *shared.instance, *shared.effect, local);
}

void CParticle::Place() const
{
    Place(GetProgress(m_owner->GetUpdateFrame().frame));
}

void CParticle::Place(float progress) const
{
    const SParticleUpdateFrame& shared = m_owner->GetUpdateFrame();
    m_placedPass = shared.pass;
    if (!m_object)
        return;
    const float f = shared.frame;
    const math3d::S3D local = LocalPosition(f, progress, shared.emitter, shared.rotation, shared.basePoint);
    m_worldPosition =
        lanes::DivideByW(lanes::Transform(local.x, local.y, local.z, m_latched ? m_latchedMatrix : shared.emitterMatrix));
    if (shared.flight) {
        const math3d::S3D nextLocal =
            GetLocalPosition(f + 1.0f, shared.nextEmitter, shared.nextRotation, shared.basePoint);
        math3d::S3D nextWorld;
        math3d::TransformCoord(nextWorld, nextLocal, shared.instanceWorld);
        math3d::Normalize(m_flightDirection, Subtract(nextWorld, m_worldPosition));
    }
}

const math3d::S3D& CParticle::GetWorldPosition() const
{
    if (m_owner && m_placedPass != m_owner->GetUpdateFrame().pass)
        Place();
    return m_worldPosition;
}

void CParticle::SetWorldPosition(const math3d::S3D& position)
{
    GetWorldPosition();
    m_worldPosition = position;
}

const math3d::S3D& CParticle::GetFlightDirection() const
{
    GetWorldPosition();
    return m_flightDirection;
}

float CParticle::GetCurrentProgress() const
{
    if (!m_owner || m_owner->GetUpdateFrame().pass == 0)
        return 0.0f;
    return GetProgress(m_owner->GetUpdateFrame().frame);
}

bool CParticle::IsVisible() const
{
    return m_owner && m_shownPass != 0 && m_shownPass == m_owner->GetBuildPass();
}

} // namespace sealengine
