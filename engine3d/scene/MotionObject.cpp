/*
 * Poses a skinned model from its instance's bone matrices and draws it mesh by mesh. Create fills
 * the CPU side (palette, inverse bind matrices, placement); CreateDevice must follow it, because
 * it builds the bone shapes from the palette's count, and it sets m_ready. From then on Update
 * turns the bones into the palette, Collect enters the object in the draw list and Draw answers
 * one pass per call. Draw does not test m_ready itself: Collect keeps an unready object out of the
 * list.
 */
#include "engine3d/scene/MotionObject.h"

#include "engine3d/core/PolyData.h"
#include "engine3d/core/PolyRecords.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/DrawList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sealengine {
namespace {

// Matrices here act on row vectors, so the translation stands in the fourth row.
math3d::S3D TranslationOf(const math3d::SMatrix& m)
{
    return {m(3, 0), m(3, 1), m(3, 2)};
}

} // namespace

CMotionObject::CMotionObject(CModelResourceManager* resources, CSurfaceTextureCache* textures)
    : CModelObject(resources, textures)
{
    m_drawState.translucentPass = true;
    // The draw state keeps the palette's address, so resizing or refilling the palette later needs
    // no new hook-up.
    m_drawState.boneMatrices = &m_palette;
}

bool CMotionObject::Create(const common::CCountedRef<CPolyData>& data, bool showNormals)
{
    // Released first, so a failed Create leaves nothing of the former model behind.
    Release();
    if (!data || !TakeMeshList(*data, true))
        return false;
    // The bones the model holds, read and checked when it loaded: a short
    // or damaged bone record failed that load, so nothing here reads past
    // the model's data.
    const std::vector<SPolyBone>& bones = data->GetBones();
    m_palette.Resize(static_cast<int>(bones.size()));
    m_inverseBind.resize(bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i)
        m_inverseBind[i] = InverseBindMatrix(bones[i]);
    m_transform.SetUniformScale(data->GetScale());
    m_transform.SetOffset(data->GetOffset());
    m_data = data;
    m_showNormals = showNormals;
    return true;
}

// m_ready is set once both the list's buffers and the bone lines exist; if either fails, Update
// and Collect go on treating the object as not ready.
bool CMotionObject::CreateDevice(IGraphEngine& engine)
{
    if (!CreateMeshListBuffers(engine) || !m_skeletonLines.Build(m_palette.GetCount(), engine))
        return false;
    m_ready = true;
    return true;
}

void CMotionObject::Release()
{
    m_skeletonLines.Clear();
    m_palette.Resize(0);
    m_inverseBind.clear();
    m_skeletonPose.Resize(0);
    m_showNormals = false;
    ReleaseModel();
}

