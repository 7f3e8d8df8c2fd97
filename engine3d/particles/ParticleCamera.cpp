#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/scene/Camera.h"
#include "engine3d/scene/Instance.h"
#include "foundation/math3d/Quaternion.h"

namespace sealengine {

namespace {

constexpr std::int32_t kAttitudeTarget = 4;

math3d::S3D Cross(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Rows X, Y' and D: the camera's own axes, its Z towards the target.
math3d::SMatrix LookAt(const SEffectPosition& from, const SEffectPosition& to)
{
    math3d::S3D d;
    math3d::Normalize(d, {to.x - from.x, to.y - from.y, to.z - from.z});
    math3d::S3D x;
    math3d::Normalize(x, Cross({0.0f, 1.0f, 0.0f}, d));
    math3d::SMatrix out;
    math3d::MatrixFromAxes(out, x, Cross(d, x), d);
    return out;
}

} // namespace

bool CParticle::BuildCamera(CInstance& instance, const EmitterViewList& topLevel, SCameraOrientation& camera) const
{
    if (!m_object)
        return false;
    const CParticleEffectObject& object = *m_object;
    const float f = GetFrame(instance.GetMotionClock().frame, instance);
    const SEffectPosition at = object.GetPositionAt(f);

    const math3d::S3D& angles = instance.GetAngles();
    math3d::SMatrix base, step;
    math3d::MatrixRotationY(base, -angles.x);
    math3d::MatrixRotationX(step, -angles.y);
    math3d::MatrixMultiply(base, base, step);
    math3d::MatrixRotationZ(step, -angles.z);
    math3d::MatrixMultiply(base, base, step);

    const float k = instance.scale.x;
    math3d::S3D offset;
    math3d::TransformCoord(offset, {at.x * k, at.y * k, at.z * k}, instance.GetRotation());
    const math3d::S3D origin = instance.GetPosition();

    math3d::SMatrix turn;
    math3d::QuaternionToMatrix(turn, object.GetRotationAt(f));
    if (object.attitudeType == kAttitudeTarget && m_targetObjectIndex >= 0 && m_targetObjectIndex != m_objectIndex) {
        for (const auto& view : topLevel) {
            if (view->GetObjectIndex() == m_targetObjectIndex && view->GetObject()) {
                turn = LookAt(at, view->GetObject()->GetPositionAt(f));
                break;
            }
        }
    }
    math3d::MatrixMultiply(turn, base, turn);
    math3d::MatrixToQuaternion(camera.rotation, turn);
    camera.position = {origin.x + offset.x, origin.y + offset.y, origin.z + offset.z};
    return true;
}

} // namespace sealengine
