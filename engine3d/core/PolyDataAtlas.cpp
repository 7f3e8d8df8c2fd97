#include "engine3d/core/GameTexture.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/TextureAtlasPacker.h"
#include "foundation/common/CountedRef.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>
#include <functional>
#include <vector>

// The two steps of the model build that cut the number of meshes: the
// texture atlas and the mesh merge.
namespace sealengine {

CPolyMaterial* CPolyData::FindAtlasMaterial(const CPolyMesh& mesh) const
{
    CPolyMaterial* material = m_materials.Find(mesh.materialNumber, mesh.subMaterialIndex);
    if (!material || material->GetLightMap() || material->GetNormalTexture())
        return nullptr;
    const auto& entries = material->GetTextures();
    const bool plain = std::all_of(entries.begin(), entries.end(), [](const SPOLTexture& entry) {
        return entry.parameter1 == 1.0f && entry.parameter2 == 1.0f;
    });
    return plain && !mesh.hasUVSet3 && mesh.CanUseAtlas(material) ? material : nullptr;
}

bool CPolyData::CombineTextures(CModelResourceManager* manager, ISurfaceFactory* surfaceFactory, IGraph* graph)
{
    CTextureAtlasPacker packer({kAtlasPageSize, kAtlasPageSize});
    // Each mesh's surface when it is a candidate, found once: composing
    // the pages changes no mesh and no file material, and a page's own
    // surface is in no page.
    std::vector<common::CCountedRef<ISurface>> surfaces(m_meshes.size());
    // With the number each was found under; a material that several
    // meshes share is taken once below.
    std::vector<std::pair<CPolyMaterial*, std::int32_t>> folded;
    for (std::size_t i = 0; i < m_meshes.size(); ++i) {
        const CPolyMesh& mesh = *m_meshes[i];
        CPolyMaterial* material = FindAtlasMaterial(mesh);
        if (!material)
            continue;
        // The source surface of its first colour texture, read under that
        // texture's lock.
        const std::shared_ptr<CGameTexture> texture = material->GetColourTextures().GetTexture(0);
        if (texture)
            surfaces[i] = texture->ShareSourceSurface();
        ISurface* source = surfaces[i].Get();
        if (source && (packer.Contains(source) || packer.Add(source)))
            folded.emplace_back(material, mesh.materialNumber);
    }
    std::sort(folded.begin(), folded.end(),
              [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
    folded.erase(std::unique(folded.begin(), folded.end()), folded.end());
    packer.Pack();

    const auto& pages = packer.GetPages();
    // A page whose number a file material already has stays out: its
    // meshes keep their own materials.
    std::vector<bool> placed(pages.size(), false);
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const common::CInterfacePtr<ISurface> page =
            common::CInterfacePtr<ISurface>::Attach(pages[k]->ComposeSurface(surfaceFactory, graph));
        if (!page.Get())
            return false;
        const std::string name =
            FormatString("Combine(%d) Numof(%d)", static_cast<int>(k), pages[k]->GetCount());
        auto texture = std::make_shared<CGameTexture>(manager);
        if (!texture->SetSurface(page.Get(), name))
            return false;
        placed[k] = m_materials.Insert(kFirstAtlasMaterial + static_cast<std::int32_t>(k),
                                       CPolyMaterial::MakeSingleTexture(name, std::move(texture)));
    }

    // The materials of the meshes that stay on their own: a folded
    // material among them is still drawn with. A mesh moved to a page draws
    // with the page's material, which is folded nowhere.
    std::vector<const CPolyMaterial*> used;
    for (std::size_t i = 0; i < m_meshes.size(); ++i) {
        CPolyMesh& mesh = *m_meshes[i];
        ISurface* surface = surfaces[i].Get();
        const int index = surface ? packer.GetPageIndex(surface) : -1;
        if (index < 0 || !placed[static_cast<std::size_t>(index)]) {
            used.push_back(m_materials.Find(mesh.materialNumber, mesh.subMaterialIndex));
            continue;
        }
        mesh.materialNumber = kFirstAtlasMaterial + index;
        mesh.subMaterialIndex = 0;
        SAtlasUVTransform t;
        if (pages[static_cast<std::size_t>(index)]->GetUVTransform(surface, t))
            mesh.RemapUV(t.scaleU, t.offsetU, t.scaleV, t.offsetV);
    }

    std::sort(used.begin(), used.end(), std::less<>());
    for (const auto& [material, number] : folded) {
        if (!std::binary_search(used.begin(), used.end(), material, std::less<>()))
            m_materials.Remove(material, number);
    }
    return true;
}

void CPolyData::MergeMeshes()
{
    for (std::size_t i = 0; i + 1 < m_meshes.size(); ++i) {
        if (!m_meshes[i])
            continue;
        for (std::size_t j = i + 1; j < m_meshes.size(); ++j) {
            if (m_meshes[j] && m_meshes[i]->CanMerge(*m_meshes[j], kBoneLimit)) {
                m_meshes[i]->Merge(*m_meshes[j]);
                m_meshes[j].reset();
            }
        }
    }
    std::erase(m_meshes, nullptr);
}

} // namespace sealengine
