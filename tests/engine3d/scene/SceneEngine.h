#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/math3d/Matrix.h"
#include "graphics/sealengine/DrawParam.h"

#include <functional>
#include <string>
#include <vector>

namespace scenetest {

// What the scene's drawing asked of the engine and of the resources it
// handed out, one text a call, in order: "SetBlendMode(6)",
// "rt2.Bind(0,1,clamp)", "vb1.Draw", "vb1.DrawIndexed(first,triangles)",
// "ib2.CreateWithData(count,16)", "vb3.Create(vertices)", "vb3.DrawLines".
using CallLog = std::vector<std::string>;

// The switches and matrices of the last model-shader set-up.
struct SModelShaderCall {
    int level = 0;
    int mode = 0;
    bool vertexOperation = false;
    bool drawInstancing = false;
    bool softFogEdge = false;
    bool skinning = false;
    bool screenAlphaMultiply = false;
    bool lighting = false;
    math3d::SMatrix world;
    math3d::SMatrix view;
    math3d::SMatrix projection;
};

// A graph engine for the scene's tests: every call goes on to a real engine
// (on the counting fake device or on GL), but the capability answers are
// the test's, the model-shader set-up is recorded (and can be made to
// fail) before it goes on, and the resources it hands out are wrapped so
// that their calls join the log. A render target's creation can be made to
// fail.
class CSceneEngine final : public common::SuicideRefCounter<IGraphEngine> {
public:
    explicit CSceneEngine(IGraphEngine& inner) : m_inner(inner) { m_inner.AddRef(); }

    bool anisotropy = true;
    int maxAnisotropy = 16;
    bool highLevel = true;
    // Level 2, shadow maps, depth targets, soft fog edges, depth of field,
    // ambient occlusion and instancing.
    bool level2 = true;
    bool shadowMaps = true;
    bool depthTargets = true;
    bool softFogEdge = true;
    bool depthOfField = true;
    bool occlusion = true;
    bool instancing = true;
    bool modelShaderAnswer = true;
    // The n-th render-target creation (counted from 1) fails; 0 none.
    int failingTargetCreation = 0;
    // A creation of a render target of the size and format this answers
    // true for fails.
    std::function<bool(int width, int height, int format)> refusesTarget;
    CallLog log;
    SModelShaderCall lastModelShader;
    int targetCreations = 0;

    // Wraps an outside texture (made by the inner engine) so that its binds
    // are logged under the name.
    ITexture* Logged(ITexture* inner, const std::string& name);

