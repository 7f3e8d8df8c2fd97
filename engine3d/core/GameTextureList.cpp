/*
 * Turns one image name into a list of shared textures, the image itself followed by its numbered
 * animation frames, all fetched through the texture cache. The first image must load. After it,
 * Load asks the cache's resource manager for frame after frame until one is missing, so without a
 * manager the list holds the first image only.
 */
#include "engine3d/core/GameTextureList.h"

#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/ModelResourceManager.h"
#include "foundation/common/PathString.h"
#include "foundation/formatter/FormatString.h"

namespace sealengine {

std::string MakeFrameName(const std::string& name, int frame)
{
    // A missing alpha map has to stay an empty name, because Load hands the result to the cache
    // unchanged.
    if (name.empty())
        return std::string();
    return RemoveExtension(name) + FormatString("[%d]", frame) + "." + GetFileExtension(name);
}

bool CGameTextureList::Load(const std::string& name, const std::string& alphaName, CGameTextureCache& cache)
{
    m_textures.clear();
    if (name.empty())
        return true;
    std::shared_ptr<CGameTexture> first = cache.GetTexture(name, alphaName);
    if (!first) {
        return alphaName.empty()
                   ? ReportError(FormatString(texts::kTextureListFailed, name.c_str()))
                   : ReportError(FormatString(texts::kTextureListFailedWithAlpha, name.c_str(), alphaName.c_str()));
    }
    m_textures.push_back(std::move(first));
    CModelResourceManager* manager = cache.GetResourceManager();
    for (int frame = 1; manager; ++frame) {
        const std::string frameName = MakeFrameName(name, frame);
        const std::string frameAlpha = MakeFrameName(alphaName, frame);
        // When there is an alpha map, a frame needs its own alpha file too. The first gap ends the
        // search: with [1] and [3] present but not [2], the list holds the base image and [1].
        if (!manager->Exists(frameName) || (!alphaName.empty() && !manager->Exists(frameAlpha)))
            break;
        std::shared_ptr<CGameTexture> texture = cache.GetTexture(frameName, frameAlpha);
        if (!texture)
            break;
        m_textures.push_back(std::move(texture));
    }
    return true;
}

std::shared_ptr<CGameTexture> CGameTextureList::GetTexture(int index) const
{
    if (m_textures.empty())
        return nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= m_textures.size())
        return m_textures.front();
    return m_textures[static_cast<std::size_t>(index)];
}

} // namespace sealengine
