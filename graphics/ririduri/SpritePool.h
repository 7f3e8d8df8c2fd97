#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace ririduri {

// Where sprites live: slots of one sprite's size, side by side in blocks
// that start on a cache line. The heap spaces line-aligned sprites 512
// bytes apart, so that the four lines the vertex walk reads of each fell
// into half of the cache's sets and pushed one another out every frame;
// side by side they spread over all of them. Blocks are kept for the
// process's life; freed slots are used again, the last freed first. Any
// thread may take and give back slots.
class CSpritePool {
public:
    CSpritePool(std::size_t slotSize, std::size_t slotsPerBlock);
    ~CSpritePool();
    CSpritePool(const CSpritePool&) = delete;
    CSpritePool& operator=(const CSpritePool&) = delete;

    // A slot of the pool's slot size (size must not exceed it).
    void* Take(std::size_t size);
    void Give(void* slot) noexcept;

private:
    void AddBlock();

    const std::size_t m_slotSize;
    const std::size_t m_slotsPerBlock;
    std::mutex m_lock;
    std::vector<void*> m_blocks;
    // Taken from the back.
    std::vector<void*> m_free;
};

} // namespace ririduri
