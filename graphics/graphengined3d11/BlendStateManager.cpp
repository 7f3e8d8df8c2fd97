#include "graphics/graphengined3d11/BlendStateManager.h"

#include "graphics/graphengined3d11/Direct3DDevice.h"

namespace graphengined3d11 {

using platform::EGpuBlend;

namespace {

struct SBlendMode {
    bool enable;
    EGpuBlend source;
    EGpuBlend destination;
};

const SBlendMode kModes[CBlendStateManager::kModes] = {
    {false, EGpuBlend::One, EGpuBlend::Zero},
    {true, EGpuBlend::SrcAlpha, EGpuBlend::InvSrcAlpha},
    {true, EGpuBlend::One, EGpuBlend::One},
    {true, EGpuBlend::SrcAlpha, EGpuBlend::One},
    {true, EGpuBlend::InvDestColor, EGpuBlend::One},
    {true, EGpuBlend::Zero, EGpuBlend::SrcColor},
    {true, EGpuBlend::InvSrcAlpha, EGpuBlend::Zero},
};

} // namespace

CBlendState::CBlendState(CBlendState&& other) noexcept : m_device(other.m_device), m_state(other.m_state)
{
    other.m_state = 0;
}

CBlendState::~CBlendState()
{
    Release();
}

void CBlendState::Release()
{
    if (m_state && m_device)
        m_device->Gpu().Destroy(m_state);
    m_state = 0;
}

bool CBlendState::Create(int mode, bool colorWrite, CDirect3DDevice& device)
{
    Release();
    if (mode < 0 || mode >= CBlendStateManager::kModes)
        return false;
    platform::SGpuBlendDesc desc;
    desc.enable = kModes[mode].enable;
    desc.source = kModes[mode].source;
    desc.destination = kModes[mode].destination;
    // The alpha written is always the source's.
    desc.sourceAlpha = EGpuBlend::One;
    desc.destinationAlpha = EGpuBlend::Zero;
    desc.writeMask = colorWrite ? 15 : 0;
    m_device = &device;
    m_state = device.Gpu().CreateBlendState(desc);
    return m_state != 0;
}

bool CBlendStateManager::Create(CDirect3DDevice& device)
{
    ReleaseAll();
    m_colorWriteOff.resize(kModes);
    m_colorWriteOn.resize(kModes);
    for (int mode = 0; mode < kModes; ++mode) {
        if (!m_colorWriteOff[mode].Create(mode, false, device))
            return false;
    }
    for (int mode = 0; mode < kModes; ++mode) {
        if (!m_colorWriteOn[mode].Create(mode, true, device))
            return false;
    }
    return true;
}

bool CBlendStateManager::Select(int mode, bool colorWrite, CDirect3DDevice& device)
{
    if (mode < 0 || mode >= kModes || !device.HasDevice())
        return false;
    platform::GpuId state = 0;
    if (mode != 0 || !colorWrite) {
        const std::vector<CBlendState>& table = colorWrite ? m_colorWriteOn : m_colorWriteOff;
        if (table.size() != kModes || !table[mode].Get())
            return false;
        state = table[mode].Get();
    }
    if (!m_known || state != m_current) {
        device.Gpu().SetBlendState(state);
        m_current = state;
        m_known = true;
    }
    return true;
}

void CBlendStateManager::ForgetCurrent()
{
    m_current = 0;
    m_known = false;
}

void CBlendStateManager::ReleaseAll()
{
    m_colorWriteOff.clear();
    m_colorWriteOn.clear();
    ForgetCurrent();
}

} // namespace graphengined3d11
