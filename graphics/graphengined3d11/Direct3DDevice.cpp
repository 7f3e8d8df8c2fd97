#include "graphics/graphengined3d11/Direct3DDevice.h"

namespace graphengined3d11 {

using platform::EGpuFormat;

CDirect3DDevice::CDirect3DDevice(std::unique_ptr<platform::IGpuDevice> gpu) : m_gpu(std::move(gpu)) {}

CDirect3DDevice::~CDirect3DDevice()
{
    ReleaseAll();
}

bool CDirect3DDevice::Create(platform::WindowHandle window, int width, int height, int samples, bool vsync)
{
    ReleaseAll();
    int count = 1;
    int quality = 0;
    // The device must exist before it can be asked for sample counts; a
    // first one at one sample answers, then the real one is made.
    if (samples > 1) {
        if (!m_gpu->CreateDevice(window, width, height, 1, vsync))
            return false;
        FindMultisample(EGpuFormat::Rgba8, samples, count, quality);
    }
    if (!m_gpu->CreateDevice(window, width, height, count, vsync)) {
        ReleaseAll();
        return false;
    }
    m_samples = count;
    m_backBufferView = m_gpu->GetBackBuffer();
    m_depthView = m_gpu->GetBackBufferDepth();
    SetRenderTargets(m_backBufferView, m_depthView);
    // The back buffer may be smaller than asked (what the device can make);
    // the picture is drawn over all of it.
    int backWidth = 0;
    int backHeight = 0;
    m_gpu->GetBackBufferSize(backWidth, backHeight);
    SetViewport(backWidth, backHeight);
    for (int test = 0; test < 2; ++test) {
        for (int write = 0; write < 2; ++write) {
            const GpuId state = m_gpu->CreateDepthState({test != 0, write != 0});
            if (!state) {
                ReleaseAll();
                return false;
            }
            m_depthStates[test * 2 + write] = state;
        }
    }
    const platform::SGpuRasterizerDesc rasterizers[3] = {
        {false, false, count != 1}, {true, true, count != 1}, {true, false, count != 1}};
    for (int mode = 0; mode < 3; ++mode) {
        m_rasterizerStates[mode] = m_gpu->CreateRasterizerState(rasterizers[mode]);
        if (!m_rasterizerStates[mode]) {
            ReleaseAll();
            return false;
        }
    }
    m_vsync = vsync;
    return true;
}

void CDirect3DDevice::ReleaseAll()
{
    if (m_gpu->HasDevice())
        m_gpu->ClearState();
    m_gpu->ReleaseDevice();
    m_depthStates.clear();
    m_currentDepthState = 0;
    for (GpuId& state : m_rasterizerStates)
        state = 0;
    m_backBufferView = m_depthView = 0;
    m_currentTarget = m_currentDepthTarget = 0;
    for (GpuId& view : m_boundTextures)
        view = 0;
    m_topology = platform::EGpuTopology::None;
    m_samples = 1;
    m_vsync = false;
    m_lost = false;
}

void CDirect3DDevice::FindMultisample(EGpuFormat format, int requested, int& count, int& quality)
{
    for (int n = requested; n >= 1; --n) {
        const int levels = m_gpu->GetQualityLevels(format, n);
        if (levels > 0) {
            count = n;
            quality = levels - 1;
            return;
        }
    }
}

bool CDirect3DDevice::SetRenderTargets(GpuId target, GpuId depth)
{
    if (!m_gpu->HasDevice())
        return false;
    m_gpu->SetRenderTargets(target, depth);
    m_currentTarget = target;
    m_currentDepthTarget = depth;
    return true;
}

bool CDirect3DDevice::UnbindAll()
{
    if (!m_gpu->HasDevice())
        return false;
    for (int stage = 0; stage < kStages; ++stage) {
        if (m_boundTextures[stage]) {
            m_gpu->SetTexture(stage, 0);
            m_boundTextures[stage] = 0;
        }
    }
    m_gpu->SetVertexShader(0);
    m_gpu->SetPixelShader(0);
    m_gpu->SetInputLayout(0);
    m_topology = platform::EGpuTopology::None;
    return true;
}

bool CDirect3DDevice::BindTexture(int stage, GpuId view)
{
    if (!m_gpu->HasDevice() || stage < 0 || stage >= kStages)
        return false;
    if (m_boundTextures[stage] == view)
        return true;
    m_gpu->SetTexture(stage, view);
    m_boundTextures[stage] = view;
    return true;
}

bool CDirect3DDevice::SetDepthState(bool test, bool write)
{
    if (!m_gpu->HasDevice())
        return false;
    const auto found = m_depthStates.find(int(test) * 2 + int(write));
    if (found == m_depthStates.end())
        return false;
    if (found->second != m_currentDepthState) {
        m_gpu->SetDepthState(found->second);
        m_currentDepthState = found->second;
    }
    return true;
}

bool CDirect3DDevice::SetViewport(int width, int height)
{
    if (!m_gpu->HasDevice())
        return false;
    m_gpu->SetViewport({0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f});
    return true;
}

bool CDirect3DDevice::SetCullMode(int mode)
{
    if (mode < 0 || mode > 2 || !m_gpu->HasDevice())
        return false;
    if (mode == 2) {
        // The default state, not the stored one of mode 2.
        m_gpu->SetRasterizerState(0);
        return true;
    }
    if (!m_rasterizerStates[mode])
        return false;
    m_gpu->SetRasterizerState(m_rasterizerStates[mode]);
    return true;
}

bool CDirect3DDevice::SetTopology(platform::EGpuTopology topology)
{
    if (!m_gpu->HasDevice())
        return false;
    if (topology != m_topology) {
        m_gpu->SetTopology(topology);
        m_topology = topology;
    }
    return true;
}

bool CDirect3DDevice::Present()
{
    if (!m_gpu->HasDevice())
        return true;
    if (!m_gpu->Present(m_vsync ? 1 : 0))
        m_lost = true;
    return !m_lost;
}

} // namespace graphengined3d11
