#pragma once

#include "graphics/ririduri/Sprite.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace ririduri {

// The state of a list's sprites at one moment, kept in one array: what the
// saved list holds between frames until somebody needs the copies
// themselves. Each entry holds its own references to the mask, the surface
// and the draw plug-in. Taking the next frame rewrites the entries in place,
// one after another, instead of thousands of sprites spread over the heap.
class CSpriteSnapshot {
public:
    CSpriteSnapshot() = default;
    ~CSpriteSnapshot();
    CSpriteSnapshot(const CSpriteSnapshot&) = delete;
    CSpriteSnapshot& operator=(const CSpriteSnapshot&) = delete;

    // Becomes the state of these sprites (in order).
    void Take(const std::vector<CSprite*>& sprites);
    // Room for count entries, for the caller to write each with
    // CSprite::CopyTo: the entries keep what they held, so that a sprite
    // showing the same surface as before costs no counting.
    SSpriteCopy* Begin(std::size_t count);
    void Swap(CSpriteSnapshot& other) noexcept
    {
        m_copies.swap(other.m_copies);
        std::swap(m_count, other.m_count);
    }
    // Releases every reference and frees the entries.
    void Clear();

    std::size_t GetCount() const { return m_count; }
    const SSpriteCopy& operator[](std::size_t index) const { return m_copies[index]; }

private:
    static void Release(SSpriteCopy& copy);

    // Entries past the count are empty (hold nothing) and wait for a longer
    // frame.
    std::vector<SSpriteCopy> m_copies;
    std::size_t m_count = 0;
};

} // namespace ririduri
