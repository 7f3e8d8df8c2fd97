/*
 * Makes the drawing materials of a model and picks the one, or the pair, that a mesh should use.
 * Build must come before FindMaterial, and the pointers handed out belong to this list, so they
 * end with the next Build.
 */
#include "engine3d/core/MaterialList.h"

#include "engine3d/core/PolyMaterialMap.h"

#include <algorithm>

namespace sealengine {

bool CMaterialList::Build(const CPolyMaterialMap& materials, CSurfaceTextureCache* cache)
{
    m_materials.clear();
    for (const auto& [number, source] : materials.GetMaterials()) {
        if (!source)
            return false;
        auto made = std::make_unique<CMaterial>();
        if (!made->Setup(*source, cache))
            return false;
        m_materials[number] = std::move(made);
    }
    return true;
}

bool CMaterialList::FindMaterial(std::int32_t number, std::int32_t subIndex, bool wantPair, CMaterial*& material,
                                 CMaterial*& second) const
{
    material = nullptr;
    second = nullptr;
    const auto found = m_materials.find(number);
    if (found == m_materials.end())
        return false;
    CMaterial* stored = found->second.get();
    const auto& storedChildren = stored->GetChildren();
    CMaterial* result = stored;
    // For children A, B, C, index 1 gives B and index 7 gives A. An empty slot also falls back to
    // A, and if A's slot is empty the parent itself is used.
    if (stored->IsMultiMaterial() && !storedChildren.empty()) {
        if (subIndex >= 0 && static_cast<std::size_t>(subIndex) < storedChildren.size() &&
            storedChildren[static_cast<std::size_t>(subIndex)])
            result = storedChildren[static_cast<std::size_t>(subIndex)].get();
        else if (storedChildren.front())
            result = storedChildren.front().get();
    }
    if (!wantPair) {
        material = result;
        return true;
    }
    // A pair normally comes from the stored material, whatever the index: children A, B, C give A
    // and B. Only when the chosen child is itself a multi-material do its own children take over;
    // if it has none, it is returned alone.
    const CMaterial* pair = stored;
    if (result->IsMultiMaterial()) {
        if (result->GetChildren().empty()) {
            material = result;
            return true;
        }
        pair = result;
    }
    const auto& children = pair->GetChildren();
    if (children.size() >= 2)
        second = children[1].get();
    if (!children.empty())
        material = children.front().get();
    // The first child decides success, so a lone child succeeds with second left null, and a
    // stored plain material without children gives false.
    return material != nullptr;
}

bool CMaterialList::HasExtraTexture() const
{
    return std::any_of(m_materials.begin(), m_materials.end(),
                       [](const auto& entry) { return entry.second->HasExtraTexture(); });
}

} // namespace sealengine
