#pragma once

#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/GraphEngine.h"

#include <vector>

namespace sealengine {

class CParticleBillboard;
struct SSceneRenderParam;

// The billboards one effect view shows this frame, in one dynamic vertex
// buffer the view owns (grown, never shrunk), drawn in runs of equal
// picture, blend and add colour.
class CParticleBillboardList {
public:
    void Add(CParticleBillboard* billboard) { m_billboards.push_back(billboard); }
    void Clear() { m_billboards.clear(); }
    // Clears the list and lets the vertex buffer go.
    void Release()
    {
        m_billboards.clear();
        m_buffer.Release();
    }
    // Farthest first; then equal pictures together, blend type and add
    // colour; equal ones keep their build order.
    void Sort();
    // Room for six vertices a billboard; false when the engine gives none.
    bool ReserveVertexBuffer(IGraphEngine& engine);
    // Every billboard's vertices in list order.
    bool FillVertexBuffer();
    // Depth tested without depth writes, no culling; one draw a run.
    bool Draw(SSceneRenderParam& render, IGraphEngine& engine);

    const std::vector<CParticleBillboard*>& GetBillboards() const { return m_billboards; }
    const common::CInterfacePtr<IVertexBuffer>& GetVertexBuffer() const { return m_buffer; }

private:
    std::vector<CParticleBillboard*> m_billboards;
    common::CInterfacePtr<IVertexBuffer> m_buffer;
};

} // namespace sealengine
