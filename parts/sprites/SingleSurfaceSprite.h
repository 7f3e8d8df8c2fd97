#pragma once

#include "foundation/common/RefCounter.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SpriteSurface.h"

#include <vector>

namespace partsengine {

// The sprite kinds that show one picture: the operations that only pass
// to that picture's engine sprite, and the changed flag the frame update
// reads.
class CSingleSurfaceSprite : public common::SuicideRefCounter<CSprite> {
public:
    CSpriteSurface& GetSpriteSurface() { return m_surface; }

    bool IsChanged() const override { return m_changed; }
    void ClearChanged() override { m_changed = false; }
    void AddToDrawList() override { m_surface.AddToDrawList(); }
    void SetMipmap(bool on) override { m_surface.SetMipmap(on); }
    bool HasSprite() const override { return m_surface.GetSprite() != nullptr; }
    void SuspendTexture() override { m_surface.SuspendTexture(); }
    void ResumeTexture() override { m_surface.ResumeTexture(); }
    void CollectSprites(std::vector<CSpriteSurface*>& list) override { list.push_back(&m_surface); }

protected:
    // For the kinds whose ApplyBlender writes their area into the
    // blender's display area and hands it to the picture.
    bool IsAppliedWithArea(const CPartsModelBlender& blender, bool shown, const common::CRect& area) const
    {
        return m_surface.IsApplied(blender, shown, {area.pos.x, area.pos.y, area.size.cx, area.size.cy});
    }

    CSpriteSurface m_surface;
    bool m_changed = true;
};

} // namespace partsengine
