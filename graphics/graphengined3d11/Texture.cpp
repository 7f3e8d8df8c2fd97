/*
 * Copies a surface into a GPU texture, optionally with mip levels, and keeps a reference to the
 * surface as the source for later uploads. Rebuild makes the whole texture again from it, while
 * UpdateRows sends only a changed band and the matching rows of the smaller levels. With mip-level
 * colouring on, a texture with mipmaps gets one flat colour per level instead of the picture. Bind
 * goes through the engine's device and sampler objects.
 */
#include "foundation/graphics/Surface.h"
#include "graphics/graphengine/MipChain.h"
#include "graphics/graphengined3d11/GraphEngine.h"

#include <algorithm>
#include <cstring>

namespace graphengined3d11 {

namespace {

// The fill colours of mip-level colouring (colour bytes 0, 1, 2): level 0,
// level 1, level 2, deeper levels.
constexpr std::uint8_t kLevelColours[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}};

// Writes three of each pixel's four bytes, so the alpha byte keeps its value.
void FillColour(std::uint8_t* pixels, int pitch, int width, int height, const std::uint8_t (&colour)[3])
{
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + std::size_t(y) * pitch;
        for (int x = 0; x < width; ++x)
            std::memcpy(row + 4 * x, colour, 3);
    }
}

} // namespace

CTexture::~CTexture()
{
    Clear();
}

void CTexture::ReleaseGpu()
{
    if (m_texture) {
        if (platform::IGpuDevice* gpu = Gpu())
            gpu->Destroy(m_texture);
        // A stage still showing it would show a stale number.
        if (m_engine) {
            for (int stage = 0; stage < CDirect3DDevice::kStages; ++stage) {
                if (m_engine->Device().GetBoundTexture(stage) == m_texture)
                    m_engine->Device().BindTexture(stage, 0);
            }
        }
    }
    // Cleared last, because the loop over the stages still compares with the old number.
    m_texture = 0;
}

void CTexture::Clear()
{
    ReleaseGpu();
    if (m_surface)
        m_surface->Release();
    m_surface = nullptr;
    m_width = m_height = 0;
    m_hasColor = m_hasAlpha = m_mipmaps = false;
    m_estimate = 0;
}

bool CTexture::Create(ISurface* surface, bool mipmaps)
{
    // Clearing comes before the checks, so a failed call leaves the texture empty rather than
    // showing its former picture.
    Clear();
    platform::IGpuDevice* gpu = Gpu();
    if (!surface || !gpu)
        return false;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    std::uint8_t* pixels = surface->GetPixelAddress(0, 0);
    const int pitch = surface->GetPitch();
    // Pixels take four bytes, so a shorter pitch would make rows overlap.
    if (width < 1 || height < 1 || !pixels || pitch < width * 4)
        return false;
    const bool colouring = mipmaps && m_engine->GetMipLevelColoring();
    const int levels = graphengine::CountMipLevels(width, height, mipmaps);

    std::vector<std::uint8_t> colouredBase;
    const std::uint8_t* base = pixels;
    int basePitch = pitch;
    if (colouring) {
        // A fresh surface, as every level of the coloured chain: its alpha
        // is 0, nothing of the source shows.
        colouredBase.assign(std::size_t(width) * height * 4, 0);
        basePitch = width * 4;
        FillColour(colouredBase.data(), basePitch, width, height, kLevelColours[0]);
        base = colouredBase.data();
    }
    std::vector<graphengine::SMipLevel> chain;
    if (colouring) {
        for (int level = 1; level < levels; ++level) {
            graphengine::SMipLevel next;
            next.width = width >> level;
            next.height = height >> level;
            // A new surface's alpha is 0; only the colour bytes are filled.
            next.pixels.assign(std::size_t(next.width) * next.height * 4, 0);
            FillColour(next.pixels.data(), next.width * 4, next.width, next.height, kLevelColours[level < 3 ? level : 3]);
            chain.push_back(std::move(next));
        }
    } else {
        chain = graphengine::BuildMipChain(base, basePitch, width, height, levels);
    }
    // The entries only point into the surface, colouredBase and chain, so all of these must stay
    // alive and unchanged until CreateTexture returns. Level 0 must come first.
    std::vector<platform::SGpuLevelData> data;
    data.push_back({base, basePitch});
    for (const graphengine::SMipLevel& level : chain)
        data.push_back({level.pixels.data(), level.width * 4});

    platform::SGpuTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.levels = levels;
    m_texture = gpu->CreateTexture(desc, data.data());
    if (!m_texture)
        return false;
    // The reference is taken only after the GPU texture exists, so the failure paths above have
    // nothing to give back.
    surface->AddRef();
    m_surface = surface;
    m_width = width;
    m_height = height;
    m_hasColor = surface->HasColor();
    m_hasAlpha = surface->HasAlpha();
    m_mipmaps = mipmaps;
    // A rough size in bytes, counted at 6 per pixel with mipmaps: 256 x 256 gives 393216, against
    // 262144 without.
    m_estimate = width * height * (mipmaps ? 6 : 4);
    return true;
}

