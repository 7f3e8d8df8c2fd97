/*
 * Holds the state of one placed object and turns it into what drawing, picking and collision need:
 * world and bone matrices, poses and debug outlines. Advance resets the skeleton, moves both
 * motion clocks and applies the current pose; bone queries then combine that pose with the world
 * matrix. Loader jobs may run meanwhile, so clocks and model placement are read under m_stateLock,
 * the position has a lock of its own, and the skeleton is left alone while kPolyResource is
 * loading.
 */
#include "engine3d/scene/Instance.h"

#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/PolyMesh.h"
#include "engine3d/core/TriangleMath.h"
#include "engine3d/scene/InstanceTable.h"
#include "engine3d/scene/InstanceTexts.h"
#include "foundation/math3d/Quaternion.h"

#include <cmath>

namespace sealengine {

namespace {

constexpr std::uint32_t kShapeAColour = 0x40FFFF;
constexpr std::uint32_t kShapeBColour = 0xFFFF40;
constexpr std::uint32_t kShapeColour = 0xFF40FF;
constexpr int kCircleSegments = 20;
// A twentieth of a full turn in radians: 20 * 0.31415927 is about 2 pi, so point 20 meets point 0
// and the circle closes.
constexpr float kCircleStep = 0.31415927f;
const std::int32_t kDefaultSwitches[3] = {1, 1, 0};

math3d::S3D Offset(const math3d::S3D& p, float x, float y, float z)
{
    return {p.x + x, p.y + y, p.z + z};
}

} // namespace

CInstance::CInstance(CModelResourceManager* resources, CInstanceTable* table, bool threadLoading,
                     C2DDetection* detection, thread::CWorkerThreadManager* worker)
    : m_threadLoading(threadLoading), m_resources(resources), m_table(table), m_detection(detection),
      m_worker(worker)
{
    math3d::MatrixIdentity(m_rotation);
    math3d::MatrixIdentity(m_baseMatrix);
}

CInstance::~CInstance()
{
    Clear();
}

bool CInstance::IsLoading() const
{
    for (const std::atomic<bool>& loading : m_loading) {
        if (loading.load(std::memory_order_acquire))
            return true;
    }
    return false;
}

bool CInstance::SetPosition(const math3d::S3D& position)
{
    // The ground's cells are found from the position: a coordinate that is
    // no number would make no cell.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return false;
    {
        // Held just for the compare and the store, and released before AddInstance is handed this
        // instance, whose GetPosition takes the same lock.
        thread::CCriticalLock lock(m_position.GetSection());
        math3d::S3D& held = m_position.Get();
        // An unchanged position succeeds without registering with the detection again.
        if (held.x == position.x && held.y == position.y && held.z == position.z)
            return true;
        held = position;
    }
    // The polygon data cannot be examined while its job runs; the position is already stored, so
    // the call still succeeds.
    if (IsLoading(kPolyResource) || !m_detection)
        return true;
    const common::CCountedRef<CPolyData> data = GetPolyData();
    // A failed registration is only reported: the new position stands and the result is still
    // true.
    if (data && data->HasCollisionMesh() && !m_detection->AddInstance(*this))
        ReportError(texts::kPositionCollisionFailed);
    return true;
}

math3d::S3D CInstance::GetPosition()
{
    thread::CCriticalLock lock(m_position.GetSection());
    return m_position.Get();
}

bool CInstance::SetCorner(int index, const math3d::S3D& point)
{
    // Checked against the current size, not against 4, because corners is a public vector that can
    // be resized.
    if (index < 0 || static_cast<std::size_t>(index) >= corners.size())
        return false;
    corners[static_cast<std::size_t>(index)] = point;
    return true;
}

bool CInstance::SetUV(int index, float u, float v)
{
    if (index < 0 || static_cast<std::size_t>(index) >= uvs.size())
        return false;
    uvs[static_cast<std::size_t>(index)] = {u, v};
    return true;
}

void CInstance::SetAngles(const math3d::S3D& degrees)
{
    m_angles = degrees;
    // The Y turn first, then X, then Z.
    math3d::SMatrix y, x, z;
    // The components are not named after their axes: degrees.x turns about Y and degrees.y about
    // X, so {90, 0, 0} is a quarter turn about Y.
    math3d::MatrixRotationY(y, degrees.x);
    math3d::MatrixRotationX(x, degrees.y);
    math3d::MatrixRotationZ(z, degrees.z);
    math3d::MatrixMultiply(m_rotation, y, x);
    // The output is also an input here, as in GetWorldMatrix, so MatrixMultiply has to tolerate
    // that aliasing.
    math3d::MatrixMultiply(m_rotation, m_rotation, z);
}

std::int32_t CInstance::GetSwitch(int index) const
{
    // With switches cut to {0}, index 0 gives the stored 0, index 1 the default 1, index 2 the
    // default 0, and index 3 or a negative one gives 0.
    if (index >= 0 && static_cast<std::size_t>(index) < switches.size())
        return switches[static_cast<std::size_t>(index)];
    return index >= 0 && index < 3 ? kDefaultSwitches[index] : 0;
}

// Slot 0 is the current motion's clock and slot 1 the next one's. Returning a copy gives the
// caller one consistent state after the lock is gone.
SMotionClock CInstance::GetMotionClock() const
{
    thread::CCriticalLock lock(m_stateLock);
    return m_clocks[0];
}

SMotionClock CInstance::GetNextMotionClock() const
{
    thread::CCriticalLock lock(m_stateLock);
    return m_clocks[1];
}

void CInstance::SetMotionClock(const SMotionClock& clock)
{
    thread::CCriticalLock lock(m_stateLock);
    m_clocks[0] = clock;
}

void CInstance::SetNextMotionClock(const SMotionClock& clock)
{
    thread::CCriticalLock lock(m_stateLock);
    m_clocks[1] = clock;
}

float CInstance::GetBoundingMargin() const
{
    thread::CCriticalLock lock(m_stateLock);
    return m_boundingMargin;
}

void CInstance::SetBoundingMargin(float margin)
{
    thread::CCriticalLock lock(m_stateLock);
    m_boundingMargin = margin;
}

math3d::SMatrix CInstance::GetBaseMatrix() const
{
    thread::CCriticalLock lock(m_stateLock);
    return m_baseMatrix;
}

const CLightParamList* CInstance::GetLightParams() const
{
    thread::CCriticalLock lock(m_stateLock);
    return m_lightParams.get();
}

// The copied shared_ptr keeps the effect alive for the caller even if m_effect is replaced once
// the lock is released.
std::shared_ptr<CParticleEffect> CInstance::GetParticleEffect() const
{
    thread::CCriticalLock lock(m_stateLock);
    return m_effect;
}

void CInstance::SetPlayMode(std::int32_t mode)
{
    thread::CCriticalLock lock(m_stateLock);
    // While the effect loads, play-once and loop are only remembered. Any other mode is set at
    // once and drops a remembered one, so it cannot be overridden by an earlier request.
    if (IsLoading(kEffectResource) && (mode == SMotionClock::kPlayOnce || mode == SMotionClock::kLoop)) {
        m_pendingPlayMode = mode;
        return;
    }
    m_clocks[0].mode = mode;
    m_pendingPlayMode = 0;
}

void CInstance::SwapMotions()
{
    // A pending load would land in the slot it was started for after the
    // slots changed places.
    FinishLoad(kMotionResource);
    FinishLoad(kNextMotionResource);
    // Taken only after both waits: jobs store motions under this lock, so waiting for one while
    // holding it might never end.
    thread::CCriticalLock lock(m_stateLock);
    std::swap(m_clocks[0], m_clocks[1]);
    std::swap(m_motions[0], m_motions[1]);
}

// Scaling comes before rotation so that it acts along the object's own axes, and translation comes
// last so that it is neither scaled nor turned. Without rotation, scale 2 and position (5, 0, 0)
// take a point at (1, 0, 0) after the base matrix to (7, 0, 0).
math3d::SMatrix CInstance::GetWorldMatrix()
{
    math3d::SMatrix world = GetBaseMatrix();
    math3d::SMatrix step;
    math3d::MatrixScaling(step, scale);
    math3d::MatrixMultiply(world, world, step);
    math3d::MatrixMultiply(world, world, m_rotation);
    math3d::MatrixTranslation(step, GetPosition());
    math3d::MatrixMultiply(world, world, step);
    return world;
}

bool CInstance::FindBoneWorldMatrix(int bone, math3d::SMatrix& out)
{
    // The loading flag is tested first, so the skeleton is not read while a job builds it.
    if (IsLoading(kPolyResource) || !m_polyData.IsSet() || !m_skeleton.GetBoneMatrix(bone, out))
        return false;
    math3d::MatrixMultiply(out, out, GetWorldMatrix());
    return true;
}

math3d::SMatrix CInstance::GetBoneWorldMatrix(int bone)
{
    math3d::SMatrix out;
    if (!FindBoneWorldMatrix(bone, out))
        math3d::MatrixIdentity(out);
    return out;
}

math3d::S3D CInstance::TransformByBone(const math3d::S3D& point, int bone)
{
    math3d::SMatrix world;
    if (!FindBoneWorldMatrix(bone, world))
        return point;
    math3d::S3D out;
    math3d::TransformCoord(out, point, world);
    return out;
}

int CInstance::GetBoneCount() const
{
    const CPolyData* data = m_polyData.Get();
    // Reports zero bones while the model loads; the data is not dereferenced until the flag has
    // been tested.
    return data && !IsLoading(kPolyResource) ? static_cast<int>(data->GetBones().size()) : 0;
}

bool CInstance::GetBoneAngles(int bone, math3d::S3D& degrees) const
{
    const std::vector<SSkeletonBone>& bones = m_skeleton.GetBones();
    if (IsLoading(kPolyResource) || bone < 0 || static_cast<std::size_t>(bone) >= bones.size())
        return false;
    math3d::QuaternionToEulerDegrees(degrees, bones[static_cast<std::size_t>(bone)].rotation);
    return true;
}

std::shared_ptr<CInstance> CInstance::GetTargetInstance(int index) const
{
    if (!m_table || index < 0 || static_cast<std::size_t>(index) >= targets.size())
        return nullptr;
    // The index selects a slot of targets; the number held there, -1 by default, is what the table
    // looks up.
    return m_table->Get(targets[static_cast<std::size_t>(index)]);
}

void CInstance::AddLine(const math3d::S3D& from, std::uint32_t fromColour, const math3d::S3D& to,
                        std::uint32_t toColour)
{
    debugLines.push_back({from, fromColour, to, toColour});
}

namespace {

// Adds 60 lines to the list, 20 for each circle. The centre and radius are used as given, so the
// caller transforms them beforehand.
void AddSphereOutline(CInstance& lines, const math3d::S3D& centre, float radius, std::uint32_t colour)
{
    // Three circles: in the x-z, the y-z and the x-y plane.
    for (int plane = 0; plane < 3; ++plane) {
        const auto at = [&](int k) {
            const float angle = static_cast<float>(k) * kCircleStep;
            const float c = radius * std::cos(angle);
            const float s = radius * std::sin(angle);
            if (plane == 0)
                return Offset(centre, c, 0.0f, s);
            if (plane == 1)
                return Offset(centre, 0.0f, c, s);
            return Offset(centre, c, s, 0.0f);
        };
        for (int k = 0; k < kCircleSegments; ++k)
            lines.AddLine(at(k), colour, at(k + 1), colour);
    }
}

} // namespace

void CInstance::DrawCollisionLines(CInstance& lines, int a, int b)
{
    // Cleared before the loading test, so outlines of an earlier model do not linger while another
    // loads.
    lines.debugLines.clear();
    if (IsLoading(kPolyResource))
        return;
    // Before its first pose (hidden, or just loaded) the model stands in
    // its bind pose, and so do its shapes.
    const std::vector<SSkeletonShape>& shapes = m_skeleton.GetShapes();
    const std::size_t bones = m_skeleton.GetBones().size();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const SSkeletonShape& shape = shapes[i];
        // TransformByBone returns the point unchanged for an unknown bone, which would draw the
        // shape at its untransformed coordinates; such shapes are skipped.
        if (shape.boneIndex < 0 || static_cast<std::size_t>(shape.boneIndex) >= bones)
            continue;
        const int index = static_cast<int>(i);
        // If a and b are equal, the colour of a wins; -1 for either one highlights nothing.
        const std::uint32_t colour = index == a ? kShapeAColour : index == b ? kShapeBColour : kShapeColour;
        const float r = shape.radius;
        if (shape.kind == 0) {
            AddSphereOutline(lines, TransformByBone(shape.pointA, shape.boneIndex), lines.scale.x * r, colour);
            continue;
        }
        if (shape.kind != 1)
            continue;
        // Each end's sides, in the order y-, y+, z+, z-.
        std::array<math3d::S3D, 4> sides[2];
        const math3d::S3D* ends[2] = {&shape.pointA, &shape.pointB};
        for (int end = 0; end < 2; ++end) {
            const math3d::S3D& p = *ends[end];
            AddSphereOutline(lines, TransformByBone(p, shape.boneIndex), r, colour);
            // The offsets are made before the bone transform, so the side points turn with the
            // bone. They lie in its y-z plane, which suits a shape stretched along the bone's x
            // axis.
            const math3d::S3D side[4] = {Offset(p, 0, -r, 0), Offset(p, 0, r, 0), Offset(p, 0, 0, r),
                                         Offset(p, 0, 0, -r)};
            for (int k = 0; k < 4; ++k)
                sides[end][static_cast<std::size_t>(k)] = TransformByBone(side[k], shape.boneIndex);
        }
        for (std::size_t k = 0; k < 4; ++k)
            lines.AddLine(sides[0][k], colour, sides[1][k], colour);
    }
}

