/*
 * Owns a model's materials and resolves a mesh's material number and sub-material index to the one
 * to draw with. Find and ValidSubIndex share one test for a usable child, so a corrected index
 * leads to the same material as the original. Removing a material deletes it, which ends the life
 * of pointers obtained from Find.
 */
#include "engine3d/core/PolyMaterialMap.h"

#include <algorithm>

namespace sealengine {

namespace {

bool HoldsChild(const CPolyMaterial& material, std::int32_t subIndex)
{
    const auto& children = material.GetChildren();
    return subIndex >= 0 && static_cast<std::size_t>(subIndex) < children.size() &&
           children[static_cast<std::size_t>(subIndex)];
}

} // namespace

bool CPolyMaterialMap::Insert(std::int32_t number, std::unique_ptr<CPolyMaterial> material)
{
    // When the number is taken, try_emplace leaves the argument alone, and the rejected material
    // is deleted with the parameter.
    return m_materials.try_emplace(number, std::move(material)).second;
}

CPolyMaterial* CPolyMaterialMap::Find(std::int32_t number, std::int32_t subIndex) const
{
    const auto found = m_materials.find(number);
    if (found == m_materials.end() || !found->second)
        return nullptr;
    CPolyMaterial& material = *found->second;
    if (material.GetChildren().empty())
        return &material;
    if (HoldsChild(material, subIndex))
        return material.GetChildren()[static_cast<std::size_t>(subIndex)].get();
    // With two filled children, index 1 gives the second, while 5 or -1 lands here and gives the
    // first. An index whose slot was emptied by Remove lands here too.
    return material.GetChildren().front().get();
}

std::int32_t CPolyMaterialMap::ValidSubIndex(std::int32_t number, std::int32_t subIndex) const
{
    const auto found = m_materials.find(number);
    // Find ignores the index in these cases, so it is passed back as it is, even if negative.
    if (found == m_materials.end() || !found->second || found->second->GetChildren().empty())
        return subIndex;
    return HoldsChild(*found->second, subIndex) ? subIndex : 0;
}

bool CPolyMaterialMap::HasNormalTexture() const
{
    return std::any_of(m_materials.begin(), m_materials.end(),
                       [](const auto& entry) { return entry.second && entry.second->HasNormalTexture(); });
}

void CPolyMaterialMap::Remove(const CPolyMaterial* material)
{
    for (auto entry = m_materials.begin(); entry != m_materials.end(); ++entry) {
        if (entry->second.get() == material) {
            m_materials.erase(entry);
            // Returning at once matters: the erased iterator must not be advanced by the loop.
            return;
        }
        if (entry->second && entry->second->RemoveChild(material))
            return;
    }
}

void CPolyMaterialMap::Remove(const CPolyMaterial* material, std::int32_t number)
{
    const auto entry = m_materials.find(number);
    // The number serves as a shortcut: if the material is not under it, the full search takes
    // over.
    if (entry == m_materials.end() || !entry->second)
        return Remove(material);
    if (entry->second.get() == material)
        m_materials.erase(entry);
    else if (!entry->second->RemoveChild(material))
        Remove(material);
}

} // namespace sealengine
