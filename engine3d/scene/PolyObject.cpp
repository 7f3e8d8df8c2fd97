/*
 * Places an unskinned model and hands its meshes to the frame's draw lists. Create takes the mesh
 * list and computes mesh centres, CreateDevice makes the buffers and sets m_ready, and Update and
 * Collect do nothing until then. Update must run before Collect in a frame, so that the meshes are
 * sorted by the current view's depths.
 */
#include "engine3d/scene/PolyObject.h"

#include "engine3d/core/PolyData.h"
#include "engine3d/scene/ConstMeshList.h"

namespace sealengine {

bool CPolyObject::Create(const common::CCountedRef<CPolyData>& data)
{
    Release();
    if (!data || !TakeMeshList(*data, false))
        return false;
    m_meshes.ComputeCentres(*data);
    m_transform.SetUniformScale(data->GetScale());
    m_transform.SetOffset(data->GetOffset());
    m_data = data;
    return true;
}

bool CPolyObject::CreateDevice(IGraphEngine& engine)
{
    if (!CreateMeshListBuffers(engine))
        return false;
    m_ready = true;
    return true;
}

void CPolyObject::Release()
{
    ReleaseModel();
}

void CPolyObject::Update(float margin, const math3d::SMatrix& view, float milliseconds)
{
    if (!m_ready)
        return;
    m_meshes.AdvanceUVScroll(milliseconds);
    m_drawState.worldMatrix = m_transform.GetWorldMatrix();
    UpdateDepthKey(view);
    math3d::SMatrix worldView;
    // World first, then view, as row vectors need; the mesh depths are therefore measured in view
    // space.
    math3d::MatrixMultiply(worldView, m_drawState.worldMatrix, view);
    m_meshes.ComputeDepths(worldView);
    SetModelBounds(margin);
}

void CPolyObject::Collect(DrawList& singles, DrawList& candidates)
{
    if (m_ready && AreTexturesReady() && m_list && m_list->IsReady())
        m_meshes.SortIntoDrawLists(singles, candidates);
}

// Passes above the additive one, and passes in which the model has no mesh, succeed without
// binding anything.
bool CPolyObject::Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine)
{
    if (pass > kPassAdditive || !m_meshes.AnyInPass(pass))
        return true;
    if (!BindMeshListBuffers())
        return false;
    if (pass == kPassBlended || pass == kPassAdditive) {
        engine.SetColorWrite(false);
        // The result is kept rather than returned at once, so colour writes are on again even when
        // the depth draw fails.
        const bool laid = m_meshes.DrawAll(kPassTranslucentDepth, render, engine);
        engine.SetColorWrite(true);
        if (!laid)
            return false;
    }
    return m_meshes.DrawAll(pass, render, engine);
}

} // namespace sealengine