// Moves each collision triangle into world space and solves for its crossing with the segment. The
// hit is written only when a triangle is struck, so on false the caller's value is unchanged.
bool CInstance::Pick(const math3d::S3D& start, const math3d::S3D& end, const math3d::SMatrix& viewProjection,
                     math3d::S3D& hit)
{
    // A loading model yields a null reference, which ends the pick below. Otherwise the counted
    // reference holds the data for the whole search.
    const common::CCountedRef<CPolyData> data = IsLoading(kPolyResource) ? common::CCountedRef<CPolyData>()
                                                                          : GetPolyData();
    std::vector<STriangleCorners> triangles;
    if (!data || !ReadCollisionTriangles(*data, triangles))
        return false;
    const math3d::SMatrix world = GetWorldMatrix();
    // Left unnormalised so that s runs from 0 at start to 1 at end: from z = 0 to z = 10, a
    // crossing at s = 0.3 lies at z = 3.
    const math3d::S3D direction = Subtract(end, start);
    bool found = false;
    float nearest = 0.0f;
    for (STriangleCorners& corners : triangles) {
        for (math3d::S3D& corner : corners)
            math3d::TransformCoordInPlace(corner, world);
        // The segment's parameter and the barycentric pair of the crossing.
        const math3d::S3D e1 = Subtract(corners[1], corners[0]);
        const math3d::S3D e2 = Subtract(corners[2], corners[0]);
        const math3d::S3D p = Cross(direction, e2);
        const float determinant = Dot(e1, p);
        // Zero means the segment is parallel to the triangle's plane or the triangle has no area,
        // and dividing by it would be meaningless. The sign is not tested, so triangles are hit
        // from both sides.
        if (determinant == 0.0f || !std::isfinite(determinant))
            continue;
        const math3d::S3D t = Subtract(start, corners[0]);
        const float u = Dot(t, p) / determinant;
        const math3d::S3D q = Cross(t, e1);
        const float v = Dot(direction, q) / determinant;
        const float s = Dot(e2, q) / determinant;
        // Stated as the negation of what must hold, so that a NaN in u, v or s rejects the
        // triangle; separate out-of-range tests would let it through.
        if (!(u >= 0.0f && v >= 0.0f && u + v <= 1.0f && s >= 0.0f && s <= 1.0f))
            continue;
        const math3d::S3D point = Offset(start, s * direction.x, s * direction.y, s * direction.z);
        math3d::S3D projected;
        math3d::TransformCoord(projected, point, viewProjection);
        // Depth decides, not distance along the segment: a crossing at s = 0.7 with depth 0.4
        // replaces one at s = 0.2 with depth 0.9. At equal depth the earlier triangle stays.
        if (!found || projected.z < nearest) {
            nearest = projected.z;
            hit = point;
            found = true;
        }
    }
    return found;
}

