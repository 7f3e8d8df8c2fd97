#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/GraphEngine.h"
#include "graphics/graphengine/GraphicsObjectManager.h"
#include "platform/GpuDevice.h"

#include <cstdint>
#include <vector>

namespace graphengined3d11 {

using platform::GpuId;

class CGraphEngine;
class CVertexBuffer;
class CIndexBuffer;
class CTexture;
class CRenderTarget;
class CViewport;
class CVertexShader;
class CPixelShader;

// The engine's list of each kind of resource.
graphengine::CGraphicsObjectManager<CVertexBuffer, IVertexBuffer>& ListOf(CGraphEngine& engine, CVertexBuffer*);
graphengine::CGraphicsObjectManager<CIndexBuffer, IIndexBuffer>& ListOf(CGraphEngine& engine, CIndexBuffer*);
graphengine::CGraphicsObjectManager<CTexture, ITexture>& ListOf(CGraphEngine& engine, CTexture*);
graphengine::CGraphicsObjectManager<CRenderTarget, IRenderTexture>& ListOf(CGraphEngine& engine, CRenderTarget*);
graphengine::CGraphicsObjectManager<CViewport, IViewport>& ListOf(CGraphEngine& engine, CViewport*);
graphengine::CGraphicsObjectManager<CVertexShader, IInterface>& ListOf(CGraphEngine& engine, CVertexShader*);
graphengine::CGraphicsObjectManager<CPixelShader, IInterface>& ListOf(CGraphEngine& engine, CPixelShader*);

// The engine's GPU device, or null without engine or device.
platform::IGpuDevice* GpuOf(CGraphEngine* engine);

// A resource held by one of the engine's lists: at a count of 1 only the
// list holds it and it becomes a candidate for the next collection; at 0
// it deletes itself. An engine that goes first detaches its objects, so a
// holder that lets go later finds no engine to tell.
template <class Interface, class Impl>
class CListedObject : public common::NotifyRefCounter<Interface> {
public:
    explicit CListedObject(CGraphEngine* engine) : m_engine(engine) {}
    void Detach() { m_engine = nullptr; }

protected:
    void OnReferenceCountChanged(int count) override
    {
        if (count == 0)
            delete this;
        else if (count == 1 && m_engine)
            ListOf(*m_engine, static_cast<Impl*>(this)).AddCandidate(static_cast<Impl*>(this));
    }

    platform::IGpuDevice* Gpu() const { return GpuOf(m_engine); }

    CGraphEngine* m_engine;
};

// Bytes of one vertex of a format (a code above 11 gives 0).
int VertexStride(const int* codes, int count);

// Map and unmap of a writable buffer of either kind: null or false
// without buffer or device; unmapping marks the contents filled.
void* MapWholeBuffer(platform::IGpuDevice* gpu, GpuId buffer);
bool UnmapFilledBuffer(platform::IGpuDevice* gpu, GpuId buffer, bool& filled);

class CVertexBuffer final : public CListedObject<IVertexBuffer, CVertexBuffer> {
public:
    using CListedObject::CListedObject;

    bool Create(int vertexCount, const int* codes, int codeCount, bool keepFlag) override;
    bool CreateWithData(int vertexCount, const int* codes, int codeCount, const void* data) override;
    void Clear() override;
    bool IsCreated() override { return m_buffer != 0; }
    void* Map() override;
    bool Unmap() override;
    int GetVertexCount() override { return m_vertexCount; }
    bool Bind() override;
    bool DrawTriangles(int firstVertex, int triangleCount) override;
    bool DrawIndexedTriangles(int, int, int, int firstIndex, int triangleCount) override;
    bool DrawStrip() override;
    bool DrawLines() override;
    bool DrawIndexedInstanced(int, int, int, int firstIndex, int triangleCount, int instanceCount) override;
    bool IsFilled() override { return m_filled; }

    // Device loss: the GPU buffer goes, what rebuilds it stays.
    void ReleaseGpu();
    bool Rebuild();
    int GetByteSize() const { return m_byteSize; }

private:
    ~CVertexBuffer() override;
    bool Make(int vertexCount, const int* codes, int codeCount, const void* data);
    // Sets the topology; the device to draw on, or null without one.
    platform::IGpuDevice* PrepareDraw(platform::EGpuTopology topology);
    // Every vertex in order, as a strip or as lines.
    bool DrawAll(platform::EGpuTopology topology);
    bool DrawIndexed(int firstIndex, int triangleCount, int instanceCount);

    GpuId m_buffer = 0;
    std::vector<int> m_codes;
    std::vector<std::uint8_t> m_data;
    int m_byteSize = 0;
    int m_vertexCount = 0;
    bool m_keepFlag = false;
    bool m_filled = false;
};

class CIndexBuffer final : public CListedObject<IIndexBuffer, CIndexBuffer> {
public:
    using CListedObject::CListedObject;

    bool Create(int count, bool indices32) override;
    bool CreateWithData(int count, bool indices32, const void* data) override;
    void Clear() override;
    bool IsFilled() override { return m_filled; }
    void* Map() override;
    bool Unmap() override;
    bool IsCreated() override { return m_count > 0; }
    int GetCount() override { return m_count; }
    bool Is16Bit() override { return !m_indices32; }
    bool Bind() override;

