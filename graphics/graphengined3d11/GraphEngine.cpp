#include "graphics/graphengined3d11/GraphEngine.h"

#include "foundation/graphics/Surface.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "foundation/usernotice/UserNotice.h"
#include "platform/Window.h"

#include <algorithm>

namespace graphengined3d11 {

namespace {

// "スプライトシェーダの初期化に失敗しました"
const char kSpriteShaderFailed[] =
    "\x83\x58\x83\x76\x83\x89\x83\x43\x83\x67\x83\x56\x83\x46\x81\x5B\x83\x5F\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x82\xC9"
    "\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "変換済みスプライトシェーダの初期化に失敗しました"
const char kTransformedShaderFailed[] =
    "\x95\xCF\x8A\xB7\x8D\xCF\x82\xDD\x83\x58\x83\x76\x83\x89\x83\x43\x83\x67\x83\x56\x83\x46\x81\x5B\x83\x5F\x82\xCC"
    "\x8F\x89\x8A\xFA\x89\xBB\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "レンダーターゲットの作成に失敗しました"
const char kRenderTargetFailed[] =
    "\x83\x8C\x83\x93\x83\x5F\x81\x5B\x83\x5E\x81\x5B\x83\x51\x83\x62\x83\x67\x82\xCC\x8D\xEC\x90\xAC\x82\xC9\x8E\xB8"
    "\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

int SamplesOfLevel(int level)
{
    return level >= 1 && level <= 4 ? 1 << level : 0;
}

} // namespace

graphengine::CGraphicsObjectManager<CVertexBuffer, IVertexBuffer>& ListOf(CGraphEngine& engine, CVertexBuffer*)
{
    return engine.VertexBuffers();
}
graphengine::CGraphicsObjectManager<CIndexBuffer, IIndexBuffer>& ListOf(CGraphEngine& engine, CIndexBuffer*)
{
    return engine.IndexBuffers();
}
graphengine::CGraphicsObjectManager<CTexture, ITexture>& ListOf(CGraphEngine& engine, CTexture*)
{
    return engine.Textures();
}
graphengine::CGraphicsObjectManager<CRenderTarget, IRenderTexture>& ListOf(CGraphEngine& engine, CRenderTarget*)
{
    return engine.RenderTextures();
}
graphengine::CGraphicsObjectManager<CViewport, IViewport>& ListOf(CGraphEngine& engine, CViewport*)
{
    return engine.Viewports();
}
graphengine::CGraphicsObjectManager<CVertexShader, IInterface>& ListOf(CGraphEngine& engine, CVertexShader*)
{
    return engine.VertexShaders();
}
graphengine::CGraphicsObjectManager<CPixelShader, IInterface>& ListOf(CGraphEngine& engine, CPixelShader*)
{
    return engine.PixelShaders();
}

platform::IGpuDevice* GpuOf(CGraphEngine* engine)
{
    return engine && engine->Device().HasDevice() ? &engine->Device().Gpu() : nullptr;
}

CGraphEngine::CGraphEngine(const common::CSize& viewSize, const common::CSize& backBufferSize,
                           platform::WindowHandle window, const void* resourceModule, IDXOption* settings,
                           bool debugMode, std::unique_ptr<platform::IGpuDevice> gpu)
    : m_viewSize(viewSize), m_backBufferSize(backBufferSize), m_window(window), m_resourceModule(resourceModule),
      m_device(std::move(gpu)), m_textureManager(this), m_settings(settings), m_debugMode(debugMode)
{
}

CGraphEngine::~CGraphEngine()
{
    m_spriteShader.Release();
    m_transformedSpriteShader.Release();
    m_specularTable.Release();
    m_textureManager.ReleaseAll();
    m_pixelShaders.ReleaseAll();
    m_vertexShaders.ReleaseAll();
    m_viewports.ReleaseAll();
    m_renderTextures.ReleaseAll();
    m_textures.ReleaseAll();
    m_indexBuffers.ReleaseAll();
    m_vertexBuffers.ReleaseAll();
    m_shaderManager.reset();
    ReleaseDevice();
    m_plugins.clear();
}

void CGraphEngine::ClearCaches()
{
    m_bound = SBoundObjects{};
    m_blendStates.ForgetCurrent();
    m_samplers.ForgetBound();
}

void CGraphEngine::ReleaseDevice()
{
    m_samplers.ReleaseAll();
    m_blendStates.ReleaseAll();
    m_spriteShader.Release();
    m_transformedSpriteShader.Release();
    m_shaderManager.reset();
    ClearCaches();
    m_device.ReleaseAll();
    m_depthTest = false;
    m_depthWrite = false;
    m_colorWrite = true;
    m_compose = EBlendCompose::Straight;
    m_throughTinted = false;
    m_blendMode = 0;
    m_alphaTest = 0;
    m_alphaReference = 0.0f;
}

bool CGraphEngine::CreateIfNeeded()
{
    if (m_device.HasDevice())
        return true;
    if (!m_window)
        return false;
    ReleaseDevice();
    const int level = m_settings ? m_settings->GetOption(0) : 0;
    const bool vsync = m_settings && m_settings->GetOption(1) == 1;
    if (!m_device.Create(m_window, m_backBufferSize.cx, m_backBufferSize.cy, SamplesOfLevel(level), vsync))
        return false;
    if (!m_spriteShader.Initialize(m_resourceModule, *this)) {
        usernotice::Error(kSpriteShaderFailed);
        return false;
    }
    if (!m_transformedSpriteShader.Initialize(m_resourceModule, *this)) {
        usernotice::Error(kTransformedShaderFailed);
        return false;
    }
    if (!m_blendStates.Create(m_device) || !m_samplers.Create(m_device))
        return false;
    m_created = true;
    return true;
}

bool CGraphEngine::SetBackBufferSize(int width, int height)
{
    m_backBufferSize = {width, height};
    return true;
}

bool CGraphEngine::IsDeviceLost()
{
    return m_window && !platform::IsWindowMinimized(m_window) && m_device.IsLost();
}

bool CGraphEngine::ReleaseDeviceResources()
{
    ClearCaches();
    m_samplers.ReleaseAll();
    m_blendStates.ReleaseAll();
    m_shaderManager.reset();
    m_transformedSpriteShader.ReleaseConstantBuffers();
    m_spriteShader.ReleaseConstantBuffers();
    for (CPixelShader* shader : m_pixelShaders.Objects())
        shader->ReleaseGpu();
    for (CVertexShader* shader : m_vertexShaders.Objects())
        shader->ReleaseGpu();
    for (CRenderTarget* target : m_renderTextures.Objects())
        target->ReleaseGpu();
    for (CTexture* texture : m_textures.Objects())
        texture->ReleaseGpu();
    for (CIndexBuffer* buffer : m_indexBuffers.Objects())
        buffer->ReleaseGpu();
    for (CVertexBuffer* buffer : m_vertexBuffers.Objects())
        buffer->ReleaseGpu();
    m_device.ReleaseAll();
    return true;
}

bool CGraphEngine::RestoreDeviceResources()
{
    if (m_created && !CreateIfNeeded())
        return false;
    if (!m_device.HasDevice())
        return true;
    for (CVertexBuffer* buffer : m_vertexBuffers.Objects()) {
        if (!buffer->Rebuild())
            return false;
    }
    for (CIndexBuffer* buffer : m_indexBuffers.Objects()) {
        if (!buffer->Rebuild())
            return false;
    }
    for (CTexture* texture : m_textures.Objects()) {
        if (!texture->Rebuild())
            return false;
    }
    // A rebuilt render texture lists a new viewport: walk a copy.
    const std::vector<CRenderTarget*> targets = m_renderTextures.Objects();
    for (CRenderTarget* target : targets) {
        if (!target->Rebuild())
            return false;
    }
    for (CVertexShader* shader : m_vertexShaders.Objects()) {
        if (!shader->Rebuild())
            return false;
    }
    for (CPixelShader* shader : m_pixelShaders.Objects()) {
        if (!shader->Rebuild())
            return false;
    }
    if (!m_spriteShader.CreateConstantBuffers() || !m_transformedSpriteShader.CreateConstantBuffers())
        return false;
    return m_blendStates.Create(m_device) && m_samplers.Create(m_device);
}

bool CGraphEngine::AddPlugin(IGraphPlugin* plugin)
{
    if (!plugin || std::find(m_plugins.begin(), m_plugins.end(), plugin) != m_plugins.end())
        return false;
    m_plugins.push_back(plugin);
    return true;
}

bool CGraphEngine::RemovePlugin(IGraphPlugin* plugin)
{
    const auto found = std::find(m_plugins.begin(), m_plugins.end(), plugin);
    if (found == m_plugins.end())
        return false;
    m_plugins.erase(found);
    return true;
}

bool CGraphEngine::AnyPluginWantsToDraw()
{
    for (IGraphPlugin* plugin : m_plugins) {
        if (plugin->WantsToDraw())
            return true;
    }
    return false;
}

void CGraphEngine::ReleasePluginResources()
{
    const std::vector<IGraphPlugin*> plugins = m_plugins;
    for (IGraphPlugin* plugin : plugins)
        plugin->ReleaseResources();
    CollectUnusedResources();
}

IIndexBuffer* CGraphEngine::CreateIndexBuffer()
{
    return m_indexBuffers.Add(new CIndexBuffer(this));
}

IRenderTexture* CGraphEngine::CreateRenderTexture()
{
    return m_renderTextures.Add(new CRenderTarget(this));
}

ITexture* CGraphEngine::CreateTexture()
{
    return m_textures.Add(new CTexture(this));
}

IVertexBuffer* CGraphEngine::CreateVertexBuffer()
{
    return m_vertexBuffers.Add(new CVertexBuffer(this));
}

IViewport* CGraphEngine::CreateViewport()
{
    return m_viewports.Add(new CViewport(this));
}

CVertexShader* CGraphEngine::CreateVertexShader()
{
    return m_vertexShaders.Add(new CVertexShader(this));
}

CPixelShader* CGraphEngine::CreatePixelShader()
{
    return m_pixelShaders.Add(new CPixelShader(this));
}

ITexture* CGraphEngine::GetCachedTexture(ISurface* surface, bool mipmaps)
{
    return m_textureManager.GetCachedTexture(surface, mipmaps);
}

bool CGraphEngine::UpdateCachedTexture(ISurface* surface, int top, int bottom)
{
    // The cache holds only textures of this engine's CreateTexture.
    ITexture* texture = m_textureManager.FindTexture(surface);
    return texture && static_cast<CTexture*>(texture)->UpdateRows(top, bottom);
}

bool CGraphEngine::Clear(std::uint32_t colour)
{
    if (!m_device.HasDevice() || !m_device.GetCurrentTarget())
        return false;
    const float rgba[4] = {float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                           float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f};
    m_device.Gpu().ClearRenderTarget(m_device.GetCurrentTarget(), rgba);
    return true;
}

bool CGraphEngine::ClearWithDepth(std::uint32_t colour, float)
{
    if (!Clear(colour) || !m_device.GetCurrentDepthTarget())
        return false;
    m_device.Gpu().ClearDepth(m_device.GetCurrentDepthTarget(), 1.0f);
    return true;
}

bool CGraphEngine::BeginFrame()
{
    for (IGraphPlugin* plugin : m_plugins) {
        if (!plugin->Prepare())
            return false;
    }
    CollectUnusedResources();
    return true;
}

bool CGraphEngine::SetBackBufferTarget()
{
    if (!m_device.HasDevice() || !m_device.GetBackBufferView())
        return false;
    m_device.SetRenderTargets(m_device.GetBackBufferView(), m_device.GetDepthView());
    m_device.ForgetDepthState();
    ClearCaches();
    m_compose = EBlendCompose::Straight;
    const bool blend = SetBlendMode(0);
    const bool depthTest = SetDepthTest(false);
    const bool depthWrite = SetDepthWrite(false);
    const bool colourWrite = SetColorWrite(true);
    const bool alphaTest = SetAlphaTest(0, 0);
    return blend && depthTest && depthWrite && colourWrite && alphaTest;
}

bool CGraphEngine::DrawPlugins()
{
    for (IGraphPlugin* plugin : m_plugins) {
        if (!plugin->Draw())
            return false;
    }
    return true;
}

bool CGraphEngine::EndFrame()
{
    m_device.UnbindAll();
    m_bound.vertexShader = m_bound.pixelShader = m_bound.inputLayout = 0;
    return true;
}

bool CGraphEngine::Present()
{
    if (!m_device.HasDevice())
        return false;
    m_device.Present();
    return true;
}

bool CGraphEngine::CaptureFrame(ISurface* surface)
{
    if (!surface || !BeginFrame())
        return false;
    IRenderTexture* target = CreateRenderTexture();
    if (!target->Create(surface->GetWidth(), surface->GetHeight(), 1, 1, GetAntiAliasLevel(), true)) {
        usernotice::Error(kRenderTargetFailed);
        target->Release();
        return false;
    }
    bool ok = false;
    if (!SetBackBufferTarget()) {
        target->End();
    } else if (target->Begin() && ClearWithDepth(0, 0.0f)) {
        if (!DrawPlugins()) {
            target->End();
        } else if (target->End()) {
            if (!EndFrame())
                target->End();
            else
                ok = target->CopyToSurface(surface);
        }
    }
    target->Release();
    return ok;
}

int CGraphEngine::GetAntiAliasLevel()
{
    const int level = m_settings ? m_settings->GetOption(0) : 0;
    return level >= 1 && level <= 4 ? level : 0;
}

bool CGraphEngine::ResetDrawState()
{
    for (int stage = 0; stage < CDirect3DDevice::kStages; ++stage)
        m_samplers.Select(stage, 1, false, m_device);
    m_device.UnbindAll();
    m_device.UnbindAll();
    m_compose = EBlendCompose::Straight;
    SetBlendMode(0);
    SetDepthTest(false);
    SetDepthWrite(false);
    SetColorWrite(true);
    SetAlphaTest(0, 0);
    ClearCaches();
    return true;
}

bool CGraphEngine::SetupSpriteDraw(int, bool perspective, int blendType, bool textureAlpha, std::uint32_t mulColor,
                                   std::uint32_t addColor, bool yuv, bool mask, float maskLeft, float maskTop,
                                   float maskRight, float maskBottom, float maskWidth, float maskHeight, int, bool clip,
                                   float clipLeft, float clipTop, float clipRight, float clipBottom, int, int)
{
    SSpriteDraw draw;
    draw.perspective = perspective;
    draw.blendType = blendType;
    draw.textureAlpha = textureAlpha;
    draw.mulColor = mulColor;
    draw.addColor = addColor;
    draw.yuv = yuv;
    draw.mask = mask;
    draw.maskRect[0] = maskLeft;
    draw.maskRect[1] = maskTop;
    draw.maskRect[2] = maskRight;
    draw.maskRect[3] = maskBottom;
    draw.maskWidth = maskWidth;
    draw.maskHeight = maskHeight;
    draw.clip = clip;
    draw.clipRect[0] = clipLeft;
    draw.clipRect[1] = clipTop;
    draw.clipRect[2] = clipRight;
    draw.clipRect[3] = clipBottom;
    int blendMode = 0;
    return m_spriteShader.Setup(draw, blendMode) && SetBlendMode(blendMode);
}

bool CGraphEngine::SetupTransformedSpriteDraw(bool useTexture, bool vertexColor, bool vertexAlpha, bool textureAlpha,
                                              bool useBackBufferSize, std::uint32_t mulColor)
{
    const common::CSize& size = useBackBufferSize ? m_backBufferSize : m_viewSize;
    return m_transformedSpriteShader.Setup(useTexture, vertexColor, vertexAlpha, textureAlpha, float(size.cx),
                                           float(size.cy), mulColor) &&
           SetBlendMode(vertexAlpha ? 1 : 0);
}

bool CGraphEngine::SetBlendMode(int mode)
{
    m_blendMode = mode;
    constexpr int kBlendScreen = 4;
    constexpr int kBlendMultiply = 5;
    if (m_compose == EBlendCompose::Through && m_colorWrite && (mode == kBlendScreen || mode == kBlendMultiply))
        m_throughTinted = true;
    return m_blendStates.Select(mode, m_colorWrite, m_compose, m_device);
}

bool CGraphEngine::SetAlphaTest(int setting, int reference)
{
    m_alphaTest = setting;
    m_alphaReference = float(reference) / 255.0f;
    return true;
}

bool CGraphEngine::SetDepthTest(bool on)
{
    m_depthTest = on;
    return m_device.SetDepthState(m_depthTest, m_depthWrite);
}

bool CGraphEngine::SetDepthWrite(bool on)
{
    m_depthWrite = on;
    return m_device.SetDepthState(m_depthTest, m_depthWrite);
}

bool CGraphEngine::SetColorWrite(bool on)
{
    m_colorWrite = on;
    return m_blendStates.Select(m_blendMode, m_colorWrite, m_compose, m_device);
}

bool CGraphEngine::SetBlendCompose(EBlendCompose compose)
{
    m_compose = compose;
    if (compose == EBlendCompose::Through)
        m_throughTinted = false;
    return SetBlendMode(m_blendMode);
}

bool CGraphEngine::SetCullMode(int mode)
{
    return m_device.SetCullMode(mode);
}

bool CGraphEngine::CreateShaderManager()
{
    if (m_shaderManager)
        return true;
    if (!m_device.HasDevice())
        return false;
    auto manager = std::make_unique<CShaderManager>(*this, m_resourceModule, m_debugMode);
    if (!manager->Initialize())
        return false;
    m_shaderManager = std::move(manager);
    return true;
}

bool CGraphEngine::SetupModelShader(IRenderParam* renderParams, IDrawParam* drawParams, IShaderParam* shaderParam)
{
    if (!renderParams || !drawParams || !shaderParam)
        return false;
    const bool specular = shaderParam->GetSpecularMode() != 0;
    if (specular && !m_specularTable.GetTexture()) {
        ISurfaceFactory* factory = GetSurfaceFactory();
        if (!factory)
            return false;
        ISurface* table = factory->CreateColorOnly(256, 256, 32);
        factory->Release();
        if (!m_specularTable.Build(table, *this))
            return false;
    }
    if (!CreateShaderManager())
        return false;
    if (!m_shaderManager->SetupModelPass(*renderParams, *drawParams, *shaderParam, (m_alphaTest & 0xFF) != 0,
                                         m_alphaReference, m_specularTable.GetPower()))
        return false;
    if (specular && m_specularTable.GetTexture())
        return m_specularTable.GetTexture()->Bind(7, 1, 0, true);
    return true;
}

bool CGraphEngine::SetupShadeOffPass(int g, int w, int taps, int horizontal, int width, int height)
{
    return CreateShaderManager() &&
           m_shaderManager->SetupShadeOffPass(g != 0, w != 0, taps, horizontal != 0, width, height);
}

bool CGraphEngine::SetupDOFPass(int a1, int a2, int a3, int a4, int a5, int a6, const graphics::SGuardBand& depth)
{
    const int words[6] = {a1, a2, a3, a4, a5, a6};
    return CreateShaderManager() && m_shaderManager->SetupDOFPass(words, depth);
}

bool CGraphEngine::SetupSSAOPass(const int* thirteenWords, const graphics::SGuardBand& depth,
                                 const graphics::SGuardBand& target)
{
    if (!thirteenWords || !CreateShaderManager())
        return false;
    int words[13];
    std::copy_n(thirteenWords, 13, words);
    return m_shaderManager->SetupSSAOPass(words, depth, target);
}

bool CGraphEngine::SetupScreenFilter(int, int, int sourceWidth, int sourceHeight)
{
    return CreateShaderManager() && m_shaderManager->SetupBicubicPass(m_backBufferSize.cx, m_backBufferSize.cy,
                                                                      sourceWidth, sourceHeight);
}

bool CGraphEngine::EndEffectPass()
{
    if (!CreateShaderManager())
        return false;
    m_shaderManager->EndEffectPass();
    return true;
}

int CGraphEngine::GetGpuMemorySize()
{
    long long total = 0;
    for (CVertexBuffer* buffer : m_vertexBuffers.Objects())
        total += buffer->GetByteSize();
    for (CIndexBuffer* buffer : m_indexBuffers.Objects())
        total += buffer->GetByteSize();
    for (CTexture* texture : m_textures.Objects())
        total += texture->GetEstimate();
    for (CRenderTarget* target : m_renderTextures.Objects())
        total += target->GetEstimate();
    for (CVertexShader* shader : m_vertexShaders.Objects())
        total += shader->GetCodeSize();
    for (CPixelShader* shader : m_pixelShaders.Objects())
        total += shader->GetCodeSize();
    return int(std::min<long long>(total, INT32_MAX));
}

void CGraphEngine::SetMipLevelColoring(bool on)
{
    if (on == m_mipLevelColoring)
        return;
    m_mipLevelColoring = on;
    for (CTexture* texture : m_textures.Objects()) {
        texture->ReleaseGpu();
        texture->Rebuild();
    }
}

void CGraphEngine::CollectUnusedResources()
{
    m_textureManager.Collect();
    m_vertexBuffers.Collect();
    m_indexBuffers.Collect();
    m_textures.Collect();
    m_renderTextures.Collect();
    m_viewports.Collect();
    m_vertexShaders.Collect();
    m_pixelShaders.Collect();
}

IGraphEngine* CreateGraphEngine(const common::CSize& viewSize, const common::CSize& backBufferSize,
                                platform::WindowHandle window, const void* resourceModule, IDXOption* settings,
                                bool debugMode)
{
    return new CGraphEngine(viewSize, backBufferSize, window, resourceModule, settings, debugMode,
                            platform::CreateGlDevice());
}

} // namespace graphengined3d11
