#pragma once

#include "engine3d/scene/DrawInstance.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/math3d/Matrix.h"

namespace sealengine {

// The translucent red ball that shows a shadow caster's bounds: a unit UV
// sphere of stacks latitude steps (poles included) and slices vertices a
// ring, in buffers of its own, scaled and placed by its sphere volume.
// Drawn in the blended pass only. The buffers are made on the main thread
// in four steps (create and fill each), after which the owner sets ready.
class CSphere final : public CDrawInstance {
public:
    CSphere() { math3d::MatrixIdentity(m_world); }
    ~CSphere() override { Release(); }

    // Both buffers go; not ready.
    void Release();
    // (stacks - 2) x slices + 2 vertices of the mesh vertex format; false
    // for a shape with fewer than three stacks or no slice, or more
    // vertices than 16-bit indices reach.
    bool CreateVertexBuffer(IGraphEngine& engine);
    bool FillVertices();
    // (stacks - 2) x slices x 6 indices of 16 bits.
    bool CreateIndexBuffer(IGraphEngine& engine);
    bool FillIndices();
    // Refills buffers the device lost, then scales the unit sphere by the
    // radius and moves it to the centre; false when a refill fails.
    bool SetSphere(const CSphereVolume& sphere);

    bool Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine) override;
    bool DrawShadow(ShadowMap& /*map*/, IGraphEngine* /*engine*/) override { return true; }
    bool IsTranslucent() override { return true; }
    float GetSortDepth() override { return 0.0f; }
    ITexture* GetTexture(bool /*main*/) override { return nullptr; }
    bool IsShadowCaster() override { return false; }
    CSphereVolume* GetSphereVolume() override;

    int GetVertexCount() const;
    int GetIndexCount() const;
    const math3d::SMatrix& GetWorldMatrix() const { return m_world; }
    const common::CInterfacePtr<IVertexBuffer>& GetVertexBuffer() const { return m_vertexBuffer; }
    const common::CInterfacePtr<IIndexBuffer>& GetIndexBuffer() const { return m_indexBuffer; }

    int stacks = 0;
    int slices = 0;
    bool ready = false;

private:
    bool HasShape() const;

    common::CInterfacePtr<IVertexBuffer> m_vertexBuffer;
    common::CInterfacePtr<IIndexBuffer> m_indexBuffer;
    math3d::SMatrix m_world;
};

} // namespace sealengine
