/*
 * Hands out one shared texture per surface address and fills it in later, so a caller can hold an
 * entry well before its upload. Building walks the map and skips finished entries; purging reads
 * the shared count to find entries that only the map still holds.
 */
#include "engine3d/core/SurfaceTextureCache.h"

namespace sealengine {

std::shared_ptr<CSurfaceTexture> CSurfaceTextureCache::GetSurfaceTexture(ISurface* surface)
{
    if (!surface)
        return nullptr;
    thread::CCriticalLock lock(m_lock);
    auto [entry, inserted] = m_entries.try_emplace(surface);
    if (inserted) {
        entry->second.surface.Assign(surface);
        entry->second.texture = std::make_shared<CSurfaceTexture>();
    }
    return entry->second.texture;
}

bool CSurfaceTextureCache::BuildAll(IGraphEngine* engine, bool oneOnly)
{
    thread::CCriticalLock lock(m_lock);
    for (auto& [key, entry] : m_entries) {
        if (entry.texture->IsBuilt())
            continue;
        if (!entry.texture->Build(engine, entry.surface.Get()))
            return false;
        if (oneOnly)
            return true;
    }
    return true;
}

bool CSurfaceTextureCache::IsAllBuilt()
{
    thread::CCriticalLock lock(m_lock);
    for (const auto& [key, entry] : m_entries) {
        if (!entry.texture->IsBuilt())
            return false;
    }
    return true;
}

void CSurfaceTextureCache::PurgeUnused()
{
    thread::CCriticalLock lock(m_lock);
    // At a count of 1 only the map holds the texture, and a new holder must come through
    // GetSurfaceTexture, which waits for this lock.
    std::erase_if(m_entries, [](const auto& entry) { return entry.second.texture.use_count() == 1; });
}

std::size_t CSurfaceTextureCache::GetCount()
{
    thread::CCriticalLock lock(m_lock);
    return m_entries.size();
}

} // namespace sealengine
