#pragma once

#include "foundation/common/RefCounter.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SpriteSurface.h"

class IDrawD3DPlugin;

namespace partsengine {

// Places a layer of the 3-D engine among the parts: a 1 x 1 placeholder
// engine sprite takes part in the sorting and draws the layer through the
// plug-in that the 3-D engine binds under the owning part's number.
class C3DLayerSprite final : public common::SuicideRefCounter<CSprite> {
public:
    explicit C3DLayerSprite(int partNumber) : m_partNumber(partNumber) {}

    // Releases any plug-in, then has the 3-D engine create one and bind it
    // under the part number. Failures are logged; the sprite is then left
    // without plug-in.
    bool CreatePlugin();
    // Unbinds and releases the plug-in and drops the engine sprite; false
    // (keeping both) when the 3-D engine refuses.
    bool ReleasePlugin();
    // -1 without plug-in.
    int GetPluginIndex() const { return m_pluginIndex; }
    int GetPartNumber() const { return m_partNumber; }

    // What the plug-in manager does with the engine sprite: each is false
    // while there is no engine sprite. Setting holds a reference on the new
    // plug-in and lets the previous one go.
    bool SetDrawPlugin(IDrawD3DPlugin* plugin);
    bool ReleaseDrawPlugin();
    // Lets the plug-in go only when the engine sprite holds exactly it.
    bool DetachDrawPlugin(IDrawD3DPlugin* plugin);
    IDrawD3DPlugin* GetDrawPlugin() const;
    CSpriteSurface& GetSpriteSurface() { return m_surface; }

    int GetType() const override { return kSprite3DLayer; }
    bool IsChanged() const override { return m_changed; }
    // Has the engine sprite build its draw plug-in first.
    void ClearChanged() override;
    void AddToDrawList() override { m_surface.AddToDrawList(); }
    void ApplyBlender(CPartsModelBlender& blender) override { m_surface.ApplyBlender(blender); }
    void SetMipmap(bool on) override { m_surface.SetMipmap(on); }
    bool HasSprite() const override { return m_surface.GetSprite() != nullptr; }
    bool Save(fileimage::CFileImageMaker& maker) const override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended) override;
    void CollectSprites(std::vector<CSpriteSurface*>& list) override { list.push_back(&m_surface); }

private:
    ~C3DLayerSprite() override { ReleasePlugin(); }

    int m_partNumber;
    CSpriteSurface m_surface;
    bool m_changed = true;
    int m_pluginIndex = -1;
};

} // namespace partsengine