// Bounds are made for shadow casters with a model; others get a default sphere. The sphere is
// built in the bones' space, its centre is then moved by the world matrix and its radius scaled
// separately.
void CMotionObject::SetBounds(const std::vector<math3d::SMatrix>& bones, float margin)
{
    if (!m_drawState.castsShadow || !m_data) {
        m_bounds = CSphereVolume();
        return;
    }
    if (bones.empty()) {
        SetModelBounds(margin);
        return;
    }
    // The middle of the bones' box (growing the box by the margin on every
    // side leaves its middle where it is), out to the farthest bone.
    const float big = std::numeric_limits<float>::max();
    // The box starts inside out, so the first bone sets both corners.
    math3d::S3D low{big, big, big};
    math3d::S3D high{-big, -big, -big};
    for (const math3d::SMatrix& bone : bones) {
        const math3d::S3D p = TranslationOf(bone);
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const math3d::S3D centre{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    // Bones at x = 0 and x = 4 give centre 2 and farthest 2. A single bone gives farthest 0, which
    // leaves the margin alone as the radius before scaling.
    float farthest = 0.0f;
    for (const math3d::SMatrix& bone : bones) {
        const math3d::S3D p = TranslationOf(bone);
        const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
        farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    const math3d::SMatrix& w = m_transform.GetWorldMatrix();
    const math3d::S3D& c = centre;
    float x = c.x * w(0, 0) + c.y * w(1, 0) + c.z * w(2, 0) + w(3, 0);
    float y = c.x * w(0, 1) + c.y * w(1, 1) + c.z * w(2, 1) + w(3, 1);
    float z = c.x * w(0, 2) + c.y * w(1, 2) + c.z * w(2, 2) + w(3, 2);
    const float h = c.x * w(0, 3) + c.y * w(1, 3) + c.z * w(2, 3) + w(3, 3);
    // An affine world matrix gives h = 1 and needs no division; h = 0 is passed over because it
    // cannot be divided by.
    if (h != 0.0f && h != 1.0f) {
        x /= h;
        y /= h;
        z /= h;
    }
    m_bounds.centre = {x, y, z};
    // The margin is added before scaling, so it is measured in the model's units: farthest 2 and
    // margin 1 give 3 times the two scales.
    m_bounds.radius = (farthest + margin) * m_data->GetScale() * LargestScale();
}

bool CMotionObject::Update(const std::vector<math3d::SMatrix>& bones, const math3d::SMatrix& view, float milliseconds,
                           float margin, bool showSkeleton, IGraphEngine& engine)
{
    if (!m_ready)
        return true;
    m_meshes.AdvanceUVScroll(milliseconds);
    // A skeleton with another bone count cannot be paired with the inverse bind matrices. The
    // palette, skeleton lines and normal lines are then left alone, while the world matrix, depth
    // key and bounds still follow the instance.
    const bool matched = static_cast<int>(bones.size()) == m_palette.GetCount();
    if (matched) {
        if (m_inverseBind.size() != bones.size())
            m_palette.Reset();
        else
            for (std::size_t i = 0; i < bones.size(); ++i)
                math3d::MatrixMultiply(m_palette.At(static_cast<int>(i)), m_inverseBind[i], bones[i]);
    }
    m_drawState.worldMatrix = m_transform.GetWorldMatrix();
    UpdateDepthKey(view);
    SetBounds(bones, margin);
    if (showSkeleton && matched) {
        m_skeletonPose.Resize(static_cast<int>(bones.size()));
        for (std::size_t i = 0; i < bones.size(); ++i)
            m_skeletonPose.At(static_cast<int>(i)) = bones[i];
        m_skeletonLines.Place(m_skeletonPose, m_data->GetBones(), m_drawState.worldMatrix);
    }
    // This comes after the palette and world matrix are set, since the normal lines are made from
    // both.
    if (m_showNormals && matched)
        return m_normalLines.SetNormalLines(m_drawState.worldMatrix, &m_palette, *m_data, engine);
    return true;
}

void CMotionObject::Collect(DrawList& singles)
{
    if (m_ready && AreTexturesReady() && m_list && m_list->AreBuffersCreated())
        singles.AddSingle(this);
}

// A pass with nothing to draw counts as success; false means that a bind or a draw failed.
bool CMotionObject::Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine)
{
    if (pass < 0)
        return true;
    if (pass <= kPassAdditive) {
        if (!m_meshes.AnyInPass(pass))
            return true;
        engine.SetBlendMode(0);
        if (!BindMeshListBuffers() || !m_meshes.DrawAll(pass, render, engine))
            return false;
        // The line count can be 0 although normals are wanted, as when no Update has yet brought a
        // matching skeleton.
        if (pass == kPassMain && m_showNormals && m_normalLines.GetLineCount() > 0)
            return m_normalLines.Draw(pass, render, engine);
        return true;
    }
    if (pass == kPassOverlay) {
        engine.SetBlendMode(0);
        return m_skeletonLines.Draw(render, engine);
    }
    return true;
}

} // namespace sealengine
