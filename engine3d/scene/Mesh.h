#pragma once

#include "engine3d/scene/DrawInstance.h"

#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Vector.h"

#include <string>
#include <vector>

namespace sealengine {

class CDrawParam;
class CMaterial;
class CMatrixList;
class CMeshPart;
class CPolyMesh;

// What the object that shows a model tells each of its meshes: how it
// takes part in shadows, edges and the translucent depth pass, where it
// stands and how its bones lie.
struct SObjectDrawState {
    SObjectDrawState() { math3d::MatrixIdentity(worldMatrix); }

    bool receivesShadow = false;
    bool castsShadow = false;
    bool edge = false;
    bool translucentPass = false;
    math3d::SMatrix worldMatrix;
    CMatrixList* boneMatrices = nullptr;
};

// One mesh of one shown object: a part of a shared mesh list with the
// object's own colours, alpha, texture frame and UV scroll. Decides per
// pass whether and how the part is drawn.
class CMesh final : public CDrawInstance {
public:
    CMesh(const SObjectDrawState& owner, const CPolyMesh& mesh, CMeshPart& part, bool skinned);

    bool Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine) override;
    bool DrawShadow(ShadowMap& map, IGraphEngine* engine) override;
    // The mesh blends, or its alpha is not exactly 1.
    bool IsTranslucent() override;
    float GetSortDepth() override { return depth; }
    ITexture* GetTexture(bool main) override;
    CSphereVolume* GetSphereVolume() override;

    bool IsDrawnInPass(int pass) const;
    bool IsDrawable(int pass) const;
    void PrepareDrawParameters(int pass, CDrawParam& draw, IGraphEngine& engine) const;

    // Meshes of one part and equal batching state drawn as one instanced
    // draw per 64; the first mesh decides how.
    static bool DrawBatch(const std::vector<CMesh*>& group, int pass, SSceneRenderParam& render,
                          IGraphEngine& engine);
    static bool DrawShadowBatch(const std::vector<CMesh*>& group, ShadowMap& map);
    // Part, colours, grey scale, texture frame and UV scroll; floats that
    // are not numbers after every number and equal to each other.
    static bool LessForBatching(const CMesh& a, const CMesh& b);
    static bool EqualForBatching(const CMesh& a, const CMesh& b);

    const CPolyMesh& GetMesh() const { return m_mesh; }
    CMeshPart& GetPart() const { return m_part; }
    const SObjectDrawState& GetOwner() const { return m_owner; }
    const std::string& GetName() const { return m_name; }
    bool IsSkinned() const { return m_skinned; }
    bool IsOpaque() const;
    bool IsAdditive() const;
    bool CastsShadowNow() const;

    math3d::S3D centre;
    float depth = 0.0f;
    math3d::SFloat4 diffuseColour{1.0f, 1.0f, 1.0f, 1.0f};
    math3d::SFloat4 ambientColour{0.0f, 0.0f, 0.0f, 0.0f};
    float alpha = 0.0f;
    float greyScale = 0.0f;
    int textureFrame = 0;
    math3d::SFloat2 uvOffset;

private:
    ITexture* FrameTexture(const CMaterial* material) const;
    // Chunks of at most 64 world matrices of the group's owners, in order.
    template <class DrawChunk>
    static bool ForEachChunk(const std::vector<CMesh*>& group, CDrawParam& draw, DrawChunk drawChunk);

    const CPolyMesh& m_mesh;
    CMeshPart& m_part;
    const SObjectDrawState& m_owner;
    std::string m_name;
    bool m_skinned;
};

} // namespace sealengine
