/*
 * Keeps a bounded set of seeded generators and looks up the game's save folder. The map owns the
 * generators, the queue holds the same seeds by age, and m_current points into the map, so the
 * three must change together.
 */
#include "parts/sprites/RandManager.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"

#include <algorithm>

namespace partsengine {

void CRandManager::Select(std::uint32_t seed)
{
    const auto found = m_pools.find(seed);
    if (found != m_pools.end()) {
        m_current = found->second.get();
        // Selecting a seed again restarts its numbers but does not renew its age in the queue.
        m_current->Rewind();
        return;
    }
    // Makes room for the new generator; the capacity is at least 1, so the subtraction cannot
    // wrap.
    EvictDownTo(m_capacity - 1);
    auto generator = std::make_unique<math::CGFSRRand>();
    generator->Seed(seed);
    m_current = generator.get();
    m_pools.emplace(seed, std::move(generator));
    m_order.push_back(seed);
}

void CRandManager::SetCapacity(std::size_t capacity)
{
    m_capacity = std::max<std::size_t>(capacity, 1);
    EvictDownTo(m_capacity);
}

void CRandManager::EvictDownTo(std::size_t count)
{
    while (m_order.size() > count) {
        const auto oldest = m_pools.find(m_order.front());
        // Cleared before the erase destroys the generator, so GetCurrent gives null after
        // SetCapacity drops the selected one.
        if (oldest->second.get() == m_current)
            m_current = nullptr;
        m_pools.erase(oldest);
        m_order.pop_front();
    }
}

std::string GetSaveFolderName()
{
    auto* ini = host::QueryMainSystem<IFennIni2>(IID_IFennIni2);
    if (!ini)
        return std::string();
    const char* name = ini->GetSaveFolder();
    // A std::string must not be built from a null pointer, so null becomes empty.
    return name ? std::string(name) : std::string();
}

std::string GetSaveFolderPath()
{
    auto* paths = host::QueryMainSystem<IQuillPath>(IID_IQuillPath);
    const char* folder = paths ? paths->GetSaveFolder() : nullptr;
    return folder ? std::string(folder) : std::string();
}

} // namespace partsengine
