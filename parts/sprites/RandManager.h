#pragma once

#include "foundation/math/GFSRRand.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace partsengine {

// Seeded random generators, one per seed, so that an effect selecting a seed
// again replays the same numbers. The most recently made are kept, ten
// unless the owner asks for more; how many only decides how often a seed
// is seeded again, never which numbers it gives.
class CRandManager {
public:
    static constexpr std::size_t kMaxPools = 10;

    CRandManager() = default;
    virtual ~CRandManager() = default;
    CRandManager(const CRandManager&) = delete;
    CRandManager& operator=(const CRandManager&) = delete;

    // The seed's generator becomes current, rewound to the start of its
    // sequence; a new one evicts the oldest when the capacity is reached.
    void Select(std::uint32_t seed);
    // At least 1. The oldest generators beyond it go at once.
    void SetCapacity(std::size_t capacity);
    std::size_t GetCapacity() const { return m_capacity; }
    std::size_t GetPoolCount() const { return m_pools.size(); }
    // Null before the first selection.
    math::CGFSRRand* GetCurrent() const { return m_current; }
    bool HasPool(std::uint32_t seed) const { return m_pools.count(seed) != 0; }

private:
    void EvictDownTo(std::size_t count);

    std::size_t m_capacity = kMaxPools;
    math::CGFSRRand* m_current = nullptr;
    std::map<std::uint32_t, std::unique_ptr<math::CGFSRRand>> m_pools;
    // Seeds in the order their generators were made, oldest first.
    std::deque<std::uint32_t> m_order;
};

// The start ini's save-folder name (key SaveFolder, default "SaveData");
// empty without the start-ini service.
std::string GetSaveFolderName();
// The game's save folder; empty without the game-paths service.
std::string GetSaveFolderPath();

} // namespace partsengine
