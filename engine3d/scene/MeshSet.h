#pragma once

#include "engine3d/scene/Mesh.h"

#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Vector.h"

#include <memory>
#include <vector>

namespace sealengine {

class CConstMeshList;
class CMotionData;
class CPolyData;
class DrawList;

// The meshes of one shown model: built from the model's mesh list, fed
// their per-frame values (depth, UV scroll, animated colours, alpha and
// texture frames) and handed to the frame's draw lists.
class CMeshSet {
public:
    // One mesh per polygon mesh with triangles, each with the part built
    // from that polygon mesh. False for a list that has no such part; the
    // meshes made so far stay until the next clear.
    bool Build(const SObjectDrawState& owner, CConstMeshList& list);
    void Clear();

    // The middle of each mesh's box of corner positions.
    void ComputeCentres(const CPolyData& data);
    // The projected depth of each centre (row vectors, translation in the
    // fourth row).
    void ComputeDepths(const math3d::SMatrix& viewProjection);
    // Offsets wrap into [0, 1).
    void AdvanceUVScroll(float milliseconds);

    // The motion's key lists by mesh name at frame; without the motion or
    // a list, every mesh takes the base value (texture frame 0).
    void ApplyColourTrack(float frame, const math3d::SFloat4& base, const CMotionData* motion);
    void ApplyAmbientTrack(float frame, const math3d::SFloat4& base, const CMotionData* motion);
    void ApplyAlphaTrack(float frame, float base, const CMotionData* motion);
    void ApplyTextureFrameTrack(float frame, const CMotionData* motion);

    // Translucent and skinned meshes draw one by one, the others may be
    // batched; nothing while the list's buffers are not ready.
    void SortIntoDrawLists(DrawList& singles, DrawList& candidates);
    bool AnyInPass(int pass) const;
    bool DrawAll(int pass, SSceneRenderParam& render, IGraphEngine& engine);
    bool DrawShadowAll(ShadowMap& map, IGraphEngine& engine);

    const std::vector<std::unique_ptr<CMesh>>& GetMeshes() const { return m_meshes; }
    CConstMeshList* GetMeshList() const { return m_list; }

private:
    CConstMeshList* m_list = nullptr;
    std::vector<std::unique_ptr<CMesh>> m_meshes;
};

} // namespace sealengine