    void ReleaseDevice() override { m_inner.ReleaseDevice(); }
    bool CreateIfNeeded() override { return m_inner.CreateIfNeeded(); }
    bool HasDevice() override { return m_inner.HasDevice(); }
    bool SetBackBufferSize(int width, int height) override { return m_inner.SetBackBufferSize(width, height); }
    bool IsDeviceLost() override { return m_inner.IsDeviceLost(); }
    bool ReleaseDeviceResources() override { return m_inner.ReleaseDeviceResources(); }
    bool RestoreDeviceResources() override { return m_inner.RestoreDeviceResources(); }
    void SetViewSize(int width, int height) override { m_inner.SetViewSize(width, height); }
    int GetViewWidth() override { return m_inner.GetViewWidth(); }
    int GetViewHeight() override { return m_inner.GetViewHeight(); }
    int GetBackBufferWidth() override { return m_inner.GetBackBufferWidth(); }
    int GetBackBufferHeight() override { return m_inner.GetBackBufferHeight(); }
    bool AddPlugin(IGraphPlugin* plugin) override { return m_inner.AddPlugin(plugin); }
    bool RemovePlugin(IGraphPlugin* plugin) override { return m_inner.RemovePlugin(plugin); }
    bool AnyPluginWantsToDraw() override { return m_inner.AnyPluginWantsToDraw(); }
    void ReleasePluginResources() override { m_inner.ReleasePluginResources(); }
    void ClearPlugins() override { m_inner.ClearPlugins(); }
    IIndexBuffer* CreateIndexBuffer() override;
    IRenderTexture* CreateRenderTexture() override;
    ITexture* CreateTexture() override;
    IVertexBuffer* CreateVertexBuffer() override;
    IViewport* CreateViewport() override;
    ITexture* GetCachedTexture(ISurface* surface, bool mipmaps) override
    {
        return m_inner.GetCachedTexture(surface, mipmaps);
    }
    bool UpdateCachedTexture(ISurface* surface, int top, int bottom) override
    {
        return m_inner.UpdateCachedTexture(surface, top, bottom);
    }
    bool Clear(std::uint32_t colour) override { return m_inner.Clear(colour); }
    bool ClearWithDepth(std::uint32_t colour, float unused) override;
    bool BeginFrame() override { return log.push_back("BeginFrame"), m_inner.BeginFrame(); }
    bool SetBackBufferTarget() override { return m_inner.SetBackBufferTarget(); }
    bool DrawPlugins() override { return m_inner.DrawPlugins(); }
    bool EndFrame() override { return log.push_back("EndFrame"), m_inner.EndFrame(); }
    bool Present() override { return m_inner.Present(); }
    bool CaptureFrame(ISurface* surface) override { return m_inner.CaptureFrame(surface); }
    bool SupportsMode(int mode) override
    {
        return (mode == 2 ? depthTargets : mode == 3 ? shadowMaps : true) && m_inner.SupportsMode(mode);
    }
    int GetAntiAliasLevel() override { return m_inner.GetAntiAliasLevel(); }
    bool SupportsAntiAliasLevel(int level) override { return m_inner.SupportsAntiAliasLevel(level); }
    bool SupportsFeatureA() override { return level2; }
    bool SupportsFilterPass() override { return highLevel; }
    bool SupportsAnisotropy() override { return anisotropy; }
    int GetMaxAnisotropy() override { return maxAnisotropy; }
    bool SupportsShadowMap() override { return shadowMaps; }
    bool SupportsFeatureB() override { return softFogEdge; }
    bool SupportsFeatureC() override { return depthOfField; }
    bool SupportsFeatureD() override { return occlusion; }
    bool SupportsFeatureE() override { return instancing; }
    bool ResetDrawState() override { return log.push_back("ResetDrawState"), m_inner.ResetDrawState(); }
    bool SetupSpriteDraw(int unused1, bool perspective, int blendType, bool textureAlpha, std::uint32_t mulColor,
                         std::uint32_t addColor, bool yuv, bool mask, float maskLeft, float maskTop, float maskRight,
                         float maskBottom, float maskWidth, float maskHeight, int unused15, bool clip, float clipLeft,
                         float clipTop, float clipRight, float clipBottom, int unused21, int unused22) override
    {
        return m_inner.SetupSpriteDraw(unused1, perspective, blendType, textureAlpha, mulColor, addColor, yuv, mask,
                                       maskLeft, maskTop, maskRight, maskBottom, maskWidth, maskHeight, unused15, clip,
                                       clipLeft, clipTop, clipRight, clipBottom, unused21, unused22);
    }
    bool SetupTransformedSpriteDraw(bool useTexture, bool vertexColor, bool vertexAlpha, bool textureAlpha,
                                    bool useBackBufferSize, std::uint32_t mulColor) override;
    bool SetBlendMode(int mode) override;
    bool SetAlphaTest(int setting, int reference) override;
    bool SetDepthTest(bool on) override;
    bool SetDepthWrite(bool on) override;
    bool SetColorWrite(bool on) override;
    bool SetBlendCompose(EBlendCompose compose) override;
    bool WasThroughTinted() const override { return m_inner.WasThroughTinted(); }
    bool SetCullMode(int mode) override
    {
        return log.push_back("SetCullMode(" + std::to_string(mode) + ")"), m_inner.SetCullMode(mode);
    }
    bool SetupModelShader(IRenderParam* renderParams, IDrawParam* drawParams, IShaderParam* shaderParam) override;
    bool SetupShadeOffPass(int g, int w, int taps, int horizontal, int width, int height) override;
    bool SetupDOFPass(int a1, int a2, int a3, int a4, int a5, int a6, const graphics::SGuardBand& depth) override;
    bool SetupSSAOPass(const int* thirteenWords, const graphics::SGuardBand& depth,
                       const graphics::SGuardBand& target) override;
    bool SetupScreenFilter(int unused1, int unused2, int sourceWidth, int sourceHeight) override
    {
        return m_inner.SetupScreenFilter(unused1, unused2, sourceWidth, sourceHeight);
    }
    bool EndEffectPass() override;
    int GetGpuMemorySize() override { return m_inner.GetGpuMemorySize(); }
    void SetMipLevelColoring(bool on) override { m_inner.SetMipLevelColoring(on); }
    bool GetMipLevelColoring() override { return m_inner.GetMipLevelColoring(); }
    void CollectUnusedResources() override { m_inner.CollectUnusedResources(); }

private:
    ~CSceneEngine() override { m_inner.Release(); }

    std::string NextName(const char* kind);

    IGraphEngine& m_inner;
    int m_objects = 0;
};

// The texts of the log that start with prefix, in order.
CallLog Filtered(const CallLog& log, const std::string& prefix);

// One bone, the identity, for skinned draws.
class COneBone final : public IMatrixList, public IMatrixIndexList {
public:
    COneBone() { math3d::MatrixIdentity(m_matrix); }
    int GetCount() override { return 1; }
    const float* GetMatrix(int) override { return m_matrix.m; }
    int GetIndex(int) override { return 0; }

private:
    math3d::SMatrix m_matrix;
};

} // namespace scenetest
