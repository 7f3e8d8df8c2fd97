/*
 * Releases masks through whatever CollectSprites lists, so a kind that overrides only
 * CollectSprites is covered.
 */
#include "parts/sprites/Sprite.h"

#include "parts/sprites/SpriteSurface.h"

namespace partsengine {

void CSprite::ReleaseMasks()
{
    std::vector<CSpriteSurface*> surfaces;
    CollectSprites(surfaces);
    for (CSpriteSurface* surface : surfaces)
        surface->ReleaseMask();
}

} // namespace partsengine
