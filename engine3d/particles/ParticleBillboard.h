#pragma once

#include "engine3d/particles/ParticleBillboardList.h"
#include "engine3d/particles/ParticleFrame.h"
#include "engine3d/particles/ParticleLanes.h"
#include "engine3d/particles/SaturatedTrunc.h"
#include "engine3d/scene/MeshVertex.h"
#include "foundation/common/CountedRef.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Vector.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sealengine {

class CGameTexture;
class CGameTextureCache;
class CParticleEffect;
struct SSceneRenderParam;

// The picture folder\name with the first of ".bmp", ".tga" and ".png"
// that exists, from the cache; empty when none does.
std::shared_ptr<CGameTexture> LoadParticleTexture(const std::string& folder, const std::string& name,
                                                  CGameTextureCache& cache);

// The pictures of one billboard particle: the object's texture and its
// numbered animation frames beside the effect, found at set-up (perhaps on
// the worker), made into textures on the card later by the thread that
// renders. Each frame it also becomes one quad of its view's list: six
// vertices in world space with the picture of its age.
class CParticleBillboard {
public:
    // A missing base picture is reported and the frames are still looked
    // for; false only for an object outside the effect.
    bool LoadTextures(const CParticleEffect& effect, int objectIndex, CGameTextureCache* cache);
    // One texture per picture, made once. False, saying nothing, while a
    // picture's surface is not there yet; false with a report when the
    // card refuses one.
    bool PrepareTextures(IGraphEngine& engine);

    // The picture of the age, the colours and the six vertices; listed only
    // when the age shows a picture.
    void Add(const SParticleBillboardDraw& draw, CParticleBillboardList& list);
    // The same from a particle's look (its age and colours) and the
    // quad's world matrix.
    void Add(const SParticleLook& look, const math3d::SMatrix& world, const math3d::S3D& normal, bool softFogEdge,
             float depthKey, CParticleBillboardList& list)
    {
        Show(look.age, world, normal, look.multiply, look.alpha, look.add, softFogEdge, depthKey, list);
    }
    // One run of the list's quads with this billboard's picture, blend and
    // add colour; true, drawing nothing, without a texture; false for an
    // unknown blend type.
    bool Draw(SSceneRenderParam& render, IGraphEngine& engine, IVertexBuffer& buffer, int firstVertex,
              int triangles) const;

    // trunc(max(age, 0) / framesPerImage) mod count, saturated (NaN as 0);
    // -1 without pictures or frames per image.
    static int ImageIndex(float age, float framesPerImage, int count)
    {
        if (count <= 0 || framesPerImage == 0.0f)
            return -1;
        const float steps = std::max(age, 0.0f) / framesPerImage;
        const auto n = static_cast<std::uint32_t>(count);
        // The usual step is a small count of frames: 32 bits, and no
        // division for the first pictures nor for two or four of them.
        if (steps >= 0.0f && steps < 2147483648.0f) {
            const auto s = static_cast<std::uint32_t>(steps);
            if (s < n)
                return static_cast<int>(s);
            return static_cast<int>((n & (n - 1)) == 0 ? s & (n - 1) : s % n);
        }
        return static_cast<int>(SaturatedTrunc(steps) % count);
    }
    // The quad corner (x, y, 0) through the world matrix, divided by w
    // unless w is 0 or 1.
    static math3d::S3D Corner(float x, float y, const math3d::SMatrix& world);
    // The multiply colour's rgb with the alpha as 0xAARRGGBB; without the
    // picture's alpha, premultiplied.
    static std::uint32_t VertexColour(const math3d::SFloat4& multiply, float alpha, bool pictureAlpha)
    {
        const std::uint32_t r = Channel(multiply.x);
        const std::uint32_t g = Channel(multiply.y);
        const std::uint32_t b = Channel(multiply.z);
        const std::uint32_t rgb = r << 16 | g << 8 | b;
        const std::uint32_t e = Channel(alpha);
        if (pictureAlpha)
            return e << 24 | rgb;
        if (rgb == 0xFFFFFFu)
            return e * 0x01010101u;
        if (e == 255)
            return 0xFF000000u | rgb;
        return e << 24 | (r * e >> 8) << 16 | (g * e >> 8) << 8 | (b * e >> 8);
    }

