#pragma once

#include "engine3d/core/GameTextureList.h"
#include "engine3d/core/POLRecords.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sealengine {

class CGameTextureCache;

// A material of a polygon model: its texture entries, the textures loaded
// from them, and its sub-materials.
class CPolyMaterial {
public:
    // The material and its children, from the file's record; null when a
    // child slot is empty.
    static std::unique_ptr<CPolyMaterial> Build(const SPOLMaterial& record);
    // A material of one colour texture and no texture entries.
    static std::unique_ptr<CPolyMaterial> MakeSingleTexture(std::string name, std::shared_ptr<CGameTexture> texture);

    // Loads the colour textures, the light map and the normal texture of
    // this material and its children from the folder; false, reported, at
    // the first that fails.
    bool LoadTextures(const std::string& folder, CGameTextureCache* cache);

    // The name of the first entry of the kind; empty without one.
    std::string GetTextureName(std::int32_t kind) const;
    // Parameters 1 and 2 of the first colour texture; 1 and 1 without one.
    std::pair<float, float> GetColourTextureParameters() const;
    bool HasNormalTexture() const;
    // Empties the child's slot (searching depth first) and deletes it.
    bool RemoveChild(const CPolyMaterial* material);

    // The report lines of this material and its children, depth d with d
    // ">" before the name.
    std::string Dump(int depth) const;
    // Every texture of this material and its children.
    void CollectTextures(std::set<const CGameTexture*>& textures) const;

    const std::string& GetName() const { return m_name; }
    bool IsMultiMaterial() const { return m_multiMaterial; }
    bool IsSprite() const { return m_sprite; }
    const std::vector<SPOLTexture>& GetTextures() const { return m_textures; }
    const CGameTextureList& GetColourTextures() const { return m_colourTextures; }
    const std::shared_ptr<CGameTexture>& GetLightMap() const { return m_lightMap; }
    const std::shared_ptr<CGameTexture>& GetNormalTexture() const { return m_normalTexture; }
    std::vector<std::unique_ptr<CPolyMaterial>>& GetChildren() { return m_children; }
    const std::vector<std::unique_ptr<CPolyMaterial>>& GetChildren() const { return m_children; }

private:
    std::string m_name;
    bool m_multiMaterial = false;
    std::vector<SPOLTexture> m_textures;
    CGameTextureList m_colourTextures;
    std::shared_ptr<CGameTexture> m_lightMap;
    std::shared_ptr<CGameTexture> m_normalTexture;
    bool m_sprite = false;
    std::vector<std::unique_ptr<CPolyMaterial>> m_children;
};

} // namespace sealengine
