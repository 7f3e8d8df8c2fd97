/*
 * Builds the drawing copy of a model material tree. Setup walks the source material, trades each
 * texture's surface for a shared entry of the surface texture cache and calls itself for the
 * children. Those entries may not be built yet, so IsReady has to be asked again until the whole
 * tree reports true.
 */
#include "engine3d/core/Material.h"

#include "engine3d/core/PolyMaterial.h"
#include "engine3d/core/SurfaceTextureCache.h"

#include <algorithm>

namespace sealengine {

namespace {

// The cache's entry for the texture's drawing surface; none without one.
std::shared_ptr<CSurfaceTexture> SurfaceTextureOf(const CGameTexture* texture, CSurfaceTextureCache& cache)
{
    if (!texture)
        return nullptr;
    const common::CInterfacePtr<ISurface> surface = texture->GetSurface();
    return surface.Get() ? cache.GetSurfaceTexture(surface.Get()) : nullptr;
}

bool IsTextureReady(const std::shared_ptr<CSurfaceTexture>& texture)
{
    // A missing texture counts as ready; otherwise a material without a light map would never
    // become so.
    return !texture || texture->IsBuilt();
}

} // namespace

bool CMaterial::Setup(const CPolyMaterial& material, CSurfaceTextureCache* cache)
{
    // Textures are dropped before the cache is checked, so a call without a cache leaves none
    // behind.
    m_lightMap.reset();
    m_normalMap.reset();
    m_textures.clear();
    if (!cache)
        return false;
    m_multiMaterial = material.IsMultiMaterial();
    std::tie(m_colourParameter1, m_colourParameter2) = material.GetColourTextureParameters();
    const CGameTextureList& colours = material.GetColourTextures();
    // Sized first and filled by index, so that a frame without a surface keeps its place and later
    // frames keep their numbers.
    m_textures.resize(static_cast<std::size_t>(colours.GetCount()));
    for (int i = 0; i < colours.GetCount(); ++i)
        m_textures[static_cast<std::size_t>(i)] = SurfaceTextureOf(colours.GetTexture(i).get(), *cache);
    m_lightMap = SurfaceTextureOf(material.GetLightMap().get(), *cache);
    m_normalMap = SurfaceTextureOf(material.GetNormalTexture().get(), *cache);
    m_children.clear();
    for (const auto& child : material.GetChildren()) {
        if (!child) {
            // The empty slot keeps child positions equal to those of the source, since
            // CMaterialList picks children by index.
            m_children.emplace_back();
            continue;
        }
        auto made = std::make_unique<CMaterial>();
        // A child that fails ends the set-up at once, with the earlier children kept and the name
        // not yet taken over.
        if (!made->Setup(*child, cache))
            return false;
        m_children.push_back(std::move(made));
    }
    m_name = material.GetName();
    return true;
}

std::shared_ptr<CSurfaceTexture> CMaterial::GetTexture(int index) const
{
    if (m_textures.empty())
        return nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= m_textures.size())
        index = 0;
    return m_textures[static_cast<std::size_t>(index)];
}

bool CMaterial::IsReady() const
{
    return std::all_of(m_textures.begin(), m_textures.end(), IsTextureReady) && IsTextureReady(m_lightMap) &&
           IsTextureReady(m_normalMap) &&
           std::all_of(m_children.begin(), m_children.end(),
                       [](const auto& child) { return !child || child->IsReady(); });
}

bool CMaterial::HasExtraTexture() const
{
    // Only normal maps count here; a light map alone gives false.
    return m_normalMap || std::any_of(m_children.begin(), m_children.end(),
                                      [](const auto& child) { return child && child->HasExtraTexture(); });
}

} // namespace sealengine
