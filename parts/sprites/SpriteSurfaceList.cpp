/*
 * Owns a run of sprite surfaces and passes whole-list calls on to them in order. Each surface is
 * its own heap object, so pointers from CollectSprites survive growth of the vector, until that
 * surface is removed.
 */
#include "parts/sprites/SpriteSurfaceList.h"

namespace partsengine {

CSpriteSurface& CSpriteSurfaceList::Add()
{
    auto surface = std::make_unique<CSpriteSurface>();
    // Only the flag is set: a new surface has no engine sprite yet.
    surface->textureSuspended = m_textureSuspended;
    m_surfaces.push_back(std::move(surface));
    return *m_surfaces.back();
}

bool CSpriteSurfaceList::HasSprite() const
{
    for (const auto& surface : m_surfaces)
        if (surface->GetSprite())
            return true;
    return false;
}

void CSpriteSurfaceList::AddToDrawList()
{
    for (auto& surface : m_surfaces)
        surface->AddToDrawList();
}

void CSpriteSurfaceList::SetMipmap(bool on)
{
    for (auto& surface : m_surfaces)
        surface->SetMipmap(on);
}

void CSpriteSurfaceList::SetTextureSuspended(bool on)
{
    m_textureSuspended = on;
    for (auto& surface : m_surfaces)
        on ? surface->SuspendTexture() : surface->ResumeTexture();
}

void CSpriteSurfaceList::CollectSprites(std::vector<CSpriteSurface*>& list)
{
    for (auto& surface : m_surfaces)
        list.push_back(surface.get());
}

} // namespace partsengine
