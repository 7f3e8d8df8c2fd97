#include "graphics/graphengined3d11/ConstantBuffer.h"

#include "graphics/graphengined3d11/GraphEngine.h"

#include <cstring>

namespace graphengined3d11 {

CConstantBuffer::~CConstantBuffer()
{
    Release();
}

void CConstantBuffer::Release()
{
    if (m_buffer && m_engine) {
        if (platform::IGpuDevice* gpu = GpuOf(m_engine))
            gpu->Destroy(m_buffer);
        SBoundObjects& bound = m_engine->Bound();
        for (GpuId* slot : {&bound.pixelConstant, &bound.vertexConstants[0], &bound.vertexConstants[1],
                            &bound.vertexConstants[2], &bound.vertexConstants[3]}) {
            if (*slot == m_buffer)
                *slot = 0;
        }
    }
    m_buffer = 0;
    m_copy.clear();
}

bool CConstantBuffer::Create(int size, CGraphEngine& engine)
{
    Release();
    platform::IGpuDevice* gpu = GpuOf(&engine);
    if (!gpu || size < 1)
        return false;
    m_engine = &engine;
    m_buffer = gpu->CreateBuffer(platform::EGpuBuffer::Constant, size, platform::EGpuUsage::Default, nullptr);
    if (!m_buffer)
        return false;
    m_copy.assign(std::size_t(size), 0);
    return true;
}

bool CConstantBuffer::BindVertex(int stage, CGraphEngine& engine)
{
    if (!m_buffer)
        return false;
    if (stage < 0 || stage > 3)
        return true;
    GpuId& bound = engine.Bound().vertexConstants[stage];
    if (bound != m_buffer) {
        engine.Device().Gpu().SetConstantBuffer(platform::EGpuStage::Vertex, stage, m_buffer);
        bound = m_buffer;
    }
    return true;
}

bool CConstantBuffer::BindPixel(CGraphEngine& engine)
{
    if (!m_buffer)
        return false;
    GpuId& bound = engine.Bound().pixelConstant;
    if (bound != m_buffer) {
        engine.Device().Gpu().SetConstantBuffer(platform::EGpuStage::Pixel, 0, m_buffer);
        bound = m_buffer;
    }
    return true;
}

bool CConstantBuffer::Update(const void* data, CGraphEngine& engine)
{
    if (!m_buffer)
        return false;
    if (std::memcmp(data, m_copy.data(), m_copy.size()) != 0) {
        engine.Device().Gpu().UpdateBuffer(m_buffer, data);
        std::memcpy(m_copy.data(), data, m_copy.size());
    }
    return true;
}

} // namespace graphengined3d11
