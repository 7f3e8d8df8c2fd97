#pragma once

#include "foundation/math/GFSRRand.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace partsengine {

// Seeded random generators, one per seed, so that an effect selecting a seed
// again replays the same numbers. The ten most recently made are kept.
class CRandManager {
public:
    static constexpr std::size_t kMaxPools = 10;

    CRandManager() = default;
    virtual ~CRandManager() = default;
    CRandManager(const CRandManager&) = delete;
    CRandManager& operator=(const CRandManager&) = delete;

    // The seed's generator becomes current, rewound to the start of its
    // sequence; a new one evicts the oldest when ten are kept.
    void Select(std::uint32_t seed);
    // Null before the first selection.
    math::CGFSRRand* GetCurrent() const { return m_current; }
    bool HasPool(std::uint32_t seed) const { return m_pools.count(seed) != 0; }

private:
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
