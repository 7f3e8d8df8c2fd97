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

void Put(float* out, const math3d::S3D& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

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

void CParticleBillboard::Add(const SParticleBillboardDraw& draw, CParticleBillboardList& list)
{
    Show(draw.age, draw.world, draw.cameraVector, draw.multiply, draw.alpha, draw.add, draw.softFogEdge, draw.depthKey,
         list);
}

void CParticleBillboard::WriteVertices(SMeshVertex* out) const
{
    // Two triangles of the quad: top-left, top-right, bottom-left, then
    // top-right, bottom-right, bottom-left.
    static constexpr int kOrder[6] = {0, 1, 2, 1, 3, 2};
    static constexpr float kU[4] = {0, 1, 0, 1};
    static constexpr float kV[4] = {0, 0, 1, 1};
    SMeshVertex vertex{};
    Put(vertex.normal, m_normal);
    vertex.colour = m_colour;
    vertex.blendColour = 0xFFFFFFFFu;
    std::memset(vertex.blendIndices, 0xFF, sizeof vertex.blendIndices);
    // The shared bytes first, then each vertex's own straight into the
    // buffer: the shared ones are never read back after a partial write.
    for (int i = 0; i < 6; ++i) {
        const int k = kOrder[i];
        out[i] = vertex;
        Put(out[i].position, m_corners[k]);
        out[i].uv0[0] = kU[k];
        out[i].uv0[1] = kV[k];
    }
}

std::array<SMeshVertex, 6> CParticleBillboard::GetVertices() const
{
    std::array<SMeshVertex, 6> vertices;
    WriteVertices(vertices.data());
    return vertices;
}

bool CParticleBillboard::Draw(SSceneRenderParam& render, IGraphEngine& engine, IVertexBuffer& buffer, int firstVertex,
                              int triangles) const
{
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
