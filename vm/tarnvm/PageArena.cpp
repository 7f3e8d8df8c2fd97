#include "vm/tarnvm/PageArena.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tarnvm {

namespace {

// Chunks double with what the arena holds, so a large image takes a
// handful of them, within these bounds.
constexpr std::size_t kFirstChunk = 64 * 1024;
constexpr std::size_t kLargestChunk = 8 * 1024 * 1024;

} // namespace

void CPageArena::Clear()
{
    for (void* chunk : m_chunks)
        std::free(chunk);
    m_chunks.clear();
    m_reserved = 0;
    m_next = nullptr;
    m_left = 0;
}

void CPageArena::Swap(CPageArena& other) noexcept
{
    m_chunks.swap(other.m_chunks);
    std::swap(m_reserved, other.m_reserved);
    std::swap(m_next, other.m_next);
    std::swap(m_left, other.m_left);
}

void* CPageArena::AllocateChunk(std::size_t bytes)
{
    // What is left of the current chunk is given up: requests are small.
    const std::size_t size = std::max(bytes, std::clamp(m_reserved, kFirstChunk, kLargestChunk));
    auto* chunk = static_cast<std::uint8_t*>(std::malloc(size));
    if (!chunk)
        return nullptr;
    m_chunks.push_back(chunk);
    m_reserved += size;
    m_next = chunk + bytes;
    m_left = size - bytes;
    return chunk;
}

} // namespace tarnvm
