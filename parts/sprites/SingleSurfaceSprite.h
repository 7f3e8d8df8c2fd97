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
    // Asked every frame: a clear flag is not written again.
    void ClearChanged() override
    {
        if (m_changed)
            m_changed = false;
    }
    void AddToDrawList() override { m_surface.AddToDrawList(); }
    void SetMipmap(bool on) override { m_surface.SetMipmap(on); }
    bool HasSprite() const override { return m_surface.GetSprite() != nullptr; }
    void SuspendTexture() override { m_surface.SuspendTexture(); }
    void ResumeTexture() override { m_surface.ResumeTexture(); }
    void CollectSprites(std::vector<CSpriteSurface*>& list) override { list.push_back(&m_surface); }
    void ReleaseMasks() override { m_surface.ReleaseMask(); }
    // A still picture: a kind of one picture that moves with time
    // overrides Update and answers true.
    bool KeepsTime() const override { return false; }
    bool WatchChanges(std::uint32_t* counter) override
    {
        m_surface.WatchChanges(counter);
        return true;
    }
    bool IsLoading() const override { return m_surface.IsLoading(); }

protected:
    // Every setter that alters what is shown says so here.
    void MarkChanged()
    {
        m_changed = true;
        // The picture passes it on to its watcher.
        m_surface.ForgetApplied();
    }

    // For the kinds whose ApplyBlender writes their area into the
    // blender's display area and hands it to the picture.
    bool IsAppliedWithArea(const CPartsModelBlender& blender, bool shown, const common::CRect& area) const
    {
        return m_surface.IsApplied(blender, shown, {area.pos.x, area.pos.y, area.size.cx, area.size.cy});
    }

private:
    // Before the picture: the flag and the picture's first fields share
    // the sprite's first cache line.
    bool m_changed = true;

protected:
    CSpriteSurface m_surface;
};

} // namespace partsengine
