#pragma once

#include "foundation/common/Interface.h"
#include "foundation/graphics/GuardBand.h"

#include <cstdint>

class ISurface;
class IRenderParam;
class IDrawParam;

// The graph engine's interfaces: the one door to the GPU and the resources
// it hands out. Every resource is also held by one of the engine's lists;
// when its last outside reference goes it is destroyed at the next
// collection (the start of the next frame), and after a device loss the
// engine rebuilds it from what it kept, so holders keep their interfaces.

class IVertexBuffer : public IInterface {
public:
    // A writable buffer of count vertices of the format given by element
    // codes (0-11); keepFlag is only kept.
    virtual bool Create(int vertexCount, const int* codes, int codeCount, bool keepFlag) = 0;
    // A buffer filled once from data, which it keeps for a rebuild.
    virtual bool CreateWithData(int vertexCount, const int* codes, int codeCount, const void* data) = 0;
    virtual void Clear() = 0;
    virtual bool IsCreated() = 0;
    // The whole buffer for writing, its old contents discarded; null
    // without a buffer.
    virtual void* Map() = 0;
    virtual bool Unmap() = 0;
    virtual int GetVertexCount() = 0;
    virtual bool Bind() = 0;
    virtual bool DrawTriangles(int firstVertex, int triangleCount) = 0;
    virtual bool DrawIndexedTriangles(int unused1, int unused2, int unused3, int firstIndex, int triangleCount) = 0;
    virtual bool DrawStrip() = 0;
    virtual bool DrawLines() = 0;
    virtual bool DrawIndexedInstanced(int unused1, int unused2, int unused3, int firstIndex, int triangleCount,
                                      int instanceCount) = 0;
    // False after a device loss until the holder fills it again.
    virtual bool IsFilled() = 0;

protected:
    ~IVertexBuffer() = default;
};

class IIndexBuffer : public IInterface {
public:
    virtual bool Create(int count, bool indices32) = 0;
    virtual bool CreateWithData(int count, bool indices32, const void* data) = 0;
    virtual void Clear() = 0;
    virtual bool IsFilled() = 0;
    virtual void* Map() = 0;
    virtual bool Unmap() = 0;
    virtual bool IsCreated() = 0;
    virtual int GetCount() = 0;
    virtual bool Is16Bit() = 0;
    virtual bool Bind() = 0;

protected:
    ~IIndexBuffer() = default;
};

class ITexture : public IInterface {
public:
    virtual bool Create(ISurface* surface, bool mipmaps) = 0;
    virtual void Clear() = 0;
    virtual bool IsCreated() = 0;
    virtual bool HasColor() = 0;
    virtual bool HasAlpha() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetImageWidth() = 0;
    virtual int GetImageHeight() = 0;
    // Stage 0-7, filter 0 point, 1 linear, 2-4 anisotropic 4, 8, 16.
    virtual bool Bind(int stage, int filter, int unused, bool clamp) = 0;

protected:
    ~ITexture() = default;
};

class IRenderTexture : public ITexture {
public:
    using ITexture::Create;
    // kind 1 RGBA 8-bit, 2 RGBA half float, 3 RG half float, 4 R float;
    // multisample level 1-4 for 2, 4, 8 or 16 samples, else none. The third
    // and sixth arguments are only kept.
    virtual bool Create(int width, int height, int third, int kind, int multisampleLevel, bool sixth) = 0;
    virtual bool Begin() = 0;
    virtual bool End() = 0;
    virtual bool Unbind(int stage) = 0;
    // Needs a surface of exactly the target's size.
    virtual bool CopyToSurface(ISurface* surface) = 0;

protected:
    ~IRenderTexture() = default;
};

class IViewport : public IInterface {
public:
    virtual bool Apply() = 0;
    virtual bool Restore() = 0;
    virtual int GetX() = 0;
    virtual int GetY() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual float GetMinDepth() = 0;
    virtual float GetMaxDepth() = 0;
    virtual void Set(int x, int y, int width, int height, float minDepth, float maxDepth) = 0;

protected:
    ~IViewport() = default;
};

// A participant of the engine's frame: asked to prepare, then to draw.
class IGraphPlugin {
public:
    virtual bool Prepare() = 0;
    virtual bool Draw() = 0;
    virtual void ReleaseResources() = 0;
    virtual bool WantsToDraw() = 0;

protected:
    ~IGraphPlugin() = default;
};

