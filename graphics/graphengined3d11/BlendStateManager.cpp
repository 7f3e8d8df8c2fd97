#include "graphics/graphengined3d11/BlendStateManager.h"

#include "graphics/graphengined3d11/Direct3DDevice.h"

namespace graphengined3d11 {

using platform::EGpuBlend;

namespace {

struct SBlendMode {
    bool enable;
    EGpuBlend source;
    EGpuBlend destination;
    // The alpha factors while the alpha holds the cover: blending lays the
    // source's cover over the target's, the modes that add to or multiply
    // what is there keep it, those that replace it write the source's.
    EGpuBlend coverSource;
    EGpuBlend coverDestination;
};

const SBlendMode kModes[CBlendStateManager::kModes] = {
    {false, EGpuBlend::One, EGpuBlend::Zero, EGpuBlend::One, EGpuBlend::Zero},
    {true, EGpuBlend::SrcAlpha, EGpuBlend::InvSrcAlpha, EGpuBlend::One, EGpuBlend::InvSrcAlpha},
    {true, EGpuBlend::One, EGpuBlend::One, EGpuBlend::Zero, EGpuBlend::One},
    {true, EGpuBlend::SrcAlpha, EGpuBlend::One, EGpuBlend::Zero, EGpuBlend::One},
    {true, EGpuBlend::InvDestColor, EGpuBlend::One, EGpuBlend::Zero, EGpuBlend::One},
    {true, EGpuBlend::Zero, EGpuBlend::SrcColor, EGpuBlend::Zero, EGpuBlend::One},
    {true, EGpuBlend::InvSrcAlpha, EGpuBlend::Zero, EGpuBlend::One, EGpuBlend::Zero},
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

bool CBlendState::Create(int mode, bool colorWrite, bool alphaCover, CDirect3DDevice& device)
{
    Release();
    if (mode < 0 || mode >= CBlendStateManager::kModes)
        return false;
    platform::SGpuBlendDesc desc;
    desc.enable = kModes[mode].enable;
    desc.source = kModes[mode].source;
    desc.destination = kModes[mode].destination;
    // Otherwise the alpha written is the source's.
    desc.sourceAlpha = alphaCover ? kModes[mode].coverSource : EGpuBlend::One;
    desc.destinationAlpha = alphaCover ? kModes[mode].coverDestination : EGpuBlend::Zero;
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
    m_alphaCover.resize(kModes);
    for (int mode = 0; mode < kModes; ++mode) {
        if (!m_colorWriteOff[mode].Create(mode, false, false, device))
            return false;
    }
    for (int mode = 0; mode < kModes; ++mode) {
        if (!m_colorWriteOn[mode].Create(mode, true, false, device))
            return false;
    }
    for (int mode = 0; mode < kModes; ++mode) {
        if (!m_alphaCover[mode].Create(mode, true, true, device))
            return false;
    }
    return true;
}

bool CBlendStateManager::Select(int mode, bool colorWrite, bool alphaCover, CDirect3DDevice& device)
{
    if (mode < 0 || mode >= kModes || !device.HasDevice())
        return false;
    platform::GpuId state = 0;
    // Mode 0 writes the source's alpha either way.
    if (mode != 0 || !colorWrite) {
        const std::vector<CBlendState>& table = !colorWrite ? m_colorWriteOff : alphaCover ? m_alphaCover : m_colorWriteOn;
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
    m_alphaCover.clear();
    ForgetCurrent();
}

} // namespace graphengined3d11
