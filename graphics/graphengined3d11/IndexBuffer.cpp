/*
 * Keeps an index buffer on the GPU together with what is needed to make it again after a device
 * loss. Buffers made with data are immutable and keep a copy of their bytes; those made without
 * are dynamic and come back empty, to be filled again through Map and Unmap.
 */
#include "graphics/graphengined3d11/GraphEngine.h"

namespace graphengined3d11 {

using platform::EGpuUsage;

CIndexBuffer::~CIndexBuffer()
{
    ReleaseGpu();
}

void CIndexBuffer::ReleaseGpu()
{
    if (m_buffer) {
        if (platform::IGpuDevice* gpu = Gpu())
            gpu->Destroy(m_buffer);
        // A stale id left here could make Bind skip the call for a later buffer that got the same
        // id.
        if (m_engine && m_engine->Bound().indexBuffer == m_buffer)
            m_engine->Bound().indexBuffer = 0;
    }
    m_buffer = 0;
    m_filled = false;
}

void CIndexBuffer::Clear()
{
    ReleaseGpu();
    m_data.clear();
    m_count = 0;
    m_indices32 = false;
}

bool CIndexBuffer::Make(int count, bool indices32, const void* data)
{
    platform::IGpuDevice* gpu = Gpu();
    const int size = indices32 ? 4 : 2;
    // Keeps count * size within an int: with 4-byte indices the largest count is 536870911.
    if (!gpu || count < 1 || count > INT32_MAX / size)
        return false;
    m_buffer = gpu->CreateBuffer(platform::EGpuBuffer::Index, count * size,
                                 data ? EGpuUsage::Immutable : EGpuUsage::Dynamic, data);
    if (!m_buffer)
        return false;
    m_count = count;
    m_indices32 = indices32;
    return true;
}

bool CIndexBuffer::Create(int count, bool indices32)
{
    Clear();
    return Make(count, indices32, nullptr);
}

bool CIndexBuffer::CreateWithData(int count, bool indices32, const void* data)
{
    Clear();
    if (!data || !Make(count, indices32, data))
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Has to follow Make, which sets the count and width behind GetByteSize: six 16-bit indices
    // give 12 bytes.
    m_data.assign(bytes, bytes + GetByteSize());
    m_filled = true;
    return true;
}

// Expects ReleaseGpu to have run, since Make overwrites m_buffer. A buffer that was never made
// counts as success.
bool CIndexBuffer::Rebuild()
{
    if (m_count < 1)
        return true;
    if (!Make(m_count, m_indices32, m_data.empty() ? nullptr : m_data.data()))
        return false;
    m_filled = !m_data.empty();
    return true;
}

void* CIndexBuffer::Map()
{
    // Without a buffer there is nothing to map: null, never a stray pointer.
    return MapWholeBuffer(Gpu(), m_buffer);
}

bool CIndexBuffer::Unmap()
{
    return UnmapFilledBuffer(Gpu(), m_buffer, m_filled);
}

bool CIndexBuffer::Bind()
{
    platform::IGpuDevice* gpu = Gpu();
    if (!m_buffer || !gpu)
        return false;
    if (m_engine->Bound().indexBuffer != m_buffer) {
        gpu->SetIndexBuffer(m_buffer, m_indices32);
        m_engine->Bound().indexBuffer = m_buffer;
    }
    return true;
}

} // namespace graphengined3d11
