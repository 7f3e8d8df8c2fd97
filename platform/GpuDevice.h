#pragma once

#include "platform/WindowHandle.h"

#include <cstdint>
#include <memory>

// The GPU as the graph engine sees it: one device with its immediate
// context on a window, shaped after the Direct3D 11 calls the engine makes
// (buffers, textures and their views, shaders with input layouts, state
// objects, a back buffer presented to the window). The engine keeps its own
// caches of what is bound; a device does what it is told, every time.
//
// Objects are numbers (0 is none) that stay valid until Destroy or
// ReleaseDevice. A texture number also names its views: the shader
// resource, the render target and the depth target are the texture itself.
// Two backends: OpenGL (the real one, also headless on Mesa) and a fake
// that counts calls for tests (tests/support).
namespace platform {

using GpuId = std::uint32_t;

enum class EGpuFormat { Rgba8, Rgba16F, Rg16F, R32F, Depth24Stencil8 };
enum class EGpuBuffer { Vertex, Index, Constant };
// Immutable: filled at creation. Dynamic: rewritten whole through MapDiscard.
// Default: rewritten whole through UpdateBuffer.
enum class EGpuUsage { Immutable, Dynamic, Default };
enum class EGpuStage { Vertex, Pixel };
enum class EGpuTopology { None, TriangleList, TriangleStrip, LineList };
enum class EGpuBlend { Zero, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestColor, InvDestColor };
enum class EGpuFilter { Point, Linear, Anisotropic };

struct SGpuTextureDesc {
    int width = 0;
    int height = 0;
    int levels = 1;
    int samples = 1;
    EGpuFormat format = EGpuFormat::Rgba8;
    bool renderTarget = false;
};

// One level's bytes at creation: rows pitch bytes apart, row 0 the top.
struct SGpuLevelData {
    const void* pixels = nullptr;
    int pitch = 0;
};

struct SGpuBlendDesc {
    bool enable = false;
    EGpuBlend source = EGpuBlend::One;
    EGpuBlend destination = EGpuBlend::Zero;
    EGpuBlend sourceAlpha = EGpuBlend::One;
    EGpuBlend destinationAlpha = EGpuBlend::Zero;
    std::uint8_t writeMask = 15; // 1 red, 2 green, 4 blue, 8 alpha
};

struct SGpuSamplerDesc {
    EGpuFilter filter = EGpuFilter::Linear;
    bool clamp = false;
    int maxAnisotropy = 16;
};

// Depth function less-or-equal, stencil off.
struct SGpuDepthDesc {
    bool test = false;
    bool write = false;
};

struct SGpuRasterizerDesc {
    bool cullBack = false;
    bool frontCounterClockwise = false;
    bool multisample = false;
};

struct SGpuViewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

class IGpuDevice {
public:
    virtual ~IGpuDevice() = default;

    // The device, its context on the window and a back buffer of that size
    // and sample count (1 for none) with a depth-stencil buffer. A side
    // beyond what the device can make is cut to the most it can
    // (GetBackBufferSize): the window may be larger than any picture the
    // device makes, and Present stretches the back buffer over it.
    virtual bool CreateDevice(WindowHandle window, int width, int height, int samples, bool vsync) = 0;
    // The back buffer's size; 0 x 0 without a device.
    virtual void GetBackBufferSize(int& width, int& height) = 0;
    // Destroys every object and the context.
    virtual void ReleaseDevice() = 0;
    virtual bool HasDevice() const = 0;
    // Quality levels the device offers for that many samples (0: none).
    virtual int GetQualityLevels(EGpuFormat format, int samples) = 0;
    virtual GpuId GetBackBuffer() = 0;
    virtual GpuId GetBackBufferDepth() = 0;
    // Shows the back buffer; false when the device was lost (reset).
    virtual bool Present(int syncInterval) = 0;

