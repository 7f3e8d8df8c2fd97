/*
 * Keeps one shared texture proxy per surface and drops it once nobody outside uses it.
 * GetCachedTexture finds or makes the proxy; when the proxy's count falls back to 1 it reports
 * itself as a candidate, and Collect removes it. The cache holds one reference to each proxy and
 * one to each surface, so a surface used as a key cannot be destroyed while its entry exists.
 */
#include "graphics/graphengine/TextureManager.h"

#include "foundation/graphics/Surface.h"

namespace graphengine {

CCachedTexture::CCachedTexture(CTextureManager* manager, ITexture* texture, bool mipmaps)
    : m_manager(manager), m_texture(texture), m_mipmaps(mipmaps)
{
    m_texture->AddRef();
}

CCachedTexture::~CCachedTexture()
{
    m_texture->Release();
}

void CCachedTexture::OnReferenceCountChanged(int count)
{
    // A count of 1 means only the cache is left. After Detach there is no manager to tell, and the
    // proxy simply lives until its last holder releases it.
    if (count == 0)
        delete this;
    else if (count == 1 && m_manager)
        m_manager->AddCandidate(this);
}

void CCachedTexture::Replace(ITexture* texture, bool mipmaps)
{
    // The new reference is taken before the old one is dropped, so passing the texture already
    // held does not destroy it.
    texture->AddRef();
    m_texture->Release();
    m_texture = texture;
    m_mipmaps = mipmaps;
}

ITexture* CTextureManager::GetCachedTexture(ISurface* surface, bool mipmaps)
{
    if (!m_engine || !surface)
        return nullptr;
    const auto found = m_cache.find(surface);
    // A mipmapped texture also serves requests without mipmaps. Only a plain one asked for with
    // mipmaps is made again.
    if (found != m_cache.end() && (found->second->HasMipmaps() || !mipmaps)) {
        found->second->AddRef();
        return found->second;
    }
    ITexture* texture = m_engine->CreateTexture();
    if (!texture)
        return nullptr;
    if (!texture->Create(surface, mipmaps)) {
        texture->Release();
        return nullptr;
    }
    CCachedTexture* proxy = nullptr;
    if (found != m_cache.end()) {
        // Every holder of the proxy now sees the mipmapped texture.
        proxy = found->second;
        proxy->Replace(texture, true);
    } else {
        proxy = new CCachedTexture(this, texture, mipmaps);
        m_cache.emplace(surface, proxy);
        surface->AddRef();
    }
    // This reference is the caller's; the one from creation stays with the cache. The local
    // reference to the real texture can then go, as the proxy holds its own.
    proxy->AddRef();
    texture->Release();
    return proxy;
}

ITexture* CTextureManager::FindTexture(ISurface* surface) const
{
    const auto found = m_cache.find(surface);
    return found == m_cache.end() ? nullptr : found->second->GetTexture();
}

void CTextureManager::Collect()
{
    if (m_candidates.empty())
        return;
    const std::set<CCachedTexture*> candidates = std::move(m_candidates);
    m_candidates.clear();
    for (CCachedTexture* proxy : candidates) {
        // Taking and dropping a reference is how the current count is read. Anything but 1 means
        // somebody took the proxy again.
        proxy->AddRef();
        if (proxy->Release() != 1)
            continue;
        // Candidates are known by proxy while the map is keyed by surface, hence the search.
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
            if (it->second == proxy) {
                ISurface* surface = it->first;
                m_cache.erase(it);
                surface->Release();
                proxy->Release();
                break;
            }
        }
    }
    m_candidates.clear();
}

void CTextureManager::ReleaseAll()
{
    std::map<ISurface*, CCachedTexture*> cache = std::move(m_cache);
    m_cache.clear();
    m_candidates.clear();
    for (auto& [surface, proxy] : cache) {
        surface->Release();
        // Detached before the release, so a proxy that others still hold never calls back into a
        // manager that is gone.
        proxy->Detach();
        proxy->Release();
    }
}

} // namespace graphengine
