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
class alignas(64) CParticleBillboard {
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
        // The four channels converted at once.
        const lanes::Words channels = Channels(lanes::Lanes{multiply.x, multiply.y, multiply.z, alpha});
        const std::uint32_t r = channels[0];
        const std::uint32_t g = channels[1];
        const std::uint32_t b = channels[2];
        const std::uint32_t rgb = r << 16 | g << 8 | b;
        const std::uint32_t e = channels[3];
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

private:
    // trunc(value x 255) within 0..255, NaN as 0, in each lane.
    static lanes::Words Channels(lanes::Lanes values)
    {
        const lanes::Lanes scaled = values * lanes::Splat(255.0f);
        // Not above 0 (NaN too): 0; from 255 on: 255.
        const lanes::Lanes low = lanes::Select(scaled > lanes::Splat(0.0f), scaled, lanes::Splat(0.0f));
        const lanes::Lanes clamped = lanes::Select(low >= lanes::Splat(255.0f), lanes::Splat(255.0f), low);
        return reinterpret_cast<lanes::Words>(__builtin_convertvector(clamped, lanes::Mask));
    }
    inline void Show(float age, const math3d::SMatrix& world, const math3d::S3D& normal,
                     const math3d::SFloat4& multiply, float alpha, const math3d::SFloat4& add, bool softFogEdge,
                     float depthKey, CParticleBillboardList& list);

    // What each frame reads and writes first, in one cache line.
    float m_framesPerImage = 0.0f;
    std::int32_t m_blendType = 0;
    std::vector<std::shared_ptr<CGameTexture>> m_images;
    int m_imageIndex = -1;
    float m_depthKey = 0.0f;
    math3d::SFloat4 m_addColour;
    bool m_softFogEdge = false;
    std::vector<common::CCountedRef<ITexture>> m_textures;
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
    const std::uint32_t colour = VertexColour(multiply, alpha, list.PictureHasAlpha(*image));
    const CParticleBillboardList::SSortKey key{depthKey, image, m_blendType, add};
    const lanes::Lanes corners[4] = {lanes::TransformCorner(-1, 1, world), lanes::TransformCorner(1, 1, world),
                                     lanes::TransformCorner(-1, -1, world), lanes::TransformCorner(1, -1, world)};
    // Mostly an affine matrix: no corner to divide by w.
    if (corners[0][3] == 1.0f && corners[1][3] == 1.0f && corners[2][3] == 1.0f && corners[3][3] == 1.0f) {
        list.Add(this, key, corners, normal, colour);
        return;
    }
    lanes::Lanes divided[4];
    for (int i = 0; i < 4; ++i) {
        const math3d::S3D point = lanes::DivideByW(corners[i]);
        divided[i] = lanes::Lanes{point.x, point.y, point.z, 0.0f};
    }
    list.Add(this, key, divided, normal, colour);
}

} // namespace sealengine
