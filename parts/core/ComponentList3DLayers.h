#pragma once

#include "parts/core/DrawD3DPluginManager.h"

namespace partsengine {

class CGUIComponentList;
class CGUIEngine;

// The 3-D layer parts of a scene's part list as the plug-in manager sees
// them: plain parts whose state 1 shows a 3-D layer sprite.
class CComponentList3DLayers final : public I3DLayerScene {
public:
    explicit CComponentList3DLayers(const CGUIComponentList& list) : m_list(list) {}

    bool HasPart(int number) override;
    C3DLayerSprite* Get3DLayerSprite(int number) override;
    std::vector<int> GetPartNumbers() override;

private:
    const CGUIComponentList& m_list;
};

// The 3-D layer parts of the main scene the engine holds at each call, so
// that a scene put in place of another is served at once.
class CMainScene3DLayers final : public I3DLayerScene {
public:
    explicit CMainScene3DLayers(CGUIEngine& engine) : m_engine(engine) {}

    bool HasPart(int number) override { return Layers().HasPart(number); }
    C3DLayerSprite* Get3DLayerSprite(int number) override { return Layers().Get3DLayerSprite(number); }
    std::vector<int> GetPartNumbers() override { return Layers().GetPartNumbers(); }

private:
    CComponentList3DLayers Layers() const;

    CGUIEngine& m_engine;
};

} // namespace partsengine