// The block of values that selects a 3-D shader variant. Not counted: its
// owner deletes it.
class IShaderParam {
public:
    virtual int GetLevel() = 0;
    virtual int GetKind() = 0;
    virtual bool IsShadowMap() = 0;
    virtual bool IsShadeOff() = 0;
    virtual bool IsDOF() = 0;
    virtual bool IsSSAO() = 0;
    virtual bool IsBicubic() = 0;
    virtual std::uint8_t GetShadowMode() = 0;
    virtual int GetBumpMode() = 0;
    virtual std::uint8_t GetFog() = 0;
    virtual std::uint8_t GetLightMap() = 0;
    virtual std::uint8_t GetZ() = 0;
    virtual std::uint8_t GetLighting() = 0;
    virtual std::uint8_t GetSoftFogEdge() = 0;
    virtual int GetTextureLapping() = 0;
    virtual std::uint8_t GetTexture() = 0;
    virtual int GetDebug() = 0;
    virtual std::uint8_t GetVertexOperation() = 0;
    virtual std::uint8_t GetEnvMapping() = 0;
    virtual std::uint8_t GetSpecularMode() = 0;
    virtual std::uint8_t GetSkyDome() = 0;
    virtual std::uint8_t GetZOffset() = 0;
    virtual std::uint8_t GetGrayscale() = 0;
    virtual std::uint8_t GetEdge() = 0;
    virtual std::uint8_t GetDrawInstancing() = 0;
    virtual std::uint8_t GetShadeOffG() = 0;
    virtual std::uint8_t GetShadeOffW() = 0;
    virtual int GetShadeOffSize() = 0;
    virtual ~IShaderParam() = default;
};

// The view's settings the engine reads when it makes its device: key 0 the
// anti-aliasing level, key 1 vertical sync. Not counted.
class IDXOption {
public:
    // The value of key 0 or 1; 0 for other keys.
    virtual int GetOption(int key) = 0;
    // Scripts change the options through the main view, which rebuilds the
    // device for a new value. Holders that only hand values to the engine
    // refuse changes.
    virtual bool Set(int /*key*/, int /*value*/) { return false; }
    // False, value untouched, for keys other than 0 and 1.
    virtual bool Get(int key, int& value)
    {
        if (key != 0 && key != 1)
            return false;
        value = GetOption(key);
        return true;
    }

protected:
    ~IDXOption() = default;
};

// A picture drawn over nothing and laid later over what lies under it
// gives what drawing straight there would when every draw's share is kept.
// Each blend mode takes a pixel's colour d to colour + d x through, a
// share of each channel let through: 0 replacing (modes 0 and 6), 1 -
// source alpha blending (1), 1 adding (2, 3), 1 - source screening (4), the
// source multiplying (5). Drawn in turn over black, the draws give the
// picture's colour, and their shares multiply into the picture's share:
// laid, the picture is colour + under x through. The grey shares fit the
// picture's alpha; the tinting ones, screen and multiply, each channel its
// own, need a picture of their own.
enum class EBlendCompose {
    // The modes as they are, the alpha written the source's.
    Straight,
    // The colour as the modes write it; the alpha, cleared to 1, the grey
    // share let through, which the tinting modes keep.
    Through,
    // In place of the colour, over white, the tinting modes' share by
    // channel, which the other modes keep; the alpha is kept.
    Tint,
};

