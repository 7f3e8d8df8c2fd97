#pragma once

#include "graphics/ririduri/Sprite.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace ririduri {

// The state of a list's sprites at one moment: what the saved list holds
// between frames until somebody needs the copies themselves. The values
// lie in one array (three lines an entry; a large list's written past the
// caches), the
// references each entry holds to the mask, the surface and the draw plug-in
// in a small array beside it, which the next frame's entries read to keep
// what they hold. Taking the next frame rewrites the entries in place, one
// after another, instead of thousands of sprites spread over the heap.
class CSpriteSnapshot {
public:
    // Where a walk writes the entries, one after another, with
    // CSprite::CopyTo, and whether it streams them past the caches: the
    // entries of a list small enough to keep its two arrays of them in the
    // caches with its sprites are stored plainly.
    struct SEntries {
        SSpriteState* state;
        SSpriteHeld* held;
        bool streamed;
    };
    // The most entries stored plainly.
    static constexpr std::size_t kCachedEntries = 128 * 1024 / sizeof(SSpriteState);

    CSpriteSnapshot() = default;
    ~CSpriteSnapshot();
    CSpriteSnapshot(const CSpriteSnapshot&) = delete;
    CSpriteSnapshot& operator=(const CSpriteSnapshot&) = delete;

    // Becomes the state of these sprites (in order).
    void Take(const CSprite* const* sprites, std::size_t count);
    // Room for count entries, for the caller to write every one of them and
    // then end a stream (spritedrawing::EndStream): the references keep
    // what they held, so that a sprite showing the same surface as before
    // costs no counting.
    SEntries Begin(std::size_t count);
    void Swap(CSpriteSnapshot& other) noexcept
    {
        m_states.swap(other.m_states);
        m_held.swap(other.m_held);
        std::swap(m_count, other.m_count);
    }
    // Releases every reference and frees the entries.
    void Clear();

    std::size_t GetCount() const { return m_count; }
    const SSpriteState& GetState(std::size_t index) const { return m_states[index]; }
    const SSpriteHeld& GetHeld(std::size_t index) const { return m_held[index]; }

private:
    static void Release(SSpriteHeld& held);

    // Entries past the count hold nothing and wait for a longer frame.
    std::vector<SSpriteState> m_states;
    std::vector<SSpriteHeld> m_held;
    std::size_t m_count = 0;
};

} // namespace ririduri
