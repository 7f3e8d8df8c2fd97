/*
 * Gives the engine a texture it can draw into and then read from. Create makes the colour texture,
 * a depth texture and a viewport, plus a multisample texture when the device offers more than one
 * sample. Begin saves the current targets and switches to these; End puts the old ones back and
 * resolves the samples into the plain texture, so Bind shows a multisampled picture only after
 * End.
 */
#include "foundation/graphics/Surface.h"
#include "graphics/graphengined3d11/GraphEngine.h"

#include <vector>

namespace graphengined3d11 {

using platform::EGpuFormat;

namespace {

bool FormatOfKind(int kind, EGpuFormat& format)
{
    switch (kind) {
    case 1: format = EGpuFormat::Rgba8; return true;
    case 2: format = EGpuFormat::Rgba16F; return true;
    case 3: format = EGpuFormat::Rg16F; return true;
    case 4: format = EGpuFormat::R32F; return true;
    default: return false;
    }
}

// Turns a level into a sample count by powers of two: level 1 gives 2, level 3 gives 8, and a
// level outside 1 to 4 gives 0.
int SamplesOfLevel(int level)
{
    return level >= 1 && level <= 4 ? 1 << level : 0;
}

} // namespace

CRenderTarget::~CRenderTarget()
{
    Clear();
}

void CRenderTarget::ReleaseGpu()
{
    platform::IGpuDevice* gpu = Gpu();
    for (GpuId* object : {&m_texture, &m_multisampleTexture, &m_depthTexture}) {
        if (*object && gpu)
            gpu->Destroy(*object);
        if (*object && m_engine) {
            // The stages are searched before the id is zeroed, as the id is the only way to
            // recognise this texture there.
            for (int stage = 0; stage < CDirect3DDevice::kStages; ++stage) {
                if (m_engine->Device().GetBoundTexture(stage) == *object)
                    m_engine->Device().BindTexture(stage, 0);
            }
        }
        *object = 0;
    }
    m_targetView = 0;
    m_multisampled = false;
    m_begun = false;
    m_savedTarget = m_savedDepth = 0;
    // Gives back the reference that came from CreateViewport; the engine's list may hold the
    // viewport until it is collected.
    if (m_viewport)
        m_viewport->Release();
    m_viewport = nullptr;
}

void CRenderTarget::Clear()
{
    ReleaseGpu();
    m_width = m_height = 0;
    m_third = m_kind = m_multisampleLevel = 0;
    m_sixth = false;
    m_estimate = 0;
}

bool CRenderTarget::Create(int width, int height, int third, int kind, int multisampleLevel, bool sixth)
{
    Clear();
    EGpuFormat format = EGpuFormat::Rgba8;
    platform::IGpuDevice* gpu = Gpu();
    // Clear has already run, so a refused request still costs the target its former contents.
    if (!FormatOfKind(kind, format) || !gpu || width < 1 || height < 1)
        return false;
    int count = 1;
    int quality = 0;
    m_engine->Device().FindMultisample(format, SamplesOfLevel(multisampleLevel), count, quality);
    m_multisampled = count != 1;
    platform::SGpuTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.renderTarget = true;
    if (m_multisampled) {
        desc.samples = count;
        m_multisampleTexture = gpu->CreateTexture(desc, nullptr);
        if (!m_multisampleTexture)
            return false;
    }
    // The texture that shaders read is always single-sampled, even beside a multisampled one,
    // because it receives the resolved picture.
    desc.samples = 1;
    m_texture = gpu->CreateTexture(desc, nullptr);
    if (!m_texture) {
        ReleaseGpu();
        return false;
    }
    m_targetView = m_multisampled ? m_multisampleTexture : m_texture;
    // Depth and colour textures bound together must have the same sample count, so the count found
    // above is put back.
    desc.samples = count;
    desc.format = EGpuFormat::Depth24Stencil8;
    m_depthTexture = gpu->CreateTexture(desc, nullptr);
    m_viewport = m_engine->CreateViewport();
    if (!m_depthTexture || !m_viewport) {
        ReleaseGpu();
        return false;
    }
    m_viewport->Set(0, 0, width, height, 0.0f, 1.0f);
    // The size is recorded only once everything exists. After a failure the width stays 0, and
    // Rebuild then finds nothing to do.
    m_width = width;
    m_height = height;
    m_third = third;
    m_kind = kind;
    m_multisampleLevel = multisampleLevel;
    m_sixth = sixth;
    // The factor of 4 follows the requested level, not the count found: 256 x 256 of kind 2 at
    // level 1 gives 65536 * 8 * 4 = 2097152 bytes.
    m_estimate = width * height * (kind == 2 ? 8 : 4) * (multisampleLevel != 0 ? 4 : 1);
    return true;
}

bool CRenderTarget::Rebuild()
{
    if (m_width <= 0)
        return true;
    // The arguments are passed by value, so they survive the Clear in Create that zeroes these
    // same fields.
    return Create(m_width, m_height, m_third, m_kind, m_multisampleLevel, m_sixth);
}

bool CRenderTarget::Bind(int stage, int filter, int, bool clamp)
{
    if (!m_texture || !m_engine)
        return false;
    return m_engine->Device().BindTexture(stage, m_texture) &&
           m_engine->Samplers().Select(stage, filter, clamp, m_engine->Device());
}

bool CRenderTarget::Begin()
{
    // A second Begin is refused because it would save this target as the one to return to.
    if (m_begun || !m_targetView || !Gpu())
        return false;
    CDirect3DDevice& device = m_engine->Device();
    m_savedTarget = device.GetCurrentTarget();
    m_savedDepth = device.GetCurrentDepthTarget();
    // A texture cannot be read while it is drawn into.
    for (int stage = 0; stage < CDirect3DDevice::kStages; ++stage) {
        if (device.GetBoundTexture(stage) == m_texture)
            device.BindTexture(stage, 0);
    }
    device.SetRenderTargets(m_targetView, m_depthTexture);
    if (m_viewport)
        m_viewport->Apply();
    m_begun = true;
    return true;
}

bool CRenderTarget::End()
{
    if (!m_begun || !Gpu())
        return false;
    // The old targets return first, so the multisample texture is no longer being drawn into when
    // it is resolved.
    m_engine->Device().SetRenderTargets(m_savedTarget, m_savedDepth);
    m_savedTarget = m_savedDepth = 0;
    m_begun = false;
    // On failure the picture stays unresolved, and End cannot be repeated because m_begun is
    // already false.
    if (!m_viewport || !m_viewport->Restore())
        return false;
    if (m_multisampled) {
        if (!m_multisampleTexture || !m_texture)
            return false;
        return Gpu()->ResolveTexture(m_texture, m_multisampleTexture);
    }
    return true;
}

bool CRenderTarget::Unbind(int stage)
{
    if (!Gpu() || stage < 0 || stage >= CDirect3DDevice::kStages)
        return false;
    // Clears whatever texture is on the stage, whether or not it belongs to this target.
    if (m_engine->Device().GetBoundTexture(stage) != 0)
        m_engine->Device().BindTexture(stage, 0);
    return true;
}

bool CRenderTarget::CopyToSurface(ISurface* surface)
{
    platform::IGpuDevice* gpu = Gpu();
    if (!m_texture || !gpu || !surface || surface->GetWidth() != m_width || surface->GetHeight() != m_height)
        return false;
    std::uint8_t* pixels = surface->GetPixelAddress(0, 0);
    const int pitch = surface->GetPitch();
    if (!pixels || pitch < m_width * 4)
        return false;
    // Read aside first, so that a failed read leaves the surface as it was.
    std::vector<std::uint8_t> rows(std::size_t(m_width) * m_height * 4);
    if (!gpu->ReadTexture(m_texture, rows.data(), m_width * 4))
        return false;
    // Copied row by row because the surface's pitch may be wider than the picture: at width 100 a
    // row has 400 bytes, while the pitch could be 512.
    for (int y = 0; y < m_height; ++y)
        std::copy_n(rows.data() + std::size_t(y) * m_width * 4, std::size_t(m_width) * 4,
                    surface->GetPixelAddress(0, y));
    return true;
}

} // namespace graphengined3d11
