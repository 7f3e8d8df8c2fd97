#pragma once

#include "engine3d/core/Material.h"

#include <cstdint>
#include <map>
#include <memory>

namespace sealengine {

class CPolyMaterialMap;

// The drawing materials of one model by material number, as its drawable
// mesh list looks them up.
class CMaterialList {
public:
    // One material tree per entry of the model's map, in number order;
    // false at the first that cannot be made (an empty entry, no cache),
    // keeping those made before it.
    bool Build(const CPolyMaterialMap& materials, CSurfaceTextureCache* cache);

    // The material a mesh of the number and sub-material index draws with:
    // the child at the index of a multi-material, else its first child,
    // else the material. With wantPair, the first two children of the
    // multi-material found (or of the stored material) as material and
    // second; false when no material results.
    bool FindMaterial(std::int32_t number, std::int32_t subIndex, bool wantPair, CMaterial*& material,
                      CMaterial*& second) const;
    bool HasExtraTexture() const;

    const std::map<std::int32_t, std::unique_ptr<CMaterial>>& GetMaterials() const { return m_materials; }

private:
    std::map<std::int32_t, std::unique_ptr<CMaterial>> m_materials;
};

} // namespace sealengine
