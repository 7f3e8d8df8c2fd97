/*
 * Declares the engine object that owns the device wrapper, one list for each kind of GPU resource,
 * the shader and state managers and the current draw settings. Resources keep a plain pointer back
 * to it: through that they reach the device, compare ids in the shared record of bound objects
 * before a bind call, and pick samplers. Buffers and render targets cannot be made without a
 * device, so CreateIfNeeded has to succeed before they are created. Resources, lists and state
 * managers share one device, so its release and return affect them together.
 */
#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/GraphEngine.h"
#include "graphics/graphengine/GraphicsObjectManager.h"
#include "graphics/graphengine/SpecularTableTexture.h"
#include "graphics/graphengine/TextureManager.h"
#include "graphics/graphengined3d11/BlendStateManager.h"
#include "graphics/graphengined3d11/Direct3DDevice.h"
#include "graphics/graphengined3d11/Resources.h"
#include "graphics/graphengined3d11/SamplerStateManager.h"
#include "graphics/graphengined3d11/ShaderManager.h"
#include "graphics/graphengined3d11/SpriteShader.h"

#include <memory>
#include <vector>

namespace graphengined3d11 {

// What was bound last, so that binding the same object again costs no call.
struct SBoundObjects {
    // Zero means that nothing is known to be bound, so the next bind goes to the device. A
    // resource that has no GPU object also has id 0 and must refuse to bind before it compares.
    GpuId vertexBuffer = 0;
    GpuId indexBuffer = 0;
    GpuId pixelConstant = 0;
    GpuId vertexShader = 0;
    GpuId pixelShader = 0;
    GpuId inputLayout = 0;
    GpuId vertexConstants[4] = {};
};

// The size getters and the Supports answers defined in the class read only fields or constants, so
// they need no device and can be asked before CreateIfNeeded.
class CGraphEngine final : public common::SuicideRefCounter<IGraphEngine> {
public:
    // settings must not be null. The device is made by CreateIfNeeded.
    CGraphEngine(const common::CSize& viewSize, const common::CSize& backBufferSize, platform::WindowHandle window,
                 const void* resourceModule, IDXOption* settings, bool debugMode,
                 std::unique_ptr<platform::IGpuDevice> gpu);

