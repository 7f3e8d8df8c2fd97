/*
 * Finds the pictures of a billboard particle, turns them into textures for the graphics engine and
 * draws runs of its quads. LoadTextures fills the picture list at set-up; PrepareTextures must
 * then run before Draw shows anything, because Draw looks the picture of the current age up among
 * the textures. The two lists run in parallel, so one index serves both, and a difference in their
 * lengths is the sign that textures still have to be made. Add stores the index and colours that
 * Draw reads later, so it comes first in each frame.
 */
#include "engine3d/particles/ParticleBillboard.h"

#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/GameTexture.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/particles/ParticleBillboardList.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/particles/ParticleFrame.h"
#include "engine3d/particles/ParticleLanes.h"
#include "engine3d/scene/DrawInstance.h"
#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/particles/ParticleTexts.h"
#include "engine3d/particles/SaturatedTrunc.h"
#include "foundation/common/PathString.h"
#include "foundation/formatter/FormatString.h"
#include "graphics/sealengine/DrawParam.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace sealengine {
namespace {

// The blend types of the effect files, in their word order.
enum EBlendType { kBlendStandard, kBlendAdd, kBlendMultiply, kBlendScreen, kBlendScreenAlphaMultiply };

} // namespace

math3d::S3D CParticleBillboard::Corner(float x, float y, const math3d::SMatrix& m)
{
    return lanes::DivideByW(lanes::TransformCorner(x, y, m));
}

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
        // A file that exists but gives no texture does not end the search; the next extension is
        // still tried.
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
    // An object without a texture name is a success with no pictures; ImageIndex then gives -1 and
    // nothing is listed.
    if (object->texture.empty())
        return true;
    const std::string& folder = effect.GetName();
    const std::string& name = object->texture;
    std::shared_ptr<CGameTexture> base = cache ? LoadParticleTexture(folder, name, *cache) : nullptr;
    if (base)
        AddImage(std::move(base));
    else
        ReportError(FormatString(texts::kParticleTextureFailed, folder.c_str(), name.c_str()));
    // Frames are numbered from 01 without gaps: with fire_01, fire_02 and fire_04 present, the
    // search stops at 03 and 04 is not used. If the base picture is missing, frame 01 becomes
    // picture 0.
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
    // Starts over after a partial attempt. An early return below leaves fewer textures than
    // pictures, so the next call tries again from the first.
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

void CParticleBillboard::Add(const SParticleBillboardDraw& draw, CParticleBillboardList& list)
{
    Show(draw.age, draw.world, draw.cameraVector, draw.multiply, draw.alpha, draw.add, draw.softFogEdge, draw.depthKey,
         list);
}

bool CParticleBillboard::Draw(SSceneRenderParam& render, IGraphEngine& engine, IVertexBuffer& buffer, int firstVertex,
                              int triangles) const
{
    // The index was chosen against the pictures, so it is checked again here against the textures,
    // which may be fewer or none yet.
    ITexture* texture = m_imageIndex >= 0 && static_cast<std::size_t>(m_imageIndex) < m_textures.size()
                            ? m_textures[static_cast<std::size_t>(m_imageIndex)].Get()
                            : nullptr;
    if (!texture)
        return true;
    CDrawParam draw;
    draw.lighting = false;
    std::memcpy(draw.ambientColor, &m_addColour, sizeof draw.ambientColor);
    draw.texture = texture;
    draw.textureAddress[0] = 1;
    draw.softFogEdge = m_softFogEdge;
    int mode = 0;
    switch (m_blendType) {
    case kBlendStandard:
        // Only the standard type depends on the picture: without alpha it takes mode 0, with alpha
        // mode 1.
        mode = texture->HasAlpha() ? 1 : 0;
        break;
    case kBlendAdd:
        mode = 3;
        break;
    case kBlendMultiply:
        mode = 5;
        break;
    case kBlendScreen:
        mode = 4;
        break;
    case kBlendScreenAlphaMultiply:
        mode = 4;
        draw.screenAlphaMultiply = true;
        break;
    default:
        return false;
    }
    const bool blended = engine.SetBlendMode(mode);
    return blended && render.PrepareDraw(draw) && buffer.DrawTriangles(firstVertex, triangles);
}

} // namespace sealengine
