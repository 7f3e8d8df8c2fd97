#pragma once

#include "platform/GpuDevice.h"

#include <array>
#include <vector>

namespace graphengined3d11 {

class CDirect3DDevice;

// One sampler state object.
class CSamplerState {
public:
    CSamplerState() = default;
    CSamplerState(CSamplerState&& other) noexcept;
    CSamplerState& operator=(CSamplerState&&) = delete;
    virtual ~CSamplerState();

    // Filter 0 point, 1 linear, 2-4 anisotropic (4, 8, 16).
    bool Create(int filter, bool wrap, CDirect3DDevice& device);
    platform::GpuId Get() const { return m_state; }

private:
    CDirect3DDevice* m_device = nullptr;
    platform::GpuId m_state = 0;
};

// The ten sampler states (five filters, wrapping or clamping) and the one
// bound at each of the eight pixel stages.
class CSamplerStateManager {
public:
    virtual ~CSamplerStateManager() = default;

    bool Create(CDirect3DDevice& device);
    bool Select(int stage, int filter, bool clamp, CDirect3DDevice& device);
    void ReleaseAll();
    void ForgetBound() { m_bound.fill(0); }

    static constexpr int kFilters = 5;
    static constexpr int kStages = 8;

private:
    std::vector<CSamplerState> m_wrapping;
    std::vector<CSamplerState> m_clamping;
    std::array<platform::GpuId, kStages> m_bound{};
};

} // namespace graphengined3d11
