/*
 * Shares textures by name: the first request loads one, and later requests get the same object.
 * Every access to the map and the common reduction level is made under one lock, which is also
 * held during loading, so two threads asking for the same key load it once.
 */
#include "engine3d/core/GameTextureCache.h"

namespace sealengine {

std::shared_ptr<CGameTexture> CGameTextureCache::GetTexture(const std::string& name, const std::string& alphaName)
{
    return Get(false, name, alphaName);
}

std::shared_ptr<CGameTexture> CGameTextureCache::GetNormalTexture(const std::string& name,
                                                                  const std::string& alphaName)
{
    return Get(true, name, alphaName);
}

std::shared_ptr<CGameTexture> CGameTextureCache::Get(bool normalMap, const std::string& name,
                                                     const std::string& alphaName)
{
    thread::CCriticalLock lock(m_lock);
    // Name a with alpha b is kept under "a+b", apart from a alone.
    const std::string key = alphaName.empty() ? name : name + "+" + alphaName;
    if (const auto found = m_textures.find(key); found != m_textures.end())
        return found->second;
    auto texture = std::make_shared<CGameTexture>(m_manager);
    // Must come before the load, which builds the reduced copy for the level set by then.
    texture->SetReductionLevel(m_reductionLevel);
    const bool loaded = alphaName.empty()
                            ? (normalMap ? texture->LoadNormal(name) : texture->Load(name))
                            : (normalMap ? texture->LoadNormal(name, alphaName) : texture->Load(name, alphaName));
    // A failure is not stored, so the next request tries again.
    if (!loaded)
        return nullptr;
    m_textures.emplace(key, texture);
    return texture;
}

bool CGameTextureCache::SetReductionLevel(int level)
{
    thread::CCriticalLock lock(m_lock);
    if (level == m_reductionLevel)
        return true;
    for (auto& [key, texture] : m_textures) {
        if (texture->GetReductionLevel() == level)
            continue;
        texture->SetReductionLevel(level);
        // A texture without a source has nothing to rebuild and only takes the new level.
        if (texture->GetWidth() > 0 && !texture->UpdateReduced())
            return false;
    }
    m_reductionLevel = level;
    return true;
}

int CGameTextureCache::GetReductionLevel()
{
    thread::CCriticalLock lock(m_lock);
    return m_reductionLevel;
}

void CGameTextureCache::PurgeUnused()
{
    thread::CCriticalLock lock(m_lock);
    // A count of 1 means that only the map holds the texture. New holders get theirs through Get,
    // which waits for the lock.
    std::erase_if(m_textures, [](const auto& entry) { return entry.second.use_count() == 1; });
}

std::size_t CGameTextureCache::GetCount()
{
    thread::CCriticalLock lock(m_lock);
    return m_textures.size();
}

} // namespace sealengine
