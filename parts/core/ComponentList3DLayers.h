#pragma once

#include "parts/core/DrawD3DPluginManager.h"

namespace partsengine {

class CGUIComponentList;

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

} // namespace partsengine
