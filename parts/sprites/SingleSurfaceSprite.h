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
    CSpriteSurface m_surface;
    bool m_changed = true;
};

} // namespace partsengine
