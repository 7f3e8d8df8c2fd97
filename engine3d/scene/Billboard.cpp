/*
 * Shows one picture of a loaded series on a four-corner strip that is rewritten to face the
 * camera. LoadPictures fills the picture list, then CreateDeviceObjects makes a texture for each
 * picture at the same index, so currentFrame serves for both lists. FaceCamera must have written
 * the corners into the vertex buffer before Draw has anything to show. Reset undoes the loading
 * and device steps, after which both have to be run again.
 */
#include "engine3d/scene/Billboard.h"

#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/GameTexture.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/scene/MeshVertex.h"
#include "engine3d/scene/SphereVolume.h"
#include "foundation/formatter/FormatString.h"
#include "graphics/sealengine/DrawParam.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace sealengine {
namespace {

constexpr int kCornerCount = 4;
constexpr int kAlphaTestReference = 1;

void Put(float* out, const math3d::S3D& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// name\N for the name's last component N (after its last backslash).
std::string PictureBase(const std::string& name)
{
    // For fx\glow the last component is glow and the result fx\glow\glow; plain glow gives
    // glow\glow. A name that already ends in a backslash has an empty last component and gets no
    // second separator.
    const std::size_t slash = name.rfind('\\');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string base = name;
    if (base.empty() || base.back() != '\\')
        base += '\\';
    return base + last;
}

} // namespace

// The uvs go row by row, which suits a strip: triangles 0-1-2 and 1-2-3 share the edge between
// corners 1 and 2. Code that fills corners must keep the same order.
CBillboard::CBillboard(CGameTextureCache* cache)
    : corners(kCornerCount), uvs{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}, m_cache(cache)
{
}

bool CBillboard::LoadPictures(const std::string& folder, int count)
{
    // Starting empty keeps a second load from appending to the first. The textures are renewed
    // only by CreateDeviceObjects, which therefore has to follow each load.
    m_pictures.clear();
    // Without a cache only an empty series counts as loaded.
    if (!m_cache)
        return count <= 0;
    const std::string base = PictureBase(folder);
    for (int k = 0; k < count; ++k) {
        const std::string path = k == 0 ? base + ".png" : base + FormatString("[%d].png", k);
        std::shared_ptr<CGameTexture> picture = m_cache->GetTexture(path, std::string());
        if (!picture)
            return false;
        m_pictures.push_back(std::move(picture));
    }
    return true;
}

bool CBillboard::CreateDeviceObjects(IGraphEngine& engine)
{
    // Rebuilt from the start so that index k here matches picture k. After an early return the
    // list is shorter than the pictures, which GetTexture allows for.
    m_textures.clear();
    for (const std::shared_ptr<CGameTexture>& picture : m_pictures) {
        if (!picture)
            return false;
        const common::CInterfacePtr<ISurface> surface = picture->GetSurface();
        if (!surface.Get())
            return false;
        ITexture* texture = engine.GetCachedTexture(surface.Get(), true);
        if (!texture)
            return ReportError(FormatString(texts::kTextureCreationFailed, picture->GetWidth(), picture->GetHeight()));
        m_textures.push_back(common::CCountedRef<ITexture>::Attach(texture));
    }
    // The buffer outlives repeated calls: it is made once, and filled with room for four vertices
    // only if it has fewer.
    if (!m_vertexBuffer.Get())
        m_vertexBuffer.Reset(engine.CreateVertexBuffer());
    const common::CInterfacePtr<IVertexBuffer> holder(m_vertexBuffer);
    IVertexBuffer* buffer = holder.Get();
    if (!buffer)
        return false;
    if (buffer->GetVertexCount() < kCornerCount &&
        !buffer->Create(kCornerCount, kMeshVertexElements, kMeshVertexElementCount, true))
        return false;
    m_built = true;
    return true;
}

// Placement and look, such as position, corners, blendType and alpha, keep their values. A
// currentFrame of -1 makes Draw and HasCurrentPicture turn away at once.
void CBillboard::Reset()
{
    m_textures.clear();
    m_pictures.clear();
    m_vertexBuffer.Release();
    currentFrame = -1;
    name.clear();
    frameCount = 0;
    m_built = false;
}

bool CBillboard::HasCurrentPicture() const
{
    // The sign is tested before the cast, since -1 as a size would be a huge number.
    return currentFrame >= 0 && static_cast<std::size_t>(currentFrame) < m_pictures.size() &&
           m_pictures[static_cast<std::size_t>(currentFrame)];
}

int CBillboard::PictureOfFrame(float frame)
{
    // Beyond these the conversion to int is undefined.
    constexpr float kLow = -2147483648.0f;
    // This is 2 to the power 31, which a float holds exactly, while the largest int would round up
    // to it. Hence the bound itself is excluded here but included at the low end.
    constexpr float kHigh = 2147483648.0f;
    // Written as a negated range because each comparison with NaN is false, which sends NaN to -1
    // as well.
    if (!(frame >= kLow && frame < kHigh))
        return -1;
    // Truncation goes toward zero: 2.9 shows picture 2, and -0.5 still shows picture 0.
    return static_cast<int>(std::trunc(frame));
}

bool CBillboard::FaceCamera(const math3d::S3D& a, const math3d::S3D& b)
{
    const common::CInterfacePtr<IVertexBuffer> holder(m_vertexBuffer);
    IVertexBuffer* buffer = holder.Get();
    if (!buffer || !buffer->IsCreated())
        return true;
    if (buffer->GetVertexCount() < kCornerCount || corners.size() < kCornerCount || uvs.size() < kCornerCount)
        return false;
    // The cross product of a and b: up (0, 1, 0) and right (1, 0, 0) give (0, 0, -1). It has unit
    // length only if the axes are perpendicular unit vectors.
    const math3d::S3D normal{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    auto* vertices = static_cast<SMeshVertex*>(buffer->Map());
    if (!vertices)
        return false;
    // Fields not set below would otherwise hold whatever the mapped memory contained.
    std::memset(vertices, 0, sizeof(SMeshVertex) * kCornerCount);
    for (std::size_t k = 0; k < kCornerCount; ++k) {
        const math3d::S3D& c = corners[k];
        // With position (5, 0, 0), right (1, 0, 0) and up (0, 1, 0), the corner (-1, 2) lands at
        // (4, 2, 0).
        Put(vertices[k].position, {position.x + b.x * c.x + a.x * c.y, position.y + b.y * c.x + a.y * c.y,
                                   position.z + b.z * c.x + a.z * c.y});
        Put(vertices[k].normal, normal);
        vertices[k].colour = 0xFFFFFFFFu;
        vertices[k].blendColour = 0xFFFFFFFFu;
        vertices[k].uv0[0] = uvs[k].x;
        vertices[k].uv0[1] = uvs[k].y;
        vertices[k].uv1[0] = c.z;
    }
    return buffer->Unmap();
}

ITexture* CBillboard::GetTexture(bool main)
{
    // The texture list needs its own bound check, as pictures can be loaded before their textures
    // are made.
    if (!main || !HasCurrentPicture() || static_cast<std::size_t>(currentFrame) >= m_textures.size())
        return nullptr;
    return m_textures[static_cast<std::size_t>(currentFrame)].Get();
}

bool CBillboard::Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine)
{
    const common::CInterfacePtr<IVertexBuffer> holder(m_vertexBuffer);
    IVertexBuffer* buffer = holder.Get();
    // Having nothing to show in this pass counts as success; only a missing texture or a refusing
    // engine fails.
    if (pass != kPassBlended || currentFrame < 0 || currentFrame >= frameCount || !buffer || !buffer->IsCreated())
        return true;
    ITexture* texture = GetTexture(true);
    if (!texture || !buffer->Bind())
        return false;
    CDrawParam draw;
    draw.alpha = alpha;
    draw.texture = texture;
    draw.textureAddress[0] = 1;
    draw.zOffset = true;
    draw.grayscale = grayscale;
    const bool withAlpha = texture->HasAlpha();
    // Unknown blend types are refused before any depth or blend state is changed.
    if (blendType != 0 && blendType != 1)
        return false;
    engine.SetDepthTest(true);
    engine.SetDepthWrite(true);
    if (withAlpha) {
        engine.SetBlendMode(blendType == 0 ? 1 : 3);
        engine.SetAlphaTest(1, kAlphaTestReference);
    } else {
        engine.SetBlendMode(blendType == 0 ? 0 : 2);
    }
    // The result is kept rather than returned at once, so that the alpha test is switched off
    // after a failed draw too and does not reach the next object.
    const bool drawn = render.PrepareDraw(draw) && buffer->DrawStrip();
    if (withAlpha)
        engine.SetAlphaTest(0, 0);
    return drawn;
}

CSphereVolume* CBillboard::GetSphereVolume()
{
    return NoSphereVolume();
}

} // namespace sealengine