    // Buffers. data may be null except for Immutable.
    virtual GpuId CreateBuffer(EGpuBuffer kind, int size, EGpuUsage usage, const void* data) = 0;
    virtual void* MapDiscard(GpuId buffer) = 0;
    virtual void Unmap(GpuId buffer) = 0;
    virtual void UpdateBuffer(GpuId buffer, const void* data) = 0;

    // Textures. levels holds desc.levels entries, or is null for a texture
    // whose contents are rendered.
    virtual GpuId CreateTexture(const SGpuTextureDesc& desc, const SGpuLevelData* levels) = 0;
    // Writes the rows of a level of a single-sample texture from top on,
    // whole rows of the level's width; false for rows outside it.
    virtual bool UpdateTextureRows(GpuId texture, int level, int top, int rows, const SGpuLevelData& data) = 0;
    // Copies level 0 of a single-sample texture into rows pitch bytes apart.
    virtual bool ReadTexture(GpuId texture, void* pixels, int pitch) = 0;
    // The same as four floats a texel, rows packed, for float targets whose
    // values do not fit in bytes (depth pictures); false where a device
    // cannot.
    virtual bool ReadTextureFloats(GpuId, float*) { return false; }
    // Resolves a multisampled texture into a single-sample one of its size.
    virtual bool ResolveTexture(GpuId destination, GpuId source) = 0;

    // Shaders: code as the archives hold it. The input layout reads one
    // attribute per element code (codes 0-11), packed in order.
    virtual GpuId CreateVertexShader(const void* code, int size) = 0;
    virtual GpuId CreatePixelShader(const void* code, int size) = 0;
    virtual GpuId CreateInputLayout(const int* codes, int count) = 0;

    virtual GpuId CreateBlendState(const SGpuBlendDesc& desc) = 0;
    virtual GpuId CreateSamplerState(const SGpuSamplerDesc& desc) = 0;
    virtual GpuId CreateDepthState(const SGpuDepthDesc& desc) = 0;
    virtual GpuId CreateRasterizerState(const SGpuRasterizerDesc& desc) = 0;

    virtual void Destroy(GpuId object) = 0;

    // The context. Binding 0 binds nothing (the default state).
    virtual void SetRenderTargets(GpuId colour, GpuId depth) = 0;
    virtual void SetViewport(const SGpuViewport& viewport) = 0;
    virtual SGpuViewport GetViewport() = 0;
    virtual void ClearRenderTarget(GpuId colour, const float rgba[4]) = 0;
    virtual void ClearDepth(GpuId depth, float value) = 0;
    virtual void SetBlendState(GpuId state) = 0;
    virtual void SetDepthState(GpuId state) = 0;
    virtual void SetRasterizerState(GpuId state) = 0;
    virtual void SetSampler(int stage, GpuId sampler) = 0;
    virtual void SetTexture(int stage, GpuId texture) = 0;
    virtual void SetVertexShader(GpuId shader) = 0;
    virtual void SetPixelShader(GpuId shader) = 0;
    virtual void SetInputLayout(GpuId layout) = 0;
    virtual void SetVertexBuffer(GpuId buffer, int stride) = 0;
    virtual void SetIndexBuffer(GpuId buffer, bool indices32) = 0;
    virtual void SetConstantBuffer(EGpuStage stage, int slot, GpuId buffer) = 0;
    virtual void SetTopology(EGpuTopology topology) = 0;
    virtual void Draw(int vertexCount, int firstVertex) = 0;
    virtual void DrawIndexed(int indexCount, int firstIndex, int baseVertex) = 0;
    virtual void DrawIndexedInstanced(int indexCount, int instanceCount, int firstIndex) = 0;
    // Unbinds everything and returns every state to its default.
    virtual void ClearState() = 0;

    // Makes the next Present report a lost device (tests and debugging).
    virtual void SimulateDeviceLoss() = 0;
};

// The OpenGL device (4.5 core, or 3.3 core with clip control).
std::unique_ptr<IGpuDevice> CreateGlDevice();

} // namespace platform
