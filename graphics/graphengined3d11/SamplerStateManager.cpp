/*
 * Creates the sampler states for every pairing of filter and address mode up front, then selects
 * among them by stage. Create must succeed on a device before Select can find a full set. The
 * manager remembers the state at each stage and calls the device only when it changes.
 */
#include "graphics/graphengined3d11/SamplerStateManager.h"

#include "graphics/graphengined3d11/Direct3DDevice.h"

namespace graphengined3d11 {

using platform::EGpuFilter;

namespace {

struct SFilter {
    EGpuFilter filter;
    int maxAnisotropy;
};

const SFilter kFilters[CSamplerStateManager::kFilters] = {
    {EGpuFilter::Point, 16}, {EGpuFilter::Linear, 16}, {EGpuFilter::Anisotropic, 4},
    {EGpuFilter::Anisotropic, 8}, {EGpuFilter::Anisotropic, 16},
};

} // namespace

// The source gives up its id, so only one of the two objects destroys the state.
CSamplerState::CSamplerState(CSamplerState&& other) noexcept : m_device(other.m_device), m_state(other.m_state)
{
    other.m_state = 0;
}

CSamplerState::~CSamplerState()
{
    if (m_state && m_device)
        m_device->Gpu().Destroy(m_state);
}

bool CSamplerState::Create(int filter, bool wrap, CDirect3DDevice& device)
{
    // The old state goes before the filter is checked, so a bad filter leaves this object empty.
    if (m_state && m_device)
        m_device->Gpu().Destroy(m_state);
    m_state = 0;
    if (filter < 0 || filter >= CSamplerStateManager::kFilters)
        return false;
    m_device = &device;
    // Here kFilters is the table above, and wrap is inverted because the device is told whether to
    // clamp.
    m_state = device.Gpu().CreateSamplerState({kFilters[filter].filter, !wrap, kFilters[filter].maxAnisotropy});
    return m_state != 0;
}

bool CSamplerStateManager::Create(CDirect3DDevice& device)
{
    ReleaseAll();
    // Inside this class kFilters means the count of 5, which hides the table of the same name.
    m_wrapping.resize(kFilters);
    m_clamping.resize(kFilters);
    for (int filter = 0; filter < kFilters; ++filter) {
        if (!m_wrapping[filter].Create(filter, true, device))
            return false;
    }
    for (int filter = 0; filter < kFilters; ++filter) {
        if (!m_clamping[filter].Create(filter, false, device))
            return false;
    }
    ForgetBound();
    return true;
}

bool CSamplerStateManager::Select(int stage, int filter, bool clamp, CDirect3DDevice& device)
{
    const std::vector<CSamplerState>& set = clamp ? m_clamping : m_wrapping;
    // An id of 0 marks a state that was not created, as after a Create that stopped halfway.
    if (stage < 0 || stage >= kStages || filter < 0 || filter >= int(set.size()) || !set[filter].Get() ||
        !device.HasDevice())
        return false;
    const platform::GpuId state = set[filter].Get();
    if (m_bound[stage] != state) {
        device.Gpu().SetSampler(stage, state);
        m_bound[stage] = state;
    }
    return true;
}

void CSamplerStateManager::ReleaseAll()
{
    // The remembered ids are about to be destroyed; a new state reusing one would otherwise pass
    // as already bound.
    ForgetBound();
    m_wrapping.clear();
    m_clamping.clear();
}

} // namespace graphengined3d11
