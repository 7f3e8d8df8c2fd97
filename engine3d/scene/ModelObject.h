#pragma once

#include "engine3d/core/ObjectTransform.h"
#include "engine3d/scene/DrawInstance.h"
#include "engine3d/scene/Mesh.h"
#include "engine3d/scene/MeshSet.h"
#include "engine3d/scene/SphereVolume.h"
#include "foundation/common/CountedRef.h"

namespace sealengine {

class CConstMeshList;
class CModelResourceManager;
class CPolyData;
class CSurfaceTextureCache;

// What a static and a skinned model object share: the model held, the
// state its meshes read, the model's shared mesh list with this object's
// meshes over it, the placement, the depth key and the bounding sphere.
// The CPU half (Create of the derived object) may run on the worker; the
// rest runs on the main thread.
class CModelObject : public CDrawInstance {
public:
    CModelObject(CModelResourceManager* resources, CSurfaceTextureCache* textures)
        : m_resources(resources), m_textures(textures)
    {
    }

    // Taken only when it differs, so the world matrix is not rebuilt for
    // an unchanged pose.
    void SetRotation(const math3d::SMatrix& rotation) { m_transform.SetRotation(rotation); }

    bool DrawShadow(ShadowMap& map, IGraphEngine* engine) override;
    bool IsTranslucent() override;
    float GetSortDepth() override { return m_depthKey; }
    ITexture* GetTexture(bool main) override;
    bool IsShadowCaster() override { return m_drawState.castsShadow && m_bounds.radius > 0.0f; }
    CSphereVolume* GetSphereVolume() override { return &m_bounds; }

    bool IsReady() const { return m_ready; }
    CObjectTransform& GetTransform() { return m_transform; }
    SObjectDrawState& GetDrawState() { return m_drawState; }
    CMeshSet& GetMeshSet() { return m_meshes; }
    CConstMeshList* GetMeshList() const { return m_list.Get(); }
    CPolyData* GetPolyData() const { return m_data.Get(); }

protected:
    // Takes the model's shared mesh list of the kind and builds the meshes
    // over it; false, holding nothing, when either fails.
    bool TakeMeshList(CPolyData& data, bool skinned);
    // The list's buffers, made once for every object sharing it.
    bool CreateMeshListBuffers(IGraphEngine& engine);
    // Every texture of the list's materials is made.
    bool AreTexturesReady() const;
    // Drops the model, the list and the meshes; zero bounds, not ready.
    void ReleaseModel();
    bool BindMeshListBuffers();
    // The depth of the placement's position under the view.
    void UpdateDepthKey(const math3d::SMatrix& view);
    // Around the placement's origin: the model's radius grown by the margin,
    // scaled by the model scale and the largest axis scale; zero while the
    // object casts no shadow.
    void SetModelBounds(float margin);
    // The largest of the placement's three axis scales.
    float LargestScale() const;

    bool m_ready = false;
    common::CCountedRef<CPolyData> m_data;
    SObjectDrawState m_drawState;
    common::CCountedRef<CConstMeshList> m_list;
    CMeshSet m_meshes;
    CObjectTransform m_transform;
    float m_depthKey = 0.0f;
    CSphereVolume m_bounds;
    CModelResourceManager* m_resources;
    CSurfaceTextureCache* m_textures;
};

} // namespace sealengine
