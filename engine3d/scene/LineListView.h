#pragma once

#include "engine3d/scene/DebugLine.h"
#include "engine3d/scene/DrawInstance.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/math3d/Matrix.h"

#include <cstdint>
#include <vector>

class IMatrixList;

namespace sealengine {

class CPolyData;
struct SPolyNormal;
struct SPolyVertex;

// A list of coloured 3-D lines in a vertex buffer of the mesh vertex
// format: drawn with the scene (pass 0) while it tests or writes depth,
// else as an overlay after everything (pass 6). Main thread.
class CLineListView final : public CDrawInstance {
public:
    CLineListView() { math3d::MatrixIdentity(m_world); }
    ~CLineListView() override;

    // Writes the lines into the buffer, each point's colour modulated by
    // the view colour; an empty list leaves nothing to draw and keeps the
    // buffer. False when no buffer, storage or lock is had; the view then
    // keeps its line count.
    bool SetLines(const std::vector<SDebugLine>& lines, const math3d::SFloat4& colour, bool depthTest, bool depthWrite,
                  IGraphEngine& engine);
    void SetWorldMatrix(const math3d::SMatrix& matrix) { m_world = matrix; }
    // A short red-to-green line from every corner normal of the model,
    // posed by the bone matrices, drawn with the scene.
    bool SetNormalLines(const math3d::SMatrix& world, IMatrixList* bones, const CPolyData& model, IGraphEngine& engine);

    // The lines SetNormalLines draws: from each normal record's corner,
    // posed, 0.05 along its posed normal; a corner no bone moves lies at
    // the origin. Records of corners the model lacks are left out; bones
    // outside the list stand still.
    static std::vector<SDebugLine> NormalLines(const std::vector<SPolyNormal>& normals,
                                               const std::vector<SPolyVertex>& vertices, IMatrixList* bones);

    int GetLineCount() const { return m_lineCount; }
    const math3d::SMatrix& GetWorldMatrix() const { return m_world; }

    bool Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine) override;
    bool DrawShadow(ShadowMap& /*map*/, IGraphEngine* /*engine*/) override { return true; }
    bool IsTranslucent() override { return false; }
    float GetSortDepth() override;
    ITexture* GetTexture(bool /*main*/) override { return nullptr; }
    bool IsShadowCaster() override { return false; }
    CSphereVolume* GetSphereVolume() override;

    // A point's colour channels (0xAARRGGBB) times the view's, each over 255.
    static std::uint32_t Modulate(std::uint32_t point, std::uint32_t view);

private:
    common::CInterfacePtr<IVertexBuffer> m_buffer;
    int m_lineCount = 0;
    bool m_depthTest = true;
    bool m_depthWrite = true;
    math3d::SMatrix m_world;
};

} // namespace sealengine