    void ReleaseDevice() override;
    bool CreateIfNeeded() override;
    bool HasDevice() override { return m_device.HasDevice(); }
    bool SetBackBufferSize(int width, int height) override;
    bool IsDeviceLost() override;
    bool ReleaseDeviceResources() override;
    bool RestoreDeviceResources() override;
    // Only records the size: no device call and no range check, so a zero or negative size is kept
    // and returned as given. The back buffer size is not touched.
    void SetViewSize(int width, int height) override { m_viewSize = {width, height}; }
    int GetViewWidth() override { return m_viewSize.cx; }
    int GetViewHeight() override { return m_viewSize.cy; }
    int GetBackBufferWidth() override { return m_backBufferSize.cx; }
    int GetBackBufferHeight() override { return m_backBufferSize.cy; }
    bool AddPlugin(IGraphPlugin* plugin) override;
    bool RemovePlugin(IGraphPlugin* plugin) override;
    bool AnyPluginWantsToDraw() override;
    void ReleasePluginResources() override;
    // Empties a list of plain pointers. No plugin is called or deleted here, so plugins get no
    // notice that they were dropped.
    void ClearPlugins() override { m_plugins.clear(); }
    IIndexBuffer* CreateIndexBuffer() override;
    IRenderTexture* CreateRenderTexture() override;
    ITexture* CreateTexture() override;
    IVertexBuffer* CreateVertexBuffer() override;
    IViewport* CreateViewport() override;
    ITexture* GetCachedTexture(ISurface* surface, bool mipmaps) override;
    bool UpdateCachedTexture(ISurface* surface, int top, int bottom) override;
    bool Clear(std::uint32_t colour) override;
    bool ClearWithDepth(std::uint32_t colour, float unused) override;
    bool BeginFrame() override;
    bool SetBackBufferTarget() override;
    bool DrawPlugins() override;
    bool EndFrame() override;
    bool Present() override;
    bool CaptureFrame(ISurface* surface) override;
    // The mode number is ignored, so each value gets the same yes; SupportsAntiAliasLevel answers
    // in the same way.
    bool SupportsMode(int) override { return true; }
    int GetAntiAliasLevel() override;
    bool SupportsAntiAliasLevel(int) override { return true; }
    bool SupportsFeatureA() override { return true; }
    bool SupportsFilterPass() override { return true; }
    bool SupportsAnisotropy() override { return true; }
    // Matches the strongest sampler setting, filter 4, which is created with an anisotropy of 16.
    int GetMaxAnisotropy() override { return 16; }
    bool SupportsShadowMap() override { return true; }
    // Follows SupportsFilterPass, as feature D does, so a change to that one answer changes all
    // three.
    bool SupportsFeatureB() override { return SupportsFilterPass(); }
    bool SupportsFeatureC() override { return true; }
    bool SupportsFeatureD() override { return SupportsFilterPass(); }
    bool SupportsFeatureE() override { return true; }
    bool ResetDrawState() override;
    bool SetupSpriteDraw(int unused1, bool perspective, int blendType, bool textureAlpha, std::uint32_t mulColor,
                         std::uint32_t addColor, bool yuv, bool mask, float maskLeft, float maskTop, float maskRight,
                         float maskBottom, float maskWidth, float maskHeight, int unused15, bool clip, float clipLeft,
                         float clipTop, float clipRight, float clipBottom, int unused21, int unused22) override;
    bool SetupTransformedSpriteDraw(bool useTexture, bool vertexColor, bool vertexAlpha, bool textureAlpha,
                                    bool useBackBufferSize, std::uint32_t mulColor) override;
    bool SetBlendMode(int mode) override;
    bool SetAlphaTest(int setting, int reference) override;
    bool SetDepthTest(bool on) override;
    bool SetDepthWrite(bool on) override;
    bool SetColorWrite(bool on) override;
    bool SetBlendCompose(EBlendCompose compose) override;
    bool WasThroughTinted() const override { return m_throughTinted; }
    bool SetCullMode(int mode) override;
    bool SetupModelShader(IRenderParam* renderParams, IDrawParam* drawParams, IShaderParam* shaderParam) override;
    bool SetupShadeOffPass(int g, int w, int taps, int horizontal, int width, int height) override;
    bool SetupDOFPass(int a1, int a2, int a3, int a4, int a5, int a6, const graphics::SGuardBand& depth) override;
    bool SetupSSAOPass(const int* thirteenWords, const graphics::SGuardBand& depth,
                       const graphics::SGuardBand& target) override;
    bool SetupScreenFilter(int unused1, int unused2, int sourceWidth, int sourceHeight) override;
    bool EndEffectPass() override;
    int GetGpuMemorySize() override;
    void SetMipLevelColoring(bool on) override;
    bool GetMipLevelColoring() override { return m_mipLevelColoring; }
    void CollectUnusedResources() override;

    // Inside the engine: the pipelines' shaders, listed like every resource.
    CVertexShader* CreateVertexShader();
    CPixelShader* CreatePixelShader();

    // Texture and target changes belong on this wrapper, because it knows the texture at each
    // stage and the current targets. CRenderTarget depends on that to save and restore targets and
    // to take its own textures off the stages.
    CDirect3DDevice& Device() { return m_device; }
    // Null until the first 3-D pass, and again after a device release.
    CShaderManager* GetShaderManager() const { return m_shaderManager.get(); }
    const graphengine::CSpecularTableTexture& SpecularTable() const { return m_specularTable; }
    // Handed out for writing. A resource stores its id here after binding and must zero the slot
    // when it destroys that object, as CIndexBuffer does. A bind made on the device without
    // updating the slot would let a later Bind skip a call it needs.
    SBoundObjects& Bound() { return m_bound; }
    // Select remembers the sampler of each stage, so code that sets a sampler directly on the
    // device must call ForgetBound afterwards.
    CSamplerStateManager& Samplers() { return m_samplers; }
    IDXOption* GetSettings() const { return m_settings; }

