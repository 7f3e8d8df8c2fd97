#include "engine3d/core/GameTexture.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/TextureAtlasPacker.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>
#include <unordered_set>

// The two steps of the model build that cut the number of meshes: the
// texture atlas and the mesh merge.
namespace sealengine {

bool CPolyData::IsAtlasCandidate(const CPolyMesh& mesh) const
{
    const CPolyMaterial* material = m_materials.Find(mesh.materialNumber, mesh.subMaterialIndex);
    if (!material || material->GetLightMap() || material->GetNormalTexture())
        return false;
    const auto& entries = material->GetTextures();
    const bool plain = std::all_of(entries.begin(), entries.end(), [](const SPOLTexture& entry) {
        return entry.parameter1 == 1.0f && entry.parameter2 == 1.0f;
    });
    return plain && !mesh.hasUVSet3 && mesh.CanUseAtlas(m_materials);
}

common::CInterfacePtr<ISurface> CPolyData::GetAtlasSurface(const CPolyMesh& mesh) const
{
    const CPolyMaterial* material = m_materials.Find(mesh.materialNumber, mesh.subMaterialIndex);
    const std::shared_ptr<CGameTexture> texture = material->GetColourTextures().GetTexture(0);
    return texture ? texture->GetSourceSurface() : common::CInterfacePtr<ISurface>();
}

bool CPolyData::CombineTextures(CModelResourceManager* manager, ISurfaceFactory* surfaceFactory, IGraph* graph)
{
    CTextureAtlasPacker packer({kAtlasPageSize, kAtlasPageSize});
    // In the order they were taken, each once.
    std::vector<CPolyMaterial*> folded;
    std::unordered_set<const CPolyMaterial*> taken;
    for (const auto& mesh : m_meshes) {
        if (!IsAtlasCandidate(*mesh))
            continue;
        const common::CInterfacePtr<ISurface> surface = GetAtlasSurface(*mesh);
        ISurface* source = surface.Get();
        if (!source || !(packer.Contains(source) || packer.Add(source)))
            continue;
        CPolyMaterial* material = m_materials.Find(mesh->materialNumber, mesh->subMaterialIndex);
        if (taken.insert(material).second)
            folded.push_back(material);
    }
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

    for (const auto& mesh : m_meshes) {
        if (!IsAtlasCandidate(*mesh))
            continue;
        const common::CInterfacePtr<ISurface> surface = GetAtlasSurface(*mesh);
        const int index = packer.GetPageIndex(surface.Get());
        if (index < 0 || !placed[static_cast<std::size_t>(index)])
            continue;
        mesh->materialNumber = kFirstAtlasMaterial + index;
        mesh->subMaterialIndex = 0;
        SAtlasUVTransform t;
        if (packer.GetUVTransform(surface.Get(), t))
            mesh->RemapUV(t.scaleU, t.offsetU, t.scaleV, t.offsetV);
    }

    std::unordered_set<const CPolyMaterial*> used;
    for (const auto& mesh : m_meshes)
        used.insert(m_materials.Find(mesh->materialNumber, mesh->subMaterialIndex));
    for (CPolyMaterial* material : folded) {
        if (!used.contains(material))
            m_materials.Remove(material);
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