common::CCountedRef<CPolyData> CInstance::GetPolyData()
{
    // Copied under the holder's lock: the reference is taken before a
    // release on another thread could drop the last one.
    common::CInterfacePtr<CPolyData> copy;
    copy.CopyAssign(m_polyData);
    return common::CCountedRef<CPolyData>(copy.Get());
}

bool CInstance::ReadCollisionTriangles(CPolyData& data, std::vector<STriangleCorners>& triangles)
{
    return data.GetTriangles(data.SelectMeshes(&CPolyMesh::IsCollision), triangles);
}

void CInstance::Advance(float t)
{
    ForgetFailedName();
    // A model job builds the skeleton while its flag is set.
    const bool skeletonFree = !IsLoading(kPolyResource);
    // One test governs both this reset and the pose below. If the job ended in between, a second
    // test could pose a skeleton that had not been reset.
    if (skeletonFree)
        m_skeleton.ResetTransforms();
    {
        // The clocks move even while the model loads or is hidden, so its motion appears at the
        // right frame later. The block frees the lock before UpdatePose, which takes it again
        // through GetMotionClock.
        thread::CCriticalLock lock(m_stateLock);
        for (SMotionClock& clock : m_clocks)
            AdvanceMotionClock(clock, t, framesPerSecond);
    }
    if (skeletonFree)
        UpdatePose(t);
}

void CInstance::UpdatePose(float t)
{
    const CMotionRef* current = GetMotion();
    // A hidden instance is not posed, which leaves the skeleton as Advance reset it.
    if (!current || !visible || IsLoading(kPolyResource))
        return;
    const CMotionRef& motion = *current;
    const CMotionRef* next = GetNextMotion();
    const SMotionClock clock = GetMotionClock();
    // Blending needs both motions present with equal bone counts; 30 bones against 31, for
    // example, falls through and plays the current motion alone.
    if (blendWithNextMotion && next && motion.Get() && next->Get() &&
        motion.Get()->GetBones().size() == next->Get()->GetBones().size()) {
        m_skeleton.ApplyMotionBlend(clock.frame, motion, *next, GetNextMotionClock().frame, blendWeight);
        return;
    }
    m_skeleton.ApplyMotion(clock.frame, motion, t);
}

} // namespace sealengine
