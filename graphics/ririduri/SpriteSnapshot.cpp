#include "graphics/ririduri/SpriteSnapshot.h"

#include "graphics/ririduri/SpriteDrawing.h"

namespace ririduri {

CSpriteSnapshot::~CSpriteSnapshot()
{
    Clear();
}

void CSpriteSnapshot::Release(SSpriteCopy& copy)
{
    if (copy.drawPlugin)
        copy.drawPlugin->Release();
    if (copy.surface)
        copy.surface->Release();
    if (copy.mask)
        copy.mask->Release();
    copy.drawPlugin = nullptr;
    copy.surface = nullptr;
    copy.mask = nullptr;
}

SSpriteCopy* CSpriteSnapshot::Begin(std::size_t count)
{
    for (std::size_t i = count; i < m_count; ++i)
        Release(m_copies[i]);
    if (m_copies.size() < count)
        m_copies.resize(count);
    m_count = count;
    return m_copies.data();
}

void CSpriteSnapshot::Take(const std::vector<CSprite*>& sprites)
{
    SSpriteCopy* copy = Begin(sprites.size());
    for (const CSprite* sprite : sprites)
        sprite->CopyTo(*copy++);
}

void CSpriteSnapshot::Clear()
{
    for (std::size_t i = 0; i < m_count; ++i)
        Release(m_copies[i]);
    m_count = 0;
    std::vector<SSpriteCopy>().swap(m_copies);
}

} // namespace ririduri
