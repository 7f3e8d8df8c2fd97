#pragma once

#include "engine3d/core/PolyMaterial.h"

#include <cstdint>
#include <map>
#include <memory>

namespace sealengine {

// A model's materials by number: file materials by their position in the
// file, atlas pages from 1000 on.
class CPolyMaterialMap {
public:
    // False, keeping nothing, when the number is taken.
    bool Insert(std::int32_t number, std::unique_ptr<CPolyMaterial> material);
    // The material itself when it has no children; else the child at the
    // index, or the first child slot (which may be empty).
    CPolyMaterial* Find(std::int32_t number, std::int32_t subIndex) const;
    // 0 where Find would fall back to the first child, else the index.
    std::int32_t ValidSubIndex(std::int32_t number, std::int32_t subIndex) const;
    bool HasNormalTexture() const;
    void Remove(const CPolyMaterial* material);
    // The same for a material found under number (itself or a child of
    // it), without searching the others.
    void Remove(const CPolyMaterial* material, std::int32_t number);
    void Clear() { m_materials.clear(); }

    const std::map<std::int32_t, std::unique_ptr<CPolyMaterial>>& GetMaterials() const { return m_materials; }

private:
    std::map<std::int32_t, std::unique_ptr<CPolyMaterial>> m_materials;
};

} // namespace sealengine
