#pragma once

#include "platform/GpuDevice.h"

#include <map>
#include <memory>

namespace graphengined3d11 {

using platform::GpuId;

// The graph engine's hold on the GPU device: the back buffer and its depth
// buffer, the four depth states and three rasterizer states, and the small
// caches of what is bound (targets, texture stages, depth state, topology).
class CDirect3DDevice {
public:
    explicit CDirect3DDevice(std::unique_ptr<platform::IGpuDevice> gpu);
    CDirect3DDevice(const CDirect3DDevice&) = delete;
    CDirect3DDevice& operator=(const CDirect3DDevice&) = delete;
    virtual ~CDirect3DDevice();

    // samples: 0 (none), 2, 4, 8 or 16.
    bool Create(platform::WindowHandle window, int width, int height, int samples, bool vsync);
    void ReleaseAll();
    // From requested down to 1, the first count the device offers.
    void FindMultisample(platform::EGpuFormat format, int requested, int& count, int& quality);
    bool SetRenderTargets(GpuId target, GpuId depth);
    bool UnbindAll();
    bool BindTexture(int stage, GpuId view);
    bool SetDepthState(bool test, bool write);
    bool SetViewport(int width, int height);
    bool SetCullMode(int mode);
    bool SetTopology(platform::EGpuTopology topology);
    void ForgetDepthState() { m_currentDepthState = 0; }
    // False when the device reported itself lost.
    bool Present();

    bool HasDevice() const { return m_gpu->HasDevice(); }
    platform::IGpuDevice& Gpu() { return *m_gpu; }
    GpuId GetBackBufferView() const { return m_backBufferView; }
    GpuId GetDepthView() const { return m_depthView; }
    GpuId GetCurrentTarget() const { return m_currentTarget; }
    GpuId GetCurrentDepthTarget() const { return m_currentDepthTarget; }
    GpuId GetBoundTexture(int stage) const { return stage >= 0 && stage < kStages ? m_boundTextures[stage] : 0; }
    int GetSampleCount() const { return m_samples; }
    bool IsLost() const { return m_lost; }
    void MarkLost() { m_lost = true; }
    bool HasVerticalSync() const { return m_vsync; }

    static constexpr int kStages = 8;

private:
    std::unique_ptr<platform::IGpuDevice> m_gpu;
    GpuId m_backBufferView = 0;
    GpuId m_depthView = 0;
    GpuId m_currentTarget = 0;
    GpuId m_currentDepthTarget = 0;
    GpuId m_boundTextures[kStages] = {};
    platform::EGpuTopology m_topology = platform::EGpuTopology::None;
    std::map<int, GpuId> m_depthStates;
    GpuId m_currentDepthState = 0;
    GpuId m_rasterizerStates[3] = {};
    int m_samples = 1;
    bool m_vsync = false;
    bool m_lost = false;
};

} // namespace graphengined3d11
