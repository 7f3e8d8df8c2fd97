#pragma once

#include "foundation/graphics/DrawD3DPluginManager.h"

#include <vector>

namespace partsengine {

class C3DLayerSprite;

// What the plug-in manager needs of the scene whose parts it serves.
class I3DLayerScene {
public:
    virtual bool HasPart(int number) = 0;
    // The 3-D layer sprite that the part shows in state 1; null when the
    // part shows another kind there (or does not exist).
    virtual C3DLayerSprite* Get3DLayerSprite(int number) = 0;
    // Every part number, ascending.
    virtual std::vector<int> GetPartNumbers() = 0;

protected:
    ~I3DLayerScene() = default;
};

// The engine's keeper of 3-D layer plug-ins for the 3-D engine. It lives as
// long as the engine: references are counted but never delete it. Without
// a scene (no engine) every operation answers false.
class CDrawD3DPluginManager final : public IDrawD3DPluginManager {
public:
    CDrawD3DPluginManager() = default;
    CDrawD3DPluginManager(const CDrawD3DPluginManager&) = delete;
    CDrawD3DPluginManager& operator=(const CDrawD3DPluginManager&) = delete;

    // The scene addressed from now on (a scene being loaded addresses its
    // own parts until it replaces the old one); null for none.
    void SetScene(I3DLayerScene* scene) { m_scene = scene; }
    I3DLayerScene* GetScene() const { return m_scene; }

    int AddRef() override { return ++m_count; }
    // Counts down to 0 at the lowest.
    int Release() override { return m_count = m_count > 1 ? m_count - 1 : 0; }
    bool AddPlugin(int partNumber, IDrawD3DPlugin* plugin) override;
    bool RemovePlugin(int partNumber) override;
    // Asks the 3-D layer parts in ascending number order until the one
    // that holds the plug-in has let it go.
    bool DetachPluginEverywhere(IDrawD3DPlugin* plugin) override;

private:
    int m_count = 1;
    I3DLayerScene* m_scene = nullptr;
};

} // namespace partsengine
