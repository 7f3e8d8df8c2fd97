/*
 * Places a particle from the values its emitter view shares for an update pass. Update only
 * latches the emitter matrix and drives child views; the world position and flight direction are
 * worked out when first read, and a pass stamp keeps later reads from repeating it.
 */
#include "engine3d/particles/Particle.h"

#include "engine3d/particles/ParticlePlacement.h"
#include "engine3d/scene/Instance.h"

namespace sealengine {

float CParticle::GetFrame(float frame, CInstance& instance) const
{
    if (!m_object || m_object->frameReference != kFrameOfTarget || instance.GetMotionClock().mode == 0)
        return frame;
    const std::shared_ptr<CInstance> target = instance.GetTargetInstance(m_object->frameReferenceTarget);
    // A target that is missing or blending into its next motion holds the particle at frame 0.
    if (!target || target->blendWithNextMotion)
        return 0.0f;
    return target->GetMotionClock().frame;
}

math3d::S3D CParticle::GetDisplacement(float frame, float progress) const
{
    return Displacement(frame, progress);
}

math3d::S3D CParticle::GetLocalPosition(float frame, const math3d::S3D& emitter, const math3d::SFloat4& rotation,
                                        const math3d::S3D& basePoint) const
{
    return LocalPosition(frame, GetProgress(frame), emitter, rotation, basePoint);
}

void CParticle::Update(const SParticleUpdateFrame& shared)
{
    if (!m_object)
        return;
    const float f = shared.frame;
    // Taken once, in the first pass at or after birth: born at 10 with passes at 9 and 12, the
    // particle keeps the matrix of 12, and Place uses it from then on.
    if (m_object->detachAfterSpawn && !m_latched && f >= m_birth.birthFrame) {
        m_latchedMatrix = shared.emitterMatrix;
        m_latched = true;
    }
    if (m_children.empty())
        return;
    const math3d::S3D local = LocalPosition(f, GetProgress(f), shared.emitter, shared.rotation, shared.basePoint);
    // Children count frames from this particle's birth: born at 10, at frame 25 they run at 15.
    const float age = f - m_birth.birthFrame;
    for (const auto& child : m_children)
        child->Update(age, *shared.instance, *shared.effect, local);
}

void CParticle::Place() const
{
    Place(GetProgress(m_owner->GetUpdateFrame().frame));
}

void CParticle::PlaceFlight() const
{
    const SParticleUpdateFrame& shared = m_owner->GetUpdateFrame();
    const math3d::S3D nextLocal =
        GetLocalPosition(shared.frame + 1.0f, shared.nextEmitter, shared.nextRotation, shared.basePoint);
    math3d::S3D nextWorld;
    math3d::TransformCoord(nextWorld, nextLocal, shared.instanceWorld);
    // Needs m_worldPosition already set for this pass, as Place does before calling here.
    math3d::Normalize(m_flightDirection, placement::Subtract(nextWorld, m_worldPosition));
}

const math3d::S3D& CParticle::GetWorldPosition() const
{
    if (m_owner && m_placedPass != m_owner->GetUpdateFrame().pass)
        Place();
    return m_worldPosition;
}

void CParticle::SetWorldPosition(const math3d::S3D& position)
{
    // Places the particle first, so the pass is stamped and a later read does not overwrite the
    // new position. The next update pass replaces it.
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
    // Pass 0 means never shown, so it must not match a view that has not built yet.
    return m_owner && m_shown && m_shown->pass != 0 && m_shown->pass == m_owner->GetBuildPass();
}

} // namespace sealengine