    // These list accessors let a resource find the list of its own kind: when its count falls to
    // 1, CListedObject adds it there as a candidate for collection.
    graphengine::CGraphicsObjectManager<CVertexBuffer, IVertexBuffer>& VertexBuffers() { return m_vertexBuffers; }
    graphengine::CGraphicsObjectManager<CIndexBuffer, IIndexBuffer>& IndexBuffers() { return m_indexBuffers; }
    graphengine::CGraphicsObjectManager<CTexture, ITexture>& Textures() { return m_textures; }
    graphengine::CGraphicsObjectManager<CRenderTarget, IRenderTexture>& RenderTextures() { return m_renderTextures; }
    graphengine::CGraphicsObjectManager<CViewport, IViewport>& Viewports() { return m_viewports; }
    graphengine::CGraphicsObjectManager<CVertexShader, IInterface>& VertexShaders() { return m_vertexShaders; }
    graphengine::CGraphicsObjectManager<CPixelShader, IInterface>& PixelShaders() { return m_pixelShaders; }

private:
    // Private, so outside code can neither delete the engine nor put one on the stack; its life
    // ends through the reference count.
    ~CGraphEngine() override;

    void ClearCaches();
    // Makes the 3-D shader manager when there is none; false when it
    // cannot be initialised.
    bool CreateShaderManager();

    common::CSize m_viewSize;
    common::CSize m_backBufferSize;
    bool m_created = false;
    platform::WindowHandle m_window;
    const void* m_resourceModule;
    // Stands before the lists and state managers on purpose: members are destroyed in reverse
    // order, and a CSamplerState still calls the device from its destructor.
    CDirect3DDevice m_device;
    // Each list keeps a reference to its objects, which is why a count of 1 means that nobody else
    // is using one.
    graphengine::CGraphicsObjectManager<CVertexBuffer, IVertexBuffer> m_vertexBuffers;
    graphengine::CGraphicsObjectManager<CIndexBuffer, IIndexBuffer> m_indexBuffers;
    graphengine::CGraphicsObjectManager<CTexture, ITexture> m_textures;
    graphengine::CGraphicsObjectManager<CRenderTarget, IRenderTexture> m_renderTextures;
    graphengine::CGraphicsObjectManager<CViewport, IViewport> m_viewports;
    graphengine::CGraphicsObjectManager<CVertexShader, IInterface> m_vertexShaders;
    graphengine::CGraphicsObjectManager<CPixelShader, IInterface> m_pixelShaders;
    graphengine::CTextureManager m_textureManager;
    graphengine::CSpecularTableTexture m_specularTable;
    SBoundObjects m_bound;
    // Made on demand, so callers of GetShaderManager have to allow for null.
    std::unique_ptr<CShaderManager> m_shaderManager;
    CSpriteShader m_spriteShader;
    CTransformedSpriteShader m_transformedSpriteShader;
    CBlendStateManager m_blendStates;
    // Its states are destroyed through m_device, so they have to be released while the GPU device
    // still exists.
    CSamplerStateManager m_samplers;
    // A new engine starts with depth test and depth write off, colour writing on, straight
    // composing and blend mode 0.
    bool m_depthTest = false;
    bool m_depthWrite = false;
    bool m_colorWrite = true;
    EBlendCompose m_compose = EBlendCompose::Straight;
    bool m_throughTinted = false;
    int m_blendMode = 0;
    int m_alphaTest = 0;
    float m_alphaReference = 0.0f;
    // A plain pointer that GetSettings hands out again, so the object must stay valid for as long
    // as the engine may be asked for it.
    IDXOption* m_settings;
    // The vector does not own the plugins, so one must be removed before it is destroyed or a
    // dangling pointer stays behind.
    std::vector<IGraphPlugin*> m_plugins;
    bool m_debugMode;
    bool m_mipLevelColoring = false;
};

// The engine for the main window, on the OpenGL device.
IGraphEngine* CreateGraphEngine(const common::CSize& viewSize, const common::CSize& backBufferSize,
                                platform::WindowHandle window, const void* resourceModule, IDXOption* settings,
                                bool debugMode);

} // namespace graphengined3d11
