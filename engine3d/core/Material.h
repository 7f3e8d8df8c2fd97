#pragma once

#include "engine3d/core/SurfaceTexture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sealengine {

class CPolyMaterial;
class CSurfaceTextureCache;

// The drawing side of a model material: the GPU textures its meshes bind
// (shared through the surface texture cache, built later on the main
// thread), its colour texture's two parameters and its sub-materials.
class CMaterial {
public:
    // From the model material and its children; false without a cache.
    bool Setup(const CPolyMaterial& material, CSurfaceTextureCache* cache);

    // The texture of an animation frame; an index outside the list gives
    // the first, an empty list nothing.
    std::shared_ptr<CSurfaceTexture> GetTexture(int index) const;
    // Every texture held, here and below, built and created.
    bool IsReady() const;
    // A normal map here or below.
    bool HasExtraTexture() const;

    bool IsMultiMaterial() const { return m_multiMaterial; }
    float GetColourParameter1() const { return m_colourParameter1; }
    float GetColourParameter2() const { return m_colourParameter2; }
    int GetTextureCount() const { return static_cast<int>(m_textures.size()); }
    const std::shared_ptr<CSurfaceTexture>& GetLightMap() const { return m_lightMap; }
    const std::shared_ptr<CSurfaceTexture>& GetNormalMap() const { return m_normalMap; }
    // Entries may be empty where the model material's slot is.
    const std::vector<std::unique_ptr<CMaterial>>& GetChildren() const { return m_children; }
    const std::string& GetName() const { return m_name; }

private:
    bool m_multiMaterial = false;
    float m_colourParameter1 = 1.0f;
    float m_colourParameter2 = 1.0f;
    // One per colour texture frame; empty where the frame has no surface.
    std::vector<std::shared_ptr<CSurfaceTexture>> m_textures;
    std::shared_ptr<CSurfaceTexture> m_lightMap;
    std::shared_ptr<CSurfaceTexture> m_normalMap;
    std::vector<std::unique_ptr<CMaterial>> m_children;
    std::string m_name;
};

} // namespace sealengine