class IGraphEngine : public IInterface {
public:
    virtual void ReleaseDevice() = 0;
    virtual bool CreateIfNeeded() = 0;
    virtual bool HasDevice() = 0;
    virtual bool SetBackBufferSize(int width, int height) = 0;
    virtual bool IsDeviceLost() = 0;
    virtual bool ReleaseDeviceResources() = 0;
    virtual bool RestoreDeviceResources() = 0;
    virtual void SetViewSize(int width, int height) = 0;
    virtual int GetViewWidth() = 0;
    virtual int GetViewHeight() = 0;
    virtual int GetBackBufferWidth() = 0;
    virtual int GetBackBufferHeight() = 0;
    virtual bool AddPlugin(IGraphPlugin* plugin) = 0;
    virtual bool RemovePlugin(IGraphPlugin* plugin) = 0;
    virtual bool AnyPluginWantsToDraw() = 0;
    virtual void ReleasePluginResources() = 0;
    virtual void ClearPlugins() = 0;
    virtual IIndexBuffer* CreateIndexBuffer() = 0;
    virtual IRenderTexture* CreateRenderTexture() = 0;
    virtual ITexture* CreateTexture() = 0;
    virtual IVertexBuffer* CreateVertexBuffer() = 0;
    virtual IViewport* CreateViewport() = 0;
    virtual ITexture* GetCachedTexture(ISurface* surface, bool mipmaps) = 0;
    // The surface's rows from top to bottom were written since its texture
    // was made: the texture cached for it, if any, takes them in place. A
    // cached texture otherwise keeps the pixels it was made of; only the
    // owner of a surface that writes rows no texel in use shows (room
    // being filled) may rely on this. False when no texture took them.
    virtual bool UpdateCachedTexture(ISurface* surface, int top, int bottom) = 0;
    // colour is 0xAARRGGBB.
    virtual bool Clear(std::uint32_t colour) = 0;
    virtual bool ClearWithDepth(std::uint32_t colour, float unused) = 0;
    virtual bool BeginFrame() = 0;
    virtual bool SetBackBufferTarget() = 0;
    virtual bool DrawPlugins() = 0;
    virtual bool EndFrame() = 0;
    virtual bool Present() = 0;
    virtual bool CaptureFrame(ISurface* surface) = 0;
    virtual bool SupportsMode(int mode) = 0;
    virtual int GetAntiAliasLevel() = 0;
    virtual bool SupportsAntiAliasLevel(int level) = 0;
    virtual bool SupportsFeatureA() = 0;
    virtual bool SupportsFilterPass() = 0;
    virtual bool SupportsAnisotropy() = 0;
    virtual int GetMaxAnisotropy() = 0;
    virtual bool SupportsShadowMap() = 0;
    virtual bool SupportsFeatureB() = 0;
    virtual bool SupportsFeatureC() = 0;
    virtual bool SupportsFeatureD() = 0;
    virtual bool SupportsFeatureE() = 0;
    virtual bool ResetDrawState() = 0;
    // Colours are 0xAARRGGBB; the rectangles are in pixels of the target.
    virtual bool SetupSpriteDraw(int unused1, bool perspective, int blendType, bool textureAlpha,
                                 std::uint32_t mulColor, std::uint32_t addColor, bool yuv, bool mask, float maskLeft,
                                 float maskTop, float maskRight, float maskBottom, float maskWidth, float maskHeight,
                                 int unused15, bool clip, float clipLeft, float clipTop, float clipRight,
                                 float clipBottom, int unused21, int unused22) = 0;
    virtual bool SetupTransformedSpriteDraw(bool useTexture, bool vertexColor, bool vertexAlpha, bool textureAlpha,
                                            bool useBackBufferSize, std::uint32_t mulColor) = 0;
    virtual bool SetBlendMode(int mode) = 0;
    virtual bool SetAlphaTest(int setting, int reference) = 0;
    virtual bool SetDepthTest(bool on) = 0;
    virtual bool SetDepthWrite(bool on) = 0;
    virtual bool SetColorWrite(bool on) = 0;
    // How the blend modes write into a picture drawn over nothing that is
    // laid later over what lies under it (EBlendCompose). Straight again
    // after the draw state is reset or the back buffer bound.
    virtual bool SetBlendCompose(EBlendCompose compose) = 0;
    // Whether a tinting mode (screen or multiply) was selected, the colour
    // written, since the compose was last set to Through: what lies under
    // the picture then shows through it by a tint of its own, which the
    // picture drawn again with Tint holds.
    virtual bool WasThroughTinted() const = 0;
    virtual bool SetCullMode(int mode) = 0;
    // The 3-D passes: shaders and constants are set up, the caller draws.
    virtual bool SetupModelShader(IRenderParam* renderParams, IDrawParam* drawParams, IShaderParam* shaderParam) = 0;
    // g and w pick the blur variant, taps its width (at most 32).
    virtual bool SetupShadeOffPass(int g, int w, int taps, int horizontal, int width, int height) = 0;
    // Mode, three floats passed as their bits, target width and height;
    // depth: where the view lies in the depth picture read.
    virtual bool SetupDOFPass(int a1, int a2, int a3, int a4, int a5, int a6, const graphics::SGuardBand& depth) = 0;
    // Projection width and height, nine floats as their bits, target width
    // and height; where the view lies in the depth picture read and in the
    // target drawn.
    virtual bool SetupSSAOPass(const int* thirteenWords, const graphics::SGuardBand& depth,
                               const graphics::SGuardBand& target) = 0;
    // The bicubic scaling of a picture of the source size to the back buffer.
    virtual bool SetupScreenFilter(int unused1, int unused2, int sourceWidth, int sourceHeight) = 0;
    // Drops the current 3-D shaders; the next pass selects them again.
    virtual bool EndEffectPass() = 0;
    virtual int GetGpuMemorySize() = 0;
    virtual void SetMipLevelColoring(bool on) = 0;
    virtual bool GetMipLevelColoring() = 0;
    virtual void CollectUnusedResources() = 0;

protected:
    ~IGraphEngine() = default;
};
