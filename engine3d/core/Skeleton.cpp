/*
 * Poses a model's bones from motion keys and moves those with physics enabled by a small
 * simulation. Build comes first and fixes the parents-first order that the matrix update needs.
 * ApplyMotion then copies keys into the bones, runs Step for the physics bones and turns the
 * result into world matrices. Step works on the matrices of the previous update, so the rotations
 * it solves show in the ones built right after it. Blending two motions skips the simulation and
 * writes the final matrices directly.
 */
#include "engine3d/core/Skeleton.h"

#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/MotionRef.h"
#include "engine3d/core/ParentLinks.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/TriangleMath.h"
#include "foundation/common/PathString.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/math3d/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace sealengine {

namespace {

using math3d::S3D;

constexpr float kGravity = -9.8f;
constexpr int kIKIterations = 5;
constexpr float kIKReached = 0.00001f;

S3D Add(const S3D& a, const S3D& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

S3D Scale(const S3D& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

float Length(const S3D& v)
{
    return std::sqrt(Dot(v, v));
}

S3D Normalized(const S3D& v)
{
    S3D out;
    math3d::Normalize(out, v);
    return out;
}

// Row 3 of the matrix, divided by its w unless that is 0 or 1.
S3D PositionOf(const math3d::SMatrix& m)
{
    S3D p{m(3, 0), m(3, 1), m(3, 2)};
    const float w = m(3, 3);
    if (w != 0.0f && w != 1.0f)
        p = Scale(p, 1.0f / w);
    return p;
}

// The Hamilton product r x d, r on the left.
math3d::SFloat4 QuaternionProduct(const math3d::SFloat4& r, const math3d::SFloat4& d)
{
    return {r.w * d.x + r.x * d.w + r.y * d.z - r.z * d.y, r.w * d.y - r.x * d.z + r.y * d.w + r.z * d.x,
            r.w * d.z + r.x * d.y - r.y * d.x + r.z * d.w, r.w * d.w - r.x * d.x - r.y * d.y - r.z * d.z};
}

float Clamp(float angle, float minimum, float maximum)
{
    if (angle < minimum)
        return minimum;
    if (angle > maximum)
        return maximum;
    return angle;
}

} // namespace

void CSkeleton::Reset()
{
    m_poseSet = false;
    m_bonPath.clear();
    m_shapes.clear();
    m_hasPhysics = false;
    m_hierarchyOrder.clear();
    m_bones.clear();
    m_matrices.clear();
    m_bindPose.clear();
}

// False means null data, a parent index out of range or a bone file that ReadBONFile rejects, and
// the skeleton is then left empty. A model without bones succeeds with an empty m_bonPath, so
// SaveBONFile refuses it.
bool CSkeleton::Build(const CPolyData* data, CModelResourceManager* manager)
{
    Reset();
    m_manager = manager;
    if (!data)
        return false;
    const std::vector<SPolyBone>& polyBones = data->GetBones();
    if (polyBones.empty())
        return true;
    std::vector<std::int32_t> parents;
    parents.reserve(polyBones.size());
    for (const SPolyBone& bone : polyBones) {
        if (bone.parentIndex < -1 || bone.parentIndex >= static_cast<std::int32_t>(polyBones.size()))
            return false;
        parents.push_back(bone.parentIndex);
    }
    // A model may name bones as each other's ancestors; those count as
    // roots, so that every walk up a chain ends.
    BreakParentCycles(parents);
    m_bones.resize(polyBones.size());
    m_bindPose.resize(polyBones.size());
    for (std::size_t i = 0; i < m_bones.size(); ++i) {
        m_bones[i].index = static_cast<std::int32_t>(i);
        m_bones[i].parentIndex = parents[i];
        m_bones[i].previousPosition = m_bones[i].GetWorldPosition();
        // Inverting the inverse bind matrix gives the matrix that GetBoneMatrix returns until a
        // pose has been computed.
        math3d::MatrixInverse(m_bindPose[i], InverseBindMatrix(polyBones[i]));
    }
    // Taken after the cycles are broken, since with a cycle no order could put every parent first.
    m_hierarchyOrder = ParentsFirstOrder(parents);
    m_bonPath = ChangeExtension(data->GetPath(), formats::kBonExtension);
    if (!LoadBONFile()) {
        Reset();
        return false;
    }
    // Has to follow LoadBONFile, which fills the physics entries; while this is false, Step skips
    // the simulation.
    m_hasPhysics = std::any_of(m_bones.begin(), m_bones.end(),
                               [](const SSkeletonBone& bone) { return bone.physics.enabled; });
    return true;
}

// No manager, a missing file or an empty one counts as success and leaves the default physics in
// place; failure is kept for a file that ReadBONFile rejects.
bool CSkeleton::LoadBONFile()
{
    if (!m_manager)
        return true;
    CResourceFileData file;
    if (!m_manager->LoadFile(m_bonPath, file) || !file.HasData() || file.GetSize() <= 0)
        return true;
    std::vector<SBonePhysics> physics;
    if (!ReadBONFile(file.GetData(), file.GetSize(), m_bones.size(), physics, m_shapes))
        return false;
    for (std::size_t i = 0; i < m_bones.size(); ++i)
        m_bones[i].physics = physics[i];
    return true;
}

bool CSkeleton::SaveBONFile() const
{
    // The path comes from a model name: it must stay inside the folder.
    if (!m_manager || m_bonPath.empty() || !IsPathInsideFolder(m_bonPath))
        return false;
    SBONFile file;
    file.bones.reserve(m_bones.size());
    for (const SSkeletonBone& bone : m_bones)
        file.bones.push_back(bone.physics);
    file.shapes = m_shapes;
    const std::vector<std::uint8_t> image = WriteBONFile(file);
    const std::string path = m_manager->GetFolder() + m_bonPath;
    // A model read from the archive has no folder among the loose files
    // until its first bone file is written.
    CreateDirectoryTree(GetDirectoryName(path));
    return WriteWholeFile(path, image.data(), static_cast<int>(image.size()));
}

bool CSkeleton::GetBoneMatrix(int bone, math3d::SMatrix& out) const
{
    if (bone < 0 || static_cast<std::size_t>(bone) >= m_bones.size())
        return false;
    const auto index = static_cast<std::size_t>(bone);
    // m_matrices is empty between Build and the first update or blend, so a bone asked for in that
    // time gets its bind pose.
    out = index < m_matrices.size() ? m_matrices[index] : m_bindPose[index];
    return true;
}

void CSkeleton::UpdateMatrices()
{
    m_matrices.resize(m_bones.size());
    // In this order a parent's worldMatrix is already the new one when its children multiply by
    // it.
    for (const std::int32_t index : m_hierarchyOrder) {
        SSkeletonBone& bone = m_bones[static_cast<std::size_t>(index)];
        // scaling x key x translation, without the two full products: the
        // scale multiplies the key's first three rows, the translation adds
        // to its fourth (the key's last column is (0, 0, 0, 1)).
        math3d::SMatrix& world = bone.worldMatrix;
        world = SMotionKey{bone.rotation, bone.motionPosition}.ToMatrix();
        const float scale[3] = {bone.scale.x, bone.scale.y, bone.scale.z};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                world(row, column) *= scale[row];
        // The key's position is not scaled: with scale 2, key position x = 3 and translation x =
        // 1, world(3, 0) becomes 4, not 7.
        world(3, 0) += bone.translation.x;
        world(3, 1) += bone.translation.y;
        world(3, 2) += bone.translation.z;
        if (bone.parentIndex >= 0)
            math3d::MatrixMultiply(world, world, m_bones[static_cast<std::size_t>(bone.parentIndex)].worldMatrix);
        m_matrices[static_cast<std::size_t>(index)] = world;
    }
}

void CSkeleton::ResetTransforms()
{
    for (SSkeletonBone& bone : m_bones) {
        bone.translation = {};
        bone.scale = {1.0f, 1.0f, 1.0f};
    }
}

// Takes effect once after a Reset. Step copies no keys into physics bones, so frame 0 is where
// those get their starting rotation and position. A motion with another bone count is ignored and
// leaves m_poseSet false for a later try.
void CSkeleton::TakeInitialPose(const CMotionRef& motion)
{
    if (m_poseSet || !motion.IsLoaded())
        return;
    motion.GetPose(0.0f, m_keys);
    if (m_keys.size() != m_bones.size())
        return;
    for (std::size_t i = 0; i < m_bones.size(); ++i) {
        m_bones[i].rotation = m_keys[i].rotation;
        m_bones[i].motionPosition = m_keys[i].position;
    }
    m_poseSet = true;
}

// An unloaded motion skips the step, yet the matrices are rebuilt, so changed translations and
// scales still take effect. An elapsed time of 20 reaches Step as 0.02 seconds.
void CSkeleton::ApplyMotion(float frame, const CMotionRef& motion, float elapsedMilliseconds)
{
    TakeInitialPose(motion);
    if (motion.IsLoaded()) {
        motion.GetPose(frame, m_keys);
        Step(elapsedMilliseconds * 0.001f, m_keys);
    }
    UpdateMatrices();
}

// With either motion missing, the previous matrices stay. The bones' own worldMatrix is not
// updated here, so a later Step still starts from the last UpdateMatrices.
void CSkeleton::ApplyMotionBlend(float frameA, const CMotionRef& motionA, const CMotionRef& motionB, float frameB,
                                 float rate)
{
    TakeInitialPose(motionA);
    const CMotionData* a = motionA.Get();
    const CMotionData* b = motionB.Get();
    if (a && b)
        a->GetBlendedBoneMatrices(frameA, *b, frameB, rate, m_matrices);
}

// False for -1 as well, which ends SolveIK's walk up the chain at a root.
bool CSkeleton::IsPhysicsBone(std::int32_t bone) const
{
    return bone >= 0 && static_cast<std::size_t>(bone) < m_bones.size() &&
           m_bones[static_cast<std::size_t>(bone)].physics.enabled;
}

void CSkeleton::Step(float seconds, const std::vector<SMotionKey>& keys)
{
    if (keys.size() == m_bones.size()) {
        for (std::size_t i = 0; i < m_bones.size(); ++i) {
            if (!m_bones[i].physics.enabled) {
                m_bones[i].rotation = keys[i].rotation;
                m_bones[i].motionPosition = keys[i].position;
            }
        }
    }
    // Without time no velocity can be measured: dividing by it would make
    // every later pose NaN.
    if (!m_hasPhysics || !(seconds > 0.0f) || !std::isfinite(seconds))
        return;
    // The order matters: forces change the velocities, the velocities give the offsets to solve,
    // and the pushes set the flags that the velocity loop reads.
    IntegrateForces(seconds);
    for (std::size_t i = 0; i < m_bones.size(); ++i) {
        if (m_bones[i].physics.enabled)
            SolveIK(static_cast<std::int32_t>(i), Scale(m_bones[i].velocity, seconds));
    }
    PushShapes();
    for (SSkeletonBone& bone : m_bones) {
        if (!bone.physics.enabled)
            continue;
        // 0.1 units covered in 0.02 seconds give a velocity of 5, and a pushFactor of 0.5 leaves a
        // pushed bone 2.5. previousPosition may be replaced only after this, or the distance would
        // be 0.
        bone.velocity = Scale(Subtract(bone.GetWorldPosition(), bone.previousPosition), 1.0f / seconds);
        if (bone.pushed)
            bone.velocity = Scale(bone.velocity, bone.physics.pushFactor);
    }
    for (SSkeletonBone& bone : m_bones)
        bone.previousPosition = bone.GetWorldPosition();
}

void CSkeleton::IntegrateForces(float seconds)
{
    for (SSkeletonBone& bone : m_bones) {
        const float mass = bone.physics.mass;
        bone.force = {};
        bone.force.y += mass * kGravity;
        bone.force = Subtract(bone.force, Scale(bone.velocity, bone.physics.damping));
        // Mass 2 falling at -1 with damping 0.5 feels -19.6 + 0.5 = -19.1, an acceleration of
        // -9.55, and after 0.02 seconds falls at -1.191. A mass of 0 gets no acceleration, which
        // avoids the division and keeps its velocity.
        bone.acceleration = mass == 0.0f ? S3D() : Scale(bone.force, 1.0f / mass);
        bone.velocity = Add(bone.velocity, Scale(bone.acceleration, seconds));
    }
}

// The push points from b's centre to a's and is as long as the overlap; shapes that exactly touch
// return true with a zero push.
bool CSkeleton::PushApart(const SSkeletonShape& a, const SSkeletonShape& b, S3D& push) const
{
    const auto centreOf = [this](const SSkeletonShape& shape) {
        S3D centre = shape.pointA;
        if (shape.boneIndex >= 0 && static_cast<std::size_t>(shape.boneIndex) < m_bones.size())
            math3d::TransformCoord(centre, shape.pointA,
                                   m_bones[static_cast<std::size_t>(shape.boneIndex)].worldMatrix);
        return centre;
    };
    const S3D d = Subtract(centreOf(a), centreOf(b));
    const float length = Length(d);
    const float reach = a.radius + b.radius;
    if (length > reach)
        return false;
    // Radii 2 and 3 with centres 4 apart overlap by 1, so d is scaled by 1 / 4 to length 1.
    // Coincident centres would divide by 0; d is zero there, and so is the push.
    push = length == 0.0f ? Scale(d, reach - length) : Scale(d, (reach - length) / length);
    return true;
}

bool CSkeleton::EraseCollisionSphere(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_shapes.size())
        return false;
    // Later shapes move down by one, which changes the pairs PushShapes tests: taking B out of A,
    // B, C makes A and C neighbours.
    m_shapes.erase(m_shapes.begin() + index);
    return true;
}

void CSkeleton::PushShapes()
{
    for (SSkeletonBone& bone : m_bones)
        bone.pushed = false;
    const auto markPushed = [this](std::int32_t bone) {
        if (bone >= 0 && static_cast<std::size_t>(bone) < m_bones.size())
            m_bones[static_cast<std::size_t>(bone)].pushed = true;
    };
    // Only neighbours in the list meet, and only spheres.
    for (std::size_t i = 0; i + 1 < m_shapes.size(); ++i) {
        const SSkeletonShape& first = m_shapes[i];
        const SSkeletonShape& second = m_shapes[i + 1];
        S3D push;
        if (first.kind != 0 || second.kind != 0 || !PushApart(first, second, push))
            continue;
        // Both bones are marked, so Step applies pushFactor to either one with physics, while the
        // solve is asked for the first shape's bone alone.
        markPushed(first.boneIndex);
        markPushed(second.boneIndex);
        SolveIK(first.boneIndex, push);
    }
}

// Turns the bone's physics-enabled ancestors to bring it towards its previous position plus
// offset. The bone's own rotation stays as it is, and if its parent has no physics nothing
// changes.
void CSkeleton::SolveIK(std::int32_t bone, const S3D& offset)
{
    if (!IsPhysicsBone(bone))
        return;
    const SSkeletonBone& end = m_bones[static_cast<std::size_t>(bone)];
    const S3D target = Add(end.previousPosition, offset);
    // The world matrices stay those of the last update, so the rotations
    // of one solve compound over its iterations.
    const S3D reached = end.GetWorldPosition();
    if (Length(Subtract(reached, target)) <= kIKReached)
        return;
    for (int iteration = 0; iteration < kIKIterations; ++iteration) {
        for (std::int32_t j = end.parentIndex; IsPhysicsBone(j); j = m_bones[static_cast<std::size_t>(j)].parentIndex) {
            SSkeletonBone& joint = m_bones[static_cast<std::size_t>(j)];
            const S3D jointPosition = PositionOf(joint.worldMatrix);
            math3d::SMatrix inverse;
            math3d::MatrixInverse(inverse, joint.worldMatrix);
            S3D e;
            S3D t;
            math3d::TransformCoord(e, Normalized(Subtract(reached, jointPosition)), inverse);
            math3d::TransformCoord(t, Normalized(Subtract(target, jointPosition)), inverse);
            e = Normalized(e);
            t = Normalized(t);
            // For unit vectors at 90 degrees k is 1.414, so w = k / 2 = 0.707 and the axis part is
            // 1 / k = 0.707, a quarter turn. Opposite directions give k = 0 and no axis, and a dot
            // product rounded below -1 gives NaN; both skip the joint.
            const float k = std::sqrt(2.0f * Dot(e, t) + 2.0f);
            if (k == 0.0f || !std::isfinite(k))
                continue;
            const S3D axis = Cross(e, t);
            const math3d::SFloat4 turn{axis.x / k, axis.y / k, axis.z / k, k / 2.0f};
            S3D angles;
            math3d::QuaternionToEulerDegrees(angles, QuaternionProduct(joint.rotation, turn));
            const SBonePhysics& limits = joint.physics;
            // The limits apply to each Euler angle in degrees: x = 50 with a maximum of 30 is
            // stored as 30. Clamping inside the loop means the next iteration compounds on a
            // rotation already limited.
            angles = {Clamp(angles.x, limits.minAngles.x, limits.maxAngles.x),
                      Clamp(angles.y, limits.minAngles.y, limits.maxAngles.y),
                      Clamp(angles.z, limits.minAngles.z, limits.maxAngles.z)};
            math3d::EulerDegreesToQuaternion(joint.rotation, angles);
        }
    }
}

} // namespace sealengine
