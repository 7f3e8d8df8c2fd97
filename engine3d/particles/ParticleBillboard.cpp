#include "engine3d/particles/ParticleBillboard.h"

#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/GameTexture.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/particles/ParticleTexts.h"
#include "foundation/common/PathString.h"
#include "foundation/formatter/FormatString.h"

namespace sealengine {

std::shared_ptr<CGameTexture> LoadParticleTexture(const std::string& folder, const std::string& name,
                                                  CGameTextureCache& cache)
{
    CModelResourceManager* resources = cache.GetResourceManager();
    if (!resources)
        return nullptr;
    for (const char* extension : {".bmp", ".tga", ".png"}) {
        const std::string path = AddBackslash(folder) + name + extension;
        if (!resources->Exists(path))
            continue;
        if (std::shared_ptr<CGameTexture> texture = cache.GetTexture(path, std::string()))
            return texture;
    }
    return nullptr;
}

bool CParticleBillboard::LoadTextures(const CParticleEffect& effect, int objectIndex, CGameTextureCache* cache)
{
    m_images.clear();
    m_textures.clear();
    const CParticleEffectObject* object = effect.GetObject(objectIndex);
    if (!object)
        return false;
    m_framesPerImage = object->textureAnimationFrame;
    m_blendType = object->blendType;
    if (object->texture.empty())
        return true;
    const std::string& folder = effect.GetName();
    const std::string& name = object->texture;
    std::shared_ptr<CGameTexture> base = cache ? LoadParticleTexture(folder, name, *cache) : nullptr;
    if (base)
        AddImage(std::move(base));
    else
        ReportError(FormatString(texts::kParticleTextureFailed, folder.c_str(), name.c_str()));
    for (int n = 1; cache; ++n) {
        std::shared_ptr<CGameTexture> frame = LoadParticleTexture(folder, FormatString("%s_%02d", name.c_str(), n), *cache);
        if (!frame)
            break;
        AddImage(std::move(frame));
    }
    return true;
}

bool CParticleBillboard::PrepareTextures(IGraphEngine& engine)
{
    if (m_textures.size() == m_images.size())
        return true;
    m_textures.clear();
    for (const std::shared_ptr<CGameTexture>& image : m_images) {
        const common::CInterfacePtr<ISurface> surface = image->GetSurface();
        if (!surface.IsSet())
            return false;
        ITexture* texture = engine.GetCachedTexture(surface.Get(), true);
        if (!texture)
            return ReportError(FormatString(texts::kTextureCreationFailed, surface.Get()->GetWidth(),
                                            surface.Get()->GetHeight()));
        m_textures.push_back(common::CCountedRef<ITexture>::Attach(texture));
    }
    return true;
}

} // namespace sealengine
