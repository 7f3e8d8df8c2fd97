/*
 * Keeps one vertex buffer on the GPU together with what is needed to make it again: the element
 * codes, the vertex count and, for fixed data, a copy of the bytes. Create and CreateWithData drop
 * the old buffer and go through Make; ReleaseGpu gives up only the GPU side, after which Rebuild
 * can restore it. A buffer made without data is written between Map and Unmap. The draw methods do
 * not bind, so Bind has to come before them.
 */
#include "graphics/graphengined3d11/GraphEngine.h"

#include <algorithm>

namespace graphengined3d11 {

using platform::EGpuTopology;
using platform::EGpuUsage;

namespace {

// Code 11 reserves 16 bytes although the layout reads 4.
constexpr int kStrides[12] = {16, 12, 12, 12, 4, 4, 8, 8, 8, 4, 16, 16};

} // namespace

// Adds up the bytes per vertex: codes {1, 6, 7} give 12 + 8 + 8 = 28. One code outside 0 to 11
// makes the whole result 0, which Make refuses.
int VertexStride(const int* codes, int count)
{
    int stride = 0;
    for (int i = 0; i < count; ++i) {
        if (codes[i] < 0 || codes[i] > 11)
            return 0;
        stride += kStrides[codes[i]];
    }
    return stride;
}

CVertexBuffer::~CVertexBuffer()
{
    ReleaseGpu();
}

void CVertexBuffer::ReleaseGpu()
{
    if (m_buffer) {
        if (platform::IGpuDevice* gpu = Gpu())
            gpu->Destroy(m_buffer);
        // The id has to leave the engine's record too, or Bind could take a later buffer given the
        // same id for one already bound.
        if (m_engine && m_engine->Bound().vertexBuffer == m_buffer)
            m_engine->Bound().vertexBuffer = 0;
    }
    m_buffer = 0;
    m_filled = false;
}

void CVertexBuffer::Clear()
{
    ReleaseGpu();
    m_codes.clear();
    m_data.clear();
    m_byteSize = 0;
    m_vertexCount = 0;
    m_keepFlag = false;
    m_filled = false;
}

bool CVertexBuffer::Make(int vertexCount, const int* codes, int codeCount, const void* data)
{
    platform::IGpuDevice* gpu = Gpu();
    const int stride = codes && codeCount > 0 ? VertexStride(codes, codeCount) : 0;
    // Dividing keeps the test itself from overflowing: at a stride of 28 the largest count let
    // through is 76695844.
    if (!gpu || vertexCount < 1 || stride == 0 || vertexCount > INT32_MAX / stride)
        return false;
    const int size = vertexCount * stride;
    // The new id replaces m_buffer without destroying an old one, so ReleaseGpu has to have run
    // before.
    m_buffer = gpu->CreateBuffer(platform::EGpuBuffer::Vertex, size, data ? EGpuUsage::Immutable : EGpuUsage::Dynamic,
                                 data);
    if (!m_buffer)
        return false;
    m_codes.assign(codes, codes + codeCount);
    m_byteSize = size;
    m_vertexCount = vertexCount;
    return true;
}

bool CVertexBuffer::Create(int vertexCount, const int* codes, int codeCount, bool keepFlag)
{
    Clear();
    if (!Make(vertexCount, codes, codeCount, nullptr))
        return false;
    m_keepFlag = keepFlag;
    return true;
}

bool CVertexBuffer::CreateWithData(int vertexCount, const int* codes, int codeCount, const void* data)
{
    Clear();
    if (!data || !Make(vertexCount, codes, codeCount, data))
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_data.assign(bytes, bytes + m_byteSize);
    m_filled = true;
    return true;
}

bool CVertexBuffer::Rebuild()
{
    if (m_vertexCount < 1)
        return true;
    // A copy, because Make assigns to m_codes, and vector::assign must not be given a range of its
    // own elements.
    const std::vector<int> codes = m_codes;
    if (!Make(m_vertexCount, codes.data(), int(codes.size()), m_data.empty() ? nullptr : m_data.data()))
        return false;
    // Without kept bytes the new buffer is dynamic and has no contents yet, so it counts as
    // unfilled until the next Unmap.
    m_filled = !m_data.empty();
    return true;
}

void* MapWholeBuffer(platform::IGpuDevice* gpu, GpuId buffer)
{
    return buffer && gpu ? gpu->MapDiscard(buffer) : nullptr;
}

bool UnmapFilledBuffer(platform::IGpuDevice* gpu, GpuId buffer, bool& filled)
{
    if (!buffer || !gpu)
        return false;
    gpu->Unmap(buffer);
    filled = true;
    return true;
}

void* CVertexBuffer::Map()
{
    return MapWholeBuffer(Gpu(), m_buffer);
}

bool CVertexBuffer::Unmap()
{
    return UnmapFilledBuffer(Gpu(), m_buffer, m_filled);
}

bool CVertexBuffer::Bind()
{
    platform::IGpuDevice* gpu = Gpu();
    if (!m_buffer || m_vertexCount < 1 || !gpu)
        return false;
    if (m_engine->Bound().vertexBuffer != m_buffer) {
        // The size was made as count times stride, so this division gives the stride back exactly.
        gpu->SetVertexBuffer(m_buffer, m_byteSize / m_vertexCount);
        m_engine->Bound().vertexBuffer = m_buffer;
    }
    return true;
}

platform::IGpuDevice* CVertexBuffer::PrepareDraw(EGpuTopology topology)
{
    platform::IGpuDevice* gpu = Gpu();
    return gpu && m_engine->Device().SetTopology(topology) ? gpu : nullptr;
}

// Nothing to draw counts as success, a range outside the buffer as failure: with 12 vertices and
// firstVertex 6, 2 triangles end at 12 and pass, 3 would end at 15 and fail.
bool CVertexBuffer::DrawTriangles(int firstVertex, int triangleCount)
{
    if (!m_buffer)
        return false;
    if (m_vertexCount < 1 || triangleCount < 1)
        return true;
    platform::IGpuDevice* gpu = PrepareDraw(EGpuTopology::TriangleList);
    if (!gpu)
        return false;
    // A draw never reads past the buffer's vertices.
    if (firstVertex < 0 || std::int64_t(firstVertex) + std::int64_t(triangleCount) * 3 > m_vertexCount)
        return false;
    gpu->Draw(triangleCount * 3, firstVertex);
    return true;
}

bool CVertexBuffer::DrawIndexed(int firstIndex, int triangleCount, int instanceCount)
{
    if (!m_buffer)
        return false;
    if (m_vertexCount < 1 || triangleCount < 1)
        return true;
    platform::IGpuDevice* gpu = PrepareDraw(EGpuTopology::TriangleList);
    if (!gpu || firstIndex < 0 || triangleCount > INT32_MAX / 3)
        return false;
    // A negative count picks the plain draw; 0 still goes to the instanced call, so
    // DrawIndexedInstanced raises negative counts to 0.
    if (instanceCount < 0)
        gpu->DrawIndexed(triangleCount * 3, firstIndex, 0);
    else
        gpu->DrawIndexedInstanced(triangleCount * 3, instanceCount, firstIndex);
    return true;
}

bool CVertexBuffer::DrawIndexedTriangles(int, int, int, int firstIndex, int triangleCount)
{
    return DrawIndexed(firstIndex, triangleCount, -1);
}

bool CVertexBuffer::DrawIndexedInstanced(int, int, int, int firstIndex, int triangleCount, int instanceCount)
{
    return DrawIndexed(firstIndex, triangleCount, std::max(instanceCount, 0));
}

bool CVertexBuffer::DrawAll(EGpuTopology topology)
{
    if (!m_buffer)
        return false;
    if (m_vertexCount < 1)
        return true;
    platform::IGpuDevice* gpu = PrepareDraw(topology);
    if (!gpu)
        return false;
    gpu->Draw(m_vertexCount, 0);
    return true;
}

bool CVertexBuffer::DrawStrip()
{
    return DrawAll(EGpuTopology::TriangleStrip);
}

bool CVertexBuffer::DrawLines()
{
    return DrawAll(EGpuTopology::LineList);
}

} // namespace graphengined3d11
