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
        m_current->Rewind();
        return;
    }
    while (m_order.size() >= kMaxPools) {
        m_pools.erase(m_order.front());
        m_order.pop_front();
    }
    auto generator = std::make_unique<math::CGFSRRand>();
    generator->Seed(seed);
    m_current = generator.get();
    m_pools.emplace(seed, std::move(generator));
    m_order.push_back(seed);
}

std::string GetSaveFolderName()
{
    auto* ini = host::QueryMainSystem<IFennIni2>(IID_IFennIni2);
    if (!ini)
        return std::string();
    const char* name = ini->GetSaveFolder();
    return name ? std::string(name) : std::string();
}

std::string GetSaveFolderPath()
{
    auto* paths = host::QueryMainSystem<IQuillPath>(IID_IQuillPath);
    const char* folder = paths ? paths->GetSaveFolder() : nullptr;
    return folder ? std::string(folder) : std::string();
}

} // namespace partsengine
