#include "vm/tarnvm/PageArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using tarnvm::CPageArena;

TEST(PageArena, HandsOutAlignedStorageThatDoesNotOverlap)
{
    CPageArena arena;
    std::vector<std::pair<std::uint8_t*, std::size_t>> taken;
    // Enough for several chunks, with one request larger than any chunk.
    for (std::size_t i = 0; i < 40000; ++i) {
        const std::size_t bytes = i == 20000 ? 9u * 1024 * 1024 : 1 + i % 200;
        auto* storage = static_cast<std::uint8_t*>(arena.Allocate(bytes));
        ASSERT_NE(storage, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(storage) % alignof(std::max_align_t), 0u);
        std::memset(storage, static_cast<int>(i), bytes);
        taken.emplace_back(storage, bytes);
    }
    for (std::size_t i = 0; i < taken.size(); ++i) {
        ASSERT_EQ(taken[i].first[0], static_cast<std::uint8_t>(i)) << i;
        ASSERT_EQ(taken[i].first[taken[i].second - 1], static_cast<std::uint8_t>(i)) << i;
    }

    // Swapped, the storage goes with the other arena; cleared, it is gone.
    CPageArena other;
    other.Swap(arena);
    EXPECT_NE(arena.Allocate(16), nullptr);
    other.Clear();
    EXPECT_NE(other.Allocate(16), nullptr);
}

} // namespace
