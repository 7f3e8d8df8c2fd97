#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnvm {

// Storage for the pages of one page image and their small blocks, handed
// out in order and returned all at once. The pages of an image are made
// together and mostly go together, at the next load: a few large chunks
// then replace two heap allocations and two frees per page, which
// otherwise cost more than reading the image itself.
class CPageArena {
public:
    CPageArena() = default;
    ~CPageArena() { Clear(); }
    CPageArena(const CPageArena&) = delete;
    CPageArena& operator=(const CPageArena&) = delete;

    // Storage for `bytes`, aligned for any object; null when the heap is
    // exhausted.
    void* Allocate(std::size_t bytes)
    {
        bytes = (bytes + kAlignment - 1) & ~(kAlignment - 1);
        if (bytes > m_left)
            return AllocateChunk(bytes);
        void* storage = m_next;
        m_next += bytes;
        m_left -= bytes;
        return storage;
    }

    // Returns every chunk; nothing made in them may be used afterwards.
    void Clear();
    void Swap(CPageArena& other) noexcept;

private:
    static constexpr std::size_t kAlignment = alignof(std::max_align_t);

    void* AllocateChunk(std::size_t bytes);

    std::vector<void*> m_chunks;
    std::size_t m_reserved = 0;
    std::uint8_t* m_next = nullptr;
    std::size_t m_left = 0;
};

} // namespace tarnvm
