#include "engine3d/core/ParentLinks.h"

#include <cstddef>

namespace sealengine {

void BreakParentCycles(std::vector<std::int32_t>& parents)
{
    const std::size_t count = parents.size();
    const auto parentOf = [&](std::size_t bone) -> std::int64_t {
        const std::int32_t parent = parents[bone];
        return parent >= 0 && static_cast<std::size_t>(parent) < count ? parent : -1;
    };
    // 0 not seen, 1 on the walk in progress, 2 done.
    std::vector<std::uint8_t> state(count, 0);
    std::vector<std::size_t> walk;
    for (std::size_t start = 0; start < count; ++start) {
        walk.clear();
        std::int64_t bone = static_cast<std::int64_t>(start);
        while (bone >= 0 && state[static_cast<std::size_t>(bone)] == 0) {
            state[static_cast<std::size_t>(bone)] = 1;
            walk.push_back(static_cast<std::size_t>(bone));
            bone = parentOf(static_cast<std::size_t>(bone));
        }
        // The walk met itself: the bones from that point on form the cycle.
        if (bone >= 0 && state[static_cast<std::size_t>(bone)] == 1) {
            std::size_t at = walk.size();
            while (walk[at - 1] != static_cast<std::size_t>(bone))
                --at;
            for (std::size_t i = at - 1; i < walk.size(); ++i)
                parents[walk[i]] = -1;
        }
        for (std::size_t walked : walk)
            state[walked] = 2;
    }
}

std::vector<std::int32_t> ParentsFirstOrder(const std::vector<std::int32_t>& parents)
{
    const std::size_t count = parents.size();
    std::vector<std::int32_t> order;
    order.reserve(count);
    std::vector<bool> placed(count, false);
    std::vector<std::int32_t> chain;
    for (std::size_t start = 0; start < count; ++start) {
        // The bone and its ancestors not placed yet, nearest first; placed
        // from the farthest down. A cycle stops the walk where it closes.
        chain.clear();
        std::int32_t bone = static_cast<std::int32_t>(start);
        while (bone >= 0 && static_cast<std::size_t>(bone) < count && !placed[static_cast<std::size_t>(bone)]) {
            placed[static_cast<std::size_t>(bone)] = true;
            chain.push_back(bone);
            bone = parents[static_cast<std::size_t>(bone)];
        }
        order.insert(order.end(), chain.rbegin(), chain.rend());
    }
    return order;
}

} // namespace sealengine