bool CTexture::Rebuild()
{
    if (!m_surface)
        return true;
    ISurface* surface = m_surface;
    // Create begins with Clear, which drops the texture's own reference. This extra one keeps the
    // surface alive through the call. The mipmap flag is passed by value and so survives Clear as
    // well.
    surface->AddRef();
    const bool ok = Create(surface, m_mipmaps);
    surface->Release();
    return ok;
}

bool CTexture::UpdateRows(int top, int bottom)
{
    platform::IGpuDevice* gpu = Gpu();
    // Rows outside the texture are cut off: -5 to 3 becomes 0 to 3. A band that ends up empty
    // returns false.
    top = std::max(top, 0);
    bottom = std::min(bottom, m_height);
    if (!m_texture || !m_surface || !gpu || top >= bottom)
        return false;
    // The coloured levels do not depend on the surface's pixels, so there is nothing to upload.
    if (m_mipmaps && m_engine->GetMipLevelColoring())
        return true;
    const std::uint8_t* pixels = m_surface->GetPixelAddress(0, 0);
    const int pitch = m_surface->GetPitch();
    // A surface whose size has changed no longer matches the GPU texture; it needs Create or
    // Rebuild.
    if (!pixels || m_surface->GetWidth() != m_width || m_surface->GetHeight() != m_height)
        return false;
    const int levels = graphengine::CountMipLevels(m_width, m_height, m_mipmaps);
    // Each row of level j is made of 2^j rows of level 0: the band is
    // widened to whole rows of the smallest level, whose pixels it then
    // makes again alone. Both sides of a texture with levels are multiples
    // of that.
    const int step = 1 << (levels - 1);
    top = top / step * step;
    bottom = std::min((bottom + step - 1) / step * step, m_height);
    const std::uint8_t* band = pixels + std::size_t(top) * std::size_t(pitch);
    if (!gpu->UpdateTextureRows(m_texture, 0, top, bottom - top, {band, pitch}))
        return false;
    const std::vector<graphengine::SMipLevel> chain =
        graphengine::BuildMipChain(band, pitch, m_width, bottom - top, levels);
    // The chain starts at level 1, hence the j + 1 in both the level number and the shift of top.
    for (std::size_t j = 0; j < chain.size(); ++j) {
        const graphengine::SMipLevel& level = chain[j];
        if (!gpu->UpdateTextureRows(m_texture, int(j) + 1, top >> (j + 1), level.height,
                                    {level.pixels.data(), level.width * 4}))
            return false;
    }
    return true;
}

// The third argument is ignored. The sampler is selected only if binding the texture succeeded.
bool CTexture::Bind(int stage, int filter, int, bool clamp)
{
    if (!m_texture || !m_engine)
        return false;
    return m_engine->Device().BindTexture(stage, m_texture) &&
           m_engine->Samplers().Select(stage, filter, clamp, m_engine->Device());
}

} // namespace graphengined3d11
