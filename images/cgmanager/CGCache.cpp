/*
 * Keeps a most-recent-first list in which each entry owns one reference on its surface, so a
 * surface dropped here lives on while a caller still holds it. Lookup and Insert search it
 * linearly by name under the lock, and both add a further reference for the caller. The running
 * total follows insertions and evictions.
 */
#include "images/cgmanager/CGCache.h"

#include <algorithm>

namespace cgmanager {

CCGCache::CCGCache(std::uint64_t budget) : m_budget(budget) {}

CCGCache::~CCGCache()
{
    for (SEntry& entry : m_entries)
        entry.surface->Release();
}

std::uint64_t CCGCache::GetCost(ISurface* surface)
{
    // Pitch 3200, alpha pitch 0 and height 600 count 1,920,000 bytes; negative values count as 0.
    const std::int64_t pitch = std::int64_t(surface->GetPitch()) + surface->GetAlphaPitch();
    return std::uint64_t(std::max<std::int64_t>(pitch, 0)) * std::uint64_t(std::max(surface->GetHeight(), 0));
}

ICGSurface* CCGCache::Lookup(const std::string& name)
{
    thread::CCriticalLock lock(m_lock);
    if (m_entries.empty())
        return nullptr;
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const SEntry& entry) { return entry.name == name; });
    if (it == m_entries.end())
        return nullptr;
    // Splicing relinks the node without copying, so the iterator stays valid for the lines below.
    if (it != m_entries.begin())
        m_entries.splice(m_entries.begin(), m_entries, it);
    it->surface->AddRef();
    return it->surface;
}

ICGSurface* CCGCache::Insert(const std::string& name, ICGSurface* surface)
{
    if (!surface)
        return nullptr;
    thread::CCriticalLock lock(m_lock);
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const SEntry& entry) { return entry.name == name; });
    if (it != m_entries.end()) {
        it->surface->AddRef();
        return it->surface;
    }
    surface->AddRef();
    m_entries.push_front(SEntry{name, surface});
    m_total += GetCost(surface);
    while (m_total > m_budget && m_entries.size() > 1) {
        SEntry& last = m_entries.back();
        // The cost is computed again, so a surface's pitches and height must not change while
        // cached.
        m_total -= GetCost(last.surface);
        last.surface->Release();
        m_entries.pop_back();
    }
    surface->AddRef();
    return surface;
}

std::uint64_t CCGCache::GetTotal()
{
    thread::CCriticalLock lock(m_lock);
    return m_total;
}

std::list<std::string> CCGCache::GetNames()
{
    thread::CCriticalLock lock(m_lock);
    std::list<std::string> names;
    for (const SEntry& entry : m_entries)
        names.push_back(entry.name);
    return names;
}

} // namespace cgmanager
