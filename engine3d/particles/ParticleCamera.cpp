/*
 * Turns one particle object's keys at the instance's current frame into a camera position and
 * rotation. The keyed position is carried through the instance's scale, rotation and position,
 * while the keyed rotation, or a look-at towards another object, is multiplied with a matrix built
 * from the instance's angles.
 */
#include "engine3d/particles/EffectKeyEvaluation.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/scene/Camera.h"
#include "engine3d/scene/Instance.h"
#include "foundation/math3d/Quaternion.h"

namespace sealengine {

namespace {

constexpr std::int32_t kAttitudeTarget = 4;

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

    // Only the x scale counts, for all three axes: a keyed (1, 2, 3) with scale.x 2 gives (2, 4,
    // 6) before it is rotated.
    const float k = instance.scale.x;
    math3d::S3D offset;
    math3d::TransformCoord(offset, {at.x * k, at.y * k, at.z * k}, instance.GetRotation());
    const math3d::S3D origin = instance.GetPosition();

    math3d::SMatrix turn;
    math3d::QuaternionToMatrix(turn, object.GetRotationAt(f));
    // The keyed rotation stays in force when no view in topLevel matches the target index.
    if (object.attitudeType == kAttitudeTarget && m_targetObjectIndex >= 0 && m_targetObjectIndex != m_objectIndex) {
        for (const auto& view : topLevel) {
            if (view->GetObjectIndex() == m_targetObjectIndex && view->GetObject()) {
                turn = EffectLookAt(at, view->GetObject()->GetPositionAt(f));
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
