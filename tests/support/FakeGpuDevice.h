#pragma once

#include "platform/GpuDevice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A GPU device that does nothing but count: every call is counted by its
// name (the count found again by the name's address, so that counting costs
// a frame about what a driver's own bookkeeping would, not a string search
// per call), objects are numbered, and what the engine hands over (texture
// levels, state descriptions, shader code, buffer contents) is kept for the
// test to look at.
class CFakeGpuDevice final : public platform::IGpuDevice {
public:
    struct STexture {
        platform::SGpuTextureDesc desc;
        std::vector<std::vector<std::uint8_t>> levels; // rows packed
    };

    // What a test reads and steers; shared with the test by pointer since
    // the engine owns the device.
    struct SRecord {
        // Only ever added to: the device keeps the addresses of the counts.
        std::map<std::string, int> calls;
        std::map<platform::GpuId, STexture> textures;
        std::map<platform::GpuId, platform::SGpuBlendDesc> blends;
        std::map<platform::GpuId, std::vector<std::uint8_t>> buffers;
        std::map<platform::GpuId, std::string> shaders;
        std::vector<std::string> creations; // "kind:id" in creation order
        std::vector<platform::GpuId> destroyed;
        // Every Draw as (vertex count, first vertex), in order.
        std::vector<std::pair<int, int>> draws;
        platform::GpuId boundBlend = 0;
        platform::GpuId boundRasterizer = 0;
        bool failDevice = false;
        int maxSamples = 8;
        // Textures wider or higher than this are refused, as a card with
        // too little memory would; 0: no limit.
        int maxTextureSize = 0;
        bool hasDevice = false;
        // The most texels (times their samples) the textures alive held at
        // once, taken at each creation; a test may set it back to LiveTexels.
        std::int64_t peakTexels = 0;
        std::int64_t LiveTexels() const
        {
            std::int64_t texels = 0;
            for (const auto& [id, texture] : textures)
                texels += std::int64_t(texture.desc.width) * texture.desc.height * texture.desc.samples;
            return texels;
        }
        int Count(const std::string& name) const
        {
            const auto found = calls.find(name);
            return found == calls.end() ? 0 : found->second;
        }
    };

    explicit CFakeGpuDevice(SRecord& record) : m_record(record) {}

    bool CreateDevice(platform::WindowHandle window, int width, int height, int samples, bool vsync) override;
    void ReleaseDevice() override;
    bool HasDevice() const override { return m_record.hasDevice; }
    int GetQualityLevels(platform::EGpuFormat, int samples) override;
    platform::GpuId GetBackBuffer() override { return m_backBuffer; }
    platform::GpuId GetBackBufferDepth() override { return m_backDepth; }
    void GetBackBufferSize(int& width, int& height) override;
    bool Present(int syncInterval) override;
    platform::GpuId CreateBuffer(platform::EGpuBuffer kind, int size, platform::EGpuUsage usage,
                                 const void* data) override;
    void* MapDiscard(platform::GpuId buffer) override;
    void Unmap(platform::GpuId) override { Call("Unmap"); }
    void UpdateBuffer(platform::GpuId buffer, const void* data) override;
    platform::GpuId CreateTexture(const platform::SGpuTextureDesc& desc, const platform::SGpuLevelData* levels) override;
    bool UpdateTextureRows(platform::GpuId texture, int level, int top, int rows,
                           const platform::SGpuLevelData& data) override;
    bool ReadTexture(platform::GpuId texture, void* pixels, int pitch) override;
    bool ResolveTexture(platform::GpuId, platform::GpuId) override { return Call("ResolveTexture"), true; }
    platform::GpuId CreateVertexShader(const void* code, int size) override;
    platform::GpuId CreatePixelShader(const void* code, int size) override;
    platform::GpuId CreateInputLayout(const int* codes, int count) override;
    platform::GpuId CreateBlendState(const platform::SGpuBlendDesc& desc) override;
    platform::GpuId CreateSamplerState(const platform::SGpuSamplerDesc&) override { return New("sampler"); }
    platform::GpuId CreateDepthState(const platform::SGpuDepthDesc&) override { return New("depth"); }
    platform::GpuId CreateRasterizerState(const platform::SGpuRasterizerDesc&) override { return New("rasterizer"); }
    void Destroy(platform::GpuId object) override;

    void SetRenderTargets(platform::GpuId, platform::GpuId) override { Call("SetRenderTargets"); }
    void SetViewport(const platform::SGpuViewport& viewport) override;
    platform::SGpuViewport GetViewport() override { return m_viewport; }
    void ClearRenderTarget(platform::GpuId, const float*) override { Call("ClearRenderTarget"); }
    void ClearDepth(platform::GpuId, float) override { Call("ClearDepth"); }
    void SetBlendState(platform::GpuId state) override;
    void SetDepthState(platform::GpuId) override { Call("SetDepthState"); }
    void SetRasterizerState(platform::GpuId state) override;
    void SetSampler(int, platform::GpuId) override { Call("SetSampler"); }
    void SetTexture(int, platform::GpuId) override { Call("SetTexture"); }
    void SetVertexShader(platform::GpuId) override { Call("SetVertexShader"); }
    void SetPixelShader(platform::GpuId) override { Call("SetPixelShader"); }
    void SetInputLayout(platform::GpuId) override { Call("SetInputLayout"); }
    void SetVertexBuffer(platform::GpuId, int) override { Call("SetVertexBuffer"); }
    void SetIndexBuffer(platform::GpuId, bool) override { Call("SetIndexBuffer"); }
    void SetConstantBuffer(platform::EGpuStage, int, platform::GpuId) override { Call("SetConstantBuffer"); }
    void SetTopology(platform::EGpuTopology) override { Call("SetTopology"); }
    void Draw(int vertexCount, int firstVertex) override
    {
        Call("Draw");
        m_record.draws.emplace_back(vertexCount, firstVertex);
    }
    void DrawIndexed(int, int, int) override { Call("DrawIndexed"); }
    void DrawIndexedInstanced(int, int, int) override { Call("DrawIndexedInstanced"); }
    void ClearState() override { Call("ClearState"); }
    void SimulateDeviceLoss() override { m_lose = true; }

private:
    // Counts a call by its name, a string literal.
    void Call(const char* name)
    {
        SCount& slot = m_counts[reinterpret_cast<std::uintptr_t>(name) / 8 % kCountSlots];
        if (slot.name != name)
            slot = {name, &m_record.calls[name]};
        ++*slot.count;
    }
    platform::GpuId New(const char* kind);

    SRecord& m_record;
    // The record's counts of the names called lately, by the name's
    // address.
    struct SCount {
        const char* name = nullptr;
        int* count = nullptr;
    };
    static constexpr std::size_t kCountSlots = 64;
    std::array<SCount, kCountSlots> m_counts{};
    platform::GpuId m_nextId = 1;
    platform::GpuId m_backBuffer = 0;
    platform::GpuId m_backDepth = 0;
    platform::SGpuViewport m_viewport;
    bool m_lose = false;
};

} // namespace testsupport
