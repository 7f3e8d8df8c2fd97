#pragma once

#include "engine3d/core/BONFile.h"
#include "engine3d/core/MotionData.h"
#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sealengine {

class CModelResourceManager;
class CMotionRef;
class CPolyData;

struct SSkeletonBone {
    std::int32_t index = 0;
    std::int32_t parentIndex = -1;
    // With the motion position, the bone's key: the pose a motion gives.
    math3d::SFloat4 rotation{0.0f, 0.0f, 0.0f, 1.0f};
    math3d::S3D motionPosition;
    // Set by other parts of the engine on top of the pose.
    math3d::S3D translation;
    math3d::S3D scale{1.0f, 1.0f, 1.0f};
    math3d::SMatrix worldMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    SBonePhysics physics;
    math3d::S3D force;
    math3d::S3D acceleration;
    math3d::S3D velocity;
    // Moved by a shape in the current step.
    bool pushed = false;
    math3d::S3D previousPosition;

    math3d::S3D GetWorldPosition() const { return {worldMatrix(3, 0), worldMatrix(3, 1), worldMatrix(3, 2)}; }
};

// The pose of one model's bones for one instance or effect view: posed
// from a motion every frame, with swinging bones, collision spheres and an
// angle-limited IK for the bones the model's BON file marks. Its matrix
// list is the palette the model's meshes are drawn with.
class CSkeleton {
public:
    // From the model's bones and its BON file (fetched through the
    // manager; a missing one is no error). False without a model, for a
    // parent outside the bones and for a BON file that does not read.
    bool Build(const CPolyData* data, CModelResourceManager* manager);

    // The pose at frame with one physics step of elapsed milliseconds.
    void ApplyMotion(float frame, const CMotionRef& motion, float elapsedMilliseconds);
    // The matrices of a blend of two motions; bone states and physics are
    // left alone.
    void ApplyMotionBlend(float frameA, const CMotionRef& motionA, const CMotionRef& motionB, float frameB,
                          float rate);
    void UpdateMatrices();
    // Translations to 0, scales to 1; rotations stay, since the bone
    // physics carries them from frame to frame.
    void ResetTransforms();
    // The BON file below the loose-file folder, written whole or not at
    // all; false when it was not written.
    bool SaveBONFile() const;

    // The parts of a step, in the order Step runs them.
    void Step(float seconds, const std::vector<SMotionKey>& keys);
    // Forces, accelerations and velocities of every bone.
    void IntegrateForces(float seconds);
    // Moves a physics bone's target by offset, turning its physics
    // ancestors within their angle limits; reads the world matrices of the
    // last UpdateMatrices.
    void SolveIK(std::int32_t bone, const math3d::S3D& offset);
    // Consecutive sphere shapes that overlap push the first one's bone.
    void PushShapes();
    // How far shape a must move away from shape b so that the two only
    // touch, their centres placed by their bones' world matrices; false
    // when they do not touch.
    bool PushApart(const SSkeletonShape& a, const SSkeletonShape& b, math3d::S3D& push) const;

    std::vector<SSkeletonBone>& GetBones() { return m_bones; }
    const std::vector<SSkeletonBone>& GetBones() const { return m_bones; }
    std::vector<SSkeletonShape>& GetShapes() { return m_shapes; }
    // Removes one shape, the others keeping their order; false for an
    // index outside the list.
    bool EraseCollisionSphere(int index);
    const std::vector<math3d::SMatrix>& GetMatrices() const { return m_matrices; }
    // The bone's matrix of the last pose, or, before the first, of the
    // model's bind pose; false for an index outside the bones.
    bool GetBoneMatrix(int bone, math3d::SMatrix& out) const;
    const std::string& GetBONPath() const { return m_bonPath; }
    bool HasPhysics() const { return m_hasPhysics; }
    bool IsPoseSet() const { return m_poseSet; }

private:
    void Reset();
    void TakeInitialPose(const CMotionRef& motion);
    bool LoadBONFile();
    bool IsPhysicsBone(std::int32_t bone) const;

    std::vector<SSkeletonBone> m_bones;
    // Every bone after all of its ancestors.
    std::vector<std::int32_t> m_hierarchyOrder;
    bool m_hasPhysics = false;
    std::vector<SSkeletonShape> m_shapes;
    std::string m_bonPath;
    bool m_poseSet = false;
    std::vector<math3d::SMatrix> m_matrices;
    // One a bone: where the model draws unchanged.
    std::vector<math3d::SMatrix> m_bindPose;
    CModelResourceManager* m_manager = nullptr;
    // Reused by every pose.
    std::vector<SMotionKey> m_keys;
};

} // namespace sealengine
