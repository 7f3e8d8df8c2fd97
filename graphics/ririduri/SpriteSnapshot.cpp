/*
 * Copies sprite states into reusable arrays and releases the references held beside them; entries
 * below the count may hold references, entries past it hold none.
 */
#include "graphics/ririduri/SpriteSnapshot.h"

#include "graphics/ririduri/SpriteDrawing.h"

namespace ririduri {

CSpriteSnapshot::~CSpriteSnapshot()
{
    Clear();
}

void CSpriteSnapshot::Release(SSpriteHeld& held)
{
    if (held.drawPlugin)
        held.drawPlugin->Release();
    if (held.surface)
        held.surface->Release();
    if (held.mask)
        held.mask->Release();
    held = {};
}

CSpriteSnapshot::SEntries CSpriteSnapshot::Begin(std::size_t count)
{
    // Going from 5 entries to 3 releases entries 3 and 4, while 0 to 2 keep theirs for CopyTo.
    for (std::size_t i = count; i < m_count; ++i)
        Release(m_held[i]);
    if (m_states.size() < count) {
        m_states.resize(count);
        m_held.resize(count);
    }
    m_count = count;
    return {m_states.data(), m_held.data(), count > kCachedEntries};
}

void CSpriteSnapshot::Take(const CSprite* const* sprites, std::size_t count)
{
    SEntries entries = Begin(count);
    for (std::size_t i = 0; i < count; ++i)
        sprites[i]->CopyTo(*entries.state++, *entries.held++, entries.streamed);
    spritedrawing::EndStream();
}

void CSpriteSnapshot::Clear()
{
    for (std::size_t i = 0; i < m_count; ++i)
        Release(m_held[i]);
    m_count = 0;
    // Swapping with an empty vector gives up the storage, which clear() would keep.
    std::vector<SSpriteState>().swap(m_states);
    std::vector<SSpriteHeld>().swap(m_held);
}

} // namespace ririduri
