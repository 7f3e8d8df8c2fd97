#pragma once

#include "engine3d/scene/BoneLineViews.h"
#include "engine3d/scene/LineListView.h"
#include "engine3d/scene/MatrixList.h"
#include "engine3d/scene/ModelObject.h"

#include <vector>

namespace sealengine {

class DrawList;

// A skinned model posed by its instance's skeleton. It draws its meshes
// itself, one by one, with the bone palette it keeps; it also owns the
// debug lines of its vertex normals and of its bones.
class CMotionObject final : public CModelObject {
public:
    CMotionObject(CModelResourceManager* resources, CSurfaceTextureCache* textures);
    ~CMotionObject() override { Release(); }

    // CPU half (may run on the worker): the model's skinned mesh list, the
    // meshes, and for every bone the model holds its inverse bind matrix
    // (translation by the bone's position, then its rotation) and an
    // identity palette entry. False, holding nothing, when the list or the
    // meshes cannot be had.
    bool Create(const common::CCountedRef<CPolyData>& data, bool showNormals);
    // Main thread: the list's buffers when nobody made them yet, and one
    // bone shape per bone.
    bool CreateDevice(IGraphEngine& engine);
    void Release();

    // From the instance's bone matrices: the palette (kept as it was when
    // the skeleton has another bone count), the world matrix, depth key,
    // bounding sphere, the skeleton lines when shown and the normal lines
    // when wanted. False when the normal lines cannot be made; true and
    // nothing while not ready.
    bool Update(const std::vector<math3d::SMatrix>& bones, const math3d::SMatrix& view, float milliseconds,
                float margin, bool showSkeleton, IGraphEngine& engine);
    // The object itself joins the singles once it, its textures and the
    // list's buffers are ready.
    void Collect(DrawList& singles);

    // Meshes in passes 0 to 5 (with the normal lines in pass 0), the
    // skeleton in the overlay pass.
    bool Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine) override;

    CMatrixList& GetPalette() { return m_palette; }
    const std::vector<math3d::SMatrix>& GetInverseBindMatrices() const { return m_inverseBind; }
    const CBoneLineViews& GetSkeletonLines() const { return m_skeletonLines; }
    const CLineListView& GetNormalLines() const { return m_normalLines; }

private:
    // Around the bones' positions when there are any, else the model's.
    void SetBounds(const std::vector<math3d::SMatrix>& bones, float margin);

    CMatrixList m_palette;
    std::vector<math3d::SMatrix> m_inverseBind;
    bool m_showNormals = false;
    CBoneLineViews m_skeletonLines;
    CMatrixList m_skeletonPose;
    CLineListView m_normalLines;
};

} // namespace sealengine
