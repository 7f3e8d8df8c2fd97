#pragma once

#include "engine3d/scene/ShadowMap.h"
#include "engine3d/scene/SphereVolume.h"

#include <memory>
#include <vector>

namespace sealengine {

// The renderer's shadow maps with the camera and light of the frame, which
// it copies into a map before fitting it.
class ShadowMapSet {
public:
    // One map of the level; false, with no map, when it cannot be made.
    bool Create(IGraphEngine& engine, int sizeLevel);
    void Release();
    void Prepare(std::size_t index);
    // The first map's, or identity before there is one.
    math3d::SMatrix GetShadowMatrix() const;

    ShadowMap* GetMap(std::size_t index) { return index < m_maps.size() ? m_maps[index].get() : nullptr; }
    std::size_t GetMapCount() const { return m_maps.size(); }
    int GetSizeLevel() const { return m_sizeLevel; }

    SShadowView view;
    CSphereVolumeList casters;

private:
    std::vector<std::unique_ptr<ShadowMap>> m_maps;
    int m_sizeLevel = 1;
};

} // namespace sealengine