    // Appends a picture; its texture is made by the next preparation.
    void AddImage(std::shared_ptr<CGameTexture> image) { m_images.push_back(std::move(image)); }
    const std::vector<std::shared_ptr<CGameTexture>>& GetImages() const { return m_images; }
    const std::vector<common::CCountedRef<ITexture>>& GetTextures() const { return m_textures; }
    float GetFramesPerImage() const { return m_framesPerImage; }
    std::int32_t GetBlendType() const { return m_blendType; }
    int GetImageIndex() const { return m_imageIndex; }
    // The picture shown, null for none.
    inline const CGameTexture* GetImage() const;
    const math3d::SFloat4& GetAddColour() const { return m_addColour; }
    float GetDepthKey() const { return m_depthKey; }
    // The six vertices of the last quad listed, every byte of them written.
    void WriteVertices(SMeshVertex* out) const;
    std::array<SMeshVertex, 6> GetVertices() const;

private:
    // trunc(value x 255) within 0..255, NaN as 0.
    static std::uint32_t Channel(float value)
    {
        const float scaled = value * 255.0f;
        if (!(scaled > 0.0f))
            return 0;
        return scaled >= 255.0f ? 255u : static_cast<std::uint32_t>(scaled);
    }
    inline void Show(float age, const math3d::SMatrix& world, const math3d::S3D& normal,
                     const math3d::SFloat4& multiply, float alpha, const math3d::SFloat4& add, bool softFogEdge,
                     float depthKey, CParticleBillboardList& list);

    float m_framesPerImage = 0.0f;
    std::int32_t m_blendType = 0;
    std::vector<std::shared_ptr<CGameTexture>> m_images;
    std::vector<common::CCountedRef<ITexture>> m_textures;
    math3d::SFloat4 m_addColour;
    bool m_softFogEdge = false;
    float m_depthKey = 0.0f;
    int m_imageIndex = -1;
    // The quad as its vertices are made from it: the corners top-left,
    // top-right, bottom-left and bottom-right, the normal and the colour.
    math3d::S3D m_corners[4];
    math3d::S3D m_normal;
    std::uint32_t m_colour = 0;
};

// Inline: the build pass's billboard loop lists its quads without calls.
inline const CGameTexture* CParticleBillboard::GetImage() const
{
    if (m_imageIndex < 0 || static_cast<std::size_t>(m_imageIndex) >= m_images.size())
        return nullptr;
    return m_images[static_cast<std::size_t>(m_imageIndex)].get();
}

inline void CParticleBillboard::Show(float age, const math3d::SMatrix& world, const math3d::S3D& normal,
                                     const math3d::SFloat4& multiply, float alpha, const math3d::SFloat4& add,
                                     bool softFogEdge, float depthKey, CParticleBillboardList& list)
{
    m_addColour = add;
    m_softFogEdge = softFogEdge;
    m_depthKey = depthKey;
    m_imageIndex = ImageIndex(age, m_framesPerImage, static_cast<int>(m_images.size()));
    const CGameTexture* image = GetImage();
    if (!image)
        return;
    list.Add(this, {depthKey, image, m_blendType, add});
    m_colour = VertexColour(multiply, alpha, list.PictureHasAlpha(*image));
    m_normal = normal;
    const lanes::Lanes corners[4] = {lanes::TransformCorner(-1, 1, world), lanes::TransformCorner(1, 1, world),
                                     lanes::TransformCorner(-1, -1, world), lanes::TransformCorner(1, -1, world)};
    // Mostly an affine matrix: no corner to divide by w.
    if (corners[0][3] == 1.0f && corners[1][3] == 1.0f && corners[2][3] == 1.0f && corners[3][3] == 1.0f) {
        for (int i = 0; i < 4; ++i)
            m_corners[i] = {corners[i][0], corners[i][1], corners[i][2]};
    } else {
        for (int i = 0; i < 4; ++i)
            m_corners[i] = lanes::DivideByW(corners[i]);
    }
}

} // namespace sealengine