    void ReleaseGpu();
    bool Rebuild();
    int GetByteSize() const { return m_count * (m_indices32 ? 4 : 2); }

private:
    ~CIndexBuffer() override;
    bool Make(int count, bool indices32, const void* data);

    GpuId m_buffer = 0;
    std::vector<std::uint8_t> m_data;
    int m_count = 0;
    bool m_indices32 = false;
    bool m_filled = false;
};

class CTexture final : public CListedObject<ITexture, CTexture> {
public:
    using CListedObject::CListedObject;

    bool Create(ISurface* surface, bool mipmaps) override;
    void Clear() override;
    bool IsCreated() override { return m_texture != 0; }
    bool HasColor() override { return m_hasColor; }
    bool HasAlpha() override { return m_hasAlpha; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetImageWidth() override { return m_width; }
    int GetImageHeight() override { return m_height; }
    bool Bind(int stage, int filter, int unused, bool clamp) override;

    void ReleaseGpu();
    bool Rebuild();
    // The source surface's rows from top to bottom changed: the texture
    // takes them in place, with the rows of its mipmaps they make. Nothing
    // to do for a texture not made or made with coloured levels, which
    // show no pixel of the source.
    bool UpdateRows(int top, int bottom);
    int GetEstimate() const { return m_estimate; }
    // The device's texture, for tests that read it back; 0 when not created.
    GpuId GetGpuTexture() const { return m_texture; }

private:
    ~CTexture() override;

    GpuId m_texture = 0;
    ISurface* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_hasColor = false;
    bool m_hasAlpha = false;
    bool m_mipmaps = false;
    int m_estimate = 0;
};

class CRenderTarget final : public CListedObject<IRenderTexture, CRenderTarget> {
public:
    using CListedObject::CListedObject;

    bool Create(ISurface*, bool) override { return false; }
    void Clear() override;
    bool IsCreated() override { return m_texture != 0; }
    bool HasColor() override { return IsCreated(); }
    bool HasAlpha() override { return IsCreated(); }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetImageWidth() override { return m_width; }
    int GetImageHeight() override { return m_height; }
    bool Bind(int stage, int filter, int unused, bool clamp) override;
    bool Create(int width, int height, int third, int kind, int multisampleLevel, bool sixth) override;
    bool Begin() override;
    bool End() override;
    bool Unbind(int stage) override;
    bool CopyToSurface(ISurface* surface) override;

    void ReleaseGpu();
    bool Rebuild();
    // The source surface's rows from top to bottom changed: the texture
    // takes them in place, with the rows of its mipmaps they make. Nothing
    // to do for a texture not made or made with coloured levels, which
    // show no pixel of the source.
    bool UpdateRows(int top, int bottom);
    int GetEstimate() const { return m_estimate; }
    int GetMultisampleLevel() const { return m_multisampleLevel; }
    // The single-sample texture the target's picture ends in.
    GpuId GetGpuTexture() const { return m_texture; }

private:
    ~CRenderTarget() override;

    GpuId m_texture = 0;
    int m_width = 0;
    int m_height = 0;
    int m_third = 0;
    int m_kind = 0;
    int m_multisampleLevel = 0;
    bool m_sixth = false;
    GpuId m_multisampleTexture = 0;
    GpuId m_targetView = 0;
    GpuId m_depthTexture = 0;
    bool m_multisampled = false;
    bool m_begun = false;
    GpuId m_savedTarget = 0;
    GpuId m_savedDepth = 0;
    IViewport* m_viewport = nullptr;
    int m_estimate = 0;
};

class CViewport final : public CListedObject<IViewport, CViewport> {
public:
    using CListedObject::CListedObject;

    bool Apply() override;
    bool Restore() override;
    int GetX() override { return static_cast<int>(m_viewport.x); }
    int GetY() override { return static_cast<int>(m_viewport.y); }
    int GetWidth() override { return static_cast<int>(m_viewport.width); }
    int GetHeight() override { return static_cast<int>(m_viewport.height); }
    float GetMinDepth() override { return m_viewport.minDepth; }
    float GetMaxDepth() override { return m_viewport.maxDepth; }
    void Set(int x, int y, int width, int height, float minDepth, float maxDepth) override;

private:
    ~CViewport() override;

    platform::SGpuViewport m_viewport;
    platform::SGpuViewport m_saved;
    bool m_applied = false;
};

class CVertexShader final : public CListedObject<IInterface, CVertexShader> {
public:
    using CListedObject::CListedObject;

    bool Create(const std::uint8_t* code, int length, const std::vector<int>& codes);
    bool Bind();
    void ReleaseGpu();
    bool Rebuild();
    int GetCodeSize() const { return static_cast<int>(m_code.size()); }

private:
    ~CVertexShader() override;

    GpuId m_shader = 0;
    std::vector<std::uint8_t> m_code;
    GpuId m_layout = 0;
    std::vector<int> m_codes;
};

class CPixelShader final : public CListedObject<IInterface, CPixelShader> {
public:
    using CListedObject::CListedObject;

    bool Create(const std::uint8_t* code, int length);
    bool Bind();
    void ReleaseGpu();
    bool Rebuild();
    int GetCodeSize() const { return static_cast<int>(m_code.size()); }

private:
    ~CPixelShader() override;

    GpuId m_shader = 0;
    std::vector<std::uint8_t> m_code;
};

} // namespace graphengined3d11
