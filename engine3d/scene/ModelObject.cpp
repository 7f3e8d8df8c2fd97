/*
 * Connects one placed object to a mesh list that other objects may share. TakeMeshList comes
 * first, since the buffers, the texture check and the object's own meshes all rest on the list it
 * obtains; ReleaseModel undoes it. Buffer creation and the bounds also need the model held in
 * m_data, which TakeMeshList does not set.
 */
#include "engine3d/scene/ModelObject.h"

#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/SceneGeometry.h"

#include <algorithm>

namespace sealengine {

bool CModelObject::TakeMeshList(CPolyData& data, bool skinned)
{
    if (!m_resources)
        return false;
    m_list = m_resources->GetConstMeshList(data, skinned, m_textures);
    if (m_list && m_meshes.Build(m_drawState, *m_list))
        return true;
    // The meshes refer to parts of the list, so they go before the reference to it is dropped.
    m_meshes.Clear();
    m_list.Reset();
    return false;
}

bool CModelObject::CreateMeshListBuffers(IGraphEngine& engine)
{
    CConstMeshList* list = m_list.Get();
    if (!list || !m_data)
        return false;
    // The flag lives on the shared list, so the first object to get here makes the buffers for
    // all. It is set only after both succeed, so a failed attempt is repeated on the next call.
    if (list->AreBuffersCreated())
        return true;
    // The list was built from this very model, which it keeps alive.
    const CPolyData& data = *list->GetPolyData();
    if (!list->CreateVertexBuffer(data, list->GetMaterials().HasExtraTexture(), list->IsSkinned(), engine) ||
        !list->CreateIndexBuffer(engine))
        return false;
    list->SetBuffersCreated();
    return true;
}

bool CModelObject::AreTexturesReady() const
{
    const CConstMeshList* list = m_list.Get();
    if (!list)
        return false;
    const auto& materials = list->GetMaterials().GetMaterials();
    // An entry without a material counts as ready, and so does a list with no materials.
    return std::all_of(materials.begin(), materials.end(),
                       [](const auto& entry) { return !entry.second || entry.second->IsReady(); });
}

void CModelObject::ReleaseModel()
{
    // Meshes, then list, then model: each refers to what is released after it. Placement and draw
    // state are kept.
    m_meshes.Clear();
    m_list.Reset();
    m_data.Reset();
    m_bounds = CSphereVolume();
    m_ready = false;
}

bool CModelObject::BindMeshListBuffers()
{
    return m_list && m_list->BindBuffers();
}

void CModelObject::UpdateDepthKey(const math3d::SMatrix& view)
{
    m_depthKey = ProjectedDepth(m_transform.GetPosition(), view);
}

float CModelObject::LargestScale() const
{
    const math3d::S3D& s = m_transform.GetScale();
    // A sphere has to cover the most stretched axis: scales 1, 2, 1 give 2.
    return std::max({s.x, s.y, s.z});
}

void CModelObject::SetModelBounds(float margin)
{
    if (!m_drawState.castsShadow || !m_data) {
        m_bounds = CSphereVolume();
        return;
    }
    const math3d::SMatrix& world = m_transform.GetWorldMatrix();
    m_bounds.centre = {world(3, 0), world(3, 1), world(3, 2)};
    // The margin is in model units and is scaled too: radius 10, margin 2, model scale 0.5 and
    // largest axis scale 3 give 18.
    m_bounds.radius = (m_data->GetBoundingRadius() + margin) * m_data->GetScale() * LargestScale();
}

bool CModelObject::DrawShadow(ShadowMap& map, IGraphEngine* engine)
{
    // Without an engine nothing is drawn, and that counts as success.
    return !engine || m_meshes.DrawShadowAll(map, *engine);
}

bool CModelObject::IsTranslucent()
{
    const auto& meshes = m_meshes.GetMeshes();
    // One translucent mesh makes the whole object translucent.
    return std::any_of(meshes.begin(), meshes.end(), [](const auto& mesh) { return mesh->IsTranslucent(); });
}

ITexture* CModelObject::GetTexture(bool main)
{
    for (const auto& mesh : m_meshes.GetMeshes()) {
        if (ITexture* texture = mesh->GetTexture(main))
            return texture;
    }
    return nullptr;
}

} // namespace sealengine
