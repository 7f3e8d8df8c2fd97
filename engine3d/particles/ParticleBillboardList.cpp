#include "engine3d/particles/ParticleBillboardList.h"

#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/scene/FloatOrder.h"
#include "engine3d/scene/MeshVertex.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace sealengine {
namespace {

constexpr int kVerticesPerBillboard = 6;

bool SameRun(const CParticleBillboard& a, const CParticleBillboard& b)
{
    const math3d::SFloat4& x = a.GetAddColour();
    const math3d::SFloat4& y = b.GetAddColour();
    return a.GetImage() == b.GetImage() && a.GetBlendType() == b.GetBlendType() && x.x == y.x && x.y == y.y &&
           x.z == y.z && x.w == y.w;
}

} // namespace

void CParticleBillboardList::Sort()
{
    std::stable_sort(m_billboards.begin(), m_billboards.end(),
                     [](const CParticleBillboard* a, const CParticleBillboard* b) {
                         if (int c = CompareFloats(a->GetDepthKey(), b->GetDepthKey()))
                             return c > 0;
                         if (a->GetImage() != b->GetImage())
                             return std::less<const CGameTexture*>()(a->GetImage(), b->GetImage());
                         if (a->GetBlendType() != b->GetBlendType())
                             return a->GetBlendType() < b->GetBlendType();
                         return CompareFloat4s(a->GetAddColour(), b->GetAddColour()) < 0;
                     });
}

bool CParticleBillboardList::ReserveVertexBuffer(IGraphEngine& engine)
{
    const int needed = kVerticesPerBillboard * static_cast<int>(m_billboards.size());
    if (!m_buffer.Get())
        m_buffer.Reset(engine.CreateVertexBuffer());
    const common::CInterfacePtr<IVertexBuffer> holder(m_buffer);
    IVertexBuffer* buffer = holder.Get();
    if (!buffer)
        return false;
    // An empty frame needs no room, even before the first one that does.
    if (needed == 0 || (buffer->IsCreated() && buffer->GetVertexCount() >= needed))
        return true;
    return buffer->Create(needed, kMeshVertexElements, kMeshVertexElementCount, true);
}

bool CParticleBillboardList::FillVertexBuffer()
{
    const common::CInterfacePtr<IVertexBuffer> holder(m_buffer);
    IVertexBuffer* buffer = holder.Get();
    if (m_billboards.empty() || !buffer)
        return true;
    if (buffer->GetVertexCount() < kVerticesPerBillboard * static_cast<int>(m_billboards.size()))
        return false;
    auto* out = static_cast<SMeshVertex*>(buffer->Map());
    if (!out)
        return false;
    for (const CParticleBillboard* billboard : m_billboards) {
        std::memcpy(out, billboard->GetVertices().data(), sizeof(SMeshVertex) * kVerticesPerBillboard);
        out += kVerticesPerBillboard;
    }
    return buffer->Unmap();
}

bool CParticleBillboardList::Draw(SSceneRenderParam& render, IGraphEngine& engine)
{
    const common::CInterfacePtr<IVertexBuffer> holder(m_buffer);
    IVertexBuffer* buffer = holder.Get();
    if (m_billboards.empty() || !buffer || !buffer->IsCreated() || !buffer->IsFilled())
        return true;
    engine.SetDepthTest(true);
    engine.SetDepthWrite(false);
    engine.SetCullMode(0);
    if (!buffer->Bind())
        return false;
    for (std::size_t first = 0; first < m_billboards.size();) {
        std::size_t end = first + 1;
        while (end < m_billboards.size() && SameRun(*m_billboards[first], *m_billboards[end]))
            ++end;
        const int count = static_cast<int>(end - first);
        if (!m_billboards[first]->Draw(render, engine, *buffer, kVerticesPerBillboard * static_cast<int>(first),
                                       2 * count))
            return false;
        first = end;
    }
    engine.SetCullMode(2);
    return true;
}

} // namespace sealengine
