#pragma once

#include "parts/sprites/SpriteSurface.h"

#include <memory>
#include <vector>

namespace partsengine {

// The sprite surfaces of a kind that shows several (loop CG frames, numeral
// glyphs), with the texture suspension that new ones are made with.
class CSpriteSurfaceList {
public:
    // Appends a new surface made with the list's suspension flag.
    CSpriteSurface& Add();
    void RemoveLast() { m_surfaces.pop_back(); }
    void Clear() { m_surfaces.clear(); }

    int GetCount() const { return int(m_surfaces.size()); }
    CSpriteSurface& operator[](int index) { return *m_surfaces[std::size_t(index)]; }
    const CSpriteSurface& operator[](int index) const { return *m_surfaces[std::size_t(index)]; }

    // Whether any surface has an engine sprite.
    bool HasSprite() const;
    void AddToDrawList();
    void SetMipmap(bool on);
    // Every surface, and those made later.
    void SetTextureSuspended(bool on);
    // Only those made later.
    void SetNewSuspended(bool on) { m_textureSuspended = on; }
    void CollectSprites(std::vector<CSpriteSurface*>& list);

private:
    std::vector<std::unique_ptr<CSpriteSurface>> m_surfaces;
    bool m_textureSuspended = false;
};

} // namespace partsengine
